/*
 * Keeps the installed progress-window factory and makes windows through it on request.
 */
#include "model/ports/ProgressDialogFactory.h"

#include "base/Installed.h"
#include <utility>

namespace {

Installed<ProgressDialogFactory> g_factory;

} // namespace

ProgressDialogFactory SetProgressDialogFactory(ProgressDialogFactory factory)
{
    return g_factory.Set(std::move(factory));
}

std::unique_ptr<CProgressDlg> MakeProgressDialog()
{
    ProgressDialogFactory factory = g_factory.Get();
    // With no factory installed, no window is made and the caller gets null.
    return factory ? factory() : nullptr;
}

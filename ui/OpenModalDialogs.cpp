#include "ui/OpenModalDialogs.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/dialog.h>

namespace {

constexpr int kDesktopCancel = -6; // GTK_RESPONSE_CANCEL

// A desktop box runs its own loop, which only its answer ends; the call is
// looked up in the running program, as the toolkit's headers are not part
// of the build.
void AnswerDesktopBox(wxDialog& box)
{
    using Respond = void (*)(void*, int);
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (respond && box.GetHandle())
        respond(box.GetHandle(), kDesktopCancel);
}

} // namespace

int COpenModalDialogs::Enter(wxDialog* dialog)
{
    if (m_refusing)
        return wxID_CANCEL;
    m_running.push_back(dialog);
    return wxID_NONE;
}

void COpenModalDialogs::Exit(wxDialog* dialog)
{
    m_running.erase(std::remove(m_running.begin(), m_running.end(), dialog), m_running.end());
    // The next one out is the loop that runs now.
    if (m_refusing)
        EndInnermost();
}

void COpenModalDialogs::EndAllAndRefuseNew()
{
    m_refusing = true;
    EndInnermost();
}

// Only the innermost loop runs: the others are ended one by one as each
// returns to the next.
void COpenModalDialogs::EndInnermost()
{
    if (m_running.empty())
        return;
    wxDialog& dialog = *m_running.back();
    if (dialog.IsModal())
        dialog.EndModal(wxID_CANCEL);
    else
        AnswerDesktopBox(dialog);
}

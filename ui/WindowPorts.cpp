/*
 * Installs the window toolkit's implementations of the model's ports: message boxes, property
 * sheets, completion, profile wizard, node dialogs, plug-in sheets, clipboard, progress dialogs
 * and the LDIF export runner. RemoveWindowPorts sets each of them back to null.
 */
#include "ui/WindowPorts.h"

#include <memory>

#include "dialogcore/export/CLdifExportThread.h"
#include "dialogs/plugins/CPluginOptionsSheet.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "dialogs/profiles/WxProfileWizard.h"
#include "dialogs/sheets/WxProgressDlg.h"
#include "model/ports/LdifExport.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/ProfileWizard.h"
#include "model/ports/ProgressDialogFactory.h"
#include "model/ports/PropertySheetPort.h"
#include "platform/Clipboard.h"
#include "platform/ShellPorts.h"
#include "shellcore/AutoCompletion.h"
#include "ui/WxClipboardPort.h"
#include "ui/WxMessageBoxPort.h"
#include "ui/WxPropertySheet.h"
#include "widgets/RecentItemsCompletion.h"

namespace ui {

void InstallWindowPorts()
{
    // Each port is a new shared object; completion, progress dialogs and export are given as plain
    // functions.
    platform::SetMessageBoxPort(std::make_shared<WxMessageBoxPort>());
    SetPropertySheetPort(std::make_shared<WxPropertySheet>());
    SetAutoCompletionFactory(BindAutoCompletion);
    SetProfileWizardPort(std::make_shared<WxProfileWizard>());
    SetNodeDialogPort(std::make_shared<WxNodeDialogs>());
    SetPluginSheetPort(std::make_shared<WxPluginSheetPort>());
    platform::SetClipboardPort(std::make_shared<WxClipboardPort>());
    SetProgressDialogFactory(MakeWxProgressDlg);
    SetLdifExportRunner(StartLdifExport);
}

void RemoveWindowPorts()
{
    // Removal runs in the reverse order of installation, so the last port installed is the first
    // to go.
    SetLdifExportRunner(nullptr);
    SetProgressDialogFactory(nullptr);
    SetProfileWizardPort(nullptr);
    platform::SetClipboardPort(nullptr);
    SetPluginSheetPort(nullptr);
    SetNodeDialogPort(nullptr);
    SetAutoCompletionFactory(nullptr);
    SetPropertySheetPort(nullptr);
    platform::SetMessageBoxPort(nullptr);
}

} // namespace ui

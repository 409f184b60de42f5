/*
 * Builds the program's process-wide services and takes them back. InstallServices fills each slot
 * through InstalledServices::Install, which keeps the value the slot held before in an undo list.
 * The destructor first frees the nodes left for the event loop. It then runs that list from its
 * last entry back to its first, so each slot gets back its earlier value, and closes the
 * dispatcher last.
 */
#include "app/Composition.h"

#include "dialogcore/export/CLdifExportThread.h"
#include "dialogs/plugins/CPluginOptionsSheet.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "dialogs/profiles/WxProfileWizard.h"
#include "dialogs/sheets/WxProgressDlg.h"
#include "model/nodes/RemovedNodes.h"
#include "model/plugins/PluginSheetPort.h"
#include "model/ports/LdifExport.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/ProfileWizard.h"
#include "model/ports/ProgressDialogFactory.h"
#include "model/ports/PropertySheetPort.h"
#include "platform/Clipboard.h"
#include "platform/DesktopLauncher.h"
#include "platform/Dispatcher.h"
#include "platform/ShellPorts.h"
#include "schema/LDAPSchema.h"
#include "schema/SchemaLoadThread.h"
#include "shellcore/AutoCompletion.h"
#include "ui/WxClipboardPort.h"
#include "ui/WxDispatcher.h"
#include "ui/WxMessageBoxPort.h"
#include "ui/WxPropertySheet.h"
#include "shellwidgets/RecentItemsCompletion.h"

namespace app {

InstalledServices::~InstalledServices()
{
    // Nodes a closed window left to be freed on the event loop go while
    // the services they may reach are still there.
    FreeTakenNodesAtEnd();
    // Going in reverse matters when a slot is filled twice: the undo of the second fill must run
    // first, so that the slot ends with the value it held before the first fill.
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
    // The dispatcher is closed only after every slot holds its earlier value again.
    m_dispatcher->Close();
}

void InstalledServices::CloseDispatcher()
{
    // Lets the dispatcher be closed before this holder goes; the destructor still calls Close
    // again at its end.
    m_dispatcher->Close();
}

std::unique_ptr<InstalledServices> InstallServices(const AppVersion& version, DesktopHandlers desktop)
{
    auto dispatcher = std::make_shared<ui::WxDispatcher>();
    // The holder keeps its own reference to the dispatcher so that it can close it at its end.
    auto services = std::make_unique<InstalledServices>(dispatcher);
    services->Install(SetAppVersion, version);
    // The dispatcher before the ports: they reach the user-interface
    // thread through it.
    services->Install(platform::SetDispatcher, dispatcher);
    services->Install(platform::SetMessageBoxPort, std::make_shared<ui::WxMessageBoxPort>());
    services->Install(SetPropertySheetPort, std::make_shared<ui::WxPropertySheet>());
    services->Install(SetAutoCompletionFactory, ui::BindAutoCompletion);
    services->Install(SetProfileWizardPort, std::make_shared<WxProfileWizard>());
    services->Install(SetNodeDialogPort, std::make_shared<WxNodeDialogs>());
    services->Install(SetPluginSheetPort, std::make_shared<WxPluginSheetPort>());
    services->Install(platform::SetClipboardPort, std::make_shared<ui::WxClipboardPort>());
    services->Install(SetProgressDialogFactory, MakeWxProgressDlg);
    services->Install(SetLdifExportRunner, StartLdifExport);
    // A host met for the first time has its schema read from the server.
    services->Install(CLDAPSchema::SetLoadJobStarter, SchemaLoadJobStarter());
    // With DesktopHandlers::None the launcher slot is not touched and gets no undo entry, so it
    // keeps whatever it held before.
    if (desktop == DesktopHandlers::Xdg)
        services->Install(platform::SetDesktopLauncher, std::make_shared<platform::XdgDesktopLauncher>());
    return services;
}

} // namespace app

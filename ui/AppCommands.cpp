/*
 * Binds the program-wide menu commands on the given event handler: the about box, the tip dialog,
 * the web site and the two kinds of feedback mail. Opening an address is left to the desktop
 * launcher with a callback, and a failed open comes back through ReportIfNotOpened, which posts an
 * error box to the user-interface thread.
 */
#include "ui/AppCommands.h"

#include <wx/app.h>

#include "ids/CommandIds.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/DesktopLauncher.h"
#include "platform/ShellPorts.h"
#include "shellcore/TextFormat.h"
#include "shellcore/FrameCommands.h"
#include "ui/CAboutDlg.h"
#include "ui/CTipDlg.h"
#include "widgets/WxCommandIds.h"

namespace ui {

const char* const kWebSiteUrl = "https://www.vellumar.example/arbolite/";

namespace {

// Told on the reaping thread; said on the user-interface thread, over the
// main window, once the desktop found nothing to open the address with.
void ReportIfNotOpened(bool opened, const std::wstring& address)
{
    // A successful open says nothing, and with no application object there is no loop to post the
    // box to.
    if (opened || !wxTheApp)
        return;
    // The address is captured by copy, so the box still has its text when the call runs later on
    // the main loop.
    wxTheApp->CallAfter([address] {
        platform::ShowMessageBox(FormatText(LoadResourceText(ids::kStrLinkNotOpened), {address}),
                                 platform::kMbOk | platform::kMbIconError);
    });
}

} // namespace

void BindAppCommands(wxEvtHandler& target)
{
    target.Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            CAboutDlg about(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, GetBuildNumber());
            about.ShowModal();
        },
        WxId(ids::kCmdAppAbout));
    target.Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            // The start-up setting is not asked here.
            CTipDlg tips(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
            tips.ShowModal();
        },
        WxId(ids::kCmdTipOfTheDay));
    target.Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            // With no desktop launcher the command does nothing and reports nothing.
            if (auto desktop = platform::GetDesktopLauncher())
                desktop->OpenUrlThen(kWebSiteUrl,
                                     [](bool opened) { ReportIfNotOpened(opened, Utf8ToWideString(kWebSiteUrl)); });
        },
        WxId(ids::kCmdWebSite));
    target.Bind(
        wxEVT_MENU,
        [](wxCommandEvent& event) {
            // One handler serves both the support request and the suggestion; the command mapped
            // back from the event's id tells the mail which of the two to write.
            CFeedbackMail mail(GetAppVersion(), &ReportIfNotOpened);
            mail.SendForCommand(CommandOf(event.GetId()));
        },
        WxId(ids::kCmdSupportRequest), WxId(ids::kCmdSuggestion));
}

} // namespace ui

#include "ui/AppCommands.h"

#include <wx/app.h>

#include "ids/CommandIds.h"
#include "platform/DesktopLauncher.h"
#include "shellcore/FrameCommands.h"
#include "ui/CAboutDlg.h"
#include "ui/CTipDlg.h"
#include "widgets/WxCommandIds.h"

namespace ui {

const char* const kWebSiteUrl = "https://www.vellumar.example/arbolite/";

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
            if (auto desktop = platform::GetDesktopLauncher())
                desktop->OpenUrl(kWebSiteUrl);
        },
        WxId(ids::kCmdWebSite));
    target.Bind(
        wxEVT_MENU,
        [](wxCommandEvent& event) {
            CFeedbackMail mail(GetAppVersion());
            mail.SendForCommand(CommandOf(event.GetId()));
        },
        WxId(ids::kCmdSupportRequest), WxId(ids::kCmdSuggestion));
}

} // namespace ui

#include "ui/ArbApp.h"

#include <csignal>
#include <sys/stat.h>

#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/timer.h>

#include "base/LogStream.h"
#include "platform/EnvironmentNotices.h"
#include "platform/Folders.h"
#include "platform/TerminationDeadline.h"
#include "shellcore/AppVersion.h"
#include "shellcore/EnvironmentMessages.h"
#include "ui/OpenModalDialogs.h"
#include "shellwidgets/CContextMenuManager.h"
#include "shellwidgets/HtmlHelpProxy.h"

namespace {

const char* const kInstanceName = "Vellumar Arbolite Instance";
constexpr unsigned kMenuClipboard = 145;
constexpr unsigned kMenuToolbars = 150;
// How long the orderly end asked for by a signal may take.
constexpr unsigned kSignalledEndSeconds = 5;

wxString InstanceName()
{
    return wxString(kInstanceName) + "-" + wxGetUserId();
}

// Where the lock is kept: the toolkit's checker keeps its file there by the name.
std::string InstanceLockFile()
{
    return platform::GetUserConfigFolder() + InstanceName().utf8_string();
}

// A lock file gone during the run (removed by hand, a cleaner of temporary
// files) is a line in the log, written while the log still runs.
void NoteInstanceLockGone()
{
    struct stat st;
    const std::string file = InstanceLockFile();
    if (stat(file.c_str(), &st) != 0)
        LogLine("The instance lock file " + file + " was gone at the end of the run.");
}

// The lock goes without a word from the toolkit, whose error box would hold
// the end up.
void ReleaseInstanceLock(std::unique_ptr<wxSingleInstanceChecker> lock)
{
    wxLogNull quiet;
    lock.reset();
}

} // namespace

CArbApp::CArbApp(InstallServicesFunction installServices, ShellParts parts)
    : m_installServices(std::move(installServices)), m_parts(std::move(parts))
{
}

CArbApp::~CArbApp() = default;

void CArbApp::RemoveServices()
{
    // What the program copied stays on the clipboard after its end where
    // the desktop keeps a clipboard manager.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }
    m_services.reset();
}

bool CArbApp::OnInit()
{
    // Standard command line (--help); a bad one ends the start silently.
    if (!wxApp::OnInit())
        return false;
    SetAppName("Arbolite");
    SetVendorName("Vellumar");
    if (m_installServices)
        m_services = m_installServices();
    if (m_parts.bindAppCommands)
        m_parts.bindAppCommands(*this);
    m_modals = std::make_unique<COpenModalDialogs>();
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        SetSignalHandler(s, &CArbApp::OnEndSignal);
    platform::ArmTerminationDeadline({SIGTERM, SIGINT, SIGHUP}, kSignalledEndSeconds);

    StartupSettings settings;
    settings.buildNumber = GetBuildNumber();
    StartupHooks hooks;
    hooks.isAnotherInstanceRunning = [this] { return IsAnotherInstanceRunning(); };
    hooks.showSplash = m_parts.showSplash;
    hooks.outputSink = m_parts.outputSink;
    hooks.initContextMenus = &CArbApp::PreLoadState;
    hooks.createMainWindow = [this](const std::wstring& caption) { return CreateMainWindow(caption); };
    if (m_parts.showTipsAtStartup)
        hooks.showTipsAtStartup = [this] { m_parts.showTipsAtStartup(m_frame); };
    if (m_parts.showOutputBar)
        hooks.showOutputBar = [this] { m_parts.showOutputBar(m_frame); };
    hooks.closeDispatcher = [this] {
        if (m_services)
            m_services->CloseDispatcher();
    };
    m_startup = std::make_unique<CAppStartup>(settings, hooks);
    if (m_startup->Start()) {
        // Faults with the settings or the log found later are told from the main loop.
        platform::SetEnvironmentNoticeListener([] {
            if (wxTheApp)
                wxTheApp->CallAfter([] { TellEnvironmentNotices(); });
        });
        return true;
    }
    // The toolkit does not call OnExit when OnInit fails.
    OnExit();
    return false;
}

int CArbApp::OnExit()
{
    // Clean-up shows no box: what the toolkit says from here goes to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    platform::SetEnvironmentNoticeListener(nullptr);
    if (m_instance)
        NoteInstanceLockGone();
    if (m_startup)
        m_startup->Stop();
    m_startup.reset();
    // The help's windows go while the toolkit still runs.
    help::EndProgramHelp();
    ReleaseInstanceLock(std::move(m_instance));
    RemoveServices();
    m_endRetry.reset();
    m_modals.reset();
    return wxApp::OnExit();
}

std::unique_ptr<wxSingleInstanceChecker> MakeInstanceChecker()
{
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    if (!checker->Create(InstanceName(), wxString::FromUTF8(platform::GetUserConfigFolder())))
        return nullptr;
    return checker;
}

bool CArbApp::IsAnotherInstanceRunning()
{
    m_instance = MakeInstanceChecker();
    return m_instance && m_instance->IsAnotherRunning();
}

void CArbApp::PreLoadState()
{
    ui::CContextMenuManager& menus = ui::GetContextMenuManager();
    menus.AddMenu(L"Clipboard menu", kMenuClipboard);
    menus.AddMenu(L"Toolbars menu", kMenuToolbars);
}

bool CArbApp::CreateMainWindow(const std::wstring& caption)
{
    wxFrame* frame = m_parts.createMainFrame ? m_parts.createMainFrame() : nullptr;
    if (!frame)
        frame = new wxFrame(nullptr, wxID_ANY, wxString(caption), wxDefaultPosition, wxSize(900, 640));
    m_frame = frame;
    SetTopWindow(frame);
    frame->Show();
    frame->Update();
    frame->SetTitle(wxString(caption));
    frame->Update();
    return true;
}

namespace {

constexpr int kEndRetryMs = 100;

} // namespace

// Once the main loop runs and no dialog runs on the stack above it: the
// windows go without asking, then the loop ends and OnExit ends the run in
// order. A window must not go while a dialog it owns still runs its loop.
// Until then the check comes back on a timer, never at once: a wait that
// posts itself again would keep a core busy for as long as it waits.
void CArbApp::EndFromTheMainLoop()
{
    wxEventLoopBase* main = GetMainLoop();
    if (!main || wxEventLoopBase::GetActive() != main || (m_modals && m_modals->AnyOpen())) {
        if (!m_endRetry) {
            m_endRetry = std::make_unique<wxTimer>();
            m_endRetry->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndFromTheMainLoop(); });
        }
        m_endRetry->StartOnce(kEndRetryMs);
        return;
    }
    wxWindowList windows = wxTopLevelWindows;
    for (wxWindow* window : windows)
        window->Destroy();
    ExitMainLoop();
}

void CArbApp::OnEndSignal(int)
{
    auto* app = dynamic_cast<CArbApp*>(wxTheApp);
    if (!app)
        return;
    // Open dialogs end first, as if cancelled, the desktop's message boxes
    // too, and no new one shows; their callers go on and destroy them.
    if (app->m_modals)
        app->m_modals->EndAllAndRefuseNew();
    app->EndFromTheMainLoop();
}

int RunArbolite(int argc, char** argv, InstallServicesFunction installServices, ShellParts parts)
{
    wxApp::SetInstance(new CArbApp(std::move(installServices), std::move(parts)));
    return wxEntry(argc, argv);
}

#pragma once
// The program's main window in the test's own process, set up as start-up
// sets it up (the composition root's services and the application's own
// commands: about box, tips, web site and mails): the toolkit's dispatcher,
// the program's window ports (app/Composition.h; not the desktop's handlers:
// a test starts no other program), the global services with the output
// window's sink, the context menus, then the main frame. For the window
// tests and benchmarks that drive the whole window against a real server;
// header-only, since only programs
// that link the shell's windows may use it.

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "app/Composition.h"
#include "shellcore/GlobalServices.h"
#include "shellcore/OutputSink.h"
#include "tests/support/gui/UiTestSupport.h"
#include "ui/AppCommands.h"
#include "ui/ArbApp.h"
#include "ui/CArbMainFrame.h"
#include "ui/WxDispatcher.h"
#include "shellwidgets/CContextMenuManager.h"
#include "shellwidgets/UiResources.h"

namespace uitest {

class ProgramSession {
public:
    ProgramSession()
    {
        ui::InitUiResources();
        m_services = app::InstallServices(GetAppVersion(), app::DesktopHandlers::None);
        ClearQueuedOutputLines();
        InitGlobalSettings(OutputWindowSink);
        CArbApp::PreLoadState();
        // Bound on the application once per process, as start-up binds them.
        static const bool appCommandsBound = [] {
            ui::BindAppCommands(*wxTheApp);
            return true;
        }();
        (void)appCommandsBound;
    }

    ~ProgramSession()
    {
        CloseFrame();
        ui::GetContextMenuManager().Clear();
        CloseGlobalSettings();
        RemoveOutputSink();
        ClearQueuedOutputLines();
        m_services.reset();
    }

    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // The main frame, shown; null when it could not be made.
    CArbMainFrame* OpenFrame()
    {
        m_frame = CreateMainFrame();
        if (!m_frame)
            return nullptr;
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        RunUntil([this] { return m_frame->IsShownOnScreen(); }, 10000);
        return m_frame;
    }

    void CloseFrame()
    {
        if (!Frame()) {
            m_frame = nullptr;
            return;
        }
        m_frame->Destroy();
        m_frame = nullptr;
        RunFor(50);
        wxTheApp->ProcessIdle();
    }

    // Null once the window is closed, also when the program closed it (Alt+F4, File > Exit).
    CArbMainFrame* Frame() const
    {
        const bool open = m_frame && std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), m_frame) !=
                                         wxTopLevelWindows.end();
        return open ? m_frame : nullptr;
    }
    ui::WxDispatcher& Dispatcher() { return m_services->Dispatcher(); }

private:
    std::unique_ptr<app::InstalledServices> m_services;
    CArbMainFrame* m_frame = nullptr;
};

} // namespace uitest

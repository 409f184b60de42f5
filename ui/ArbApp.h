#pragma once
// The program's application object on the toolkit: once the toolkit runs it
// has the composition root install the process-wide services, runs the
// start-up sequence with the shell's parts, and ends the run in order when
// the main loop ends, also when the program is asked to end by a signal
// (SIGTERM, SIGINT, SIGHUP); the services go last.

#include <memory>

#include <wx/app.h>

#include "shellcore/AppStartup.h"
#include "ui/ShellParts.h"

class wxSingleInstanceChecker;
class wxTimer;
class COpenModalDialogs;

class CArbApp : public wxApp {
public:
    CArbApp(InstallServicesFunction installServices, ShellParts parts);
    ~CArbApp() override;

    bool OnInit() override;
    int OnExit() override;

    wxFrame* GetMainFrame() const { return m_frame; }
    // Registers the program's context menus: "Clipboard menu" (menu 145)
    // and "Toolbars menu" (menu 150).
    static void PreLoadState();

private:
    void RemoveServices();
    bool IsAnotherInstanceRunning();
    bool CreateMainWindow(const std::wstring& caption);
    static void OnEndSignal(int signal);
    void EndFromTheMainLoop();

    InstallServicesFunction m_installServices;
    ShellParts m_parts;
    std::unique_ptr<RunningServices> m_services;
    std::unique_ptr<wxSingleInstanceChecker> m_instance;
    std::unique_ptr<CAppStartup> m_startup;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<COpenModalDialogs> m_modals;
    std::unique_ptr<wxTimer> m_endRetry;
};

// The program's instance lock: named for the program and user, kept in the
// settings folder, so runs with settings of their own (ARBOLITE_HOME) are
// separate instances. Null when no lock could be made.
std::unique_ptr<wxSingleInstanceChecker> MakeInstanceChecker();

// Runs the program with the services installServices installs; the
// process's exit code.
int RunArbolite(int argc, char** argv, InstallServicesFunction installServices, ShellParts parts);

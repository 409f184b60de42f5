#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/snglinst.h>

#include "shellcore/MainFrameLayout.h"
#include "widgetcore/CResizableStateModel.h"
#include "model/plugins/PluginRegistry.h"
#include "model/profiles/CServerProfile.h"
#include "model/profiles/CAppConfig.h"
#include "platform/Folders.h"
#include "platform/RegistryKey.h"
#include "shellcore/AppStartup.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/TipOfTheDay.h"
#include "tests/support/DemoServer.h"
#include "tests/support/HeadlessShell.h"
#include "tests/model/plugins/SamplePlugins.h"
#include "tests/support/OutsidePlugin.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/UiTestSupport.h"
#include "ui/ArbApp.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The real program under the test's display, with the test's settings home.
class RunningProgram {
public:
    // The log of an earlier run must not pass for this one's: it is removed
    // unless the caller left one without the start-up line.
    // With an errorPath, its standard error goes to that file.
    explicit RunningProgram(const std::string& logPath, bool keepOldLog = false,
                            const std::string& program = ARB_PROGRAM, const std::vector<std::string>& arguments = {},
                            const std::string& errorPath = std::string())
        : m_logPath(logPath)
    {
        if (!keepOldLog)
            ::unlink(logPath.c_str());
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            // A group of its own: a failed test takes the demonstration's
            // program and server with it, not only the launcher.
            setpgid(0, 0);
            if (!errorPath.empty()) {
                const int fd = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0 || dup2(fd, 2) < 0)
                    _exit(126);
                ::close(fd);
            }
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (m_pid > 0)
            setpgid(m_pid, m_pid);
    }
    ~RunningProgram()
    {
        if (m_pid > 0) {
            if (kill(-m_pid, SIGKILL) != 0)
                kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Up once the run's first log line (the certificate check) is written,
    // or the text given.
    bool WaitUntilUp(const std::string& logged = "cacerts.pem")
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadAll(m_logPath).find(logged) != std::string::npos)
                return true;
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Asks it to end as the desktop does at log-out; its exit code, or -1.
    int Terminate()
    {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                if (WIFSIGNALED(status))
                    ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    struct SignalledEnd {
        bool ended = false;
        int exitCode = -1;
        std::chrono::milliseconds cpu{0}; // spent from the signal to the end
    };
    // Sends SIGTERM and waits for the end within the limit, noting the CPU
    // time the program spent meanwhile.
    SignalledEnd TerminateWithin(std::chrono::seconds limit)
    {
        SignalledEnd end;
        const std::chrono::milliseconds before = CpuSoFar();
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            rusage usage{};
            if (wait4(m_pid, &status, WNOHANG, &usage) == m_pid) {
                m_pid = -1;
                end.ended = true;
                end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                const auto ms = [](const timeval& t) {
                    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_usec / 1000);
                };
                end.cpu = ms(usage.ru_utime) + ms(usage.ru_stime) - before;
                return end;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        end.cpu = CpuSoFar() - before;
        return end;
    }

    // Whether it ended by itself within the time.
    bool EndsWithin(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    // User and system time of the running program, from /proc.
    std::chrono::milliseconds CpuSoFar() const
    {
        std::string stat = ReadAll("/proc/" + std::to_string(m_pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return std::chrono::milliseconds(0);
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long long user = 0, system = 0;
        // After the name: state is field 3; utime and stime are 14 and 15.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                user = std::stoll(field);
            if (i == 15)
                system = std::stoll(field);
        }
        return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
    }

    std::string m_logPath;
    pid_t m_pid = -1;
};

// The main window's caption once it is up: Root's name, as the tree that has
// the keyboard at start chooses it.
constexpr const char* kMainWindowTitle = "Directory Servers";

// Until the window manager's active window is a message box of the program
// (its caption, and short), or the time is up.
bool WaitForMessageBox(std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        uitest::RunFor(50);
        const uitest::ActiveWindowPlace now = uitest::ActiveWindowOnScreen();
        if (now.title == "Arbolite" && now.inside.height > 0 && now.inside.height < 300)
            return true;
    }
    return false;
}

// Until the window manager calls a window whose title holds part active, or
// the time is up; the last active title.
std::string WaitForActiveWindow(const std::string& part, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string title;
    do {
        uitest::RunFor(50);
        title = uitest::ActiveWindowTitle();
    } while (title.find(part) == std::string::npos && std::chrono::steady_clock::now() < deadline);
    return title;
}

// Until the manager's active window, with that part in its title, has not
// moved for a second (the manager places it as it maps, the program may
// place it again after), or the time is up; the last seen.
uitest::ActiveWindowPlace SettledActiveWindow(const std::string& part)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uitest::ActiveWindowPlace last;
    int still = 0;
    while (still < 20 && std::chrono::steady_clock::now() < deadline) {
        uitest::RunFor(50);
        const uitest::ActiveWindowPlace now = uitest::ActiveWindowOnScreen();
        const bool same =
            now.title.find(part) != std::string::npos && now.frame == last.frame && now.inside == last.inside;
        still = same ? still + 1 : 0;
        last = now;
    }
    return last;
}

std::string Describe(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class ProgramTest : public testsupport::TempHomeTest {
protected:
    std::string LogPath() const { return platform::GetUserDataFolder() + "messages.log"; }
    void Seed(const wchar_t* name, uint32_t value)
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
        ASSERT_TRUE(key.Write(name, value));
    }
    bool HasSetting(const wchar_t* name)
    {
        RegistryKey key(RegRoot::CurrentUser, true);
        return key.Open(g_strSettingsKey) && key.ValueExists(name);
    }
};

TEST_F(ProgramTest, StartsAndEndsWritingItsLogAndOptions)
{
    platform::MakeFolders(platform::GetUserDataFolder());
    {
        std::ofstream(LogPath()) << "a line of the last run\n";
        RunningProgram program(LogPath(), true);
        ASSERT_TRUE(program.WaitUntilUp());
        EXPECT_EQ(ReadAll(LogPath()).find("last run"), std::string::npos);
        EXPECT_EQ(program.Terminate(), 0);
    }
    CAppConfig stored;
    EXPECT_TRUE(stored.Load()); // a first run writes its options at the end
    // The build number compiled in: never 0, which would wipe the settings at every start.
    RegistryKey key(RegRoot::CurrentUser, true);
    uint32_t build = 0;
    ASSERT_TRUE(key.Open(g_strSettingsKey) && key.Read(L"Build", build));
    EXPECT_NE(build, 0u);
}

TEST_F(ProgramTest, AnotherBuildWipesTheSettingsButKeepsTheOptions)
{
    Seed(L"Build", 1);
    Seed(L"LangID", 1033);
    Seed(L"LDIFExportFilePath", 5);
    CAppConfig options;
    options.m_nInfoTimeoutSec = 42;
    ASSERT_TRUE(options.Save());
    {
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        EXPECT_EQ(program.Terminate(), 0);
    }
    EXPECT_FALSE(HasSetting(L"LDIFExportFilePath"));
    CAppConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_nInfoTimeoutSec.load(), 42);

    // The same build keeps what the settings hold.
    Seed(L"LDIFExportFilePath", 6);
    {
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        EXPECT_EQ(program.Terminate(), 0);
    }
    EXPECT_TRUE(HasSetting(L"LDIFExportFilePath"));
}

// The size a PNG file says it has; 0 when it is not a PNG.
int PngWidth(const std::string& path)
{
    const std::string data = ReadAll(path);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return 0;
    int width = 0;
    for (int i = 16; i < 20; ++i)
        width = (width << 8) | static_cast<unsigned char>(data[i]);
    return width;
}

// Installed (the program in bin/, its resource library in share/arbolite/),
// the program starts and names its certificate folder in the log; its
// desktop entry is valid and names an icon installed in the theme's sizes.
TEST_F(ProgramTest, TheInstalledTreeStartsAndItsDesktopEntryNamesItsIcon)
{
    const std::string prefix = m_home + "/prefix";
    testsupport::Run(std::string("'") + ARB_CMAKE_COMMAND + "' --install '" + ARB_BINARY_DIR + "' --prefix '" + prefix +
                     "' 2>&1");
    {
        RunningProgram program(LogPath(), false, prefix + "/bin/arbolite");
        const std::string folder = platform::GetUserDataFolder() + "certificates/";
        ASSERT_TRUE(program.WaitUntilUp("certificate folder \"" + folder + "\"")) << ReadAll(LogPath());
        EXPECT_EQ(program.Terminate(), 0);
    }

    const std::string entry = prefix + "/share/applications/arbolite.desktop";
    EXPECT_EQ(testsupport::Run("desktop-file-validate '" + entry + "' 2>&1"), "");
    const std::string text = ReadAll(entry);
    const size_t at = text.find("\nIcon=");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string icon = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngWidth(prefix + "/share/icons/hicolor/" + dim + "/apps/" + icon + ".png"), size) << dim;
    }
    EXPECT_NE(ReadAll(prefix + "/share/icons/hicolor/scalable/apps/" + icon + ".svg").find("<svg"), std::string::npos);
}

// Run by the demonstration launcher whose port is taken: the program's log
// (and so its output window) says where the directory listens instead.
TEST_F(ProgramTest, TheDemonstrationsMovedPortIsSaidInTheLog)
{
    const int first = testsupport::FreePortRun(2);
    testsupport::SilentServer holder(testsupport::SilentServer::Mode::Hang, first);
    setenv("ARBOLITE_DEMO_PORT", std::to_string(first).c_str(), 1);
    RunningProgram program(LogPath(), false, ARB_DEMO_PROGRAM, {ARB_PROGRAM});
    unsetenv("ARBOLITE_DEMO_PORT");
    ASSERT_TRUE(program.WaitUntilUp("Port " + std::to_string(first) + " was taken")) << ReadAll(LogPath());
    EXPECT_NE(ReadAll(LogPath()).find("ldap://127.0.0.1:" + std::to_string(first + 1) + "/"), std::string::npos);
    // The launcher hands the end on to the program and gives its exit code.
    EXPECT_EQ(program.Terminate(), 0);
    EXPECT_FALSE(slapd::CanConnect(first + 1));
}

TEST_F(ProgramTest, LoadsTheRegisteredPluginsAfterItsWindowIsUp)
{
    testsupport::TempFolder folder;
    std::string log;
    std::string library = testsupport::BuildOutsidePlugin(folder.Path(), log);
    ASSERT_FALSE(library.empty()) << log;
    std::string command = std::string(ARB_PLUGINS_TOOL) + " register Outside.Shouting Shouting '" + library + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(RegisterPlugin({L"Arb.Missing", L"Missing", L"/nonexistent/arb-plugin.so"}));
    platform::MakeFolders(platform::GetUserDataFolder());
    RunningProgram program(LogPath());
    ASSERT_TRUE(program.WaitUntilUp("Can't load 'Missing' plugin"));
    std::string written = ReadAll(LogPath());
    EXPECT_NE(written.find("Loading plugins..."), std::string::npos);
    // The one built outside loaded: no line names it.
    EXPECT_EQ(written.find("Shouting"), std::string::npos) << written;
    EXPECT_EQ(program.Terminate(), 0);
}

TEST_F(ProgramTest, ASecondInstanceIsToldAndStops)
{
    RunningProgram program(LogPath());
    ASSERT_TRUE(program.WaitUntilUp());

    std::unique_ptr<wxSingleInstanceChecker> checker = MakeInstanceChecker();
    ASSERT_TRUE(checker);
    EXPECT_TRUE(checker->IsAnotherRunning());

    platform::HeadlessShell shell;
    StartupHooks hooks;
    hooks.isAnotherInstanceRunning = [&] { return checker->IsAnotherRunning(); };
    hooks.createMainWindow = [](const std::wstring&) { return true; };
    StartupSettings settings;
    settings.buildNumber = 2100;
    CAppStartup second(settings, hooks);
    EXPECT_FALSE(second.Start());
    second.Stop();
    ASSERT_EQ(shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(shell.MessageBox().asked[0].text, L"Arbolite is already running.");

    EXPECT_EQ(program.Terminate(), 0);
    checker = MakeInstanceChecker();
    ASSERT_TRUE(checker);
    EXPECT_FALSE(checker->IsAnotherRunning());
}

// Under a window manager (its own test entry): help asked from a modal
// dialog and closed with the manager's close, then the dialog and the main
// window closed: the program ends.
TEST_F(ProgramTest, EndsAfterHelpFromAModalDialogWasClosedByTheWindowManager)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false); // no tip of the day over the window
    RunningProgram program(LogPath());
    ASSERT_TRUE(program.WaitUntilUp());
    std::string title = WaitForActiveWindow(kMainWindowTitle);
    ASSERT_NE(title.find(kMainWindowTitle), std::string::npos) << title;
    const std::string mainTitle = title;
    wxUIActionSimulator keys;
    // Tools > Options..., a modal sheet.
    keys.Char('t', wxMOD_ALT);
    uitest::RunFor(300);
    keys.Char('o');
    title = WaitForActiveWindow("Options");
    ASSERT_NE(title.find("Options"), std::string::npos) << title;
    keys.Char(WXK_F1);
    title = WaitForActiveWindow("Help");
    ASSERT_NE(title.find("Help"), std::string::npos) << title;
    // The window manager's close.
    keys.Char(WXK_F4, wxMOD_ALT);
    title = WaitForActiveWindow("Options");
    ASSERT_NE(title.find("Options"), std::string::npos) << title;
    keys.Char(WXK_ESCAPE);
    title = WaitForActiveWindow(mainTitle);
    ASSERT_EQ(title, mainTitle);
    keys.Char(WXK_F4, wxMOD_ALT);
    EXPECT_TRUE(program.EndsWithin(std::chrono::seconds(20))) << "the program still runs after its window closed";
}

// Under a window manager on a laptop's 1280x800 screen (its own test entry):
// started, closed with Alt+F4 and started again, the main window comes back
// where the person left it and as large, its status bar on the screen; what
// it keeps is the frame the display showed.
TEST_F(ProgramTest, KeepsTheMainWindowsPlaceAndSizeOverStarts)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    uitest::ActiveWindowPlace first;
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        const uitest::ActiveWindowPlace shown = SettledActiveWindow(kMainWindowTitle);
        ASSERT_NE(shown.title.find(kMainWindowTitle), std::string::npos) << shown.title;
        platform::MakeFolders(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/");
        uitest::ScreenPixels(screen).SaveFile(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/program-start-" +
                                                  std::to_string(start) + ".png",
                                              wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(screen.Contains(shown.frame)) << "frame " << Describe(shown.frame);
        // The status bar's "Ready" at the window's foot, on the screen.
        const wxRect ready = wxRect(shown.inside.x, shown.inside.GetBottom() - 20, 60, 18).Intersect(screen);
        EXPECT_GT(ready.IsEmpty() ? 0 : uitest::DarkPixels(uitest::ScreenPixels(ready)), 0)
            << "no status bar text at " << Describe(ready);
        if (start == 1) {
            first = shown;
        } else {
            EXPECT_EQ(shown.frame, first.frame) << Describe(shown.frame) << " at first " << Describe(first.frame);
            EXPECT_EQ(shown.inside, first.inside) << Describe(shown.inside) << " at first " << Describe(first.inside);
        }

        wxUIActionSimulator keys;
        // A press the manager took before it had the window is pressed again.
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            keys.Char(WXK_F4, wxMOD_ALT);
            ended = program.EndsWithin(std::chrono::seconds(10));
        }
        ASSERT_TRUE(ended) << "Alt+F4 did not end the program";

        platform::ResetUserRoot();
        const std::wstring text = ReadWindowPlacementText(kMainFrameSection);
        WindowPlacementRecord kept;
        ASSERT_TRUE(ParseWindowPlacement(text, kept)) << wxString(text).utf8_string();
        EXPECT_EQ(wxRect(kept.normal.left, kept.normal.top, kept.normal.Width(), kept.normal.Height()), shown.frame)
            << wxString(text).utf8_string() << " for the frame at " << Describe(shown.frame);
        EXPECT_EQ(kept.showCmd, kShowNormal);
    }
}

// Under a window manager on a laptop's screen, the main window comes up
// without the toolkit complaining on standard error (a control given less
// room than it needs makes it do so at every start), and ends so too.
TEST_F(ProgramTest, StartsWithoutToolkitComplaints)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    const std::string errors = platform::GetUserDataFolder() + "stderr.txt";
    {
        RunningProgram program(LogPath(), false, ARB_PROGRAM, {}, errors);
        ASSERT_TRUE(program.WaitUntilUp());
        const uitest::ActiveWindowPlace shown = SettledActiveWindow(kMainWindowTitle);
        ASSERT_NE(shown.title.find(kMainWindowTitle), std::string::npos) << shown.title;
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            wxUIActionSimulator().Char(WXK_F4, wxMOD_ALT);
            ended = program.EndsWithin(std::chrono::seconds(10));
        }
        ASSERT_TRUE(ended) << "Alt+F4 did not end the program";
    }
    const std::string text = ReadAll(errors);
    for (const char* complaint : {"-CRITICAL", "-WARNING"})
        EXPECT_EQ(text.find(complaint), std::string::npos) << text;
}

// The windows a person opens first, opened as a person opens them (the help
// beside the main window and modally over a dialog, the dialogs of the menus
// on a server), show and close without the toolkit complaining.
TEST_F(ProgramTest, OpensItsWindowsWithoutToolkitComplaints)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    testsupport::DemoServer demo;
    CServerProfile profile;
    profile.SetProfileName(L"Demo");
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(demo.Port());
    profile.SetBaseDN(arbldap::LDAPDN(testsupport::DemoServer::Suffix()));
    profile.SetAnonymousBind(1);
    ASSERT_TRUE(profile.SaveProfile());
    platform::ResetUserRoot();
    struct Key {
        int code;
        int modifiers;
    };
    enum class Chosen { Root, Server };
    struct Case {
        const char* how;
        Chosen chosen;
        std::vector<Key> dialogKeys; // the dialog the window is asked from, if any
        const char* dialogTitle;
        std::vector<Key> windowKeys; // the window looked at, closed by the manager
        const char* windowTitle;
    } cases[] = {
        {"F1 in the main window", Chosen::Root, {}, "", {{WXK_F1, wxMOD_NONE}}, "Help"},
        {"Help > Help Topics", Chosen::Root, {}, "", {{'h', wxMOD_ALT}, {'h', wxMOD_NONE}}, "Help"},
        {"F1 in Tools > Options",
         Chosen::Root,
         {{'t', wxMOD_ALT}, {'o', wxMOD_NONE}},
         "Options",
         {{WXK_F1, wxMOD_NONE}},
         "Help"},
        {"Go to DN on the server", Chosen::Server, {}, "", {{'g', wxMOD_CONTROL}}, "Search on"},
        {"View > Schema Viewer on the server", Chosen::Server, {}, "", {{'v', wxMOD_ALT}, {'c', wxMOD_NONE}}, "Schema"},
        {"File > Export LDIF on the server", Chosen::Server, {}, "", {{'f', wxMOD_ALT}, {'e', wxMOD_NONE}}, "Export"},
        {"Help > About", Chosen::Root, {}, "", {{'h', wxMOD_ALT}, {'a', wxMOD_NONE}}, "About"},
    };
    wxUIActionSimulator input;
    auto press = [&](const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            input.Char(key.code, key.modifiers);
            uitest::RunFor(300);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string errors = platform::GetUserDataFolder() + "stderr.txt";
        {
            RunningProgram program(LogPath(), false, ARB_PROGRAM, {}, errors);
            ASSERT_TRUE(program.WaitUntilUp());
            std::string title = SettledActiveWindow(kMainWindowTitle).title;
            ASSERT_NE(title.find(kMainWindowTitle), std::string::npos) << title;
            // Down until the server is chosen (the first only chooses Root).
            for (int step = 0; c.chosen == Chosen::Server && step < 3 && title.find("ldap://") == std::string::npos;
                 ++step) {
                input.Char(WXK_DOWN);
                title = WaitForActiveWindow("ldap://127.0.0.1", std::chrono::seconds(10));
            }
            if (c.chosen == Chosen::Server) {
                ASSERT_NE(title.find("ldap://"), std::string::npos) << title;
            }
            const std::string mainTitle = title;
            if (!c.dialogKeys.empty()) {
                press(c.dialogKeys);
                const std::string dialog = WaitForActiveWindow(c.dialogTitle);
                ASSERT_NE(dialog.find(c.dialogTitle), std::string::npos) << dialog;
            }
            // A server's commands come once it is read; a person presses again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (attempt > 0 && c.windowKeys.front().modifiers == wxMOD_ALT)
                    press({{WXK_ESCAPE, wxMOD_NONE}, {WXK_ESCAPE, wxMOD_NONE}}); // the menu left open
                press(c.windowKeys);
                if (WaitForActiveWindow(c.windowTitle, std::chrono::seconds(10)).find(c.windowTitle) !=
                    std::string::npos)
                    break;
            }
            const std::string shown = SettledActiveWindow(c.windowTitle).title;
            ASSERT_NE(shown.find(c.windowTitle), std::string::npos) << shown;
            input.Char(WXK_F4, wxMOD_ALT);
            if (!c.dialogKeys.empty()) {
                const std::string dialog = WaitForActiveWindow(c.dialogTitle);
                ASSERT_NE(dialog.find(c.dialogTitle), std::string::npos) << dialog;
                input.Char(WXK_ESCAPE);
            }
            const std::string main = WaitForActiveWindow(mainTitle);
            ASSERT_EQ(main, mainTitle);
            bool ended = false;
            for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
                input.Char(WXK_F4, wxMOD_ALT);
                ended = program.EndsWithin(std::chrono::seconds(10));
            }
            ASSERT_TRUE(ended) << "Alt+F4 did not end the program";
        }
        const std::string text = ReadAll(errors);
        for (const char* complaint : {"-CRITICAL", "-WARNING"})
            EXPECT_EQ(text.find(complaint), std::string::npos) << text;
    }
}

// A window that ended maximised opens maximised at the next start, and the
// manager's restore (a double click on its title bar, as the restore button
// does) gives back the rectangle it had before, not the window's smallest.
TEST_F(ProgramTest, KeepsTheMainWindowsNormalRectangleWhenEndedMaximised)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    wxUIActionSimulator input;
    // A double click on the middle of the title bar, then the place it settles at.
    auto toggleMaximize = [&](const uitest::ActiveWindowPlace& shown) {
        const wxPoint title(shown.frame.x + shown.frame.width / 2,
                            shown.frame.y + (shown.inside.y - shown.frame.y) / 2);
        input.MouseMove(title);
        uitest::RunFor(100);
        input.MouseDblClick();
        uitest::RunFor(500);
        return SettledActiveWindow(kMainWindowTitle);
    };
    auto end = [&](RunningProgram& program) {
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            input.Char(WXK_F4, wxMOD_ALT);
            ended = program.EndsWithin(std::chrono::seconds(10));
        }
        return ended;
    };
    uitest::ActiveWindowPlace normal;
    {
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        normal = SettledActiveWindow(kMainWindowTitle);
        ASSERT_GT(normal.inside.y, normal.frame.y) << "no title bar: " << Describe(normal.frame);
        const uitest::ActiveWindowPlace maximised = toggleMaximize(normal);
        ASSERT_EQ(maximised.frame.width, screen.width) << "not maximised: " << Describe(maximised.frame);
        ASSERT_TRUE(end(program)) << "Alt+F4 did not end the program";
    }
    RunningProgram program(LogPath());
    ASSERT_TRUE(program.WaitUntilUp());
    const uitest::ActiveWindowPlace shown = SettledActiveWindow(kMainWindowTitle);
    EXPECT_EQ(shown.frame.width, screen.width) << "the next start is not maximised: " << Describe(shown.frame);
    const uitest::ActiveWindowPlace restored = toggleMaximize(shown);
    platform::MakeFolders(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/");
    uitest::ScreenPixels(screen).SaveFile(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/program-restored.png",
                                          wxBITMAP_TYPE_PNG);
    EXPECT_EQ(restored.frame, normal.frame) << Describe(restored.frame) << " before " << Describe(normal.frame);
    EXPECT_EQ(restored.inside, normal.inside) << Describe(restored.inside) << " before " << Describe(normal.inside);
    // The list beside the tree's 220 pixels, drawn (right of the splash,
    // which may still stand in the middle of the screen): light pixels (the
    // desktop behind is black) across the window's right half.
    const wxRect listArea(restored.inside.x + 680, restored.inside.y + 100, 250, 150);
    const wxImage list = uitest::ScreenPixels(listArea.Intersect(screen));
    int light = 0;
    for (int i = 0; list.IsOk() && i < list.GetWidth() * list.GetHeight(); ++i)
        light += list.GetData()[i * 3] > 200 ? 1 : 0;
    EXPECT_GT(light, listArea.width * listArea.height / 2) << "the list is not drawn beside the tree";
    EXPECT_TRUE(end(program));
}

// The output window kept shown from the last run draws the line start-up
// logged (the certificate note) as soon as the window stands, with no click.
TEST_F(ProgramTest, TheOutputWindowKeptShownDrawsItsLinesFromTheStart)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    wxUIActionSimulator keys;
    auto end = [&keys](RunningProgram& program) {
        bool ended = false;
        for (int press = 0; press < 3 && !ended; ++press) {
            keys.Char(WXK_F4, wxMOD_ALT);
            ended = program.EndsWithin(std::chrono::seconds(10));
        }
        return ended;
    };
    {
        // A first run where the person shows the output window (View > Output).
        RunningProgram first(LogPath());
        ASSERT_TRUE(first.WaitUntilUp());
        SettledActiveWindow(kMainWindowTitle);
        keys.Char('v', wxMOD_ALT);
        uitest::RunFor(400);
        keys.Char('o');
        uitest::RunFor(800);
        ASSERT_TRUE(end(first));
    }
    RunningProgram program(LogPath());
    ASSERT_TRUE(program.WaitUntilUp());
    const uitest::ActiveWindowPlace shown = SettledActiveWindow(kMainWindowTitle);
    uitest::RunFor(3000); // the splash gone, the window idle
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    platform::MakeFolders(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/");
    uitest::ScreenPixels(screen).SaveFile(std::string(ARB_TEST_OUTPUT_DIR) + "/ui/program-output-at-start.png",
                                          wxBITMAP_TYPE_PNG);
    // The output window's lines: above its tab and the status bar, below its caption.
    const wxRect lines(shown.inside.x + 10, shown.inside.GetBottom() - 175, 400, 110);
    const int ink = uitest::DarkPixels(uitest::ScreenPixels(lines.Intersect(screen)));
    EXPECT_GT(ink, 50) << "nothing drawn in the output window at " << Describe(lines);
    EXPECT_TRUE(end(program));
}

// Recent texts an earlier build kept at the root of the settings store are
// found after a start under the program's own keys, and the stray keys are gone.
TEST_F(ProgramTest, RecentTextsKeptOutsideTheProgramsKeyMoveIntoIt)
{
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    struct Kept {
        const wchar_t* stray;
        const wchar_t* text;
        const wchar_t* right;
    };
    const Kept kept[] = {
        {L"RecentItems\\Filters\\", L"(cn=stray)", L"Software\\Vellumar\\Arbolite\\Settings\\RecentItems\\Filters\\"},
        {L"RecentItems\\Hosts\\", L"ldap.example.org", L"Software\\Vellumar\\Arbolite\\Settings\\RecentItems\\Hosts\\"},
        {L"RecentItems\\DNs\\", L"ou=stray,dc=example", L"Software\\Vellumar\\Arbolite\\Settings\\RecentItems\\DNs\\"},
    };
    for (const Kept& k : kept) {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(k.stray));
        ASSERT_TRUE(key.Write(k.text, now - 60));
    }
    platform::ResetUserRoot();
    {
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        EXPECT_EQ(program.Terminate(), 0);
    }
    platform::ResetUserRoot();
    RegistryKey key(RegRoot::CurrentUser, true);
    for (const Kept& k : kept) {
        uint32_t stamp = 0;
        EXPECT_TRUE(key.Open(k.right) && key.Read(k.text, stamp)) << wxString(k.text).utf8_string();
        EXPECT_EQ(stamp, now - 60);
    }
    EXPECT_FALSE(key.KeyExists(L"RecentItems"));
}

// An image shown from the demonstration's directory is opened from a value
// file in the temporary folder; the program's end, by the window manager's
// close or by the end the demonstration hands on, takes the file away.
TEST_F(ProgramTest, EndsAfterShowImageLeavingNoValueFile)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    enum class End { CloseWindow, Signal };
    for (End end : {End::CloseWindow, End::Signal}) {
        SCOPED_TRACE(end == End::CloseWindow ? "Alt+F4" : "SIGTERM");
        platform::MakeFolders(platform::GetUserDataFolder());
        CTipOfTheDay::StoreShowAtStartup(false);
        const std::string root = platform::GetUserDataFolder() + (end == End::CloseWindow ? "close/" : "signal/");
        const std::string temp = root + "temp";
        const std::string bin = root + "bin";
        const std::string opened = root + "opened.txt";
        platform::MakeFolders(temp + "/");
        platform::MakeFolders(bin + "/");
        // The desktop's opener only notes what it was given.
        {
            std::ofstream script(bin + "/xdg-open");
            script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
        }
        ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0755), 0);
        const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const char* oldTemp = std::getenv("TMPDIR");
        const std::string keptTemp = oldTemp ? oldTemp : "";
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        RunningProgram program(LogPath(), false, ARB_DEMO_PROGRAM, {ARB_PROGRAM});
        setenv("PATH", oldPath.c_str(), 1);
        if (oldTemp)
            setenv("TMPDIR", keptTemp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ASSERT_TRUE(program.WaitUntilUp());
        const std::string mainTitle = WaitForActiveWindow(kMainWindowTitle);
        ASSERT_NE(mainTitle.find(kMainWindowTitle), std::string::npos) << mainTitle;

        // From Root to the first server, its people, then the one with a photo.
        wxUIActionSimulator keys;
        // Down from Root until the first server is chosen.
        std::string title;
        for (int press = 0; press < 3 && title.find("ldap://") == std::string::npos; ++press) {
            keys.Char(WXK_DOWN);
            title = WaitForActiveWindow("ldap://127.0.0.1", std::chrono::seconds(10));
        }
        ASSERT_NE(title.find("ldap://"), std::string::npos) << title;
        keys.Char(WXK_RIGHT);
        // A name typed before the children are in finds nothing: typed
        // again after the pause that forgets it.
        auto typeUntilChosen = [&](const char* typed, const std::string& dn) {
            for (int attempt = 0; attempt < 8; ++attempt) {
                uitest::RunFor(1500);
                keys.Text(typed);
                title = WaitForActiveWindow(dn, std::chrono::seconds(5));
                if (title.find(dn) == 0)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(typeUntilChosen("ou=p", "ou=people,dc=example,dc=org")) << title;
        keys.Char(WXK_RIGHT);
        ASSERT_TRUE(typeUntilChosen("uid=do", "uid=donald,")) << title;
        uitest::RunFor(1500);
        // Its photo row in the list, opened with Enter. Under load the rows
        // come later than the keys: a name typed into a list still empty
        // finds nothing (and Enter opens nothing), so it is typed again
        // after the pause that forgets it.
        keys.Char(WXK_TAB);
        const auto shown = [&] { return ReadAll(opened).find("_testmp") != std::string::npos; };
        for (int attempt = 0; attempt < 6 && !shown(); ++attempt) {
            uitest::RunFor(1500);
            keys.Text("jpeg");
            uitest::RunFor(500);
            keys.Char(WXK_RETURN);
            uitest::RunUntil(shown, 10000);
        }
        ASSERT_TRUE(shown()) << "nothing was opened: " << ReadAll(opened);
        std::string file = ReadAll(opened);
        file = file.substr(0, file.find('\n'));
        EXPECT_EQ(file.rfind(temp + "/", 0), 0u) << file;
        EXPECT_EQ(::access(file.c_str(), F_OK), 0) << "the shown file is not there while the program runs";

        if (end == End::CloseWindow) {
            keys.Char(WXK_F4, wxMOD_ALT);
            EXPECT_TRUE(program.EndsWithin(std::chrono::seconds(30)))
                << "the program still runs after its window closed";
        } else {
            EXPECT_EQ(program.Terminate(), 0);
        }
        EXPECT_NE(::access(file.c_str(), F_OK), 0) << file << " is left behind";
        ::unlink(file.c_str());
    }
}

// Under a window manager (its own test entry): asked to end by a signal
// while a message box is open, at start-up (the plug-ins' conflict, before
// the main loop runs) and later (the question before a profile is deleted),
// the program ends within seconds, without keeping a core busy meanwhile,
// and what it had stored is there after.
TEST_F(ProgramTest, EndsAfterASignalWhileAMessageBoxIsOpen)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    enum class When { StartUp, Later };
    for (When when : {When::StartUp, When::Later}) {
        SCOPED_TRACE(when == When::StartUp ? "at start-up" : "later");
        {
            RegistryKey key(RegRoot::CurrentUser, false);
            key.DeleteKey(L"Software\\Vellumar\\Arbolite\\Plugins");
            key.DeleteKey(L"Software\\Vellumar\\Arbolite\\PluginLookupTables");
        }
        CServerProfile profile;
        profile.SetProfileName(L"Lab to keep");
        profile.SetHostName(L"127.0.0.1");
        profile.SetPort(testsupport::FreePort());
        profile.SetAnonymousBind(1);
        if (when == When::StartUp) {
            // Two plug-ins for one name: the conflict's message at start-up.
            ASSERT_TRUE(plugintest::RegisterSample(L"Arb.PhotoA"));
            ASSERT_TRUE(plugintest::RegisterSample(L"Arb.PhotoB"));
        } else {
            ASSERT_TRUE(profile.SaveProfile());
        }
        platform::ResetUserRoot();
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        if (when == When::Later) {
            std::string title = WaitForActiveWindow(kMainWindowTitle);
            ASSERT_NE(title.find(kMainWindowTitle), std::string::npos) << title;
            wxUIActionSimulator keys;
            // Down until the server is chosen (the first only chooses Root), then Delete asks.
            for (int press = 0; press < 3 && title.find("ldap://") == std::string::npos; ++press) {
                keys.Char(WXK_DOWN);
                title = WaitForActiveWindow("ldap://127.0.0.1", std::chrono::seconds(10));
            }
            ASSERT_NE(title.find("ldap://"), std::string::npos) << title;
            bool asked = false;
            for (int press = 0; press < 3 && !asked; ++press) {
                uitest::RunFor(500);
                keys.Char(WXK_DELETE);
                asked = WaitForMessageBox(std::chrono::seconds(5));
            }
            ASSERT_TRUE(asked) << "no question after Delete";
        } else {
            ASSERT_TRUE(WaitForMessageBox(std::chrono::seconds(30))) << "no message at start-up";
        }
        uitest::RunFor(500);
        const RunningProgram::SignalledEnd end = program.TerminateWithin(std::chrono::seconds(10));
        EXPECT_TRUE(end.ended) << "still running 10 s after SIGTERM";
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_LT(end.cpu, std::chrono::milliseconds(1000)) << end.cpu.count() << " ms of CPU";
        std::printf("ended %s after SIGTERM with %lld ms of CPU\n", end.ended ? "" : "not",
                    static_cast<long long>(end.cpu.count()));
        if (!end.ended)
            continue;
        platform::ResetUserRoot();
        CAppConfig stored;
        EXPECT_TRUE(stored.Load());
        RegistryKey key(RegRoot::CurrentUser, true);
        if (when == When::Later) {
            EXPECT_TRUE(key.KeyExists(profile.GetKeyPath(true)));
        }
        EXPECT_EQ(ReadPluginRegistrations().size(), when == When::StartUp ? 2u : 0u);
    }
}

// The instance's lock file removed during the run (by hand, or by a cleaner
// of temporary files): the end, asked by a signal or from the menu, comes
// within seconds without a box, and the log says the file was gone.
TEST_F(ProgramTest, EndsAfterItsLockFileWasRemovedDuringTheRun)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    platform::MakeFolders(platform::GetUserDataFolder());
    CTipOfTheDay::StoreShowAtStartup(false);
    const std::string lockFile =
        platform::GetUserConfigFolder() + "Vellumar Arbolite Instance-" + wxGetUserId().utf8_string();
    enum class End { Signal, Exit };
    for (End end : {End::Signal, End::Exit}) {
        SCOPED_TRACE(end == End::Signal ? "SIGTERM" : "File > Exit");
        RunningProgram program(LogPath());
        ASSERT_TRUE(program.WaitUntilUp());
        const std::string title = WaitForActiveWindow(kMainWindowTitle);
        ASSERT_NE(title.find(kMainWindowTitle), std::string::npos) << title;
        uitest::RunFor(500);
        ASSERT_EQ(::unlink(lockFile.c_str()), 0) << lockFile;
        const auto start = std::chrono::steady_clock::now();
        bool ended = false;
        if (end == End::Signal) {
            const RunningProgram::SignalledEnd signalled = program.TerminateWithin(std::chrono::seconds(10));
            ended = signalled.ended;
            EXPECT_EQ(signalled.exitCode, 0);
        } else {
            wxUIActionSimulator keys;
            for (int press = 0; press < 3 && !ended; ++press) {
                keys.Char('f', wxMOD_ALT);
                uitest::RunFor(300);
                keys.Char('x');
                ended = program.EndsWithin(std::chrono::seconds(10));
            }
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("ended %s %lld ms after the end was asked\n", ended ? "" : "not", static_cast<long long>(took));
        EXPECT_TRUE(ended) << "still running 10 s after the end was asked";
        if (!ended)
            continue;
        const std::string log = ReadAll(LogPath());
        EXPECT_NE(log.find("The instance lock file " + lockFile + " was gone"), std::string::npos) << log;
    }
}

} // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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
#include "model/profiles/CAppConfig.h"
#include "platform/Folders.h"
#include "platform/RegistryKey.h"
#include "shellcore/AppStartup.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/TipOfTheDay.h"
#include "tests/support/HeadlessShell.h"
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
    explicit RunningProgram(const std::string& logPath, bool keepOldLog = false,
                            const std::string& program = ARB_PROGRAM, const std::vector<std::string>& arguments = {})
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
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~RunningProgram()
    {
        if (m_pid > 0) {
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
    std::string m_logPath;
    pid_t m_pid = -1;
};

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
    std::string title = WaitForActiveWindow("Arbolite");
    ASSERT_NE(title.find("Arbolite"), std::string::npos) << title;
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
        const uitest::ActiveWindowPlace shown = SettledActiveWindow("Arbolite");
        ASSERT_NE(shown.title.find("Arbolite"), std::string::npos) << shown.title;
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
        const std::string mainTitle = WaitForActiveWindow("Arbolite");
        ASSERT_NE(mainTitle.find("Arbolite"), std::string::npos) << mainTitle;

        // From Root to the first server, its people, then the one with a photo.
        wxUIActionSimulator keys;
        // Until Root is chosen, the first Down only chooses Root.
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

} // namespace

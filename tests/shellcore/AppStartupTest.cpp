/*
 * Tests CAppStartup, the program's start and end sequence, in a temporary home whose message box
 * port is swapped for a scripted one that records each text it is asked to show. The StartupHooks
 * built by the fixture replace the single-instance check, the main window and the output bar, and
 * record what they were given in fixture fields that the tests then inspect. Start() returns false
 * when the start is stopped early. Stop(), or the CAppStartup going out of scope, ends the run.
 * The tests then check what the run left in the settings keys, the options store, the message log
 * and the temporary files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "base/StringFormat.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/profiles/ProfileKeys.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "model/templates/TemplateKeys.h"
#include "model/profiles/CAppConfig.h"
#include "platform/Folders.h"
#include "platform/RegistryKey.h"
#include "platform/ShellPorts.h"
#include "platform/StartNote.h"
#include "platform/TempFiles.h"
#include "shellcore/AppStartup.h"
#include "shellcore/GlobalServices.h"
#include "shellcore/RegistryPaths.h"
#include "tests/shellcore/ShellcoreTestSupport.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

// Reads the whole file as bytes, so the tests can search the log for exact lines, newlines
// included.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AppStartupTest : public testsupport::TempHomeTest {
protected:
    // The scripted box is installed after the temporary home is ready, and the port it replaces is
    // kept so TearDown can put it back.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_previousBox = platform::SetMessageBoxPort(m_box);
    }
    void TearDown() override
    {
        // Steps run in the reverse order of SetUp, and the shared GetAppConfig() object is reset
        // so options set by one test do not reach the next.
        platform::SetMessageBoxPort(m_previousBox);
        GetAppConfig().SetDefaults();
        TempHomeTest::TearDown();
    }

    // Each hook captures this, so no hook may outlive the fixture. createMainWindow always
    // succeeds and only records the caption it is given.
    StartupHooks Hooks()
    {
        StartupHooks hooks;
        hooks.isAnotherInstanceRunning = [this] { return m_otherInstance; };
        hooks.createMainWindow = [this](const std::wstring& caption) {
            m_caption = caption;
            return true;
        };
        hooks.showOutputBar = [this] { ++m_outputBarShown; };
        return hooks;
    }
    // The default build 2100 is one higher than the 2099 the build-change test stamps beforehand,
    // which is what makes that start reset the settings.
    StartupSettings Settings(uint32_t build = 2100)
    {
        StartupSettings settings;
        settings.buildNumber = build;
        return settings;
    }
    std::string LogPath() const { return platform::GetUserDataFolder() + "messages.log"; }
    // Lets the stopped starts show that they wrote neither a version stamp nor any options.
    bool SettingsKeyExists()
    {
        RegistryKey key(RegRoot::CurrentUser, true);
        return key.KeyExists(g_strSettingsKey);
    }

    std::shared_ptr<platform::ScriptedMessageBox> m_box = std::make_shared<platform::ScriptedMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> m_previousBox;
    bool m_otherInstance = false;
    std::wstring m_caption;
    int m_outputBarShown = 0;
};

TEST_F(AppStartupTest, MissingResourceLibraryStopsWithTheFixedText)
{
    m_otherInstance = true; // the library is checked first
    StartupSettings settings = Settings();
    settings.resourceFolder = m_home + "/no-such-library";
    CAppStartup startup(settings, Hooks());
    // Stop is still called after a failed Start, and it must cope with a start that did nothing.
    EXPECT_FALSE(startup.Start());
    startup.Stop();
    ASSERT_EQ(m_box->asked.size(), 1u);
    EXPECT_EQ(m_box->asked[0].text, L"Can't load resource DLL");
    EXPECT_FALSE(SettingsKeyExists());
    // The missing library also stops the start before the global services are started.
    EXPECT_FALSE(AreGlobalServicesStarted());
}

TEST_F(AppStartupTest, SecondInstanceStopsBeforeTouchingTheSettings)
{
    m_otherInstance = true;
    CAppStartup startup(Settings(), Hooks());
    EXPECT_FALSE(startup.Start());
    startup.Stop();
    ASSERT_EQ(m_box->asked.size(), 1u);
    EXPECT_EQ(m_box->asked[0].text, L"Arbolite is already running.");
    EXPECT_FALSE(SettingsKeyExists()); // no version stamp, no options written back
    EXPECT_TRUE(m_caption.empty());
}

TEST_F(AppStartupTest, AChangedBuildWipesTheSettingsButKeepsTheOptions)
{
    // The options go to their own store before the settings key is filled by hand, so the wipe of
    // that key can be shown to spare them.
    GetAppConfig().m_nInfoTimeoutSec = 77;
    ASSERT_TRUE(GetAppConfig().Save());
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
        // The stamp 2099 differs from the 2100 given to Start, which triggers the reset. liststyle
        // is an ordinary setting that the reset must remove.
        key.Write(L"Build", 2099u);
        key.Write(L"LangID", 1033u);
        key.Write(L"liststyle", 2u);
    }
    // Reset in memory, so the 77 checked at the end can only come from the store.
    GetAppConfig().SetDefaults();

    CAppStartup startup(Settings(2100), Hooks());
    ASSERT_TRUE(startup.Start());
    EXPECT_TRUE(startup.SettingsWereReset());
    EXPECT_EQ(m_caption, L"Arbolite");
    startup.Stop();

    RegistryKey key(RegRoot::CurrentUser, true);
    ASSERT_TRUE(key.Open(g_strSettingsKey));
    EXPECT_FALSE(key.ValueExists(L"liststyle"));
    uint32_t build = 0;
    EXPECT_TRUE(key.Read(L"Build", build));
    EXPECT_EQ(build, 2100u);
    // A fresh CAppConfig reads the store directly, independent of the global object.
    CAppConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_nInfoTimeoutSec.load(), 77);
}

TEST_F(AppStartupTest, OptionsSavedAtExitAreReadAtTheNextStart)
{
    {
        CAppStartup startup(Settings(), Hooks());
        ASSERT_TRUE(startup.Start());
        // The output bar option is off by default, so the first run does not show the bar.
        EXPECT_EQ(m_outputBarShown, 0);
        GetAppConfig().m_bShowOutputBar = 1;
        GetAppConfig().m_strProxyHost = L"proxy.example.org";
    } // the end of the run
    // Resets the global object, so the second Start has to read back what the first run saved when
    // it went out of scope.
    GetAppConfig().SetDefaults();
    CAppStartup startup(Settings(), Hooks());
    ASSERT_TRUE(startup.Start());
    EXPECT_FALSE(startup.SettingsWereReset());
    EXPECT_EQ(GetAppConfig().m_strProxyHost, L"proxy.example.org");
    // The bar option saved by the first run makes the second Start call showOutputBar exactly
    // once.
    EXPECT_EQ(m_outputBarShown, 1);
}

TEST_F(AppStartupTest, MessageLogIsEmptiedAtStartAndClosedAtTheEnd)
{
    // Creates the data folder so a log from an earlier run can be planted there.
    platform::MakeFolders(platform::GetUserDataFolder());
    {
        std::ofstream old(LogPath());
        old << "line of the last run\n";
    }
    CAppStartup startup(Settings(), Hooks());
    ASSERT_TRUE(startup.Start());
    LogLine(L"a line of this run");
    // The log is read before Stop, so a line of this run must already be in the file while the run
    // is still going.
    std::string text = ReadAll(LogPath());
    EXPECT_EQ(text.find("line of the last run"), std::string::npos);
    EXPECT_NE(text.find("a line of this run\n"), std::string::npos);
    startup.Stop();
    LogLine(L"after the end");
    // Once Stop has closed the log, later LogLine calls no longer reach the file.
    EXPECT_EQ(ReadAll(LogPath()).find("after the end"), std::string::npos);
}

// The certificate folder is found where a person looks for the data files,
// or where the settings say; the log names it, and says so when the system's
// authorities stand in for its "cacerts.pem".
TEST_F(AppStartupTest, TheCertificateFolderIsNamedInTheLog)
{
    const std::string own = m_home + "/own certificates";
    struct Case {
        const char* name;
        const wchar_t* setting; // "CertificatePath"; null: none
        std::string folder;
        bool withCacerts;
    };
    // Each expected folder ends in '/'. An empty CertificatePath falls back to the default folder,
    // just as having no setting does.
    const Case cases[] = {
        {"default", nullptr, platform::GetUserDataFolder() + "certificates/", false},
        {"default with cacerts.pem", nullptr, platform::GetUserDataFolder() + "certificates/", true},
        {"set", L"own certificates", own + "/", false},
        {"set, empty", L"", platform::GetUserDataFolder() + "certificates/", false},
    };
    // The first start stamps the settings; a setting made before it would be wiped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((c.folder + "cacerts.pem").c_str());
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
        // Each case starts with no CertificatePath value, and writes one only when the case has a
        // setting.
        key.DeleteValue(g_strCertificatePathValue);
        if (c.setting) {
            // A non-empty setting is stored as the folder's path without a trailing slash, so the
            // expected own + "/" shows that Start adds the slash.
            std::wstring path = c.setting;
            if (!path.empty())
                path = Utf8ToWideString(own);
            ASSERT_TRUE(key.Write(g_strCertificatePathValue, path));
        }
        // The own folder exists in every case, so the "set" case finds it in place.
        platform::MakeFolders(own);
        if (c.withCacerts) {
            platform::MakeFolders(c.folder);
            std::ofstream(c.folder + "cacerts.pem") << "";
        }
        CAppStartup startup(Settings(), Hooks());
        ASSERT_TRUE(startup.Start());
        EXPECT_EQ(GetCertificateFolder(), c.folder);
        // In the plain default case the test never creates the folder, so this shows that Start
        // creates it.
        EXPECT_EQ(::access(c.folder.c_str(), F_OK), 0) << "the folder is there";
        const std::string text = ReadAll(LogPath());
        const std::string line = "No \"cacerts.pem\" in the certificate folder \"" + c.folder +
                                 "\": secure connections (SSL) trust the certificate authorities the system trusts.\n";
        // The trust line must be in the log exactly when the folder has no cacerts.pem.
        EXPECT_EQ(text.find(line) != std::string::npos, !c.withCacerts) << text;
        startup.Stop();
    }
}

// The word of whoever started the program (the demonstration launcher's
// port) is written to the log and the output bar comes up to show it.
TEST_F(AppStartupTest, TheStartersNoteIsLoggedAndShown)
{
    struct Case {
        const char* note; // null: none given
        const char* logged;
        int outputBarShown;
    };
    // An empty note is treated like no note: nothing is logged and the output bar stays hidden.
    const Case cases[] = {
        {nullptr, nullptr, 0},
        {"", nullptr, 0},
        {"Port 38900 was taken, so the directory listens on 38901.\n",
         "Port 38900 was taken, so the directory listens on 38901.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note ? c.note : "none");
        // The variable is set or cleared before each Start, because every case runs in the same
        // process environment.
        if (c.note)
            setenv(platform::kStartNoteVariable, c.note, 1);
        else
            unsetenv(platform::kStartNoteVariable);
        m_outputBarShown = 0;
        CAppStartup startup(Settings(), Hooks());
        ASSERT_TRUE(startup.Start());
        // The log is read while the run still owns it, before Stop closes it.
        std::string text = ReadAll(LogPath());
        startup.Stop();
        // Clears the variable so the cases and tests that follow start without a note.
        unsetenv(platform::kStartNoteVariable);
        if (c.logged) {
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        }
        EXPECT_EQ(m_outputBarShown, c.outputBarShown);
    }
}

// A worker that needs a while to stop after it is asked to.
class SlowWorker : public CLDAPThread {
public:
    // Holds a reference, so the flag must outlive the thread. The test's local flag does, because
    // Stop waits for the worker.
    explicit SlowWorker(std::atomic<bool>& ended) : m_ended(ended) {}
    void DoWork() override
    {
        // Polls every 5 ms until cancelled, then lingers 300 ms, so an end that did not wait would
        // close the log before the line below is written.
        while (!IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        LogLine(L"slow worker stopped");
        m_ended = true;
    }

private:
    std::atomic<bool>& m_ended;
};

// Ending while a worker runs: the worker is stopped and waited for before
// the log, the value files and the options are closed and saved.
TEST_F(AppStartupTest, TheEndWaitsForWorkersBeforeSavingAndClosing)
{
    std::atomic<bool> ended{false};
    // A file registered as temporary, which Stop is expected to delete only after the worker is
    // done.
    const std::string valueFile = m_home + "/_testmp-value.jpg";
    {
        std::ofstream(valueFile) << "x";
    }
    CAppStartup startup(Settings(), Hooks());
    ASSERT_TRUE(startup.Start());
    platform::RegisterTempFile(valueFile);
    GetAppConfig().m_nUpdateIntervalDays = 3;
    auto worker = std::make_shared<SlowWorker>(ended);
    ASSERT_TRUE(worker->CreateThread());
    // The test drops its only pointer as soon as the thread starts, so Stop has to find and wait
    // for the worker without it.
    worker.reset();
    startup.Stop();

    // Every check shows that the end came after the worker stopped: the flag is set, no threads
    // are counted, the worker's last line is in the log, the temporary file is gone and the option
    // was saved.
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(startup.WorkersEnded());
    EXPECT_EQ(GetRunningThreadCount(), 0);
    EXPECT_NE(ReadAll(LogPath()).find("slow worker stopped"), std::string::npos);
    EXPECT_NE(::access(valueFile.c_str(), F_OK), 0);
    CAppConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_nUpdateIntervalDays.load(), 3);
}

TEST_F(AppStartupTest, AMissingCertificateDatabaseIsLoggedWithItsFolder)
{
    // Loads the resource texts so the expected line is built from the same string id that
    // InitCertificates uses.
    shelltest::LoadResources();
    testsupport::TempFolder folder;
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
        // The setting names an empty folder with a trailing slash, so no certificate database is
        // found there.
        key.Write(g_strCertificatePathValue, Utf8ToWideString(folder.Path() + "/"));
    }
    testsupport::LogCapture log;
    // Called on its own, without Start, while the capture collects the log lines.
    InitCertificates();
    std::string line;
    FormatString(line, WideToUtf8Text(shelltest::ResourceText(ids::kStrNoCertificateDatabase)).c_str(),
                 (folder.Path() + "/").c_str());
    EXPECT_EQ(log.Count(line), 1u) << "the folder the database is looked for in, not a file in it";
}

TEST_F(AppStartupTest, TheContextMenusAreRegisteredBetweenTheServicesAndTheMainWindow)
{
    StartupHooks hooks = Hooks();
    bool servicesWereUp = false;
    // Starts true, so a hook that never ran makes the test fail.
    bool windowAlreadyMade = true;
    // Records, at the moment context menus are set up, whether the global services were up and
    // whether createMainWindow had already set the caption.
    hooks.initContextMenus = [&] {
        servicesWereUp = AreGlobalServicesStarted();
        windowAlreadyMade = !m_caption.empty();
    };
    CAppStartup startup(Settings(), hooks);
    ASSERT_TRUE(startup.Start());
    startup.Stop();
    EXPECT_TRUE(servicesWereUp);
    EXPECT_FALSE(windowAlreadyMade);
}

TEST_F(AppStartupTest, TheCommonEntryTemplatesAreLoadedAtStart)
{
    {
        // The group lives only in this scope, so the template can reach Start only through what
        // the group stored.
        CEntryTemplateGroup group(L"common", std::wstring(kProfilesKey) + kCommonTemplatesKey);
        auto person = std::make_unique<CEntryTemplate>(L"Person", L"cn");
        person->AddAttribute("cn", true);
        group.AddTemplate(std::move(person), false, true);
    }
    // The global templates are loaded with an empty name before Start and again at the end. The
    // count checked after Start therefore reflects Start's own load, and nothing is left for later
    // tests.
    GetGlobalTemplates().Load(std::wstring());
    CAppStartup startup(Settings(), Hooks());
    ASSERT_TRUE(startup.Start());
    ASSERT_EQ(GetGlobalTemplates().GetTemplates().size(), 1u);
    EXPECT_EQ(GetGlobalTemplates().GetTemplates()[0]->GetName(), L"Person");
    EXPECT_EQ(GetGlobalTemplates().GetTemplates()[0]->GetRDNType(), L"cn");
    startup.Stop();
    GetGlobalTemplates().Load(std::wstring());
}

// A broken environment is told at start, once each, in a message box that
// names the file: a message log that cannot be opened or written (a full
// disk: /dev/full), a settings file the person made read-only (honoured by
// its mode bits, as root too, and left read-only), a damaged settings file
// moved aside. Every case starts all the same.
TEST_F(AppStartupTest, ABrokenEnvironmentIsToldOnceNamingTheFile)
{
    enum class Broken { LogIsAFolder, DiskIsFull, SettingsReadOnly, SettingsDamaged };
    for (Broken broken :
         {Broken::LogIsAFolder, Broken::DiskIsFull, Broken::SettingsReadOnly, Broken::SettingsDamaged}) {
        SCOPED_TRACE(static_cast<int>(broken));
        // Each case in a home of its own.
        TearDown();
        SetUp();
        // The scripted box object survives SetUp, so texts from earlier cases have to be cleared.
        m_box->asked.clear();
        const std::string dataFolder = platform::GetUserDataFolder();
        const std::string log = dataFolder + "messages.log";
        const std::wstring wideLog = Utf8ToWideString(log);
        const std::wstring wideSettings = Utf8ToWideString(UserFile());
        std::wstring told;
        switch (broken) {
        case Broken::LogIsAFolder:
            // A folder at the log's path means the log cannot be opened as a file.
            platform::MakeFolders(log + "/");
            told =
                L"The message log " + wideLog + L" cannot be written: its lines are shown in the output window only.";
            break;
        case Broken::DiskIsFull:
            platform::MakeFolders(dataFolder);
            // /dev/full accepts the open, but every write to it fails for lack of space.
            ASSERT_EQ(::symlink("/dev/full", log.c_str()), 0);
            told = L"Writing to the message log " + wideLog +
                   L" failed (the disk may be full): its lines are shown in the output window only.";
            break;
        case Broken::SettingsReadOnly: {
            RegistryKey key(RegRoot::CurrentUser, false);
            // Creating a key writes the settings file, so the file exists before its mode is
            // changed.
            ASSERT_TRUE(key.CreateKey(L"Software\\Vellumar\\Arbolite\\Profiles\\kept"));
            platform::ResetUserRoot();
            ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);
            told = L"The settings file " + wideSettings +
                   L" is read-only: Arbolite reads it, but no change you make is kept.";
            break;
        }
        case Broken::SettingsDamaged:
            platform::MakeFolders(platform::GetUserConfigFolder());
            // 4096 'x' bytes cannot be read as settings. The same bytes are expected unchanged in
            // the .bad file.
            std::ofstream(UserFile()) << std::string(4096, 'x');
            told = L"The settings file could not be read and was moved to " + wideSettings +
                   L".bad; Arbolite starts with new settings.";
            break;
        }
        // Resets the user root so Start reads the settings as this case left them on disk.
        platform::ResetUserRoot();
        CAppStartup startup(Settings(), Hooks());
        ASSERT_TRUE(startup.Start());
        // Lines written after the start add nothing to tell.
        LogLine(L"one more line");
        LogLine(L"and another");
        startup.Stop();
        std::vector<std::wstring> texts;
        for (const auto& asked : m_box->asked)
            texts.push_back(asked.text);
        // Each case shows exactly one box, its text naming the file, and the lines logged after
        // Start add no further box.
        EXPECT_EQ(texts, std::vector<std::wstring>{told});
        // The damaged file is kept beside the new one as it was.
        if (broken == Broken::SettingsDamaged) {
            EXPECT_EQ(ReadAll(UserFile() + ".bad"), std::string(4096, 'x'));
        }
    }
}

// The read-only settings file is read, and kept read-only for the person.
TEST_F(AppStartupTest, ASettingsFileMadeReadOnlyStaysReadOnlyAndIsRead)
{
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(L"Software\\Vellumar\\Arbolite\\Profiles\\kept"));
    }
    platform::ResetUserRoot();
    // 0444 clears every write bit. The user root is reset before and after, as in the loop above.
    ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);
    platform::ResetUserRoot();
    CAppStartup startup(Settings(), Hooks());
    ASSERT_TRUE(startup.Start());
    {
        RegistryKey key(RegRoot::CurrentUser, true);
        EXPECT_TRUE(key.KeyExists(L"Software\\Vellumar\\Arbolite\\Profiles\\kept"));
        RegistryKey writer(RegRoot::CurrentUser, false);
        // Reading the existing key works while the file is read-only, but creating a new key
        // fails.
        EXPECT_FALSE(writer.CreateKey(L"Software\\Vellumar\\Arbolite\\Profiles\\new"));
    }
    startup.Stop();
    struct stat st {};
    ASSERT_EQ(::stat(UserFile().c_str(), &st), 0);
    // After Stop no write bit has come back, and the person was told once.
    EXPECT_EQ(st.st_mode & 0222, 0u) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ(m_box->asked.size(), 1u);
}

} // namespace

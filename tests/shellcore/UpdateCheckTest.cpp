/*
 * Tests the update check from reply parsing through request building, download and the startup
 * rules. Replies are split into dash-separated fields, and the request URL is built from a server
 * taken from ARBOLITE_UPDATE_URL plus a percent-encoded installation id. Checks derived from
 * CUpdateInfo run against local HTTP servers while a manual dispatcher is pumped until they end.
 * The startup rules decide from the LastUpdateCheck stamp in the settings key and write a new one.
 * The fixture points the variable at its own server before each test and removes it afterwards,
 * and RecordingCheck turns the callbacks into an ordered event list that the tests compare whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/Guid.h"
#include "base/PercentEncoding.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/profiles/CAppConfig.h"
#include "platform/RegistryKey.h"
#include "platform/TimeStamps.h"
#include "shellcore/AppVersion.h"
#include "shellcore/CStartupUpdateInfo.h"
#include "shellcore/CUpdateInfo.h"
#include "shellcore/InternetSession.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/UpdateCheck.h"
#include "tests/shellcore/ShellcoreTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;
using testsupport::LocalHttpServer;

namespace {

std::wstring StoredLastCheck()
{
    RegistryKey key(RegRoot::CurrentUser, true);
    std::wstring text;
    if (!key.Open(g_strSettingsKey) || !key.Read(L"LastUpdateCheck", text))
        return L"<none>";
    return text;
}

// Opens the settings key, creating it when it does not exist yet, and writes the text exactly as
// given. A failing ASSERT here only returns from this helper, so the calling test goes on.
void StoreLastCheck(const std::wstring& text)
{
    RegistryKey key(RegRoot::CurrentUser, false);
    ASSERT_TRUE(key.Open(g_strSettingsKey) || key.CreateKey(g_strSettingsKey));
    ASSERT_TRUE(key.Write(L"LastUpdateCheck", text));
}

// Records what the check reports, in order.
class RecordingCheck : public CUpdateInfo {
public:
    using CUpdateInfo::CUpdateInfo;
    // One word per callback, in call order. The tests compare the whole sequence, for example
    // start, newer, end.
    std::vector<std::string> events;
    // Sum of every OnProgress amount. One test expects it to equal the length of the reply body.
    size_t progressBytes = 0;
    // Set only by OnEnd and used as the stop condition of RunToEnd.
    bool ended = false;

protected:
    void OnStart() override { events.push_back("start"); }
    void OnProgress(size_t bytes) override { progressBytes += bytes; }
    void OnEnd() override
    {
        events.push_back("end");
        ended = true;
    }
    void OnFailed() override { events.push_back("failed"); }
    // The tests expect either this or OnFailed between start and end, never both; a cancelled
    // check records neither.
    void OnResult(bool newer) override { events.push_back(newer ? "newer" : "not newer"); }
};

class UpdateCheckTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        shelltest::LoadResources();
        testsupport::RemoveProxyVariables();
        // The last argument 1 overwrites any value from the environment, so every check in a
        // TEST_F asks the local server unless the test sets the variable again.
        setenv("ARBOLITE_UPDATE_URL", m_server.Url().c_str(), 1);
    }
    void TearDown() override
    {
        // Removed so the variable does not reach tests that expect the default server.
        unsetenv("ARBOLITE_UPDATE_URL");
        TempHomeTest::TearDown();
    }

    // Runs the check to its end (or until the limit).
    bool RunToEnd(RecordingCheck& check, uint32_t limitMs = 20000)
    {
        // PumpUntil returns false when limitMs passes before the condition holds. Asserting on it
        // stops the test instead of comparing a half-filled event list.
        return m_dispatcher->PumpUntil([&] { return check.ended; }, limitMs);
    }

    // Declared first because m_scope is built from it; members are destroyed in reverse order, so
    // the scope goes before the dispatcher.
    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope m_scope{m_dispatcher};
    // Constructed before SetUp runs, so SetUp can read its Url.
    LocalHttpServer m_server;
};

TEST(UpdateReplyParse, FieldsAsTheReplyGivesThem)
{
    // The cases fix the field rules. Build and date come from the front and three fields from the
    // back, with the text in between, so the text may hold dashes. Five fields leave an empty text
    // and fail. The build takes the leading digits ("12ab" gives 12, "build" gives 0), and leading
    // line breaks are skipped.
    struct Case {
        const char* bytes;
        bool ok;
        int build;
        bool hasDate;
        const wchar_t* text;
    } cases[] = {
        {"1234-20260301-Arbolite 2.1-a-b-c", true, 1234, true, L"Arbolite 2.1"},
        {"\r\n\n1234-20260301-Leading breaks-a-b-c", true, 1234, true, L"Leading breaks"},
        {"1234-20260301120000-With time-a-b-c\r\n", true, 1234, true, L"With time"},
        {"1234-20260301-Fix for x-ray-mode and re-bind-a-b-c", true, 1234, true, L"Fix for x-ray-mode and re-bind"},
        {"1234-soon-Undated-a-b-c", true, 1234, false, L"Undated"},
        {"12ab-20260301-Digits first-a-b-c", true, 12, true, L"Digits first"},
        {"build-20260301-No digits-a-b-c", true, 0, true, L"No digits"},
        {"1234-20260301-Three", false, 0, false, L""},
        {"1234-20260301-a-b-c", false, 0, false, L""},
        {"\r\n", false, 0, false, L""},
        {"", false, 0, false, L""},
    };
    // ASSERT stops at the first case whose success flag differs; the fields are compared only when
    // parsing succeeded.
    for (const Case& c : cases) {
        UpdateReply reply;
        ASSERT_EQ(ParseUpdateReply(c.bytes, reply), c.ok) << c.bytes;
        if (!c.ok)
            continue;
        EXPECT_EQ(reply.build, c.build) << c.bytes;
        EXPECT_EQ(reply.hasDate, c.hasDate) << c.bytes;
        EXPECT_EQ(reply.text, c.text) << c.bytes;
    }
}

TEST(UpdateReplyParse, DateShownAsMonthDayYearOrAsSent)
{
    UpdateReply reply;
    ASSERT_TRUE(ParseUpdateReply("1-20260301-t-a-b-c", reply));
    // An all-digit date field is shown as month name, day and year.
    EXPECT_EQ(FormatReplyDate(reply), L"March 01, 2026");
    // Reusing the same reply means this parse must clear hasDate from the first one, or the text
    // would not come back as sent.
    ASSERT_TRUE(ParseUpdateReply("1-someday-t-a-b-c", reply));
    EXPECT_EQ(FormatReplyDate(reply), L"someday");
}

TEST(UpdateRequest, ServerFromTheEnvironmentAndEncodedId)
{
    // Unset so the default server is used, whatever environment the test was started in.
    unsetenv("ARBOLITE_UPDATE_URL");
    EXPECT_EQ(BuildUpdateUrl(1200, "{AB-1}"),
              "https://www.vellumar.example/support/update/info.php?build=1200&id=%7BAB-1%7D&b=1");
    // Only scheme, host and port of the variable are kept: a trailing slash, a path and a query
    // are dropped, and an empty variable counts as unset.
    struct Case {
        const char* variable;
        const char* server;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://localhost:9/some/path?q=1", "http://localhost:9"},
        {"", "https://www.vellumar.example"},
    };
    for (const Case& c : cases) {
        setenv("ARBOLITE_UPDATE_URL", c.variable, 1);
        EXPECT_EQ(GetUpdateServer(), c.server) << c.variable;
    }
    unsetenv("ARBOLITE_UPDATE_URL");
    // Letters, digits and ~._- stay as they are. Everything else is encoded, a space as %20, and
    // the id's braces as %7B and %7D.
    EXPECT_EQ(PercentEncode("a b&c=d/{}~._-"), "a%20b%26c%3Dd%2F%7B%7D~._-");
}

TEST_F(UpdateCheckTest, InstallationIdIsMadeOnceAndKept)
{
    // The first call makes the id, in the braced GUID form, and stores it under InstallationID.
    const std::string id = GetInstallationId();
    GUID guid;
    ASSERT_TRUE(GuidFromString(Utf8ToWideString(id), guid)) << id;
    EXPECT_EQ(id.front(), '{');
    // A second call must return the stored id rather than make a new one.
    EXPECT_EQ(GetInstallationId(), id);
    RegistryKey key(RegRoot::CurrentUser, true);
    std::wstring stored;
    ASSERT_TRUE(key.Open(g_strSettingsKey) && key.Read(L"InstallationID", stored));
    EXPECT_EQ(WideToUtf8Text(stored), id);
}

TEST_F(UpdateCheckTest, RepliesAsATable)
{
    // One byte over the cap.
    const std::string big(kMaxUpdateReplyBytes + 1, '7');
    // Newer only when the reply's build is above the running one: 1234 against 1200 is newer,
    // against 1234 or 1300 it is not. A 404 fails even with a well-formed body.
    struct Case {
        const char* name;
        int status;
        std::string body;
        uint32_t running;
        const char* outcome;
    } cases[] = {
        {"newer", 200, "1234-20260301-Arbolite 2.1-a-b-c", 1200, "newer"},
        {"same build", 200, "1234-20260301-Arbolite 2.1-a-b-c", 1234, "not newer"},
        {"older reply", 200, "1234-20260301-Arbolite 2.1-a-b-c", 1300, "not newer"},
        {"leading blank lines", 200, "\r\n\r\n1234-20260301-Arbolite 2.1-a-b-c", 1200, "newer"},
        {"three fields", 200, "1234-20260301-Arbolite", 1200, "failed"},
        {"text with dashes", 200, "1234-20260301-re-bind fix-a-b-c", 1200, "newer"},
        {"markup", 200, "1234-20260301-<a href=\"app:x\">x</a>-a-b-c", 1200, "newer"},
        {"empty", 200, "", 1200, "failed"},
        {"not found", 404, "1234-20260301-Arbolite 2.1-a-b-c", 1200, "failed"},
        {"over the cap", 200, big, 1200, "failed"},
    };
    for (const Case& c : cases) {
        m_server.SetReply(c.status, c.body);
        // A fresh check per case, so events start empty.
        RecordingCheck check;
        check.SetRunningBuild(c.running);
        ASSERT_TRUE(check.StartCheck()) << c.name;
        ASSERT_TRUE(RunToEnd(check)) << c.name;
        EXPECT_EQ(check.events, (std::vector<std::string>{"start", c.outcome, "end"})) << c.name;
        // After the end callback the check no longer reports itself running.
        EXPECT_FALSE(check.IsRunning()) << c.name;
    }
    // The dashes and the markup reach the object as the server sent them.
    m_server.SetReply(200, "1234-20260301-re-bind <b>fix</b>-a-b-c");
    RecordingCheck check;
    ASSERT_TRUE(check.StartCheck());
    ASSERT_TRUE(RunToEnd(check));
    // The text keeps the server's dashes and markup, widened to wide characters.
    EXPECT_EQ(check.GetReply().text, L"re-bind <b>fix</b>");
    // Equal to the body length, so each received byte is reported to OnProgress exactly once.
    EXPECT_EQ(check.progressBytes, std::string("1234-20260301-re-bind <b>fix</b>-a-b-c").size());
}

TEST_F(UpdateCheckTest, RequestPathQueryAndAgentInTheServersLog)
{
    m_server.SetReply(200, "1-20260301-x-a-b-c");
    RecordingCheck check;
    check.SetRunningBuild(1200);
    ASSERT_TRUE(check.StartCheck());
    ASSERT_TRUE(RunToEnd(check));
    const std::string id = GetInstallationId();
    const std::vector<LocalHttpServer::Request> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The exact path and query, with the id percent-encoded as PercentEncode does it.
    EXPECT_EQ(requests[0].target, "/support/update/info.php?build=1200&id=" + PercentEncode(id) + "&b=1");
    // The id starts with a brace, so a %7B here proves the id was encoded at all.
    EXPECT_NE(requests[0].target.find("%7B"), std::string::npos);
    EXPECT_EQ(requests[0].userAgent, "Vellumar Arbolite/2.0");
    // Every check, the dialog's too, stamps the time it started.
    std::time_t stamped = 0;
    // The check itself writes LastUpdateCheck, not only the startup path. The 5-second tolerance
    // allows for a slow run.
    ASSERT_TRUE(platform::ParseTimeStamp(StoredLastCheck(), stamped));
    EXPECT_LE(std::abs(std::difftime(std::time(nullptr), stamped)), 5.0);
}

TEST_F(UpdateCheckTest, ProxyOfTheOptionsCarriesTheRequest)
{
    // A second local server acting as the proxy.
    LocalHttpServer proxy;
    proxy.SetReply(200, "1300-20260301-through the proxy-a-b-c");
    CAppConfig options;
    options.m_bUseProxy = 1;
    options.m_strProxyHost = L"127.0.0.1";
    options.m_nProxyPort = proxy.Port();
    std::unique_ptr<CInternetSession> session = CInternetSession::Open(options);
    ASSERT_TRUE(session);
    RecordingCheck check(session.get());
    check.SetRunningBuild(1200);
    ASSERT_TRUE(check.StartCheck());
    ASSERT_TRUE(RunToEnd(check));
    EXPECT_EQ(check.events, (std::vector<std::string>{"start", "newer", "end"}));
    const std::vector<LocalHttpServer::Request> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 is a starts-with test: through a proxy the target carries the full
    // server URL, not just the path.
    EXPECT_EQ(requests[0].target.rfind(m_server.Url() + "/support/update/info.php?build=1200&id=", 0), 0u)
        << requests[0].target;
    EXPECT_EQ(requests[0].userAgent, "Vellumar Arbolite/2.0");
    // The real server sees nothing, so the request went only through the proxy.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(UpdateCheckTest, ServerThatNeverAnswers)
{
    // A server that accepts connections and never answers.
    testsupport::SilentServer silent(testsupport::SilentServer::Mode::Hang);
    // Overrides the fixture's variable for this test; TearDown still removes it.
    setenv("ARBOLITE_UPDATE_URL", ("http://127.0.0.1:" + std::to_string(silent.Port())).c_str(), 1);

    // The time limit ends the download as a failure.
    {
        RecordingCheck check;
        // Small limits, with the usual reply cap, end the hung download as failed well inside the
        // 15-second pump.
        check.SetLimits({2, 2, kMaxUpdateReplyBytes});
        ASSERT_TRUE(check.StartCheck());
        ASSERT_TRUE(RunToEnd(check, 15000));
        EXPECT_EQ(check.events, (std::vector<std::string>{"start", "failed", "end"}));
    }
    // Cancel: the end comes at once, without a result.
    {
        RecordingCheck check;
        ASSERT_TRUE(check.StartCheck());
        // Waiting for the open connection makes Cancel hit a download in flight, not one still
        // connecting.
        EXPECT_EQ(silent.WaitForOpenConnections(1, std::chrono::milliseconds(5000)), 1);
        const auto before = std::chrono::steady_clock::now();
        check.Cancel();
        ASSERT_TRUE(RunToEnd(check, 5000));
        // The end comes within 1.5 s, far short of any download limit.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
        EXPECT_EQ(check.events, (std::vector<std::string>{"start", "end"}));
    }
    // Destroyed while it runs: the worker stops, nothing is delivered later.
    {
        auto check = std::make_unique<RecordingCheck>();
        ASSERT_TRUE(check->StartCheck());
        const auto before = std::chrono::steady_clock::now();
        // The destructor must stop the worker within the same 1.5 s.
        check.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
        // Running what is queued after destruction and finding nothing pending shows nothing is
        // left to reach the freed object.
        m_dispatcher->Pump();
        EXPECT_EQ(m_dispatcher->PendingCount(), 0u);
    }
}

TEST_F(UpdateCheckTest, StartupRules)
{
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* name;
        bool enabled;
        int interval;
        const wchar_t* stored; // null: none
        // Cases run against one fixed now. With a stamp 3 days old, an interval of 14 gives NotDue
        // and an interval of 2 gives Due. A stamp that cannot be read, or that lies after now,
        // counts as due.
        StartupCheck decision;
    } cases[] = {
        {"off", false, 14, nullptr, StartupCheck::Off},
        {"first start", true, 14, nullptr, StartupCheck::FirstRun},
        {"interval not passed", true, 14, L"<3 days ago>", StartupCheck::NotDue},
        {"interval passed", true, 2, L"<3 days ago>", StartupCheck::Due},
        {"every start", true, 0, L"<now>", StartupCheck::Due},
        {"unreadable stamp", true, 14, L"yesterday", StartupCheck::Due},
        // A clock once set ahead must not stop the check for ever.
        {"stamp in the future", true, 14, L"20991231000000", StartupCheck::Due},
        {"stamp a minute ahead", true, 14, L"<a minute ahead>", StartupCheck::Due},
    };
    for (const Case& c : cases) {
        RegistryKey key(RegRoot::CurrentUser, false);
        // DeleteValue's result is ignored because the value may be absent; each case starts with
        // no stamp.
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
        key.DeleteValue(L"LastUpdateCheck");
        // The angle-bracket names are replaced with stamps relative to now, so the cases do not
        // depend on when the test runs.
        std::wstring stored = c.stored ? c.stored : L"";
        if (stored == L"<3 days ago>")
            stored = platform::FormatTimeStamp(now - 3 * 24 * 3600);
        if (stored == L"<now>")
            stored = platform::FormatTimeStamp(now);
        if (stored == L"<a minute ahead>")
            stored = platform::FormatTimeStamp(now + 60);
        // A null stored entry writes nothing, which is the first-start case.
        if (c.stored)
            StoreLastCheck(stored);
        EXPECT_EQ(DecideStartupCheck(c.enabled, c.interval, now), c.decision) << c.name;
        // A first start writes now as the stamp instead of checking, so the next start waits a
        // full interval.
        if (c.decision == StartupCheck::FirstRun) {
            EXPECT_EQ(StoredLastCheck(), platform::FormatTimeStamp(now));
        }
        // NotDue leaves the stamp untouched, so the interval keeps counting from the last real
        // check.
        if (c.decision == StartupCheck::NotDue) {
            EXPECT_EQ(StoredLastCheck(), stored) << c.name;
        }
    }
}

TEST_F(UpdateCheckTest, StartupCheckAsksOnlyWhenDueAndLogsANewerBuild)
{
    CAppConfig& options = GetAppConfig();
    // The config is reached by reference, so the changes below would outlast the test without the
    // restore at the end.
    const int interval = options.m_nUpdateIntervalDays, enabled = options.m_bCheckForUpdates;
    options.m_bCheckForUpdates = 1;
    options.m_nUpdateIntervalDays = 14;
    const AppVersion version = GetAppVersion();
    // Running build 1200 against the reply's 60000 makes the reply newer.
    SetAppVersion({2, 0, 0, 1200});
    testsupport::LogCapture log;
    m_server.SetReply(200, "60000-20260301-Faster trees-a-b-c");
    // When no check was started the pump condition already holds, so the pump ends at once.
    auto runStartup = [&] {
        StartupCheck decision = CheckForUpdatesAtStartup(std::time(nullptr));
        EXPECT_TRUE(m_dispatcher->PumpUntil([] { return !IsStartupUpdateCheckRunning(); }, 20000));
        return decision;
    };

    // First start (the settings key stands: the version stamp made it).
    // The time is written and the server sees nothing.
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        // The key exists but holds no stamp, which gives FirstRun.
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey));
    }
    EXPECT_EQ(runStartup(), StartupCheck::FirstRun);
    EXPECT_NE(StoredLastCheck(), L"<none>");
    EXPECT_TRUE(m_server.Requests().empty());
    // Within the interval: nothing asked.
    EXPECT_EQ(runStartup(), StartupCheck::NotDue);
    EXPECT_TRUE(m_server.Requests().empty());
    // Due: one request, and the two lines of a newer build.
    StoreLastCheck(platform::FormatTimeStamp(std::time(nullptr) - 15 * 24 * 3600));
    EXPECT_EQ(runStartup(), StartupCheck::Due);
    EXPECT_EQ(m_server.Requests().size(), 1u);
    UpdateReply reply;
    ASSERT_TRUE(ParseUpdateReply("60000-20260301-Faster trees-a-b-c", reply));
    // The expected lines are built with the same resource and date formatting; each must appear
    // exactly once.
    EXPECT_EQ(log.CountContaining(FormatResourceText(ids::kStrNewerBuildLine, {L"60000", FormatReplyDate(reply)})), 1);
    EXPECT_EQ(log.CountContaining(FormatResourceText(ids::kStrNewerBuildTextLine, {L"Faster trees"})), 1);
    // A time stored by a clock that ran ahead: due, and the time of this
    // check replaces it, so the next start waits the interval again.
    StoreLastCheck(L"20991231000000");
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(runStartup(), StartupCheck::Due);
    EXPECT_EQ(m_server.Requests().size(), 2u);
    std::time_t written = 0;
    ASSERT_TRUE(platform::ParseTimeStamp(StoredLastCheck(), written)) << WideToUtf8Text(StoredLastCheck());
    // The written stamp lies between the times taken before and after the run, so the future stamp
    // was replaced.
    EXPECT_GE(written, before);
    EXPECT_LE(written, std::time(nullptr));
    EXPECT_EQ(runStartup(), StartupCheck::NotDue);
    EXPECT_EQ(m_server.Requests().size(), 2u);
    // 0 days: every start asks; a build that is not newer logs nothing.
    options.m_nUpdateIntervalDays = 0;
    m_server.SetReply(200, "1-20260301-Old-a-b-c");
    // Cleared so the newer-build lines from above are not counted.
    log.Clear();
    EXPECT_EQ(runStartup(), StartupCheck::Due);
    EXPECT_EQ(runStartup(), StartupCheck::Due);
    EXPECT_EQ(m_server.Requests().size(), 4u);
    // Any log line fails the test: build 1 is not above 1200.
    for (const std::string& line : log.Utf8Lines())
        ADD_FAILURE() << line;

    options.m_nUpdateIntervalDays = interval;
    options.m_bCheckForUpdates = enabled;
    SetAppVersion(version);
}

TEST_F(UpdateCheckTest, ExitDuringAStartupCheckCancelsAndWaits)
{
    testsupport::SilentServer silent(testsupport::SilentServer::Mode::Hang);
    setenv("ARBOLITE_UPDATE_URL", ("http://127.0.0.1:" + std::to_string(silent.Port())).c_str(), 1);
    // An old stamp makes the check due.
    StoreLastCheck(L"20000101");
    CAppConfig& options = GetAppConfig();
    const int enabled = options.m_bCheckForUpdates;
    options.m_bCheckForUpdates = 1;
    testsupport::LogCapture log;
    EXPECT_EQ(CheckForUpdatesAtStartup(std::time(nullptr)), StartupCheck::Due);
    EXPECT_TRUE(IsStartupUpdateCheckRunning());
    // Waiting for the connection means the cancel meets a download in flight.
    EXPECT_EQ(silent.WaitForOpenConnections(1, std::chrono::milliseconds(5000)), 1);
    const auto before = std::chrono::steady_clock::now();
    // Cancel returns within 1.5 s and the check is no longer running on return, so the call waits
    // for the worker to stop.
    CancelStartupUpdateCheck();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_FALSE(IsStartupUpdateCheckRunning());
    m_dispatcher->Pump();
    EXPECT_EQ(m_dispatcher->PendingCount(), 0u);
    // A cancelled startup check logs nothing.
    EXPECT_TRUE(log.Lines().empty());
    options.m_bCheckForUpdates = enabled;
}

} // namespace

// The plug-in manager with the sample plug-ins: loading and its log lines,
// the tables, their resolution against the stored tables, the conflict
// report, lookups and calls. The stored tables are read back with Python's
// sqlite3 module, not with the program's store.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "base/Utf8.h"
#include "model/plugins/CPluginManager.h"
#include "model/plugins/PluginRegistry.h"
#include "platform/RegistryKey.h"
#include "tests/model/plugins/SamplePlugins.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/ScriptedPluginSheet.h"
#include "tests/support/TempHome.h"

using namespace plugintest;

namespace {

// "name=data" lines of one key of the user's settings file, read by Python.
std::map<std::string, std::string> ReadStoredValues(const std::string& file, const std::string& path)
{
    // The script starts at the key with id 1 and walks down one backslash-separated part at a
    // time, matching names case-insensitively. A missing part exits with no output, so an absent
    // key reads back as an empty map. Byte data is decoded as text and every other type goes
    // through str().
    std::string script =
        "import sqlite3,sys\n"
        "db=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\n"
        "key=1\n"
        "for part in sys.argv[2].split('\\\\'):\n"
        "    row=db.execute('select id from keys where parent=? and upper(name)=upper(?)',(key,part)).fetchone()\n"
        "    if row is None: sys.exit(0)\n"
        "    key=row[0]\n"
        "for name,data in db.execute('select name,data from vals where key=?',(key,)):\n"
        "    print(name+'='+(data.decode() if isinstance(data,bytes) else str(data)))\n";
    // The script travels in an environment variable, so its quotes and newlines need no escaping
    // in the shell command. The file and the key path arrive as sys.argv[1] and sys.argv[2].
    std::string command = "python3 -c \"$ARB_PY\" '" + file + "' '" + path + "'";
    // This must run before popen so that the child shell inherits the variable; the 1 replaces the
    // value left by an earlier call.
    setenv("ARB_PY", script.c_str(), 1);
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives the same empty map as a key that is not stored.
    if (!pipe)
        return values;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Strips the newline that Python's print adds, so values compare equal to the expected
        // strings.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
            text.pop_back();
        // Splits at the first '=', so a value may itself contain '='. A line with no '=' is
        // dropped.
        size_t eq = text.find('=');
        if (eq != std::string::npos)
            values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    // Waits for the Python child to exit, so no process outlives the helper.
    pclose(pipe);
    return values;
}

// Seeds one stored choice under the lookup-tables key plus a kind ("Names" or "OIDs") before a
// manager is built. A failing ASSERT here leaves only this helper, not the calling test.
void StoreChoice(const wchar_t* kind, const std::wstring& key, const std::wstring& value)
{
    platform::RegistryKey settings(platform::RegRoot::CurrentUser, false);
    ASSERT_TRUE(settings.CreateKey(std::wstring(kPluginLookupTablesKey) + kind));
    ASSERT_TRUE(settings.Write(key, value));
}

// Each test gets a temporary home from the base fixture, so registrations and the settings file
// read by Python start empty.
class PluginManagerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The manager's conflict sheet goes to the scripted sheet, which records each opening and
        // answers as told. The port it replaces is kept for TearDown.
        m_previousSheet = SetPluginSheetPort(m_sheet);
    }
    void TearDown() override
    {
        // Restores the previous sheet port before the base fixture tears down, undoing SetUp in
        // reverse order.
        SetPluginSheetPort(m_previousSheet);
        TempHomeTest::TearDown();
    }
    // Stops at the first ProgID that fails to register; the ASSERT leaves only this helper.
    void Register(std::initializer_list<const wchar_t*> progIds)
    {
        for (const wchar_t* progId : progIds)
            ASSERT_TRUE(RegisterSample(progId));
    }
    // The Names lookup table as the manager left it in the settings file, read without the
    // program's own store.
    std::map<std::string, std::string> StoredNames() const
    {
        return ReadStoredValues(UserFile(), "Software\\Vellumar\\Arbolite\\PluginLookupTables\\Names");
    }

    // Its MessageBox() records each question asked, which lets the tests check that the conflict
    // message appears once or not at all.
    platform::HeadlessShell m_shell;
    testsupport::LogCapture m_log;
    // Shared with the manager through the sheet port; `opened` lists every sheet shown, with its
    // caption and pages.
    std::shared_ptr<testsupport::ScriptedPluginSheet> m_sheet = std::make_shared<testsupport::ScriptedPluginSheet>();
    std::shared_ptr<PluginSheetPort> m_previousSheet;
};

// Display names in the manager's order. The tests below show that this order follows the ProgIDs,
// not the names: Arb.Empty, Arb.Ext, Arb.Failing and Arb.Time give "Quiet", "Extension",
// "Failing", "Readable time".
std::vector<std::wstring> LoadedNames(const CPluginManager& manager)
{
    std::vector<std::wstring> names;
    for (const auto& plugin : manager.GetPlugins())
        names.push_back(plugin->GetDisplayName());
    return names;
}

// With no registrations even the "Loading plugins..." line is absent.
TEST_F(PluginManagerTest, NothingRegisteredLoadsNothingAndLogsNothing)
{
    CPluginManager manager;
    EXPECT_TRUE(manager.GetPlugins().empty());
    EXPECT_TRUE(m_log.Lines().empty());
    EXPECT_TRUE(m_sheet->opened.empty());
}

// Twelve registrations: four load, eight fail with one log line each, and Arb.Nameless is neither
// loaded nor logged.
TEST_F(PluginManagerTest, LoadsByProgIdAndLogsEachFailure)
{
    Register({L"Arb.Time", L"Arb.Ext", L"Arb.NoInfo", L"Arb.Empty", L"Arb.Failing", L"Arb.NoEntry", L"Arb.Refusing",
              L"Arb.Nothing", L"Arb.Throwing"});
    // A path that dlopen cannot open, so the logged reason is the loader's own text.
    std::string missing = "/nonexistent/arb-plugin.so";
    ASSERT_TRUE(RegisterPlugin({L"Arb.Missing", L"Missing", Utf8ToWideString(missing)}));
    // This names a sample library that exists, but the path is relative, so it is refused before
    // any load is tried.
    ASSERT_TRUE(RegisterPlugin({L"Arb.Relative", L"Relative", L"sample_plugin_Failing.so"}));
    ASSERT_TRUE(RegisterPlugin({L"Arb.NoPath", L"No path", L""}));
    {
        // Without a "FriendlyName" a registration does not count.
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        // The key has a valid Path and no FriendlyName; that alone keeps it out of both the loaded
        // list and the log.
        ASSERT_TRUE(key.CreateKey(std::wstring(kPluginsKey) + L"Arb.Nameless"));
        ASSERT_TRUE(key.Write(L"Path", SamplePath("PhotoSizeA")));
    }
    // The system's texts, asked independently.
    ASSERT_EQ(dlopen(missing.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
    // dlerror reports the error of the last failing call, so it is read straight after dlopen.
    std::string missingText = dlerror();
    std::string noEntryPath = WideToUtf8Text(SamplePath("NoEntry"));
    void* noEntry = dlopen(noEntryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(noEntry, nullptr);
    // The NoEntry library loads, but it exports no ArbolitePluginCreate, and that failure is what
    // the manager logs.
    ASSERT_EQ(dlsym(noEntry, "ArbolitePluginCreate"), nullptr);
    std::string noEntryText = dlerror();
    dlclose(noEntry);

    CPluginManager manager;
    // Loaded in ProgID order: Arb.Empty, Arb.Ext, Arb.Failing, Arb.Time.
    EXPECT_EQ(LoadedNames(manager), (std::vector<std::wstring>{L"Quiet", L"Extension", L"Failing", L"Readable time"}));
    std::vector<std::wstring> lines = m_log.Lines();
    // The header plus eight failures. The failures also follow ProgID order, from Arb.Missing
    // through Arb.NoEntry, Arb.NoInfo, Arb.NoPath, Arb.Nothing, Arb.Refusing and Arb.Relative to
    // Arb.Throwing.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], L"Loading plugins...");
    EXPECT_EQ(lines[1], L"        ERROR: Can't load 'Missing' plugin. REASON: " + Utf8ToWideString(missingText) + L".");
    EXPECT_EQ(lines[2],
              L"        ERROR: Can't load 'No entry' plugin. REASON: " + Utf8ToWideString(noEntryText) + L".");
    EXPECT_EQ(lines[3],
              L"        ERROR: Can't load the 'No info' plugin. REASON: IPluginInfo interface is not supported.");
    EXPECT_EQ(lines[4], L"        ERROR: Can't load 'No path' plugin. REASON: no library path is registered.");
    // Nothing, Refusing and Throwing share one library, so their different reasons come from the
    // ProgID the entry point is given. A failing code is printed as eight hex digits.
    EXPECT_EQ(lines[5], L"        ERROR: Can't load 'Nothing' plugin. REASON: ArbolitePluginCreate gave no object.");
    EXPECT_EQ(lines[6], L"        ERROR: Can't load 'Refusing' plugin. REASON: ArbolitePluginCreate failed with "
                        L"0x80070002.");
    EXPECT_EQ(lines[7], L"        ERROR: Can't load 'Relative' plugin. REASON: sample_plugin_Failing.so: the library "
                        L"path is not absolute.");
    EXPECT_EQ(lines[8], L"        ERROR: Can't load 'Throwing' plugin. REASON: ArbolitePluginCreate failed with "
                        L"0x80004005.");
    // Load failures alone open no sheet and ask no question.
    EXPECT_TRUE(m_sheet->opened.empty());
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
}

TEST_F(PluginManagerTest, ReadsWhatEachPluginDeclares)
{
    Register({L"Arb.PhotoA", L"Arb.Ext", L"Arb.Empty", L"Arb.Failing"});
    CPluginManager manager;
    ASSERT_EQ(manager.GetPlugins().size(), 4u);
    // Indexed by ProgID order: Arb.Empty, Arb.Ext, Arb.Failing, Arb.PhotoA.
    const CPluginProxy& empty = *manager.GetPlugins()[0];
    const CPluginProxy& ext = *manager.GetPlugins()[1];
    const CPluginProxy& failing = *manager.GetPlugins()[2];
    const CPluginProxy& photo = *manager.GetPlugins()[3];

    EXPECT_EQ(photo.GetDescription(), L"Photo sizes, first kind");
    EXPECT_EQ(photo.GetText2(), L"Counts the bytes of a photo");
    EXPECT_EQ(photo.GetMail(), L"photo-a@example.org");
    // GuidToString gives the braced form that the lookup tables store, so it can be compared with
    // the constants.
    EXPECT_EQ(GuidToString(photo.GetClsid()), kPhotoAClsid);
    EXPECT_TRUE(photo.HasConverter());
    EXPECT_FALSE(photo.HasExtension());

    EXPECT_FALSE(ext.HasConverter());
    EXPECT_TRUE(ext.HasExtension());
    // The names keep the order the plug-in listed them in.
    EXPECT_EQ(std::vector<std::string>(ext.GetNames().begin(), ext.GetNames().end()),
              (std::vector<std::string>{"labeledURI", "description"}));
    EXPECT_EQ(std::vector<std::string>(ext.GetOids().begin(), ext.GetOids().end()),
              (std::vector<std::string>{"1.3.6.1.4.1.1466.115.121.1.15"}));

    // Null texts read as empty; empty lists still load.
    EXPECT_EQ(empty.GetDescription(), L"");
    EXPECT_EQ(empty.GetMail(), L"");
    // Failing supplies a description but null text2 and mail, so it has information whose text2
    // reads empty; Empty has none at all.
    EXPECT_FALSE(empty.HasInformation());
    EXPECT_EQ(failing.GetText2(), L"");
    EXPECT_TRUE(failing.HasInformation());
}

TEST_F(PluginManagerTest, CallsConvertOrLeaveTheResult)
{
    Register({L"Arb.PhotoA", L"Arb.Time", L"Arb.Failing", L"Arb.Ext"});
    CPluginManager manager;
    // found is what Lookup and HasPlugin must report. succeeds is what Call returns, and result is
    // the text afterwards; "untouched" means Call left the string as it was.
    struct Case {
        const char* attribute;
        const char* syntax;
        const char* value;
        bool found;
        bool succeeds;
        const char* result;
    } cases[] = {
        {"jpegPhoto", "", "\xff\xd8\xff\xe0xyz", true, true, "Photo A: 7 bytes"},
        {"JPEGPHOTO", "", "", true, true, "Photo A: 0 bytes"},
        {"modifyTimestamp", "1.3.6.1.4.1.1466.115.121.1.24", "20240102030405Z", true, true, "2024-01-02 03:04:05 UTC"},
        {"modifyTimestamp", "1.3.6.1.4.1.1466.115.121.1.24", "garbage", true, false, "untouched"},
        {"title", "", "Boss", true, false, "untouched"},
        {"roomNumber", "", "12", true, true, "untouched"},        // no bytes back
        {"cn", "", "Jane", true, true, "untouched"},              // a null result
        {"CN", "", "Jane", true, false, "untouched"},             // "CN" finds "cn"; the sample fails on it
        {"jpegPhoto;binary", "", "x", false, false, "untouched"}, // options are part of the name
        {"sn", "1.3.6.1.4.1.1466.115.121.1.15", "x", true, false, "untouched"}, // no converter
        {"sn", "", "x", false, false, "untouched"},
    };
    // A name matches case-insensitively, as "JPEGPHOTO" does. modifyTimestamp is in no names list,
    // so it is found only through the syntax OID that the time sample lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
        std::shared_ptr<CPluginProxy> proxy = manager.Lookup(c.attribute, c.syntax);
        EXPECT_EQ(proxy != nullptr, c.found);
        // HasPlugin must agree with Lookup for every case, including the misses.
        EXPECT_EQ(manager.HasPlugin(c.attribute, c.syntax), c.found);
        if (!proxy)
            continue;
        // The sentinel shows whether Call wrote to result. Only a successful call that returns
        // bytes replaces it.
        std::string result = "untouched";
        EXPECT_EQ(proxy->Call(c.attribute, c.value, result), c.succeeds);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(PluginManagerTest, MalformedAnswersAreRefusedWithOneLineEach)
{
    Register({L"Arb.Looping", L"Arb.SelfLoop"});
    // Both Hostile ProgIDs load, but their name lists are discarded.
    CPluginManager manager;
    // A list that comes back to a node ends there, each node read once, and
    // counts as not given: none of the names read before the loop is kept.
    EXPECT_EQ(LoadedNames(manager), (std::vector<std::wstring>{L"Looping", L"Self loop"}));
    EXPECT_TRUE(manager.GetPlugins()[0]->GetNames().IsEmpty());
    EXPECT_TRUE(manager.GetPlugins()[1]->GetNames().IsEmpty());
    // With the names dropped, no lookup reaches these plug-ins.
    EXPECT_EQ(manager.Lookup("hostileA", ""), nullptr);
    EXPECT_EQ(manager.Lookup("hostileSelf", ""), nullptr);
    EXPECT_EQ(m_log.Lines(),
              (std::vector<std::wstring>{
                  L"Loading plugins...",
                  L"        ERROR: The 'Looping' plugin gave a malformed answer: its names list loops.",
                  L"        ERROR: The 'Self loop' plugin gave a malformed answer: its names list loops.",
              }));

    // A result longer than the block the plug-in allocated is refused.
    struct Case {
        const char* value;
        bool succeeds;
        const char* result;
        const wchar_t* line;
    } cases[] = {
        {"exact", true, "okay", nullptr},
        {"huge", false, "untouched",
         L"        ERROR: The 'Looping' plugin gave a malformed answer: a result of 4294967295 bytes in a smaller block."},
        {"million", false, "untouched",
         L"        ERROR: The 'Looping' plugin gave a malformed answer: a result of 1000000 bytes in a smaller block."},
    };
    // Index 0 is Looping (Arb.Looping sorts before Arb.SelfLoop). Call works on the proxy
    // directly, without a lookup.
    std::shared_ptr<CPluginProxy> proxy = manager.GetPlugins()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Cleared for each case, so each case sees only the line its own call writes.
        m_log.Clear();
        std::string result = "untouched";
        EXPECT_EQ(proxy->Call("hostileB", c.value, result), c.succeeds);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_log.Lines(), c.line ? std::vector<std::wstring>{c.line} : std::vector<std::wstring>{});
    }
}

// A plug-in that names a key many times (in any case) handles it once: no
// conflict with itself, and the lists are read in linear time.
TEST_F(PluginManagerTest, APluginsOwnRepeatedNamesAreNoConflict)
{
    Register({L"Arb.Repeating"});
    // Measured across the whole manager's life; the two-second bound on CPU time is the check that
    // the repeated lists are not handled in quadratic time.
    const auto started = testsupport::ProcessCpuTime();
    {
        // The inner scope destroys the manager before the stored table is read back.
        CPluginManager manager;
        EXPECT_FALSE(manager.HasNewConflict(PluginKind::Names));
        EXPECT_FALSE(manager.HasNewConflict(PluginKind::Oids));
        EXPECT_TRUE(m_shell.MessageBox().asked.empty());
        EXPECT_TRUE(m_sheet->opened.empty());
        const StringList& names = manager.GetPlugins().at(0)->GetNames();
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"jpegPhoto"}));
        // Supported maps each key to one entry per handling plug-in, so the repeats collapse to a
        // count of 1.
        EXPECT_EQ(manager.Supported(PluginKind::Names).count("jpegPhoto"), 1u);
        EXPECT_EQ(manager.Supported(PluginKind::Oids).count("1.3.6.1.4.1.1466.115.121.1.24"), 1u);
        ASSERT_NE(manager.Lookup("JPEGphoto", ""), nullptr);
        EXPECT_EQ(manager.Lookup("JPEGphoto", "")->GetDisplayName(), L"Repeating");
    }
    EXPECT_LT(testsupport::ProcessCpuTime() - started, std::chrono::seconds(2));
    // With no conflict, nothing is written to the Names table, even for the one key this plug-in
    // handles.
    EXPECT_EQ(StoredNames(), (std::map<std::string, std::string>{}));

    // Beside another plug-in for the same name: one conflict of two plug-ins.
    Register({L"Arb.PhotoA"});
    CPluginManager both;
    EXPECT_TRUE(both.HasNewConflict(PluginKind::Names));
    // Repeating and Photo A make two handlers, and the single message confirms that the conflict
    // is counted once.
    EXPECT_EQ(both.Supported(PluginKind::Names).count("jpegPhoto"), 2u);
    EXPECT_EQ(m_shell.MessageBox().asked.size(), 1u);
}

TEST_F(PluginManagerTest, TwoPluginsForOneNameOpenTheNamesPageAfterTheMessage)
{
    // Photo A and Photo B both handle jpegPhoto; audio has only Photo B, and the time OID has only
    // the time plug-in.
    Register({L"Arb.PhotoA", L"Arb.PhotoB", L"Arb.Time"});
    CPluginManager manager;
    EXPECT_TRUE(manager.HasNewConflict(PluginKind::Names));
    EXPECT_FALSE(manager.HasNewConflict(PluginKind::Oids));
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(m_shell.MessageBox().asked[0].text,
              L"There are some new plugins that are conflict between each other. Please tune it manually.");
    ASSERT_EQ(m_sheet->opened.size(), 1u);
    EXPECT_EQ(m_sheet->opened[0].caption, L"Plugin Manager");
    // Only the Names page is shown, because the OID table has no new conflict.
    ASSERT_EQ(m_sheet->opened[0].pages.size(), 1u);
    const PluginLookupPageSetup& page = m_sheet->opened[0].pages[0];
    EXPECT_EQ(page.caption, L"Name Mapping");
    EXPECT_EQ(page.heading, L"Attributes Supported:");
    // A report of new conflicts shows only unresolved keys; the full report below shows all of
    // them.
    EXPECT_TRUE(page.showUnresolvedOnly);
    EXPECT_EQ(page.supported->count("jpegPhoto"), 2u);
    // Cancelled: the key stays unchosen, stored as none; the single-handler key is chosen.
    EXPECT_EQ(manager.Chosen(PluginKind::Names).count("jpegPhoto"), 0u);
    EXPECT_EQ(manager.Lookup("jpegPhoto", ""), nullptr);
    // The display name keeps its embedded newline.
    EXPECT_EQ(manager.Lookup("audio", "")->GetDisplayName(), L"Photo\nB");
    // Once the sheet closes, every Names key is stored: a single handler as its CLSID, an unchosen
    // key as "N/A".
    EXPECT_EQ(StoredNames(),
              (std::map<std::string, std::string>{{"audio", WideToUtf8Text(kPhotoBClsid)}, {"jpegPhoto", "N/A"}}));
    // The OID table is written too, although its page was not shown.
    EXPECT_EQ(ReadStoredValues(UserFile(), "Software\\Vellumar\\Arbolite\\PluginLookupTables\\OIDs"),
              (std::map<std::string, std::string>{{"1.3.6.1.4.1.1466.115.121.1.24", WideToUtf8Text(kTimeClsid)}}));
}

TEST_F(PluginManagerTest, TheChoiceMadeInTheSheetIsKeptForTheNextStart)
{
    Register({L"Arb.PhotoA", L"Arb.PhotoB"});
    m_sheet->answer = 1;
    // The edit runs while the sheet is open and chooses by display name, since the order of the
    // two jpegPhoto entries is not relied on.
    m_sheet->edit = [](const std::vector<PluginLookupPageSetup>& pages) {
        auto range = pages[0].supported->equal_range("jpegPhoto");
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->GetDisplayName() == L"Photo A")
                (*pages[0].chosen)["jpegPhoto"] = it->second;
    };
    {
        CPluginManager manager;
        EXPECT_EQ(manager.Lookup("jpegPhoto", "")->GetDisplayName(), L"Photo A");
    }
    EXPECT_EQ(StoredNames()["jpegPhoto"], WideToUtf8Text(kPhotoAClsid));
    // Cleared so that the second manager's silence is checked on its own.
    m_sheet->opened.clear();
    m_shell.MessageBox().asked.clear();
    // The stored CLSID resolves jpegPhoto, so there is no new conflict and the lookup still
    // ignores case.
    CPluginManager again;
    EXPECT_FALSE(again.HasNewConflict(PluginKind::Names));
    EXPECT_TRUE(m_sheet->opened.empty());
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
    EXPECT_EQ(again.Lookup("JpegPhoto", "")->GetDisplayName(), L"Photo A");
}

TEST_F(PluginManagerTest, CancelTakesTheStoredTableBack)
{
    Register({L"Arb.PhotoA", L"Arb.PhotoB"});
    // A stored "N/A" for audio, which only Photo B handles.
    StoreChoice(L"Names", L"audio", L"N/A");
    // With this answer, the edits made in the sheet are dropped, and the stored table decides
    // instead.
    m_sheet->answer = 2;
    m_sheet->edit = [](const std::vector<PluginLookupPageSetup>& pages) {
        (*pages[0].chosen)["jpegPhoto"] = pages[0].supported->find("jpegPhoto")->second;
        (*pages[0].chosen)["audio"] = pages[0].supported->find("audio")->second;
    };
    CPluginManager manager;
    // Nothing is chosen: audio keeps its stored "N/A" and jpegPhoto stays unresolved.
    EXPECT_TRUE(manager.Chosen(PluginKind::Names).empty());
    EXPECT_EQ(manager.Lookup("audio", ""), nullptr);
    // The stored "N/A" for audio survives, and the conflicting key is stored as "N/A".
    EXPECT_EQ(StoredNames(), (std::map<std::string, std::string>{{"audio", "N/A"}, {"jpegPhoto", "N/A"}}));
}

TEST_F(PluginManagerTest, StoredEntriesResolveOrMakeTheKeyNew)
{
    struct Case {
        const char* what;
        std::wstring stored; // for "jpegPhoto"; empty: none stored
        bool conflict;
        const wchar_t* chosen; // null: none
    } cases[] = {
        {"nothing stored", L"", true, nullptr},
        {"a loaded plug-in that handles it", kPhotoBClsid, false, L"Photo\nB"},
        {"stored in lower case", L"{22222222-bbbb-4000-8000-000000000002}", false, L"Photo\nB"},
        {"none", L"N/A", false, nullptr},
        {"a plug-in that is not loaded", L"{99999999-AAAA-4000-8000-000000000009}", true, nullptr},
        {"a loaded plug-in that does not handle it", kTimeClsid, true, nullptr},
        {"malformed", L"{22222222-BBBB-4000-8000", true, nullptr},
        {"empty text", L"", true, nullptr},
    };
    // Registered once for every case; only the stored table changes between cases.
    Register({L"Arb.PhotoA", L"Arb.PhotoB", L"Arb.Time"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        // Each case starts with no stored tables. The result is not checked, because the key may
        // not exist yet.
        key.DeleteKey(kPluginLookupTablesKey);
        // An empty stored text means nothing is written for the case.
        if (!c.stored.empty())
            StoreChoice(L"Names", L"jpegPhoto", c.stored);
        // Cleared so that each case counts only the sheet its own manager opens.
        m_sheet->opened.clear();
        // A stored CLSID resolves only if it names a loaded plug-in that handles the key, compared
        // without case; anything else leaves the key new and opens the sheet.
        CPluginManager manager;
        EXPECT_EQ(manager.HasNewConflict(PluginKind::Names), c.conflict);
        EXPECT_EQ(m_sheet->opened.size(), c.conflict ? 1u : 0u);
        std::shared_ptr<CPluginProxy> proxy = manager.Lookup("jpegPhoto", "");
        EXPECT_EQ(proxy ? proxy->GetDisplayName() : L"", c.chosen ? c.chosen : L"");
    }
}

TEST_F(PluginManagerTest, NoneStoredForAKeyOfOnePluginKeepsTheStandardHandling)
{
    Register({L"Arb.Time", L"Arb.Failing"});
    // The time plug-in alone handles this OID, and Failing alone handles cn.
    StoreChoice(L"OIDs", L"1.3.6.1.4.1.1466.115.121.1.24", L"N/A");
    // The stored key "Cn" still governs the plug-in's "cn". "N/A" leaves each key without a
    // plug-in, and neither key is a conflict.
    StoreChoice(L"Names", L"Cn", L"N/A");
    CPluginManager manager;
    EXPECT_FALSE(manager.HasNewConflict(PluginKind::Oids));
    EXPECT_EQ(manager.Lookup("modifyTimestamp", "1.3.6.1.4.1.1466.115.121.1.24"), nullptr);
    EXPECT_EQ(manager.Lookup("cn", ""), nullptr);
    // title has no stored entry, so Failing still handles it.
    EXPECT_NE(manager.Lookup("title", ""), nullptr);
    EXPECT_TRUE(m_sheet->opened.empty());
}

TEST_F(PluginManagerTest, TheFullReportShowsBothPagesWithoutTheMessage)
{
    Register({L"Arb.PhotoA", L"Arb.Time"});
    // One handler per key means no conflict, so nothing opens at construction.
    CPluginManager manager;
    ASSERT_TRUE(m_sheet->opened.empty());
    // The full report opens both pages, unfiltered, and asks no question first.
    manager.ReportConflicts(ConflictReport::All);
    ASSERT_EQ(m_sheet->opened.size(), 1u);
    ASSERT_EQ(m_sheet->opened[0].pages.size(), 2u);
    EXPECT_EQ(m_sheet->opened[0].pages[0].caption, L"Name Mapping");
    EXPECT_EQ(m_sheet->opened[0].pages[1].caption, L"OID Mapping");
    EXPECT_EQ(m_sheet->opened[0].pages[1].heading, L"OIDs Supported:");
    EXPECT_FALSE(m_sheet->opened[0].pages[0].showUnresolvedOnly);
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
    // Reporting only new conflicts when there are none does nothing.
    manager.ReportConflicts(ConflictReport::NewConflictsOnly);
    EXPECT_EQ(m_sheet->opened.size(), 1u);
}

TEST_F(PluginManagerTest, TheRegistrationFunctionsRefuseBadProgIds)
{
    // ProgIDs that are empty or contain a backslash are refused; a backslash would name a nested
    // key under the plug-ins key.
    EXPECT_FALSE(RegisterPlugin({L"", L"x", L"/x.so"}));
    EXPECT_FALSE(RegisterPlugin({L"a\\b", L"x", L"/x.so"}));
    // Unregistering a ProgID that was never registered fails.
    EXPECT_FALSE(UnregisterPlugin(L"Arb.None"));
    ASSERT_TRUE(RegisterSample(L"Arb.PhotoA"));
    ASSERT_EQ(ReadPluginRegistrations().size(), 1u);
    // Unregistering matches the ProgID without regard to case.
    EXPECT_TRUE(UnregisterPlugin(L"arb.photoa"));
    EXPECT_TRUE(ReadPluginRegistrations().empty());
}

} // namespace

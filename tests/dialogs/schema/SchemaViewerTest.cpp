// The schema viewer and the schema page against the test servers: every
// element kind with its detail lines, the General summary, a server that
// hides its schema, the built-in default schema, and a schema still loading.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "dialogs/schema/CSchemaPropDlg.h"
#include "dialogs/schema/CSchemaValueDlg.h"
#include "dialogs/schema/CSchemaViewerDlg.h"
#include "jobs/CLDAPThread.h"
#include "platform/RegistryKey.h"
#include "platform/ResourceLibrary.h"
#include "schema/SchemaCache.h"
#include "schema/SchemaLoadThread.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using namespace std::chrono_literals;
using testsupport::SlapdServer;

// Collects the labels of the direct children of parent, in tree order, as UTF-8 strings;
// grandchildren are not visited, and a parent with no children gives an empty vector.
std::vector<std::string> Texts(wxTreeCtrlBase& tree, const wxTreeItemId& parent)
{
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie))
        texts.push_back(tree.GetItemText(c).utf8_string());
    return texts;
}

// Returns the first direct child whose label equals text exactly, or an invalid id when none does;
// callers test it with IsOk or pass it on to Texts.
wxTreeItemId Child(wxTreeCtrlBase& tree, const wxTreeItemId& parent, const std::string& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie))
        if (tree.GetItemText(c).utf8_string() == text)
            return c;
    return wxTreeItemId();
}

// A linear search for a whole-string match, so "Names" is found but a line such as "Names: cn"
// would not count as "Names".
bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each test runs in a temporary home with the default resources loaded and the schema load-job
// starter installed; TearDown stops every worker thread before it removes the starter.
class SchemaViewerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The viewer's labels come from the resource library, so a failed load stops the test here
        // rather than later with empty texts.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        // GetSchemaForHost starts its load through this starter; TearDown removes it again with
        // SetLoadJobStarter(nullptr).
        InstallSchemaLoadJobStarter();
    }
    void TearDown() override
    {
        // Abort comes before the wait, and both come before the starter is cleared, so no load
        // thread still works on the cache while the temporary home is torn down.
        AbortAllThreads();
        EXPECT_TRUE(WaitForAllThreads(30s));
        CLDAPSchema::SetLoadJobStarter(nullptr);
        TempHomeTest::TearDown();
    }

    // The host's schema from the run's cache, once its loading has ended.
    RefPtr<CLDAPSchema> LoadSchema(arbldap::LDAPConnection* connection)
    {
        // The schema may come back before its load has ended; waiting for all threads is what lets
        // callers assert on GetLoadState right after.
        RefPtr<CLDAPSchema> schema = GetSchemaCache()->GetSchemaForHost(connection);
        EXPECT_TRUE(WaitForAllThreads(30s));
        return schema;
    }

    // The machine's stand-in definitions for servers that hide their root DSE.
    void SetMachineDefinitions()
    {
        // Writes to the machine settings file of the temporary home; the restricted-server test
        // expects the loader to fall back on these values.
        auto store = platform::SettingsStore::Open(m_machineFile, true);
        platform::RegistryKey key(store, false);
        const std::wstring base = L"Software\\Vellumar\\Arbolite\\DefaultSchema\\";
        // Two attribute types under numbered values: 'name' with a bound of 32768 on its syntax,
        // and cn, which names 'name' as its superior.
        ASSERT_TRUE(key.CreateKey(base + L"attributeTypes"));
        ASSERT_TRUE(
            key.Write(L"1", std::wstring(L"( 2.5.4.41 NAME 'name' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15{32768} )")));
        ASSERT_TRUE(key.Write(L"2", std::wstring(L"( 2.5.4.3 NAME ( 'cn' 'commonName' ) SUP name )")));
        // One object class, person, with MUST but no MAY; the later test counts 2 attribute types
        // and 1 class from these three values.
        ASSERT_TRUE(key.CreateKey(base + L"objectClasses"));
        ASSERT_TRUE(key.Write(L"1", std::wstring(L"( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )")));
    }
};

// A viewer open without a modal loop, for the test to drive.
struct OpenViewer {
    // The dialog is shown modeless, and 50 ms of event processing lets layout and the first fill
    // run before the controls are looked up.
    explicit OpenViewer(CLDAPSchema& schema) : dialog(new CSchemaViewerDlg(&schema))
    {
        EXPECT_TRUE(dialog->Create());
        dialog->Show();
        uitest::RunFor(50);
        // The controls are found by their ids; a failed cast or a missing window leaves null,
        // which the EXPECT below reports.
        kinds = dynamic_cast<wxListCtrl*>(dialog->FindWindow(kIdcSchemaKinds));
        tree = dialog->GetTree();
        byOid = dynamic_cast<wxCheckBox*>(dialog->FindWindow(kIdcSchemaByOid));
        EXPECT_TRUE(kinds && tree && byOid);
    }
    // The window is destroyed and the loop runs on briefly so it is gone before the next viewer
    // opens.
    ~OpenViewer()
    {
        dialog->Destroy();
        uitest::RunFor(50);
    }

    // The labels of the kinds list, top to bottom, as UTF-8.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (long i = 0; i < kinds->GetItemCount(); ++i)
            rows.push_back(kinds->GetItemText(i).utf8_string());
        return rows;
    }
    // A click on the list's row.
    void Choose(const std::string& row)
    {
        // Finds the row by its label, clicks it with the simulated mouse, and waits up to 3 s
        // until the dialog's kind equals the row's item data, so the tree has been refilled before
        // the caller reads it.
        for (long i = 0; i < kinds->GetItemCount(); ++i) {
            if (kinds->GetItemText(i).utf8_string() != row)
                continue;
            uitest::ClickListRow(*kinds, i);
            EXPECT_TRUE(
                uitest::RunUntil([&] { return dialog->GetKind() == static_cast<int>(kinds->GetItemData(i)); }, 3000))
                << "the click did not choose " << row;
            return;
        }
        // Reached only when no row has that label.
        ADD_FAILURE() << "no row " << row;
    }
    // A click on the check box, when it does not show that already.
    void SetByOid(bool on)
    {
        // A click flips the box, so clicking when it already shows the wanted state would leave it
        // wrong.
        if (byOid->GetValue() == on)
            return;
        uitest::ClickWithMouse(*byOid);
        EXPECT_TRUE(uitest::RunUntil([&] { return byOid->GetValue() == on; }, 3000));
    }
    // Expands the root item with that label; its detail lines.
    std::vector<std::string> Expand(const std::string& label)
    {
        // Only root-level items are searched; an unknown label records a failure and gives an
        // empty list.
        wxTreeItemId item = Child(*tree, tree->GetRootItem(), label);
        EXPECT_TRUE(item.IsOk()) << label;
        if (!item.IsOk())
            return {};
        // The detail lines are read after expanding; the test then checks that expanding again
        // adds no more of them.
        tree->Expand(item);
        return Texts(*tree, item);
    }
    std::vector<std::string> RootTexts() const { return Texts(*tree, tree->GetRootItem()); }

    CSchemaViewerDlg* dialog;
    wxListCtrl* kinds = nullptr;
    wxTreeCtrlBase* tree = nullptr;
    wxCheckBox* byOid = nullptr;
};

// Builds a summary line, for example Count("Syntaxes", 32) gives "Syntaxes: 32".
std::string Count(const char* label, size_t n)
{
    return std::string(label) + ": " + std::to_string(n);
}

// Against the main server: the six kinds, the General summary checked against the loaded content's
// counts, one known element per kind expanded, labels switched to OIDs and back, and a return to
// General.
TEST_F(SchemaViewerTest, EveryKindOfARealServersSchemaAndItsSummary)
{
    arbldap::LDAPConnectionPtr connection = live::Open(SlapdServer::Main().Port());
    RefPtr<CLDAPSchema> schema = LoadSchema(connection.get());
    ASSERT_EQ(schema->GetLoadState(), kSchemaLoaded);
    std::shared_ptr<const CSchemaContent> content = schema->GetContent();

    OpenViewer viewer(*schema);
    EXPECT_EQ(viewer.Rows(), (std::vector<std::string>{"General", "Syntaxes", "Attribute Types", "Object Classes",
                                                       "Matching Rules", "Matching Rule Use"}));
    // With General chosen there are no element labels, so the by-OID box is disabled.
    EXPECT_FALSE(viewer.byOid->IsEnabled());

    // The General summary, its group expanded and selected.
    std::vector<std::string> general = viewer.RootTexts();
    ASSERT_EQ(general.size(), 3u);
    EXPECT_EQ(general[0], "Schema DN: cn=Subschema");
    EXPECT_EQ(general[1], "Schema status: Schema loaded");
    EXPECT_EQ(general[2], "Schema Information");
    wxTreeItemId group = Child(*viewer.tree, viewer.tree->GetRootItem(), "Schema Information");
    EXPECT_TRUE(viewer.tree->IsExpanded(group));
    EXPECT_EQ(viewer.tree->GetSelection(), group);
    std::vector<std::string> summary = Texts(*viewer.tree, group);
    ASSERT_EQ(summary.size(), 6u);
    // rfind at position 0 is a prefix test.
    EXPECT_EQ(summary[0].rfind("Timestamp: ", 0), 0u);
    // Only a comma followed by a year beginning with 20 is required, so the rest of the
    // timestamp's format is left open.
    EXPECT_NE(summary[0].find(", 20"), std::string::npos) << summary[0]; // "Thursday, December 10, 2026 ..."
    EXPECT_EQ(summary[1], Count("Syntaxes", content->GetSyntaxes().size()));
    EXPECT_EQ(summary[2], Count("AttributeTypes", content->GetAttributeTypes().size()));
    EXPECT_EQ(summary[3], Count("ObjectClasses", content->GetObjectClasses().size()));
    EXPECT_EQ(summary[4], Count("MatchingRules", content->GetMatchingRules().size()));
    EXPECT_EQ(summary[5], Count("MatchingRuleUses", content->GetMatchingRuleUses().size()));
    uitest::Screenshot(*viewer.dialog, "schema-viewer-general");

    // One row per kind: an element known on the server and lines that must be among its detail
    // lines; other lines may appear too.
    struct KindCase {
        const char* row;
        size_t count;
        const char* label;                      // an element to expand
        std::vector<std::string> expectedLines; // among its detail lines
    };
    const KindCase kinds[] = {
        {"Syntaxes",
         content->GetSyntaxes().size(),
         "1.3.6.1.4.1.1466.115.121.1.15",
         {"OID: 1.3.6.1.4.1.1466.115.121.1.15", "Description: Directory String"}},
        {"Attribute Types",
         content->GetAttributeTypes().size(),
         "cn",
         {"Names", "OID: 2.5.4.3", "Obsolete: No", "Superior: name", "Single value: No", "Collective: No",
          "Read only: No", "Usage: User Application"}},
        {"Object Classes",
         content->GetObjectClasses().size(),
         "inetOrgPerson",
         {"Name: inetOrgPerson", "OID: 2.16.840.1.113730.3.2.2", "Superior: organizationalPerson", "Kind: Structural",
          "May"}},
        {"Matching Rules",
         content->GetMatchingRules().size(),
         "caseIgnoreMatch",
         {"Name: caseIgnoreMatch", "OID: 2.5.13.2", "Obsolete: No", "Syntax OID: 1.3.6.1.4.1.1466.115.121.1.15"}},
        {"Matching Rule Use",
         content->GetMatchingRuleUses().size(),
         "caseIgnoreMatch",
         {"Name: caseIgnoreMatch", "OID: 2.5.13.2", "Applies OIDs"}},
    };
    // For each kind, the tree must hold exactly the content's element count in case-insensitive
    // order, and the named element's lines must include the expected ones.
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.row);
        viewer.Choose(k.row);
        EXPECT_TRUE(viewer.byOid->IsEnabled());
        std::vector<std::string> labels = viewer.RootTexts();
        EXPECT_EQ(labels.size(), k.count);
        // CmpNoCase makes the order case-insensitive, so a label starting with a capital is not
        // put before all lower-case ones.
        EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end(), [](const std::string& a, const std::string& b) {
            return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b)) < 0;
        }));
        std::vector<std::string> lines = viewer.Expand(k.label);
        for (const std::string& line : k.expectedLines)
            EXPECT_TRUE(Has(lines, line)) << line;
        // A second expansion builds nothing more.
        viewer.tree->Collapse(Child(*viewer.tree, viewer.tree->GetRootItem(), k.label));
        EXPECT_EQ(viewer.Expand(k.label), lines);
        // cn carries two names, so they appear as children of a "Names" item instead of one
        // "Name:" line.
        if (std::string(k.row) == "Attribute Types") {
            wxTreeItemId names = Child(*viewer.tree, Child(*viewer.tree, viewer.tree->GetRootItem(), "cn"), "Names");
            EXPECT_EQ(Texts(*viewer.tree, names), (std::vector<std::string>{"cn", "commonName"}));
            viewer.tree->SelectItem(names);
            viewer.tree->Expand(names);
            uitest::Screenshot(*viewer.dialog, "schema-viewer-attributes");
        }
    }

    // By OID: every label an OID, no OID line; back by name.
    viewer.Choose("Attribute Types");
    viewer.SetByOid(true);
    EXPECT_FALSE(Has(viewer.RootTexts(), "cn"));
    std::vector<std::string> lines = viewer.Expand("2.5.4.3");
    EXPECT_TRUE(Has(lines, "Names"));
    EXPECT_FALSE(Has(lines, "OID: 2.5.4.3"));
    viewer.SetByOid(false);
    EXPECT_TRUE(Has(viewer.RootTexts(), "cn"));

    // An operational type's usage.
    lines = viewer.Expand("modifyTimestamp");
    EXPECT_TRUE(Has(lines, "Usage: Directory Operation"));
    EXPECT_TRUE(Has(lines, "Read only: Yes"));
    EXPECT_TRUE(Has(lines, "Single value: Yes"));

    // Back to General.
    viewer.Choose("General");
    EXPECT_FALSE(viewer.byOid->IsEnabled());
    EXPECT_EQ(viewer.RootTexts().size(), 3u);
}

// The restricted server hides its root DSE, so the load ends in kSchemaDefaultUsed with the
// machine definitions written above, and the viewer offers only the kinds they contain.
TEST_F(SchemaViewerTest, AServerThatHidesItsSchemaShowsTheDefaultDefinitions)
{
    SetMachineDefinitions();
    arbldap::LDAPConnectionPtr connection = live::Open(SlapdServer::Restricted().Port());
    RefPtr<CLDAPSchema> schema = LoadSchema(connection.get());
    ASSERT_EQ(schema->GetLoadState(), kSchemaDefaultUsed);

    OpenViewer viewer(*schema);
    // Kinds with no elements are not listed: the fallback has no syntaxes or matching rules.
    EXPECT_EQ(viewer.Rows(), (std::vector<std::string>{"General", "Attribute Types", "Object Classes"}));
    std::vector<std::string> general = viewer.RootTexts();
    ASSERT_EQ(general.size(), 3u);
    // No schema DN is known for the fallback, so the line ends after the colon.
    EXPECT_EQ(general[0], "Schema DN: ");
    EXPECT_EQ(general[1], "Schema status: Default schema was used");
    std::vector<std::string> summary =
        Texts(*viewer.tree, Child(*viewer.tree, viewer.tree->GetRootItem(), "Schema Information"));
    // The timestamp line plus the two counts that are present.
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[1], "AttributeTypes: 2");
    EXPECT_EQ(summary[2], "ObjectClasses: 1");

    viewer.Choose("Attribute Types");
    // Sorted, so cn comes before name although name was written first.
    EXPECT_EQ(viewer.RootTexts(), (std::vector<std::string>{"cn", "name"}));
    std::vector<std::string> lines = viewer.Expand("name");
    // The {32768} bound on name's syntax shows as its own length line, and the syntax OID appears
    // without it.
    EXPECT_TRUE(Has(lines, "Max. attribute value length: 32768"));
    EXPECT_TRUE(Has(lines, "Syntax OID: 1.3.6.1.4.1.1466.115.121.1.15"));
    viewer.Choose("Object Classes");
    lines = viewer.Expand("person");
    EXPECT_TRUE(Has(lines, "Superior: top"));
    EXPECT_TRUE(Has(lines, "Must"));
    // person declares MUST but no MAY, so there is no May item.
    EXPECT_FALSE(Has(lines, "May"));
    uitest::Screenshot(*viewer.dialog, "schema-viewer-hidden");
}

// The built-in schema needs no server; the viewer offers only attribute types and object classes
// for it, with the status "Schema loaded".
TEST_F(SchemaViewerTest, TheBuiltInDefaultSchema)
{
    RefPtr<CLDAPSchema> schema = GetBuiltInSchema();
    ASSERT_EQ(schema->GetLoadState(), kSchemaLoaded);
    std::shared_ptr<const CSchemaContent> content = schema->GetContent();
    OpenViewer viewer(*schema);
    EXPECT_EQ(viewer.Rows(), (std::vector<std::string>{"General", "Attribute Types", "Object Classes"}));
    EXPECT_EQ(viewer.RootTexts()[1], "Schema status: Schema loaded");
    viewer.Choose("Object Classes");
    EXPECT_EQ(viewer.RootTexts().size(), content->GetObjectClasses().size());
    EXPECT_TRUE(Has(viewer.Expand("person"), "Kind: Structural"));
}

// The processor time used so far by the calling thread; unlike steady_clock it does not advance
// while the thread waits or is preempted.
std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The timespec's seconds and nanoseconds summed into one duration.
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A description of 16 MB from a server: its element opens at once, the line
// shows the description cut, and the window keeps answering.
TEST_F(SchemaViewerTest, AHugeDescriptionKeepsTheViewerAnswering)
{
    // The built-in content is copied, the huge type added to the copy, and the copy published back
    // as loaded, so the viewer sees the extra type.
    RefPtr<CLDAPSchema> schema = GetBuiltInSchema();
    std::unique_ptr<CSchemaContent> content = schema->CopyContent();
    // 16u << 20 is 16,777,216 characters of 'd'.
    const std::string huge(16u << 20, 'd');
    ASSERT_TRUE(content->AddDefinition(SchemaElementKind::AttributeType,
                                       "( 1.2.3.9 NAME 'hugeDescription' DESC '" + huge + "' )"));
    schema->Publish(std::move(content), kSchemaLoaded);
    OpenViewer viewer(*schema);
    viewer.Choose("Attribute Types");
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> lines = viewer.Expand("hugeDescription");
    // Drawn: the lines are on the screen.
    viewer.tree->Update();
    uitest::RunFor(300);
    viewer.tree->Update();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    auto line = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& text) { return text.rfind("Description: ", 0) == 0; });
    ASSERT_NE(line, lines.end());
    // The line keeps the first 1024 characters of the description and then a marker that shows it
    // was cut.
    EXPECT_EQ(*line, "Description: " + std::string(1024, 'd') + "\xE2\x80\xA6");

    // Opened with a double click, the line shows the whole description in a
    // window of its own, which comes at once and answers.
    const wxTreeItemId element = Child(*viewer.tree, viewer.tree->GetRootItem(), "hugeDescription");
    const wxTreeItemId item = Child(*viewer.tree, element, *line);
    ASSERT_TRUE(item.IsOk());
    viewer.tree->EnsureVisible(item);
    uitest::RunFor(200);
    wxRect rect;
    ASSERT_TRUE(viewer.tree->GetBoundingRect(item, rect, true));
    std::string shown;
    std::string title;
    auto opened = std::chrono::steady_clock::time_point();
    // Handles the next CSchemaValueDlg shown modally: notes when it came, takes a screenshot,
    // reads its title and text, and ends it with wxID_OK so its modal loop returns.
    uitest::OnNextDialog<CSchemaValueDlg> whole([&](CSchemaValueDlg& dialog) {
        opened = std::chrono::steady_clock::now();
        uitest::RunFor(300);
        uitest::Screenshot(dialog, "schema-whole-description", "dialogs");
        title = dialog.GetTitle().utf8_string();
        shown = dialog.GetText()->GetValue().utf8_string();
        dialog.EndModal(wxID_OK);
    });
    wxUIActionSimulator mouse;
    // Points 20 pixels into the label, halfway down its height.
    mouse.MouseMove(viewer.tree->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    uitest::RunFor(50);
    // The longest the event loop went without a turn meanwhile: in the
    // window's thread's processor time, which a busy machine does not
    // stretch as it does the wall clock (shown beside it).
    wxTimer beat;
    auto last = std::chrono::steady_clock::now();
    auto lastCpu = ThreadCpuTime();
    std::chrono::steady_clock::duration longest{};
    std::chrono::nanoseconds longestCpu{};
    // On each 20 ms tick, records the longest gap since the previous tick in both wall time and
    // thread processor time; a long gap means the event loop was busy elsewhere.
    beat.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        const auto cpu = ThreadCpuTime();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    // Reset just before starting, so the setup above is not counted as a gap.
    last = std::chrono::steady_clock::now();
    lastCpu = ThreadCpuTime();
    beat.Start(20);
    const auto clicked = std::chrono::steady_clock::now();
    mouse.MouseDblClick();
    // shown is filled inside the dialog's handler, so this waits up to 60 s for the window to
    // appear and be read; whole.Seen is asserted afterwards.
    uitest::RunUntil([&] { return !shown.empty(); }, 60000);
    beat.Stop();
    ASSERT_TRUE(whole.Seen()) << "no window for the whole description";
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("the whole description's window: up %lld ms after the double click, the loop's longest wait %lld ms "
                "(%lld ms of the window's processor time)\n",
                ms(opened - clicked), ms(longest), ms(longestCpu));
    // Laying the lines out took 1.0-2.9 s of work (more on a busy machine);
    // a text box given the value as one line took 28 s.
    EXPECT_LT(longestCpu, std::chrono::seconds(8 * testsupport::kInstrumentedSlowdown));
    EXPECT_EQ(title, "Description");
    // Newlines are removed before comparing, so the window may break the text into lines as long
    // as no other character is added or lost.
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_TRUE(shown == huge) << shown.size() << " characters shown";
}

// A schema of a hundred thousand attribute types: each click on an
// element's label and one on its expand button is answered, the tree drawn
// again and the work it left for idle time done, within 100 ms of the
// window's thread's processor time (which a busy machine does not stretch, as
// it does the wall clock).
TEST_F(SchemaViewerTest, AClickInATreeOfAHundredThousandElementsIsAnsweredAtOnce)
{
    constexpr size_t kTypes = 100000;
    // Starts from a fresh built-in schema, so adding 100,000 types does not touch the shared one
    // the other tests use.
    RefPtr<CLDAPSchema> schema = CLDAPSchema::CreateBuiltIn();
    std::unique_ptr<CSchemaContent> content = schema->CopyContent();
    char definition[160];
    // Each type gets its own OID and a six-digit zero-padded name, for example i = 5 gives
    // 'bulkType000005' with DESC 'type 5', so the labels sort in numeric order.
    for (size_t i = 0; i < kTypes; ++i) {
        std::snprintf(definition, sizeof definition,
                      "( 1.3.6.1.4.1.99999.%zu NAME 'bulkType%06zu' DESC 'type %zu' SUP name )", i, i, i);
        ASSERT_TRUE(content->AddDefinition(SchemaElementKind::AttributeType, definition)) << definition;
    }
    schema->Publish(std::move(content), kSchemaLoaded);
    OpenViewer viewer(*schema);
    viewer.Choose("Attribute Types");
    // Strictly greater, because the built-in types are in the tree as well as the 100,000 added.
    ASSERT_GT(viewer.tree->GetChildrenCount(viewer.tree->GetRootItem(), false), kTypes);
    viewer.tree->Update();
    uitest::RunFor(200);

    const auto ms = [](std::chrono::nanoseconds d) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    wxUIActionSimulator mouse;
    // The thread's processor time from a click at the tree's point until
    // answered says so, the tree is drawn and the loop has run a while on.
    const auto click = [&](const wxPoint& point, const std::function<bool()>& answered) {
        mouse.MouseMove(viewer.tree->ClientToScreen(point));
        uitest::RunFor(50);
        const auto started = ThreadCpuTime();
        mouse.MouseClick();
        EXPECT_TRUE(uitest::RunUntil(answered, 30000)) << "the click was not answered";
        viewer.tree->Update();
        uitest::RunFor(150);
        const auto spent = ThreadCpuTime() - started;
        // Apart from the next click: two quick ones are a double click.
        uitest::RunFor(800);
        return spent;
    };
    const auto middle = [](const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); };

    // The loop running on alone, for comparison.
    auto started = ThreadCpuTime();
    uitest::RunFor(150);
    const auto idle = ThreadCpuTime() - started;
    std::string figures;
    wxTreeItemId element;
    wxRect label;
    // Clicks on labels one after another select their elements.
    for (const char* name : {"bulkType000003", "bulkType000007", "bulkType000001", "bulkType000005"}) {
        element = Child(*viewer.tree, viewer.tree->GetRootItem(), name);
        ASSERT_TRUE(element.IsOk()) << name;
        ASSERT_TRUE(viewer.tree->GetBoundingRect(element, label, true)) << name;
        const auto spent = click(middle(label), [&] { return viewer.tree->GetSelection() == element; });
        figures += " " + std::to_string(ms(spent));
        EXPECT_LT(spent, std::chrono::milliseconds(100)) << "the click on " << name;
    }
    // The click on the last one's expand button, left of its label, opens it.
    int x = label.x;
    for (int flags = 0; x >= 0; --x) {
        const wxTreeItemId hit = viewer.tree->HitTest(wxPoint(x, label.y + label.height / 2), flags);
        if (hit.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON))
            break;
    }
    ASSERT_GE(x, 0) << "no expand button";
    const auto expand = click(wxPoint(x, label.y + label.height / 2), [&] { return viewer.tree->IsExpanded(element); });
    // The expanded element is bulkType000005, whose DESC was 'type 5'.
    EXPECT_TRUE(Has(Texts(*viewer.tree, element), "Description: type 5"));
    uitest::Screenshot(*viewer.dialog, "schema-viewer-many-types");
    std::printf("clicks in a tree of %zu elements (the window's processor time, ms): to select%s, to open %lld; "
                "the loop alone %lld\n",
                kTypes, figures.c_str(), ms(expand), ms(idle));
    EXPECT_LT(expand, std::chrono::milliseconds(100));
}

// The viewer keeps its rectangle when closed, and a new viewer on the same schema opens with that
// same rectangle.
TEST_F(SchemaViewerTest, TheViewerOpensWhereItWasClosed)
{
    RefPtr<CLDAPSchema> schema = GetBuiltInSchema();
    wxRect closedAt;
    {
        OpenViewer viewer(*schema);
        const wxSize opening = viewer.dialog->GetSize();
        // Moves the dialog to (100, 90) and makes it 150 wider and 100 taller than it opened.
        viewer.dialog->SetSize(100, 90, opening.x + 150, opening.y + 100);
        ASSERT_TRUE(uitest::RunUntil([&] { return viewer.dialog->GetSize() == opening + wxSize(150, 100); }, 5000));
        closedAt = viewer.dialog->GetRect();
        // The tree grew with the dialog, the list only in height.
        const wxRect tree = viewer.tree->GetRect(), list = viewer.kinds->GetRect();
        // The gap right of the tree matches a fixed value whatever the dialog's width, so the tree
        // took all of the added width, while the list stays 150 wide.
        EXPECT_EQ(viewer.dialog->GetClientSize().x - tree.GetRight(), 560 - (164 + 389) + 1);
        EXPECT_EQ(list.width, 150);
    }
    // Opened only after the first viewer was destroyed inside the block above.
    OpenViewer again(*schema);
    EXPECT_EQ(again.dialog->GetRect(), closedAt);
}

// ---- the page ----

struct OpenPage {
    // Hosts the page in a notebook inside a fresh 480x420 frame; destroying the frame in the
    // destructor takes the notebook and page with it.
    explicit OpenPage(CSchemaPropDlg* p) : page(p)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sheet", wxDefaultPosition, wxSize(480, 420));
        book = new wxNotebook(frame, wxID_ANY);
        EXPECT_TRUE(page->Create(book));
        book->AddPage(page, CSchemaPropDlg::GetPageTitle());
        frame->Show();
        uitest::RunFor(50);
        kinds = dynamic_cast<wxComboBox*>(page->FindWindow(kIdcSchemaPageKinds));
        tree = page->GetTree();
        refresh = page->FindWindow(kIdcSchemaPageRefresh);
    }
    ~OpenPage()
    {
        frame->Destroy();
        uitest::RunFor(50);
    }
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> k;
        for (unsigned i = 0; i < kinds->GetCount(); ++i)
            k.push_back(kinds->GetString(i).utf8_string());
        return k;
    }
    // Chooses the combo box entry at that index through simulated input.
    void Choose(int row) { uitest::ChooseFromList(*kinds, row); }

    CSchemaPropDlg* page;
    wxFrame* frame = nullptr;
    wxNotebook* book = nullptr;
    wxComboBox* kinds = nullptr;
    wxTreeCtrlBase* tree = nullptr;
    wxWindow* refresh = nullptr;
};

// A page for a connection shows that host's cached schema; its refresh button marks the schema
// dirty and disables itself, and a later page for the same connection hides the button.
TEST_F(SchemaViewerTest, ThePageShowsTheCachedSchemaAndAsksForARefresh)
{
    arbldap::LDAPConnectionPtr connection = live::Open(SlapdServer::Main().Port());
    RefPtr<CLDAPSchema> schema = LoadSchema(connection.get());
    ASSERT_EQ(schema->GetLoadState(), kSchemaLoaded);
    ASSERT_FALSE(schema->IsDirty());
    {
        OpenPage page(new CSchemaPropDlg(connection.get()));
        // The page shares the cache's schema object instead of loading a new one.
        EXPECT_EQ(page.page->GetSchema(), schema.get());
        EXPECT_EQ(page.Kinds(), (std::vector<std::string>{"General", "Syntaxes", "Attribute Types", "Object Classes",
                                                          "Matching Rules", "Matching Rule Use"}));
        // The General view: DN line, status line and the Schema Information group.
        EXPECT_EQ(Texts(*page.tree, page.tree->GetRootItem()).size(), 3u);
        EXPECT_FALSE(page.page->FindWindow(kIdcSchemaPageNote)->IsShown());
        // Index 3 is Object Classes in the list just checked.
        page.Choose(3);
        EXPECT_TRUE(Has(Texts(*page.tree, page.tree->GetRootItem()), "inetOrgPerson"));
        uitest::Screenshot(*page.frame, "schema-page");

        ASSERT_TRUE(page.refresh->IsShown());
        uitest::Click(*page.frame, kIdcSchemaPageRefresh);
        // The schema is dirty straight after the click, with no wait.
        EXPECT_TRUE(schema->IsDirty());
        EXPECT_FALSE(page.refresh->IsEnabled());
    }
    // Asked for already: no button.
    OpenPage again(new CSchemaPropDlg(connection.get()));
    EXPECT_FALSE(again.refresh->IsShown());
}

TEST_F(SchemaViewerTest, ThePageOfASchemaStillLoadingOffersOnlyTheSummary)
{
    // A server that does not answer, so the schema fetch is still in progress while the page is
    // built.
    testsupport::SilentServer silent;
    arbldap::LDAPConnectionPtr connection = live::Open(silent.Port());
    OpenPage page(new CSchemaPropDlg(connection.get()));
    ASSERT_EQ(page.page->GetSchema()->GetLoadState(), kSchemaFetchInProgress);
    // While loading, only General is offered, and it shows just the DN and status lines, without a
    // Schema Information group.
    EXPECT_EQ(page.Kinds(), (std::vector<std::string>{"General"}));
    EXPECT_EQ(Texts(*page.tree, page.tree->GetRootItem()),
              (std::vector<std::string>{"Schema DN: ", "Schema status: Schema fetch in progress..."}));
    EXPECT_TRUE(page.refresh->IsShown());
}

} // namespace

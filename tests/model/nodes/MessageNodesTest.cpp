// Error and information nodes: their texts, pages, and how ReportError and
// ReportInformation hang them under a node, show and log them.

#include <gtest/gtest.h>

#include <thread>

#include "ids/StringIds.h"
#include "ldap/LDAPException.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/CInformationObject.h"
#include "model/services/NodeRegistry.h"
#include "tests/model/nodes/ModelTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using arbldap::GetLDAPErrorText;
using arbldap::LDAPException;
using modeltest::AddNode;
using modeltest::ModelUi;
using modeltest::TestNode;
using modeltest::Text;
using testsupport::LogCapture;

// Converts the library's UTF-8 text for a result code to the wide text that the nodes show.
std::wstring ResultText(int code)
{
    return Utf8ToWideString(GetLDAPErrorText(code));
}

// Builds "[marker code]"; for code 32 this is the "[ERROR 32]" that
// AnErrorNodeShowsItsCodeAndMessage checks as a literal.
std::wstring ErrorCaption(int code)
{
    return L"[" + Text(ids::kStrErrorMarker) + L" " + std::to_wstring(code) + L"]";
}

TEST(MessageNodes, EachKindHasItsImagesAndTexts)
{
    ModelUi ui;
    struct Case {
        const char* name;
        std::unique_ptr<CDataObject> node;
        int type;
        int image, selectedImage;
        unsigned typeName;
        unsigned propertiesTitle;
    };
    // The numbers are each kind's type and image ids; the checks after them hold for both kinds:
    // no delete prompt, no New command, children counted as loaded and size unknown.
    Case cases[] = {
        {"error", std::make_unique<CErrorObject>(32, L"No such object", nullptr), 4, 11, 24, ids::kStrErrorTypeName,
         ids::kStrErrorPropertiesTitle},
        {"information", std::make_unique<CInformationObject>(L"text", L"", nullptr), 5, 12, 25,
         ids::kStrInformationTypeName, ids::kStrInformationPropertiesTitle},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataObject& node = *c.node;
        EXPECT_EQ(node.GetType(), c.type);
        EXPECT_EQ(node.GetImage(false), c.image);
        EXPECT_EQ(node.GetImage(true), c.selectedImage);
        EXPECT_EQ(node.GetTypeName(), Text(c.typeName));
        EXPECT_EQ(node.GetPropertiesTitle(), Text(c.propertiesTitle));
        EXPECT_TRUE(node.QueryCapability1());
        EXPECT_TRUE(node.QueryCapability2());
        EXPECT_TRUE(node.IsChildrenLoaded());
        EXPECT_EQ(node.GetSize(), kSizeUnknown);
        EXPECT_FALSE(node.PromptDelete());
        EXPECT_FALSE(node.RouteCommandNew());
        EXPECT_EQ(node.GetFilterText(), L"Filter");
    }
}

TEST(MessageNodes, AnErrorNodeShowsItsCodeAndMessage)
{
    ModelUi ui;
    CErrorObject error(32, L"No such object", nullptr);
    EXPECT_EQ(error.GetResultCode(), 32);
    EXPECT_EQ(error.GetCaption(), L"[ERROR 32]");
    // The full and display names put the caption before the message; the value text is the message
    // alone.
    EXPECT_EQ(error.GetFullName(), L"[ERROR 32] No such object");
    EXPECT_EQ(error.GetDisplayName(), L"[ERROR 32] No such object");
    EXPECT_EQ(error.GetValueText(), L"No such object");
    EXPECT_EQ(std::string(error.GetRuntimeClassName()), "CErrorObject");
}

TEST(MessageNodes, AnInformationNodeIsNamedByItsTextOnlyWhenThereIsADetail)
{
    ModelUi ui;
    struct Case {
        std::wstring text, detail;
        std::wstring name, value;
    };
    // With no detail, the node is named by the generic Information text and its value is the text;
    // with a detail, the text becomes the name and the detail becomes the value.
    const Case cases[] = {
        {L"Stopped", L"", Text(ids::kStrInformation), L"Stopped"},
        {L"Stopped", L"after 12 entries", L"Stopped", L"after 12 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        CInformationObject information(c.text, c.detail, nullptr);
        EXPECT_EQ(information.GetDisplayName(), c.name);
        EXPECT_EQ(information.GetCaption(), c.name);
        EXPECT_EQ(information.GetValueText(), c.value);
        EXPECT_EQ(information.GetFullName(), c.value);
        // In both cases no removal timer is set, so the id is -1.
        EXPECT_EQ(information.GetRemovalTimerId(), -1);
    }
}

TEST(MessageNodes, PropertiesShowTheMessagePageOrASummaryOfTheSelection)
{
    ModelUi ui;
    CErrorObject error(49, L"Invalid credentials", nullptr);
    CInformationObject information(L"text", L"detail", nullptr);
    TestNode plain;
    // The recording sheet returns this result, and ShowProperties passes it back.
    ui.Sheet().result = 1;
    EXPECT_EQ(error.ShowProperties(), 1);
    information.ShowProperties();
    plain.ShowProperties();
    std::vector<CDataObject*> selection = {&error, &plain};
    plain.ShowProperties(&selection);

    const std::vector<RecordingPropertySheet::Run>& runs = ui.Sheet().runs;
    // One run per call, in call order: error, information, the plain node, then the plain node
    // with a selection.
    ASSERT_EQ(runs.size(), 4u);
    struct Expected {
        std::wstring caption;
        CDataObject* node;
        int icon;
        std::wstring description, first, second, title;
    };
    // The error page's first detail is the result code as text; the information page has no
    // description and no details.
    const Expected pages[] = {
        {Text(ids::kStrErrorPropertiesTitle), &error, 274, Text(ids::kStrErrorPageDescription), L"49", L"",
         Text(ids::kStrErrorPageTitle)},
        {Text(ids::kStrInformationPropertiesTitle), &information, 276, L"", L"", L"",
         Text(ids::kStrInformationPageTitle)},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = pages[i];
        EXPECT_EQ(runs[i].caption, e.caption);
        ASSERT_EQ(runs[i].pages.size(), 1u);
        auto* page = dynamic_cast<MessagePropertiesPage*>(runs[i].pages[0].get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->node, e.node);
        EXPECT_EQ(page->iconId, e.icon);
        EXPECT_EQ(page->description, e.description);
        EXPECT_EQ(page->firstDetail, e.first);
        EXPECT_EQ(page->secondDetail, e.second);
        EXPECT_EQ(page->title, e.title);
    }
    // The base has no pages and no title of its own.
    EXPECT_EQ(runs[2].caption, L"");
    EXPECT_TRUE(runs[2].pages.empty());
    // A selection gets the common title and one summary page.
    EXPECT_EQ(runs[3].caption, Text(ids::kStrPropertiesTitle));
    ASSERT_EQ(runs[3].pages.size(), 1u);
    auto* summary = dynamic_cast<MultiTypePage*>(runs[3].pages[0].get());
    ASSERT_NE(summary, nullptr);
    // The summary page lists the selection in the order given.
    EXPECT_EQ(summary->nodes, selection);
}

// A failure that carries the library's diagnostic (a refused certificate's
// reason, a server's message) shows it after the result text; one without
// shows the result text alone.
TEST(MessageNodes, AReportedErrorNodeCarriesTheDiagnostic)
{
    struct DiagnosticCase {
        int code;
        const char* diagnostic;
        std::wstring shown;
    };
    // Each shown text is the result text, then ": " and the diagnostic; an empty diagnostic leaves
    // the result text alone.
    const DiagnosticCase cases[] = {
        {81, "TLS: peer cert untrusted or revoked (0x42)",
         ResultText(81) + L": TLS: peer cert untrusted or revoked (0x42)"},
        {65, "attribute 'x' not allowed", ResultText(65) + L": attribute 'x' not allowed"},
        {81, "", ResultText(81)},
    };
    for (const DiagnosticCase& c : cases) {
        // A fresh ModelUi and server for each case, so each report is the server's only child.
        ModelUi ui;
        TestNode* server = AddNode(platform::kTreeRoot, kNodeServer, L"server");
        server->ReportError(LDAPException(c.code, c.diagnostic));
        std::vector<platform::TreeItem> children = ui.Tree().GetChildren(server->GetTreeItem());
        ASSERT_EQ(children.size(), 1u) << c.diagnostic;
        auto* error = dynamic_cast<CErrorObject*>(GetTreeItemObject(children[0]));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetValueText(), c.shown) << c.diagnostic;
        // The tree row joins the caption and the shown text with a single space.
        EXPECT_EQ(ui.Tree().GetItemText(children[0]), ErrorCaption(c.code) + L" " + c.shown) << c.diagnostic;
    }
}

TEST(MessageNodes, ReportErrorHangsAnErrorNodeUnderTheNodeAndLogsIt)
{
    ModelUi ui;
    LogCapture log;
    TestNode* server = AddNode(platform::kTreeRoot, kNodeServer, L"server");
    TestNode* entry = AddNode(server->GetTreeItem(), kNodeEntry, L"entry");
    // Showing the server's contents makes the entry the list's only row, so the node that gets the
    // error is not the current one.
    ui.Select(*server); // the list shows another node's contents
    server->ShowContents(ShowContentsArg::Open);
    ASSERT_EQ(ui.List().GetItemCount(), 1);
    entry->SetBusy(); // as while its job runs

    entry->ReportError(LDAPException(32));

    std::vector<platform::TreeItem> children = ui.Tree().GetChildren(entry->GetTreeItem());
    ASSERT_EQ(children.size(), 1u);
    auto* error = dynamic_cast<CErrorObject*>(GetTreeItemObject(children[0]));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetFullName(), ErrorCaption(32) + L" " + ResultText(32));
    EXPECT_EQ(ui.Tree().GetItemText(children[0]), error->GetFullName());
    // The error node gets no child indicator, while its holder gains one and is expanded, with its
    // children counted as loaded.
    EXPECT_EQ(ui.Tree().GetChildIndicator(children[0]), 0);
    EXPECT_TRUE(ui.Tree().IsExpanded(entry->GetTreeItem()));
    EXPECT_TRUE(entry->IsChildrenLoaded());
    EXPECT_EQ(ui.Tree().GetChildIndicator(entry->GetTreeItem()), 1);
    // Logged exactly once, as the caption followed by the result text.
    EXPECT_EQ(log.Count("[ERROR 32] " + GetLDAPErrorText(32)), 1u);
    // Not current: the list is left alone.
    EXPECT_EQ(ui.List().GetItemCount(), 1);
    EXPECT_EQ(ui.List().GetItemData(0), entry->GetItemData());
    // No suspend or resume of the list's selection handling happens when the node is not current.
    EXPECT_TRUE(ui.Shell().ListView().suspendCalls.empty());
}

TEST(MessageNodes, ReportErrorOnTheCurrentNodeSelectsTheErrorRow)
{
    struct Case {
        const char* name;
        int type;
        bool listHasRows;
        bool showsContents; // the node's own contents are shown again
        int errorRow;
    };
    // When the list already shows the node's child, the error row lands at 0 and the contents are
    // not shown again. With an empty list, entry and server nodes show their contents again, so
    // the child takes row 0 and the error row 1; a root node is not shown again, so the error
    // takes row 0.
    const Case cases[] = {
        {"entry, list with rows", kNodeEntry, true, false, 0},
        {"entry, empty list", kNodeEntry, false, true, 1},
        {"server, empty list", kNodeServer, false, true, 1},
        {"root, empty list", kNodeRoot, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelUi ui;
        TestNode* node = AddNode(platform::kTreeRoot, c.type, L"node");
        AddNode(node->GetTreeItem(), kNodeEntry, L"child");
        ui.Select(*node);
        if (c.listHasRows)
            node->ShowContents(ShowContentsArg::Open);
        // showContents counts ShowContents calls; the difference shows whether the report showed
        // the contents again.
        int shown = node->showContents;

        node->ReportError(LDAPException(50));

        EXPECT_EQ(node->showContents - shown, c.showsContents ? 1 : 0);
        int rows = ui.List().GetItemCount();
        // There must be enough rows for the error row to exist before it is read.
        ASSERT_GT(rows, c.errorRow);
        auto* error = dynamic_cast<CErrorObject*>(static_cast<CDataObject*>(ui.List().GetItemData(c.errorRow)));
        ASSERT_NE(error, nullptr);
        // Only the error row is selected, and it is focused and scrolled into view.
        EXPECT_EQ(ui.List().GetSelectedRows(), std::vector<int>{c.errorRow});
        EXPECT_EQ(ui.List().GetItemState(c.errorRow, platform::kListFocused), platform::kListFocused);
        EXPECT_EQ(ui.List().LastEnsuredVisible(), c.errorRow);
        // The columns are caption, result text, type name and unknown size.
        EXPECT_EQ(ui.List().GetItemText(c.errorRow, 0), ErrorCaption(50));
        EXPECT_EQ(ui.List().GetItemText(c.errorRow, 1), ResultText(50));
        EXPECT_EQ(ui.List().GetItemText(c.errorRow, 2), Text(ids::kStrErrorTypeName));
        EXPECT_EQ(ui.List().GetItemText(c.errorRow, 3), Text(ids::kStrSizeUnknown));
        // The selection was made with the view's selection handling suspended.
        EXPECT_EQ(ui.Shell().ListView().suspendCalls, (std::vector<bool>{true, false}));
    }
}

TEST(MessageNodes, ReportErrorFromAWorkerRunsItsViewWorkOnTheUserInterfaceThread)
{
    ModelUi ui;
    LogCapture log;
    TestNode* node = AddNode(platform::kTreeRoot, kNodeEntry, L"node");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        node->ReportError(LDAPException(53));
        done = true;
    });
    // PumpUntil runs this thread's queued work until done is set, or gives up after 10000. The
    // worker is joined only after pumping, so work it queued for this thread can run first.
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(ui.Tree().GetChildren(node->GetTreeItem()).size(), 1u);
    EXPECT_EQ(log.CountContaining(L"[ERROR 53]"), 1);
}

TEST(MessageNodes, AnErrorIsLoggedEvenWhenTheUserInterfaceHasClosed)
{
    LogCapture log;
    // Declared outside the block so that it outlives ui; it is never added to a tree.
    TestNode node;
    {
        ModelUi ui;
        // Closed before the worker reports, yet the error must still reach the log.
        ui.Dispatcher().Close();
        std::thread worker([&] { node.ReportError(LDAPException(51)); });
        worker.join();
    }
    EXPECT_EQ(log.CountContaining(L"[ERROR 51]"), 1);
}

TEST(MessageNodes, ReportInformationLogsTheDetailOrElseTheText)
{
    struct Case {
        std::wstring text, detail, logged;
    };
    const Case cases[] = {
        {L"Stopped by the user", L"", L"Stopped by the user"},
        {L"Partial result", L"Size limit of 500 entries reached", L"Size limit of 500 entries reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ModelUi ui;
        LogCapture log;
        TestNode* node = AddNode(platform::kTreeRoot, kNodeEntry, L"node");
        node->ReportInformation(c.text, c.detail);
        // Exactly one log line: the detail when there is one, otherwise the text.
        EXPECT_EQ(log.Lines(), std::vector<std::wstring>{c.logged});
        std::vector<platform::TreeItem> children = ui.Tree().GetChildren(node->GetTreeItem());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_NE(dynamic_cast<CInformationObject*>(GetTreeItemObject(children[0])), nullptr);
        // The holder counts its children as loaded and is expanded to show the new node.
        EXPECT_TRUE(node->IsChildrenLoaded());
        EXPECT_TRUE(ui.Tree().IsExpanded(node->GetTreeItem()));
    }
}

TEST(MessageNodes, ReportInformationOnTheCurrentNodeSelectsTheInformation)
{
    ModelUi ui;
    TestNode* node = AddNode(platform::kTreeRoot, kNodeEntry, L"node");
    AddNode(node->GetTreeItem(), kNodeEntry, L"child");
    ui.Select(*node);
    node->ShowContents(ShowContentsArg::Open);
    // ShowProgress turns on the list's busy animation, and reporting the information must turn it
    // off.
    node->ShowProgress();
    ASSERT_TRUE(ui.Shell().ListView().animationShown);

    node->ReportInformation(L"Stopped", L"");

    EXPECT_FALSE(ui.Shell().ListView().animationShown);
    // The information node becomes the tree's selection and hangs under node.
    auto* information = dynamic_cast<CInformationObject*>(GetSelectedTreeObject());
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(GetTreeItemObject(ui.Tree().GetParentItem(information->GetTreeItem())), node);
    // The list shows the information's own row only.
    ASSERT_EQ(ui.List().GetItemCount(), 1);
    // The single row shows the generic name (there is no detail), the text, the type name and the
    // unknown size, joined by '|'.
    EXPECT_EQ(ui.List().RowText(0), Text(ids::kStrInformation) + L"|Stopped|" + Text(ids::kStrInformationTypeName) +
                                        L"|" + Text(ids::kStrSizeUnknown));
    EXPECT_EQ(ui.Tree().GetChildIndicator(information->GetTreeItem()), 0);
    EXPECT_EQ(ui.Tree().GetChildIndicator(node->GetTreeItem()), 1);
}

TEST(MessageNodes, RefreshingAMessageNodeRefreshesItsHolder)
{
    ModelUi ui;
    TestNode* holder = AddNode(platform::kTreeRoot, kNodeEntry, L"holder");
    holder->ReportError(LDAPException(32));
    holder->ReportInformation(L"text", L"");
    std::vector<platform::TreeItem> children = ui.Tree().GetChildren(holder->GetTreeItem());
    ASSERT_EQ(children.size(), 2u);
    // Set to -1 so that the check below sees a value the refresh actually wrote.
    holder->lastArgument = -1;
    // Refreshing the error is passed on to the holder, where KeepExpanded arrives as 0.
    GetTreeItemObject(children[0])->Refresh(RefreshArg::KeepExpanded);
    EXPECT_EQ(holder->refreshes, 1);
    EXPECT_EQ(holder->lastArgument, 0);
    // The information node's Refresh, called with no argument, refreshes the holder too.
    static_cast<CInformationObject*>(GetTreeItemObject(children[1]))->Refresh();
    EXPECT_EQ(holder->refreshes, 2);
    // Refreshing the holder marked it for reloading.
    EXPECT_FALSE(holder->IsChildrenLoaded());
}

TEST(MessageNodes, RemovingAMessageNodeFreesItAndShowsItsHolderAgain)
{
    ModelUi ui;
    TestNode* holder = AddNode(platform::kTreeRoot, kNodeEntry, L"holder");
    holder->ReportError(LDAPException(32));
    ui.Select(*holder);
    holder->ShowContents(ShowContentsArg::Open);
    ASSERT_EQ(ui.List().GetItemCount(), 1);
    CDataObject* error = GetTreeItemObject(ui.Tree().GetChildItem(holder->GetTreeItem()));
    NodeId id = error->GetNodeId();
    // Recorded before the delete, to see the holder shown again exactly once.
    int shown = holder->showContents;

    EXPECT_TRUE(error->Delete(DeleteArg::AskFirst));

    // The deleted node is gone from the registry, from the tree and from the list, and its
    // childless holder loses its child indicator.
    EXPECT_EQ(NodeRegistry::Find(id), nullptr);
    EXPECT_TRUE(ui.Tree().GetChildren(holder->GetTreeItem()).empty());
    EXPECT_EQ(ui.List().GetItemCount(), 0);
    EXPECT_EQ(holder->showContents, shown + 1);
    EXPECT_EQ(ui.Tree().GetChildIndicator(holder->GetTreeItem()), 0);
}

} // namespace

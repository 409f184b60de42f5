// The schema page and the schema viewer as a person sees them under a
// window manager, opened at their default sizes: the page's Refresh Schema
// button sits at the page's bottom edge below what it refreshes, and every
// line of the viewer's General summary, the time stamp too, shows whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"
#include "dialogs/schema/CSchemaPropDlg.h"
#include "dialogs/schema/CSchemaViewerDlg.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodePropertyPages.h"
#include "schema/SchemaCache.h"
#include "schema/SchemaLoadThread.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using testsupport::SlapdServer;

// The gap a page keeps between its controls and its edges.
constexpr int kEdgeMargin = 12;
// The client area of the viewer's dialog template.
const wxSize kViewerTemplateClient(560, 400);

class SchemaLayoutWindowTest : public PumpedDialogTest {
protected:
    void SetUp() override
    {
        PumpedDialogTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        InstallSchemaLoadJobStarter();
    }
    void TearDown() override
    {
        AbortAllThreads();
        PumpedDialogTest::TearDown();
        CLDAPSchema::SetLoadJobStarter(nullptr);
    }

    // The main server's schema, loaded.
    RefPtr<CLDAPSchema> MainSchema()
    {
        arbldap::LDAPConnectionPtr connection = live::Open(SlapdServer::Main().Port());
        RefPtr<CLDAPSchema> schema = GetSchemaCache()->GetSchemaForHost(connection.get());
        EXPECT_TRUE(uitest::RunUntil([&] { return schema->GetLoadState() != kSchemaFetchInProgress; }, 30000));
        return schema;
    }

    // Raised, mapped and active.
    static void Settle(wxTopLevelWindow& window)
    {
        window.Raise();
        EXPECT_TRUE(uitest::RunUntil([&] { return window.IsActive() && uitest::IsMapped(window); }, 10000));
        uitest::RunFor(200);
    }
    static void ClickAt(const wxPoint& onScreen)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(onScreen);
        uitest::RunFor(100);
        mouse.MouseClick();
        uitest::RunFor(300);
    }
    static void ClickOn(wxWindow& window)
    {
        const wxRect place = window.GetScreenRect();
        ClickAt(place.GetPosition() + wxPoint(place.width / 2, place.height / 2));
    }
    // Brings the page up as a person does: a click on its tab where it
    // shows, else, its tab scrolled out of sight, a click on the shown tab
    // and Ctrl+Page Down until it comes. Whether it came.
    static bool ShowTab(wxBookCtrlBase& book, int page)
    {
        if (const auto tab = uitest::TabCentre(book, page)) {
            ClickAt(*tab);
        } else if (const auto shown = uitest::TabCentre(book, book.GetSelection())) {
            ClickAt(*shown);
            for (int i = 0; i < static_cast<int>(book.GetPageCount()) && book.GetSelection() < page; ++i) {
                wxUIActionSimulator().Char(WXK_PAGEDOWN, wxMOD_CONTROL);
                uitest::RunFor(250);
            }
        }
        return uitest::RunUntil([&] { return book.GetSelection() == page; }, 3000);
    }
    // Ends a modal dialog the test's clicks did not close, so that a
    // failure does not hang the run.
    static void EnsureClosed(wxDialog& dialog)
    {
        uitest::RunUntil([&] { return !dialog.IsModal(); }, 3000);
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the click did not close the dialog";
            dialog.EndModal(wxID_CANCEL);
        }
    }

    platform::HeadlessShell m_shell;
};

// Every item of the tree that can be seen without scrolling down: the root
// items and the children of expanded ones.
std::vector<wxTreeItemId> OpenItems(wxTreeCtrlBase& tree, const wxTreeItemId& parent)
{
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
        items.push_back(c);
        if (tree.IsExpanded(c))
            for (const wxTreeItemId& inner : OpenItems(tree, c))
                items.push_back(inner);
    }
    return items;
}

// The page's Refresh Schema button lies below its other controls, at its
// bottom right corner within the margin, with the tree reaching down to it.
void ExpectRefreshAtTheBottomEdge(wxWindow& page)
{
    wxWindow* refresh = page.FindWindow(kIdcSchemaPageRefresh);
    ASSERT_TRUE(refresh && refresh->IsShown());
    const wxRect button = refresh->GetRect();
    for (int id : {kIdcSchemaPageKinds, kIdcSchemaPageByOid, kIdcSchemaPageTree})
        EXPECT_LE(page.FindWindow(id)->GetRect().GetBottom(), button.GetTop())
            << "control " << id << " reaches below the button";
    const wxSize area = page.GetClientSize();
    const int below = area.y - 1 - button.GetBottom(), after = area.x - 1 - button.GetRight();
    EXPECT_LE(below, kEdgeMargin) << "the button floats above the bottom edge";
    EXPECT_GE(below, 0) << "the button is cut at the bottom edge";
    EXPECT_LE(after, kEdgeMargin) << "the button stands off the right edge";
    EXPECT_GE(after, 0) << "the button is cut at the right edge";
    const wxRect tree = page.FindWindow(kIdcSchemaPageTree)->GetRect();
    EXPECT_LE(button.GetTop() - tree.GetBottom(), kEdgeMargin) << "a hole between the tree and the button";
}

// The sheet a server node's properties command opens, its LDAP settings
// tab, the Advanced button and the schema tab of the sheet it opens, by
// clicks: at that sheet's default size the Refresh Schema button lies below
// the kinds and the tree, at the page's bottom right corner, and the tree
// reaches down to the button's row.
TEST_F(SchemaLayoutWindowTest, TheRefreshButtonSitsAtThePagesBottomEdgeBelowTheTree)
{
    RefPtr<CLDAPSchema> schema = MainSchema();
    ASSERT_FALSE(schema->IsDirty());
    CServerProfile profile;
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(SlapdServer::Main().Port());
    ASSERT_TRUE(profile.SaveProfile());
    CServerObject node(profile);
    CCommonPropertySheet properties(nullptr, "Server Properties");
    for (auto kind : {NodeDetailsPage::Server, NodeDetailsPage::ServerCredentials, NodeDetailsPage::LDAPSettings,
                      NodeDetailsPage::ServerMonitor}) {
        wxString title;
        wxWindow* page = MakeNodeDetailsPage(properties.GetBook(), NodeDetailsPage(kind, &node), title);
        ASSERT_TRUE(page);
        properties.AddPage(page, title);
    }
    constexpr int kSettingsTab = 2, kSchemaTab = 4;

    bool advancedUp = false, schemaUp = false;
    uitest::WhenShown<CCommonPropertySheet>([&](CCommonPropertySheet& outer) {
        Settle(outer);
        if (!ShowTab(*outer.GetBookCtrl(), kSettingsTab)) {
            ADD_FAILURE() << "the LDAP settings tab did not come up on a click";
        } else {
            uitest::OnNextDialog<CAdvancedPropertySheet> advanced([&](CAdvancedPropertySheet& sheet) {
                advancedUp = true;
                Settle(sheet);
                wxWindow* page = sheet.GetPageWindow(kSchemaTab);
                schemaUp = dynamic_cast<CSchemaPropDlg*>(page) && ShowTab(*sheet.GetBookCtrl(), kSchemaTab) &&
                           uitest::RunUntil([&] { return uitest::IsMapped(*page); }, 5000);
                uitest::RunFor(200);
                uitest::Screenshot(sheet, "schema-page-default-size", "dialogs");
                if (schemaUp)
                    ExpectRefreshAtTheBottomEdge(*page);
                ClickOn(*sheet.FindWindow(wxID_CANCEL));
                EnsureClosed(sheet);
            });
            ClickOn(*outer.GetPageWindow(kSettingsTab)->FindWindow(kIdcAdvanced));
            uitest::RunUntil([&] { return advanced.Seen() && outer.IsActive(); }, 5000);
        }
        ClickOn(*outer.FindWindow(wxID_CANCEL));
        EnsureClosed(outer);
    });
    properties.ShowModal();
    EXPECT_TRUE(advancedUp) << "the Advanced button did not open the advanced sheet";
    EXPECT_TRUE(schemaUp) << "the schema tab did not come up";
}

// Opened as the View menu's command opens it, at its default size on a
// server's loaded schema, and closed by a click on Close, the viewer shows
// every line of the General summary whole, the time stamp line too: each
// text's full width lies inside the tree's client area, the tree inside
// the dialog's, and the dialog is no smaller than its template.
TEST_F(SchemaLayoutWindowTest, TheViewersSummaryLinesShowWholeAtTheDefaultSize)
{
    RefPtr<CLDAPSchema> schema = MainSchema();
    ASSERT_EQ(schema->GetLoadState(), kSchemaLoaded);
    bool checked = false;
    uitest::WhenShown<CSchemaViewerDlg>([&](CSchemaViewerDlg& viewer) {
        Settle(viewer);
        auto* tree = dynamic_cast<wxTreeCtrlBase*>(viewer.FindWindow(kIdcSchemaTree));
        if (!tree) {
            ADD_FAILURE() << "no tree in the viewer";
            viewer.EndModal(wxID_CANCEL);
            return;
        }
        uitest::Screenshot(viewer, "schema-viewer-default-size", "dialogs");
        const wxRect client(viewer.GetClientSize());
        EXPECT_TRUE(client.Contains(tree->GetRect())) << "the tree is cut by the dialog";
        EXPECT_GE(client.height, kViewerTemplateClient.y) << "widened at the cost of height";
        EXPECT_GE(client.width, kViewerTemplateClient.x);
        const int shownWidth = tree->GetClientSize().x;
        bool timestamp = false;
        for (const wxTreeItemId& item : OpenItems(*tree, tree->GetRootItem())) {
            const wxString text = tree->GetItemText(item);
            timestamp = timestamp || text.StartsWith("Timestamp: ");
            wxRect shown;
            if (!tree->GetBoundingRect(item, shown, true)) {
                ADD_FAILURE() << "not shown: " << text;
                continue;
            }
            EXPECT_GE(shown.width, tree->GetTextExtent(text).x) << text;
            EXPECT_GE(shown.x, 0) << text;
            EXPECT_LE(shown.GetRight(), shownWidth - 1) << "cut at the right: " << text;
        }
        EXPECT_TRUE(timestamp) << "no time stamp line in the summary";
        checked = true;
        ClickOn(*viewer.FindWindow(wxID_CANCEL));
        EnsureClosed(viewer);
    });
    ShowSchemaViewer(*schema, nullptr);
    EXPECT_TRUE(checked);
}

} // namespace

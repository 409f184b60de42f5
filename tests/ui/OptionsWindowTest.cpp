// The options and update commands of the main window open their dialogs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "dialogs/options/CCheckForUpdatesDlg.h"
#include "dialogs/options/CCheckForUpdatesPP.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/options/CConfirmationsPage.h"
#include "dialogs/options/CInterfacePage.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "shellcore/AppVersion.h"
#include "shellcore/FrameCommands.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

using uitest::OnNextDialog;

// Opens the main window against a local HTTP server: proxy variables are removed and
// ARBOLITE_UPDATE_URL points at m_server before OpenWindow, so any update request the window makes
// goes to this server.
class OptionsWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        testsupport::RemoveProxyVariables();
        setenv("ARBOLITE_UPDATE_URL", m_server.Url().c_str(), 1);
        OpenWindow();
    }
    void TearDown() override
    {
        // The window is closed before the variable is unset, so nothing still running in it reads
        // the address after it is gone.
        CloseWindow();
        unsetenv("ARBOLITE_UPDATE_URL");
        MainWindowTest::TearDown();
    }

    testsupport::LocalHttpServer m_server;
};

TEST_F(OptionsWindowTest, TheOptionsCommandOpensTheSheetWithItsThreePages)
{
    EXPECT_TRUE(IsMenuEnabled(ids::kCmdOptions));
    bool pagesInOrder = false;
    wxString caption;
    // The handler runs while the sheet is modal, so its findings are copied into locals and
    // checked only after Choose returns; Cancel ends that modal loop.
    OnNextDialog<CCommonPropertySheet> sheet([&](CCommonPropertySheet& dialog) {
        caption = dialog.GetTitle();
        // The && chain stops at the first false part, so GetPageWindow is called for indices 0 to
        // 2 only once the count is exactly 3.
        pagesInOrder = dialog.GetPageCount() == 3 && dynamic_cast<CInterfacePage*>(dialog.GetPageWindow(0)) &&
                       dynamic_cast<CCheckForUpdatesPP*>(dialog.GetPageWindow(1)) &&
                       dynamic_cast<CConfirmationsPage*>(dialog.GetPageWindow(2));
        uitest::Click(dialog, wxID_CANCEL);
    });
    Choose(ids::kCmdOptions);
    frametest::Pump();
    EXPECT_TRUE(sheet.Seen());
    EXPECT_TRUE(pagesInOrder);
    EXPECT_EQ(caption, wxString(LoadResourceText(ids::kStrOptionsCaption)));
}

// The Confirmations page as Tools > Options opens it: every question and
// its description read whole in the part of the list a person sees, at the
// sheet's own size, with no scrolling (the list keeps room for its
// vertical scroll bar). A cell keeps 4 px of margin on either side; the
// question's cell holds its check box too.
TEST_F(OptionsWindowTest, EveryConfirmationReadsWholeInTheVisibleList)
{
    // One cell whose text needs more width than its column has; all of them are reported after the
    // dialog closes, not only the first.
    struct Cut {
        long row;
        int column;
        wxString text;
        int needed;
        int room;
    };
    std::vector<Cut> cuts;
    int visible = 0;
    int columns = 0;
    long rows = 0;
    OnNextDialog<CCommonPropertySheet> sheet([&](CCommonPropertySheet& dialog) {
        // Measured only once the sheet is on screen, so the sizes are those of the real layout.
        uitest::RunUntil([&] { return dialog.IsShownOnScreen(); }, 10000);
        uitest::RunFor(200);
        // Index 2 is the third page, the Confirmations page in the order the first test checks.
        EXPECT_TRUE(uitest::ClickTab(*dialog.GetBookCtrl(), 2));
        auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(CConfirmationsPage::kIdcList));
        ASSERT_NE(list, nullptr);
        uitest::RunFor(200);
        rows = list->GetItemCount();
        uitest::Screenshot(dialog, "options-confirmations-window");
        // The scroll bar's width is taken off even when no scroll bar shows, so the columns must
        // also fit once one appears.
        visible = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
        columns = list->GetColumnWidth(0) + list->GetColumnWidth(1);
        const int checkBox = wxRendererNative::Get().GetCheckBoxSize(list).x;
        for (long row = 0; row < rows; ++row)
            for (int column = 0; column < 2; ++column) {
                const wxString text = list->GetItemText(row, column);
                // Example: a question 150 px wide with a 16 px check box needs 150 + 8 + 16 = 174
                // px; a description 150 px wide needs 158 px.
                const int needed = list->GetTextExtent(text).x + 8 + (column == 0 ? checkBox : 0);
                if (needed > list->GetColumnWidth(column))
                    cuts.push_back({row, column, text, needed, list->GetColumnWidth(column)});
            }
        uitest::Click(dialog, wxID_CANCEL);
    });
    Choose(ids::kCmdOptions);
    frametest::Pump();
    ASSERT_TRUE(sheet.Seen());
    EXPECT_GT(rows, 0);
    EXPECT_LE(columns, visible) << "the columns run past the list's visible width";
    for (const Cut& cut : cuts)
        ADD_FAILURE() << "row " << cut.row << ", column " << cut.column << ": \"" << cut.text << "\" needs "
                      << cut.needed << " px, its column has " << cut.room;
}

TEST_F(OptionsWindowTest, TheUpdateCommandAsksTheServerAndShowsTheAnswer)
{
    // The reply leads with 65000, the build the expected icon is compared against at the end.
    m_server.SetReply(200, "65000-20260301-Newer trees-a-b-c");
    EXPECT_TRUE(IsMenuEnabled(ids::kCmdCheckForUpdates));
    unsigned icon = 0;
    OnNextDialog<CCheckForUpdatesDlg> update([&](CCheckForUpdatesDlg& dialog) {
        // The icon is read only once the check has stopped running, so it shows the server's
        // answer.
        uitest::RunUntil([&] { return !dialog.GetCheck().IsRunning(); });
        icon = dialog.GetIconId();
        uitest::Click(dialog, wxID_CANCEL);
    });
    Choose(ids::kCmdCheckForUpdates);
    frametest::Pump();
    EXPECT_TRUE(update.Seen());
    // Example: a build of 2100 is below 65000, so the newer icon is expected.
    EXPECT_EQ(icon, GetBuildNumber() < 65000 ? CCheckForUpdatesDlg::kIconNewer : CCheckForUpdatesDlg::kIconNotNewer);
    ASSERT_EQ(m_server.Requests().size(), 1u);
    // rfind from position 0 returns 0 only when the target starts with the prefix.
    EXPECT_EQ(m_server.Requests()[0].target.rfind("/support/update/info.php?build=", 0), 0u);
}

} // namespace

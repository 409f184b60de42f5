// The plug-in mapping sheet as the plug-in manager opens it at start-up
// with the sample plug-ins, driven with the mouse: the message, the names
// page alone, a choice kept by OK and dropped by Cancel, the
// show-unresolved-only box, and the information dialog.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "dialogs/plugins/CPluginInfoDlg.h"
#include "dialogs/plugins/CPluginLookupPage.h"
#include "dialogs/plugins/CPluginOptionsSheet.h"
#include "model/plugins/CPluginManager.h"
#include "platform/RegistryKey.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/model/plugins/SamplePlugins.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/RecordingDesktopLauncher.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "widgets/CIconListBox.h"

using namespace plugintest;

namespace {

// Returns a list's rows as wide strings in display order, so a whole list can be compared with one
// EXPECT_EQ. There are three overloads because the three list types count and index rows with
// different integer types.
std::vector<std::wstring> Rows(wxListBox& list)
{
    std::vector<std::wstring> rows;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        rows.push_back(list.GetString(i).ToStdWstring());
    return rows;
}

std::vector<std::wstring> Rows(CIconListBox& list)
{
    std::vector<std::wstring> rows;
    // The rows of a CIconListBox are a title and a description joined by a newline, as the
    // expected rows in the tests show.
    for (int i = 0; i < list.GetCount(); ++i)
        rows.push_back(list.GetString(i).ToStdWstring());
    return rows;
}

std::vector<std::wstring> Rows(wxListCtrl& list)
{
    std::vector<std::wstring> rows;
    for (long i = 0; i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i).ToStdWstring());
    return rows;
}

// A click in the middle of a row, as the mouse gives it, once the sheet
// stands where a person sees it.
void ClickRow(CIconListBox& list, int row)
{
    // The frame is placed on screen first, because the simulated mouse acts at screen positions.
    uitest::PlacedFrameOnScreen(*wxGetTopLevelParent(&list));
    wxRect rect = list.GetItemRect(row);
    wxUIActionSimulator mouse;
    // The point is 40 px in from the row's left and half the row's height down, so it lands inside
    // the row and not on its border.
    mouse.MouseMove(list.ClientToScreen(wxPoint(rect.x + 40, rect.y + rect.height / 2)));
    uitest::RunFor(30);
    mouse.MouseClick();
    // The wait's result is not checked here; callers check the selection themselves. The short run
    // afterwards lets the list's handlers finish.
    uitest::RunUntil([&] { return list.GetSelection() == row; }, 3000);
    uitest::RunFor(50);
}

// A click on the key's row.
void ChooseKey(wxListBox& keys, int row)
{
    // The click goes through the helper, and the wait confirms the key list really moved to that
    // row.
    uitest::ClickListBoxRow(keys, row);
    EXPECT_TRUE(uitest::RunUntil([&] { return keys.GetSelection() == row; }, 3000)) << "row " << row;
}

// Installs a wx sheet port for the plug-in manager and registers three sample plug-ins, so every
// CPluginManager built in a test finds them. TearDown puts back the port that was there before.
class PluginSheetTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // The old port is kept so that TearDown can restore it for later tests.
        m_previousSheet = SetPluginSheetPort(std::make_shared<WxPluginSheetPort>());
        // PhotoA and PhotoB both offer "jpegPhoto", which is the conflict the sheet opens for.
        // Other samples are registered by single tests.
        for (const wchar_t* progId : {L"Arb.PhotoA", L"Arb.PhotoB", L"Arb.Time"})
            ASSERT_TRUE(RegisterSample(progId));
    }
    void TearDown() override
    {
        SetPluginSheetPort(m_previousSheet);
        DialogsFixture::TearDown();
    }
    // Reads the choice stored for key under the Names lookup table. If the table cannot be opened
    // or the value is absent, the result is an empty string.
    std::wstring StoredName(const wchar_t* key)
    {
        platform::RegistryKey stored(platform::RegRoot::CurrentUser, true);
        std::wstring text;
        if (stored.Open(std::wstring(kPluginLookupTablesKey) + L"Names"))
            stored.Read(key, text);
        return text;
    }

    platform::HeadlessShell m_shell; // its message box records the conflict message
    std::shared_ptr<PluginSheetPort> m_previousSheet;
};

TEST_F(PluginSheetTest, TheConflictAtStartUpIsSettledInTheSheetAndKept)
{
    bool checked = false;
    // The driver runs when the sheet is shown, and that happens inside the CPluginManager
    // constructor below.
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        EXPECT_EQ(sheet.GetTitle(), "Plugin Manager");
        // Only the names page appears, since only a names key is in conflict.
        ASSERT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(0), "Name Mapping");
        CPluginLookupPage* page = sheet.GetLookupPage(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(uitest::LabelOf(*page, kIdcPluginKeysHeading), "Attributes Supported:");
        auto* unresolved = dynamic_cast<wxCheckBox*>(page->FindWindow(kIdcPluginUnresolvedOnly));
        ASSERT_NE(unresolved, nullptr);
        // At start-up the unresolved-only box starts on.
        EXPECT_TRUE(unresolved->GetValue());
        // Only the unsettled key; "audio" has one plug-in.
        EXPECT_EQ(Rows(*page->GetKeyList()), std::vector<std::wstring>{L"jpegPhoto"});
        CIconListBox& choices = *page->GetChoiceList();
        EXPECT_EQ(Rows(choices), (std::vector<std::wstring>{L"NONE\nChoose this option to use standard manipulation.",
                                                            L"Photo A\nPhoto sizes, first kind",
                                                            L"Photo B\nPhoto sizes, second kind"}));
        // NONE is chosen first because nothing is stored for the key yet.
        EXPECT_EQ(choices.GetSelection(), 0);
        wxWindow* information = page->FindWindow(kIdcPluginInformation);
        // Information stays off while NONE is chosen and turns on once a real plug-in is clicked.
        EXPECT_FALSE(information->IsEnabled());
        ClickRow(choices, 1);
        EXPECT_TRUE(information->IsEnabled());
        EXPECT_EQ(choices.GetCurrentItem(), 1);
        uitest::Screenshot(sheet, "plugin-sheet");
        checked = true;
        sheet.EndModal(wxID_OK);
    });
    {
        // The manager lives in this block, so it is gone before the stored name is read below.
        CPluginManager manager;
        ASSERT_TRUE(drive.Seen());
        ASSERT_TRUE(checked);
        // The conflict message is asked once at start-up.
        ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
        EXPECT_EQ(m_shell.MessageBox().asked[0].text,
                  L"There are some new plugins that are conflict between each other. Please tune it manually.");
        // OK keeps Photo A, clicked in the sheet, as the choice for jpegPhoto.
        EXPECT_EQ(manager.Lookup("jpegPhoto", "")->GetDisplayName(), L"Photo A");
    }
    // The choice is stored as the plug-in's CLSID, not as its display name.
    EXPECT_EQ(StoredName(L"jpegPhoto"), kPhotoAClsid);
    // The next start has nothing to settle.
    uitest::OnNextDialog<CPluginOptionsSheet> none([](CPluginOptionsSheet& sheet) { sheet.EndModal(wxID_CANCEL); });
    CPluginManager again;
    // With the choice stored, the second manager opens no sheet and adds no message.
    EXPECT_FALSE(none.Seen());
    EXPECT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(again.Lookup("jpegPhoto", "")->GetDisplayName(), L"Photo A");
}

// Each choice's title and description read whole at the sheet's size, as
// the sheet first opens: no line runs into the list's right edge.
TEST_F(PluginSheetTest, EveryChoiceReadsWholeAtTheSheetsSize)
{
    bool checked = false;
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        uitest::PlacedFrameOnScreen(sheet);
        CPluginLookupPage& page = *sheet.GetLookupPage(0);
        CIconListBox& choices = *page.GetChoiceList();
        ASSERT_EQ(choices.GetCount(), 3);
        // The keyboard in the key list, as after a click there: no focus frame on a choice.
        wxListBox& keys = *page.GetKeyList();
        wxUIActionSimulator mouse;
        // A click at (20, 8) in the key list moves the focus there, so no choice row draws a focus
        // frame whose pixels would count at the edge.
        mouse.MouseMove(keys.ClientToScreen(wxPoint(20, 8)));
        uitest::RunFor(30);
        mouse.MouseClick();
        uitest::RunUntil([&] { return keys.HasFocus(); }, 3000);
        uitest::RunFor(300);
        uitest::Screenshot(sheet, "plugin-sheet-choices");

        const wxSize client = choices.GetClientSize();
        const wxImage shown = uitest::Pixels(choices, wxRect(client));
        constexpr int kEdge = 4; // the columns a cut line's letters reach
        for (int row = 0; row < choices.GetCount(); ++row) {
            // Rows partly outside the client area are clipped to it; rows wholly outside are
            // skipped.
            const wxRect rect = choices.GetItemRect(row).Intersect(wxRect(client));
            if (rect.IsEmpty())
                continue;
            // The row's own background, left of its picture.
            const int x0 = 1, y0 = rect.y + 1;
            // Colours are compared as the sum of red, green and blue.
            const int background = shown.GetRed(x0, y0) + shown.GetGreen(x0, y0) + shown.GetBlue(x0, y0);
            int letters = 0;
            // Only the rightmost kEdge columns of each row are scanned: with a client width of 300
            // these are columns 296 to 299. A pixel counts as a letter when its sum differs from
            // the background's by more than 120.
            for (int y = rect.y; y < rect.GetBottom(); ++y)
                for (int x = client.x - kEdge; x < client.x; ++x)
                    letters +=
                        std::abs(shown.GetRed(x, y) + shown.GetGreen(x, y) + shown.GetBlue(x, y) - background) > 120;
            EXPECT_EQ(letters, 0) << "choice " << row << " runs into the list's edge: \""
                                  << choices.GetString(row).utf8_string() << "\" in " << client.x << " px";
        }
        checked = true;
        sheet.EndModal(wxID_CANCEL);
    });
    CPluginManager manager;
    ASSERT_TRUE(drive.Seen());
    EXPECT_TRUE(checked);
}

// A plug-in that lists "jpegPhoto" 10,000 times is one choice among the
// others, and the sheet is up at once.
TEST_F(PluginSheetTest, APluginNamingAKeyThousandsOfTimesIsOneChoice)
{
    // The repeating plug-in is registered here only, in addition to the fixture's three.
    ASSERT_TRUE(RegisterSample(L"Arb.Repeating"));
    std::vector<std::wstring> rows;
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        rows = Rows(*sheet.GetLookupPage(0)->GetChoiceList());
        sheet.EndModal(wxID_CANCEL);
    });
    // The time covers the whole constructor, the sheet included, since the driver ends the sheet
    // inside it.
    const auto started = std::chrono::steady_clock::now();
    CPluginManager manager;
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(drive.Seen());
    // The repeated key gives a single "Repeating" row after the two photo plug-ins.
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"NONE\nChoose this option to use standard manipulation.",
                                               L"Photo A\nPhoto sizes, first kind",
                                               L"Photo B\nPhoto sizes, second kind", L"Repeating\nSays it twice"}));
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(PluginSheetTest, CancelLeavesTheStoredChoice)
{
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        // Row 2 is Photo B; Cancel must drop this choice.
        ClickRow(*sheet.GetLookupPage(0)->GetChoiceList(), 2);
        sheet.EndModal(wxID_CANCEL);
    });
    CPluginManager manager;
    ASSERT_TRUE(drive.Seen());
    // After Cancel no plug-in answers for jpegPhoto, and the stored value stays "N/A".
    EXPECT_EQ(manager.Lookup("jpegPhoto", ""), nullptr);
    EXPECT_EQ(StoredName(L"jpegPhoto"), L"N/A");
}

TEST_F(PluginSheetTest, TheUnresolvedOnlyBoxAndTheInformationDialog)
{
    // Settled once, so the start is quiet; the full report shows every key of both kinds.
    {
        // The choices are written before the manager is built (jpegPhoto to Photo B, audio to
        // "N/A"), so start-up finds nothing to settle and opens no sheet.
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(std::wstring(kPluginLookupTablesKey) + L"Names"));
        ASSERT_TRUE(key.Write(L"jpegPhoto", std::wstring(kPhotoBClsid)));
        ASSERT_TRUE(key.Write(L"audio", std::wstring(L"N/A")));
    }
    CPluginManager manager;
    // The scope records each target the desktop launcher is asked to open; the end of the test
    // reads that record.
    auto launcher = std::make_unique<testsupport::RecordingDesktopLauncherScope>();
    bool checked = false;
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        // The full report has two pages, names and OIDs.
        ASSERT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(1), "OID Mapping");
        EXPECT_EQ(uitest::LabelOf(*sheet.GetLookupPage(1), kIdcPluginKeysHeading), "OIDs Supported:");
        CPluginLookupPage& page = *sheet.GetLookupPage(0);
        wxListBox& keys = *page.GetKeyList();
        auto* unresolved = dynamic_cast<wxCheckBox*>(page.FindWindow(kIdcPluginUnresolvedOnly));
        // In the full report the unresolved-only box starts off.
        EXPECT_FALSE(unresolved->GetValue());
        EXPECT_EQ(Rows(keys), (std::vector<std::wstring>{L"audio", L"jpegPhoto"}));
        // "audio", stored as none: NONE is chosen.
        EXPECT_EQ(page.GetChoiceList()->GetSelection(), 0);
        ChooseKey(keys, 1);
        EXPECT_EQ(page.GetChoiceList()->GetSelection(), 2); // Photo B, as stored

        // Clicks on the box till it shows on; one that is on already is
        // clicked off and on again, as a person has the list made anew.
        auto toggle = [&](bool on) {
            if (unresolved->GetValue() == on)
                uitest::ClickWithMouse(*unresolved);
            uitest::ClickWithMouse(*unresolved);
            EXPECT_TRUE(uitest::RunUntil([&] { return unresolved->GetValue() == on; }, 3000));
        };
        // A key stored as none has no choice: it is listed as unsettled.
        toggle(true);
        EXPECT_EQ(Rows(keys), std::vector<std::wstring>{L"audio"});
        EXPECT_EQ(page.GetChoiceList()->GetSelection(), 0);
        // Clicking a choice settles audio at once, before OK, as Chosen shows.
        ClickRow(*page.GetChoiceList(), 1);
        EXPECT_EQ(manager.Chosen(PluginKind::Names).at("audio")->GetDisplayName(), L"Photo\nB");
        // Every key is settled now: with the box on, nothing is listed.
        toggle(true);
        EXPECT_TRUE(Rows(keys).empty());
        EXPECT_EQ(page.GetChoiceList()->GetCount(), 0);
        toggle(false);
        EXPECT_EQ(Rows(keys), (std::vector<std::wstring>{L"audio", L"jpegPhoto"}));
        // With the box off, the first key, audio, is selected again and shows its choice at row 1.
        EXPECT_EQ(page.GetChoiceList()->GetSelection(), 1);

        uitest::OnNextDialog<CPluginInfoDlg> info([&](CPluginInfoDlg& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Plugin Information [Photo\nB]");
            EXPECT_EQ(uitest::LabelOf(dialog, kIdcPluginDescription), "Photo sizes, second kind");
            EXPECT_EQ(uitest::LabelOf(dialog, kIdcPluginText2), "Counts the bytes too");
            EXPECT_EQ(uitest::LabelOf(dialog, kIdcPluginMail), "photo-b@example.org");
            EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(kIdcPluginExtension))->GetLabelText(), "No");
            EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(kIdcPluginConverter))->GetLabelText(), "Yes");
            EXPECT_EQ(Rows(*dynamic_cast<wxListCtrl*>(dialog.FindWindow(kIdcPluginNames))),
                      (std::vector<std::wstring>{L"jpegPhoto", L"audio"}));
            EXPECT_TRUE(Rows(*dynamic_cast<wxListCtrl*>(dialog.FindWindow(kIdcPluginOids))).empty());
            ASSERT_NE(dialog.GetMailLink(), nullptr);
            EXPECT_EQ(dialog.GetMailLink()->GetURL(), "mailto:photo-b@example.org");
            // The link click goes to the recording launcher, which the end of the test checks for
            // one mailto open.
            uitest::ClickWithMouse(*dialog.GetMailLink());
            uitest::Screenshot(dialog, "plugin-info");
            dialog.EndModal(wxID_OK);
        });
        // Information is pressed through its id; the nested driver above ends that dialog.
        uitest::Click(page, kIdcPluginInformation);
        EXPECT_TRUE(info.Seen());
        checked = true;
        sheet.EndModal(wxID_OK);
    });
    // ConflictReport::All opens the sheet even though nothing is unsettled, and the driver runs
    // inside this call.
    manager.ReportConflicts(ConflictReport::All);
    ASSERT_TRUE(drive.Seen());
    EXPECT_TRUE(checked);
    // No message box was shown at any point, because the start had nothing to settle.
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
    // The audio choice made in the sheet is stored once OK ends the sheet.
    EXPECT_EQ(StoredName(L"audio"), kPhotoBClsid);
    std::vector<testsupport::RecordingDesktopLauncher::Opened> opened = launcher->Launcher().Get();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, "mailto:photo-b@example.org");
}

TEST_F(PluginSheetTest, TheInformationDialogOfAPluginWithoutMailOrConverter)
{
    ASSERT_TRUE(RegisterSample(L"Arb.Ext"));
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    ASSERT_TRUE(key.CreateKey(std::wstring(kPluginLookupTablesKey) + L"Names"));
    // jpegPhoto is stored as none, so the manager's start opens no sheet in this test.
    ASSERT_TRUE(key.Write(L"jpegPhoto", std::wstring(L"N/A")));
    CPluginManager manager;
    for (const auto& plugin : manager.GetPlugins()) {
        SCOPED_TRACE(WideToUtf8Text(plugin->GetDisplayName()));
        // Each dialog is built but never shown; only the contents of its controls are read.
        CPluginInfoDlg dialog(*plugin, nullptr);
        if (plugin->GetDisplayName() == L"Readable time") {
            // A plug-in with no mail still gets a link, whose URL is the bare "mailto:".
            EXPECT_EQ(dialog.GetMailLink()->GetURL(), "mailto:");
            EXPECT_EQ(Rows(*dynamic_cast<wxListCtrl*>(dialog.FindWindow(kIdcPluginOids))),
                      std::vector<std::wstring>{L"1.3.6.1.4.1.1466.115.121.1.24"});
        }
        if (plugin->GetDisplayName() == L"Extension") {
            EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(kIdcPluginExtension))->GetLabelText(), "Yes");
            EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(kIdcPluginConverter))->GetLabelText(), "No");
        }
    }
}

} // namespace

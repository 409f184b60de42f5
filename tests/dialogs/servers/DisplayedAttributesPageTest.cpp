/*
 * Tests for the advanced property sheet of a server profile: each test fills a CServerProfile,
 * builds CAdvancedPropertySheet on it and opens it as its modal run would. It then drives the
 * displayed-attributes page and the server-controls page through their public methods. It checks
 * both the widgets and what ApplyPages writes back into the profile. The fixture supplies a
 * temporary home, the default resource library, a manually pumped dispatcher installed for the
 * test's lifetime, and a headless shell that records message boxes. The profile points at a free
 * local port, so the controls page's fetch can only fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "dialogs/servers/CControlsPropertyPage.h"
#include "dialogs/servers/CDisplayedAttributesPage.h"
#include "ids/StringIds.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/UiResources.h"

using Page = CDisplayedAttributesPage;

namespace {

// What the sheet's modal run does first: lay out and bring up the first page.
void OpenSheet(CAdvancedPropertySheet& sheet)
{
    sheet.LayoutDialog();
    // Activating the controls page starts its fetch of the server's controls; the failed-fetch
    // test pumps the dispatcher until that fetch ends.
    sheet.GetServerControlsPage()->OnSetActive();
}

std::vector<std::string> Names(const StringList& list)
{
    // Copied into a vector so EXPECT_EQ can compare the names and print them on failure.
    return std::vector<std::string>(list.begin(), list.end());
}

std::vector<std::string> Rows(wxListCtrl* list)
{
    std::vector<std::string> rows;
    // Only the first column's text is read, in list order, as UTF-8.
    for (long i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(list->GetItemText(i).utf8_string());
    return rows;
}

bool IsOn(wxWindow* page, int id)
{
    // An id naming a radio button reads its value; any other id is taken to be a check box.
    if (auto* radio = dynamic_cast<wxRadioButton*>(page->FindWindow(id)))
        return radio->GetValue();
    return dynamic_cast<wxCheckBox*>(page->FindWindow(id))->GetValue();
}

class SheetPagesTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // An assertion in SetUp stops the test before any page is built when resources are
        // missing.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        // The server-controls page asks a server without controls for its
        // own: here nobody answers.
        profile.SetHostName(L"127.0.0.1");
        // FreePort gives a port nothing listens on, so the controls fetch has no server to ask.
        profile.SetPort(testsupport::FreePort());
    }

    // The sheet on the profile, its displayed-attributes page current.
    Page* OpenAttributesPage(CAdvancedPropertySheet& sheet)
    {
        OpenSheet(sheet);
        // The displayed-attributes page is the last page; a failed SelectPage is reported without
        // stopping, and the page pointer is still returned.
        EXPECT_TRUE(sheet.SelectPage(sheet.GetPageCount() - 1));
        return sheet.GetDisplayedAttributesPage();
    }

    CServerProfile profile;
    // The dispatcher is declared before the scope that installs it, so it is built first and
    // outlives the scope.
    std::shared_ptr<platform::ManualDispatcher> dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope scope{dispatcher};
    platform::HeadlessShell shell;
};

} // namespace

TEST_F(SheetPagesTest, ListedAttributesAndOperationalChoicesReachTheProfileOnApply)
{
    StringList shown;
    shown.Add("cn");
    shown.Add("mail");
    profile.SetAttributes(shown);
    // 1 turns showing operational attributes on, which is also what enables the extra list below.
    profile.SetShowOperationalAttributes(1);
    StringList extra;
    extra.Add("entryUUID");
    profile.SetExtraOperationalAttributes(extra);

    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrProfileAdvancedCaption), nullptr, &profile);
    Page* page = OpenAttributesPage(sheet);
    ASSERT_TRUE(page->WasShown());
    EXPECT_TRUE(IsOn(page, Page::kIdcListedAttributes));
    EXPECT_EQ(Rows(page->GetAttributeList()), (std::vector<std::string>{"cn", "mail"}));
    EXPECT_TRUE(IsOn(page, Page::kIdcShowOperational));
    EXPECT_TRUE(IsOn(page, Page::kIdcExtraOperational));
    EXPECT_EQ(Rows(page->GetExtraList()), (std::vector<std::string>{"entryUUID"}));
    sheet.Show();
    uitest::RunFor(100);
    uitest::Screenshot(sheet, "displayed-attributes-page");

    // Rows blank after trimming are not stored; the others are trimmed.
    page->GetAttributeList()->InsertItem(2, "  sn ");
    // A row of spaces only; with "  sn " this gives four rows, and only three names reach the
    // profile.
    page->GetAttributeList()->InsertItem(3, "   ");
    // All attributes: the rows are kept aside, and come back with listed mode.
    page->SetAttributeMode(0);
    EXPECT_EQ(page->GetAttributeList()->GetItemCount(), 0);
    EXPECT_FALSE(page->GetAttributeList()->IsEnabled());
    page->SetAttributeMode(1);
    // The rows come back exactly as typed: trimming and dropping blanks happen only when the page
    // is applied.
    EXPECT_EQ(Rows(page->GetAttributeList()), (std::vector<std::string>{"cn", "mail", "  sn ", "   "}));
    ASSERT_TRUE(sheet.ApplyPages());
    // "  sn " is stored as "sn" and the row of spaces is dropped.
    EXPECT_EQ(Names(profile.GetAttributes()), (std::vector<std::string>{"cn", "mail", "sn"}));
    EXPECT_EQ(Names(profile.GetExtraOperationalAttributes()), (std::vector<std::string>{"entryUUID"}));

    // Hiding operational attributes turns the extra list off and stores none.
    page->SetOperationalMode(0);
    EXPECT_FALSE(IsOn(page, Page::kIdcExtraOperational));
    EXPECT_FALSE(page->FindWindow(Page::kIdcExtraOperational)->IsEnabled());
    EXPECT_FALSE(page->GetExtraList()->IsEnabled());
    // With all attributes chosen as well, Apply must store an empty attribute list.
    page->SetAttributeMode(0);
    ASSERT_TRUE(sheet.ApplyPages());
    EXPECT_TRUE(profile.GetAttributes().IsEmpty());
    EXPECT_TRUE(profile.GetExtraOperationalAttributes().IsEmpty());
    EXPECT_EQ(profile.GetShowOperationalAttributes(), 0);

    // Shown again with the box on, the kept extra rows are back.
    page->SetOperationalMode(1);
    // The extra rows were kept aside while hidden, not cleared by the previous Apply.
    page->SetExtraOperational(true);
    EXPECT_EQ(Rows(page->GetExtraList()), (std::vector<std::string>{"entryUUID"}));
    sheet.Hide();
}

TEST_F(SheetPagesTest, ListedModeStartsWithObjectClassAndPlaceholderRowsGo)
{
    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrProfileAdvancedCaption), nullptr, &profile);
    Page* page = OpenAttributesPage(sheet);
    EXPECT_TRUE(IsOn(page, Page::kIdcAllAttributes));
    page->SetAttributeMode(1);
    // A profile with no attributes starts listed mode with objectClass as its only row.
    EXPECT_EQ(Rows(page->GetAttributeList()), (std::vector<std::string>{"objectClass"}));

    // A new row left with the placeholder text disappears when editing ends.
    page->GetAttributeList()->InsertItem(1, page->GetPlaceholder());
    // Ending the edit with the placeholder unchanged is refused; the row is removed later by the
    // event loop, hence the wait below.
    EXPECT_FALSE(page->EndLabelEdit(false, 1, wxString(page->GetPlaceholder())));
    uitest::RunUntil([&] { return page->GetAttributeList()->GetItemCount() == 1; }, 5000);
    EXPECT_EQ(Rows(page->GetAttributeList()), (std::vector<std::string>{"objectClass"}));
    // A real name is accepted and replaces objectClass in row 0.
    EXPECT_TRUE(page->EndLabelEdit(false, 0, "cn"));

    // Removing the last row goes back to all attributes.
    page->GetAttributeList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // OnRemove removes the selected rows; once none are left, the page switches back to all
    // attributes.
    page->OnRemove(false);
    EXPECT_TRUE(IsOn(page, Page::kIdcAllAttributes));
    ASSERT_TRUE(sheet.ApplyPages());
    EXPECT_TRUE(profile.GetAttributes().IsEmpty());
}

TEST_F(SheetPagesTest, FailedControlsFetchIsLoggedAndGivesTheButtonsBack)
{
    testsupport::LogCapture log;
    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrProfileAdvancedCaption), nullptr, &profile);
    OpenSheet(sheet);
    CControlsPropertyPage* page = sheet.GetServerControlsPage();
    // While the fetch runs, Add stays disabled.
    EXPECT_FALSE(page->FindWindow(CControlsPropertyPage::kIdcAdd)->IsEnabled());
    // Pumped by hand for up to 60 seconds, since nothing runs the dispatcher's work otherwise.
    ASSERT_TRUE(dispatcher->PumpUntil([&] { return !page->IsFetching(); }, 60000));
    EXPECT_TRUE(page->FindWindow(CControlsPropertyPage::kIdcAdd)->IsEnabled());
    EXPECT_EQ(page->GetList()->GetItemCount(), 0);
    // Only the message's first 20 characters are matched, so whatever follows them in the log line
    // does not matter.
    const std::wstring start = LoadResourceText(ids::kStrControlsFetchFailed).substr(0, 20);
    EXPECT_EQ(log.CountContaining(start), 1);
    EXPECT_TRUE(shell.MessageBox().asked.empty()); // no message box
}

TEST_F(SheetPagesTest, AnEditEndedWithEscapeKeepsTheTypedName)
{
    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrProfileAdvancedCaption), nullptr, &profile);
    Page* page = OpenAttributesPage(sheet);
    page->SetAttributeMode(1);
    sheet.Show();
    uitest::RunFor(50);
    wxListCtrl* list = page->GetAttributeList();
    // OnAdd appends a row holding the placeholder and opens its label editor.
    page->OnAdd(false);
    wxTextCtrl* edit = list->GetEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), wxString(page->GetPlaceholder()));
    uitest::TypeInto(*edit, "sn");
    // Escape ends the edit, yet the typed name is kept rather than thrown away.
    uitest::PressKey(WXK_ESCAPE);
    uitest::RunUntil([&] { return list->GetEditControl() == nullptr && list->GetItemText(1) == "sn"; }, 5000);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"objectClass", "sn"}));

    // Escape over the untouched placeholder: the row goes.
    page->OnAdd(false);
    edit = list->GetEditControl();
    ASSERT_NE(edit, nullptr);
    // The keys go where the pointer is, without a window manager.
    uitest::ClickWithMouse(*edit);
    uitest::PressKey(WXK_ESCAPE);
    // Escape over the untouched placeholder removes the row again, leaving two.
    uitest::RunUntil([&] { return list->GetItemCount() == 2; }, 5000);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"objectClass", "sn"}));
    sheet.Hide();
}

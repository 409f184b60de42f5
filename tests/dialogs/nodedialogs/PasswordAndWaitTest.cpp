/*
 * GUI tests for the node dialogs: the password prompt, the wait popup, the conversion of resource
 * filters to wildcards, and the save-file box. Most tests register a WhenShown handler for a
 * dialog type, then call the WxNodeDialogs method that shows that dialog modally. The handler runs
 * once the dialog is on screen, types, clicks and closes it, and the test checks the call's
 * results afterwards. The handler must be registered before the call, because the call blocks
 * until the dialog ends. WaitPopupTest gives each test an owner frame, created in SetUp and
 * destroyed in TearDown.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "dialogs/passwords/CPasswordDlg.h"
#include "dialogs/sheets/CWaitDlg.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "platform/ResourceLibrary.h"
#include "widgets/CInputLanguageWnd.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using uitest::Click;
using uitest::FindTopLevel;
using uitest::Modals;
using uitest::WhenShown;

using dialogtest::DialogsFixture;

using PasswordPromptTest = DialogsFixture;

TEST_F(PasswordPromptTest, OkGivesTheTypedPasswordAndTheSaveBox)
{
    WxNodeDialogs dialogs;
    WhenShown<CPasswordDlg>([](CPasswordDlg& dialog) {
        ASSERT_NE(dialog.GetPasswordControl(), nullptr);
        ASSERT_NE(dialog.GetSaveControl(), nullptr);
        EXPECT_TRUE(dialog.GetPasswordControl()->GetValue().empty());
        EXPECT_FALSE(dialog.GetSaveControl()->GetValue());
        // Typed at the keyboard, the box ticked with the mouse.
        uitest::TypeInto(*dialog.GetPasswordControl(), "s3cret");
        uitest::ClickWithMouse(*dialog.GetSaveControl());
        // The mouse click is handled asynchronously, so the loop waits up to 3000 ms for the tick;
        // pressing OK earlier could read the box as still unticked.
        EXPECT_TRUE(uitest::RunUntil([&] { return dialog.GetSaveControl()->GetValue(); }, 3000));
        uitest::Screenshot(dialog, "password-prompt");
        Click(dialog, wxID_OK);
    });
    // The field was checked to start empty, so getting back exactly "s3cret" shows the old value
    // is replaced rather than appended to.
    std::wstring password = L"left over";
    bool save = false;
    EXPECT_TRUE(dialogs.AskPassword(password, save));
    EXPECT_EQ(password, L"s3cret");
    EXPECT_TRUE(save);

    // Text beyond ASCII comes back unchanged, and an unticked box as false.
    WhenShown<CPasswordDlg>([](CPasswordDlg& dialog) {
        uitest::TypeInto(*dialog.GetPasswordControl(), wxString::FromUTF8("pä$$wörd €"));
        Click(dialog, wxID_OK);
    });
    // The flag starts true, so the false result proves an unticked box is written out rather than
    // left alone.
    save = true;
    EXPECT_TRUE(dialogs.AskPassword(password, save));
    EXPECT_EQ(password, L"pä$$wörd €");
    EXPECT_FALSE(save);
}

TEST_F(PasswordPromptTest, CancelIsFalseAndLeavesTheAnswersAlone)
{
    WxNodeDialogs dialogs;
    WhenShown<CPasswordDlg>([](CPasswordDlg& dialog) {
        uitest::TypeInto(*dialog.GetPasswordControl(), "typed");
        uitest::ClickWithMouse(*dialog.GetSaveControl());
        EXPECT_TRUE(uitest::RunUntil([&] { return dialog.GetSaveControl()->GetValue(); }, 3000));
        Click(dialog, wxID_CANCEL);
    });
    std::wstring password = L"before";
    bool save = false;
    // Even with text typed and the box ticked, a cancel returns false and writes neither output.
    EXPECT_FALSE(dialogs.AskPassword(password, save));
    EXPECT_EQ(password, L"before");
    EXPECT_FALSE(save);

    // Closing the window is a cancel too.
    WhenShown<CPasswordDlg>([](CPasswordDlg& dialog) {
        uitest::TypeInto(*dialog.GetPasswordControl(), "typed");
        dialog.Close();
    });
    // The flag is still false from before, so only the password is checked here.
    EXPECT_FALSE(dialogs.AskPassword(password, save));
    EXPECT_EQ(password, L"before");
}

TEST_F(PasswordPromptTest, TheIndicatorBesideTheFieldFollowsTheKeyboardLayout)
{
    auto tag = std::make_shared<std::string>("en");
    // SetTagSource swaps the global layout source and returns the old one, which is restored at
    // the end; the shared string lets the test change the layout seen by the lambda.
    CInputLanguageWnd::TagSource previous = CInputLanguageWnd::SetTagSource([tag] { return *tag; });
    WxNodeDialogs dialogs;
    WhenShown<CPasswordDlg>([tag](CPasswordDlg& dialog) {
        CInputLanguageWnd* indicator = dialog.GetLanguageIndicator();
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->GetId(), 100);
        EXPECT_TRUE(indicator->IsShownOnScreen());
        // The source gives lower case, and the indicator shows it upper-cased: "en" becomes "EN".
        EXPECT_EQ(indicator->GetTag(), "EN");
        const wxRect field = dialog.GetPasswordControl()->GetScreenRect();
        const wxRect box = indicator->GetScreenRect();
        // The indicator sits to the right of the field, with a gap of under 12 pixels.
        EXPECT_GE(box.x, field.GetRight());
        EXPECT_LT(box.x - field.GetRight(), 12);
        EXPECT_GT(box.width, 8);
        EXPECT_GT(box.height, 8);

        // The layout switches while the prompt is open: the next pass of the
        // event loop shows it.
        *tag = "de";
        // Waking the idle loop lets the indicator re-read the source; RunUntil waits up to 3000
        // ms, and the check after it reports a timeout.
        wxWakeUpIdle();
        uitest::RunUntil([&] { return indicator->GetTag() == "DE"; }, 3000);
        EXPECT_EQ(indicator->GetTag(), "DE");
        Click(dialog, wxID_CANCEL);
    });
    std::wstring password;
    bool save = false;
    EXPECT_FALSE(dialogs.AskPassword(password, save));
    CInputLanguageWnd::SetTagSource(previous);
}

class WaitPopupTest : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // A fixed position and size give the centring check a known client area; RunFor lets the
        // frame appear first.
        m_owner = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(100, 80), wxSize(600, 400));
        m_owner->Show();
        uitest::RunFor(100);
    }
    void TearDown() override
    {
        // Destroy is deferred, so the event loop runs briefly to finish it before the fixture
        // tears down.
        m_owner->Destroy();
        uitest::RunFor(50);
        DialogsFixture::TearDown();
    }

    // The Escape key pressed at the popup: without a window manager the
    // keys go where the pointer is, so the pointer goes there first.
    static void PressEscape(wxWindow& window)
    {
        uitest::ClickWithMouse(window);
        uitest::PressKey(WXK_ESCAPE);
    }

    wxFrame* m_owner = nullptr;
};

TEST_F(WaitPopupTest, ModelessPopupStaysUntilItsOwnerLetsItGo)
{
    auto* popup = new CWaitDlg(m_owner, L"Waiting for the search to end ...");
    ASSERT_TRUE(popup->Create());
    // The weak reference clears when the popup is destroyed, so the test can detect deletion
    // without touching a freed pointer.
    wxWeakRef<CWaitDlg> alive(popup);
    ASSERT_NE(popup->GetTextControl(), nullptr);
    EXPECT_EQ(popup->GetTextControl()->GetLabel(), "Waiting for the search to end ...");
    popup->Show();
    uitest::RunFor(200);

    // Centred over the owner's client area.
    const wxPoint ownerOrigin = m_owner->ClientToScreen(wxPoint(0, 0));
    const wxSize ownerSize = m_owner->GetClientSize();
    const wxRect popupRect(popup->ClientToScreen(wxPoint(0, 0)), popup->GetClientSize());
    // The popup's client centre must lie within 4 pixels of the owner's. For example, a client
    // origin x of 100 and width of 600 give a centre at x 400.
    EXPECT_NEAR(popupRect.x + popupRect.width / 2, ownerOrigin.x + ownerSize.x / 2, 4);
    EXPECT_NEAR(popupRect.y + popupRect.height / 2, ownerOrigin.y + ownerSize.y / 2, 4);
    uitest::Screenshot(*popup, "wait-popup");

    // The close box or Alt+F4 (a close request) and Escape leave it open.
    EXPECT_FALSE(popup->Close());
    PressEscape(*popup);
    // Idle processing is where deferred destruction would happen, so it runs before the weak
    // reference is checked.
    wxTheApp->ProcessIdle();
    uitest::RunFor(50);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(popup->IsShown());

    // Its owner lets it close.
    popup->SetMayClose(true);
    popup->Close();
    uitest::RunUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !alive;
        },
        5000);
    EXPECT_FALSE(alive);
}

TEST_F(WaitPopupTest, ModalPopupEndsOnlyWhenItsOwnerEndsIt)
{
    // This popup lives on the stack; ShowModal blocks, and the handler runs inside its modal loop.
    CWaitDlg popup(m_owner, L"Reading the monitor entry ...");
    ASSERT_TRUE(popup.Create());
    bool stayedOpen = false;
    WhenShown<CWaitDlg>([&](CWaitDlg& shown) {
        shown.Close();
        PressEscape(shown);
        uitest::RunFor(50);
        // The state is recorded rather than asserted, because EndModal must still run to let
        // ShowModal return the code checked below.
        stayedOpen = shown.IsModal() && shown.IsShown();
        shown.EndModal(wxID_OK);
    });
    EXPECT_EQ(popup.ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
}

TEST(FileFilters, ResourceFiltersBecomeWildcards)
{
    struct Case {
        const wchar_t* filter;
        const wchar_t* wildcard;
    };
    // The "||" terminator is dropped and "*.*" becomes "*"; several patterns in one entry are
    // kept; an empty filter stays empty; a description with no pattern yields an empty wildcard.
    const Case cases[] = {
        {L"Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||",
         L"Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*"},
        {L"LDIF Files (*.ldif)|*.ldif;*.ldi||", L"LDIF Files (*.ldif)|*.ldif;*.ldi"},
        {L"", L""},
        {L"Odd|", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterToWildcard(c.filter), c.wildcard) << c.filter;

    const std::wstring wildcard = FilterToWildcard(cases[0].filter);
    // The index is that of the entry whose pattern matches the extension, ignoring case. An
    // extension with no matching entry falls back to 0.
    EXPECT_EQ(FilterIndexForExtension(wildcard, L"bin"), 1);
    EXPECT_EQ(FilterIndexForExtension(wildcard, L"TXT"), 0);
    EXPECT_EQ(FilterIndexForExtension(wildcard, L"jpg"), 0);
}

// The toolkit's file box is the desktop's own; its buttons are reached
// through the desktop library's response call.
void RespondToFileBox(wxFileDialog& dialog, int response)
{
    // Passing the response code through the desktop box presses the matching button, as a user
    // would.
    uitest::RespondToDesktopBox(dialog, response);
}
constexpr int kAccept = -3; // GTK_RESPONSE_ACCEPT
constexpr int kCancel = -6; // GTK_RESPONSE_CANCEL

using SaveFileTest = DialogsFixture;

TEST_F(SaveFileTest, ProposesTheNameAsksBeforeOverwritingAndGivesThePath)
{
    WxNodeDialogs dialogs;
    // The target is removed first so that no existing file triggers the overwrite question during
    // the test.
    const std::string target = (std::filesystem::path(testing::TempDir()) / "arb-save-file-test.bin").string();
    std::remove(target.c_str());
    WhenShown<wxFileDialog>([&](wxFileDialog& box) {
        EXPECT_TRUE(box.HasFlag(wxFD_SAVE));
        EXPECT_TRUE(box.HasFlag(wxFD_OVERWRITE_PROMPT));
        EXPECT_EQ(box.GetWildcard(), "Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*");
        // The "bin" extension selects entry 1, and the proposed file name is the default name with
        // that extension.
        EXPECT_EQ(box.GetFilterIndex(), 1);
        EXPECT_EQ(box.GetFilename(), "Smith_jpegPhoto.bin");
        // The desktop's box itself is set to ask before overwriting.
        using AsksToOverwrite = int (*)(void*);
        // The function is looked up in the already loaded GTK library; the box's handle is passed
        // to it as the chooser.
        auto asks =
            reinterpret_cast<AsksToOverwrite>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_do_overwrite_confirmation"));
        ASSERT_NE(asks, nullptr);
        EXPECT_TRUE(asks(box.GetHandle()));
        uitest::Screenshot(box, "save-file");
        box.SetPath(wxString::FromUTF8(target));
        // The event loop runs briefly so the box takes the new path before it is accepted.
        uitest::RunFor(300);
        RespondToFileBox(box, kAccept);
    });
    std::wstring path;
    ASSERT_TRUE(dialogs.ChooseSaveFile(L"bin", L"Smith_jpegPhoto",
                                       L"Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||",
                                       path));
    EXPECT_EQ(wxString(path).utf8_string(), target);

    // Cancelling returns false and leaves the path empty.
    WhenShown<wxFileDialog>([&](wxFileDialog& box) { RespondToFileBox(box, kCancel); });
    path.clear();
    EXPECT_FALSE(dialogs.ChooseSaveFile(L"txt", L"name", L"Text Files (*.txt)|*.txt||", path));
    EXPECT_TRUE(path.empty());
}

} // namespace

// The password manager and its check, driven as a person would under the
// test display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/Base64.h"
#include "base/Utf8.h"
#include "dialogcore/passwords/PasswordHash.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/passwords/CPasswordCheckDlg.h"
#include "dialogs/passwords/CPasswordManagerDlg.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/values/PasswordScheme.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/ScriptedNodeDialogs.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/CutText.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using uitest::WhenShown;

// A click on the button through the helper that refuses what a person
// could not click.
void Click(wxWindow* control, wxEventType type)
{
    // ASSERT_* return only from this helper, not from the calling test, so a null control or a
    // wrong event type fails the test but does not stop the rest of the callback. The type check
    // allows only button events, because the helper below can only press buttons.
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(type, wxEVT_BUTTON);
    // uitest::Click takes a top-level window and an id, so the control's dialog is found with
    // wxGetTopLevelParent rather than through its direct parent.
    uitest::Click(*wxGetTopLevelParent(control), control->GetId());
}

// Clicks with the mouse.
void Toggle(wxCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    // The state before the click is kept so that the wait below can tell a real flip from a box
    // that was already in the wanted state.
    const bool was = box->GetValue();
    uitest::ClickWithMouse(*box);
    // The mouse click reaches the box through the event loop, so the value is polled until it
    // flips. A box that never changes fails with "not toggled" and does not hang.
    EXPECT_TRUE(uitest::RunUntil([&] { return box->GetValue() != was; }, 20000)) << "not toggled";
}

// Selects a scheme's radio button with a real mouse click, so the dialog's own radio handlers run.
// Calling SetValue would send no event.
void Choose(CPasswordManagerDlg& dialog, int scheme)
{
    wxRadioButton* radio = dialog.GetSchemeControl(scheme);
    ASSERT_NE(radio, nullptr);
    uitest::ClickWithMouse(*radio);
    // A radio that is already chosen passes the wait at once. The salted-scheme test relies on
    // this when it chooses the same scheme a second time.
    EXPECT_TRUE(uitest::RunUntil([&] { return radio->GetValue(); }, 20000)) << "not chosen";
}

// Goes through the same button helper as a person's click, so the dialog's OK handler and its
// checks run instead of the modal loop simply ending.
void PressOk(wxDialog& dialog)
{
    uitest::Click(dialog, wxID_OK);
}

// Turns the base64 body of a hashed value back into raw bytes, so the salted test can measure
// digest plus salt. If Base64Decode returns null, the result is an empty string, which then fails
// the size checks.
std::string Decoded(const std::wstring& body)
{
    // The base64 alphabet is ASCII, so going through UTF-8 leaves the characters unchanged.
    const std::string text = WideToUtf8Text(body);
    size_t n = 0;
    unsigned char* bytes = Base64Decode(text.data(), text.size(), &n);
    std::string out = bytes ? std::string(reinterpret_cast<char*>(bytes), n) : std::string();
    // The decoded buffer is released here whether or not it was used; std::free(nullptr) does
    // nothing.
    std::free(bytes);
    return out;
}

// Builds on TempHomeTest, installs modal-dialog support and loads the default resources before
// each test. It also holds a HeadlessShell whose message box lists every question asked.
class PasswordManagerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        uitest::Modals();
        // The resources must be loaded because the tests compare message and title text against
        // LoadResourceText.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
    }

    // Runs the manager on value; action runs once it is up and must end it.
    int Run(const std::wstring& value, std::function<void(CPasswordManagerDlg&)> action, std::wstring* result)
    {
        // The field name "userPassword" is shown in the title, as the first test checks with
        // "[userPassword]".
        CPasswordManagerDlg dialog(value, "userPassword", nullptr);
        // The callback is registered before ShowModal because ShowModal blocks. The callback runs
        // inside the modal loop and must end it with OK or EndModal, or this call never returns.
        WhenShown<CPasswordManagerDlg>(action);
        const int rc = dialog.ShowModal();
        // The result is read whatever the return code. CancelGivesNoResult relies on a cancelled
        // dialog giving an empty string here.
        if (result)
            *result = dialog.GetResult();
        return rc;
    }

    // MessageBox().asked lists each message box, in order, with its text and style. Tests count
    // the entries to prove that a box was or was not shown.
    platform::HeadlessShell shell;
};

TEST_F(PasswordManagerTest, AClearValueFillsBothEditsAndShowsItsShaFormAtOnce)
{
    std::wstring result;
    const int rc = Run(
        L"password",
        [](CPasswordManagerDlg& dialog) {
            // A clear-text value is taken as a password: both edits get it, hashing is on with SHA
            // chosen, and the read-only hashed field already holds the SHA form before any typing.
            EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Password Manager [userPassword]"));
            EXPECT_EQ(dialog.GetPasswordControl()->GetValue(), "password");
            EXPECT_EQ(dialog.GetConfirmControl()->GetValue(), "password");
            EXPECT_TRUE(dialog.GetHashControl()->GetValue());
            EXPECT_TRUE(dialog.GetSchemeControl(kSchemeSHA)->GetValue());
            // The SHA form is unsalted, so the same password always gives this exact string. That
            // is what lets the result be compared literally.
            EXPECT_EQ(dialog.GetHashedValue(), L"{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=");
            EXPECT_FALSE(dialog.GetHashedControl()->IsEditable());
            uitest::Screenshot(dialog, "password-manager-clear");
            PressOk(dialog);
        },
        &result);
    EXPECT_EQ(rc, wxID_OK);
    // OK returns the hashed form, not the clear password.
    EXPECT_EQ(result, L"{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=");
}

TEST_F(PasswordManagerTest, HashedValuesShowTheirSchemeAndAPrivateOneIsKept)
{
    struct Case {
        std::wstring value;
        int radio;
    };
    // The lower-case "{smd5}" case shows that the prefix is matched regardless of case. The
    // "{X-PRIVATE}" value has no radio of its own, so SHA stays chosen while the value itself
    // passes through unchanged.
    const Case cases[] = {
        {L"{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==", kSchemeSSHA},
        {L"{smd5}/b3zQZ//mL2wJBOQ9iqds3NhbHRzYWx0", kSchemeSMD5},
        {L"{CRYPT}abJnggxhB/yWI", kSchemeCrypt},
        {L"{X-PRIVATE}whatever", kSchemeSHA},
    };
    for (const Case& c : cases) {
        std::wstring result;
        const int rc = Run(
            c.value,
            [&](CPasswordManagerDlg& dialog) {
                // An already hashed value is shown as it is and leaves the password edit empty;
                // its prefix picks the radio.
                EXPECT_EQ(dialog.GetHashedValue(), c.value);
                EXPECT_TRUE(dialog.GetPasswordControl()->IsEmpty());
                EXPECT_TRUE(dialog.GetSchemeControl(c.radio)->GetValue()) << WideToUtf8Text(c.value);
                PressOk(dialog);
            },
            &result);
        EXPECT_EQ(rc, wxID_OK);
        EXPECT_EQ(result, c.value);
    }
    // None of the four values raises a message box, not even the private one.
    EXPECT_TRUE(shell.MessageBox().asked.empty());
}

TEST_F(PasswordManagerTest, ADifferingConfirmationEmptiesBothUnlessAnExistingValueIsUsed)
{
    std::wstring result;
    const int rc = Run(
        std::wstring(),
        [this](CPasswordManagerDlg& dialog) {
            uitest::TypeInto(*dialog.GetPasswordControl(), "one");
            uitest::TypeInto(*dialog.GetConfirmControl(), "two");
            // Typing into the password edit already produces a hashed value, before the
            // confirmation is compared.
            EXPECT_FALSE(dialog.GetHashedValue().empty());
            PressOk(dialog);
            // OK with differing edits shows exactly one message box and keeps the dialog open.
            ASSERT_EQ(shell.MessageBox().asked.size(), 1u);
            EXPECT_EQ(shell.MessageBox().asked[0].text, LoadResourceText(ids::kStrConfirmationDiffers));
            // The style is compared only through the 0xF0 mask, so the check holds whatever other
            // style bits are set.
            EXPECT_EQ(shell.MessageBox().asked[0].style & 0xF0, 0x30u);
            EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
            // Both edits and the hashed value are cleared, so the person starts the password over.
            EXPECT_TRUE(dialog.GetPasswordControl()->IsEmpty());
            EXPECT_TRUE(dialog.GetConfirmControl()->IsEmpty());
            EXPECT_TRUE(dialog.GetHashedValue().empty());
            // With an existing value the confirmation does not count.
            uitest::TypeInto(*dialog.GetPasswordControl(), "one");
            uitest::TypeInto(*dialog.GetConfirmControl(), "two");
            // Turning on the existing-value box makes the hashed field editable and disables the
            // password edit and the scheme radios. From then on the differing edits no longer
            // count.
            Toggle(dialog.GetExistingControl());
            EXPECT_TRUE(dialog.GetHashedControl()->IsEditable());
            EXPECT_FALSE(dialog.GetPasswordControl()->IsEnabled());
            EXPECT_FALSE(dialog.GetSchemeControl(kSchemeMD5)->IsEnabled());
            // A value typed here must carry a scheme prefix; this one does, so OK takes it as the
            // result.
            uitest::TypeInto(*dialog.GetHashedControl(), "{MD5}X03MO1qnZdYdgyfeuILPmQ==");
            PressOk(dialog);
        },
        &result);
    EXPECT_EQ(rc, wxID_OK);
    EXPECT_EQ(result, L"{MD5}X03MO1qnZdYdgyfeuILPmQ==");
    // The count is still one, so the second OK asked nothing.
    EXPECT_EQ(shell.MessageBox().asked.size(), 1u);
}

TEST_F(PasswordManagerTest, AValueWithoutAPrefixIsRefusedWithTheFocusOnIt)
{
    const int rc = Run(
        std::wstring(),
        [this](CPasswordManagerDlg& dialog) {
            // The hashed field takes typing only while the existing-value box is on.
            Toggle(dialog.GetExistingControl());
            uitest::TypeInto(*dialog.GetHashedControl(), "no scheme here");
            PressOk(dialog);
            ASSERT_EQ(shell.MessageBox().asked.size(), 1u);
            EXPECT_EQ(shell.MessageBox().asked[0].text,
                      LoadResourceText(ids::kStrNoScheme) + LoadResourceText(ids::kStrNoSchemeHelp));
            EXPECT_EQ(shell.MessageBox().asked[0].style & 0xF0, 0x10u);
            EXPECT_TRUE(dialog.IsModal());
            long from = 0, to = 0;
            // After the refusal the whole hashed text is selected, from 0 to the last position,
            // ready to be typed over.
            dialog.GetHashedControl()->GetSelection(&from, &to);
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, dialog.GetHashedControl()->GetLastPosition());
            // The dialog is ended by hand because OK keeps refusing the value.
            dialog.EndModal(wxID_CANCEL);
        },
        nullptr);
    EXPECT_EQ(rc, wxID_CANCEL);
}

TEST_F(PasswordManagerTest, EveryChangeOfTheSaltedSchemesDrawsANewSalt)
{
    Run(
        std::wstring(),
        [](CPasswordManagerDlg& dialog) {
            // Every hashed value from both schemes goes into one set, so a failed insert means a
            // salt repeated.
            std::set<std::wstring> seen;
            for (int scheme : {kSchemeSSHA, kSchemeSMD5}) {
                Choose(dialog, scheme);
                std::wstring typed;
                for (wchar_t c : std::wstring(L"secret")) {
                    typed.push_back(c);
                    // typed grows by one character each pass ("s", "se", … "secret"), and the hash
                    // is verified against it. Each pass therefore sets the edit to the longer
                    // prefix, and each change rehashes.
                    uitest::TypeInto(*dialog.GetPasswordControl(), wxString(typed));
                    const std::wstring value = dialog.GetHashedValue();
                    EXPECT_EQ(GetPasswordScheme(value), scheme);
                    EXPECT_TRUE(seen.insert(value).second) << "the same salt twice";
                    // A SHA-1 digest is 20 bytes and an MD5 digest 16. Whatever follows the digest
                    // in the decoded body is salt.
                    const size_t digest = scheme == kSchemeSSHA ? 20 : 16;
                    // substr(6) drops the six-character prefix, "{SSHA}" or "{SMD5}", and leaves
                    // the base64 body.
                    const std::string bytes = Decoded(value.substr(6));
                    // For SSHA the decoded body must be 28 to 61 bytes, so the salt is 8 to 41
                    // bytes long.
                    EXPECT_GE(bytes.size(), digest + 8);
                    EXPECT_LE(bytes.size(), digest + 41);
                    // The newly drawn value must verify against the typed password under the same
                    // scheme.
                    EXPECT_TRUE(CheckPasswordHash(typed, scheme, value));
                }
                // Choosing the scheme again makes a new one too.
                const std::wstring before = dialog.GetHashedValue();
                Choose(dialog, scheme);
                // Choosing the scheme that is already chosen still draws a new salt.
                EXPECT_NE(dialog.GetHashedValue(), before);
            }
            Choose(dialog, kSchemeCrypt);
            const std::wstring crypt = dialog.GetHashedValue();
            // The 20 characters are 7 for "{CRYPT}" plus 13 for the crypt string.
            EXPECT_EQ(crypt.size(), 7u + 13u);
            // Hash mode off: no hashed value, the scheme choice is off, the password itself is the result.
            Toggle(dialog.GetHashControl());
            EXPECT_TRUE(dialog.GetHashedValue().empty());
            EXPECT_FALSE(dialog.GetSchemeControl(kSchemeSHA)->IsEnabled());
            EXPECT_FALSE(dialog.GetExistingControl()->IsEnabled());
            EXPECT_FALSE(dialog.GetCheckButton()->IsEnabled());
            // Only the confirmation is typed, because the password edit still holds "secret" from
            // the loop; the two edits agree when OK is pressed.
            uitest::TypeInto(*dialog.GetConfirmControl(), "secret");
            PressOk(dialog);
        },
        nullptr);
}

TEST_F(PasswordManagerTest, TheCheckShowsEachVerdictAndForgetsItOnEveryChange)
{
    Run(
        L"{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==",
        [](CPasswordManagerDlg& dialog) {
            // Registered before the check button is clicked, since the check dialog runs its own
            // modal loop inside that click.
            WhenShown<CPasswordCheckDlg>([](CPasswordCheckDlg& check) {
                // The title names the scheme through its resource string, not through the value's
                // prefix.
                EXPECT_EQ(check.GetTitle(), "Check Password [" + wxString(LoadResourceText(ids::kStrSchemeSSHA)) + "]");
                uitest::TypeInto(*check.GetPasswordControl(), "password");
                PressOk(check);
                EXPECT_EQ(check.GetVerdictControl()->GetLabel(), wxString(LoadResourceText(ids::kStrPasswordMatch)));
                EXPECT_TRUE(uitest::ShowsWhole(*check.GetVerdictControl()));
                // OK in the check dialog shows a verdict and leaves the dialog open.
                EXPECT_TRUE(check.IsModal()) << "OK checks, it does not close";
                uitest::Screenshot(check, "password-check-match");
                // Any edit of the password clears the verdict at once, before OK is pressed again.
                uitest::TypeInto(*check.GetPasswordControl(), "passwort");
                EXPECT_TRUE(check.GetVerdictControl()->GetLabel().empty());
                PressOk(check);
                EXPECT_EQ(check.GetVerdictControl()->GetLabel(), wxString(LoadResourceText(ids::kStrPasswordMismatch)));
                EXPECT_TRUE(uitest::ShowsWhole(*check.GetVerdictControl()));
                check.EndModal(wxID_CANCEL);
            });
            // The click returns only after the nested check dialog has ended.
            Click(dialog.GetCheckButton(), wxEVT_BUTTON);
            dialog.EndModal(wxID_CANCEL);
        },
        nullptr);
    // Against a {CRYPT} value, the manager opened on it (the value field takes
    // no typing in this mode): its radio button is chosen, the check uses
    // the value's own salt.
    Run(
        L"{CRYPT}abJnggxhB/yWI",
        [](CPasswordManagerDlg& dialog) {
            EXPECT_TRUE(dialog.GetSchemeControl(kSchemeCrypt)->GetValue());
            WhenShown<CPasswordCheckDlg>([](CPasswordCheckDlg& check) {
                EXPECT_EQ(check.GetTitle(),
                          "Check Password [" + wxString(LoadResourceText(ids::kStrSchemeCrypt)) + "]");
                // Only the password is typed; the crypt value itself is never edited.
                uitest::TypeInto(*check.GetPasswordControl(), "password");
                PressOk(check);
                EXPECT_EQ(check.GetVerdictControl()->GetLabel(), wxString(LoadResourceText(ids::kStrPasswordMatch)));
                check.EndModal(wxID_CANCEL);
            });
            Click(dialog.GetCheckButton(), wxEVT_BUTTON);
            dialog.EndModal(wxID_CANCEL);
        },
        nullptr);
}

TEST_F(PasswordManagerTest, AnUnknownSchemeWarnsBeforeTheCheck)
{
    // For this test, node dialogs are replaced by a scripted set: each question takes the next
    // queued answer from checkAnswers and is listed, by its text, in checkBoxes.
    ScriptedNodeDialogsScope scripted;
    ScriptedNodeDialogs& questions = scripted.Dialogs();
    Run(
        L"{X-PRIVATE}secret",
        [&](CPasswordManagerDlg& dialog) {
            // With the existing-value box on, the scheme is read from the value, so the private
            // prefix gives kSchemePrivate.
            Toggle(dialog.GetExistingControl());
            EXPECT_EQ(dialog.GetCurrentScheme(), kSchemePrivate);
            // No: the check does not open.
            questions.checkAnswers.push_back(platform::kIdNo);
            Click(dialog.GetCheckButton(), wxEVT_BUTTON);
            ASSERT_EQ(questions.checkBoxes.size(), 1u);
            EXPECT_EQ(questions.checkBoxes[0].first, LoadResourceText(ids::kStrUnknownScheme));
            // After No, no check dialog is open.
            EXPECT_EQ(uitest::FindTopLevel<CPasswordCheckDlg>(), nullptr);
            // Yes: it opens, under the unknown scheme's name, and nothing matches.
            questions.checkAnswers.push_back(platform::kIdYes);
            bool opened = false;
            WhenShown<CPasswordCheckDlg>([&opened](CPasswordCheckDlg& check) {
                opened = true;
                EXPECT_EQ(check.GetTitle(),
                          "Check Password [" + wxString(LoadResourceText(ids::kStrSchemeUnknown)) + "]");
                uitest::TypeInto(*check.GetPasswordControl(), "secret");
                PressOk(check);
                // Even the text that follows the prefix gives a mismatch under the unknown scheme.
                EXPECT_EQ(check.GetVerdictControl()->GetLabel(), wxString(LoadResourceText(ids::kStrPasswordMismatch)));
                EXPECT_TRUE(uitest::ShowsWhole(*check.GetVerdictControl()));
                check.EndModal(wxID_CANCEL);
            });
            Click(dialog.GetCheckButton(), wxEVT_BUTTON);
            // Two questions in all: the Yes click asked once more.
            EXPECT_EQ(questions.checkBoxes.size(), 2u);
            EXPECT_TRUE(opened);
            // A known scheme asks nothing.
            Toggle(dialog.GetExistingControl());
            WhenShown<CPasswordCheckDlg>([](CPasswordCheckDlg& check) { check.EndModal(wxID_CANCEL); });
            Click(dialog.GetCheckButton(), wxEVT_BUTTON);
            EXPECT_EQ(questions.checkBoxes.size(), 2u);
            dialog.EndModal(wxID_CANCEL);
        },
        nullptr);
}

TEST_F(PasswordManagerTest, CancelGivesNoResult)
{
    std::wstring result = L"unchanged";
    const int rc = Run(
        L"password",
        [](CPasswordManagerDlg& dialog) {
            uitest::TypeInto(*dialog.GetPasswordControl(), "other");
            dialog.EndModal(wxID_CANCEL);
        },
        &result);
    EXPECT_EQ(rc, wxID_CANCEL);
    // The result started as "unchanged" and is now empty, so Cancel overwrote it even though the
    // dialog opened on a value and an edit changed it.
    EXPECT_TRUE(result.empty());
}

} // namespace

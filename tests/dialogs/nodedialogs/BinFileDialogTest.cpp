// The binary value file dialog on the desktop's file box: its save and load
// forms, which line-limit controls each enables, the limits it refuses (the
// box stays, the focus goes back to the limit) and what it hands back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "dialogs/nodes/CBinFileDialog.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "ids/StringIds.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/UiResources.h"

namespace {

using uitest::WhenShown;

constexpr int kAccept = -3; // GTK_RESPONSE_ACCEPT
constexpr int kCancel = -6; // GTK_RESPONSE_CANCEL

const std::wstring kFilter = L"Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||";

// Clicks with the mouse on the panel's controls.
void Choose(wxRadioButton* button)
{
    ASSERT_NE(button, nullptr);
    uitest::ClickWithMouse(*button);
    EXPECT_TRUE(uitest::RunUntil([&] { return button->GetValue(); }, 3000)) << "not chosen";
}

void Check(wxCheckBox* box, bool on)
{
    ASSERT_NE(box, nullptr);
    if (box->GetValue() != on)
        uitest::ClickWithMouse(*box);
    EXPECT_TRUE(uitest::RunUntil([&] { return box->GetValue() == on; }, 3000)) << "not ticked";
}

// What the panel enables, as (check box, limit edit, spin).
std::vector<bool> Enabled(CBinFileDialog& dialog)
{
    return {dialog.LimitCheck()->IsEnabled(), dialog.LimitEdit()->IsEnabled(), dialog.LimitSpin()->IsEnabled()};
}

// The desktop box's Save button, as the box answers it.
void PressOk(CBinFileDialog& dialog)
{
    uitest::RespondToDesktopBox(dialog, kAccept);
}

class BinFileDialogTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        uitest::Modals();
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
    }

    platform::HeadlessShell shell;
    // A folder of the test's own for the box to list: one that other
    // processes fill and empty meanwhile has aborted the desktop's box.
    testsupport::TempFolder m_folder;
};

TEST_F(BinFileDialogTest, TheSaveFormEnablesTheLimitForBase64AndRefusesBadLimits)
{
    WxNodeDialogs dialogs;
    const std::string target = (std::filesystem::path(m_folder.Path()) / "arb-bin-file-test.b64").string();
    WhenShown<CBinFileDialog>([&](CBinFileDialog& dialog) {
        EXPECT_EQ(dialog.GetForm(), binfile::Form::Save);
        EXPECT_EQ(dialog.GetMessage(), ui::ResourceString(ids::kStrBinFileSaveTitle));
        EXPECT_TRUE(dialog.HasFlag(wxFD_SAVE));
        EXPECT_TRUE(dialog.HasFlag(wxFD_OVERWRITE_PROMPT));
        EXPECT_EQ(dialog.GetFilename(), "Smith_jpegPhoto.bin");
        EXPECT_EQ(dialog.GetFilterIndex(), 1);
        ASSERT_NE(dialog.GetExtraControl(), nullptr);
        ASSERT_NE(dialog.LimitEdit(), nullptr);
        ASSERT_NE(dialog.GetExtraControl()->FindWindow(kIdcBinFileLine), nullptr);
        // The frame line stretches with the panel and ends 16 pixels before its right edge.
        const wxRect line = dialog.GetExtraControl()->FindWindow(kIdcBinFileLine)->GetRect();
        EXPECT_EQ(dialog.GetExtraControl()->GetClientSize().x - line.GetRight() - 1, 16);
        EXPECT_GT(line.width, dialog.GetExtraControl()->GetClientSize().x / 2);
        // Raw bytes first: nothing of the limit is enabled, the box is on.
        EXPECT_TRUE(dialog.RawButton()->GetValue());
        EXPECT_TRUE(dialog.LimitCheck()->GetValue());
        EXPECT_EQ(dialog.LimitEdit()->GetValue(), "76");
        EXPECT_EQ(dialog.LimitSpin()->GetMin(), 1);
        EXPECT_EQ(dialog.LimitSpin()->GetMax(), 32767);
        EXPECT_EQ(dialog.LimitSpin()->GetValue(), 76);
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(dialog.IsLimitOn());

        Choose(dialog.Base64Button());
        EXPECT_EQ(dialog.GetFormat(), binfile::kBase64Text);
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, true, true}));
        EXPECT_TRUE(dialog.IsLimitOn());
        Check(dialog.LimitCheck(), false);
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(dialog.IsLimitOn());
        Check(dialog.LimitCheck(), true);
        // Back to raw with the box still on: the limit is off.
        Choose(dialog.RawButton());
        EXPECT_FALSE(dialog.IsLimitOn());
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false}));
        Choose(dialog.Base64Button());

        for (const char* bad : {"0", "-1", "", "abc", "32768", "7x"}) {
            SCOPED_TRACE(bad);
            shell.MessageBox().asked.clear();
            uitest::TypeInto(*dialog.LimitEdit(), bad);
            PressOk(dialog);
            // The box looks at the file name first, in the background.
            uitest::RunUntil([&] { return !shell.MessageBox().asked.empty() || !dialog.IsModal(); }, 5000);
            EXPECT_TRUE(dialog.IsModal()) << "the box stays";
            ASSERT_EQ(shell.MessageBox().asked.size(), 1u);
            EXPECT_NE(shell.MessageBox().asked[0].text.find(L"32767"), std::wstring::npos);
            EXPECT_EQ(wxWindow::FindFocus(), dialog.LimitEdit()) << "the focus goes back to the limit";
        }
        shell.MessageBox().asked.clear();
        uitest::TypeInto(*dialog.LimitEdit(), "64");
        EXPECT_EQ(dialog.LimitSpin()->GetValue(), 64);
        uitest::DesktopBoxScreenshot(dialog, "binary-save", "dialogs");
        dialog.SetPath(wxString::FromUTF8(target));
        uitest::RunFor(200);
        uitest::RespondToDesktopBox(dialog, kAccept);
    });
    BinaryFileChoice choice;
    ASSERT_TRUE(dialogs.ChooseBinaryFile(L"bin", L"Smith_jpegPhoto", kFilter, choice));
    EXPECT_EQ(wxString(choice.path).utf8_string(), target);
    EXPECT_TRUE(choice.base64);
    EXPECT_TRUE(choice.limitOn);
    EXPECT_EQ(choice.limit, 64);
    EXPECT_TRUE(shell.MessageBox().asked.empty());
}

TEST_F(BinFileDialogTest, TheLoadFormAsksForAnExistingFileAndNeverALimit)
{
    WxNodeDialogs dialogs;
    const std::string source = (std::filesystem::path(m_folder.Path()) / "arb-bin-load-test.b64").string();
    {
        std::ofstream(source) << "QUJD\n";
    }
    WhenShown<CBinFileDialog>([&](CBinFileDialog& dialog) {
        EXPECT_EQ(dialog.GetForm(), binfile::Form::Load);
        EXPECT_EQ(dialog.GetMessage(), ui::ResourceString(ids::kStrBinFileLoadTitle));
        EXPECT_TRUE(dialog.HasFlag(wxFD_OPEN));
        EXPECT_TRUE(dialog.HasFlag(wxFD_FILE_MUST_EXIST));
        EXPECT_EQ(dialog.GetWildcard(), "Text Files (*.txt)|*.txt|Binary Files (*.bin)|*.bin|All Files (*.*)|*");
        ASSERT_NE(dialog.LimitEdit(), nullptr);
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false}));
        Choose(dialog.Base64Button());
        EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(dialog.IsLimitOn());
        uitest::DesktopBoxScreenshot(dialog, "binary-load", "dialogs");
        dialog.SetPath(wxString::FromUTF8(source));
        uitest::RunFor(200);
        uitest::RespondToDesktopBox(dialog, kAccept);
    });
    BinaryFileChoice choice;
    ASSERT_TRUE(dialogs.ChooseBinaryLoadFile(choice));
    EXPECT_EQ(wxString(choice.path).utf8_string(), source);
    EXPECT_TRUE(choice.base64);
    EXPECT_FALSE(choice.limitOn);

    WhenShown<CBinFileDialog>([](CBinFileDialog& dialog) { uitest::RespondToDesktopBox(dialog, kCancel); });
    EXPECT_FALSE(dialogs.ChooseBinaryLoadFile(choice));
}

// The load form lists the files of the kind chosen below it: every file for
// raw bytes (a picture has any extension), text files for base64, as the
// desktop's box shows its filter while the kind is clicked to and fro.
TEST_F(BinFileDialogTest, TheLoadFormsFilterFollowsTheChosenKind)
{
    WxNodeDialogs dialogs;
    const std::string picture = (std::filesystem::path(m_folder.Path()) / "portrait.png").string();
    {
        std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    }
    const int kText = 0;
    const int kAll = 2;
    std::vector<int> shown;
    WhenShown<CBinFileDialog>([&](CBinFileDialog& dialog) {
        ASSERT_NE(dialog.RawButton(), nullptr);
        uitest::RunFor(200);
        EXPECT_TRUE(dialog.RawButton()->GetValue());
        shown.push_back(dialog.GetFilterIndex());
        Choose(dialog.Base64Button());
        uitest::RunFor(100);
        shown.push_back(dialog.GetFilterIndex());
        Choose(dialog.RawButton());
        uitest::RunFor(100);
        shown.push_back(dialog.GetFilterIndex());
        uitest::DesktopBoxScreenshot(dialog, "binary-load-raw", "dialogs");
        dialog.SetPath(wxString::FromUTF8(picture));
        uitest::RunFor(200);
        uitest::RespondToDesktopBox(dialog, kAccept);
    });
    BinaryFileChoice choice;
    ASSERT_TRUE(dialogs.ChooseBinaryLoadFile(choice));
    EXPECT_EQ(shown, (std::vector<int>{kAll, kText, kAll}));
    EXPECT_EQ(wxString(choice.path).utf8_string(), picture);
    EXPECT_FALSE(choice.base64);
}

} // namespace

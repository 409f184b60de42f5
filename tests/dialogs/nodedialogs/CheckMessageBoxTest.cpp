/*
 * Drives the check message box through ShowCheckMessageBox and WxNodeDialogs::ShowCheckMessageBox.
 * Each box is answered from a CallAfter queued before the blocking call, which then runs inside
 * the box's modal loop. The tests check the button code returned and what ReadRememberedAnswer
 * gives for each confirmation number after ticked and unticked answers. They also check that a
 * remembered answer is replayed without any box, and that a stored value the box has no button for
 * makes it ask again. A window-manager variant ends boxes with Escape, Alt+F4 and the close box,
 * then reads the stored answers in a fresh process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "ids/StringIds.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/RememberedAnswers.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "platform/ResourceText.h"

namespace {

class CheckMessageBoxTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The box's texts and the "do not ask again" label come from the resource library, so the
        // test stops if it cannot load.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
    }

    // While the box runs: tick the check box when asked, take a picture,
    // then click the button with the control id.
    void AnswerNextBox(int buttonId, bool tick, const char* screenshot)
    {
        // AnswerNextBox returns before the box exists, so the lambda copies buttonId, tick and
        // screenshot by value. It runs from the box's event loop, once its controls can be found
        // by id.
        wxTheApp->CallAfter([=] {
            auto* check = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(kIdcCheck));
            auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowById(buttonId));
            ASSERT_TRUE(check && button);
            if (tick) {
                // The tick is made with the mouse and waited for, so the box's own check-box
                // handling records it before the button is clicked.
                uitest::ClickWithMouse(*check);
                EXPECT_TRUE(uitest::RunUntil([&] { return check->GetValue(); }, 3000)) << "not ticked";
            }
            if (screenshot)
                uitest::Screenshot(*wxGetTopLevelParent(button), screenshot);
            // Clicking the button ends the box; ShowCheckMessageBox then returns that button's
            // code.
            uitest::Click(*wxGetTopLevelParent(button), buttonId);
        });
    }
};

TEST_F(CheckMessageBoxTest, TickedAnswerIsRememberedAndReplayedWithoutTheBox)
{
    AnswerNextBox(kIdcSecond, true, "check-message-box");
    // kIdcSecond answers kIdNo, and the ticked box stores a value under confirmation 2.
    EXPECT_EQ(ShowCheckMessageBox(L"Do you want to copy the entry?\nIts children are copied too.", L"",
                                  kSetYesNo | 0x20, 2, nullptr),
              kIdNo);
    // The stored value for confirmation 2 reads back as 2.
    EXPECT_EQ(ReadRememberedAnswer(2), 2);
    // Replayed: no box comes up (nothing would answer it).
    EXPECT_EQ(ShowCheckMessageBox(L"Do you want to copy the entry?", L"", kSetYesNo | 0x20, 2, nullptr), kIdNo);

    // Without the tick nothing is remembered.
    AnswerNextBox(kIdcFirst, false, nullptr);
    // Unticked, the first button's kIdOk is returned and confirmation 4 reads -1, meaning nothing
    // stored.
    EXPECT_EQ(ShowCheckMessageBox(L"Really?", L"Caption", kSetOkCancel, 4, nullptr), kIdOk);
    EXPECT_EQ(ReadRememberedAnswer(4), -1);
}

TEST_F(CheckMessageBoxTest, ARememberedButtonTheBoxLacksAsksAgain)
{
    // Confirmation 7 is stored as 3 before any box is shown.
    RememberAnswer(7, 3);
    AnswerNextBox(kIdcFirst, false, nullptr);
    // The yes/no box does not replay the stored 3; it comes up and is answered with its first
    // button, kIdYes.
    EXPECT_EQ(ShowCheckMessageBox(L"Delete the value?", L"", kSetYesNo, 7, nullptr), kIdYes);
    // No answer is queued for this call, so kIdCancel can only come from replaying the stored 3,
    // which the yes/no/cancel box accepts.
    EXPECT_EQ(ShowCheckMessageBox(L"Delete the values?", L"", kSetYesNoCancel, 7, nullptr), kIdCancel);
}


// The copy job's question comes with a second text: it is part of the
// message, below the question; the title stays the program's name.
TEST_F(CheckMessageBoxTest, ANodesQuestionShowsItsDetailBelowTheTextUnderTheProgramsName)
{
    const std::wstring question = LoadResourceText(ids::kStrCopyGoOn);
    const std::wstring detail = LoadResourceText(ids::kStrCopyGoOnDetail);
    ASSERT_FALSE(question.empty());
    ASSERT_FALSE(detail.empty());
    wxString title, message, checkText;
    // Captures by reference are safe here: the handler runs during the blocking
    // ShowCheckMessageBox call below, while these locals still exist.
    wxTheApp->CallAfter([&] {
        auto* check = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(kIdcCheck));
        auto* text = wxWindow::FindWindowById(kIdcMessage);
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowById(kIdcSecond));
        ASSERT_TRUE(check && text && button);
        auto* box = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(button));
        ASSERT_TRUE(box);
        title = box->GetTitle();
        message = text->GetLabel();
        checkText = check->GetLabel();
        uitest::Screenshot(*box, "copy-go-on-question");
        uitest::Click(*box, kIdcSecond);
    });
    WxNodeDialogs dialogs;
    // The resource id kStrCopyGoOn serves as the confirmation number. The second button gives
    // kIdNo.
    EXPECT_EQ(dialogs.ShowCheckMessageBox(question, detail, ids::kStrCopyGoOn, kSetYesNo | 0x30), kIdNo);
    EXPECT_EQ(title, wxTheApp->GetAppDisplayName());
    EXPECT_NE(title, wxString(detail));
    // The detail joins the question after one blank line in the message text, instead of becoming
    // the title.
    EXPECT_EQ(message, wxString(question + L"\n\n" + detail));
    EXPECT_EQ(checkText, wxString(LoadResourceText(ids::kStrDoNotAskAgain)));

    // Without a detail the message is the text alone.
    AnswerNextBox(kIdcFirst, false, nullptr);
    // An empty detail leaves the message as the question alone; the first button gives kIdYes.
    EXPECT_EQ(dialogs.ShowCheckMessageBox(question, L"", 558, kSetYesNo | 0x30), kIdYes);
}

// Under a window manager, as a person ends a box that has no Cancel
// button: Escape, Alt+F4 and a click on the close box each give the
// cancel code, and the ticked check box remembers nothing, as a program
// started anew reads the settings.
class CheckMessageBoxWindowTest : public CheckMessageBoxTest {
protected:
    void SetUp() override
    {
        CheckMessageBoxTest::SetUp();
        // The keys and close-box clicks below need a real window manager, so the test stops when
        // none comes up.
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
};

// Not run in the suite: the fresh process the test below starts.
TEST(RememberedAnswersReader, DISABLED_PrintsTheRememberedAnswers)
{
    // Prints one tab-separated "answer", number, value line for each of confirmations 1 to 12. The
    // window test runs this in a fresh process and parses the lines.
    for (int confirmation = 1; confirmation <= 12; ++confirmation)
        printf("answer\t%d\t%d\n", confirmation, ReadRememberedAnswer(confirmation));
    // Flushed so the parent process sees every line even if this process ends abruptly.
    fflush(stdout);
}

TEST_F(CheckMessageBoxWindowTest, EscapeAndTheCloseBoxCancelABoxWithoutCancelAndRememberNothing)
{
    enum class End { Escape, AltF4, CloseBox, Yes };
    const struct {
        const char* what;
        End end;
        uint32_t style;
        int confirmation;
        int result;
    } cases[] = {
        {"Escape on Yes/No", End::Escape, kSetYesNo | 0x20, 5, kIdCancel},
        {"Escape on OK", End::Escape, kSetOk | 0x30, 6, kIdCancel},
        {"Alt+F4 on Yes/No", End::AltF4, kSetYesNo | 0x30, 7, kIdCancel},
        {"the close box on Yes/No", End::CloseBox, kSetYesNo, 8, kIdCancel},
        {"Escape on Yes/No/Cancel", End::Escape, kSetYesNoCancel, 9, kIdCancel},
        // What the reader below must see when an answer is remembered.
        {"Yes, ticked", End::Yes, kSetYesNo | 0x20, 10, kIdYes},
    };
    // Each case gets its own confirmation number, so one case's stored answer cannot be replayed
    // in another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ended = false;
        wxTheApp->CallAfter([&] {
            auto* check = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(kIdcCheck));
            ASSERT_NE(check, nullptr);
            auto* box = dynamic_cast<wxDialog*>(wxGetTopLevelParent(check));
            ASSERT_NE(box, nullptr);
            // Real key and mouse events go to the active window, so the box is raised and waited
            // for until it is active and mapped.
            box->Raise();
            ASSERT_TRUE(uitest::RunUntil([&] { return box->IsActive() && uitest::IsMapped(*box); }, 10000))
                << "the box did not come up";
            uitest::RunFor(200);
            // The box is ticked before it ends, so any ending that counted as an answer would be
            // remembered.
            uitest::ClickWithMouse(*check);
            EXPECT_TRUE(uitest::RunUntil([&] { return check->GetValue(); }, 3000)) << "not ticked";
            switch (c.end) {
            case End::Escape: uitest::PressKey(WXK_ESCAPE); break;
            case End::AltF4: uitest::PressKey(WXK_F4, wxMOD_ALT); break;
            case End::CloseBox: {
                // The rightmost button of the caption the manager draws.
                const wxRect frame = uitest::ManagerFrameOnScreen(*box);
                const wxPoint inside = box->ClientToScreen(wxPoint(0, 0));
                // The caption height is the gap between the frame's top and the client area's top.
                // For example, frame.y 100 and client top 130 give 30. The pointer then goes 15 px
                // in from the frame's right edge, at y 115.
                const int caption = inside.y - frame.y;
                ASSERT_GT(caption, 8) << "no caption drawn";
                uitest::Screenshot(*box, "check-message-box-before-close-box");
                wxUIActionSimulator mouse;
                mouse.MouseMove(frame.GetRight() - caption / 2, frame.y + caption / 2);
                uitest::RunFor(100);
                mouse.MouseClick();
                break;
            }
            case End::Yes: uitest::ClickWithMouse(*box->FindWindow(kIdcFirst)); break;
            }
            // If the box is still modal after 3 s, it is ended with wxID_ABORT so the loop goes
            // on. ended stays false and the check below fails.
            ended = uitest::RunUntil([&] { return !box->IsModal(); }, 3000);
            if (box->IsModal())
                box->EndModal(wxID_ABORT);
        });
        // Every case that ends without a button click must return kIdCancel, whatever buttons the
        // style gives.
        EXPECT_EQ(ShowCheckMessageBox(L"Go on without a base DN?", L"", c.style, c.confirmation, nullptr), c.result);
        EXPECT_TRUE(ended) << "the box stayed open";
    }

    std::vector<std::string> remembered;
    for (const std::string& line :
         testsupport::LinesOfFreshProcess("RememberedAnswersReader.DISABLED_PrintsTheRememberedAnswers")) {
        std::string kind, rest;
        if (testsupport::SplitAtTab(line, kind, rest) && kind == "answer")
            remembered.push_back(rest);
    }
    std::vector<std::string> expected;
    for (int confirmation = 1; confirmation <= 12; ++confirmation)
        expected.push_back(std::to_string(confirmation) + "\t" + (confirmation == 10 ? "1" : "-1"));
    EXPECT_EQ(remembered, expected);
}

} // namespace

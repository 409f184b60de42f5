// Inline completion driven through the real keyboard: typed text completed
// with the stored case.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "shellcore/CRecentItemsList.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/CAutoComplete.h"
#include "shellwidgets/RecentItemsCompletion.h"

namespace {

TEST(InlineCompletionWindow, TypedTextIsCompletedWithTheStoredCase)
{
    auto previous = SetAutoCompletionFactory(ui::BindAutoCompletion);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "completion");
    auto* field = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(250, 30));
    frame->Show();
    uitest::RunFor(200);
    CRecentItemsList texts;
    texts.AddString(L"(cn=Alice)");
    ASSERT_TRUE(texts.Bind(static_cast<wxWindow*>(field), 0x23, L"(%s)"));
    field->SetFocus();
    uitest::RunFor(100);

    wxUIActionSimulator keys;
    keys.Char('(');
    keys.Char('c');
    uitest::RunUntil([&] { return field->GetValue() == "(cn=Alice)"; }, 3000);
    EXPECT_EQ(field->GetValue(), "(cn=Alice)");
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 10);
    // Backspace takes the added part and completes nothing again.
    keys.Char(WXK_BACK);
    uitest::RunFor(300);
    EXPECT_EQ(field->GetValue(), "(c");

    // Disabled, typing stays as typed.
    field->ChangeValue("");
    texts.EnableCompletion(false);
    keys.Char('(');
    uitest::RunFor(300);
    EXPECT_EQ(field->GetValue(), "(");
    texts.EnableCompletion(true);

    // Ctrl+Enter puts the text into the format.
    field->ChangeValue("cn=bob");
    field->SetInsertionPointEnd();
    keys.Char(WXK_RETURN, wxMOD_CONTROL);
    uitest::RunFor(300);
    EXPECT_EQ(field->GetValue(), "(cn=bob)");

    texts.Unbind();
    frame->Destroy();
    uitest::RunFor(50);
    SetAutoCompletionFactory(previous);
}

} // namespace

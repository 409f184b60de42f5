// Values edited in place in the main window as a person edits them, against a
// server of the test's own, under a window manager: a value longer than the
// list shows, or holding characters the list writes out, reaches the server
// whole with what was typed, on the window's thread in a moment even at
// 100 KB; an edit that cannot be stored is said, never dropped; and a click
// that would start an edit gives way to the key, the menu or the change of
// focus that acts first. What the server holds is read through plain libldap.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "base/Base64.h"
#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "model/entries/CAttrObject.h"
#include "tests/support/PlainLdapSearch.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/WorkWatch.h"
#include "tests/ui/WindowTreeDriver.h"
#include "widgets/CInPlaceEdit.h"

namespace {

using namespace std::chrono_literals;

const char* const kSuffix = "o=edit";
const char* const kAdmin = "cn=admin,o=edit";
const char* const kPassword = "secret";
const char* const kAda = "uid=ada,ou=people,o=edit";

// A value of that many characters, told apart by its start and its end.
std::string LongValue(const std::string& start, size_t characters)
{
    std::string value = start;
    for (int word = 0; value.size() < characters; ++word)
        value += " w" + std::to_string(word);
    value.resize(characters - 4);
    return value + " end";
}

const std::string kLong = LongValue("long", 1500);
// Near what the toolkit's one-line box holds, and beyond it.
const std::string kWide = LongValue("wide", 60000);
const std::string kHuge = LongValue("huge", 100 * 1024);
// The list writes the right-to-left override out; the value holds it.
const std::string kTurned = "turned \xE2\x80\xAE around";

std::string Base64(const std::string& bytes)
{
    char* encoded = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string text = encoded ? encoded : "";
    std::free(encoded);
    return text;
}

std::string Ldif()
{
    return "dn: o=edit\nobjectClass: organization\no: edit\n\n"
           "dn: ou=people,o=edit\nobjectClass: organizationalUnit\nou: people\n\n"
           "dn: uid=ada,ou=people,o=edit\nobjectClass: inetOrgPerson\nuid: ada\ncn: Ada Lovelace\nsn: Lovelace\n"
           "description: one\ndescription: two\ndescription: " +
           kLong + "\ndescription: " + kWide + "\ndescription: " + kHuge + "\ndescription:: " + Base64(kTurned) +
           "\n\n";
}

// The message boxes the program shows, left on the screen for the keys.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }

    std::vector<std::string> texts;
    wxMessageDialog* up = nullptr;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            texts.push_back(box->GetMessage().utf8_string());
            up = box;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == up)
            up = nullptr;
    }
};

template <typename Duration>
long long Ms(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// What the window's thread may work at most to open the editor on a value
// of 60,000 characters, or to take a few keys and Return in it, and at most
// without a turn of its loop. Measured: 320-630 ms to open, 180-390 ms of it
// in one turn; 580-1,060 ms for the keys, 130-310 ms in one turn, on a
// machine busy beyond its cores at the top of those ranges.
constexpr auto kMostWork = 3000ms * testsupport::kInstrumentedSlowdown;
constexpr auto kLongestHold = 1000ms * testsupport::kInstrumentedSlowdown;

class ValueEditWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_server = testsupport::SlapdServer::Fresh(kSuffix, Ldif());
        SaveBoundProfile(L"Edit", m_server->Port(), kSuffix, kAdmin, kPassword);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        PlacedByTheManager();
        ASSERT_NO_FATAL_FAILURE(OpenAda());
    }

    void TearDown() override
    {
        CloseWindow();
        m_server.reset();
        MainWindowTest::TearDown();
    }

    // The entry clicked in the tree, its values in the list.
    void OpenAda()
    {
        const platform::TreeItem server = m_driver->ServerItem(L"Edit");
        ASSERT_TRUE(server);
        m_driver->Click(server);
        m_driver->Settle([&] { return m_driver->NodeOf(server) && m_driver->NodeOf(server)->IsChildrenLoaded(); });
        const platform::TreeItem people = m_driver->Child(server, L"ou=people");
        ASSERT_TRUE(people) << m_driver->Dump();
        m_driver->Click(people);
        m_driver->Settle([&] { return m_driver->NodeOf(people)->IsChildrenLoaded(); });
        const platform::TreeItem ada = m_driver->Child(people, L"uid=ada");
        ASSERT_TRUE(ada) << m_driver->Dump();
        m_driver->Click(ada);
        m_driver->Settle([&] { return Row(kTurned) >= 0; });
    }

    // The list row of the description that holds the value, or -1.
    long Row(const std::string& value)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (auto* node = dynamic_cast<CAttrObject*>(m_list->GetRowObject(row)))
                if (node->GetBaseName() == "description" && node->GetValue() == value)
                    return row;
        return -1;
    }

    // Where a person points at the row's value.
    wxPoint ValuePoint(long row)
    {
        wxRect cell;
        EXPECT_TRUE(m_list->GetSubItemRect(row, CArbListView::kValueColumn, cell));
        return m_list->ClientToScreen(cell.GetPosition() + wxPoint(10, cell.height / 2));
    }

    static int DoubleClickMs()
    {
        const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        return ms > 0 ? ms : 500;
    }

    // A click on the row's value, nothing waited for.
    void ClickValue(long row)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(ValuePoint(row));
        uitest::RunFor(60);
        mouse.MouseClick();
    }

    // The row alone selected by a click, the list with the keyboard, and a
    // double click's time gone by, so that the next click is a second one.
    void SelectRow(long row)
    {
        ASSERT_GE(row, 0);
        // A click on a row selected already would start its edit.
        if (m_list->GetItemState(row, wxLIST_STATE_SELECTED)) {
            ClickValue(row == 0 ? 1 : 0);
            uitest::RunFor(DoubleClickMs() + 200);
        }
        ClickValue(row);
        ASSERT_TRUE(frametest::PumpUntil(
            [&] {
                return m_list->GetSelectedItemCount() == 1 && m_list->GetItemState(row, wxLIST_STATE_SELECTED) &&
                       ListHasFocus();
            },
            5s))
            << "the click did not select the row alone";
        uitest::RunFor(DoubleClickMs() + 200);
    }

    // The editor open on the value and holding the keyboard.
    CInPlaceEdit* EditorWithKeyboard()
    {
        CInPlaceEdit* editor = nullptr;
        frametest::PumpUntil(
            [&] {
                editor = m_list->GetValueEditor();
                wxWindow* focus = wxWindow::FindFocus();
                return editor && focus && (focus == editor || focus->GetParent() == editor);
            },
            10s);
        return editor;
    }

    std::vector<std::string> ServerDescriptions()
    {
        std::vector<testsupport::PlainEntry> entries =
            testsupport::PlainLdapSearch(m_server->Port(), kAda, 0, "(objectClass=*)", {"description"});
        if (entries.empty())
            return {};
        for (const auto& [name, values] : entries.front().values)
            if (wxString(name).IsSameAs("description", false)) {
                std::vector<std::string> sorted = values;
                std::sort(sorted.begin(), sorted.end());
                return sorted;
            }
        return {};
    }

    static std::vector<std::string> Sorted(std::vector<std::string> values)
    {
        std::sort(values.begin(), values.end());
        return values;
    }

    std::vector<std::string> Original() { return Sorted({"one", "two", kLong, kWide, kHuge, kTurned}); }

    // act brings a message box up; while it is on the screen with the
    // keyboard (its own loop runs meanwhile) and waitMs have passed, check
    // runs, then key answers the box. False when no box came or it stayed.
    bool WhileBoxUp(const std::function<void()>& act, int waitMs, const std::function<void()>& check, int key)
    {
        bool answered = false;
        std::chrono::steady_clock::time_point upSince{};
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxMessageDialog* box = m_boxes.up;
            if (answered || !box || !uitest::IsUp(*box) || !uitest::HasKeyboard(*box))
                return;
            const auto now = std::chrono::steady_clock::now();
            if (upSince == std::chrono::steady_clock::time_point{})
                upSince = now;
            if (now - upSince < std::chrono::milliseconds(waitMs))
                return;
            answered = true;
            check();
            wxUIActionSimulator().Char(key);
        });
        timer.Start(50);
        act();
        const bool gone = frametest::PumpUntil([&] { return answered && !m_boxes.up; }, 20s);
        timer.Stop();
        return gone;
    }

    std::unique_ptr<testsupport::SlapdServer> m_server;
    MessageBoxes m_boxes;
};

// How the editor is opened on a row.
enum class Opening { SecondClick, F2 };

TEST_F(ValueEditWindowTest, AValueTheListShowsCutOrWrittenOutIsEditedWholeAndReachesTheServer)
{
    struct Case {
        const char* what;
        const std::string& value;
        Opening opening;
    };
    const Case cases[] = {
        {"1,500 characters", kLong, Opening::SecondClick},
        {"a right-to-left override", kTurned, Opening::SecondClick},
        {"60,000 characters", kWide, Opening::F2},
    };
    uitest::WorkWatch watch;
    std::vector<std::string> expected = Original();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long row = Row(c.value);
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(SelectRow(row));
        CInPlaceEdit* editor = nullptr;
        const uitest::WorkWatch::Work opened = watch.Measure([&] {
            if (c.opening == Opening::SecondClick)
                ClickValue(row);
            else
                frametest::Press(WXK_F2);
            editor = EditorWithKeyboard();
        });
        ASSERT_NE(editor, nullptr) << "no editor with the keyboard";
        EXPECT_TRUE(editor->GetValue().utf8_string() == c.value)
            << "the editor holds " << editor->GetValue().size() << " characters";

        // The end of the value, and more typed there.
        const uitest::WorkWatch::Work typed = watch.Measure([&] {
            frametest::Press(WXK_END);
            wxUIActionSimulator().Text(" more");
            frametest::Press(WXK_RETURN);
            frametest::PumpUntil([&] { return !m_list->GetValueEditor() && Row(c.value + " more") >= 0; }, 20s);
        });
        std::printf("%-26s editor open: %5lld ms of the window's processor time, %4lld ms at most without a turn "
                    "of its loop; typed and stored: %5lld ms, %4lld ms\n",
                    c.what, Ms(opened.all), Ms(opened.longest), Ms(typed.all), Ms(typed.longest));
        for (std::string& value : expected)
            if (value == c.value)
                value += " more";
        expected = Sorted(expected);
        EXPECT_TRUE(ServerDescriptions() == expected) << "the server does not hold the value with what was typed";
        EXPECT_GE(Row(c.value + " more"), 0) << "the list does not show the new value";
        if (&c.value == &kWide) {
            EXPECT_LT(opened.all, kMostWork);
            EXPECT_LT(opened.longest, kLongestHold);
            EXPECT_LT(typed.all, kMostWork);
            EXPECT_LT(typed.longest, kLongestHold);
        }
    }
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
}

TEST_F(ValueEditWindowTest, AValueLongerThanTheEditorHoldsIsNotEditedCutAndThePersonIsTold)
{
    const long row = Row(kHuge);
    for (Opening opening : {Opening::F2, Opening::SecondClick}) {
        SCOPED_TRACE(opening == Opening::F2 ? "F2" : "a second click");
        ASSERT_NO_FATAL_FAILURE(SelectRow(row));
        const size_t boxes = m_boxes.texts.size();
        bool editorUnderTheBox = true;
        EXPECT_TRUE(WhileBoxUp(
            [&] {
                if (opening == Opening::F2)
                    frametest::Press(WXK_F2);
                else
                    ClickValue(row);
            },
            0, [&] { editorUnderTheBox = m_list->GetValueEditor() != nullptr; }, WXK_RETURN))
            << "no message";
        EXPECT_FALSE(editorUnderTheBox);
        ASSERT_EQ(m_boxes.texts.size(), boxes + 1);
        EXPECT_NE(m_boxes.texts.back().find(std::to_string(kHuge.size())), std::string::npos) << m_boxes.texts.back();
        uitest::RunFor(DoubleClickMs() + 200);
        EXPECT_EQ(m_list->GetValueEditor(), nullptr);
        EXPECT_TRUE(ListHasFocus()) << "the keyboard is not back in the list";
    }
    frametest::PumpUntilNoJobs();
    EXPECT_TRUE(ServerDescriptions() == Original());
}

TEST_F(ValueEditWindowTest, AValueEmptiedInPlaceIsKeptAndThePersonIsTold)
{
    ASSERT_NO_FATAL_FAILURE(SelectRow(Row("one")));
    frametest::Press(WXK_F2);
    ASSERT_NE(EditorWithKeyboard(), nullptr);
    // Its text, all selected as the editor opens, deleted; then Return.
    EXPECT_TRUE(WhileBoxUp(
        [] {
            frametest::Press(WXK_BACK);
            frametest::Press(WXK_RETURN);
        },
        0, [] {}, WXK_RETURN))
        << "no message";
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_NE(m_boxes.texts[0].find("empty"), std::string::npos) << m_boxes.texts[0];
    EXPECT_EQ(m_list->GetValueEditor(), nullptr);
    frametest::PumpUntilNoJobs();
    EXPECT_TRUE(ServerDescriptions() == Original());
}

TEST_F(ValueEditWindowTest, AClickOnASelectedValueStartsNoEditWhenAKeyAMenuOrTheFocusActsFirst)
{
    struct Road {
        const char* name;
        std::function<void()> take;
        bool asks; // a message box comes up, answered No with Escape
    };
    const Road roads[] = {
        {"Delete", [] { frametest::Press(WXK_DELETE); }, true},
        {"Edit > Delete Selected", [&] { EXPECT_TRUE(frametest::ChooseMenu(*m_frame, ids::kCmdDeleteSelected)); },
         true},
        {"Tab to the tree", [] { frametest::Press(WXK_TAB); }, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const long row = Row("two");
        ASSERT_NO_FATAL_FAILURE(SelectRow(row));
        const size_t boxes = m_boxes.texts.size();
        // The second click on the selected row, and at once the road.
        const auto act = [&] {
            ClickValue(row);
            road.take();
        };
        if (road.asks) {
            bool editorUnderTheBox = true;
            EXPECT_TRUE(WhileBoxUp(
                act, DoubleClickMs() + 500, [&] { editorUnderTheBox = m_list->GetValueEditor() != nullptr; },
                WXK_ESCAPE))
                << "no message box";
            EXPECT_FALSE(editorUnderTheBox) << "an editor opened while the box was up";
            EXPECT_EQ(m_boxes.texts.size(), boxes + 1);
        } else {
            act();
            EXPECT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
        }
        uitest::RunFor(DoubleClickMs() + 500);
        EXPECT_EQ(m_list->GetValueEditor(), nullptr) << "an editor opened after the road";
        frametest::PumpUntilNoJobs();
        EXPECT_TRUE(ServerDescriptions() == Original());
    }
}

} // namespace

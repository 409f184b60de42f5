// Hooks on the toolkit's event chain: the order hooks see events in,
// unhooking from the middle of the chain, a window's end unhooking them all,
// and the leave event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/CSubclassWnd.h"

namespace {

// Records the key events it sees; swallows them when told.
class RecordingHook : public CSubclassWnd {
public:
    // Each hook appends its name to the shared log by reference, so the fixture's m_log must
    // outlive every hook a test makes; the hooks only take part in key-down, the one event the
    // tests send.
    RecordingHook(std::vector<std::string>& log, std::string name, bool swallow = false)
        : m_log(log), m_name(std::move(name)), m_swallow(swallow)
    {
        WatchEvent(wxEVT_KEY_DOWN);
    }

protected:
    // Returning true without calling Default ends the event at this hook, so neither older hooks
    // nor the window's own handler log anything, as the swallowing case expects.
    bool WindowProc(wxEvent& event) override
    {
        m_log.push_back(m_name);
        return m_swallow ? true : Default(event);
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_swallow;
};

class HookTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "hooks");
        m_field = new wxTextCtrl(m_frame, wxID_ANY);
        // The window's own handler logs last and skips, so a test can tell whether an event got
        // through every hook to the window itself.
        m_field->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            m_log.push_back("window");
            event.Skip();
        });
    }
    // Destroy only queues the frame for deletion; running the loop briefly lets it actually go
    // before the next test builds its own.
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        uitest::RunFor(20);
    }
    // Clears the log and sends one key-down to whatever handler is currently on top of the field's
    // chain, then returns the names logged in order; sending through GetEventHandler rather than
    // to the field is what lets the hooks see it.
    std::vector<std::string> Key()
    {
        m_log.clear();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetEventObject(m_field);
        m_field->GetEventHandler()->ProcessEvent(key);
        return m_log;
    }

    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_field = nullptr;
    std::vector<std::string> m_log;
};

typedef std::vector<std::string> Log;

// Hooks stack with the newest on top: first then second gives second, first, window; hooking
// nullptr unhooks one, and the hooks left still pass events on.
TEST_F(HookTest, TheLastHookedSeesEventsFirstAndUnhookingTheInnerKeepsTheChain)
{
    RecordingHook first(m_log, "first"), second(m_log, "second");
    EXPECT_TRUE(first.HookWindow(m_field));
    EXPECT_TRUE(second.HookWindow(m_field));
    EXPECT_EQ(Key(), (Log{"second", "first", "window"}));
    EXPECT_TRUE(first.HookWindow(nullptr));
    EXPECT_EQ(first.GetHookedWindow(), nullptr);
    EXPECT_EQ(Key(), (Log{"second", "window"}));
    {
        RecordingHook swallowing(m_log, "swallowing", true);
        swallowing.HookWindow(m_field);
        EXPECT_EQ(Key(), (Log{"swallowing"}));
    }
    // Its destruction took it out of the chain.
    EXPECT_EQ(Key(), (Log{"second", "window"}));
    second.HookWindow(nullptr);
    // With the last hook gone the field is its own event handler again, so nothing is left pushed
    // on its chain.
    EXPECT_EQ(m_field->GetEventHandler(), m_field);
}

TEST_F(HookTest, AWindowsEndUnhooksEveryHookBeforeItGoes)
{
    RecordingHook first(m_log, "first"), second(m_log, "second");
    first.HookWindow(m_field);
    second.HookWindow(m_field);
    bool windowSawItsEnd = false;
    m_field->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        windowSawItsEnd = event.GetEventObject() == m_field;
        EXPECT_EQ(m_field->GetEventHandler(), m_field) << "a hook was left on the window";
        event.Skip();
    });
    // The field is deleted at once rather than queued, so its destroy handler runs here; m_field
    // is then nulled so nothing later reaches the freed window.
    delete m_field;
    m_field = nullptr;
    EXPECT_TRUE(windowSawItsEnd);
    EXPECT_EQ(first.GetHookedWindow(), nullptr);
    EXPECT_EQ(second.GetHookedWindow(), nullptr);
    // Their own destruction later does nothing.
}

TEST_F(HookTest, TrackMouseLeaveChecksItsRequestAndOneLeaveComes)
{
    // A request with only window and flags set is accepted; each bad case below breaks one thing:
    // size 15, flags 0x1, or no window.
    TrackMouseLeaveRequest request;
    request.window = m_field;
    request.flags = kTrackLeave;
    EXPECT_TRUE(CSubclassWnd::TrackMouseLeave(request));
    struct Case {
        uint32_t size;
        uint32_t flags;
        bool window;
    };
    for (const Case& c : {Case{15, kTrackLeave, true}, Case{16, 0x1, true}, Case{16, kTrackLeave, false}}) {
        TrackMouseLeaveRequest bad;
        bad.size = c.size;
        bad.flags = c.flags;
        bad.window = c.window ? m_field : nullptr;
        EXPECT_FALSE(CSubclassWnd::TrackMouseLeave(bad));
    }

    // A second field lies below the first (y 60, the first is 30 high), giving the pointer a place
    // outside m_field to move to.
    auto* other = new wxTextCtrl(m_frame, wxID_ANY, "", wxPoint(0, 60), wxSize(200, 30));
    m_field->SetSize(0, 0, 200, 30);
    m_frame->SetClientSize(300, 200);
    m_frame->Show();
    uitest::RunFor(200);
    int leaves = 0;
    m_field->Bind(wxEVT_LEAVE_WINDOW, [&](wxMouseEvent& event) {
        ++leaves;
        event.Skip();
    });
    wxUIActionSimulator mouse;
    // Two moves inside the field first let it see the pointer enter; the count is reset after them
    // so only the leave from the last move is counted.
    mouse.MouseMove(m_field->ClientToScreen(wxPoint(50, 15)));
    uitest::RunFor(200);
    mouse.MouseMove(m_field->ClientToScreen(wxPoint(60, 15)));
    uitest::RunFor(100);
    leaves = 0;
    mouse.MouseMove(other->ClientToScreen(wxPoint(50, 15)));
    // Waits up to 2 s for the first leave, then 200 ms more so a second leave would also be
    // counted before checking for exactly one.
    uitest::RunUntil([&] { return leaves > 0; }, 2000);
    uitest::RunFor(200);
    EXPECT_EQ(leaves, 1);
}

} // namespace

/*
 * Runs a "What's This?" mode. RunWhatsThis sets the question cursor, captures the mouse and runs a
 * nested event loop while a program-wide filter takes the mouse and keys. The filter records the
 * first left click's screen point, or ends on a key, a lost capture or the top window's
 * deactivation, and then schedules the loop's exit. After the loop, capture and cursor are
 * restored through a weak reference, and a help event goes to the window under the recorded point.
 * A file-wide flag, held by a scope guard, stops a second run from starting during the first.
 */
#include "widgets/WhatsThisMode.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace help {

namespace {

// Set and cleared only by RunningScope, so it is true just while RunWhatsThis is inside that
// scope.
bool g_running = false;

class RunningScope {
public:
    RunningScope() { g_running = true; }
    ~RunningScope() { g_running = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// Sees every event of the program while the mode runs: the mouse and the
// keys are its own until it ends.
class WhatsThisFilter : public wxEventFilter {
public:
    WhatsThisFilter(wxWindow& top, wxEventLoopBase& loop) : m_top(&top), m_loop(loop) { wxEvtHandler::AddFilter(this); }
    ~WhatsThisFilter() override { wxEvtHandler::RemoveFilter(this); }
    WhatsThisFilter(const WhatsThisFilter&) = delete;
    WhatsThisFilter& operator=(const WhatsThisFilter&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        // Once ended, every event passes through, so events queued before the loop exits still
        // reach their windows.
        if (m_ended)
            return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN) {
            m_chosen = true;
            const auto* clicked = dynamic_cast<wxWindow*>(event.GetEventObject());
            // The mouse position is relative to the clicked window, so it is converted through
            // that window; with no window, the pointer's current position is used.
            m_point = clicked ? clicked->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition())
                              : wxGetMousePosition();
            End();
            return Event_Processed;
        }
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN || type == wxEVT_CHAR) {
            End();
            return Event_Processed;
        }
        if (type == wxEVT_MOUSE_CAPTURE_LOST) {
            End();
            return Event_Processed;
        }
        // Only the top window's own deactivation counts. It is skipped, not consumed, so the
        // window still handles it.
        if (type == wxEVT_ACTIVATE && event.GetEventObject() == m_top.get() &&
            !static_cast<wxActivateEvent&>(event).GetActive()) {
            End();
            return Event_Skip;
        }
        // The rest of the mouse waits for the click; painting and timers go on.
        if (event.IsKindOf(wxCLASSINFO(wxMouseEvent)) || type == wxEVT_KEY_UP)
            return Event_Processed;
        return Event_Skip;
    }

    bool Ended() const { return m_ended; }
    bool Chosen() const { return m_chosen; }
    wxPoint Point() const { return m_point; }

private:
    void End()
    {
        m_ended = true;
        // End can run before Run, for example when capture is lost at once, so RunWhatsThis checks
        // Ended before starting the loop.
        if (m_loop.IsRunning())
            m_loop.ScheduleExit();
    }

    wxWeakRef<wxWindow> m_top;
    wxEventLoopBase& m_loop;
    bool m_ended = false;
    bool m_chosen = false;
    wxPoint m_point;
};

} // namespace

bool RunWhatsThis(wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (g_running || !top || !top->IsShownOnScreen())
        return false;
    // The top window may be destroyed during the loop; the weak reference lets cleanup skip it
    // then.
    wxWeakRef<wxWindow> held(top);
    const wxCursor previous = top->GetCursor();
    top->SetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
    bool chosen = false;
    wxPoint point;
    {
        RunningScope running;
        wxEventLoop loop;
        WhatsThisFilter filter(*top, loop);
        // Captured after the filter is installed, so a capture loss is seen even if it comes at
        // once.
        top->CaptureMouse();
        if (!filter.Ended())
            loop.Run();
        chosen = filter.Chosen();
        point = filter.Point();
        if (held) {
            if (held->HasCapture())
                held->ReleaseMouse();
            held->SetCursor(previous);
        }
    }
    if (!chosen)
        return false;
    // A click beyond the program's windows chose nothing.
    wxWindow* clicked = wxFindWindowAtPoint(point);
    if (!clicked)
        return false;
    wxHelpEvent help(wxEVT_HELP, clicked->GetId(), point, wxHelpEvent::Origin_HelpButton);
    help.SetEventObject(clicked);
    clicked->GetEventHandler()->ProcessEvent(help);
    return true;
}

bool WhatsThisRuns()
{
    return g_running;
}

void StartWhatsThisFrom(wxWindow& button)
{
    // Bound on the button itself: it answers before the class's own handler.
    wxWindow* source = &button;
    button.Bind(
        wxEVT_BUTTON, [source](wxCommandEvent&) { RunWhatsThis(source); }, button.GetId());
}

} // namespace help

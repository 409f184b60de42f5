/*
 * Each window of the box that is no focus-taking control gets the same three mouse handlers over
 * one shared drag state. A press records where the pointer is on the box and captures the mouse,
 * motion with the button down moves the box so that point stays under the pointer, and a release
 * or a lost capture ends the drag.
 */
#include "widgets/DragByAnyPoint.h"

#include <memory>

#include <wx/control.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

struct DragState {
    bool dragging = false;
    // Where the pointer is on the box while it is dragged.
    wxPoint offset;
};

// A control that takes input keeps its presses.
bool IsHandle(wxWindow& window)
{
    auto* control = dynamic_cast<wxControl*>(&window);
    return !control || !control->AcceptsFocus();
}

void BindTree(wxWindow& top, wxWindow& window, const std::shared_ptr<DragState>& state)
{
    // A control taking the focus keeps its presses, and so do all its children, which are never
    // bound.
    if (!IsHandle(window))
        return;
    wxWindow* box = &top;
    window.Bind(wxEVT_LEFT_DOWN, [box, state](wxMouseEvent& event) {
        event.Skip();
        // A pointer at (500,300) on a box at (450,280) gives (50,20); the pointer moved to
        // (510,330) then puts the box at (460,310).
        state->offset = wxGetMousePosition() - box->GetPosition();
        state->dragging = true;
        if (!box->HasCapture())
            box->CaptureMouse();
    });
    window.Bind(wxEVT_MOTION, [box, state](wxMouseEvent& event) {
        event.Skip();
        if (state->dragging && event.LeftIsDown())
            box->Move(wxGetMousePosition() - state->offset);
    });
    window.Bind(wxEVT_LEFT_UP, [box, state](wxMouseEvent& event) {
        event.Skip();
        if (!state->dragging)
            return;
        state->dragging = false;
        if (box->HasCapture())
            box->ReleaseMouse();
    });
    for (wxWindow* child : window.GetChildren())
        BindTree(top, *child, state);
}

} // namespace

void DragByAnyPoint(wxWindow& top)
{
    auto state = std::make_shared<DragState>();
    BindTree(top, top, state);
    top.Bind(wxEVT_MOUSE_CAPTURE_LOST, [state](wxMouseCaptureLostEvent&) { state->dragging = false; });
}

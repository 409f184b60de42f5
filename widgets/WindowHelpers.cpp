#include "widgets/WindowHelpers.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/window.h>

bool IsPointInWindow(const wxWindow* window, int x, int y)
{
    return window && window->GetScreenRect().Contains(x, y);
}

void SetLabelShownWhole(wxStaticText* text, const wxString& label)
{
    if (!text)
        return;
    text->SetLabel(label);
    // Its least size was taken from the label it had when it was made.
    wxSize least = text->GetMinSize();
    least.IncTo(text->GetBestSize());
    text->SetMinSize(least);
    wxWindow* top = wxGetTopLevelParent(text);
    if (!top)
        return;
    wxSize room = top->GetClientSize();
    if (wxSizer* sizer = top->GetSizer()) {
        room.IncTo(sizer->GetMinSize());
    } else {
        // Laid out by positions: the text grows, and its window around it.
        wxSize size = text->GetSize();
        size.IncTo(least);
        text->SetSize(size);
        const wxRect place(top->ScreenToClient(text->GetScreenPosition()), size);
        room.IncTo(wxSize(place.GetRight() + 1 + place.x, place.GetBottom() + 1));
    }
    top->SetClientSize(room);
    top->Layout();
}

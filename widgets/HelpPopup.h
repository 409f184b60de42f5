#pragma once
// A help text at a point of the screen: dark text on pale yellow in 10-point
// Arial, 18 pixels in from the sides and 9 from the top and bottom, wrapped
// to a width. A click on it or anywhere else in the program closes it, and
// so does a key: Escape only closes it, any other key then goes where the
// keyboard is (the popup never takes the keyboard or the mouse).

#include <wx/eventfilter.h>
#include <wx/popupwin.h>

class wxStaticText;

namespace help {

class HelpPopup : public wxPopupWindow, public wxEventFilter {
public:
    static constexpr int kMarginX = 18;
    static constexpr int kMarginY = 9;
    static constexpr int kPointSize = 10;

    // *self is cleared when the popup closes or is destroyed.
    HelpPopup(wxWindow* parent, const wxString& text, int maxWidth, HelpPopup** self);
    ~HelpPopup() override;

    // Shown beside the point, on the screen.
    void ShowAt(const wxPoint& point);
    // Hides it; it is destroyed once the event being handled is over.
    void Close();

    wxStaticText* GetTextControl() const { return m_text; }

private:
    int FilterEvent(wxEvent& event) override;
    bool IsOnPopup(const wxEvent& event) const;
    void ForgetSelf();
    void StopFiltering();

    wxStaticText* m_text = nullptr;
    HelpPopup** m_self;
    bool m_filtering = false;
    bool m_closed = false;
};

} // namespace help

#pragma once
// A horizontal progress control that draws itself, so that the colours of
// its bar and its background can be chosen (the desktop's progress bar
// ignores them). Without a chosen colour it takes the selection colour for
// the bar and the control's face for the background.

#include <wx/colour.h>
#include <wx/control.h>

class CProgressCtrl : public wxControl {
public:
    // smooth: one continuous bar; else blocks with gaps between them.
    CProgressCtrl(wxWindow* parent, int range, bool smooth);

    void SetRange(int range);
    int GetRange() const { return m_range; }
    // Kept within 0 and the range.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    // An invalid colour goes back to the default.
    void SetBarColour(const wxColour& colour);
    void SetBkColour(const wxColour& colour);
    wxColour GetBarColour() const;
    wxColour GetBkColour() const;

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    int m_range;
    int m_value = 0;
    bool m_smooth;
    wxColour m_bar;
    wxColour m_background;
};

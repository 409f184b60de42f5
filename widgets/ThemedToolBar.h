#pragma once
// A toolbar that asks the toolkit for its theme's font and colours once:
// it repaints whole whenever one of its commands changes state, and each
// paint asked for them again.

#include <wx/aui/auibar.h>

#include "widgets/ThemeAttributes.h"

class ThemedToolBar : public wxAuiToolBar {
public:
    ThemedToolBar() { m_theme.ForgetOnColourChange(*this); }

    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_theme.Get([this] { return wxAuiToolBar::GetDefaultAttributes(); });
    }

private:
    ThemeAttributes m_theme;
};

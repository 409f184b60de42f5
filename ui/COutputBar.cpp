/*
 * A panel filled by a notebook with its tabs at the bottom, whose single page is the output list
 * shown in the desktop's default GUI font. Create builds all of it.
 */
#include "ui/COutputBar.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "ids/StringIds.h"
#include "ui/COutputList.h"
#include "shellwidgets/UiResources.h"

COutputBar::COutputBar() = default;

bool COutputBar::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id))
        return false;
    m_tabs = new wxAuiNotebook(this, 1, wxDefaultPosition, wxDefaultSize, wxAUI_NB_BOTTOM | wxAUI_NB_TAB_FIXED_WIDTH);
    m_list = new COutputList(m_tabs, 2);
    m_list->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // If the page cannot be added, Create returns false before any sizer is set.
    if (!m_tabs->AddPage(m_list, ui::ResourceString(ids::kStrOutput)))
        return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);
    return true;
}

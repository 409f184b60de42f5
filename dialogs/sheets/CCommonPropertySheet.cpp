/*
 * The sheet wraps the toolkit's property sheet and drives CPropertyPage pages. The page being left
 * may veto through OnKillActive, and the new page's OnSetActive runs after the switch. OK and
 * Apply run ApplyPages: the current page's kill check, then CanApply on each shown page, then
 * OnApply on each. The Apply button is enabled while any page reports modified, and Cancel calls
 * OnCancel on every page. Pages that are not CPropertyPage give null from PageAt and are skipped
 * everywhere.
 */
#include "dialogs/sheets/CCommonPropertySheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

#include "dialogs/sheets/CPropertyPage.h"
#include "widgets/BookTabs.h"
#include "shellwidgets/DialogHelp.h"
#include "widgets/WhenMapped.h"

CCommonPropertySheet::CCommonPropertySheet(wxWindow* parent, const wxString& caption, int startPage,
                                           SheetButtons buttons)
    : wxPropertySheetDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_startPage(startPage)
{
    // With OkCancel there is no Apply button, and UpdateApplyButton then finds nothing to enable.
    CreateButtons(buttons == SheetButtons::OkCancel ? wxOK | wxCANCEL : wxOK | wxCANCEL | wxAPPLY);
    // The changing event lets the old page veto the switch. The changed event activates the new
    // page.
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CCommonPropertySheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CCommonPropertySheet::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &CCommonPropertySheet::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CCommonPropertySheet::OnApplyButton, this, wxID_APPLY);
    Bind(wxEVT_BUTTON, &CCommonPropertySheet::OnCancelButton, this, wxID_CANCEL);
    GiveSheetHelp(this, GetBookCtrl());
    // No pages exist yet at construction, so Apply starts disabled.
    UpdateApplyButton();
}

wxWindow* CCommonPropertySheet::GetBook() const
{
    return GetBookCtrl();
}

void CCommonPropertySheet::AddPage(wxWindow* page, const wxString& title)
{
    GetBookCtrl()->AddPage(page, title);
}

void CCommonPropertySheet::AddPage(CPropertyPage* page)
{
    GetBookCtrl()->AddPage(page, page->GetTitle());
}

int CCommonPropertySheet::GetPageCount() const
{
    return static_cast<int>(GetBookCtrl()->GetPageCount());
}

wxWindow* CCommonPropertySheet::GetPageWindow(int index) const
{
    // An index out of range gives null, so PageAt gives null too.
    return index >= 0 && index < GetPageCount() ? GetBookCtrl()->GetPage(index) : nullptr;
}

CPropertyPage* CCommonPropertySheet::PageAt(int index) const
{
    return dynamic_cast<CPropertyPage*>(GetPageWindow(index));
}

int CCommonPropertySheet::ShowModal()
{
    LayoutDialog();
    // Over its owner as the display shows it, the same place each time.
    CentreOnOwnerWhenMapped(this);
    // A start page of 0 or out of range keeps the book's own selection. ChangeSelection sends no
    // page events, so activation is done by the deferred call below.
    if (m_startPage > 0 && m_startPage < GetPageCount())
        GetBookCtrl()->ChangeSelection(m_startPage);
    // The first page comes up with the sheet: a page that waits on
    // activation (the monitor) waits over a visible sheet.
    CallAfter([this] { ActivateCurrent(); });
    return wxPropertySheetDialog::ShowModal();
}

void CCommonPropertySheet::LayoutDialog(int centreFlags)
{
    wxPropertySheetDialog::LayoutDialog(centreFlags);
    // For example, if the tabs need 520 pixels and the book is 480 wide, the client area grows by
    // 40.
    const int missing = WidthShowingEveryTab(*GetBookCtrl()) - GetBookCtrl()->GetSize().x;
    if (missing <= 0)
        return;
    // The inside, not the frame: the toolkit's guess at the manager's borders
    // would leave the strip a few pixels short.
    SetClientSize(GetClientSize().x + missing, GetClientSize().y);
    // The minimum size is set so the sheet cannot be shrunk back below the width that shows every
    // tab.
    SetMinSize(GetSize());
    if (centreFlags)
        Centre(centreFlags);
}

void CCommonPropertySheet::ActivateCurrent()
{
    // With no selection, PageAt gives null and nothing is activated.
    if (CPropertyPage* page = PageAt(GetBookCtrl()->GetSelection()))
        page->OnSetActive();
}

bool CCommonPropertySheet::SelectPage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    int current = GetBookCtrl()->GetSelection();
    if (index == current)
        return true;
    // ChangeSelection sends no events, so the kill check and activation that a tab click would
    // trigger are done here by hand.
    if (CPropertyPage* page = PageAt(current))
        if (!page->OnKillActive())
            return false;
    GetBookCtrl()->ChangeSelection(index);
    ActivateCurrent();
    return true;
}

void CCommonPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // A veto keeps the old page current.
    if (CPropertyPage* page = PageAt(event.GetOldSelection()))
        if (!page->OnKillActive())
            event.Veto();
}

void CCommonPropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    // After the change has been drawn.
    CallAfter([this] { ActivateCurrent(); });
}

bool CCommonPropertySheet::ApplyPages()
{
    // The current page is checked as if it were being left, so its fields are validated before
    // anything is stored.
    if (CPropertyPage* current = PageAt(GetBookCtrl()->GetSelection()))
        if (!current->OnKillActive())
            return false;
    // A page that would refuse is found before any page stores.
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = PageAt(i);
        // Pages never shown are skipped in both passes.
        if (!page || !page->WasShown() || page->CanApply())
            continue;
        // The sheet switches to the refusing page so its message and focus land on a visible page.
        if (i != GetBookCtrl()->GetSelection())
            GetBookCtrl()->ChangeSelection(i);
        page->ReportRefusal();
        UpdateApplyButton();
        return false;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = PageAt(i);
        if (!page || !page->WasShown())
            continue;
        // If OnApply fails, the loop stops and the failing page is selected; earlier pages have
        // already stored.
        if (!page->OnApply()) {
            if (i != GetBookCtrl()->GetSelection()) {
                GetBookCtrl()->ChangeSelection(i);
            }
            UpdateApplyButton();
            return false;
        }
    }
    // The Apply button's state is recomputed from the pages' modified flags.
    UpdateApplyButton();
    return true;
}

void CCommonPropertySheet::UpdateApplyButton()
{
    bool modified = false;
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = PageAt(i))
            modified = modified || page->IsModified();
    if (wxWindow* apply = FindWindow(wxID_APPLY))
        apply->Enable(modified);
}

void CCommonPropertySheet::OnOk(wxCommandEvent&)
{
    // OK ends the sheet only when every page applied. Otherwise the sheet stays open.
    if (ApplyPages())
        EndModal(wxID_OK);
}

void CCommonPropertySheet::OnApplyButton(wxCommandEvent&)
{
    ApplyPages();
}

void CCommonPropertySheet::OnCancelButton(wxCommandEvent&)
{
    // Every page gets OnCancel, shown or not, before the sheet ends.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = PageAt(i))
            page->OnCancel();
    EndModal(wxID_CANCEL);
}

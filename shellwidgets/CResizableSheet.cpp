/*
 * Builds a resizable property sheet. Create makes the dialog, a notebook, the requested buttons,
 * the grip and the size and move handlers, but does no layout, because pages are added afterwards.
 * The first Show or ShowModal calls InitOnce, which runs OnInitDialog to size the sheet around its
 * largest page and anchor the notebook and buttons, then restores any saved state.
 * EnableSaveRestore restores at once only when that layout has already run, and the destructor
 * saves the placement and active page one time.
 */
#include "shellwidgets/CResizableSheet.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/notebook.h>

#include "shellwidgets/DialogHelp.h"
#include "widgets/FirstShow.h"
#include "widgets/WhenMapped.h"

namespace {

constexpr int kMargin = 7;       // around the tab control
constexpr int kButtonGap = 6;    // between buttons, and above them
const wxSize kMinButton(75, 23); // the smallest a sheet's button is

} // namespace

CResizableSheet::~CResizableSheet()
{
    // Saves only once, only when save/restore was enabled, and only while the window still has a
    // native handle.
    if (m_saved || !m_saveRestore || !GetHandle())
        return;
    m_saved = true;
    SaveWindowState(m_section, m_rectOnly);
    SaveActivePage();
}

bool CResizableSheet::Create(wxWindow* parent, const wxString& caption, long buttons)
{
    if (!wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    m_book = new wxNotebook(this, wxID_ANY);
    m_book->SetExtraStyle(m_book->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    GiveSheetHelp(this, m_book);
    m_buttons = buttons;
    // Buttons are made in the order OK, Cancel, Apply, Help. For the default wxOK | wxCANCEL, two
    // buttons are made and OK becomes the default.
    const std::pair<long, wxWindowID> kinds[] = {
        {wxOK, wxID_OK}, {wxCANCEL, wxID_CANCEL}, {wxAPPLY, wxID_APPLY}, {wxHELP, wxID_HELP}};
    for (const auto& kind : kinds)
        if (buttons & kind.first)
            new wxButton(this, kind.second);
    if (auto* ok = FindWindow(wxID_OK))
        static_cast<wxButton*>(ok)->SetDefault();
    if (!CreateGrip())
        return false;
    Bind(wxEVT_SIZE, &CResizableSheet::OnSize, this);
    Bind(wxEVT_MOVE, &CResizableSheet::OnMove, this);
    // Over its owner's frame as the display shows it, unless it goes back to a kept place.
    CentreOnOwnerWhenMapped(this);
    return true;
}

bool CResizableSheet::AddPage(wxWindow* page, const wxString& title)
{
    // False when Create has not made the notebook or the page is null.
    return m_book && page && m_book->AddPage(page, title);
}

int CResizableSheet::GetPageCount() const
{
    return m_book ? static_cast<int>(m_book->GetPageCount()) : 0;
}

int CResizableSheet::GetActiveIndex() const
{
    return m_book ? m_book->GetSelection() : -1;
}

bool CResizableSheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    m_book->SetSelection(static_cast<size_t>(index));
    return true;
}

bool CResizableSheet::OnInitDialog()
{
    // The tab control fits the largest page at the size it was made at.
    wxSize page(0, 0);
    // Each page counts at both its current size and its best size, so a template page and a page
    // built by sizers both fit.
    for (size_t i = 0; i < m_book->GetPageCount(); ++i) {
        wxWindow* p = m_book->GetPage(i);
        page.IncTo(p->GetSize());
        page.IncTo(p->GetBestSize());
    }
    const wxSize book = m_book->CalcSizeFromPage(page);

    std::vector<wxWindow*> buttons;
    for (wxWindowID id : {wxID_OK, wxID_CANCEL, wxID_APPLY, wxID_HELP})
        if (wxWindow* b = FindWindow(id))
            buttons.push_back(b);
    wxSize button = kMinButton;
    for (wxWindow* b : buttons)
        button.IncTo(b->GetBestSize());
    // Example with two buttons at the 75x23 minimum and a book of 300x200: row = 6 + 23 = 29,
    // rowWidth = 2 * 81 - 6 = 156, client = (300 + 14, 7 + 200 + 29 + 7) = (314, 243). With no
    // buttons, rowWidth is -6 and max ignores it.
    const int row = buttons.empty() ? 0 : kButtonGap + button.y;
    const int rowWidth = static_cast<int>(buttons.size()) * (button.x + kButtonGap) - kButtonGap;
    const wxSize client(std::max(book.x, rowWidth) + 2 * kMargin, kMargin + book.y + row + kMargin);
    SetClientSize(client);

    m_book->SetSize(kMargin, kMargin, client.x - 2 * kMargin, book.y);
    // Buttons are right-aligned: in the example x starts at 314 - 7 - 156 = 151, so the buttons
    // sit at 151 and 232.
    int x = client.x - kMargin - rowWidth;
    for (wxWindow* b : buttons) {
        b->SetSize(x, kMargin + book.y + kButtonGap, button.x, button.y);
        x += button.x + kButtonGap;
    }

    AddAnchoredChild(m_book, AnchorTopLeft, AnchorBottomRight);
    for (wxWindow* b : buttons)
        AddAnchoredChild(b, AnchorBottomRight);
    // The size just set, frame included, becomes the minimum track size.
    SetMinimumTrackSize(GetSize());
    EnableTrackLimits();
    PlaceGrip();
    m_initialized = true;
    return true;
}

void CResizableSheet::InitOnce()
{
    // Runs only once, and only after Create has made the notebook. State is restored after the
    // layout so that a kept placement overrides the computed size.
    if (m_initialized || !m_book)
        return;
    OnInitDialog();
    if (m_saveRestore)
        RestoreState();
}

bool CResizableSheet::Show(bool show)
{
    if (show) {
        InitOnce();
        AllotSizeBeforeFirstShow(this);
    } else {
        NoteShownPlacement();
    }
    return wxDialog::Show(show);
}

int CResizableSheet::ShowModal()
{
    InitOnce();
    return wxDialog::ShowModal();
}

void CResizableSheet::EnableSaveRestore(const std::wstring& section, bool rectOnly, bool keepActivePage)
{
    m_section = section;
    m_rectOnly = rectOnly;
    m_keepActivePage = keepActivePage;
    m_saveRestore = true;
    // Before the first show the sheet has no size of its own to restore over.
    if (m_initialized)
        RestoreState();
}

void CResizableSheet::RestoreState()
{
    LoadWindowState(m_section, m_rectOnly);
    LoadActivePage();
}

void CResizableSheet::SaveActivePage()
{
    if (!m_keepActivePage)
        return;
    // With no selection (-1), page 0 is written.
    WriteActivePage(m_section, std::max(GetActiveIndex(), 0));
}

void CResizableSheet::LoadActivePage()
{
    const int index = ReadActivePage(m_section, 0);
    if (!m_keepActivePage)
        return;
    // A page the sheet no longer has leaves the first one shown.
    if (SetActivePage(index))
        ArrangeChildren();
}

void CResizableSheet::OnSize(wxSizeEvent& event)
{
    event.Skip();
    NoteNormalRect();
    if (!m_initialized)
        return;
    PlaceGrip();
    ArrangeChildren();
}

void CResizableSheet::OnMove(wxMoveEvent& event)
{
    event.Skip();
    NoteNormalRect();
}

/*
 * Runs the connection-profile wizard as a plain dialog. The constructor builds the four pages into
 * a simplebook in PageIndex order, wires Back, Next, Finish, Cancel and the close box, and shows
 * the first page. Each move asks the current page where to go (a page index, kStay or kNeighbour),
 * and SetActivePage makes the target current and calls its OnSetActive. Pages set the buttons
 * through SetWizardButtons. Finish asks only the current page, then has every visited page record
 * its recent items. The profile stays owned by the wizard and held from storage until
 * ReleaseProfile hands it over.
 */
#include "dialogs/profiles/CProfileEditorWizard.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/simplebook.h>
#include <wx/statline.h>

#include "dialogcore/profiles/ProfileWizardRules.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorUserDlg.h"
#include "shellwidgets/DialogHelp.h"
#include "widgets/WhenMapped.h"

CProfileEditorWizard::CProfileEditorWizard(const std::wstring& caption, wxWindow* parent, int firstPage)
    : wxDialog(parent, wxID_ANY, wxString(caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_profile(std::make_unique<CServerProfile>())
{
    // Nothing a page applies meanwhile is stored: the profile is saved by
    // whoever takes it once the wizard is finished.
    m_profile->SetStorageHeld(true);
    // m_book must exist before the pages: each page's constructor takes wizard.GetPageParent(),
    // which returns m_book, as its parent.
    m_book = new wxSimplebook(this);
    // Pushed in PageIndex order, kNamePage to kSettingsPage. The typed getters and the Back/Next
    // index arithmetic rely on index i being page i.
    m_pages.push_back(new CProfileEditorNameDlg(*this));
    m_pages.push_back(new CProfileEditorHostDlg(*this));
    m_pages.push_back(new CProfileEditorUserDlg(*this));
    m_pages.push_back(new CProfileEditorLDAPSettings(*this));
    for (CProfileWizardPage* page : m_pages)
        m_book->AddPage(page, wxString());

    m_back = new wxButton(this, kIdBack, "< &Back");
    m_next = new wxButton(this, kIdNext, "&Next >");
    m_finish = new wxButton(this, kIdFinish, "&Finish");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_back);
    buttons->Add(m_next);
    buttons->AddSpacer(12);
    buttons->Add(m_finish);
    buttons->AddSpacer(6);
    buttons->Add(cancel);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    CentreOnParent();
    CentreOnOwnerWhenMapped(this);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Back(); }, kIdBack);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Next(); }, kIdNext);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(); }, kIdFinish);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    // The close box ends the dialog the same way Cancel does, with wxID_CANCEL.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    // F1 on the wizard's own buttons: the help of the page shown.
    GiveSheetHelp(this, m_book);

    // An out-of-range firstPage falls back to the name page, so 7 or -1 both show kNamePage. This
    // runs last so the page's OnSetActive finds the buttons already made.
    SetActivePage(firstPage >= 0 && firstPage < kPageCount ? firstPage : kNamePage);
}

CProfileEditorWizard::~CProfileEditorWizard() = default;

int CProfileEditorWizard::RunModal()
{
    return ShowModal();
}

std::unique_ptr<CServerProfile> CProfileEditorWizard::ReleaseProfile()
{
    // Storage is let go before the handover so the taker's save reaches storage. Afterwards
    // m_profile is null and Finish does nothing.
    if (m_profile)
        m_profile->SetStorageHeld(false);
    return std::move(m_profile);
}

wxWindow* CProfileEditorWizard::GetPageParent() const
{
    return m_book;
}

CProfileWizardPage* CProfileEditorWizard::GetPage(int index) const
{
    // Null for any index outside the pages, e.g. -1 or 4.
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[index] : nullptr;
}

CProfileEditorNameDlg* CProfileEditorWizard::GetNamePage() const
{
    // The static_cast holds because the constructor put this class at kNamePage; the same holds
    // for the three getters below.
    return static_cast<CProfileEditorNameDlg*>(m_pages[kNamePage]);
}

CProfileEditorHostDlg* CProfileEditorWizard::GetHostPage() const
{
    return static_cast<CProfileEditorHostDlg*>(m_pages[kHostPage]);
}

CProfileEditorUserDlg* CProfileEditorWizard::GetUserPage() const
{
    return static_cast<CProfileEditorUserDlg*>(m_pages[kUserPage]);
}

CProfileEditorLDAPSettings* CProfileEditorWizard::GetSettingsPage() const
{
    return static_cast<CProfileEditorLDAPSettings*>(m_pages[kSettingsPage]);
}

bool CProfileEditorWizard::GetConnectNow() const
{
    return GetSettingsPage()->GetConnectNow();
}

void CProfileEditorWizard::SetWizardButtons(uint32_t flags)
{
    // Kept so GetWizardButtons reports the last request whole, including the kWizDisabledFinish
    // bit.
    m_buttons = flags;
    // Read before any Enable call, since disabling the focused button moves or drops the focus.
    wxWindow* focus = wxWindow::FindFocus();
    const bool buttonFocused = focus == m_back || focus == m_next || focus == m_finish;
    m_back->Enable((flags & kWizBack) != 0);
    m_next->Enable((flags & kWizNext) != 0);
    // Finish needs kWizFinish set and kWizDisabledFinish clear, so flags holding both leave it
    // disabled.
    m_finish->Enable((flags & kWizFinish) != 0 && (flags & kWizDisabledFinish) == 0);
    // Next wins over Finish as the default button; with both disabled no default is set.
    wxButton* chosen = m_next->IsEnabled() ? m_next : m_finish->IsEnabled() ? m_finish : nullptr;
    if (chosen)
        chosen->SetDefault();
    // A button that disables itself under the focus would leave no control
    // holding the keys: F1 and Escape would reach nothing. The focus goes
    // on to the default button.
    if (buttonFocused && !focus->IsEnabled())
        (chosen ? static_cast<wxWindow*>(chosen) : FindWindow(wxID_CANCEL))->SetFocus();
}

void CProfileEditorWizard::SetActivePage(int index)
{
    m_active = index;
    // A set, so a page shown twice is recorded once, and Finish walks the pages in index order.
    m_visited.insert(index);
    m_book->ChangeSelection(static_cast<size_t>(index));
    m_pages[index]->OnSetActive();
}

void CProfileEditorWizard::Back()
{
    // Also guards direct calls: a disabled Back, or being on the first page, does nothing.
    if (!m_back->IsEnabled() || m_active <= 0)
        return;
    int target = m_pages[m_active]->OnWizardBack();
    if (target == CProfileWizardPage::kStay)
        return;
    if (target == CProfileWizardPage::kNeighbour)
        target = m_active - 1;
    // kNeighbour became the previous index above; any other out-of-range answer is ignored and the
    // page stays.
    if (target >= 0 && target < kPageCount)
        SetActivePage(target);
}

void CProfileEditorWizard::Next()
{
    // On the last page Next is refused before the page is asked.
    if (!m_next->IsEnabled() || m_active >= kPageCount - 1)
        return;
    int target = m_pages[m_active]->OnWizardNext();
    if (target == CProfileWizardPage::kStay)
        return;
    if (target == CProfileWizardPage::kNeighbour)
        target = m_active + 1;
    if (target >= 0 && target < kPageCount)
        SetActivePage(target);
}

void CProfileEditorWizard::Finish()
{
    // After ReleaseProfile m_profile is null, so Finish is refused.
    if (!m_finish->IsEnabled() || !m_profile)
        return;
    // Only the current page may veto; pages left earlier are not asked again.
    if (!m_pages[m_active]->OnWizardFinish())
        return;
    // Every page the user filled in keeps its inputs, not only the last one.
    for (int index : m_visited)
        m_pages[index]->RecordRecentItems();
    End(wxID_OK);
}

void CProfileEditorWizard::Cancel()
{
    End(wxID_CANCEL);
}

void CProfileEditorWizard::End(int code)
{
    // A modal run ends through EndModal so RunModal returns code. A dialog shown modeless only
    // hides, with the code set.
    if (IsModal())
        EndModal(code);
    else {
        SetReturnCode(code);
        Hide();
    }
}

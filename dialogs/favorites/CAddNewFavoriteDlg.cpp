/*
 * Adds or edits a favourite through a name edit and a DN edit, laid out from the dialog resource
 * or a plain fallback column. Each keystroke in either edit runs UpdateOk, which enables OK only
 * while CanAddFavorite accepts both texts. DoModal must run after the caller sets m_name and m_dn,
 * because it records them as the starting values. OnOK checks the pair against the stored list
 * with those starting values. Only once the check is accepted does it write back m_name and m_dn
 * and record the DN among the recent ones.
 */
#include "dialogs/favorites/CAddNewFavoriteDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/favorites/FavoriteRules.h"
#include "dialogs/sheets/EditKeys.h"
#include "dialogs/favorites/FavoriteMessages.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

namespace {
// Suggest, append, and the arrow keys open the list.
constexpr uint32_t kAutoCompleteOptions = 0x23;

// A missing control reads as an empty string, which the rules then judge like a blank edit.
std::string EditText(wxWindow& dialog, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    return edit ? edit->GetValue().utf8_string() : std::string();
}
} // namespace

CAddNewFavoriteDlg::CAddNewFavoriteDlg(const CFavoriteList& favorites, const std::wstring& label,
                                       const std::wstring& caption, wxWindow* parent)
    : m_favorites(favorites)
{
    if (!ui::LoadDialogResource(this, parent, IDD)) {
        Create(parent, wxID_ANY, caption);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, kIdcLabel, wxString()), 0, wxALL | wxEXPAND, 8);
        column->Add(new wxTextCtrl(this, kIdcName), 0, wxALL | wxEXPAND, 8);
        column->Add(new wxTextCtrl(this, kIdcDN, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER), 0,
                    wxALL | wxEXPAND, 8);
        column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
        SetSizer(column);
    }
    // Set after either layout path, so the caller's caption also replaces the resource's.
    SetTitle(caption);
    if (!label.empty())
        if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(kIdcLabel)))
            text->SetLabel(label);
    Bind(wxEVT_BUTTON, &CAddNewFavoriteDlg::OnOkButton, this, wxID_OK);
    // Both edits feed the OK state, since both fields are required.
    for (int id : {kIdcName, kIdcDN})
        if (wxWindow* edit = FindWindow(id))
            edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateOk(); });
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    auto* dnEdit = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcDN));
    ReturnPressesDefault(dnEdit);
    // The recent DNs are opened before binding, so the DN edit's completion has its entries; the
    // destructor unbinds them.
    m_recentDNs.Open(platform::RegRoot::CurrentUser, RecentDNsKey());
    if (dnEdit)
        m_recentDNs.Bind(dnEdit, kAutoCompleteOptions);
    GiveDialogHelp(this, help::WindowHelpContext(IDD), "AddNewFavorite.txt");
    Fit();
    // The fitted size becomes the floor, so resizing never crops the fields.
    SetMinSize(GetSize());
}

CAddNewFavoriteDlg::~CAddNewFavoriteDlg()
{
    m_recentDNs.Unbind();
}

int CAddNewFavoriteDlg::DoModal()
{
    // Captured here, so a favourite left with its own name or DN is not counted as a clash with
    // itself.
    m_startName = m_name;
    m_startDN = m_dn;
    if (auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcName))) {
        // The typed text follows m_name: an empty name and "Us" typed show "Us".
        name->ChangeValue(m_name + m_typedName);
        name->SetFocus();
        // Focus selects the whole text; the next key goes after what was typed.
        if (!m_typedName.empty())
            name->SetInsertionPointEnd();
    }
    if (auto* dn = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcDN)))
        dn->ChangeValue(m_dn);
    // ChangeValue sends no text events, so the OK state is set here by hand for the filled edits.
    UpdateOk();
    CentreOnParent();
    return ShowModal();
}

bool CAddNewFavoriteDlg::IsOkEnabled() const
{
    wxWindow* ok = FindWindow(wxID_OK);
    return ok && ok->IsEnabled();
}

void CAddNewFavoriteDlg::UpdateOk()
{
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(dialogcore::CanAddFavorite(EditText(*this, kIdcName), EditText(*this, kIdcDN)));
}

bool CAddNewFavoriteDlg::OnOK()
{
    const std::string name = EditText(*this, kIdcName);
    const std::string dn = EditText(*this, kIdcDN);
    // Checked again because OnOK is public and can be called without the button's enabling.
    if (!dialogcore::CanAddFavorite(name, dn))
        return false;
    const dialogcore::FavoriteCheck check =
        dialogcore::CheckEditedFavorite(m_favorites, WideToUtf8Text(m_startName), WideToUtf8Text(m_startDN), name, dn);
    // When the check is refused or declined, the members stay as they were and the dialog stays
    // open.
    if (!ReportFavoriteCheck(*this, check, kIdcName, kIdcDN, name, dn))
        return false;
    m_name = Utf8ToWideString(name);
    m_dn = Utf8ToWideString(dn);
    // Recorded only after acceptance, so a refused DN never enters the completion list.
    m_recentDNs.AddString(m_dn);
    return true;
}

void CAddNewFavoriteDlg::OnOkButton(wxCommandEvent&)
{
    if (OnOK())
        EndModal(wxID_OK);
}

/*
 * Manages a profile's favourites in an editable list, which replaces the resource placeholder or
 * sits in a plain fallback column above a read-only DN display. Each row's text is the name, and
 * its data points at a DN string kept in m_dns. The list calls back through Owner for new, edit,
 * rename and selection. New and edit open the add dialog, which checks names and DNs against the
 * favourites read at construction. OK rebuilds the favourites from the rows in list order, sets
 * them on the profile and saves.
 */
#include "dialogs/favorites/CFavoritesManagerDlg.h"

#include <optional>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "base/Utf8.h"
#include "dialogcore/favorites/FavoriteRules.h"
#include "dialogs/favorites/CAddNewFavoriteDlg.h"
#include "ids/StringIds.h"
#include "model/services/FavoritesSaving.h"
#include "platform/ResourceText.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

CFavoritesManagerDlg::CFavoritesManagerDlg(CServerProfile& profile, wxWindow* parent)
    : m_profile(profile), m_stored(profile.GetFavorites())
{
    const bool loaded = ui::LoadDialogResource(this, parent, IDD);
    if (!loaded)
        Create(parent, wxID_ANY, "Favorites", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    m_list = new CFavoritesEditList(*this);
    m_list->Create(this, kIdcList);
    if (loaded) {
        // The list created here takes the place of the resource's placeholder, which is named by
        // the list id in decimal.
        wxXmlResource::Get()->AttachUnknownControl(wxString::Format("%d", static_cast<int>(kIdcList)), m_list, this);
        m_dnDisplay = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcDNDisplay));
    } else {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(m_list, 1, wxALL | wxEXPAND, 8);
        m_dnDisplay = new wxTextCtrl(this, kIdcDNDisplay, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        column->Add(m_dnDisplay, 0, wxALL | wxEXPAND, 8);
        column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
        SetSizer(column);
    }

    // Each entry holds a bitmap, a tooltip string, an accelerator key with its modifiers, and the
    // command the list runs.
    const struct {
        unsigned image, tooltip;
        int key, flags, command;
    } buttons[] = {
        {kImgNew, ids::kStrNew, WXK_INSERT, 0, CEditListBoxEx::kCmdNew},
        {kImgEdit, ids::kStrEdit, WXK_F2, 0, CFavoritesEditList::kCmdEditFavorite},
        {kImgDelete, ids::kStrDeleteItem, WXK_DELETE, 0, CEditListBoxEx::kCmdDelete},
        {kImgUp, ids::kStrMoveUp, WXK_UP, wxACCEL_ALT, CEditListBoxEx::kCmdMoveUp},
        {kImgDown, ids::kStrMoveDown, WXK_DOWN, wxACCEL_ALT, CEditListBoxEx::kCmdMoveDown},
    };
    // Up and Down need Alt, so the plain arrow keys still move the selection.
    for (const auto& b : buttons)
        m_list->AddButton(ui::LoadBitmapResource("icon", b.image), ui::ResourceString(b.tooltip), b.key, b.flags,
                          b.command);

    for (const dialogcore::FavoriteRow& row : dialogcore::RowsFromFavorites(m_stored))
        m_list->AddItem(Utf8ToWideString(row.name), KeepDN(*row.dn));

    Bind(wxEVT_BUTTON, &CFavoritesManagerDlg::OnOkButton, this, wxID_OK);
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    GiveDialogHelp(this, help::WindowHelpContext(IDD), "FavoritesManager.txt");
    Fit();
    SetMinSize(GetSize());
}

int CFavoritesManagerDlg::DoModal()
{
    // An empty list selects the new-item row, so typing there starts a favourite.
    m_list->SelectItem(m_list->GetCount() ? 0 : m_list->GetNewItemRow());
    ShowSelectedDN();
    m_list->GetListCtrl()->SetFocus();
    CentreOnParent();
    return ShowModal();
}

// Rows hold a pointer into m_dns rather than their own copy, and the returned pointer becomes the
// row's item data.
const std::string* CFavoritesManagerDlg::KeepDN(const std::string& dn)
{
    m_dns.push_back(dn);
    return &m_dns.back();
}

void CFavoritesManagerDlg::NewFavorite(const std::wstring& typedName)
{
    // An empty label keeps the resource's text, and the typed name becomes the start of the name
    // field.
    CAddNewFavoriteDlg dialog(m_stored, std::wstring(), LoadResourceText(ids::kStrAddFavoriteCaption), this);
    dialog.m_typedName = typedName;
    if (dialog.DoModal() != wxID_OK)
        return;
    // The new row is selected and its DN is shown straight away.
    const int row = m_list->AddItem(dialog.m_name, KeepDN(WideToUtf8Text(dialog.m_dn)));
    m_list->SelectItem(row);
    ShowSelectedDN();
}

void CFavoritesManagerDlg::EditFavorite()
{
    const int row = m_list->GetSelItem();
    // With no selection, or the new-item row selected, there is nothing to edit.
    if (row < 0 || row >= m_list->GetCount())
        return;
    CAddNewFavoriteDlg dialog(m_stored, LoadResourceText(ids::kStrEditFavoriteLabel),
                              LoadResourceText(ids::kStrEditFavoriteCaption), this);
    dialog.m_name = m_list->GetItemText(row).ToStdWstring();
    const std::string* dn = m_list->GetItemDN(row);
    dialog.m_dn = dn ? Utf8ToWideString(*dn) : std::wstring();
    if (dialog.DoModal() != wxID_OK)
        return;
    m_list->SetItemText(row, dialog.m_name);
    // The edited DN is kept as a new string, and the row points at it.
    m_list->SetItemData(row, KeepDN(WideToUtf8Text(dialog.m_dn)));
    ShowSelectedDN();
}

bool CFavoritesManagerDlg::AcceptRename(const std::wstring& oldName, const std::wstring& newName)
{
    // Whether a rename clashes is decided against the stored favourites. A refusal names the new
    // name, and returning false keeps the old one.
    if (!dialogcore::IsRenameRefused(m_stored, WideToUtf8Text(oldName), WideToUtf8Text(newName)))
        return true;
    platform::ShowMessageBox(FormatResourceText(ids::kStrFavoriteNameTaken, {newName}), platform::kMbOk);
    return false;
}

void CFavoritesManagerDlg::ShowSelectedDN()
{
    if (!m_dnDisplay)
        return;
    // A row without a DN passes nullopt, and FavoriteDNDisplay chooses the text to show.
    const std::string* dn = m_list->GetItemDN(m_list->GetSelItem());
    m_dnDisplay->ChangeValue(
        Utf8ToWideString(dialogcore::FavoriteDNDisplay(dn ? std::optional<std::string>(*dn) : std::nullopt)));
}

void CFavoritesManagerDlg::OnOK()
{
    std::vector<dialogcore::FavoriteRow> rows;
    // Rows are read in list order, so reordering in the list changes the stored order.
    for (int i = 0; i < m_list->GetCount(); ++i) {
        const std::string* dn = m_list->GetItemDN(i);
        rows.push_back(dialogcore::FavoriteRow{m_list->GetItemText(i).utf8_string(),
                                               dn ? std::optional<std::string>(*dn) : std::nullopt});
    }
    m_profile.SetFavorites(dialogcore::FavoritesFromRows(rows));
    SaveFavoritesOrSay(m_profile);
}

void CFavoritesManagerDlg::OnOkButton(wxCommandEvent&)
{
    OnOK();
    // The dialog closes with wxID_OK after OnOK, whatever the save did.
    EndModal(wxID_OK);
}

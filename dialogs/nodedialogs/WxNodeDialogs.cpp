/*
 * Answers each node dialog request by building the matching dialog under the program's dialog
 * owner, running it modally and copying its choices into the caller's out-parameters. The methods
 * that answer yes or no return false on cancel before writing any out-parameter, and the file
 * choices also return false for an empty path. Text moves between the model's UTF-8 and the
 * dialogs' wide strings here.
 */
#include "dialogs/nodedialogs/WxNodeDialogs.h"

#include <wx/filedlg.h>
#include <wx/tokenzr.h>

#include "dialogs/nodes/CBinFileDialog.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/favorites/CCreateFavoriteDlg.h"
#include "dialogs/export/CLdifExportDlg.h"
#include "dialogs/passwords/CPasswordDlg.h"
#include "dialogs/search/CSearchDlg.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/entries/CLDAPObject.h"
#include "platform/ResourceText.h"
#include "dialogs/passwords/CPasswordManagerDlg.h"
#include "dialogs/certificates/CX509CertSheet.h"
#include "dialogs/certificates/CX509InfoProppage.h"
#include "widgets/DialogOwner.h"

namespace {

// Every dialog here gets this parent, so they all stay modal to the same owner window.
wxWindow* DialogParent()
{
    return ui::DialogOwner();
}

// The extension is proposed with the name, so that a name the user keeps
// is the one the overwrite question was about.
std::wstring NameWithExtension(const std::wstring& fileName, const std::wstring& extension)
{
    wxString name(fileName);
    // Example: "report" with "ldif" becomes "report.ldif". "Report.LDIF" is kept as it is, because
    // the comparison ignores case. An empty name or extension returns the name unchanged.
    if (!extension.empty() && !name.empty() && !name.Lower().EndsWith("." + wxString(extension).Lower()))
        name += "." + wxString(extension);
    return name.ToStdWstring();
}

} // namespace

bool WxNodeDialogs::AskPassword(std::wstring& password, bool& savePassword)
{
    CPasswordDlg dialog(DialogParent());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    password = dialog.GetPassword();
    savePassword = dialog.IsSavePassword();
    return true;
}

bool WxNodeDialogs::ChooseDN(CDataObject& node, std::wstring& dn)
{
    // Only LDAP nodes have a connection and a DN to search from. Any other node, or one without a
    // connection, returns false before any dialog opens.
    auto* ldapNode = dynamic_cast<CLDAPObject*>(&node);
    if (!ldapNode)
        return false;
    SearchTarget target;
    target.connection = ldapNode->GetConnection();
    if (!target.connection)
        return false;
    target.host = Utf8ToWideString(target.connection->GetHost());
    target.port = target.connection->GetPort();
    target.dn = Utf8ToWideString(ldapNode->GetDN().GetText());
    CSearchDlg dialog(DialogParent(), std::move(target));
    // Only the go-to-chosen-DN result yields a DN, and an empty chosen DN still counts as no
    // choice.
    if (dialog.DoModal() != CSearchDlg::kGoToChosenDN)
        return false;
    dn = dialog.GetChosenDN();
    return !dn.empty();
}

bool WxNodeDialogs::ChooseSaveFile(const std::wstring& extension, const std::wstring& fileName,
                                   const std::wstring& filter, std::wstring& path)
{
    const wxString name(NameWithExtension(fileName, extension));
    const std::wstring wildcard = FilterToWildcard(filter);
    // An empty wildcard from the filter text falls back to the toolkit's default wildcard.
    wxFileDialog dialog(DialogParent(), wxFileSelectorPromptStr, wxString(), name,
                        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString(wildcard),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Preselects the index FilterIndexForExtension finds for the extension in the same wildcard
    // the dialog was given.
    dialog.SetFilterIndex(FilterIndexForExtension(wildcard, extension));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().ToStdWstring();
    return !path.empty();
}

bool WxNodeDialogs::ChooseBinaryFile(const std::wstring& extension, const std::wstring& fileName,
                                     const std::wstring& filter, BinaryFileChoice& choice)
{
    const std::wstring wildcard = FilterToWildcard(filter);
    // The save form, starting in raw-byte format, with the same name, wildcard fallback and filter
    // index as ChooseSaveFile.
    CBinFileDialog dialog(DialogParent(), binfile::kRawBytes, wxString(NameWithExtension(fileName, extension)),
                          wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString(wildcard),
                          FilterIndexForExtension(wildcard, extension));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    choice.path = dialog.GetPath().ToStdWstring();
    // Only the base64 text format counts as base64. The limit switch and value are copied as the
    // dialog reports them.
    choice.base64 = dialog.GetFormat() == binfile::kBase64Text;
    choice.limitOn = dialog.IsLimitOn();
    choice.limit = dialog.GetLimit();
    return !choice.path.empty();
}

bool WxNodeDialogs::ChooseBinaryLoadFile(BinaryFileChoice& choice)
{
    // The load form, with the value-file filter resource and no proposed name.
    CBinFileDialog dialog(DialogParent(), binfile::kRawBytes,
                          wxString(FilterToWildcard(LoadResourceText(ids::kStrValueFileFilter))));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    choice.path = dialog.GetPath().ToStdWstring();
    choice.base64 = dialog.GetFormat() == binfile::kBase64Text;
    // Loading has no line limit, so limitOn is cleared and choice.limit keeps whatever the caller
    // put there.
    choice.limitOn = false;
    return !choice.path.empty();
}

void WxNodeDialogs::ShowCertificates(const std::wstring& caption, const std::vector<CertificatePage>& pages,
                                     size_t active)
{
    CX509CertSheet sheet(wxString(caption), DialogParent(), static_cast<int>(active));
    for (const CertificatePage& page : pages) {
        // Each page is created as a child of the sheet's book, and a wx parent window destroys its
        // children. The active index reaches the sheet before any page is added.
        auto* window = new CX509InfoProppage(page.value);
        window->Create(sheet.GetBook(), wxString(page.title));
        sheet.AddPage(window);
    }
    sheet.ShowModal();
}

bool WxNodeDialogs::AskLdifExport(const std::wstring& caption, const std::wstring& fileName, const std::string& filter,
                                  LdifExportChoice& choice)
{
    CLdifExportDlg dialog(caption, fileName, filter, DialogParent());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    choice.path = dialog.GetFilePath();
    choice.scope = dialog.GetScope();
    choice.output = dialog.GetLineEnd();
    choice.firstOption = dialog.GetHeader();
    choice.secondOption = dialog.GetOperational();
    choice.filter = dialog.GetFilter();
    // Unlike the file choices, true here does not depend on the path being non-empty.
    return true;
}

bool WxNodeDialogs::EditFavorite(const CFavoriteList& favorites, std::string& name, std::string& value)
{
    CCreateFavoriteDlg dialog(favorites, DialogParent());
    // The dialog opens with the caller's name and DN. On OK both are replaced by what the user
    // left in it.
    dialog.m_name = name;
    dialog.m_dn = value;
    if (dialog.DoModal() != wxID_OK)
        return false;
    name = dialog.m_name;
    value = dialog.m_dn;
    return true;
}

bool WxNodeDialogs::EditPassword(const std::wstring& value, const std::string& name, std::wstring& result)
{
    CPasswordManagerDlg dialog(value, name, DialogParent());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    result = dialog.GetResult();
    return true;
}

int WxNodeDialogs::ShowCheckMessageBox(const std::wstring& text, const std::wstring& detail, unsigned confirmId,
                                       uint32_t style)
{
    // The detail is a paragraph of the message, not the caption: the title
    // stays the program's name.
    const std::wstring message = detail.empty() ? text : text + L"\n\n" + detail;
    // The caption is left empty. For example, text "Delete?" with detail "3 entries" gives
    // "Delete?\n\n3 entries", and an empty detail gives the text alone.
    return ::ShowCheckMessageBox(message, std::wstring(), style, static_cast<int>(confirmId), DialogParent());
}

/*
 * Shows one certificate as a property page. The DER bytes are loaded once, at construction.
 * OnInitDialog finds or makes the list, the details pane and the Save button, then fills the list
 * from the certificate's rows. Each list item carries its row index, which the selection handlers
 * use to put that row's details in the pane, in a fixed-width face when the row asks for it. Save
 * writes the certificate's text dump to a path chosen through the node dialog port.
 */
#include "dialogs/certificates/CX509InfoProppage.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/ports/NodeDialogs.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "widgets/FillingListColumn.h"
#include "widgets/ScrollBarsShown.h"
#include "shellwidgets/UiResources.h"

namespace {

constexpr unsigned kDialog = 358;
constexpr int kListId = 1164;
constexpr int kDetailsId = 1165;
constexpr int kSaveId = 1028;
constexpr long kValueColumn = 1;
constexpr unsigned kImages = 1;
constexpr int kImageSize = 16;

} // namespace

CX509InfoProppage::CX509InfoProppage(const std::string& value) : m_value(value)
{
    m_certificate.Load(m_value);
}

CX509InfoProppage::~CX509InfoProppage() = default;

bool CX509InfoProppage::Create(wxWindow* book, const wxString& title)
{
    // The title is set even when the page window could not be made; the caller sees the result of
    // CreatePage.
    const bool made = CreatePage(book, kDialog);
    SetTitle(title);
    return made;
}

bool CX509InfoProppage::OnInitDialog()
{
    m_list = Control<wxListCtrl>(kListId);
    m_details = Control<wxTextCtrl>(kDetailsId);
    m_save = Control<wxButton>(kSaveId);
    // A control the dialog resource lacks is made here with a fixed size, so the rest of the page
    // uses all three pointers without checks.
    if (!m_list)
        m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(460, 230), wxLC_REPORT | wxLC_SINGLE_SEL);
    if (!m_details)
        m_details = new wxTextCtrl(this, kDetailsId, wxString(), wxDefaultPosition, wxSize(460, 140),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    if (!m_save)
        m_save = new wxButton(this, kSaveId, "&Save...");
    // The fingerprints and the signature are longer than the pane is wide.
    ui::KeepScrollBarsShown(*m_details);
    SetUpList();
    // Case and separator are set before AddRows, which builds the rows from the certificate.
    m_certificate.SetUpperCase(true);
    m_certificate.SetSeparator(m_separator);
    AddRows();
    // Selection and deselection both reread the current selection, so the pane follows it either
    // way.
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ShowDetails(); });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { ShowDetails(); });
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
    return true;
}

void CX509InfoProppage::SetUpList()
{
    wxBitmap strip = ui::LoadBitmapResource("bitmap", kImages);
    if (strip.IsOk()) {
        // The image list is made only when the bitmap strip loads; AssignImageList hands it to the
        // list control, which deletes it.
        auto* images = new wxImageList(kImageSize, kImageSize, true, 2);
        images->Add(strip, *wxWHITE);
        m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
    }
    const int width = m_list->GetClientSize().GetWidth();
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    // Room for a vertical scroll bar is kept out of both columns: with a client width of 460 and a
    // 16-pixel bar, the first column is 222 and the second 222, together 444.
    const int first = width / 2 - scrollBar / 2;
    m_list->InsertColumn(0, wxString(LoadResourceText(ids::kStrFieldColumn)), wxLIST_FORMAT_LEFT, first);
    m_list->InsertColumn(kValueColumn, wxString(LoadResourceText(ids::kStrCertificateValueColumn)), wxLIST_FORMAT_LEFT,
                         width - first - scrollBar);
    m_values = std::make_unique<FillingListColumn>(*m_list, kValueColumn);
}

void CX509InfoProppage::AddRows()
{
    m_rows = MakeCertificateRows(m_certificate);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CertificateRow& row = m_rows[i];
        const long item = m_list->InsertItem(static_cast<long>(i), wxString(LoadResourceText(row.label)), row.image);
        m_values->SetText(item, wxString(row.text));
        // The item data holds the row's index in m_rows, which ShowDetails uses to find the row
        // behind the selected item.
        m_list->SetItemData(item, static_cast<long>(i));
    }
}

void CX509InfoProppage::ShowDetails()
{
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // With nothing selected the pane is emptied and the fixed-width flag cleared.
    if (selected < 0) {
        m_details->Clear();
        m_fixedWidthShown = false;
        return;
    }
    // at() throws rather than read past m_rows when the item data is out of range.
    const CertificateRow& row = m_rows.at(static_cast<size_t>(m_list->GetItemData(selected)));
    const wxString text = wxString::FromUTF8(row.details);
    // ChangeValue sets the text without raising a text-change event.
    m_details->ChangeValue(text);
    wxFont font = GetFont();
    // Fixed-width rows get a teletype font at the page font's point size; other rows get the page
    // font back, replacing any face left from an earlier row.
    if (row.fixedWidth)
        font = wxFont(wxFontInfo(font.GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    wxTextAttr style;
    style.SetFont(font);
    // The style is applied over the whole text, from position 0 to the last position.
    m_details->SetStyle(0, m_details->GetLastPosition(), style);
    m_fixedWidthShown = row.fixedWidth;
}

void CX509InfoProppage::Save()
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    std::wstring path;
    // Without a dialog port, or when the user cancels the file box, nothing is written.
    if (!dialogs ||
        !dialogs->ChooseSaveFile(L"txt", GetTitle().ToStdWstring(), LoadResourceText(ids::kStrValueFileFilter), path))
        return;
    // Only a failed write is reported, in an error box.
    if (!m_certificate.SaveAsText(path))
        platform::ShowMessageBox(LoadResourceText(ids::kStrWriteFailed), platform::kMbOk | platform::kMbIconError);
}

/*
 * Asks for the LDIF export settings. The constructor loads the dialog resource, or builds a plain
 * stack of the same controls when that fails, then finds every control by id and sets the
 * defaults: a path made from the stored export folder and the given file name, and the default
 * filter, with completion from the recent filters. Export copies the controls into members, stores
 * the folder and the filter, and ends the dialog with OK, after which the caller reads the
 * getters. Pointers to controls the resource lacks stay null, and each use checks them.
 */
#include "dialogs/export/CLdifExportDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/export/ExportPaths.h"
#include "dialogs/sheets/FileFilters.h"
#include "ids/StringIds.h"
#include "platform/RegistryKey.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

namespace {
// Pairs of control id and popup help topic, ended by a zero pair.
constexpr HelpIdPair kPopupTopics[] = {{1090, 1}, {1029, 2}, {1166, 3}, {1167, 4},
                                       {1168, 5}, {1169, 6}, {2, 7},    {0, 0}};
constexpr unsigned kDialog = 364;
constexpr int kPathId = 1090;
constexpr int kBrowseId = 1029;
constexpr int kDefaultFilterId = 1023;
constexpr int kExportId = 1169;
constexpr int kFirstScopeId = 1166;
constexpr int kFirstLineEndId = 1291;
constexpr int kHeaderId = 1249;
constexpr int kOperationalId = 1331;
constexpr int kFilterId = 1049;
constexpr uint32_t kCompletionOptions = 0x23;
} // namespace

CLdifExportDlg::CLdifExportDlg(const std::wstring& caption, const std::wstring& fileName, const std::string& filter,
                               wxWindow* parent)
    : m_defaultFilter(Utf8ToWideString(filter)), m_filter(m_defaultFilter)
{
    if (!ui::LoadDialogResource(this, parent, kDialog)) {
        wxDialog::Create(parent, wxID_ANY, wxString(caption));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxTextCtrl(this, kPathId));
        sizer->Add(new wxButton(this, kBrowseId, "..."));
        // wxRB_GROUP starts a new radio group, so the three scope buttons and the two line-end
        // buttons are checked independently of each other.
        sizer->Add(new wxRadioButton(this, kFirstScopeId, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
        sizer->Add(new wxRadioButton(this, kFirstScopeId + 1, wxString()));
        sizer->Add(new wxRadioButton(this, kFirstScopeId + 2, wxString()));
        sizer->Add(new wxRadioButton(this, kFirstLineEndId, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
        sizer->Add(new wxRadioButton(this, kFirstLineEndId + 1, wxString()));
        sizer->Add(new wxCheckBox(this, kHeaderId, wxString()));
        sizer->Add(new wxCheckBox(this, kOperationalId, wxString()));
        sizer->Add(new wxTextCtrl(this, kFilterId));
        sizer->Add(new wxButton(this, kDefaultFilterId, wxString()));
        sizer->Add(new wxButton(this, kExportId, wxString()));
        sizer->Add(new wxButton(this, wxID_CANCEL));
        SetSizer(sizer);
    }
    SetTitle(wxString(caption));
    // dynamic_cast yields null when no window has the id or the window is of another type.
    m_pathControl = dynamic_cast<wxTextCtrl*>(FindWindow(kPathId));
    m_filterControl = dynamic_cast<wxTextCtrl*>(FindWindow(kFilterId));
    for (int i = 0; i < 3; ++i)
        m_scopeButtons[i] = dynamic_cast<wxRadioButton*>(FindWindow(kFirstScopeId + i));
    for (int i = 0; i < 2; ++i)
        m_lineEndButtons[i] = dynamic_cast<wxRadioButton*>(FindWindow(kFirstLineEndId + i));
    m_headerControl = dynamic_cast<wxCheckBox*>(FindWindow(kHeaderId));
    m_operationalControl = dynamic_cast<wxCheckBox*>(FindWindow(kOperationalId));

    // The file name is appended directly to the stored folder text.
    m_path = LoadExportFolder(g_strLdifExportPathValue) + fileName;
    if (m_pathControl)
        m_pathControl->ChangeValue(wxString(m_path));
    // The defaults are the first scope button (subtree), the first line end (LF), the header on
    // and operational attributes off, matching the members' initial values.
    if (m_scopeButtons[0])
        m_scopeButtons[0]->SetValue(true);
    if (m_lineEndButtons[0])
        m_lineEndButtons[0]->SetValue(true);
    if (m_headerControl)
        m_headerControl->SetValue(true);
    if (m_operationalControl)
        m_operationalControl->SetValue(false);
    if (m_filterControl) {
        m_filterControl->ChangeValue(wxString(m_defaultFilter));
        // The recent filters come from a current-user registry key and feed completion in the
        // filter box.
        m_recentFilters.Open(platform::RegRoot::CurrentUser, RecentFiltersKey());
        m_recentFilters.Bind(static_cast<wxWindow*>(m_filterControl), kCompletionOptions);
    }

    Bind(wxEVT_BUTTON, &CLdifExportDlg::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CLdifExportDlg::OnExport, this, kExportId);
    Bind(wxEVT_BUTTON, &CLdifExportDlg::OnDefaultFilter, this, kDefaultFilterId);
    // Context-menu events are handled here without Skip, so they go no further.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    // Makes the Export button the dialog's affirmative button in place of wxID_OK.
    SetAffirmativeId(kExportId);
    GiveDialogHelp(this, help::WindowHelpContext(kDialog), "LDIFExport.txt", kPopupTopics, sizeof(kPopupTopics));
    Fit();
    CentreOnParent();
}

CLdifExportDlg::~CLdifExportDlg()
{
    // Detaches the recent-filter completion while the filter box still exists.
    m_recentFilters.Unbind();
}

std::wstring CLdifExportDlg::GetFilePath() const
{
    // Reads the box live, so text typed before Export counts; m_path serves only when there is no
    // path box.
    return m_pathControl ? m_pathControl->GetValue().ToStdWstring() : m_path;
}

std::string CLdifExportDlg::GetFilter() const
{
    // m_filter holds the default filter until ReadControls runs on Export, so before that this
    // returns the filter passed in.
    return WideToUtf8Text(m_filter);
}

void CLdifExportDlg::OnBrowse(wxCommandEvent&)
{
    // The current path is split into its folder, where the file box opens, and the remainder,
    // proposed as the file name.
    const std::wstring path = GetFilePath();
    const std::wstring wildcard = FilterToWildcard(ui::ResourceString(ids::kStrLdifFilter).ToStdWstring());
    const wxString extension = ui::ResourceString(ids::kStrLdifExtension);
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(FolderOfPath(path)),
                        wxString(path.substr(FolderOfPath(path).size())), wxString(wildcard),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Preselects the wildcard entry that matches the LDIF extension.
    dialog.SetFilterIndex(FilterIndexForExtension(wildcard, extension.ToStdWstring()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString chosen = dialog.GetPath();
    // A name with no dot in its last path segment gets "." and the extension: "/tmp/out" gains the
    // extension, while "/tmp/out.txt" is kept as it is.
    if (!extension.empty() && !chosen.AfterLast('/').Contains("."))
        chosen += "." + extension;
    if (m_pathControl)
        m_pathControl->ChangeValue(chosen);
}

void CLdifExportDlg::ReadControls()
{
    m_path = GetFilePath();
    // When no button of a group is checked the earlier value stays; when several are, the last one
    // wins.
    for (int i = 0; i < 3; ++i)
        if (m_scopeButtons[i] && m_scopeButtons[i]->GetValue())
            m_scope = i;
    for (int i = 0; i < 2; ++i)
        if (m_lineEndButtons[i] && m_lineEndButtons[i]->GetValue())
            m_lineEnd = i;
    if (m_headerControl)
        m_header = m_headerControl->GetValue();
    if (m_operationalControl)
        m_operational = m_operationalControl->GetValue();
    if (m_filterControl)
        m_filter = m_filterControl->GetValue().ToStdWstring();
}

void CLdifExportDlg::OnExport(wxCommandEvent&)
{
    ReadControls();
    // The folder is stored on each Export, so the next dialog proposes it.
    StoreExportFolder(g_strLdifExportPathValue, m_path);
    // An empty filter is not added to the recent list.
    if (!m_filter.empty())
        m_recentFilters.AddString(m_filter);
    EndModal(wxID_OK);
}

void CLdifExportDlg::OnDefaultFilter(wxCommandEvent&)
{
    // Puts the default filter back into the box only; m_filter changes on Export.
    if (m_filterControl)
        m_filterControl->ChangeValue(wxString(m_defaultFilter));
}

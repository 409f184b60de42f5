/*
 * Extends the toolkit's file dialog with a format panel that the toolkit builds through a static
 * creator. The creator finds the owning dialog from its parent and lets it fill the panel's
 * controls and bind them. The handlers keep the format, the limit switch, the limit and its
 * validity in members, and those members are what the getters report. The limit controls are
 * enabled according to the bin file rules, and the OK handler runs ahead of the dialog's own, so a
 * refused limit keeps the dialog open.
 */
#include "dialogs/nodes/CBinFileDialog.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "dialogs/sheets/FileFilters.h"
#include "ids/StringIds.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/UiResources.h"

namespace {

constexpr uint32_t kMbIconExclamation = 0x30;

wxString Text(unsigned id)
{
    return ui::ResourceString(id);
}

// Null until the panel exists, or when the control with that id is of another type.
template <class T>
T* PanelControl(const wxFileDialog& dialog, int id)
{
    wxWindow* panel = dialog.GetExtraControl();
    return panel ? dynamic_cast<T*>(panel->FindWindow(id)) : nullptr;
}

} // namespace

CBinFileDialog::CBinFileDialog(wxWindow* parent, int format, const wxString& wildcard)
    : wxFileDialog(parent, Text(ids::kStrBinFileLoadTitle), wxString(), wxString(), wildcard,
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST),
      m_form(binfile::Form::Load),
      m_format(format)
{
    // The load form picks the filter of the initial format at once. The save form takes the
    // caller's index instead.
    ShowFilterOfFormat();
    SetUp();
}

CBinFileDialog::CBinFileDialog(wxWindow* parent, int format, const wxString& fileName, const wxString& wildcard,
                               int filterIndex)
    : wxFileDialog(parent, Text(ids::kStrBinFileSaveTitle), wxString(), fileName, wildcard,
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT),
      m_form(binfile::Form::Save),
      m_format(format)
{
    SetFilterIndex(filterIndex);
    SetUp();
}

CBinFileDialog::~CBinFileDialog() = default;

void CBinFileDialog::SetUp()
{
    // The creator is static, so CreatePanel has to recover the dialog from the parent window it is
    // given.
    SetExtraControlCreator(&CBinFileDialog::CreatePanel);
    // Before the dialog's own handler of its accept button.
    Bind(wxEVT_BUTTON, &CBinFileDialog::OnOk, this, wxID_OK);
}

wxWindow* CBinFileDialog::CreatePanel(wxWindow* parent)
{
    // If the parent is not this dialog, the load panel is built and left unbound.
    auto* dialog = dynamic_cast<CBinFileDialog*>(parent);
    auto* panel = new wxPanel();
    const unsigned id = dialog && dialog->m_form == binfile::Form::Save ? kDlgBinFileSavePanel : kDlgBinFileLoadPanel;
    // Without the panel resource an empty panel is made. Every later control lookup then finds
    // nothing, and no handler is bound.
    if (!ui::LoadPanelResource(panel, parent, id))
        panel->Create(parent, wxID_ANY);
    if (dialog)
        dialog->InitPanel(panel);
    return panel;
}

void CBinFileDialog::InitPanel(wxWindow* panel)
{
    // Not the extra control yet: the dialog takes it when this returns.
    m_panel = panel;
    auto find = [panel](int id) { return panel->FindWindow(id); };
    if (auto* spin = dynamic_cast<wxSpinButton*>(find(kIdcBinFileSpin))) {
        spin->SetRange(binfile::kMinLimit, binfile::kMaxLimit);
        // Controls take their values from the members rather than the reverse, so the getters and
        // the panel agree from the start.
        spin->SetValue(m_limit);
        spin->Bind(wxEVT_SPIN, &CBinFileDialog::OnSpin, this);
    }
    if (auto* edit = dynamic_cast<wxTextCtrl*>(find(kIdcBinFileLimit))) {
        edit->ChangeValue(wxString::Format("%d", m_limit));
        edit->Bind(wxEVT_TEXT, &CBinFileDialog::OnLimitText, this);
    }
    if (auto* check = dynamic_cast<wxCheckBox*>(find(kIdcBinFileLimitOn))) {
        check->SetValue(m_checked);
        check->Bind(wxEVT_CHECKBOX, &CBinFileDialog::OnLimitCheck, this);
    }
    auto* raw = dynamic_cast<wxRadioButton*>(find(kIdcBinFileRaw));
    auto* base64 = dynamic_cast<wxRadioButton*>(find(kIdcBinFileBase64));
    // Both buttons must exist; with only one, no format handler is bound and the format stays as
    // constructed.
    if (raw && base64) {
        raw->SetValue(m_format == binfile::kRawBytes);
        base64->SetValue(m_format == binfile::kBase64Text);
        raw->Bind(wxEVT_RADIOBUTTON, &CBinFileDialog::OnFormat, this);
        base64->Bind(wxEVT_RADIOBUTTON, &CBinFileDialog::OnFormat, this);
    }
    // No event has fired yet, so the initial enabled state has to be set here.
    UpdateLimitControls();
}

wxRadioButton* CBinFileDialog::RawButton() const
{
    return PanelControl<wxRadioButton>(*this, kIdcBinFileRaw);
}

wxRadioButton* CBinFileDialog::Base64Button() const
{
    return PanelControl<wxRadioButton>(*this, kIdcBinFileBase64);
}

wxCheckBox* CBinFileDialog::LimitCheck() const
{
    return PanelControl<wxCheckBox>(*this, kIdcBinFileLimitOn);
}

wxTextCtrl* CBinFileDialog::LimitEdit() const
{
    return PanelControl<wxTextCtrl>(*this, kIdcBinFileLimit);
}

wxSpinButton* CBinFileDialog::LimitSpin() const
{
    return PanelControl<wxSpinButton>(*this, kIdcBinFileSpin);
}

bool CBinFileDialog::IsLimitOn() const
{
    return binfile::IsLimitOn(m_form, m_format, m_checked);
}

void CBinFileDialog::UpdateLimitControls()
{
    wxWindow* panel = m_panel;
    // Before InitPanel there are no controls to enable.
    if (!panel)
        return;
    if (wxWindow* check = panel->FindWindow(kIdcBinFileLimitOn))
        check->Enable(binfile::IsLimitCheckEnabled(m_form, m_format));
    // The edit and spin follow IsLimitOn, which also depends on the form and format, not only on
    // the check box.
    for (int id : {kIdcBinFileLimit, kIdcBinFileSpin})
        if (wxWindow* control = panel->FindWindow(id))
            control->Enable(IsLimitOn());
}

void CBinFileDialog::OnFormat(wxCommandEvent& event)
{
    // Both radio buttons share this handler; any id other than the base64 one means raw bytes.
    m_format = event.GetId() == kIdcBinFileBase64 ? binfile::kBase64Text : binfile::kRawBytes;
    if (m_form == binfile::Form::Load)
        ShowFilterOfFormat();
    UpdateLimitControls();
}

// Raw bytes come from a file of any kind (a picture, a sound); base64 from
// a text file.
void CBinFileDialog::ShowFilterOfFormat()
{
    const std::wstring wildcard = GetWildcard().ToStdWstring();
    // The index of "*" is looked up with the current index as the third argument. Base64 then
    // looks up "*.txt" with that result as the third argument.
    const int all = FilterIndexForPattern(wildcard, L"*", GetFilterIndex());
    SetFilterIndex(m_format == binfile::kBase64Text ? FilterIndexForPattern(wildcard, L"*.txt", all) : all);
}

void CBinFileDialog::OnLimitCheck(wxCommandEvent& event)
{
    m_checked = event.IsChecked();
    UpdateLimitControls();
}

void CBinFileDialog::OnLimitText(wxCommandEvent& event)
{
    int limit = 0;
    // Unparsable text only marks the limit invalid. m_limit and the spin keep the last good value,
    // and CheckLimit refuses OK later.
    m_limitValid = binfile::ParseLimit(event.GetString().ToStdWstring(), limit);
    if (m_limitValid) {
        m_limit = limit;
        if (wxSpinButton* spin = LimitSpin())
            spin->SetValue(limit);
    }
}

void CBinFileDialog::OnSpin(wxSpinEvent& event)
{
    m_limit = event.GetPosition();
    // The spin's range was set to the rule's limits in InitPanel, so its position counts as valid.
    m_limitValid = true;
    if (wxTextCtrl* edit = LimitEdit())
        edit->ChangeValue(wxString::Format("%d", m_limit));
}

bool CBinFileDialog::CheckLimit()
{
    // An invalid limit matters only while the limit is on, so bad text with the limit off passes.
    if (!IsLimitOn() || m_limitValid)
        return true;
    platform::ShowMessageBox(binfile::LimitRangeMessage(), platform::kMbOk | kMbIconExclamation);
    if (wxTextCtrl* edit = LimitEdit()) {
        edit->SetFocus();
        edit->SelectAll();
    }
    return false;
}

void CBinFileDialog::OnOk(wxCommandEvent& event)
{
    // Skipping lets the dialog's own OK handler close it; not skipping keeps the dialog open.
    if (CheckLimit())
        event.Skip();
}

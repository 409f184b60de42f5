/*
 * Edits one password value in one of two ways. A clear password is typed twice and hashed live
 * into a read-only field in the scheme of the checked radio button. In existing-value mode, a
 * hashed value is typed directly and its scheme is read from the text. The hash and existing boxes
 * switch which controls are enabled, and every change of password or scheme runs Recompute. The
 * dialog is also the check dialog's PasswordCheckSource. OK validates the confirmation, the scheme
 * and the CRYPT length, in that order, before storing the result.
 */
#include "dialogs/passwords/CPasswordManagerDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/passwords/PasswordHash.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/passwords/CPasswordCheckDlg.h"
#include "ids/StringIds.h"
#include "model/ports/NodeDialogs.h"
#include "platform/ResourceText.h"
#include "model/values/PasswordScheme.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr HelpIdPair kPopupTopics[] = {{1047, 2}, {1154, 3}, {1332, 4}, {1161, 5}, {1155, 6}, {1156, 7},
                                       {1157, 7}, {1158, 7}, {1333, 8}, {1, 9},    {2, 10},   {0, 0}};

constexpr unsigned kDialog = 347;
constexpr int kCheckId = 1333;
constexpr int kHashedLabelId = 1162;
constexpr int kHashId = 1332;
constexpr int kPasswordId = 1047;
constexpr int kHashedId = 1155;
constexpr int kExistingId = 1161;
constexpr int kConfirmId = 1154;
// The radio buttons by scheme: SHA, SSHA, MD5, SMD5, CRYPT.
constexpr int kSchemeIds[] = {1156, 1159, 1157, 1160, 1158};

constexpr uint32_t kMbYesNo = 0x04;
// The DES-based crypt reads no more of a password than this.
constexpr size_t kCryptKeptBytes = 8;
constexpr uint32_t kMbIconExclamation = 0x30;

} // namespace

CPasswordManagerDlg::CPasswordManagerDlg(const std::wstring& value, const std::string& displayName, wxWindow* parent)
{
    // Without the resource, bare controls are made under the same ids so the lookups below find
    // them.
    if (!ui::LoadDialogResource(this, parent, kDialog)) {
        wxDialog::Create(parent, wxID_ANY, "Password Manager");
        new wxTextCtrl(this, kPasswordId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        new wxTextCtrl(this, kConfirmId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        new wxCheckBox(this, kHashId, wxString());
        for (int id : kSchemeIds)
            new wxRadioButton(this, id, wxString());
        new wxCheckBox(this, kExistingId, wxString());
        new wxStaticText(this, kHashedLabelId, wxString());
        new wxTextCtrl(this, kHashedId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        new wxButton(this, kCheckId, wxString());
    }
    m_password = dynamic_cast<wxTextCtrl*>(FindWindow(kPasswordId));
    m_confirm = dynamic_cast<wxTextCtrl*>(FindWindow(kConfirmId));
    m_hashed = dynamic_cast<wxTextCtrl*>(FindWindow(kHashedId));
    m_hash = dynamic_cast<wxCheckBox*>(FindWindow(kHashId));
    m_existing = dynamic_cast<wxCheckBox*>(FindWindow(kExistingId));
    m_hashedLabel = dynamic_cast<wxStaticText*>(FindWindow(kHashedLabelId));
    m_check = dynamic_cast<wxButton*>(FindWindow(kCheckId));
    // m_schemes is indexed by scheme number, and kSchemeIds lists the control ids in that same
    // order.
    for (size_t i = 0; i < m_schemes.size(); ++i)
        m_schemes[i] = dynamic_cast<wxRadioButton*>(FindWindow(kSchemeIds[i]));

    if (m_hash)
        m_hash->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetHashMode(m_hash->GetValue()); });
    if (m_existing)
        m_existing->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetExistingMode(m_existing->GetValue()); });
    if (m_password)
        m_password->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Recompute(); });
    for (wxRadioButton* radio : m_schemes)
        if (radio)
            radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Recompute(); });
    if (m_check)
        m_check->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheck(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(wxEVT_CONTEXT_MENU, &CPasswordManagerDlg::OnContextMenu, this);

    Initialise(value, displayName);
    GiveDialogHelp(this, help::WindowHelpContext(kDialog), "PasswordManager.txt", kPopupTopics, sizeof(kPopupTopics));
    Fit();
    CentreOnParent();
}

void CPasswordManagerDlg::Initialise(const std::wstring& value, const std::string& displayName)
{
    SetTitle(GetTitle() + " [" + wxString::FromUTF8(displayName) + "]");
    // SHA is checked as the default. A recognised hashed value below moves the check to its own
    // scheme.
    if (m_schemes[kSchemeSHA])
        m_schemes[kSchemeSHA]->SetValue(true);
    bool clearValue = false;
    if (!value.empty()) {
        const int scheme = GetPasswordScheme(value);
        // A value with a recognised scheme is shown as the hashed value. A scheme outside SHA to
        // CRYPT leaves SHA checked.
        if (scheme != kSchemeNone) {
            if (m_hashed)
                m_hashed->ChangeValue(wxString(value));
            if (scheme >= kSchemeSHA && scheme <= kSchemeCrypt && m_schemes[scheme])
                m_schemes[scheme]->SetValue(true);
        } else {
            // A value with no scheme is taken as a clear password and fills both fields, so OK
            // finds them equal.
            clearValue = true;
            if (m_password)
                m_password->ChangeValue(wxString(value));
            if (m_confirm)
                m_confirm->ChangeValue(wxString(value));
        }
    }
    // SetValue sends no checkbox event, so SetHashMode does not run here. The box must be checked
    // before Recompute, which only hashes when it is on.
    if (m_hash)
        m_hash->SetValue(true);
    if (clearValue)
        Recompute();
    if (m_password)
        m_password->SetFocus();
}

wxRadioButton* CPasswordManagerDlg::GetSchemeControl(int scheme) const
{
    return scheme >= 0 && scheme < static_cast<int>(m_schemes.size()) ? m_schemes[scheme] : nullptr;
}

std::wstring CPasswordManagerDlg::GetHashedValue() const
{
    return m_hashed ? m_hashed->GetValue().ToStdWstring() : std::wstring();
}

int CPasswordManagerDlg::GetCurrentScheme() const
{
    if (m_existing && m_existing->GetValue())
        return GetPasswordScheme(GetHashedValue());
    // Tested in the order of the buttons' ids.
    for (int scheme : {kSchemeSHA, kSchemeMD5, kSchemeCrypt, kSchemeSSHA, kSchemeSMD5})
        if (m_schemes[scheme] && m_schemes[scheme]->GetValue())
            return scheme;
    return kSchemeNone;
}

void CPasswordManagerDlg::Recompute()
{
    if (!m_hashed)
        return;
    std::wstring value;
    // When the password is empty or hashing is off, the hashed field is emptied rather than left
    // stale.
    if (m_password && !m_password->IsEmpty() && m_hash && m_hash->GetValue())
        value = MakePasswordHash(m_password->GetValue().ToStdWstring(), GetCurrentScheme());
    m_hashed->ChangeValue(wxString(value));
}

void CPasswordManagerDlg::SetHashMode(bool on)
{
    if (on) {
        Recompute();
    } else {
        // Turning hashing off also leaves existing-value mode and empties the hashed field, so OK
        // then stores the clear password.
        if (m_existing)
            m_existing->SetValue(false);
        SetExistingMode(false);
        if (m_hashed)
            m_hashed->ChangeValue(wxString());
    }
    // This runs after SetExistingMode(false), which enables the radio buttons, so that with
    // hashing off they end up disabled.
    for (wxRadioButton* radio : m_schemes)
        if (radio)
            radio->Enable(on);
    for (wxWindow* window : {static_cast<wxWindow*>(m_hashed), static_cast<wxWindow*>(m_existing),
                             static_cast<wxWindow*>(m_hashedLabel), static_cast<wxWindow*>(m_check)})
        if (window)
            window->Enable(on);
}

void CPasswordManagerDlg::SetExistingMode(bool on)
{
    // In existing-value mode the hashed text is typed in, so the password fields and scheme
    // buttons are locked and the hashed field becomes editable.
    if (m_password)
        m_password->Enable(!on);
    if (m_confirm)
        m_confirm->Enable(!on);
    for (wxRadioButton* radio : m_schemes)
        if (radio)
            radio->Enable(!on);
    if (m_hashed)
        m_hashed->SetEditable(on);
    if (m_password && !m_password->IsEmpty())
        Recompute();
    // Focus and selection let a new hashed value be typed over the old one at once.
    if (on && m_hashed) {
        m_hashed->SetFocus();
        m_hashed->SelectAll();
    }
}

void CPasswordManagerDlg::OnCheck()
{
    const int scheme = GetCurrentScheme();
    // The check needs a known scheme. For none or private the person is asked, and any answer but
    // Yes cancels the check.
    if (scheme == kSchemeNone || scheme == kSchemePrivate) {
        // The program's check message box, through the dialogs the nodes use.
        std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
        const int answer = dialogs ? dialogs->ShowCheckMessageBox(LoadResourceText(ids::kStrUnknownScheme),
                                                                  std::wstring(), 0, kMbYesNo | kMbIconExclamation)
                                   : ShowCheckMessageBox(LoadResourceText(ids::kStrUnknownScheme), std::wstring(),
                                                         kMbYesNo | kMbIconExclamation, 0, this);
        if (answer != platform::kIdYes)
            return;
    }
    // The check dialog reads this dialog through PasswordCheckSource, so it uses the scheme and
    // hashed text as they stand now.
    CPasswordCheckDlg check(*this, this);
    check.ShowModal();
}

void CPasswordManagerDlg::OnOk()
{
    const bool existing = m_existing && m_existing->GetValue();
    const bool hash = m_hash && m_hash->GetValue();
    // In existing-value mode the password fields are disabled and not compared. On a mismatch,
    // both fields are emptied, and Recompute then empties the hashed field too.
    if (m_password && m_confirm && m_password->GetValue() != m_confirm->GetValue() && !existing) {
        platform::ShowMessageBox(LoadResourceText(ids::kStrConfirmationDiffers), platform::kMbOk | kMbIconExclamation);
        m_password->ChangeValue(wxString());
        m_confirm->ChangeValue(wxString());
        Recompute();
        m_password->SetFocus();
        return;
    }
    // With hashing on, the hashed text must carry a recognised scheme, whether it was computed
    // here or typed in existing-value mode.
    if (hash && GetPasswordScheme(GetHashedValue()) == kSchemeNone) {
        platform::ShowMessageBox(LoadResourceText(ids::kStrNoScheme) + LoadResourceText(ids::kStrNoSchemeHelp),
                                 platform::kMbOk | platform::kMbIconError);
        if (m_hashed) {
            m_hashed->SetFocus();
            m_hashed->SelectAll();
        }
        return;
    }
    // The CRYPT length warning applies only to a password hashed here, not to a hashed value kept
    // as it is.
    if (hash && !existing && !ConfirmCryptLength())
        return;
    // With hashing on the hashed text is stored, otherwise the clear password. This OK handler
    // does not pass the event on, so EndModal is what closes the dialog.
    m_result = hash ? GetHashedValue() : (m_password ? m_password->GetValue().ToStdWstring() : std::wstring());
    EndModal(wxID_OK);
}

bool CPasswordManagerDlg::ConfirmCryptLength()
{
    // Length is counted in UTF-8 bytes. For example, "pässwort" is 8 characters but 9 bytes,
    // because ä takes two, so it is over the limit and brings up the warning.
    if (GetCurrentScheme() != kSchemeCrypt || !m_password ||
        WideToUtf8Text(m_password->GetValue().ToStdWstring()).size() <= kCryptKeptBytes)
        return true;
    // Nothing is weakened without the person knowing: they may go back and
    // choose another scheme.
    if (platform::ShowMessageBox(LoadResourceText(ids::kStrCryptLimit), kMbYesNo | kMbIconExclamation) !=
        platform::kIdYes)
        return true;
    // A Yes answer keeps the dialog open and moves focus to the SSHA button. Any other answer lets
    // OK go on.
    if (wxRadioButton* salted = m_schemes[kSchemeSSHA])
        salted->SetFocus();
    return false;
}

void CPasswordManagerDlg::OnContextMenu(wxContextMenuEvent&) {}

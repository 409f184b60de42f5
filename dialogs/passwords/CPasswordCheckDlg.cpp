/*
 * Shows a dialog in which a password is typed and checked against the hashed value and scheme that
 * a PasswordCheckSource holds at the moment OK is pressed. The layout comes from the dialog
 * resource, or from a bare fallback with controls under the same ids, so the control lookups work
 * the same way in both cases. OK is rebound to the check and never closes the dialog. Typing
 * clears the last verdict.
 */
#include "dialogs/passwords/CPasswordCheckDlg.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogcore/passwords/PasswordHash.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/values/PasswordScheme.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WindowHelpers.h"

namespace {
constexpr HelpIdPair kPopupTopics[] = {{1070, 11}, {1163, 12}, {1, 13}, {2, 14}, {0, 0}};

constexpr unsigned kDialog = 351;
constexpr int kPasswordId = 1070;
constexpr int kVerdictId = 1163;

} // namespace

// Any scheme outside the five known ones, such as none or private, is named by the unknown-scheme
// string.
unsigned CPasswordCheckDlg::SchemeNameId(int scheme)
{
    switch (scheme) {
    case kSchemeSHA: return ids::kStrSchemeSHA;
    case kSchemeSSHA: return ids::kStrSchemeSSHA;
    case kSchemeMD5: return ids::kStrSchemeMD5;
    case kSchemeSMD5: return ids::kStrSchemeSMD5;
    case kSchemeCrypt: return ids::kStrSchemeCrypt;
    default: return ids::kStrSchemeUnknown;
    }
}

CPasswordCheckDlg::CPasswordCheckDlg(const PasswordCheckSource& manager, wxWindow* parent) : m_manager(manager)
{
    // Without the dialog resource, a titled dialog with just the two controls is built under the
    // same ids, so the lookups below still find them.
    if (!ui::LoadDialogResource(this, parent, kDialog)) {
        wxDialog::Create(parent, wxID_ANY, "Check Password");
        new wxTextCtrl(this, kPasswordId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        new wxStaticText(this, kVerdictId, wxString());
    }
    m_password = dynamic_cast<wxTextCtrl*>(FindWindow(kPasswordId));
    m_verdict = dynamic_cast<wxStaticText*>(FindWindow(kVerdictId));
    SetTitle(GetTitle() + " [" + wxString(LoadResourceText(SchemeNameId(manager.GetCurrentScheme()))) + "]");
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheck(); }, wxID_OK);
    if (m_password)
        m_password->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (m_verdict)
                m_verdict->SetLabel(wxString());
        });
    Bind(wxEVT_CONTEXT_MENU, &CPasswordCheckDlg::OnContextMenu, this);
    GiveDialogHelp(this, help::WindowHelpContext(kDialog), "PasswordManager.txt", kPopupTopics, sizeof(kPopupTopics));
    Fit();
    if (m_password)
        m_password->SetFocus();
    CentreOnParent();
}

void CPasswordCheckDlg::OnCheck()
{
    if (!m_password || !m_verdict)
        return;
    const bool match = CheckPasswordHash(m_password->GetValue().ToStdWstring(), m_manager.GetCurrentScheme(),
                                         m_manager.GetHashedValue());
    // The dialog was laid out for no verdict: it widens to show it whole.
    SetLabelShownWhole(m_verdict,
                       wxString(LoadResourceText(match ? ids::kStrPasswordMatch : ids::kStrPasswordMismatch)));
}

void CPasswordCheckDlg::OnContextMenu(wxContextMenuEvent&) {}

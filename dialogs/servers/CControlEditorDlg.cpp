/*
 * Edits one LDAP control. The constructor builds the dialog from its resource, or lays out the
 * same fields when that fails, loads the slot's OID, criticality and value, and shows them through
 * a loading data exchange. OK runs a saving exchange that checks the OID and then writes the
 * result through m_slot, a reference to the caller's pointer, so the caller sees the edited or new
 * control.
 */
#include "dialogs/servers/CControlEditorDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "dialogcore/servers/ControlOid.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "widgets/CHexEdit.h"
#include "shellwidgets/DataExchange.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr size_t kBytesPerRow = 8;
}

CControlEditorDlg::CControlEditorDlg(std::unique_ptr<arbldap::LDAPControl>& slot, wxWindow* parent) : m_slot(slot)
{
    // An empty slot leaves the OID empty and the control not critical.
    if (m_slot) {
        m_oid = m_slot->GetOID();
        m_critical = m_slot->IsCritical() ? 1 : 0;
    }
    if (ui::LoadDialogResource(this, parent, IDD)) {
        m_hexEdit = new CHexEdit(this, kIdcHexEdit, kBytesPerRow);
        // The resource holds only a placeholder for the hex editor, named by its id as text; the
        // real editor is attached in its place.
        wxXmlResource::Get()->AttachUnknownControl(wxString::Format("%d", static_cast<int>(kIdcHexEdit)), m_hexEdit,
                                                   this);
    } else {
        // Without the resource library: the same fields, laid out plainly.
        Create(parent, wxID_ANY, "LDAP Control");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxTextCtrl(this, kIdcOid), 0, wxALL | wxEXPAND, 8);
        m_hexEdit = new CHexEdit(this, kIdcHexEdit, kBytesPerRow);
        column->Add(m_hexEdit, 1, wxALL | wxEXPAND, 8);
        column->Add(new wxCheckBox(this, kIdcCritical, "Critical"), 0, wxALL, 8);
        column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
        SetSizer(column);
    }
    // A new control starts with an empty value.
    m_hexEdit->SetData(m_slot ? m_slot->GetValue() : std::string());
    Bind(wxEVT_BUTTON, &CControlEditorDlg::OnOkButton, this, wxID_OK);
    // False loads the members into the controls; OnOK exchanges the other way.
    CDataExchange dx(this, false);
    DoDataExchange(&dx);
    GiveDialogHelp(this, help::WindowHelpContext(IDD), "ControlEditor.txt");
    Fit();
    // The dialog cannot be made smaller than its fitted size.
    SetMinSize(GetSize());
    CentreOnParent();
}

int CControlEditorDlg::DoModal()
{
    return ShowModal();
}

void CControlEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_TextUtf8(pDX, kIdcOid, m_oid);
    DDX_Check(pDX, kIdcCritical, m_critical);
    // The characters are checked after the text is read, so the OID checked is the one just typed.
    DDV_AllowedChars(pDX, m_oid, dialogcore::kOidCharacters);
    // Digits and dots alone still let "", "." or "1..2" through: none of
    // those names a control, and the server would refuse every request.
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && dialogcore::CheckOid(m_oid) != dialogcore::OidCheck::Ok) {
        platform::ShowMessageBox(LoadResourceText(ids::kStrBadOid), platform::kMbOk | kMbIconExclamation);
        pDX->Fail();
    }
}

bool CControlEditorDlg::OnOK()
{
    CDataExchange dx(this, true);
    DoDataExchange(&dx);
    if (dx.Failed())
        return false;
    const std::string value = m_hexEdit->GetData();
    const bool critical = m_critical == 1;
    // A changed control keeps its enabled flag; a new one starts enabled. A disabled control that
    // is edited stays disabled.
    if (m_slot)
        *m_slot = arbldap::LDAPControl(m_oid, critical, value, m_slot->IsEnabled());
    else
        m_slot = std::make_unique<arbldap::LDAPControl>(m_oid, critical, value, true);
    return true;
}

void CControlEditorDlg::OnOkButton(wxCommandEvent&)
{
    // A refused OID returns false and the dialog stays open.
    if (OnOK())
        EndModal(wxID_OK);
}

/*
 * Keeps the profile name in step with the first page's name field and picks the page's header
 * bitmap. Each change of the text runs Update, which asks EvaluateProfileName for the name to
 * store, the buttons to offer and whether the name is the team directory's.
 */
#include "dialogs/profiles/CProfileEditorNameDlg.h"

#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "dialogcore/profiles/ProfileWizardRules.h"
#include "model/profiles/CServerProfile.h"
#include "shellwidgets/UiResources.h"

CProfileEditorNameDlg::CProfileEditorNameDlg(ProfileWizardOwner& wizard) : CProfileWizardPage(wizard, kDialog)
{
    m_name = Control<wxTextCtrl>(kIdcName);
    m_picture = Control<wxStaticBitmap>(kIdcPicture);
    if (m_name) {
        m_name->ChangeValue(wxString(Profile().GetProfileName()));
        m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Update(); });
    }
}

void CProfileEditorNameDlg::OnSetActive()
{
    Update();
    if (m_name)
        m_name->SetFocus();
}

void CProfileEditorNameDlg::Update()
{
    NamePageState state = EvaluateProfileName(m_name ? m_name->GetValue().ToStdWstring() : std::wstring());
    // An empty result leaves the last stored name in the profile.
    if (!state.name.empty())
        Profile().SetProfileName(state.name);
    Wizard().SetWizardButtons(state.buttons);
    unsigned bitmap = state.teamDirectory ? kBitmapTeam : kBitmapProfile;
    // The bitmap is loaded only when it changes. It is marked as shown even when loading failed,
    // so it is not tried again until the choice changes.
    if (bitmap != m_shownBitmap && m_picture) {
        wxBitmap picture = ui::LoadBitmapResource("bitmap", bitmap);
        if (picture.IsOk())
            m_picture->SetBitmap(picture);
    }
    m_shownBitmap = bitmap;
}

#pragma once
// The wizard's user page: the DN and password to bind with. Skipped while
// anonymous bind is on; its fields reach the profile on Next and Finish.

#include "dialogs/profiles/CProfileWizardPage.h"
#include "shellcore/CRecentItemsList.h"

class wxCheckBox;
class wxTextCtrl;

class CProfileEditorUserDlg : public CProfileWizardPage {
public:
    enum ControlId { kIdcUserDN = 1020, kIdcPassword = 1021, kIdcSavePassword = 1022 };
    static constexpr unsigned kDialog = 202;

    explicit CProfileEditorUserDlg(ProfileWizardOwner& wizard);
    ~CProfileEditorUserDlg() override;

    void OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    void RecordRecentItems() override;

private:
    void Store();
    // A user DN that is not a DN: said, the focus on the field, false.
    bool CheckUserDN();

    wxTextCtrl* m_userDN = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_savePassword = nullptr;
    CRecentItemsList m_recentDNs;
};

#pragma once
// What a page of the connection-profile wizard asks of the wizard that holds
// it. The wizard makes the pages; through this they reach it without
// knowing it.

#include <cstdint>

class wxTopLevelWindow;
class wxWindow;
class CServerProfile;

class ProfileWizardOwner {
public:
    enum PageIndex { kNamePage, kHostPage, kUserPage, kSettingsPage, kPageCount };

    // The parent of the pages.
    virtual wxWindow* GetPageParent() const = 0;
    // The wizard's own window.
    virtual wxTopLevelWindow& GetWindow() = 0;
    virtual CServerProfile& GetProfile() = 0;
    // Pages ask for their buttons with the wizard-button flags (kWiz*).
    virtual void SetWizardButtons(uint32_t flags) = 0;
    // Set once the user agreed to go on without a base DN.
    virtual bool GetEmptyBaseDNAsked() const = 0;
    virtual void SetEmptyBaseDNAsked() = 0;

protected:
    ~ProfileWizardOwner() = default;
};

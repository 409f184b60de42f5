/*
 * Writes or re-points the second demonstration profile through MakeOrMoveDemoProfile; when the
 * profile is new, the filler turns off anonymous binding and stores the administrator DN with the
 * launcher's root password, saved.
 */
#include "tools/DemoAdminProfile.h"

#include <string>

#include "model/profiles/CServerProfile.h"
#include "tools/DemoDirectory.h"
#include "tools/slapd/SlapdLauncher.h"

const wchar_t* const kDemoAdminProfileName = L"Demo directory (administrator)";
const wchar_t* const kDemoAdminProfileGuid = L"{6A0B7E52-3C1D-4F8A-9E27-5D4C3B2A1909}";
const char* const kDemoAdminDN = "cn=admin,dc=example,dc=org";

bool WriteDemoAdminProfile(int port)
{
    return MakeOrMoveDemoProfile(kDemoAdminProfileGuid, kDemoAdminProfileName, port, [](CServerProfile& profile) {
        profile.SetAnonymousBind(0);
        profile.SetUserDN(arbldap::LDAPDN(kDemoAdminDN));
        profile.SetPassword(slapd::kRootPassword);
        profile.SetSavePassword(1);
    });
}

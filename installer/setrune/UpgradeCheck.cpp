// UpgradeCheck: per-machine or per-user like the related product found
// (systems of the NT family).

#include <string>

#include "installer/msi/WinReg.h"
#include "installer/setrune/Actions.h"
#include "installer/setrune/ProductCode.h"
#include "installer/setrune/Related.h"
#include "installer/setrune/RegKey.h"

SETRUNE_ACTION UpgradeCheck(MSIHANDLE hInstall)
{
    setrune::RelatedProducts related;
    // When Start fails the action ends with success and leaves ALLUSERS untouched.
    if (!related.Start(hInstall, false))
        return ERROR_SUCCESS;
    setrune::MsiHandle view;
    if (MsiDatabaseOpenViewA(related.Database(),
                             "SELECT `UpgradeCode`,`VersionMin`,`VersionMax`,`Language`,`Attributes` from Upgrade",
                             view.Put()) != ERROR_SUCCESS ||
        MsiViewExecute(view, 0) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    setrune::MsiHandle record;
    while (MsiViewFetch(view, record.Put()) == ERROR_SUCCESS) {
        setrune::UpgradeRow row;
        if (!setrune::ReadUpgradeRow(record, false, &row))
            continue;
        for (const auto& product : related.InRange(row)) {
            const std::string packed = setrune::PackProductCode(product);
            // The product counts as per-user when its packed code has a key under the current
            // user's Installer\Products, and as per-machine when it has one under
            // HKEY_CLASSES_ROOT.
            bool perUser = setrune::KeyExists(HKEY_CURRENT_USER, "Software\\Microsoft\\Installer\\Products\\" + packed);
            bool perMachine = setrune::KeyExists(HKEY_CLASSES_ROOT, "Installer\\Products\\" + packed);
            // Only an unambiguous result changes ALLUSERS: "1" for machine-only, empty for
            // user-only; both or neither leaves it as it was. With several related products the
            // last unambiguous one wins.
            if (perMachine && !perUser)
                MsiSetPropertyA(hInstall, "ALLUSERS", "1");
            else if (perUser && !perMachine)
                MsiSetPropertyA(hInstall, "ALLUSERS", "");
        }
    }
    MsiViewClose(view);
    return ERROR_SUCCESS;
}

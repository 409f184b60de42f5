#pragma once
// What the list shows of a node beside what the server holds of it, for
// the window tests: one row per child entry ("entry type=value") and one per
// value of each of the node's own attributes ("value name"), in lower case.
// The server's side is read through plain libldap, anonymously; the list's
// operational rows are left out (the plain read asks for user attributes).

#include <set>
#include <string>

#include <wx/string.h>

#include "ldap/LDAPDN.h"
#include "model/nodes/CDataObject.h"
#include "tests/support/PlainLdapSearch.h"
#include "ui/CArbListView.h"

namespace frametest {

typedef std::multiset<std::wstring> NodeRows;

inline NodeRows ServerRows(int port, const std::string& dn)
{
    NodeRows rows;
    for (const testsupport::PlainEntry& child : testsupport::PlainLdapSearch(port, dn, 1, "(objectClass=*)", {"1.1"})) {
        const arbldap::LDAPRDN rdn = arbldap::LDAPDN(child.dn).GetFirstPart();
        rows.insert((L"entry " + wxString::FromUTF8(rdn.GetType() + "=" + rdn.GetValue()).Lower()).ToStdWstring());
    }
    for (const testsupport::PlainEntry& entry : testsupport::PlainLdapSearch(port, dn, 0, "(objectClass=*)", {}))
        for (const auto& [name, values] : entry.values)
            for (size_t i = 0; i < values.size(); ++i)
                rows.insert((L"value " + wxString::FromUTF8(name).Lower()).ToStdWstring());
    return rows;
}

inline NodeRows ListedRows(CArbListView& list)
{
    // The image of an operational value's row.
    constexpr int kOperationalImage = 5;
    NodeRows rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        CDataObject* node = list.GetRowObject(row);
        if (!node)
            continue;
        if (node->GetType() == kNodeEntry)
            rows.insert((L"entry " + wxString(node->GetDisplayName()).Lower()).ToStdWstring());
        else if (node->GetType() == kNodeAttribute && node->GetImage(false) != kOperationalImage)
            rows.insert((L"value " + wxString(node->GetCaption()).Lower()).ToStdWstring());
    }
    return rows;
}

} // namespace frametest

/*
 * Builds the control page's value preview text and merges a control into a list by OID,
 * overwriting the first entry with the same OID or appending at the end.
 */
#include "dialogcore/servers/ControlListEdit.h"

#include <algorithm>
#include <cstdio>

namespace dialogcore {

std::string ControlValuePreview(const std::string& value)
{
    std::string text;
    const size_t count = std::min<size_t>(value.size(), 8);
    for (size_t i = 0; i < count; ++i) {
        char cell[4];
        // The cast to unsigned char makes a byte such as 0xAB print as "AB " rather than a
        // sign-extended value; the 4-byte cell holds two digits, the blank and the terminator.
        std::snprintf(cell, sizeof cell, "%.2X ", static_cast<unsigned char>(value[i]));
        text += cell;
    }
    return text;
}

MergeResult MergeControl(arbldap::LDAPControlList& list, const arbldap::LDAPControl& control)
{
    // The first entry whose OID matches is overwritten, and the index returned is where the
    // control now sits.
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i).GetOID() == control.GetOID()) {
            list.GetAt(i) = control;
            return {i, false};
        }
    list.Add(control);
    return {list.GetCount() - 1, true};
}

} // namespace dialogcore

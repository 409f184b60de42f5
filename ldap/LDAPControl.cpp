/*
 * Converts the program's LDAP controls to and from the library's C records. A list read from the
 * library copies each control of its null-terminated array and marks it enabled. ToSDKArray builds
 * a new null-terminated array holding only the enabled controls, each record filled by ToSDK.
 * FreeSDKControlArray takes such an array apart again, one record at a time through
 * FreeSDKControl.
 */
#include <ldap.h>

#include "ldap/LDAPControl.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace arbldap {

// The records and arrays are the program's own (calloc/malloc), so only the
// free functions below may release them: the library's free calls would use
// its own allocator.

LDAPControl::LDAPControl(const char* oid, bool critical, const void* value, size_t length, bool enabled)
    : m_oid(oid ? oid : ""),
      m_value(value && length ? std::string(static_cast<const char*>(value), length) : std::string()),
      m_critical(critical),
      m_enabled(enabled)
{
}

LDAPControl::LDAPControl(const std::string& oid, bool critical, const std::string& value, bool enabled)
    : m_oid(oid), m_value(value), m_critical(critical), m_enabled(enabled)
{
}

// Equal only when OID, value, criticality and the enabled flag all match, so one control,
// disabled, differs from itself enabled.
bool LDAPControl::operator==(const LDAPControl& other) const
{
    return m_oid == other.m_oid && m_value == other.m_value && m_critical == other.m_critical &&
           m_enabled == other.m_enabled;
}

::ldapcontrol* LDAPControl::ToSDK() const
{
    // calloc zeroes the record, so an empty value stays a null pointer with length 0, and
    // FreeSDKControl can free a half-built record: free on a null field does nothing.
    auto* record = static_cast<::LDAPControl*>(std::calloc(1, sizeof(::LDAPControl)));
    if (!record)
        throw std::bad_alloc();

    // The OID is copied with its terminating null because the library reads it as a C string.
    record->ldctl_oid = static_cast<char*>(std::malloc(m_oid.size() + 1));
    if (!record->ldctl_oid) {
        FreeSDKControl(record);
        throw std::bad_alloc();
    }
    std::memcpy(record->ldctl_oid, m_oid.c_str(), m_oid.size() + 1);

    if (!m_value.empty()) {
        // The value is a counted block copied without a terminator: a 3-byte value gives bv_len 3.
        record->ldctl_value.bv_val = static_cast<char*>(std::malloc(m_value.size()));
        if (!record->ldctl_value.bv_val) {
            FreeSDKControl(record);
            throw std::bad_alloc();
        }
        std::memcpy(record->ldctl_value.bv_val, m_value.data(), m_value.size());
        record->ldctl_value.bv_len = m_value.size();
    }
    // The enabled flag has no field in the record; ToSDKArray leaves disabled controls out
    // instead.
    record->ldctl_iscritical = m_critical ? 1 : 0;
    return record;
}

LDAPControlList::LDAPControlList(const ::ldapcontrol* const* controls)
{
    if (!controls)
        return;
    // The walk stops at the null slot that ends the library's array; a null array gives an empty
    // list.
    for (const ::ldapcontrol* const* p = controls; *p; ++p) {
        const ::LDAPControl& c = **p;
        m_controls.emplace_back(c.ldctl_oid, c.ldctl_iscritical != 0, c.ldctl_value.bv_val,
                                static_cast<size_t>(c.ldctl_value.bv_len), true);
    }
}

bool LDAPControlList::RemoveAt(size_t index)
{
    // An index past the end changes nothing and returns false.
    if (index >= m_controls.size())
        return false;
    m_controls.erase(m_controls.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

::ldapcontrol** LDAPControlList::ToSDKArray() const
{
    // No controls gives null, but a list whose controls are all disabled still gives an array
    // holding only its null terminator.
    if (m_controls.empty())
        return nullptr;

    // One slot more than the list has, so at least one null slot follows the last enabled control:
    // 3 controls with 1 disabled fill slots 0 and 1 and leave 2 and 3 null. The caller owns the
    // array once it is released.
    SDKControlArrayPtr array(static_cast<::ldapcontrol**>(std::calloc(m_controls.size() + 1, sizeof(::ldapcontrol*))));
    if (!array)
        throw std::bad_alloc();
    size_t next = 0;
    for (const LDAPControl& control : m_controls)
        if (control.IsEnabled())
            array.get()[next++] = control.ToSDK(); // the slots after it stay null
    return array.release();
}

void FreeSDKControl(::ldapcontrol* control)
{
    if (!control)
        return;
    std::free(control->ldctl_oid);
    std::free(control->ldctl_value.bv_val);
    std::free(control);
}

void FreeSDKControlArray(::ldapcontrol** controls)
{
    if (!controls)
        return;
    // Stops at the first null slot, the same end that ToSDKArray leaves.
    for (::ldapcontrol** p = controls; *p; ++p)
        FreeSDKControl(*p);
    std::free(controls);
}

} // namespace arbldap

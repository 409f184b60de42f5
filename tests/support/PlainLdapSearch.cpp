/*
 * Runs an LDAP search with libldap alone and reads every reply. StartSearch opens a session on the
 * loopback port, optionally binds, and sends the search. ReadResults then takes the replies one at
 * a time and hands each entry on until the final result arrives. ForEachAttribute walks the
 * attributes of one entry. PlainLdapSearch copies DNs and values into PlainEntry records, while
 * PlainLdapRead only counts them; the Session deleter unbinds when the search ends or any step
 * throws.
 */
#include "tests/support/PlainLdapSearch.h"

#include <functional>
#include <memory>
#include <stdexcept>

#include <ldap.h>

namespace testsupport {

namespace {

// Owns the connection; its deleter unbinds, which also releases the handle.
typedef std::unique_ptr<LDAP, void (*)(LDAP*)> Session;

// A version 3 session (bound as asked) with the search sent; its message id.
Session StartSearch(int port, const std::string& base, int scope, const std::string& filter,
                    const std::vector<std::string>& attributes, int& id, PlainBind bind = PlainBind::None)
{
    LDAP* raw = nullptr;
    const std::string url = "ldap://127.0.0.1:" + std::to_string(port);
    if (ldap_initialize(&raw, url.c_str()) != LDAP_SUCCESS)
        throw PlainLdapError(LDAP_PARAM_ERROR, "ldap_initialize failed");
    // The handle goes into the Session at once, so any later throw still unbinds.
    Session ld(raw, [](LDAP* l) { ldap_unbind_ext_s(l, nullptr, nullptr); });
    int version = LDAP_VERSION3;
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    // With referrals off, references come back as messages, which ReadResults skips instead of
    // following.
    ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    if (bind == PlainBind::Anonymous) {
        // An empty DN with empty credentials makes the simple bind anonymous.
        berval empty{};
        const int rc = ldap_sasl_bind_s(ld.get(), "", LDAP_SASL_SIMPLE, &empty, nullptr, nullptr, nullptr);
        if (rc != LDAP_SUCCESS)
            throw PlainLdapError(rc, std::string("ldap_sasl_bind_s: ") + ldap_err2string(rc));
    }
    std::vector<char*> names;
    for (const std::string& name : attributes)
        names.push_back(const_cast<char*>(name.c_str()));
    // The attribute list must end with a null pointer; the pointers borrow the caller's strings,
    // which outlive the call.
    names.push_back(nullptr);
    // An empty list passes null, which asks for all attributes; there are no controls and no time
    // limit, and a size limit of 0 sets no limit on the client side.
    int rc = ldap_search_ext(ld.get(), base.c_str(), scope, filter.c_str(), attributes.empty() ? nullptr : names.data(),
                             0, nullptr, nullptr, nullptr, 0, &id);
    if (rc != LDAP_SUCCESS)
        throw PlainLdapError(rc, std::string("ldap_search_ext: ") + ldap_err2string(rc));
    return ld;
}

// Hands each entry to onEntry until the search result; throws on a failure.
void ReadResults(LDAP* ld, int id, const std::function<void(LDAPMessage*)>& onEntry)
{
    for (;;) {
        LDAPMessage* message = nullptr;
        // Blocks until one reply of this search arrives; -1 (an error) and 0 (a timeout) both end
        // the read with an error.
        if (ldap_result(ld, id, LDAP_MSG_ONE, nullptr, &message) <= 0 || !message)
            throw PlainLdapError(LDAP_OTHER, "ldap_result failed");
        // Frees the message on every path out of this pass, the throws included.
        std::unique_ptr<LDAPMessage, int (*)(LDAPMessage*)> owned(message, ldap_msgfree);
        const int type = ldap_msgtype(message);
        if (type == LDAP_RES_SEARCH_RESULT) {
            int code = 0;
            // The final 0 leaves the message alone, since owned frees it.
            ldap_parse_result(ld, message, &code, nullptr, nullptr, nullptr, nullptr, 0);
            if (code != LDAP_SUCCESS)
                throw PlainLdapError(code, std::string("search result: ") + ldap_err2string(code));
            return;
        }
        // References and any other reply types are dropped.
        if (type == LDAP_RES_SEARCH_ENTRY)
            onEntry(message);
    }
}

// Each attribute of the entry with its values.
void ForEachAttribute(LDAP* ld, LDAPMessage* entry, const std::function<void(const char*, berval**)>& onAttribute)
{
    BerElement* ber = nullptr;
    for (char* name = ldap_first_attribute(ld, entry, &ber); name; name = ldap_next_attribute(ld, entry, ber)) {
        berval** values = ldap_get_values_len(ld, entry, name);
        onAttribute(name, values);
        // Values and names are freed at each step; the BerElement is freed after the loop, with 0
        // because its buffer belongs to the message.
        ldap_value_free_len(values);
        ldap_memfree(name);
    }
    if (ber)
        ber_free(ber, 0);
}

} // namespace

std::vector<PlainEntry> PlainLdapSearch(int port, const std::string& base, int scope, const std::string& filter,
                                        const std::vector<std::string>& attributes)
{
    int id = 0;
    Session ld = StartSearch(port, base, scope, filter, attributes, id);
    std::vector<PlainEntry> entries;
    ReadResults(ld.get(), id, [&](LDAPMessage* message) {
        PlainEntry entry;
        char* dn = ldap_get_dn(ld.get(), message);
        // A null DN becomes an empty string.
        entry.dn = dn ? dn : "";
        ldap_memfree(dn);
        ForEachAttribute(ld.get(), message, [&](const char* name, berval** values) {
            // The attribute gets a list even when it has no values.
            std::vector<std::string>& kept = entry.values[name];
            // bv_len keeps binary values whole, zero bytes included.
            for (int i = 0; values && values[i]; ++i)
                kept.emplace_back(values[i]->bv_val, values[i]->bv_len);
        });
        entries.push_back(std::move(entry));
    });
    return entries;
}

size_t PlainLdapRead(int port, const std::string& base, int scope, const std::string& filter,
                     const std::vector<std::string>& attributes, size_t* values, PlainBind bind)
{
    int id = 0;
    Session ld = StartSearch(port, base, scope, filter, attributes, id, bind);
    size_t entries = 0, read = 0;
    ReadResults(ld.get(), id, [&](LDAPMessage* message) {
        // The DN is fetched and freed unread, so this side does the same decoding work as
        // PlainLdapSearch.
        char* dn = ldap_get_dn(ld.get(), message);
        ldap_memfree(dn);
        ForEachAttribute(ld.get(), message, [&](const char*, berval** got) {
            for (int i = 0; got && got[i]; ++i)
                ++read;
        });
        ++entries;
    });
    if (values)
        *values = read;
    return entries;
}

} // namespace testsupport

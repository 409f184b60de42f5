/*
 * Test helpers that turn each stored CServerProfile field into text through a fixed table of named
 * lambdas. Tests use them to compare whole profiles with Differences, to read one field with
 * FieldNamed, and to check that FillEveryField has moved fields off their defaults. Lists,
 * favourites and controls are shown as bracketed items in their current order, so a change of
 * order counts as a difference. The table is built on the first call to Fields and shared by every
 * later caller.
 */
#pragma once
// Every stored field of a server profile, shown as text so two profiles can be
// compared field by field, and a profile whose every field differs from a new
// profile's.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "model/profiles/CServerProfile.h"
#include "base/Guid.h"

namespace profiletest {

// name is the exact key FieldNamed looks up. show must give equal text for two profiles exactly
// when they agree in that field.
struct ProfileField {
    const char* name;
    std::function<std::string(const CServerProfile&)> show;
};

// The brackets keep item boundaries visible: a single item ab gives [ab], while items a and b give
// [a][b].
inline std::string ShowList(const StringList& list)
{
    std::string out;
    for (const std::string& s : list)
        out += "[" + s + "]";
    return out;
}

inline std::string ShowControls(const arbldap::LDAPControlList* controls)
{
    // A null list shows as none, while an empty list shows as an empty string. Tests can therefore
    // tell "no list" from "empty list".
    if (!controls)
        return "none";
    std::string out;
    for (const arbldap::LDAPControl& c : *controls)
        out += "[" + c.GetOID() + " " + std::to_string(c.IsCritical()) + " " + std::to_string(c.IsEnabled()) + " " +
               std::to_string(c.GetValue().size()) + ":" + c.GetValue() + "]";
    return out;
}

inline std::string ShowFavorites(const CFavoriteList& list)
{
    std::string out;
    for (const CFavorite& f : list)
        out += "[" + f.GetText() + "=" + f.GetValue() + "]";
    return out;
}

inline const std::vector<ProfileField>& Fields()
{
    // A function-local static, built once on the first call. The names given here are the ones
    // tests pass to FieldNamed.
    static const std::vector<ProfileField> fields = {
        {"profile name", [](const CServerProfile& p) { return WideToUtf8Text(p.GetProfileName()); }},
        {"host name", [](const CServerProfile& p) { return WideToUtf8Text(p.GetHostName()); }},
        {"port", [](const CServerProfile& p) { return std::to_string(p.GetPort()); }},
        {"version", [](const CServerProfile& p) { return std::to_string(p.GetVersion()); }},
        {"base DN", [](const CServerProfile& p) { return p.GetBaseDN().GetText(); }},
        {"anonymous bind", [](const CServerProfile& p) { return std::to_string(p.GetAnonymousBind()); }},
        {"password", [](const CServerProfile& p) { return p.GetPassword(); }},
        {"user DN", [](const CServerProfile& p) { return p.GetUserDN().GetText(); }},
        {"save password", [](const CServerProfile& p) { return std::to_string(p.GetSavePassword()); }},
        {"filter", [](const CServerProfile& p) { return p.GetFilter(); }},
        {"show operational", [](const CServerProfile& p) { return std::to_string(p.GetShowOperationalAttributes()); }},
        {"monitor DN", [](const CServerProfile& p) { return p.GetMonitorDN().GetText(); }},
        {"identity", [](const CServerProfile& p) { return WideToUtf8Text(GuidToString(p.GetId())); }},
        {"attributes", [](const CServerProfile& p) { return ShowList(p.GetAttributes()); }},
        {"extra operational", [](const CServerProfile& p) { return ShowList(p.GetExtraOperationalAttributes()); }},
        {"password history", [](const CServerProfile& p) { return std::to_string(p.IsPasswordHistoryEnabled()); }},
        {"favourites", [](const CServerProfile& p) { return ShowFavorites(p.GetFavorites()); }},
        {"time limit", [](const CServerProfile& p) { return std::to_string(p.GetOptions().GetTimeLimit()); }},
        {"size limit", [](const CServerProfile& p) { return std::to_string(p.GetOptions().GetSizeLimit()); }},
        {"chase referrals", [](const CServerProfile& p) { return std::to_string(p.GetOptions().GetChaseReferrals()); }},
        {"dereferencing", [](const CServerProfile& p) { return std::to_string(p.GetOptions().GetDeref()); }},
        {"SSL", [](const CServerProfile& p) { return std::to_string(p.GetOptions().GetUseSSL()); }},
        {"client controls", [](const CServerProfile& p) { return ShowControls(p.GetOptions().GetClientControls()); }},
        {"server controls", [](const CServerProfile& p) { return ShowControls(p.GetOptions().GetServerControls()); }},
    };
    return fields;
}

// The field of that name; the test support's own mistake when there is none.
inline const ProfileField& FieldNamed(const std::string& name)
{
    // A linear search by exact, case-sensitive name. A name missing from the table throws, instead
    // of quietly comparing nothing.
    for (const ProfileField& f : Fields())
        if (name == f.name)
            return f;
    throw std::logic_error("no profile field named " + name);
}

// Every field away from its default. Version 2 with SSL on is a pairing that
// must survive storage. Controls are in OID order, the order the store lists
// sub-keys in.
inline void FillEveryField(CServerProfile& p)
{
    using arbldap::LDAPControl;
    using arbldap::LDAPControlList;
    // The name holds accented letters and a character outside the BMP, so the wide-text conversion
    // on storage is covered.
    p.SetProfileName(L"Directory \u00e9t\u00e9 \U0001F600");
    p.SetHostName(L"ldap.example.org");
    p.SetPort(10636);
    p.SetVersion(2);
    p.SetBaseDN(arbldap::LDAPDN("ou=People,dc=example,dc=org"));
    p.SetAnonymousBind(0);
    // The password and user DN are UTF-8 byte strings with accented letters. SetSavePassword(1)
    // below is what lets the password be stored at all.
    p.SetPassword(std::string("s\xC3\xA9kr\xC3\xA9t pw"));
    p.SetUserDN(arbldap::LDAPDN("cn=J\xC3\xBCrgen,ou=People,dc=example,dc=org"));
    p.SetSavePassword(1);
    p.SetFilter("(&(objectClass=person)(cn=*))");
    p.SetShowOperationalAttributes(0);
    p.SetMonitorDN(arbldap::LDAPDN("cn=Monitor,cn=config"));
    // The same GUID text as kId in ServerProfileStorageTest, so a filled profile and the
    // hand-written keys share one key path.
    p.SetIdFromString(L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    StringList attrs;
    attrs.Add("cn");
    attrs.Add("sn");
    attrs.Add("mail");
    // cn is added twice, so a store that drops duplicate attributes would show up as a difference.
    attrs.Add("cn");
    p.SetAttributes(attrs);
    StringList extra;
    extra.Add("entryUUID");
    extra.Add("creatorsName");
    p.SetExtraOperationalAttributes(extra);
    p.SetPasswordHistoryEnabled(1);
    // Zulu comes before alpha, so a store that sorts favourites would change the shown order. The
    // second text contains the same " : " that separates counter and text in stored favourite
    // names.
    p.AddFavorite(CFavorite("Zulu", "ou=Zulu,dc=example,dc=org"));
    p.AddFavorite(CFavorite("alpha : beta", "ou=Alpha,dc=example,dc=org"));
    p.GetOptions().SetTimeLimit(5);
    p.GetOptions().SetSizeLimit(25);
    p.GetOptions().SetChaseReferrals(false);
    p.GetOptions().SetDeref(3);
    p.GetOptions().SetUseSSL(true);
    LDAPControlList client;
    // The value holds a null byte and a 0xFF byte, so it is built with an explicit length of 3
    // rather than from a C string.
    client.Add(LDAPControl(std::string("1.2.3.4"), true, std::string("\0\x01\xFF", 3), false));
    p.GetOptions().SetClientControls(&client);
    LDAPControlList server;
    server.Add(
        LDAPControl(std::string("1.2.840.113556.1.4.319"), true, std::string("\x30\x05\x02\x01\x05\x04\x00", 7), true));
    // A control with an empty value, beside one with a seven-byte value, so an empty value must
    // also survive storage.
    server.Add(LDAPControl(std::string("2.16.840.1.113730.3.4.2"), false, std::string(), true));
    p.GetOptions().SetServerControls(&server);
}

// A message naming every field in which the two profiles differ.
inline std::string Differences(const CServerProfile& a, const CServerProfile& b)
{
    // Each differing field adds one line showing both texts. The tests compare the result with an
    // empty string, so a failure prints exactly which fields differ and how.
    std::string out;
    for (const ProfileField& f : Fields())
        if (f.show(a) != f.show(b))
            out += std::string(f.name) + ": '" + f.show(a) + "' vs '" + f.show(b) + "'\n";
    return out;
}

} // namespace profiletest

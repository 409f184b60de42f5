/*
 * Exercises LDAPEntry, a DN with an owned LDAPAttributeList, and LDAPEntryList, an ordered
 * container of entries. NewList returns a raw heap list because the entry's constructor and
 * pointer SetAttributes take that pointer over, while the reference SetAttributes stores a copy.
 * The tests check deep copies, replacement and self-assignment of the list, the objectClass
 * lookup, value size totals and the wide-text Dump format. They also check that an entry left
 * behind by a move still behaves as an empty entry.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ldap/LDAPEntry.h"
#include "ldap/LDAPEntryList.h"

using namespace arbldap;

namespace {

typedef std::vector<std::string> Values;

// Flattens a StringList into a vector that gtest can compare and print.
Values Items(const StringList& l)
{
    return {l.begin(), l.end()};
}

LDAPAttribute Attr(const std::string& name, const Values& values)
{
    StringList l;
    for (const auto& s : values)
        l.Add(s);
    return LDAPAttribute(name, l);
}

// make_unique guards the list while attributes are added; release hands the raw pointer to the
// entry that takes it.
LDAPAttributeList* NewList(std::initializer_list<LDAPAttribute> attributes)
{
    auto l = std::make_unique<LDAPAttributeList>();
    for (const auto& a : attributes)
        l->Add(a);
    return l.release();
}

TEST(LDAPEntry, OwnsItsList)
{
    LDAPEntry empty("o=lab");
    EXPECT_EQ(empty.GetDN(), "o=lab");
    EXPECT_TRUE(empty.GetAttributes().IsEmpty());

    LDAPAttributeList* list = NewList({Attr("cn", {"Ann"})});
    LDAPEntry e("cn=Ann,o=lab", list);
    // The entry keeps the very pointer it was given, not a copy.
    EXPECT_EQ(&e.GetAttributes(), list);

    e.SetAttributes(NewList({Attr("sn", {"S"})})); // the old list goes
    EXPECT_EQ(e.GetAttributes().Begin()->GetName(), "sn");
    e.SetAttributes(&e.GetAttributes()); // its own list: nothing happens
    EXPECT_EQ(e.GetAttributes().GetCount(), 1u);
    e.SetAttributes(e.GetAttributes()); // a copy of its own list
    EXPECT_EQ(e.GetAttributes().Begin()->GetName(), "sn");
    // Null gives an empty list rather than a null one, so GetAttributes stays usable.
    e.SetAttributes(nullptr);
    EXPECT_TRUE(e.GetAttributes().IsEmpty());

    LDAPAttributeList outside;
    outside.AddValue("mail", "a@b");
    e.SetAttributes(outside);
    // The entry stored a copy, so the later value added to outside does not appear and mail keeps
    // one value.
    outside.AddValue("mail", "c@d");
    EXPECT_EQ(e.GetAttributes().Begin()->GetValueCount(), 1u);

    e.SetDN("cn=Bob,o=lab");
    EXPECT_EQ(e.GetDN(), "cn=Bob,o=lab");
}

TEST(LDAPEntry, CopiesAreDeep)
{
    LDAPEntry e("cn=Ann,o=lab", NewList({Attr("cn", {"Ann"})}));
    LDAPEntry copy(e);
    copy.GetAttributes().AddValue("cn", "Anna");
    EXPECT_EQ(e.GetAttributes().Begin()->GetValueCount(), 1u);
    EXPECT_NE(&copy.GetAttributes(), &e.GetAttributes());

    LDAPEntry assigned("x");
    assigned = copy;
    // Self-assignment must leave the DN and attributes intact.
    assigned = assigned;
    EXPECT_EQ(assigned.GetDN(), "cn=Ann,o=lab");
    EXPECT_EQ(assigned.GetAttributes(), copy.GetAttributes());
    EXPECT_NE(&assigned.GetAttributes(), &copy.GetAttributes());
}

TEST(LDAPEntry, GetObjectClasses)
{
    struct Case {
        std::string name;
        bool found;
    } cases[] = {
        {"objectClass", true},
        {"objectclass", true},
        {"OBJECTCLASS", true},
        {"objectClass;x", false},
        {"objectClasses", false},
        {"structuralObjectClass", false},
        {std::string("objectClass\0x", 13), false},
    };
    // The name match ignores case but must cover the whole name, so an option suffix, a longer or
    // prefixed name, or a name with text after an embedded zero byte all fail.
    for (const Case& c : cases) {
        // cn, placed first, also holds "top", so returning the wrong attribute would not give an
        // empty result.
        LDAPEntry e("o=lab", NewList({Attr("cn", {"top"}), Attr(c.name, {"top", "person"})}));
        EXPECT_EQ(Items(e.GetObjectClasses()), (c.found ? Values{"top", "person"} : Values{})) << c.name.c_str();
    }

    // When two attributes match, the first in list order wins.
    LDAPEntry first("o=lab", NewList({Attr("objectClass", {"a"}), Attr("OBJECTCLASS", {"b"})}));
    EXPECT_EQ(Items(first.GetObjectClasses()), Values{"a"});

    // Entries without the attribute share one empty list.
    EXPECT_EQ(&LDAPEntry("a").GetObjectClasses(), &LDAPEntry("b").GetObjectClasses());
}

TEST(LDAPEntry, GetValuesSize)
{
    EXPECT_EQ(LDAPEntry("o=lab").GetValuesSize(), 0u);
    LDAPEntry e("o=lab",
                NewList({Attr("cn", {"Ann", ""}), Attr("photo", {std::string("\0\xFF\0", 3)}), Attr("empty", {})}));
    // Sums the byte length of every value: 3 for "Ann", 0 for "", 3 for the photo with its zero
    // bytes, and nothing for an attribute without values, giving 6.
    EXPECT_EQ(e.GetValuesSize(), 6u);
}

TEST(LDAPEntry, Dump)
{
    LDAPEntry e("cn=M\xC3\xBCller,o=lab", NewList({Attr("cn", {"M\xC3\xBCller"}), Attr("photo", {"\xFF"})}));
    std::wostringstream os;
    e.Dump(os);
    // The output starts with "DN: <dn>: ", then each attribute as its name, a newline and its
    // values, ending with "; ". UTF-8 text is decoded to wide characters, and the lone 0xFF value
    // prints as NOT_PRINTABLE without the indent.
    EXPECT_EQ(os.str(), L"DN: cn=M\u00FCller,o=lab: cn\n   M\u00FCller\n; photo\nNOT_PRINTABLE; ");
    std::wostringstream bare;
    LDAPEntry("o=lab").Dump(bare);
    // With no attributes only the DN header is written.
    EXPECT_EQ(bare.str(), L"DN: o=lab: ");
}

// Search results move their entries in; what is left behind must still be
// an entry (no DN, no attributes), not a crash.
TEST(LDAPEntry, MovedFromEntryStaysUsable)
{
    LDAPEntry e("cn=a", NewList({Attr("objectClass", {"top"}), Attr("cn", {"a"})}));
    LDAPEntryList list;
    list.Add(std::move(e));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Begin()->GetDN(), "cn=a");
    EXPECT_EQ(Items(list.Begin()->GetObjectClasses()), Values{"top"});

    // A const reference makes the checks below use the const accessors on the moved-from entry.
    const LDAPEntry& left = e;
    EXPECT_EQ(left.GetDN(), "");
    EXPECT_TRUE(left.GetAttributes().IsEmpty());
    EXPECT_EQ(left.GetObjectClasses().GetCount(), 0u);
    EXPECT_EQ(left.GetValuesSize(), 0u);
    EXPECT_TRUE(LDAPEntry(left).GetAttributes().IsEmpty());
    std::wostringstream os;
    left.Dump(os);
    EXPECT_EQ(os.str(), L"DN: : ");
    // The non-const accessor still returns a list that takes new values.
    e.GetAttributes().AddValue("sn", "b");
    EXPECT_EQ(e.GetAttributes().GetCount(), 1u);

    LDAPEntry assigned("cn=x");
    // Move assignment takes both attributes and leaves the entry inside the list empty.
    assigned = std::move(*list.Begin());
    EXPECT_EQ(assigned.GetAttributes().GetCount(), 2u);
    EXPECT_TRUE(list.Begin()->GetAttributes().IsEmpty());
}

TEST(LDAPEntryList, AddsDeepCopiesInOrder)
{
    LDAPEntryList l;
    EXPECT_TRUE(l.IsEmpty());
    LDAPEntry a("cn=a", NewList({Attr("cn", {"a"})}));
    l.Add(a);
    l.Add(LDAPEntry("cn=b"));
    // Clearing a after Add shows that the list stored a deep copy.
    a.GetAttributes().Clear();
    ASSERT_EQ(l.GetCount(), 2u);
    EXPECT_EQ(l.Begin()->GetDN(), "cn=a");
    EXPECT_EQ(l.Begin()->GetAttributes().GetCount(), 1u);
    std::vector<std::string> dns;
    for (const LDAPEntry& e : l)
        dns.push_back(e.GetDN());
    EXPECT_EQ(dns, (std::vector<std::string>{"cn=a", "cn=b"}));

    LDAPEntryList copy(l);
    l.Clear();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(copy.GetCount(), 2u);
    // With two entries, the one after Begin is also the one before End.
    EXPECT_EQ(std::next(copy.Begin()), std::prev(copy.End()));
}

} // namespace

/*
 * Checks LDAPAttributeList and LDAPModificationList. It covers how values are grouped under
 * attribute names, that copies are independent, and how a list becomes the NULL-terminated LDAPMod
 * array the C library reads. It also covers how a list is dumped as wide text and written to and
 * read back from a CArchive. The helpers build attributes from plain strings, and View copies an
 * LDAPMod array into ModView records, so expectations can be written as ordinary values and
 * compared with ==. Every array from ToLDAPModArray, the empty one included, is released with
 * LDAPModificationList::FreeLDAPModArray.
 */
#include <gtest/gtest.h>

#include <ldap.h>

#include <sstream>
#include <vector>

#include "ldap/LDAPAttributeList.h"
#include "ldap/LDAPModificationList.h"
#include "base/Archive.h"

using namespace arbldap;

namespace {

typedef std::vector<std::string> Values;

// The bytes of a literal, embedded zeros included.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    // N counts the terminating zero the compiler appends, so N - 1 drops only that one byte. A
    // std::string built from the bare pointer would stop at the first embedded zero instead.
    return std::string(text, N - 1);
}


// Copies the values in iteration order, so gtest can compare and print them as a vector.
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

// The parts of one LDAPMod that the tests compare, copied out of the library's structure so that
// equality and failure output work on ordinary values.
struct ModView {
    int op;
    std::string type;
    Values values;
    bool operator==(const ModView& o) const { return op == o.op && type == o.type && values == o.values; }
};

std::ostream& operator<<(std::ostream& os, const ModView& m)
{
    // Prints the operation in hex to match the expectations, and only the number of values,
    // because values may hold binary bytes that would garble the message.
    os << "{0x" << std::hex << m.op << std::dec << ", " << m.type << ", " << m.values.size() << " values}";
    return os;
}

// What the library would read from a NULL-terminated LDAPMod array.
std::vector<ModView> View(LDAPMod** array)
{
    std::vector<ModView> out;
    // Walks until the NULL entry that ends the array, so the array passed in must be terminated.
    for (LDAPMod** p = array; *p; ++p) {
        ModView m{(*p)->mod_op, (*p)->mod_type, {}};
        // A null mod_bvalues reads as an empty list, which is what an attribute with no values
        // gives. Each value is copied by bv_len, so embedded zeros survive.
        for (berval** b = (*p)->mod_bvalues; b && *b; ++b)
            m.values.emplace_back((*b)->bv_val, (*b)->bv_len);
        out.push_back(m);
    }
    return out;
}

// Names are matched exactly and case-sensitively: "CN" and "cn;lang-en" each get their own entry.
// A repeated "cn" appends to the first entry instead of adding one, so three entries remain in
// first-seen order.
TEST(LDAPAttributeList, AddValueMatchesNamesExactly)
{
    LDAPAttributeList l;
    l.AddValue("cn", "a");
    l.AddValue("CN", "b");
    l.AddValue("cn", "c");
    l.AddValue("cn;lang-en", "d");
    ASSERT_EQ(l.GetCount(), 3u);
    auto it = l.Begin();
    EXPECT_EQ(it->GetName(), "cn");
    EXPECT_EQ(Items(it->GetValues()), (Values{"a", "c"}));
    ++it;
    EXPECT_EQ(it->GetName(), "CN");
    EXPECT_EQ(Items(it->GetValues()), Values{"b"});
    ++it;
    EXPECT_EQ(it->GetName(), "cn;lang-en");
}

TEST(LDAPAttributeList, CopyIsDeepAndKeepsOrder)
{
    LDAPAttributeList l;
    l.Add(Attr("sn", {"x"}));
    LDAPAttribute cn = Attr("cn", {"y"});
    l.Add(cn);
    LDAPAttributeList copy(l);
    // Adding to the copy must not reach the original's entry, which shows the copy holds its own
    // attributes.
    copy.AddValue("sn", "z");
    EXPECT_EQ(l.Begin()->GetValueCount(), 1u);
    EXPECT_EQ(copy.Begin()->GetValueCount(), 2u);
    EXPECT_EQ(std::next(copy.Begin())->GetName(), "cn");
    EXPECT_NE(copy, l);
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(LDAPAttributeList, ToLDAPModArray)
{
    // An empty list still yields an allocated array holding only the terminating NULL, and it must
    // be freed like any other.
    LDAPMod** empty = LDAPAttributeList().ToLDAPModArray();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], nullptr);
    LDAPModificationList::FreeLDAPModArray(empty);

    LDAPAttributeList l;
    l.Add(Attr("objectClass", {"top", "person"}));
    l.Add(Attr("jpegPhoto", {std::string("\xFF\xD8\0", 3)}));
    l.Add(Attr("description", {}));
    LDAPMod** array = l.ToLDAPModArray();
    // Every entry carries 0x80, LDAP_MOD_BVALUES with no operation bits set, so a plain list
    // always means adding berval values. Binary and empty values pass through unchanged.
    EXPECT_EQ(View(array), (std::vector<ModView>{
                               {0x80, "objectClass", {"top", "person"}},
                               {0x80, "jpegPhoto", {std::string("\xFF\xD8\0", 3)}},
                               {0x80, "description", {}},
                           }));
    LDAPModificationList::FreeLDAPModArray(array);
}

TEST(LDAPModificationList, ToLDAPModArrayInOrder)
{
    // Freeing a null array is accepted and does nothing.
    LDAPModificationList::FreeLDAPModArray(nullptr);
    LDAPModificationList l;
    LDAPMod** empty = l.ToLDAPModArray();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], nullptr);
    LDAPModificationList::FreeLDAPModArray(empty);

    l.Add(LDAPModification(Attr("mail", {"a@b", "c@d"}), LDAP_MOD_REPLACE));
    l.Add(LDAPModification(Attr("cn", {"old"}), LDAP_MOD_DELETE));
    l.Add(LDAPModification(Attr("cn", {"new"}), LDAP_MOD_ADD));
    l.Add(LDAPModification(Attr("seeAlso", {}), LDAP_MOD_DELETE));
    // The copy must own its entries, because the original is cleared before the copy is converted.
    LDAPModificationList copy(l);
    l.Clear();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(copy.GetCount(), 4u);

    LDAPMod** array = copy.ToLDAPModArray();
    // Each entry keeps its own operation in the low bits beside 0x80, for example 0x82 for
    // replace. Entries stay in insertion order, and the same name may appear more than once.
    EXPECT_EQ(View(array), (std::vector<ModView>{
                               {0x82, "mail", {"a@b", "c@d"}},
                               {0x81, "cn", {"old"}},
                               {0x80, "cn", {"new"}},
                               {0x81, "seeAlso", {}},
                           }));
    LDAPModificationList::FreeLDAPModArray(array);
}

TEST(LDAPAttributeList, Dump)
{
    LDAPAttributeList l;
    l.Add(Attr("cn", {"Ann"}));
    l.Add(Attr("photo", {std::string("\0", 1)}));
    std::wostringstream os;
    DumpAttributeList(os, l);
    // Each attribute prints its name and a line feed, then its values indented three spaces. A
    // binary value makes the attribute print NOT_PRINTABLE instead. Every attribute, the last
    // included, is followed by "; ", and an empty list prints nothing.
    EXPECT_EQ(os.str(), L"cn\n   Ann\n; photo\nNOT_PRINTABLE; ");
    std::wostringstream none;
    DumpAttributeList(none, LDAPAttributeList());
    EXPECT_EQ(none.str(), L"");
}

// The expected bytes for {cn: Ann} and {x: no values}. They hold the attribute count, then for
// each attribute the name length and name, the value count, and each value's length and bytes.
// Every number is four little-endian bytes.
const std::string kTwoAttributes = Bytes("\x02\0\0\0"
                                         "\x02\0\0\0"
                                         "cn"
                                         "\x01\0\0\0"
                                         "\x03\0\0\0"
                                         "Ann"
                                         "\x01\0\0\0"
                                         "x"
                                         "\x00\0\0\0");

TEST(LDAPAttributeList, ArchiveFixedBytesAndRoundTrip)
{
    LDAPAttributeList l;
    l.Add(Attr("cn", {"Ann"}));
    l.Add(Attr("x", {}));
    CArchive out;
    WriteAttributeList(out, l);
    EXPECT_EQ(out.GetBuffer(), kTwoAttributes);

    CArchive in(kTwoAttributes);
    LDAPAttributeList back;
    back.Add(Attr("old", {"v"})); // reading replaces the contents
    ReadAttributeList(in, back);
    EXPECT_EQ(back, l);
    // The reader must consume exactly the bytes that were written.
    EXPECT_EQ(in.Remaining(), 0u);

    CArchive emptyOut;
    WriteAttributeList(emptyOut, LDAPAttributeList());
    // An empty list is written as its zero count alone.
    EXPECT_EQ(emptyOut.GetBuffer(), Bytes("\0\0\0\0"));
}

TEST(LDAPAttributeList, DamagedArchivesFailCleanly)
{
    // Counts and lengths far larger than the bytes that follow them must make reading throw
    // CArchiveException instead of succeeding.
    std::vector<std::string> damaged = {
        Bytes("\xFF\xFF\xFF\xFF"),                         // huge count, nothing behind
        Bytes("\xFF\xFF\xFF\x0F") + std::string(64, '\0'), // huge count, some bytes behind
        Bytes("\x01\0\0\0"
              "\xFF\xFF\xFF\xFF"
              "\0\0\0\0"), // name longer than the archive
        Bytes("\x01\0\0\0"
              "\x01\0\0\0"
              "x"
              "\xFF\xFF\xFF\xFF"), // huge value count
    };
    // Every proper prefix of a valid archive, the empty one included, ends inside a field and must
    // fail too.
    for (size_t n = 0; n < kTwoAttributes.size(); ++n)
        damaged.push_back(kTwoAttributes.substr(0, n)); // every truncation
    for (const std::string& bytes : damaged) {
        CArchive in(bytes);
        LDAPAttributeList l;
        EXPECT_THROW(ReadAttributeList(in, l), CArchiveException) << bytes.size();
        // After a failed read the check allows at most one attribute to remain; a cut inside the
        // second attribute comes after the first one is complete.
        EXPECT_LE(l.GetCount(), 1u);
    }
}

} // namespace

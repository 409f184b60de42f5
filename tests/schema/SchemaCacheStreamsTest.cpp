/*
 * Saves the schema cache's stream objects into, and loads them from, streams of a store file made
 * fresh for each test. The checks cover exact byte layouts, reported sizes, dirty flags, and
 * refusal of damaged or oversized input. The second fixture drives CSchemaStorage, the per-host
 * object, over a sub-storage. It walks its IPersistStorage states, checks that only changed
 * objects are rewritten, and checks that a stream that does not read leaves it uninitialised. The
 * last test stops a save between streams and checks that another reader never sees a record
 * calling a mix of old and new definitions current.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GuidGen.h"
#include "schema/SchemaCacheStreams.h"
#include "schema/SchemaStorage.h"
#include "tests/schema/SchemaCacheTestSupport.h"

using namespace arbldap;

namespace {

using namespace cachetest;
using platform::CStorage;
using platform::CStream;

// Every stream and storage here is opened read-write with exclusive sharing; the calls that create
// elements add STGM_CREATE on top of this.
constexpr uint32_t kRW = platform::STGM_READWRITE | platform::STGM_SHARE_EXCLUSIVE;

// Builds a StringList in the order given. Each item arrives as a C string, so an item with an
// embedded zero is cut at that zero.
StringList List(std::initializer_list<const char*> items)
{
    StringList l;
    for (const char* s : items)
        l.Add(s);
    return l;
}

// A store of its own per test, for streams to load from and save into.
class SchemaStreamObjects : public TempHome {
protected:
    // Each test gets its own store file in the temporary home. If the file cannot be created, the
    // test stops before any stream is touched.
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_EQ(CStorage::CreateFile(m_home + "/streams.db", kRW, m_root), S_OK);
    }
    // The root storage is closed before the base class tears down the temporary home that holds
    // its file.
    void TearDown() override
    {
        m_root.Close();
        TempHome::TearDown();
    }

    // A fresh stream holding bytes, positioned at its start.
    CStream StreamWith(const std::string& bytes)
    {
        CStream s;
        // Every call uses the name "s" with STGM_CREATE, so each fresh stream takes the place of
        // the one a previous call made.
        EXPECT_EQ(m_root.CreateStream("s", kRW | platform::STGM_CREATE, s), S_OK);
        // An empty argument writes nothing, which leaves a zero-length stream.
        if (!bytes.empty()) {
            EXPECT_EQ(s.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), S_OK);
        }
        // Load reads from the current position, so without this rewind the object would start
        // reading at the end of the written bytes.
        s.Seek(0, platform::STREAM_SEEK_SET, nullptr);
        return s;
    }
    // Returns the object's own Load result, so callers can compare it with S_OK or E_FAIL.
    HRESULT LoadFrom(IPersistStream* object, const std::string& bytes)
    {
        CStream s = StreamWith(bytes);
        return object->Load(&s);
    }
    // Saves into an empty stream, then reads back as many bytes as the stream's size. Any bytes
    // the object writes or sizes beyond its content therefore show up in the result. The clear
    // flag is passed straight to Save.
    std::string SavedBytes(IPersistStream* object, bool clear = true)
    {
        CStream s = StreamWith("");
        EXPECT_EQ(object->Save(&s, clear), S_OK);
        uint64_t size = 0;
        // The length comes from the stream's size, not from a count of bytes written. A stream
        // that was sized but not filled still yields its full length.
        s.GetSize(size);
        std::string bytes(static_cast<size_t>(size), '\0');
        s.Seek(0, platform::STREAM_SEEK_SET, nullptr);
        uint32_t read = 0;
        // A zero size skips the read, because &bytes[0] on an empty string gives no buffer to
        // fill.
        if (size)
            s.Read(&bytes[0], static_cast<uint32_t>(size), &read);
        return bytes;
    }

    CStorage m_root;
};

// ---- layouts ----

TEST_F(SchemaStreamObjects, EachObjectWritesItsExactLayoutAndKnowsItsSize)
{
    // Each byte of this GUID is distinct, so the expected host bytes show each field's order. The
    // first three fields appear reversed (67452301 AB89 EFCD), while the eight trailing bytes are
    // written as given.
    GUID guid = {0x01234567u, 0x89ABu, 0xCDEFu, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};

    RefPtr<CSchemaCacheMetaInfo> metaInfo = CSchemaCacheMetaInfo::Create();

    RefPtr<CHostsInformation> hosts = CHostsInformation::Create();
    SchemaHostRecord r;
    r.guid = guid;
    // 389 is 0x185 and 10636 is 0x298C, so the record is expected to hold the little-endian words
    // 85010000 and 8C290000.
    r.ldapPort = 389;
    r.sslPort = 10636;
    // The three addresses are added out of order and the expected bytes list them sorted, after an
    // address count of 03000000.
    r.identity.AddAddress(Addr("192.168.1.20"));
    r.identity.AddAddress(Addr("10.0.0.7"));
    r.identity.AddAddress(Addr("10.0.0.6"));
    r.identity.AddName("not.stored");
    hosts->AddHost(r);

    RefPtr<CStringListStream> list = CStringListStream::Create();
    // The trailing empty string stays an element of its own. The count is 2, and the empty string
    // is written as a zero length after the first counted string.
    list->GetList() = List({"( 2.5.6.0 NAME 'top' )", ""});

    RefPtr<CUsageStatistics> usage = CUsageStatistics::Create();
    // "person" and "Person" are different keys, so the map holds three entries and all three are
    // expected in the stream.
    usage->GetMap() = {{"top", 3}, {"person", 1}, {"Person", 2}};

    RefPtr<CSchemaMetaInformation> meta = CSchemaMetaInformation::Create();
    // The meta record's expected bytes follow its fields in this order: eight bytes of timestamp,
    // then serverKind as the word 03000000. defaultSchema and refreshNeeded follow as single
    // bytes, and two zero bytes stand where reserved would be.
    meta->GetRecord().timestamp = 20240131235959;
    meta->GetRecord().serverKind = 3;
    meta->GetRecord().defaultSchema = 1;
    meta->GetRecord().refreshNeeded = 0;
    meta->GetRecord().reserved = 0xBEEF; // never written

    // Each case names the object for the trace, reaches it through IPersistStream and holds the
    // exact bytes a save must produce.
    struct Case {
        const char* name;
        IPersistStream* object;
        std::string expected;
    } cases[] = {
        {"SchemaCacheMetaInfo", metaInfo.get(), Hex("00000000 01000000")},
        // Addresses ascending by their little-endian word: 10.0.0.6 (0x0600000A) first.
        {"HostsInformation", hosts.get(),
         Hex("01000000"
             "67452301 AB89 EFCD FEDCBA9876543210"
             "85010000 8C290000 03000000"
             "0A000006 0A000007 C0A80114")},
        {"string list", list.get(), U32(2) + Counted("( 2.5.6.0 NAME 'top' )") + U32(0)},
        // Names in byte order: upper case before lower case.
        {"usage statistics", usage.get(),
         Hex("03000000") + Counted("Person") + U32(2) + Counted("person") + U32(1) + Counted("top") + U32(3)},
        {"SchemaMetaInformation", meta.get(), Hex("7720d58568120000 03000000 01 00 0000")},
    };
    // Every object starts dirty. A save with clear false must keep it dirty, and a save with clear
    // true must clear it; both saves must write identical bytes. GetSizeMax is compared with ==,
    // so it must give the exact saved length, not a bound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->IsDirty(), S_OK); // new or changed
        EXPECT_EQ(ToHex(SavedBytes(c.object, false)), ToHex(c.expected));
        EXPECT_EQ(c.object->IsDirty(), S_OK); // kept when not asked to clear
        EXPECT_EQ(ToHex(SavedBytes(c.object, true)), ToHex(c.expected));
        EXPECT_EQ(c.object->IsDirty(), S_FALSE);
        uint64_t size = 0;
        EXPECT_EQ(c.object->GetSizeMax(&size), S_OK);
        EXPECT_EQ(size, c.expected.size());
    }
}

TEST_F(SchemaStreamObjects, ReadBackGivesTheSameContent)
{
    RefPtr<CHostsInformation> hosts = CHostsInformation::Create();
    for (uint32_t i = 0; i < 3; ++i) {
        SchemaHostRecord r;
        r.guid = platform::CreateGuid();
        r.ldapPort = 389 + i;
        r.sslPort = 636;
        r.identity.AddAddress(Addr("10.9.0.1") + i);
        hosts->AddHost(r);
    }
    RefPtr<CHostsInformation> hostsBack = CHostsInformation::Create();
    ASSERT_EQ(LoadFrom(hostsBack.get(), SavedBytes(hosts.get())), S_OK);
    // Records are compared index by index, so loading must keep the saved order.
    ASSERT_EQ(hostsBack->Hosts().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hostsBack->Hosts()[i].guid, hosts->Hosts()[i].guid);
        EXPECT_EQ(hostsBack->Hosts()[i].ldapPort, hosts->Hosts()[i].ldapPort);
        EXPECT_EQ(hostsBack->Hosts()[i].identity, hosts->Hosts()[i].identity);
        // The schema member comes back empty after loading, so it is not part of what the stream
        // carries.
        EXPECT_FALSE(hostsBack->Hosts()[i].schema);
    }
    // An object that was just loaded is not dirty: its content equals what is stored.
    EXPECT_EQ(hostsBack->IsDirty(), S_FALSE);

    RefPtr<CStringListStream> list = CStringListStream::Create();
    // Because List takes C strings, the middle item is only "b". The Add on the next line keeps
    // all eleven bytes of "zero\0inside", so an embedded zero is still covered.
    list->GetList() = List({"a", std::string("b\0c", 3).c_str(), ""});
    list->GetList().Add(std::string("zero\0inside", 11));
    RefPtr<CStringListStream> listBack = CStringListStream::Create();
    ASSERT_EQ(LoadFrom(listBack.get(), SavedBytes(list.get())), S_OK);
    // Equality here includes the string with an embedded zero, so strings are stored with their
    // length rather than ended by a zero.
    EXPECT_EQ(listBack->GetList(), list->GetList());

    RefPtr<CSchemaMetaInformation> meta = CSchemaMetaInformation::Create();
    // A negative timestamp and a serverKind of 12 must survive the round trip unchanged.
    meta->GetRecord().timestamp = -2;
    meta->GetRecord().serverKind = 12;
    RefPtr<CSchemaMetaInformation> metaBack = CSchemaMetaInformation::Create();
    ASSERT_EQ(LoadFrom(metaBack.get(), SavedBytes(meta.get())), S_OK);
    EXPECT_EQ(metaBack->GetRecord(), meta->GetRecord());
}

// ---- what the file may hold ----

enum class Obj { MetaInfo, Hosts, List, Usage, Meta };

// Creates one object of the given kind behind the common base class, so table-driven tests can
// load any kind. The empty return is reached only by a value outside the enum.
RefPtr<CSchemaStreamObject> Make(Obj kind)
{
    switch (kind) {
    case Obj::MetaInfo: return CSchemaCacheMetaInfo::Create();
    case Obj::Hosts: return CHostsInformation::Create();
    case Obj::List: return CStringListStream::Create();
    case Obj::Usage: return CUsageStatistics::Create();
    case Obj::Meta: return CSchemaMetaInformation::Create();
    }
    return RefPtr<CSchemaStreamObject>();
}

// How many elements the object holds after loading.
size_t ContentCount(Obj kind, CSchemaStreamObject* o)
{
    // The two record kinds hold no elements, so they report 0, and their cases expect a count of
    // 0.
    switch (kind) {
    case Obj::Hosts: return static_cast<CHostsInformation*>(o)->Hosts().size();
    case Obj::List: return static_cast<CStringListStream*>(o)->GetList().GetCount();
    case Obj::Usage: return static_cast<CUsageStatistics*>(o)->GetMap().size();
    default: return 0;
    }
}

TEST_F(SchemaStreamObjects, DamagedAndHostileStreamsFailCleanly)
{
    // One well-formed host record with a single address. It is used whole in some cases and cut
    // short in others.
    const std::string record = HostRecordBytes(platform::CreateGuid(), 389, 636, {Hex("0a000001")});
    // The cases show the rules Load keeps. A list or usage stream may be empty and then loads as
    // zero elements, but a host list needs at least its four-byte count. Bytes after the content
    // are ignored. A count or length that reaches past the stream fails. A usage name met twice
    // loads as a single entry.
    struct Case {
        const char* name;
        Obj kind;
        std::string bytes;
        HRESULT expected;
        size_t count;         // elements after a successful load
        uint64_t claimed = 0; // a size the stream is given beyond its bytes
    } cases[] = {
        {"empty list stream is an empty list", Obj::List, "", S_OK, 0},
        {"list count cut short", Obj::List, Hex("0100"), E_FAIL, 0},
        {"list count beyond the stream", Obj::List, Hex("ffffffff"), E_FAIL, 0},
        {"list count that would overflow", Obj::List, Hex("ffffff7f") + U32(0), E_FAIL, 0},
        {"string length beyond the stream", Obj::List, U32(1) + Hex("f0ffffff") + "abc", E_FAIL, 0},
        {"short string", Obj::List, U32(1) + U32(5) + "abc", E_FAIL, 0},
        {"fewer strings than counted", Obj::List, U32(2) + Counted("one"), E_FAIL, 0},
        {"bytes after the content are ignored", Obj::List, U32(1) + Counted("one") + "trailing junk", S_OK, 1},
        {"empty usage stream is empty", Obj::Usage, "", S_OK, 0},
        {"usage count beyond the stream", Obj::Usage, Hex("00000010"), E_FAIL, 0},
        {"usage name length beyond the stream", Obj::Usage, U32(1) + Hex("ffffff0f") + U32(1), E_FAIL, 0},
        {"usage without its count", Obj::Usage, U32(1) + Counted("top") + "\x01", E_FAIL, 0},
        {"usage name met twice", Obj::Usage, U32(2) + Counted("top") + U32(1) + Counted("top") + U32(9), S_OK, 1},
        {"host list needs its count", Obj::Hosts, "", E_FAIL, 0},
        {"host count cut short", Obj::Hosts, Hex("01"), E_FAIL, 0},
        {"no hosts", Obj::Hosts, U32(0), S_OK, 0},
        {"one host", Obj::Hosts, U32(1) + record, S_OK, 1},
        {"host count beyond the stream", Obj::Hosts, Hex("ffffffff") + record, E_FAIL, 0},
        {"address count beyond the stream", Obj::Hosts,
         U32(1) + GuidBytes(platform::CreateGuid()) + U32(389) + U32(636) + Hex("ffffffff") + Hex("0a000001"), E_FAIL,
         0},
        {"record cut inside", Obj::Hosts, U32(1) + record.substr(0, 20), E_FAIL, 0},
        {"second record missing", Obj::Hosts, U32(2) + record, E_FAIL, 0},
        {"meta record cut short", Obj::Meta, std::string(15, '\0'), E_FAIL, 0},
        {"meta record", Obj::Meta, std::string(16, '\0'), S_OK, 0},
        {"cache meta info cut short", Obj::MetaInfo, std::string(7, '\0'), E_FAIL, 0},
        {"cache meta info", Obj::MetaInfo, std::string(8, '\0') + "more", S_OK, 0},
        // A size the file does not hold bytes for is damage, refused before it is read.
        {"list claiming far more than it holds", Obj::List, U32(1) + Counted("one"), E_FAIL, 0, 255u << 20},
        {"usage claiming far more than it holds", Obj::Usage, U32(1) + Counted("top") + U32(1), E_FAIL, 0, 255u << 20},
        {"host list claiming far more than it holds", Obj::Hosts, U32(0), E_FAIL, 0, 255u << 20},
        {"list claiming a little more than it holds", Obj::List, U32(1) + Counted("one"), E_FAIL, 0, 64u << 10},
        // What a new stream holds: sized for its empty object, nothing written.
        {"new list stream", Obj::List, "", S_OK, 0, 4},
        {"new host list stream", Obj::Hosts, "", S_OK, 0, 4},
        {"new meta record stream", Obj::Meta, "", S_OK, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<CSchemaStreamObject> object = Make(c.kind);
        CStream s = StreamWith(c.bytes);
        // When claimed is set, SetSize grows the stream beyond the bytes just written. A growth to
        // 64 KiB (64u << 10) or 255 MiB (255u << 20) must fail. The 4- and 16-byte sizes a new
        // stream gets for an empty object must load as empty.
        if (c.claimed) {
            ASSERT_EQ(s.SetSize(c.claimed), S_OK);
        }
        EXPECT_EQ(object->Load(&s), c.expected);
        // The count is checked after failures too, so a failed load must leave no elements behind.
        EXPECT_EQ(ContentCount(c.kind, object.get()), c.count);
    }
}

TEST_F(SchemaStreamObjects, ChangedFlagAcrossLoads)
{
    // A list read from a stream is unchanged; an empty stream leaves the flag as it was.
    RefPtr<CStringListStream> list = CStringListStream::Create();
    // A list loaded from one counted string "x" comes back clean.
    ASSERT_EQ(LoadFrom(list.get(), U32(1) + Counted("x")), S_OK);
    EXPECT_EQ(list->IsDirty(), S_FALSE);
    list->MarkChanged();
    // The list was marked changed before this load of a zero-length stream. Loading empties the
    // list but leaves the earlier dirty flag set.
    ASSERT_EQ(LoadFrom(list.get(), ""), S_OK);
    EXPECT_EQ(list->IsDirty(), S_OK);
    EXPECT_EQ(list->GetList().GetCount(), 0u);

    // A load that fails leaves nothing of the old content behind.
    RefPtr<CUsageStatistics> usage = CUsageStatistics::Create();
    usage->GetMap()["top"] = 4;
    // The stream gives a count of 3 and no names. The load fails, and it still removes the "top"
    // entry that was there before.
    EXPECT_EQ(LoadFrom(usage.get(), U32(3)), E_FAIL);
    EXPECT_TRUE(usage->GetMap().empty());

    // Without a stream nothing is read or written.
    EXPECT_EQ(list->Load(nullptr), E_FAIL);
    EXPECT_EQ(list->Save(nullptr, true), E_FAIL);
}

TEST_F(SchemaStreamObjects, InterfacesAndClassIdentifiers)
{
    struct Case {
        Obj kind;
        const char* classId;
    } cases[] = {
        {Obj::MetaInfo, "{B93F0F87-8674-4DA2-984C-9534F4E1185D}"},
        {Obj::Hosts, "{1B50CDAD-BA76-4DFC-BD72-106C4973C6E8}"},
        {Obj::List, "{825CDC21-C99D-4CED-A24A-A732C3B84BFE}"},
        {Obj::Usage, "{A2FB0DEC-A81C-4672-9CC4-A522C99F3C48}"},
        {Obj::Meta, "{D870FF36-675B-4F12-923B-AD62BA440383}"},
    };
    // For every kind, the class id must print as the fixed text. QueryInterface must give
    // IPersistStream at the same address as the object's IPersistStream base, and must also give
    // IUnknown. IPersistStorage must be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        RefPtr<CSchemaStreamObject> object = Make(c.kind);
        CLSID id;
        ASSERT_EQ(object->GetClassID(&id), S_OK);
        std::wstring text = GuidToString(id);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.classId);
        void* p = nullptr;
        EXPECT_EQ(object->QueryInterface(IID_IPersistStream, &p), S_OK);
        EXPECT_EQ(p, static_cast<IPersistStream*>(object.get()));
        // Under COM rules a successful QueryInterface adds a reference, so each pointer it hands
        // out is released here to keep the count balanced.
        static_cast<IPersistStream*>(p)->Release();
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, &p), S_OK);
        static_cast<IUnknown*>(p)->Release();
        EXPECT_EQ(object->QueryInterface(IID_IPersistStorage, &p), E_NOINTERFACE);
        // COM requires the out pointer to be set to null when the call returns E_NOINTERFACE.
        EXPECT_EQ(p, nullptr);
    }
}

TEST(SchemaHostStorageName, ThirtyOneUpperCaseHexDigits)
{
    // The name is the GUID's fields in order as upper-case hex, which would be 32 digits. The
    // expected text drops the last digit, so the final byte 0x1f adds only "1". The lower-case
    // input digits come out upper case.
    GUID guid = {0x0123abcdu, 0x89ABu, 0xcdefu, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x1f}};
    EXPECT_EQ(SchemaHostStorageName(guid), "0123ABCD89ABCDEFFEDCBA987654321");
    // A default GUID gives 31 zeros.
    EXPECT_EQ(SchemaHostStorageName(GUID()), std::string(31, '0'));
}

TEST(SchemaHostRecordMatch, PortsAndIdentity)
{
    // Each record gets a fresh GUID, so no two records made by this helper share one.
    auto record = [](uint32_t ldap, uint32_t ssl, std::vector<const char*> addresses, const char* name) {
        SchemaHostRecord r;
        r.guid = platform::CreateGuid();
        r.ldapPort = ldap;
        r.sslPort = ssl;
        for (const char* a : addresses)
            r.identity.AddAddress(Addr(a));
        if (name)
            r.identity.AddName(name);
        return r;
    };
    // The base has two addresses and a name. Each case differs from it in ports, addresses or
    // name.
    SchemaHostRecord base = record(389, 636, {"10.0.0.1", "10.0.0.2"}, "ldap.example");
    struct Case {
        const char* name;
        SchemaHostRecord other;
        bool matches;
    } cases[] = {
        {"one shared address", record(389, 636, {"10.0.0.2"}, nullptr), true},
        {"no shared address", record(389, 636, {"10.0.0.3"}, "ldap.example"), false},
        {"other LDAP port", record(10389, 636, {"10.0.0.1"}, nullptr), false},
        {"other SSL port", record(389, 10636, {"10.0.0.1"}, nullptr), false},
        {"no address at all", record(389, 636, {}, "ldap.example"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Matching must give the same answer in both directions. The cases show that both ports
        // must agree and that one shared address is enough. A shared name alone does not match
        // once either side has addresses.
        EXPECT_EQ(base.Matches(c.other, false), c.matches);
        EXPECT_EQ(c.other.Matches(base, false), c.matches);
        // With the GUID check on, nothing here matches, because every record was made with its own
        // GUID.
        EXPECT_FALSE(base.Matches(c.other, true)); // GUIDs differ
    }
    // Hosts without an address meet by name.
    SchemaHostRecord v6a = record(389, 636, {}, "::1"), v6b = record(389, 636, {}, "::1");
    // Neither record has an address, so the same name text "::1" makes them match.
    EXPECT_TRUE(v6a.Matches(v6b, false));
    v6b.guid = v6a.guid;
    // Once the GUIDs are made equal, the match also holds with the GUID check on.
    EXPECT_TRUE(v6a.Matches(v6b, true));
}

// ---- the host storage object ----

class SchemaStorageObject : public SchemaStreamObjects {
protected:
    // Creates a named sub-storage of the root and hands it out as a shared_ptr, the form that
    // InitNew, Load and SaveCompleted take.
    std::shared_ptr<CStorage> Sub(const char* name)
    {
        auto sub = std::make_shared<CStorage>();
        EXPECT_EQ(m_root.CreateStorage(name, kRW | platform::STGM_CREATE, *sub), S_OK);
        return sub;
    }
    // Reads a named stream whole, from the start of a freshly opened handle.
    std::string Bytes(CStorage& storage, const char* stream)
    {
        CStream s;
        EXPECT_EQ(storage.OpenStream(stream, kRW, s), S_OK) << stream;
        uint64_t size = 0;
        s.GetSize(size);
        std::string bytes(static_cast<size_t>(size), '\0');
        uint32_t read = 0;
        if (size)
            s.Read(&bytes[0], static_cast<uint32_t>(size), &read);
        return bytes;
    }
    // Writes from the start of an existing stream without setting its size, so any longer old
    // content would remain after the new bytes.
    void Overwrite(CStorage& storage, const char* stream, const std::string& bytes)
    {
        CStream s;
        ASSERT_EQ(storage.OpenStream(stream, kRW, s), S_OK);
        ASSERT_EQ(s.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), S_OK);
    }
};

TEST_F(SchemaStorageObject, StatesAndResults)
{
    RefPtr<CSchemaStorage> storage = CSchemaStorage::Create(platform::CreateGuid());
    std::shared_ptr<CStorage> sub = Sub("host");
    // Before InitNew or Load, every call fails with E_FAIL, IsDirty included. A null storage is
    // refused by both InitNew and Load.
    EXPECT_EQ(storage->IsDirty(), E_FAIL);
    EXPECT_EQ(storage->Save(nullptr, true), E_FAIL);
    EXPECT_EQ(storage->SaveInPlace(), E_FAIL);
    EXPECT_EQ(storage->HandsOffStorage(), E_FAIL);
    EXPECT_EQ(storage->SaveCompleted(sub), E_FAIL);
    EXPECT_EQ(storage->InitNew(nullptr), E_FAIL);
    EXPECT_EQ(storage->Load(nullptr), E_FAIL);

    ASSERT_EQ(storage->InitNew(sub), S_OK);
    EXPECT_EQ(storage->GetState(), kStorageNormal);
    EXPECT_EQ(storage->IsDirty(), S_OK);
    // Once initialised, both a second InitNew and a Load are refused with CO_E_ALREADYINITIALIZED.
    EXPECT_EQ(storage->InitNew(sub), CO_E_ALREADYINITIALIZED);
    EXPECT_EQ(storage->Load(sub), CO_E_ALREADYINITIALIZED);
    // Streams made and sized for empty objects; nothing written yet.
    const uint64_t sizes[] = {16, 4, 4, 4, 4, 4, 4};
    std::vector<platform::StorageElementInfo> elements;
    ASSERT_EQ(sub->EnumElements(elements), S_OK);
    // Exactly seven elements exist, so InitNew creates nothing beyond the named streams.
    ASSERT_EQ(elements.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        std::string name = CSchemaStorage::kStreamNames[i];
        auto it = std::find_if(elements.begin(), elements.end(),
                               [&](const platform::StorageElementInfo& e) { return e.name == name; });
        ASSERT_NE(it, elements.end()) << name;
        EXPECT_EQ(it->size, sizes[i]) << name;
        EXPECT_EQ(Bytes(*sub, name.c_str()), std::string(sizes[i], '\0')) << name;
    }

    // A save to the held storage fails when the flag is false. With true it succeeds, leaves the
    // object clean and moves it to the no-scribble state.
    EXPECT_EQ(storage->Save(nullptr, false), E_FAIL);
    EXPECT_EQ(storage->Save(nullptr, true), S_OK);
    EXPECT_EQ(storage->GetState(), kStorageNoScribble);
    EXPECT_EQ(storage->IsDirty(), S_FALSE);
    // SaveInPlace still works in the no-scribble state. A first SaveCompleted(nullptr) returns the
    // object to normal; a second one, already in normal, fails.
    EXPECT_EQ(storage->SaveInPlace(), S_OK); // again in state 2
    EXPECT_EQ(storage->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(storage->GetState(), kStorageNormal);
    EXPECT_EQ(storage->SaveCompleted(nullptr), E_FAIL);
    // After HandsOffStorage the object can neither save in place nor let go again. A null
    // SaveCompleted is refused; only one given a storage brings it back to normal.
    EXPECT_EQ(storage->HandsOffStorage(), S_OK);
    EXPECT_EQ(storage->GetState(), kStorageHandsOff);
    EXPECT_EQ(storage->SaveInPlace(), E_FAIL);
    EXPECT_EQ(storage->HandsOffStorage(), E_FAIL);
    EXPECT_EQ(storage->SaveCompleted(nullptr), E_FAIL);
    EXPECT_EQ(storage->SaveCompleted(sub), S_OK);
    EXPECT_EQ(storage->GetState(), kStorageNormal);

    CLSID id;
    ASSERT_EQ(storage->GetClassID(&id), S_OK);
    EXPECT_EQ(id, CSchemaStorage::kClassId);
    void* p = nullptr;
    EXPECT_EQ(storage->QueryInterface(IID_IPersistStorage, &p), S_OK);
    EXPECT_EQ(p, static_cast<IPersistStorage*>(storage.get()));
    static_cast<IPersistStorage*>(p)->Release();
    // The storage object offers IPersistStorage and refuses IPersistStream, the reverse of the
    // stream objects.
    EXPECT_EQ(storage->QueryInterface(IID_IPersistStream, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(SchemaStorageObject, SavesWhatChangedIntoItsOwnStreams)
{
    std::shared_ptr<CStorage> sub = Sub("host");
    RefPtr<CSchemaStorage> storage = CSchemaStorage::Create(platform::CreateGuid());
    ASSERT_EQ(storage->InitNew(sub), S_OK);
    // Definitions set with true are marked changed. SaveInPlace writes them along with the new
    // storage's meta record.
    storage->SetDefinitions(SchemaElementKind::AttributeType, List({"( 1.1 NAME 'a' )", "( 1.2 NAME 'b' )"}), true);
    storage->SetDefinitions(SchemaElementKind::MatchingRuleUse, List({"( 2.5.13.2 APPLIES cn )"}), true);
    ASSERT_EQ(storage->SaveInPlace(), S_OK);
    EXPECT_EQ(Bytes(*sub, "mutchingRuleUses"), U32(1) + Counted("( 2.5.13.2 APPLIES cn )"));
    // The stored record still has the values of a new host: defaultSchema 0 and refreshNeeded 1.
    // The load at the end of the test still reads refreshNeeded 1.
    EXPECT_EQ(Bytes(*sub, "SchemaMetaInformation"), Hex("0000000000000000 00000000 00 01 0000"));

    // Only changed objects are written: bytes put into an unchanged stream stay.
    Overwrite(*sub, "objectClasses", U32(1) + Counted("( 9.9 NAME 'kept' )"));
    // Changing the usage statistics marks that object, so its stream is rewritten at the next save
    // with "top" counted once.
    storage->ChangeUsageStatistics([](SchemaUsageMap& m) { ++m["top"]; });
    // Definitions for this run only are not marked, so not written.
    storage->SetDefinitions(SchemaElementKind::ObjectClass, List({"( 2.5.6.0 NAME 'top' )"}), false);
    ASSERT_EQ(storage->SaveInPlace(), S_OK);
    EXPECT_EQ(Bytes(*sub, "objectClasses"), U32(1) + Counted("( 9.9 NAME 'kept' )"));
    EXPECT_EQ(Bytes(*sub, "objectClassesUsageStatistics"), U32(1) + Counted("top") + U32(1));

    // A list that shrinks leaves its stream at the former length; it reads as the newer list.
    storage->SetDefinitions(SchemaElementKind::AttributeType, List({"( 1.3 NAME 'c' )"}), true);
    ASSERT_EQ(storage->SaveInPlace(), S_OK);
    std::string attributeTypes = Bytes(*sub, "attributeTypes");
    EXPECT_EQ(attributeTypes.size(), 4u + 2 * (4 + 16));
    // The writer is released before another object loads the same sub-storage.
    storage.reset();

    RefPtr<CSchemaStorage> back = CSchemaStorage::Create(platform::CreateGuid());
    // Create is given another fresh GUID, yet everything is taken from the streams, and the loaded
    // object is clean.
    ASSERT_EQ(back->Load(sub), S_OK);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_EQ(back->GetDefinitions(SchemaElementKind::AttributeType), List({"( 1.3 NAME 'c' )"}));
    EXPECT_EQ(back->GetDefinitions(SchemaElementKind::ObjectClass), List({"( 9.9 NAME 'kept' )"}));
    EXPECT_EQ(back->GetDefinitions(SchemaElementKind::MatchingRuleUse), List({"( 2.5.13.2 APPLIES cn )"}));
    EXPECT_EQ(back->GetUsageStatistics(), (SchemaUsageMap{{"top", 1}}));
    EXPECT_EQ(back->GetMetaRecord().refreshNeeded, 1);
}

TEST_F(SchemaStorageObject, AStreamThatDoesNotReadLeavesItUninitialised)
{
    struct Case {
        const char* name;
        const char* stream;
        std::string bytes; // empty: the stream is removed
    } cases[] = {
        {"missing stream", "ldapSyntaxes", ""},
        {"meta record cut short", "SchemaMetaInformation", "\x01\x02"},
        {"hostile count", "matchingRules", Hex("ffffffff")},
        {"short string", "objectClasses", U32(1) + U32(100) + "short"},
    };
    // Each case first writes a complete valid host, with serverKind 4 so its record differs from a
    // default one. It then removes one stream or replaces it with damaged bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<CStorage> sub = Sub("damaged");
        {
            RefPtr<CSchemaStorage> writer = CSchemaStorage::Create(platform::CreateGuid());
            ASSERT_EQ(writer->InitNew(sub), S_OK);
            writer->ChangeMetaRecord([](SchemaMetaRecord& m) { m.serverKind = 4; });
            ASSERT_EQ(writer->SaveInPlace(), S_OK);
        }
        if (c.bytes.empty()) {
            ASSERT_EQ(sub->DestroyElement(c.stream), S_OK);
        } else {
            CStream s;
            // The stream is created anew with only the damaged bytes in it.
            ASSERT_EQ(sub->CreateStream(c.stream, kRW | platform::STGM_CREATE, s), S_OK);
            ASSERT_EQ(s.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), nullptr), S_OK);
        }
        RefPtr<CSchemaStorage> reader = CSchemaStorage::Create(platform::CreateGuid());
        // One stream that does not read fails the whole Load. The object stays uninitialised, so
        // even SaveInPlace is refused.
        EXPECT_EQ(reader->Load(sub), E_FAIL);
        EXPECT_FALSE(reader->IsInitialized());
        EXPECT_EQ(reader->GetState(), kStorageUninitialized);
        EXPECT_EQ(reader->SaveInPlace(), E_FAIL);
        // Nothing half-read: a new record.
        EXPECT_EQ(reader->GetMetaRecord(), SchemaMetaRecord());
    }
}

} // namespace

// A save stopped between its streams leaves the stored host as it was, or
// with a refresh due once any definitions went out: never a record that calls
// a mixture of old and new definitions current. What it did not write stays
// changed, and the next save writes the whole new host.
TEST_F(SchemaStorageObject, AStoppedSaveLeavesTheStoredHostAsItWasOrWithARefreshDue)
{
    // Distinct old and new lists let the reader tell which save wrote each stream.
    const StringList oldClasses = List({"( 9.1 NAME 'oldClass' )"}), newClasses = List({"( 9.2 NAME 'newClass' )"});
    const StringList oldTypes = List({"( 1.1 NAME 'oldType' )"}), newTypes = List({"( 1.2 NAME 'newType' )"});
    struct Case {
        const char* name;
        int stopAtCheck; // 0: never
        HRESULT result;
        bool refreshDueStored;
    } cases[] = {
        {"before the first stream", 1, E_ABORT, false},
        {"after the object classes", 2, E_ABORT, true},
        {"after the attribute types", 3, E_ABORT, true},
        {"never", 0, S_OK, false},
    };
    // The stop callback counts its calls and answers true on call number stopAtCheck. With 0 it
    // never answers true, because the count is already 1 on the first call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<CStorage> sub = Sub((std::string("stopped") + std::to_string(c.stopAtCheck)).c_str());
        RefPtr<CSchemaStorage> writer = CSchemaStorage::Create(platform::CreateGuid());
        ASSERT_EQ(writer->InitNew(sub), S_OK);
        // The first save stores a complete old set: timestamp 1, no refresh due, and the old
        // classes and types.
        writer->ChangeMetaRecord([](SchemaMetaRecord& m) {
            m.timestamp = 1;
            m.refreshNeeded = 0;
        });
        writer->SetDefinitions(SchemaElementKind::ObjectClass, oldClasses, true);
        writer->SetDefinitions(SchemaElementKind::AttributeType, oldTypes, true);
        ASSERT_EQ(writer->SaveInPlace(), S_OK);

        // The second set changes the record and three lists, so the save still has streams to
        // write after the two that are compared.
        writer->ChangeMetaRecord([](SchemaMetaRecord& m) { m.timestamp = 2; });
        writer->SetDefinitions(SchemaElementKind::ObjectClass, newClasses, true);
        writer->SetDefinitions(SchemaElementKind::AttributeType, newTypes, true);
        writer->SetDefinitions(SchemaElementKind::MatchingRule, List({"( 2.5.13.2 NAME 'caseIgnoreMatch' )"}), true);
        int checks = 0;
        EXPECT_EQ(writer->SaveInPlaceUnlessStopped([&] { return ++checks == c.stopAtCheck; }), c.result);

        // Another reader of the file, while the writer lets go of its streams.
        ASSERT_EQ(writer->HandsOffStorage(), S_OK);
        RefPtr<CSchemaStorage> reader = CSchemaStorage::Create(platform::CreateGuid());
        ASSERT_EQ(reader->Load(sub), S_OK);
        const SchemaMetaRecord stored = reader->GetMetaRecord();
        EXPECT_EQ(stored.refreshNeeded != 0, c.refreshDueStored);
        // With no refresh due, the stored timestamp must tell which set both lists belong to: 2
        // with the new lists or 1 with the old.
        if (!stored.refreshNeeded) {
            const bool isNew = stored.timestamp == 2;
            EXPECT_EQ(reader->GetDefinitions(SchemaElementKind::ObjectClass), isNew ? newClasses : oldClasses);
            EXPECT_EQ(reader->GetDefinitions(SchemaElementKind::AttributeType), isNew ? newTypes : oldTypes);
        }
        reader.reset();
        // SaveCompleted with the storage brings the writer back from hands-off to the normal
        // state.
        ASSERT_EQ(writer->SaveCompleted(sub), S_OK);

        // The record in memory is the one the finished save stores.
        EXPECT_EQ(writer->GetMetaRecord().refreshNeeded, 0);
        // A stopped save leaves the writer dirty, so the next SaveInPlace still writes what was
        // left; a finished save leaves it clean.
        EXPECT_EQ(writer->IsDirty(), c.result == S_OK ? S_FALSE : S_OK);
        ASSERT_EQ(writer->SaveInPlace(), S_OK);
        writer.reset();
        RefPtr<CSchemaStorage> after = CSchemaStorage::Create(platform::CreateGuid());
        ASSERT_EQ(after->Load(sub), S_OK);
        // After the follow-up save, a fresh object reads the whole new set with timestamp 2 and no
        // refresh due.
        EXPECT_EQ(after->GetMetaRecord().timestamp, 2);
        EXPECT_EQ(after->GetMetaRecord().refreshNeeded, 0);
        EXPECT_EQ(after->GetDefinitions(SchemaElementKind::ObjectClass), newClasses);
        EXPECT_EQ(after->GetDefinitions(SchemaElementKind::AttributeType), newTypes);
    }
}

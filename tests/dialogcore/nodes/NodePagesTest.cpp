// What the entry, value and multiple-selection property pages show, read
// from headless nodes that carry the built-in schema; and the rules of the
// binary value file dialog.

#include <gtest/gtest.h>

#include <memory>

#include "dialogcore/nodes/BinFileRules.h"
#include "dialogcore/nodes/NodePageTexts.h"
#include "dialogcore/nodes/SelectionSummary.h"
#include "ids/StringIds.h"
#include "tests/model/entries/NodeTestSupport.h"

namespace {

using nodetest::NodeTest;

// Looks up a string resource in the same way as the model tests, so expected texts follow the
// resources.
std::wstring Text(unsigned id)
{
    return modeltest::Text(id);
}

// A node of a chosen kind and size (the summary reads nothing else).
class SizedNode : public modeltest::TestNode {
public:
    // The node reports a fixed size. The selection summary reads only the kind and the size, so
    // nothing else needs setting up.
    SizedNode(int type, uint32_t size) : TestNode(type), m_size(size) {}
    uint32_t GetSize() const override { return m_size; }

private:
    uint32_t m_size;
};

class NodePages : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        m_server = AddServer();
        // The built-in schema is given to the server, so the value pages find syntax and usage for
        // the standard user attributes.
        m_server->SetSchema(GetBuiltInSchema());
    }

    // Every entry gets three user values (objectClass, cn and sn) and two operational ones. The
    // final true in the second call marks creatorsName and createTimestamp as operational. loaded
    // decides whether the node counts as having read its children, which the entry page uses for
    // the icon and the size.
    CEntryObject* Entry(const std::string& dn, bool loaded)
    {
        CEntryObject* entry = AddEntry(*m_server, dn, m_server);
        entry->CreateAttributeNodes(Attributes({{"objectClass", "person"}, {"cn", "Ada"}, {"sn", "Lovelace"}}), false);
        entry->CreateAttributeNodes(
            Attributes({{"creatorsName", "cn=admin,o=lab"}, {"createTimestamp", "20240102030405Z"}}), true);
        entry->SetChildrenLoaded(loaded);
        return entry;
    }

    CServerObject* m_server = nullptr;
};

TEST_F(NodePages, TheEntryPageShowsWhatTheNodeKnows)
{
    // A child is added under the loaded entry, so the page counts one child entry.
    CEntryObject* loaded = Entry("cn=Ada,o=lab", true);
    AddEntry(*loaded, "cn=child,cn=Ada,o=lab", m_server);
    EntryPageTexts texts = ReadEntryPage(*loaded);
    EXPECT_EQ(texts.iconId, 270u);
    EXPECT_EQ(texts.dn, L"cn=Ada,o=lab");
    EXPECT_EQ(texts.size, std::to_wstring(loaded->GetSize()) + L" byte(s)");
    EXPECT_EQ(texts.childEntries, L"1");
    EXPECT_EQ(texts.attributes, L"5") << "three values and the two operational ones the profile shows";
    EXPECT_EQ(texts.url, loaded->GetURL());
    EXPECT_EQ(texts.createdBy, L"cn=admin,o=lab");
    EXPECT_EQ(texts.createdAt, loaded->GetCreateTimestampText());
    // No modifier attribute was stored, so the page shows N/A for the modifier.
    EXPECT_EQ(texts.modifiedBy, L"N/A");

    // An entry whose children were not loaded has a different icon, and its size shows as N/A
    // instead of a byte count.
    EntryPageTexts unloaded = ReadEntryPage(*Entry("cn=Bob,o=lab", false));
    EXPECT_EQ(unloaded.iconId, 294u);
    EXPECT_EQ(unloaded.size, L"N/A");

    // An entry with an empty DN stands for the root DSE and shows it under that name.
    EXPECT_EQ(ReadEntryPage(*Entry("", true)).dn, L"RootDSE");
}

TEST_F(NodePages, TheValuePageAsksTheServersSchemaByTheBaseName)
{
    CEntryObject* entry = Entry("cn=Ada,o=lab", true);
    // The ";binary" option must not hide the type from the schema: the page looks up the base name
    // userCertificate. x-not-in-schema is a type the schema does not know at all.
    entry->CreateAttributeNodes(
        Attributes({{"userCertificate;binary", std::string("\x30\x03\x02\x01\x00", 5)}, {"x-not-in-schema", "?"}}),
        false);
    struct Case {
        const char* name;
        bool operational;
        unsigned icon;
        const wchar_t* syntaxOid;
        unsigned usage;
        // The flags are read in the order the trailing comment gives, and the loop compares them
        // index by index.
        bool flags[kAttributeFlagCount]; // single, user-modifiable, obsolete, collective
    } const cases[] = {
        {"cn",
         false,
         432,
         L"1.3.6.1.4.1.1466.115.121.1.15",
         ids::kStrUsageUserApplication,
         {false, true, false, false}},
        {"userCertificate;binary",
         false,
         436,
         L"1.3.6.1.4.1.1466.115.121.1.8",
         ids::kStrUsageUserApplication,
         {false, true, false, false}},
        // The built-in schema leaves the operational types to the server's.
        {"createTimestamp", true, 434, L"N/A", ids::kStrUsageUnknown, {false, true, false, false}},
        {"x-not-in-schema", false, 432, L"N/A", ids::kStrUsageUnknown, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CAttrObject*> values = Values(*entry, c.name, c.operational);
        ASSERT_EQ(values.size(), 1u);
        AttributePageTexts texts = ReadAttributePage(*values[0]);
        EXPECT_EQ(texts.iconId, c.icon);
        EXPECT_EQ(texts.dn, L"cn=Ada,o=lab");
        EXPECT_EQ(texts.name, Utf8ToWideString(c.name));
        EXPECT_EQ(texts.syntaxOid, c.syntaxOid);
        // The syntax name is N/A exactly when no syntax OID was found.
        EXPECT_EQ(texts.syntaxName == L"N/A", std::wstring(c.syntaxOid) == L"N/A");
        EXPECT_EQ(texts.usage, Text(c.usage));
        EXPECT_EQ(texts.size, std::to_wstring(values[0]->GetValue().size()) + L" byte(s)");
        EXPECT_EQ(texts.value, values[0]->GetValueText());
        EXPECT_EQ(texts.type, values[0]->GetTypeName());
        for (int flag = 0; flag < kAttributeFlagCount; ++flag)
            EXPECT_EQ(texts.flags[flag], c.flags[flag]) << "flag " << flag;
    }
    // A value under the root-DSE entry also names its entry as RootDSE.
    AttributePageTexts rootValue = ReadAttributePage(*Values(*Entry("", true), "cn")[0]);
    EXPECT_EQ(rootValue.dn, L"RootDSE");
}

// Each case is one selection. The summary counts servers, entries and values, adds their sizes and
// names the common kind. For a single kind it also gives a common location and server: the root
// DSE for top entries, the common parent for deeper entries, and the entry's DN for values. Only
// loaded server nodes count as opened.
TEST_F(NodePages, TheSelectionSummaryCountsAndFindsWhatIsCommon)
{
    CEntryObject* top = Entry("o=lab", true);
    CEntryObject* second = Entry("o=other", true);
    CEntryObject* deep = Entry("cn=Ada,ou=people,o=lab", true);
    CEntryObject* unknown = Entry("cn=Bob,ou=people,o=lab", false);
    CServerObject* closed = AddServer();
    CServerObject* opened = AddServer();
    opened->SetChildrenLoaded(true);
    // cn holds "Ada" (3 bytes) and sn holds "Lovelace" (8 bytes), so the values-only case totals 3
    // + 8 = 11.
    std::vector<CDataObject*> deepValues = {Values(*deep, "cn")[0], Values(*deep, "sn")[0]};

    const std::wstring all = Text(ids::kStrSelectionAllOf);
    struct Case {
        const char* what;
        std::vector<CDataObject*> nodes;
        int servers, entries, attributes;
        uint64_t size;
        std::wstring kind;
        std::wstring location; // empty: no location block
        std::wstring server;
        int opened;
    } const cases[] = {
        {"entries right below the root DSE",
         {top, second},
         0,
         2,
         0,
         uint64_t(top->GetSize()) + second->GetSize(),
         all + Text(ids::kStrSelectionEntries),
         L"RootDSE",
         L"ldap : 389",
         0},
        {"entries lower down, one of unknown size",
         {deep, unknown},
         0,
         2,
         0,
         deep->GetSize(),
         all + Text(ids::kStrSelectionEntries),
         L"ou=people,o=lab",
         L"ldap : 389",
         0},
        {"values only", deepValues, 0, 0, 2, 3 + 8, all + Text(ids::kStrSelectionAttributes), L"cn=Ada,ou=people,o=lab",
         L"ldap : 389", 0},
        {"servers only", {m_server, closed, opened}, 3, 0, 0, 0, all + Text(ids::kStrSelectionServers), L"", L"", 1},
        {"a mix",
         {top, deepValues[0]},
         0,
         1,
         1,
         uint64_t(top->GetSize()) + 3,
         Text(ids::kStrSelectionMixed),
         L"",
         L"",
         0},
    };
    // An empty expected location marks the cases where the summary gives no location block, so
    // location and server are checked only for the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionSummary summary(c.nodes);
        EXPECT_EQ(summary.Servers(), c.servers);
        EXPECT_EQ(summary.Entries(), c.entries);
        EXPECT_EQ(summary.Attributes(), c.attributes);
        EXPECT_EQ(summary.TotalSize(), c.size);
        EXPECT_EQ(summary.SizeText(), std::to_wstring(c.size) + L" byte(s)");
        EXPECT_EQ(summary.KindText(), c.kind);
        EXPECT_EQ(summary.OpenedServers(), c.opened);
        if (!c.location.empty()) {
            EXPECT_EQ(summary.LocationText(), c.location);
            EXPECT_EQ(summary.ServerText(), c.server);
        }
        // The summary resource holds three %d placeholders. They are filled in order with servers,
        // entries and values, as the summary must do.
        std::wstring counts = Text(ids::kStrSelectionSummary);
        for (int n : {c.servers, c.entries, c.attributes})
            counts.replace(counts.find(L"%d"), 2, std::to_wstring(n));
        EXPECT_EQ(summary.SummaryText(), counts);
    }
}

// Ten thousand nodes are built. Each index divisible by 3 is an entry, giving 3334 entries and
// 6666 values. Each index divisible by 7 has an unknown size that is left out of the sum. Every
// other size is close to 3000000000, for example index 1 is a value of 2999999999 bytes. Together
// they go well past UINT32_MAX, so a 32-bit total would overflow.
TEST_F(NodePages, TenThousandRowsAddUpInSixtyFourBits)
{
    std::vector<std::unique_ptr<SizedNode>> owned;
    std::vector<CDataObject*> nodes;
    uint64_t expected = 0;
    for (int i = 0; i < 10000; ++i) {
        const int type = i % 3 == 0 ? kNodeEntry : kNodeAttribute;
        const uint32_t size = i % 7 == 0 ? kSizeUnknown : 3000000000u - static_cast<uint32_t>(i);
        if (size != kSizeUnknown)
            expected += size;
        owned.push_back(std::make_unique<SizedNode>(type, size));
        nodes.push_back(owned.back().get());
    }
    SelectionSummary summary(nodes);
    EXPECT_EQ(summary.Entries(), 3334);
    EXPECT_EQ(summary.Attributes(), 6666);
    EXPECT_EQ(summary.TotalSize(), expected);
    // This confirms that the test really crosses the 32-bit range, so passing it proves 64-bit
    // summing.
    EXPECT_GT(expected, uint64_t(UINT32_MAX));
    EXPECT_EQ(summary.KindText(), Text(ids::kStrSelectionMixed));
}

// The line-limit check box is enabled only when saving as base64 text. The limit applies only when
// that box is enabled and checked. Raw bytes and loading never use it.
TEST(BinFileRules, TheLimitControlsFollowFormAndFormat)
{
    using binfile::Form;
    struct Case {
        Form form;
        int format;
        bool checked;
        bool checkEnabled;
        bool limitOn;
    } const cases[] = {
        {Form::Save, binfile::kBase64Text, true, true, true},   {Form::Save, binfile::kBase64Text, false, true, false},
        {Form::Save, binfile::kRawBytes, true, false, false},   {Form::Save, binfile::kRawBytes, false, false, false},
        {Form::Load, binfile::kBase64Text, true, false, false}, {Form::Load, binfile::kRawBytes, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(binfile::IsLimitCheckEnabled(c.form, c.format), c.checkEnabled);
        EXPECT_EQ(binfile::IsLimitOn(c.form, c.format, c.checked), c.limitOn);
    }
}

// Only a whole decimal number from 1 to 32767 is taken. Surrounding blanks and leading zeros are
// allowed. A sign, a fraction, other characters, zero, and anything past 32767 (even past 64 bits)
// are refused.
TEST(BinFileRules, OnlyALimitFromOneTo32767IsTaken)
{
    struct Case {
        const wchar_t* text;
        bool taken;
        int limit;
    } const cases[] = {
        {L"76", true, 76},
        {L"1", true, 1},
        {L"32767", true, 32767},
        {L" 64 ", true, 64},
        {L"0076", true, 76},
        {L"0", false, 0},
        {L"-1", false, 0},
        {L"", false, 0},
        {L"  ", false, 0},
        {L"abc", false, 0},
        {L"7a", false, 0},
        {L"32768", false, 0},
        {L"99999999999999999999", false, 0},
        {L"+5", false, 0},
        {L"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // -7 is a marker value: a refused text must leave the output untouched, and a taken one
        // must overwrite it.
        int limit = -7;
        EXPECT_EQ(binfile::ParseLimit(c.text, limit), c.taken) << '"' << std::wstring(c.text).size() << '"';
        EXPECT_EQ(limit, c.taken ? c.limit : -7);
    }
    // The range message must name the upper bound the parser enforces.
    EXPECT_NE(binfile::LimitRangeMessage().find(L"32767"), std::wstring::npos);
}

} // namespace

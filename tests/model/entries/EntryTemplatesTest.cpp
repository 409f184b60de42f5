// Entry templates in the settings store: the order of a group, what makes a
// template unreadable, unique names, and what a save and a load keep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "model/profiles/ProfileKeys.h"
#include "model/templates/TemplateKeys.h"
#include "platform/CStdRegistry.h"
#include "schema/SchemaCache.h"
#include "schema/SyntaxCatalogue.h"
#include "tests/model/nodes/ModelTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using platform::RegRoot;

// The group key sits below a fixed profile id and ends in a backslash, so a template key name can
// be appended directly, as WriteTemplateKey and the expected SubKeys lists do.
const std::wstring kGroup = std::wstring(kProfilesKey) + L"{00000000-1111-2222-3333-444444444444}\\Templates\\";

// Keeps the order GetTemplates returns, so comparing the result checks load order as well as
// names.
std::vector<std::wstring> Names(const CEntryTemplateGroup& group)
{
    std::vector<std::wstring> names;
    for (const auto& entryTemplate : group.GetTemplates())
        names.push_back(entryTemplate->GetName());
    return names;
}

// Returns an empty list when the key cannot be opened, so a group that was never written reads as
// having no template keys.
std::vector<std::wstring> SubKeys(const std::wstring& path)
{
    CStdRegistry key(RegRoot::CurrentUser, true);
    std::vector<std::wstring> names;
    if (key.Open(path))
        key.ReadSubKeys(names);
    return names;
}

// A template key written by hand: RDNType (unless empty) and attributes
// given as name, whether "Must" is written, and values.
struct StoredAttribute {
    std::wstring name;
    bool hasMust;
    std::vector<std::string> values;
};

// Writes the settings directly, without CEntryTemplate, so the tests can shape keys the loader
// must reject; an ASSERT failing in this void helper returns from the helper only, not from the
// calling test.
void WriteTemplateKey(const std::wstring& keyName, const std::wstring& rdnType,
                      const std::vector<StoredAttribute>& attributes)
{
    CStdRegistry key(RegRoot::CurrentUser, false);
    const std::wstring path = kGroup + keyName;
    ASSERT_TRUE(key.CreateKey(path));
    // Leaving RDNType out is the no-type case the second test expects to be skipped.
    if (!rdnType.empty())
        key.Write(L"RDNType", rdnType);
    key.Write(L"Description", std::wstring(L"stored by hand"));
    for (const StoredAttribute& attribute : attributes) {
        CStdRegistry sub(RegRoot::CurrentUser, false);
        ASSERT_TRUE(sub.CreateKey(path + L"\\" + attribute.name));
        // Must is either written as 1 or left out entirely; it is never written as 0.
        if (attribute.hasMust)
            sub.Write(L"Must", uint32_t(1));
        // Values are stored as val0, val1 and so on, in list order.
        for (size_t i = 0; i < attribute.values.size(); ++i)
            sub.Write(L"val" + std::to_wstring(i), attribute.values[i]);
    }
}

class EntryTemplates : public testsupport::TempHomeTest {
protected:
    // Its shell's message box records each message in asked, which the naming test counts.
    modeltest::ModelUi ui;
};

// Key names are a five-digit position followed by the template name, so "00000A" loads first as A
// even though it is written second. "00002" has nothing after its position and is skipped.
TEST_F(EntryTemplates, GroupLoadsTheTemplatesInSavedOrderAndSkipsBareKeys)
{
    WriteTemplateKey(L"00001B", L"cn", {{L"cn", true, {"b"}}});
    WriteTemplateKey(L"00000A", L"ou", {{L"ou", true, {"a"}}});
    WriteTemplateKey(L"00002", L"cn", {{L"cn", true, {"no name"}}});

    CEntryTemplateGroup group(L"server", kGroup);
    EXPECT_EQ(Names(group), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(group.GetTemplates()[0]->GetRDNType(), L"ou");
    EXPECT_EQ(group.GetTemplates()[0]->GetDescription(), L"stored by hand");
}

// NoType lacks RDNType and NoMust has no attribute carrying Must, so neither loads. Partly loads,
// but its sn, written without Must, is not read back.
TEST_F(EntryTemplates, TemplatesWithoutRdnTypeOrWithoutAnyMustDoNotLoad)
{
    WriteTemplateKey(L"00000NoType", L"", {{L"cn", true, {"x"}}});
    WriteTemplateKey(L"00001NoMust", L"cn", {{L"cn", false, {"x"}}, {L"sn", false, {"y"}}});
    WriteTemplateKey(L"00002Partly", L"cn", {{L"cn", true, {"x"}}, {L"sn", false, {"y"}}});

    CEntryTemplateGroup group(L"server", kGroup);
    ASSERT_EQ(Names(group), (std::vector<std::wstring>{L"Partly"}));
    const CEntryTemplate::AttributeList& attributes = group.GetTemplates()[0]->GetAttributes();
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes.front().GetName(), "cn");
}

// The second AddTemplate argument lets the group tell the user about a rename; Person and Person1
// need none, so nothing is asked yet.
TEST_F(EntryTemplates, AddedNamesAreMadeUniqueIgnoringCaseAndTheUserIsTold)
{
    CEntryTemplateGroup group(L"server", kGroup);
    group.AddTemplate(std::make_unique<CEntryTemplate>(L"Person", L"cn"), true, false);
    group.AddTemplate(std::make_unique<CEntryTemplate>(L"Person1", L"cn"), true, false);
    EXPECT_TRUE(ui.Shell().MessageBox().asked.empty());

    // "person" matches Person ignoring case, and Person1 is also taken, so the first free suffix
    // is 2.
    CEntryTemplate* added = group.AddTemplate(std::make_unique<CEntryTemplate>(L"person", L"cn"), true, false);
    EXPECT_EQ(added->GetName(), L"person2");
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    const std::wstring& told = ui.Shell().MessageBox().asked[0].text;
    EXPECT_NE(told.find(L"person"), std::wstring::npos);
    EXPECT_NE(told.find(L"person2"), std::wstring::npos);

    // With telling switched off, the rename to PERSON3 still happens, but no second message is
    // recorded.
    group.AddTemplate(std::make_unique<CEntryTemplate>(L"PERSON", L"cn"), false, false);
    EXPECT_EQ(Names(group), (std::vector<std::wstring>{L"Person", L"Person1", L"person2", L"PERSON3"}));
    EXPECT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
}

// One name holds a backslash, the other both slash and backslash, and each must still be stored as
// a single key rather than split into nested keys.
TEST_F(EntryTemplates, SaveAndLoadKeepEveryTemplateWhateverItsName)
{
    CEntryTemplateGroup group(L"server", kGroup);
    auto person = std::make_unique<CEntryTemplate>(L"Staff\\Person", L"cn", L"people of the lab");
    person->AddAttribute("objectClass", "inetOrgPerson", true);
    person->AddAttribute("cn", true);
    StringList photo;
    // The explicit length keeps the bytes after the embedded zero byte, which a plain C string
    // would cut off.
    photo.Add(std::string("\xFF\xD8\x00\x01", 4));
    photo.Add("second");
    person->AddAttribute("jpegPhoto;binary", photo, false);
    group.AddTemplate(std::move(person), false, false);
    auto unit = std::make_unique<CEntryTemplate>(L"Unit/Dept \\ 2", L"ou");
    unit->AddAttribute("ou", "dept", true);
    group.AddTemplate(std::move(unit), false, false);
    // Both templates were added with the third argument false, so nothing is stored until SaveAll.
    ASSERT_TRUE(group.SaveAll());

    // One key per template directly below the group, no nested ones.
    EXPECT_EQ(SubKeys(kGroup).size(), 2u);

    CEntryTemplateGroup loaded(L"server", kGroup);
    ASSERT_EQ(Names(loaded), Names(group));
    // Attributes are matched by name rather than position, so their order after loading is not
    // checked.
    for (size_t i = 0; i < group.GetTemplates().size(); ++i) {
        const CEntryTemplate& saved = *group.GetTemplates()[i];
        const CEntryTemplate& read = *loaded.GetTemplates()[i];
        EXPECT_EQ(read.GetRDNType(), saved.GetRDNType());
        EXPECT_EQ(read.GetDescription(), saved.GetDescription());
        ASSERT_EQ(read.GetAttributes().size(), saved.GetAttributes().size()) << WideToUtf8Text(saved.GetName());
        for (const CEntryTemplateAttribute& attribute : saved.GetAttributes()) {
            const CEntryTemplateAttribute* found = nullptr;
            for (const CEntryTemplateAttribute& candidate : read.GetAttributes())
                if (candidate.GetName() == attribute.GetName())
                    found = &candidate;
            ASSERT_NE(found, nullptr) << attribute.GetName();
            EXPECT_EQ(found->GetMust(), attribute.GetMust());
            EXPECT_EQ(StringList(found->GetValues()), StringList(attribute.GetValues()));
        }
    }
}

TEST_F(EntryTemplates, EmptyValuesAreNotReadBackAndStaleValuesDoNotReturn)
{
    CEntryTemplateGroup group(L"server", kGroup);
    auto entryTemplate = std::make_unique<CEntryTemplate>(L"Device", L"cn");
    StringList values;
    values.Add("first");
    values.Add("");
    values.Add("third");
    entryTemplate->AddAttribute("description", values, true);
    // Passing true stores the template at once, which is why the new group built next can read it
    // without SaveAll.
    CEntryTemplate* added = group.AddTemplate(std::move(entryTemplate), false, true);

    CEntryTemplateGroup loaded(L"server", kGroup);
    ASSERT_EQ(loaded.GetTemplates().size(), 1u);
    StringList expected;
    expected.Add("first");
    expected.Add("third");
    // The empty middle value is not read back, leaving first and third.
    EXPECT_EQ(StringList(loaded.GetTemplates()[0]->GetAttributes().front().GetValues()), expected);

    // Saved again with fewer values: the old ones stay gone.
    StringList one;
    one.Add("only");
    // "DESCRIPTION" finds the attribute added as "description", so the lookup ignores case.
    ASSERT_TRUE(added->SetAttributeValues("DESCRIPTION", one));
    ASSERT_TRUE(added->Save(kGroup, 0));
    // Load on an existing group must replace its templates, not append to them; the size check
    // below depends on that.
    loaded.Load(kGroup);
    ASSERT_EQ(loaded.GetTemplates().size(), 1u);
    EXPECT_EQ(StringList(loaded.GetTemplates()[0]->GetAttributes().front().GetValues()), one);
}

TEST_F(EntryTemplates, RemovingDeletesTheKeysAskedFor)
{
    CEntryTemplateGroup group(L"server", kGroup);
    for (const wchar_t* name : {L"One", L"Two", L"Three"}) {
        auto entryTemplate = std::make_unique<CEntryTemplate>(name, L"cn");
        entryTemplate->AddAttribute("cn", true);
        group.AddTemplate(std::move(entryTemplate), false, true);
    }
    CEntryTemplate* two = group.GetTemplates()[1].get();
    CEntryTemplateAttribute* cn = two->FindAttribute("CN");
    ASSERT_NE(cn, nullptr);
    // Passing true deletes 00001Two at once, and the caller gets ownership of the removed template
    // back.
    std::unique_ptr<CEntryTemplate> removed = group.RemoveTemplate(two, true);
    ASSERT_EQ(removed.get(), two);
    // The remaining keys keep their old positions until the next full save.
    EXPECT_EQ(SubKeys(kGroup), (std::vector<std::wstring>{L"00000One", L"00002Three"}));
    // Indices here start at 1: the list [One, Three] becomes [Three, One].
    group.SwapTemplates(1, 2);
    EXPECT_EQ(Names(group), (std::vector<std::wstring>{L"Three", L"One"}));
    group.SaveAll();
    // SaveAll renumbers the keys from the current order, so the positions follow the swap.
    EXPECT_EQ(SubKeys(kGroup), (std::vector<std::wstring>{L"00000Three", L"00001One"}));
    // A template that is no longer in the group is not found, so nothing is removed.
    EXPECT_EQ(group.RemoveTemplate(removed.get(), true), nullptr);
}

TEST_F(EntryTemplates, TemplateFromAnEntryMarksWhatItsClassesRequire)
{
    // The schema tables are set up before the built-in schema is fetched.
    InitSchemaTables();
    arbldap::LDAPEntry entry("cn=Ada,o=lab");
    entry.GetAttributes().AddValue("objectClass", "person");
    entry.GetAttributes().AddValue("cn", "Ada");
    entry.GetAttributes().AddValue("sn", "Lovelace");
    entry.GetAttributes().AddValue("description", "first programmer");
    RefPtr<CLDAPSchema> schema = GetBuiltInSchema();
    ASSERT_TRUE(schema);
    // Every attribute of the entry is copied, four here including objectClass. Only cn and sn,
    // which the built-in person class requires, are marked Must.
    CEntryTemplate entryTemplate(entry, schema.get(), L"Person", L"cn", L"");
    StringList must;
    entryTemplate.GetMustAttributes(must);
    StringList expected;
    expected.Add("cn");
    expected.Add("sn");
    EXPECT_EQ(must, expected);
    EXPECT_EQ(entryTemplate.GetAttributes().size(), 4u);
}

TEST_F(EntryTemplates, TheCommonGroupLivesBelowTheProfilesKey)
{
    const std::wstring common = std::wstring(kProfilesKey) + kCommonTemplatesKey;
    {
        CEntryTemplateGroup group(L"common", common);
        auto entryTemplate = std::make_unique<CEntryTemplate>(L"Shared", L"cn");
        entryTemplate->AddAttribute("cn", true);
        group.AddTemplate(std::move(entryTemplate), false, true);
    }
    LoadGlobalTemplates();
    EXPECT_EQ(Names(GetGlobalTemplates()), (std::vector<std::wstring>{L"Shared"}));
    StringList names;
    // Passing true appends the common marker text to each name.
    GetGlobalTemplates().GetTemplateNames(names, true);
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names.Back(), "Shared" + WideToUtf8Text(LoadResourceText(ids::kStrCommonMarker)));
    // The global group outlives this test, so it is loaded again from an empty path before the
    // test ends.
    GetGlobalTemplates().Load(std::wstring());
}

} // namespace

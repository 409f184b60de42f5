/*
 * Turns a server's parsed schema into the schema browser's items: the kinds to offer, the General
 * page, the sorted element list of a kind, and the detail tree of one element. Every text line
 * goes through Line, which makes server strings readable and keeps the whole value whenever the
 * shown text was cut. Elements are looked up by the same map key that SchemaElementLabels hands
 * out as each label's id.
 */
#include "dialogcore/schema/SchemaBrowserContent.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>

#include "base/ReadableText.h"
#include "base/Utf8.h"
#include "platform/TimeStamps.h"

namespace {

// A line of the tree: a text from a server may be megabytes long, which a
// tree item can neither lay out nor show in time. Cut before it is widened.
SchemaTreeItem Line(const std::wstring& label, const std::string& value)
{
    SchemaTreeItem item;
    bool cut = false;
    // ReadableUtf8Text reports whether it shortened the value; only then are the short name and
    // the whole value kept on the item.
    item.text = label + ReadableUtf8Text(value, &cut);
    if (cut) {
        item.cut = true;
        // "Description: " gives the name "Description". A label without a colon is kept whole, and
        // an empty label gives an empty name.
        item.name = label.substr(0, label.find(L':'));
        item.whole = value;
    }
    return item;
}

SchemaTreeItem Line(const std::wstring& text)
{
    // A label-less line treats its whole text as the value, so a very long text is cut the same
    // way.
    return Line(std::wstring(), WideToUtf8Text(text));
}

SchemaTreeItem Line(const wchar_t* label, const std::string& value)
{
    return Line(std::wstring(label), value);
}

SchemaTreeItem Line(const wchar_t* label, const std::wstring& value)
{
    return Line(std::wstring(label), WideToUtf8Text(value));
}

// Unknown kinds count zero, so they are never offered or counted.
size_t KindCount(const CSchemaContent& content, int kind)
{
    switch (kind) {
    case kBrowseAttributeTypes: return content.GetAttributeTypes().size();
    case kBrowseObjectClasses: return content.GetObjectClasses().size();
    case kBrowseMatchingRules: return content.GetMatchingRules().size();
    case kBrowseMatchingRuleUse: return content.GetMatchingRuleUses().size();
    case kBrowseSyntaxes: return content.GetSyntaxes().size();
    default: return 0;
    }
}

// Syntaxes come first, both in the offered kinds and in the General page's counts.
const int kOfferOrder[] = {kBrowseSyntaxes, kBrowseAttributeTypes, kBrowseObjectClasses, kBrowseMatchingRules,
                           kBrowseMatchingRuleUse};

const wchar_t* KindName(int kind)
{
    switch (kind) {
    case kBrowseGeneral: return L"General";
    case kBrowseAttributeTypes: return L"Attribute Types";
    case kBrowseObjectClasses: return L"Object Classes";
    case kBrowseMatchingRules: return L"Matching Rules";
    case kBrowseMatchingRuleUse: return L"Matching Rule Use";
    case kBrowseSyntaxes: return L"Syntaxes";
    default: return L"";
    }
}

const wchar_t* CountFormat(int kind)
{
    switch (kind) {
    case kBrowseAttributeTypes: return L"AttributeTypes: %d";
    case kBrowseObjectClasses: return L"ObjectClasses: %d";
    case kBrowseMatchingRules: return L"MatchingRules: %d";
    case kBrowseMatchingRuleUse: return L"MatchingRuleUses: %d";
    case kBrowseSyntaxes: return L"Syntaxes: %d";
    default: return L"";
    }
}

std::wstring FormatInt(const wchar_t* format, long long value)
{
    wchar_t text[128];
    // The format must take a single %d, and the buffer caps the text at 127 characters.
    std::swprintf(text, sizeof text / sizeof text[0], format, static_cast<int>(value));
    return text;
}

bool LessNoCase(const std::wstring& a, const std::wstring& b)
{
    // Characters are compared after towlower, so the order depends on the current locale.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

template <class Map>
void AddLabels(const Map& map, bool namesMode, std::vector<SchemaElementLabel>& out)
{
    // The label is the display name or the OID, depending on the mode; the id is always the map
    // key.
    for (const auto& entry : map)
        out.push_back(
            {ReadableUtf8Text(namesMode ? entry.second.GetDisplayName() : entry.second.GetOID()), entry.first});
}

// Names, OID, description and extensions: the lines every kind starts with.
void AddCommonLines(const SchemaElement& e, bool namesMode, std::vector<SchemaTreeItem>& out)
{
    const StringList& names = e.GetNames();
    // Two or more names become a group, one becomes a single line, and none adds nothing.
    if (names.GetCount() >= 2)
        out.push_back(SchemaGroupItem(L"Names", names));
    else if (names.GetCount() == 1)
        out.push_back(Line(L"Name: ", *names.begin()));
    // The OID line appears only in names mode, because in OID mode the element list already labels
    // each element by its OID.
    if (namesMode)
        out.push_back(Line(L"OID: ", e.GetOID()));
    out.push_back(Line(L"Description: ", e.GetDescription()));
    if (!e.GetExtensions().empty()) {
        // Each extension becomes its own subgroup, titled by its name and holding its values.
        SchemaTreeItem group = SchemaGroupItem(L"Extentions", StringList());
        for (const auto& extension : e.GetExtensions())
            group.children.push_back(SchemaGroupItem(ReadableUtf8Text(extension.second.name), extension.second.values));
        out.push_back(group);
    }
}

void AddIfSet(const wchar_t* label, const std::string& value, std::vector<SchemaTreeItem>& out)
{
    if (!value.empty())
        out.push_back(Line(label, value));
}

void AddListOrGroup(const wchar_t* one, const wchar_t* title, const StringList& values,
                    std::vector<SchemaTreeItem>& out)
{
    // An empty list adds nothing.
    if (values.GetCount() == 1)
        out.push_back(Line(one, *values.begin()));
    else if (values.GetCount() > 1)
        out.push_back(SchemaGroupItem(title, values));
}

const wchar_t* UsageText(int usage)
{
    switch (usage) {
    case kUsageUserApplications: return L"User Application";
    case kUsageDirectoryOperation: return L"Directory Operation";
    case kUsageDistributedOperation: return L"Distributed Operation";
    case kUsageDSAOperation: return L"DSA Operation";
    default: return L"Unknown or invalid";
    }
}

const wchar_t* ClassKindText(int kind)
{
    switch (kind) {
    case kClassAbstract: return L"Abstract";
    case kClassStructural: return L"Structural";
    case kClassAuxiliary: return L"Auxiliary";
    default: return L"Unknown or invalid";
    }
}

template <class Map>
const typename Map::mapped_type* Find(const Map& map, const std::string& oid)
{
    auto it = map.find(oid);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

std::vector<SchemaKindChoice> SchemaKindChoices(const CSchemaContent& content, bool withElements)
{
    // General is always offered first; without elements, it is the only choice.
    std::vector<SchemaKindChoice> choices{{KindName(kBrowseGeneral), kBrowseGeneral}};
    if (!withElements)
        return choices;
    for (int kind : kOfferOrder)
        if (KindCount(content, kind) > 0)
            choices.push_back({KindName(kind), kind});
    return choices;
}

SchemaTreeItem SchemaGroupItem(const std::wstring& title, const StringList& lines)
{
    SchemaTreeItem group;
    group.text = title;
    group.image = kSchemaImageGroup;
    group.selectedImage = kSchemaImageGroupSelected;
    // Each child line goes through Line on its own, so only over-long lines are cut.
    for (const std::string& line : lines)
        group.children.push_back(Line(std::wstring(), line));
    return group;
}

std::wstring SchemaLoadStateText(int loadState)
{
    switch (loadState) {
    case kSchemaFetchInProgress: return L"Schema fetch in progress...";
    case kSchemaFetchFailed: return L"Schema fetch failed";
    case kSchemaDefaultUsed: return L"Default schema was used";
    case kSchemaLoaded: return L"Schema loaded";
    default: return L"Unknown status";
    }
}

std::wstring SchemaTimestampText(int64_t timestamp)
{
    std::time_t time = 0;
    const std::wstring digits = std::to_wstring(timestamp);
    std::tm local{};
    wchar_t text[160];
    // Any failing step falls back to the plain digits: a non-positive timestamp, a failed parse, a
    // -1 time, a failed localtime, or a text that does not fit the buffer. For example, a
    // timestamp of 0 shows "0".
    if (timestamp > 0 && platform::ParseTimeStamp(digits, time) && time != static_cast<std::time_t>(-1) &&
        localtime_r(&time, &local) &&
        std::wcsftime(text, sizeof text / sizeof text[0], L"%A, %B %d, %Y %H:%M:%S", &local) > 0)
        return text;
    return digits;
}

std::vector<SchemaTreeItem> SchemaGeneralItems(int loadState, const CSchemaContent& content, int64_t timestamp,
                                               const std::wstring& groupTitle)
{
    std::vector<SchemaTreeItem> items;
    items.push_back(Line(L"Schema DN: ", content.GetRootInfo().subschemaDN));
    items.push_back(Line(L"Schema status: ", SchemaLoadStateText(loadState)));
    // While the fetch is in progress, only the DN and status lines are shown.
    if (loadState == kSchemaFetchInProgress)
        return items;
    SchemaTreeItem group = SchemaGroupItem(groupTitle, StringList());
    group.children.push_back(Line(L"Timestamp: ", SchemaTimestampText(timestamp)));
    for (int kind : kOfferOrder) {
        const size_t count = KindCount(content, kind);
        // Kinds with no elements get no count line.
        if (count > 0)
            group.children.push_back(Line(FormatInt(CountFormat(kind), static_cast<long long>(count))));
    }
    items.push_back(group);
    return items;
}

std::vector<SchemaElementLabel> SchemaElementLabels(const CSchemaContent& content, int kind, bool namesMode)
{
    std::vector<SchemaElementLabel> labels;
    switch (kind) {
    case kBrowseAttributeTypes: AddLabels(content.GetAttributeTypes(), namesMode, labels); break;
    case kBrowseObjectClasses: AddLabels(content.GetObjectClasses(), namesMode, labels); break;
    case kBrowseMatchingRules: AddLabels(content.GetMatchingRules(), namesMode, labels); break;
    case kBrowseMatchingRuleUse: AddLabels(content.GetMatchingRuleUses(), namesMode, labels); break;
    case kBrowseSyntaxes: AddLabels(content.GetSyntaxes(), namesMode, labels); break;
    default: break;
    }
    // The stable sort keeps map order for labels that are equal when case is ignored.
    std::stable_sort(labels.begin(), labels.end(), [](const SchemaElementLabel& a, const SchemaElementLabel& b) {
        return LessNoCase(a.label, b.label);
    });
    return labels;
}

std::vector<SchemaTreeItem> SchemaElementDetails(const CSchemaContent& content, int kind, const std::string& oid,
                                                 bool namesMode, const std::wstring& yes, const std::wstring& no)
{
    std::vector<SchemaTreeItem> out;
    // Flag lines use the yes and no texts the caller passes in.
    auto flag = [&](const wchar_t* label, bool value) { out.push_back(Line(label, value ? yes : no)); };
    switch (kind) {
    case kBrowseAttributeTypes:
        // An unknown key finds nothing, and the result is then empty.
        if (const SchemaAttributeType* a = Find(content.GetAttributeTypes(), oid)) {
            AddCommonLines(*a, namesMode, out);
            flag(L"Obsolete: ", a->IsObsolete());
            AddIfSet(L"Superior: ", a->GetSuperior(), out);
            AddIfSet(L"Equality OID: ", a->GetEquality(), out);
            AddIfSet(L"Ordering OID: ", a->GetOrdering(), out);
            AddIfSet(L"Substring OID: ", a->GetSubstring(), out);
            AddIfSet(L"Syntax OID: ", a->GetSyntax(), out);
            // A syntax length of zero means none was given, so the line is left out.
            if (a->GetSyntaxLength() != 0)
                out.push_back(Line(FormatInt(L"Max. attribute value length: %d", a->GetSyntaxLength())));
            flag(L"Single value: ", a->IsSingleValue());
            flag(L"Collective: ", a->IsCollective());
            // Read only is the inverse of the user-modifiable flag.
            flag(L"Read only: ", !a->IsUserModifiable());
            out.push_back(Line(L"Usage: ", std::wstring(UsageText(a->GetUsage()))));
        }
        break;
    case kBrowseObjectClasses:
        if (const SchemaObjectClass* c = Find(content.GetObjectClasses(), oid)) {
            AddCommonLines(*c, namesMode, out);
            flag(L"Obsolete: ", c->IsObsolete());
            AddListOrGroup(L"Superior: ", L"Superiors", c->GetSuperiors(), out);
            out.push_back(Line(L"Kind: ", std::wstring(ClassKindText(c->GetKind()))));
            if (!c->GetMust().IsEmpty())
                out.push_back(SchemaGroupItem(L"Must", c->GetMust()));
            if (!c->GetMay().IsEmpty())
                out.push_back(SchemaGroupItem(L"May", c->GetMay()));
        }
        break;
    case kBrowseMatchingRules:
        if (const SchemaMatchingRule* r = Find(content.GetMatchingRules(), oid)) {
            AddCommonLines(*r, namesMode, out);
            flag(L"Obsolete: ", r->IsObsolete());
            AddIfSet(L"Syntax OID: ", r->GetSyntax(), out);
        }
        break;
    case kBrowseMatchingRuleUse:
        if (const SchemaMatchingRuleUse* u = Find(content.GetMatchingRuleUses(), oid)) {
            AddCommonLines(*u, namesMode, out);
            flag(L"Obsolete: ", u->IsObsolete());
            if (!u->GetApplies().IsEmpty())
                out.push_back(SchemaGroupItem(L"Applies OIDs", u->GetApplies()));
        }
        break;
    case kBrowseSyntaxes:
        // Syntaxes show only the common lines.
        if (const SchemaSyntax* s = Find(content.GetSyntaxes(), oid))
            AddCommonLines(*s, namesMode, out);
        break;
    default: break;
    }
    return out;
}

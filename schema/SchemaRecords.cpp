/*
 * Builds the in-memory schema records from parsed description structs. Each record fills the
 * shared fields (OID, names, description, extensions) through the SchemaElement base, then fills
 * its own fields. Every absent optional string becomes an empty string, and every string sequence
 * becomes a StringList. The equality operators compare the base through ElementEquals and then
 * each of the record's own fields in turn.
 */
#include "schema/SchemaRecords.h"

namespace {

StringList ToStringList(const SchemaStrings& strings)
{
    StringList list;
    for (const std::string& s : strings)
        list.Add(s);
    return list;
}

const std::string& OrEmpty(const std::optional<std::string>& s)
{
    // A function-local static gives the returned reference a lifetime beyond the call, where a
    // temporary would dangle. An absent string and an empty one end up the same, so operator==
    // cannot tell them apart.
    static const std::string kEmpty;
    return s ? *s : kEmpty;
}

} // namespace

SchemaExtensionMap MakeExtensionMap(const SchemaExtensionItems& items)
{
    SchemaExtensionMap map;
    for (const SchemaExtensionItem& item : items) {
        // operator[] creates the entry the first time a name is seen. A later item with the same
        // name overwrites its values, so the last one wins: items X:{a} then X:{b} leave X:{b}.
        SchemaExtension& x = map[item.name];
        x.name = item.name;
        x.values = ToStringList(item.values);
    }
    return map;
}

SchemaElement::SchemaElement(const SchemaDescriptionBase& d)
    : m_oid(OrEmpty(d.oid)),
      m_names(ToStringList(d.names)),
      m_desc(OrEmpty(d.desc)),
      m_extensions(MakeExtensionMap(d.extensions))
{
}

std::string SchemaElement::GetDisplayName() const
{
    // Falls back to the OID when the element has no names; otherwise returns the first name in
    // list order.
    return m_names.IsEmpty() ? m_oid : *m_names.begin();
}

bool SchemaElement::GetExtension(const std::string& name, StringList& values) const
{
    // Cleared first so that a missing extension leaves values empty rather than holding what the
    // caller passed in.
    values.Clear();
    auto it = m_extensions.find(name);
    if (it != m_extensions.end())
        values = it->second.values;
    return values.IsEmpty();
}

// m_humanReadable starts true for every attribute type, whatever its syntax; this constructor does
// no syntax lookup.
SchemaAttributeType::SchemaAttributeType(const AttributeTypeDescription& d)
    : SchemaElement(d),
      m_obsolete(d.obsolete),
      m_sup(OrEmpty(d.sup)),
      m_equality(OrEmpty(d.equality)),
      m_ordering(OrEmpty(d.ordering)),
      m_substr(OrEmpty(d.substr)),
      m_syntax(OrEmpty(d.syntax)),
      m_syntaxLength(d.syntaxLength),
      m_singleValue(d.singleValue),
      m_collective(d.collective),
      m_noUserModification(d.noUserModification),
      m_usage(d.usage),
      m_humanReadable(true)
{
}

bool SchemaAttributeType::operator==(const SchemaAttributeType& o) const
{
    return ElementEquals(o) && m_obsolete == o.m_obsolete && m_sup == o.m_sup && m_equality == o.m_equality &&
           m_ordering == o.m_ordering && m_substr == o.m_substr && m_syntax == o.m_syntax &&
           m_syntaxLength == o.m_syntaxLength && m_singleValue == o.m_singleValue && m_collective == o.m_collective &&
           m_noUserModification == o.m_noUserModification && m_usage == o.m_usage &&
           m_humanReadable == o.m_humanReadable;
}

SchemaObjectClass::SchemaObjectClass(const ObjectClassDescription& d)
    : SchemaElement(d),
      m_obsolete(d.obsolete),
      m_sup(ToStringList(d.sup)),
      m_kind(d.kind),
      m_must(ToStringList(d.must)),
      m_may(ToStringList(d.may))
{
}

bool SchemaObjectClass::operator==(const SchemaObjectClass& o) const
{
    return ElementEquals(o) && m_obsolete == o.m_obsolete && m_sup == o.m_sup && m_kind == o.m_kind &&
           m_must == o.m_must && m_may == o.m_may;
}

SchemaMatchingRule::SchemaMatchingRule(const MatchingRuleDescription& d)
    : SchemaElement(d), m_obsolete(d.obsolete), m_syntax(OrEmpty(d.syntax))
{
}

bool SchemaMatchingRule::operator==(const SchemaMatchingRule& o) const
{
    return ElementEquals(o) && m_obsolete == o.m_obsolete && m_syntax == o.m_syntax;
}

SchemaMatchingRuleUse::SchemaMatchingRuleUse(const MatchingRuleUseDescription& d)
    : SchemaElement(d), m_obsolete(d.obsolete), m_applies(ToStringList(d.applies))
{
}

bool SchemaMatchingRuleUse::operator==(const SchemaMatchingRuleUse& o) const
{
    return ElementEquals(o) && m_obsolete == o.m_obsolete && m_applies == o.m_applies;
}

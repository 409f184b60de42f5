/*
 * Implements the schema content and the CLDAPSchema object around it. CSchemaContent parses
 * definition texts into maps keyed by OID. BuildIndices then adds the name indices and the flags
 * that come from each syntax, and lookups walk superior chains by name or OID. CLDAPSchema holds
 * the published content as a shared_ptr to const, swapped under m_contentLock. Fillers copy it
 * (CopyContent), add to the copy and Publish it. Loading for a host goes to one process-wide
 * starter function, which SetLoadJobStarter installs and StartLoadJob reads. Metadata and class
 * use counts go through the storage, which may be absent.
 */
#include "schema/LDAPSchema.h"

#include <utility>

#include "platform/ResourceLibrary.h"

using namespace arbldap;

namespace {

// {d7a80ed4-f122-4044-b775-aff93b0e5c48}
const GUID kBuiltInSchemaGuid = {0xd7a80ed4u, 0xf122u, 0x4044u, {0xb7, 0x75, 0xaf, 0xf9, 0x3b, 0x0e, 0x5c, 0x48}};

// Identifiers of the "TEXT" resources that LoadDefaultSchema parses, one for attribute types and
// one for object classes.
constexpr unsigned kAttributeTypesResource = 655;
constexpr unsigned kObjectClassesResource = 654;

// Indexed by SchemaServerKind, so the order must match the enum: thirteen entries, from
// kServerUnrecognized to kServerVellumarInternal. ServerKindName clamps its index to that range.
const char* const kServerKindNames[] = {
    "Unrecognized server",
    "UMICH server",
    "OpenLDAP 1.X directory server",
    "OpenLDAP 2.X directory server",
    "Netscape/iPlanet directory server",
    "Windows 2000 Active Directory",
    "Novell NDS",
    "Microsoft Exchange server",
    "Oracle directory server",
    "Lotus Domino server",
    "Critical Path directory server",
    "IBM SecureWay server",
    "Vellumar Internal",
};

// Function-local statics are built on first use, which avoids ordering problems between
// translation units. This lock guards the starter below.
std::mutex& StarterLock()
{
    static std::mutex lock;
    return lock;
}

CLDAPSchema::LoadJobStarter& Starter()
{
    static CLDAPSchema::LoadJobStarter starter;
    return starter;
}

template <typename Map, typename Record, typename Description>
bool Store(Map& map, std::unique_ptr<Description> parsed)
{
    // A failed parse, a missing OID and an empty OID are all refusals, and the callers count them
    // as such.
    if (!parsed || !parsed->oid || parsed->oid->empty())
        return false;
    // Assigning replaces an earlier record with the same OID text; the later definition wins.
    map[*parsed->oid] = Record(*parsed);
    return true;
}

} // namespace

// ---- CSchemaContent ----

bool CSchemaContent::AddDefinition(SchemaElementKind kind, const std::string& text)
{
    // The pointer is valid only while text lives, which is for this call.
    const char* t = text.c_str();
    switch (kind) {
    case SchemaElementKind::Syntax:
        return Store<SchemaSyntaxMap, SchemaSyntax>(m_syntaxes, ParseSyntaxDescription(t, nullptr, nullptr));
    case SchemaElementKind::AttributeType:
        return Store<SchemaAttributeTypeMap, SchemaAttributeType>(
            m_attributeTypes, ParseAttributeTypeDescription(t, nullptr, nullptr, kSchemaAllowAll));
    case SchemaElementKind::ObjectClass:
        return Store<SchemaObjectClassMap, SchemaObjectClass>(
            m_objectClasses, ParseObjectClassDescription(t, nullptr, nullptr, kSchemaAllowAll));
    case SchemaElementKind::MatchingRule:
        return Store<SchemaMatchingRuleMap, SchemaMatchingRule>(
            m_matchingRules, ParseMatchingRuleDescription(t, nullptr, nullptr, kSchemaAllowAll));
    case SchemaElementKind::MatchingRuleUse:
        return Store<SchemaMatchingRuleUseMap, SchemaMatchingRuleUse>(
            m_matchingRuleUses, ParseMatchingRuleUseDescription(t, nullptr, nullptr, kSchemaAllowAll));
    }
    return false;
}

size_t CSchemaContent::AddDefinitionLines(SchemaElementKind kind, const std::string& text, size_t* skipped)
{
    size_t stored = 0, refused = 0;
    // On a text shorter than three bytes the compare just returns nonzero, so the mark is not
    // skipped.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a byte-order mark from an editor
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        // The line excludes its line end.
        std::string line = text.substr(pos, end - pos);
        // CR LF is one line end; a lone CR or LF is one too.
        pos = end;
        // For "a\r\nb" the CR and then the LF are eaten and the next line is "b". For "a\n\rb"
        // only the LF is eaten here, and the CR then ends an empty line that gets skipped.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        // Whitespace-only lines count neither as stored nor as refused.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (AddDefinition(kind, line))
            ++stored;
        else
            ++refused;
    }
    if (skipped)
        *skipped = refused;
    return stored;
}

size_t CSchemaContent::AddDefinitions(SchemaElementKind kind, const StringList& texts, size_t* failed,
                                      const std::function<bool()>& stopAsked)
{
    size_t stored = 0, refused = 0, sinceCheck = 0;
    for (const std::string& text : texts) {
        // The first check comes just before the 2000th text, so a shorter list is never
        // interrupted. When stop is asked, that text and the rest count neither as stored nor as
        // refused.
        if (stopAsked && ++sinceCheck == kDefinitionsPerStopCheck) {
            sinceCheck = 0;
            if (stopAsked())
                break;
        }
        if (AddDefinition(kind, text))
            ++stored;
        else
            ++refused;
    }
    if (failed)
        *failed = refused;
    return stored;
}

void CSchemaContent::BuildIndices()
{
    // The catalogue is filled once; a schema built before start-up did it must still see it.
    InitSchemaTables();
    // All names first: a superior later in OID order must be found too.
    for (const auto& [oid, type] : m_attributeTypes)
        for (const std::string& name : type.GetNames())
            m_attributeNames[name] = oid;
    // Types are changed in place. A syntax that is missing from the catalogue leaves the flag and
    // the DESC as they were.
    for (auto& [oid, type] : m_attributeTypes) {
        if (const SyntaxInfo* syntax = FindSyntaxInfo(GetEffectiveSyntax(type))) {
            type.SetHumanReadable(syntax->IsHumanReadable());
            if (type.GetDescription().empty())
                type.SetDescription(syntax->GetName());
        }
    }
    // When two classes share a name, the one later in OID order wins, as with attribute types.
    for (const auto& [oid, cls] : m_objectClasses)
        for (const std::string& name : cls.GetNames())
            m_classNames[name] = oid;
}

const SchemaAttributeType* CSchemaContent::FindAttributeType(const std::string& name) const
{
    // Two steps: the name gives the OID, and the OID gives the record. An index entry whose OID
    // has no record gives null.
    auto at = m_attributeNames.find(name);
    if (at == m_attributeNames.end())
        return nullptr;
    auto it = m_attributeTypes.find(at->second);
    return it == m_attributeTypes.end() ? nullptr : &it->second;
}

std::string CSchemaContent::GetEffectiveSyntax(const SchemaAttributeType& type) const
{
    return FirstAlongSuperiors(type, &SchemaAttributeType::GetSyntax);
}

std::string CSchemaContent::GetEffectiveEquality(const SchemaAttributeType& type) const
{
    return FirstAlongSuperiors(type, &SchemaAttributeType::GetEquality);
}

std::string CSchemaContent::FirstAlongSuperiors(const SchemaAttributeType& type,
                                                const std::string& (SchemaAttributeType::*field)() const) const
{
    // Bounded: a server may send a chain that loops.
    constexpr int kMaxDepth = 32;
    const SchemaAttributeType* t = &type;
    // For example, cn without SYNTAX and with SUP name: the walk finds name and returns its
    // syntax. A chain longer than 32 steps, or one that loops, ends with an empty result.
    for (int depth = 0; t && depth < kMaxDepth; ++depth) {
        if (!(t->*field)().empty())
            return (t->*field)();
        const std::string& sup = t->GetSuperior();
        if (sup.empty())
            break;
        // A superior is tried first as a name and then as an OID key.
        t = FindAttributeType(sup);
        if (!t) {
            auto byOid = m_attributeTypes.find(sup);
            t = byOid == m_attributeTypes.end() ? nullptr : &byOid->second;
        }
    }
    return std::string();
}

const SchemaObjectClass* CSchemaContent::FindObjectClass(const std::string& name) const
{
    auto at = m_classNames.find(name);
    if (at == m_classNames.end())
        return nullptr;
    auto it = m_objectClasses.find(at->second);
    return it == m_objectClasses.end() ? nullptr : &it->second;
}

// ---- CLDAPSchema: life ----

CLDAPSchema::CLDAPSchema(RefPtr<ISchemaHostStorage> storage)
    : m_storage(std::move(storage)), m_content(std::make_shared<const CSchemaContent>())
{
}

CLDAPSchema::~CLDAPSchema()
{
    // Carries later changes (use counts, a refresh request) into the cache file.
    if (m_storage)
        m_storage->SaveInPlace();
}

RefPtr<CLDAPSchema> CLDAPSchema::CreateBuiltIn()
{
    return CreateBuiltIn(platform::ResourceLibrary::Current());
}

RefPtr<CLDAPSchema> CLDAPSchema::CreateBuiltIn(const platform::ResourceLibrary& resources)
{
    RefPtr<CMemorySchemaStorage> storage = CMemorySchemaStorage::Create(kBuiltInSchemaGuid);
    // The server kind is written to the storage before the schema exists, so Meta reports it from
    // the start.
    storage->ChangeMetaRecord([](SchemaMetaRecord& m) { m.serverKind = kServerVellumarInternal; });
    RefPtr<CLDAPSchema> schema(new CLDAPSchema(storage));
    // This publishes with kSchemaLoaded without ever setting m_loadStarted.
    schema->LoadDefaultSchema(resources);
    return schema;
}

RefPtr<CLDAPSchema> CLDAPSchema::CreateForHost(const RefPtr<ISchemaHostStorage>& storage, LDAPConnection* connection)
{
    RefPtr<CLDAPSchema> schema = CreateForHostDeferred(storage);
    // Only now: a job that ended and released its reference before the
    // creator took one would destroy the schema under the creator's feet.
    StartLoading(schema, connection);
    return schema;
}

RefPtr<CLDAPSchema> CLDAPSchema::CreateForHostDeferred(const RefPtr<ISchemaHostStorage>& storage)
{
    return RefPtr<CLDAPSchema>(new CLDAPSchema(storage));
}

void CLDAPSchema::StartLoading(const RefPtr<CLDAPSchema>& schema, LDAPConnection* connection)
{
    // The exchange returns false only to the first caller, so only that one starts the job. A null
    // schema is ignored.
    if (!schema || schema->m_loadStarted.exchange(true))
        return;
    StartLoadJob(schema, connection);
}

void CLDAPSchema::RetryFailedLoad(const RefPtr<CLDAPSchema>& schema, LDAPConnection* connection)
{
    // A retry needs a connection and a load that was started at some time.
    if (!schema || !connection || !schema->m_loadStarted.load())
        return;
    // One caller wins the retry; the others see it in progress.
    int failed = kSchemaFetchFailed;
    // Only the move from failed to in progress succeeds. In any other state, failed receives the
    // current value and nothing starts.
    if (schema->m_loadState.compare_exchange_strong(failed, kSchemaFetchInProgress, std::memory_order_acq_rel))
        StartLoadJob(schema, connection);
}

CLDAPSchema::LoadJobStarter CLDAPSchema::SetLoadJobStarter(LoadJobStarter starter)
{
    std::lock_guard<std::mutex> g(StarterLock());
    // The swap leaves the old starter in the parameter, which is returned so a caller can put it
    // back.
    std::swap(Starter(), starter);
    return starter;
}

void CLDAPSchema::StartLoadJob(const RefPtr<CLDAPSchema>& schema, LDAPConnection* connection)
{
    LoadJobStarter starter;
    {
        std::lock_guard<std::mutex> g(StarterLock());
        // A copy is taken under the lock and called outside it, so foreign code never runs while
        // the lock is held.
        starter = Starter();
    }
    if (starter)
        starter(schema, schema->m_storage, connection);
}

HRESULT CLDAPSchema::QueryInterface(const IID& iid, void** object)
{
    // Only IUnknown is answered.
    return QueryInterfaceTable({{IID_IUnknown, static_cast<IUnknown*>(this)}}, iid, object);
}

// ---- CLDAPSchema: content ----

std::shared_ptr<const CSchemaContent> CLDAPSchema::GetContent() const
{
    std::lock_guard<std::mutex> g(m_contentLock);
    // The shared_ptr is copied under the lock, and the caller's copy keeps that content alive
    // after the lock is released.
    return m_content;
}

std::unique_ptr<CSchemaContent> CLDAPSchema::CopyContent() const
{
    // A full copy of the maps and indices; Publish adds to these indices rather than rebuilding
    // them from scratch.
    return std::make_unique<CSchemaContent>(*GetContent());
}

void CLDAPSchema::Publish(std::unique_ptr<CSchemaContent> content)
{
    Publish(std::move(content), GetLoadState());
}

void CLDAPSchema::Publish(std::unique_ptr<CSchemaContent> content, int loadState)
{
    // A null argument publishes empty content, which keeps GetContent from ever returning null.
    if (!content)
        content = std::make_unique<CSchemaContent>();
    // Indices are built while the content is still private and writable.
    content->BuildIndices();
    std::shared_ptr<const CSchemaContent> published(std::move(content));
    {
        std::lock_guard<std::mutex> g(m_contentLock);
        m_content.swap(published);
        // The state is stored with release ordering after the swap. A reader that acquires this
        // state and then calls GetContent gets this content or a later one.
        SetLoadState(loadState);
    }
    // The old content, when no reader holds it any more, goes here, outside the lock.
}

void CLDAPSchema::LoadDefaultSchema()
{
    LoadDefaultSchema(platform::ResourceLibrary::Current());
}

void CLDAPSchema::LoadDefaultSchema(const platform::ResourceLibrary& resources)
{
    // Starting from the published content means the built-in definitions add to, or replace by
    // OID, what is already there.
    std::unique_ptr<CSchemaContent> content = CopyContent();
    std::string text;
    // A resource that fails to load is skipped, and the content is still published as loaded.
    if (resources.LoadResource("TEXT", kAttributeTypesResource, text))
        content->AddDefinitionLines(SchemaElementKind::AttributeType, text);
    // Emptied before being reused for the second resource.
    text.clear();
    if (resources.LoadResource("TEXT", kObjectClassesResource, text))
        content->AddDefinitionLines(SchemaElementKind::ObjectClass, text);
    Publish(std::move(content), kSchemaLoaded);
}

// ---- CLDAPSchema: persistent side ----

SchemaMetaRecord CLDAPSchema::Meta() const
{
    // With no storage a default record stands in, so the server kind, the dirty flag and the time
    // stamp read as its defaults.
    return m_storage ? m_storage->GetMetaRecord() : SchemaMetaRecord();
}

int CLDAPSchema::GetServerKind() const
{
    return static_cast<int>(Meta().serverKind);
}

std::string CLDAPSchema::GetServerKindName() const
{
    return ServerKindName(GetServerKind());
}

std::string CLDAPSchema::ServerKindName(int kind)
{
    // A negative or too-large kind gets the "Unrecognized server" text.
    if (kind < 0 || kind > kServerVellumarInternal)
        kind = kServerUnrecognized;
    return kServerKindNames[kind];
}

void CLDAPSchema::MarkDirty()
{
    if (m_storage)
        m_storage->ChangeMetaRecord([](SchemaMetaRecord& m) { m.refreshNeeded = 1; });
}

bool CLDAPSchema::IsDirty() const
{
    return Meta().refreshNeeded != 0;
}

int64_t CLDAPSchema::GetTimestamp() const
{
    return Meta().timestamp;
}

GUID CLDAPSchema::GetHostGuid() const
{
    return m_storage ? m_storage->GetHostGuid() : GUID();
}

SchemaUsageMap CLDAPSchema::GetUsageStatistics() const
{
    return m_storage ? m_storage->GetUsageStatistics() : SchemaUsageMap();
}

void CLDAPSchema::AddClassUsage(const StringList& classes)
{
    if (!m_storage)
        return;
    // Each listed name is counted once per appearance, so a name listed twice gains two.
    m_storage->ChangeUsageStatistics([&](SchemaUsageMap& usage) {
        for (const std::string& name : classes)
            ++usage[name];
    });
}

// ---- CLDAPSchema: queries ----

bool CLDAPSchema::IsBinaryAttribute(const std::string& name) const
{
    const SyntaxInfo* syntax = GetAttributeSyntaxInfo(name);
    // An unknown attribute or unknown syntax gives false, so the value is treated as text.
    return syntax && !syntax->IsHumanReadable();
}

const SyntaxInfo* CLDAPSchema::GetAttributeSyntaxInfo(const std::string& name) const
{
    // One snapshot is held across both the name lookup and the walk along superiors.
    std::shared_ptr<const CSchemaContent> c = GetContent();
    const SchemaAttributeType* type = c->FindAttributeType(name);
    return type ? FindSyntaxInfo(c->GetEffectiveSyntax(*type)) : nullptr;
}

std::string CLDAPSchema::GetAttributeSyntaxName(const std::string& name) const
{
    const SyntaxInfo* syntax = GetAttributeSyntaxInfo(name);
    return syntax ? syntax->GetName() : std::string();
}

std::string CLDAPSchema::GetAttributeSyntax(const std::string& name) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    const SchemaAttributeType* type = c->FindAttributeType(name);
    return type ? c->GetEffectiveSyntax(*type) : std::string();
}

int CLDAPSchema::GetAttributeUsage(const std::string& name) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    const SchemaAttributeType* type = c->FindAttributeType(name);
    // The -1 tells an unknown attribute apart from any usage the record holds.
    return type ? type->GetUsage() : -1;
}

bool CLDAPSchema::HasEqualityMatch(const std::string& name) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    const SchemaAttributeType* type = c->FindAttributeType(name);
    // An unknown attribute counts as having an equality match.
    return !type || !c->GetEffectiveEquality(*type).empty();
}

bool CLDAPSchema::QueryAttributeProperty(const std::string& name, int property) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    const SchemaAttributeType* type = c->FindAttributeType(name);
    switch (property) {
    // For an unknown attribute every property is false, except that it is user-modifiable.
    case kAttributeObsolete: return type && type->IsObsolete();
    case kAttributeSingleValue: return type && type->IsSingleValue();
    case kAttributeCollective: return type && type->IsCollective();
    case kAttributeUserModifiable: return !type || type->IsUserModifiable();
    default: return false;
    }
}

bool CLDAPSchema::IsMustAttribute(const std::string& attribute, const StringList& classes) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    StringList must;
    for (const std::string& name : classes)
        if (const SchemaObjectClass* cls = c->FindObjectClass(name))
            must.Append(cls->GetMust());
    // Duplicates from classes that share MUST attributes are removed before the search.
    must.SortUnique();
    return must.Contains(attribute);
}

void CLDAPSchema::GetClassAttributes(const std::string& objectClass, StringList& out) const
{
    std::shared_ptr<const CSchemaContent> c = GetContent();
    if (const SchemaObjectClass* cls = c->FindObjectClass(objectClass)) {
        // Appends without clearing and without removing duplicates; MUST names come before MAY
        // names.
        out.Append(cls->GetMust());
        out.Append(cls->GetMay());
    }
}

void CLDAPSchema::GetAttributesOfClasses(const StringList& classes, StringList& out) const
{
    // Unlike GetClassAttributes, the output is cleared first and then sorted and made unique once,
    // after every class has been appended.
    out.Clear();
    for (const std::string& name : classes)
        GetClassAttributes(name, out);
    out.SortUnique();
}

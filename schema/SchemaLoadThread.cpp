/*
 * Runs one schema load for a host model on a worker thread. DoWork copies the model's content and
 * reads the root DSE through the base class's fetch calls. When the root DSE answers, it compares
 * timestamps and may fetch the subschema into the host storage; when it does not, it loads
 * definitions from the machine settings store instead. It then writes the outcome into the
 * storage's meta record, saves it, parses every stored definition into the copy with
 * PopulateSchema, and publishes content and state together. OnError and OnFinish turn failures and
 * stops into the fetch-failed state, and the finish calls the shell's refresh hook, which is held
 * behind a mutex.
 */
#include "schema/SchemaLoadThread.h"

#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "ids/StringIds.h"
#include "ldap/LDAPException.h"
#include "base/Utf8.h"
#include "base/NoCase.h"
#include "platform/StringResource.h"
#include "platform/RegistryKey.h"
#include "base/LogStream.h"
#include "ldap/FormatLDAPError.h"

using namespace arbldap;

namespace {

// The root DSE reads' filter, as the shell's all-entries filter has it.
const char* const kAllEntriesFilter = "(objectclass=*)";
// Filter for the base read of the subschema entry; FetchEntryIfPresent pairs it with the DN that
// the root DSE named.
const char* const kSubschemaFilter = "(objectClass=subschema)";
// Root key of the settings store; ReadRegistryDefinitions appends one attribute name and a
// backslash to it, giving one subkey per kind.
const wchar_t* const kDefaultSchemaKey = L"Software\\Vellumar\\Arbolite\\DefaultSchema\\";

// Set in seconds on the job's own options in the constructor, so it bounds every read the job
// makes.
constexpr int kTimeLimitSeconds = 600;

// LDAP result codes that the reads treat as "no entry" rather than as an error; 9 is accepted only
// by ReadRootDSE.
constexpr int kNoSuchObject = 32;
constexpr int kPartialResults = 9;

// The subschema attribute of each kind, in the order the job fetches them.
struct KindInfo {
    SchemaElementKind kind;
    const char* attribute;
};
// LoadRegistryDefinitions walks the kinds in this same order, and the attribute names double as
// the names of the settings subkeys.
const KindInfo kFetchOrder[] = {
    {SchemaElementKind::AttributeType, "attributeTypes"}, {SchemaElementKind::ObjectClass, "objectClasses"},
    {SchemaElementKind::MatchingRule, "matchingRules"},   {SchemaElementKind::MatchingRuleUse, "matchingRuleUse"},
    {SchemaElementKind::Syntax, "ldapSyntaxes"},
};

// Syntaxes first: the attribute types' descriptions may come from them.
struct SummaryInfo {
    SchemaElementKind kind;
    const char* header;
};
// Each header starts the summary line that PopulateSchema logs for its kind.
const SummaryInfo kPopulateOrder[] = {
    {SchemaElementKind::Syntax, "   LDAP Syntaxes:"},
    {SchemaElementKind::AttributeType, "   AttributeTypes:"},
    {SchemaElementKind::ObjectClass, "   LDAPObjectClasses:"},
    {SchemaElementKind::MatchingRule, "   MatchingRules:"},
    {SchemaElementKind::MatchingRuleUse, "   MatchingRulesUse:"},
};

// Shared by SetRefreshSelectedServerInfo, which writes the hook, and RefreshSelectedServerInfo,
// which reads it from worker threads.
std::mutex& RefreshLock()
{
    // A function-local static is built on first use, so the lock exists whatever order static
    // initialisation runs in.
    static std::mutex lock;
    return lock;
}

std::function<void()>& RefreshHook()
{
    static std::function<void()> hook;
    return hook;
}

// ASCII-only fold. The result is true only when both strings end at the same index, so "abc"
// against "ab" is false, while "OpenLDAProotDSE" equals "openldaprootdse".
bool EqualNoCase(const std::string& a, const char* b)
{
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// With wanted "", only an exactly empty value matches; DetectServerKind relies on this for its
// last rule.
bool HasValueNoCase(const StringList& values, const char* wanted)
{
    for (const std::string& v : values)
        if (EqualNoCase(v, wanted))
            return true;
    return false;
}

// Lets PopulateSchema measure what AddDefinitions really added, as the size after the call minus
// the size before it.
size_t ElementCount(const CSchemaContent& content, SchemaElementKind kind)
{
    switch (kind) {
    case SchemaElementKind::Syntax: return content.GetSyntaxes().size();
    case SchemaElementKind::AttributeType: return content.GetAttributeTypes().size();
    case SchemaElementKind::ObjectClass: return content.GetObjectClasses().size();
    case SchemaElementKind::MatchingRule: return content.GetMatchingRules().size();
    case SchemaElementKind::MatchingRuleUse: return content.GetMatchingRuleUses().size();
    }
    // Reached only for a kind value outside the enumerators.
    return 0;
}

// A resource text as one log line; nothing when the text is missing.
void LogString(unsigned id)
{
    std::string text;
    if (LoadStringResource(id, text))
        LogLine(text);
}

// The load result is ignored, so a missing text gives whatever text holds after the call, which
// starts out empty.
std::string ResourceText(unsigned id)
{
    std::string text;
    LoadStringResource(id, text);
    return text;
}

StringList Names(std::initializer_list<const char*> names)
{
    StringList list;
    for (const char* n : names)
        list.Add(n);
    return list;
}

} // namespace

// Sets no referral chasing on the member options and hands the base a pointer to them. The member
// lives as long as the job, so that pointer stays valid for every read.
CSchemaLoadThread::CSchemaLoadThread(LDAPConnection* connection, RefPtr<CLDAPSchema> schema,
                                     RefPtr<ISchemaHostStorage> storage)
    : m_schema(std::move(schema)), m_storage(std::move(storage))
{
    m_options.SetTimeLimit(kTimeLimitSeconds);
    m_options.SetChaseReferrals(false);
    SetConnection(LDAPConnectionPtr(connection));
    SetOptions(&m_options);
}

// The references go with the members; the connection with the base.
CSchemaLoadThread::~CSchemaLoadThread() = default;

// With a missing model or storage the job returns at once and changes nothing; OnFinish then turns
// a state still at fetch-in-progress into fetch failed.
void CSchemaLoadThread::DoWork()
{
    if (!m_schema || !m_storage)
        return;
    // All parsing happens on this private copy, so the model keeps serving its old content until
    // Publish.
    m_content = m_schema->CopyContent();

    int state;
    // kSchemaLoaded is set both when the subschema was fetched and when the stored definitions
    // were judged unchanged.
    if (ReadRootDSE()) {
        DetectServerKind();
        ReadSubschemaTimestamp();
        if (NeedsSchemaFetch()) {
            LogString(ids::kStrFetchingSchema);
            FetchSubschema();
        } else {
            LogString(ids::kStrSchemaUnchanged);
        }
        state = kSchemaLoaded;
    } else {
        LogString(ids::kStrRootDSEUnreadable);
        // Each kind's definitions are replaced by what the settings store yields, empty lists
        // included.
        LoadRegistryDefinitions();
        state = kSchemaDefaultUsed;
    }
    // Runs before the parse, so the meta record is saved even when the parse is stopped
    // afterwards.
    UpdateSchemaMetaInformation(state);
    // A stopped parse publishes nothing: the model keeps the content it had.
    if (!PopulateSchema(*m_content, *m_storage, [this] { return IsStopRequested(); }))
        ThrowIfBreak();
    // Content and state together: no reader sees the state before the maps.
    m_schema->Publish(std::move(m_content), state);
}

// Sets fetch failed only when a model is held; the formatted error goes to the log either way.
void CSchemaLoadThread::OnError(LDAPException error)
{
    if (m_schema)
        m_schema->SetLoadState(kSchemaFetchFailed);
    LogLine(FormatLDAPError(error));
}

// The argument is ignored and every code gives false.
bool CSchemaLoadThread::CheckResult(int)
{
    return false;
}

// A cancelled job skips the redraw; otherwise the shell's hook runs on this worker thread.
void CSchemaLoadThread::OnFinish()
{
    if (!m_schema)
        return;
    // A published load ends at loaded or default-used, and an LDAP error has already set fetch
    // failed, so only a run that never set a state changes here.
    if (m_schema->GetLoadState() == kSchemaFetchInProgress)
        m_schema->SetLoadState(kSchemaFetchFailed);
    if (!IsCancelled())
        RefreshSelectedServerInfo();
}

// Result 32 becomes false, just like a read that returned nothing; any other LDAP error is
// rethrown to the caller.
bool CSchemaLoadThread::FetchEntryIfPresent(const std::string& dn, const std::string& filter,
                                            const StringList& attributes)
{
    try {
        return FetchAttributeValues(dn, filter, attributes);
    } catch (const LDAPException& e) {
        if (e.GetResultCode() == kNoSuchObject)
            return false;
        throw;
    }
}

// Base read of the empty DN. It gives false when the read returns nothing, fails with 32 or 9, or
// yields no subschemaSubentry; the other four lists are filled in place and may stay empty.
bool CSchemaLoadThread::ReadRootDSE()
{
    try {
        if (!FetchAttributeValues("", kAllEntriesFilter,
                                  Names({"subschemaSubentry", "supportedControl", "supportedExtension",
                                         "supportedSASLMechanisms", "namingContexts"})))
            return false;
    } catch (const LDAPException& e) {
        if (e.GetResultCode() == kNoSuchObject || e.GetResultCode() == kPartialResults)
            return false;
        throw;
    }
    StringList values;
    if (!GetFetchedValues("subschemaSubentry", values))
        return false;
    SchemaRootInfo& root = m_content->RootInfo();
    // Only the first value is kept when the server lists several.
    root.subschemaDN = *values.begin();
    GetFetchedValues("supportedControl", root.supportedControls);
    GetFetchedValues("supportedExtension", root.supportedExtensions);
    GetFetchedValues("supportedSASLMechanisms", root.saslMechanisms);
    GetFetchedValues("namingContexts", root.namingContexts);
    return true;
}

// A second root DSE read for the attributes the rules need. Its LDAP errors are not caught here
// and end the job, and the meta record is written only when the kind changes.
void CSchemaLoadThread::DetectServerKind()
{
    if (!FetchAttributeValues("", kAllEntriesFilter,
                              Names({"objectClass", "namingContexts", "netscapemdsuffix", "dsServiceName",
                                     "orcldirectoryversion", "ibmdirectoryversion"})))
        return;
    ServerKindClues clues;
    GetFetchedValues("objectClass", clues.objectClass);
    GetFetchedValues("namingContexts", clues.namingContexts);
    GetFetchedValues("netscapemdsuffix", clues.netscapemdsuffix);
    GetFetchedValues("dsServiceName", clues.dsServiceName);
    GetFetchedValues("orcldirectoryversion", clues.orcldirectoryversion);
    GetFetchedValues("ibmdirectoryversion", clues.ibmdirectoryversion);
    int current = static_cast<int>(m_storage->GetMetaRecord().serverKind);
    int kind = DetectServerKind(clues, current);
    if (kind != current)
        m_storage->ChangeMetaRecord([kind](SchemaMetaRecord& m) { m.serverKind = static_cast<uint32_t>(kind); });
}

// The first matching rule wins: kServerOpenLDAP2, kServerNetscape, kServerActiveDirectory,
// kServerOracle, kServerSecureWay, kServerExchange, then kServerNovell. For example, clues with
// both a dsServiceName and an "_ABViews_" context give kServerActiveDirectory.
int CSchemaLoadThread::DetectServerKind(const ServerKindClues& clues, int currentKind)
{
    if (HasValueNoCase(clues.objectClass, "OpenLDAProotDSE"))
        return kServerOpenLDAP2;
    if (HasValueNoCase(clues.namingContexts, "o=NetscapeRoot"))
        return kServerNetscape;
    if (!clues.netscapemdsuffix.IsEmpty())
        return kServerNetscape;
    if (!clues.dsServiceName.IsEmpty())
        return kServerActiveDirectory;
    if (!clues.orcldirectoryversion.IsEmpty())
        return kServerOracle;
    if (!clues.ibmdirectoryversion.IsEmpty())
        return kServerSecureWay;
    // Case-sensitive substring tests, unlike the exact no-case matches above.
    for (const std::string& context : clues.namingContexts)
        if (context.find("_ABViews_") != std::string::npos || context.find("Microsoft DMD") != std::string::npos)
            return kServerExchange;
    if (HasValueNoCase(clues.namingContexts, ""))
        return kServerNovell;
    return currentKind;
}

// Stays 0 when the entry is missing or has no stamp; NeedsSchemaFetch and
// UpdateSchemaMetaInformation read 0 as "no server stamp".
void CSchemaLoadThread::ReadSubschemaTimestamp()
{
    m_serverTimestamp = 0;
    if (!FetchEntryIfPresent(m_content->GetRootInfo().subschemaDN, kSubschemaFilter, Names({"modifyTimeStamp"})))
        return;
    StringList values;
    if (GetFetchedValues("modifyTimestamp", values))
        m_serverTimestamp = ParseTimestamp(*values.begin());
}

// Stops at the first non-digit, so "123Z" gives 123 and "Z" gives 0.
int64_t CSchemaLoadThread::ParseTimestamp(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        int digit = c - '0';
        // value*10+digit would pass INT64_MAX exactly when value > (INT64_MAX-digit)/10, so a
        // digit run too long to fit returns 0 instead of wrapping.
        if (value > (INT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

// Formats the local time as 14 digits and reuses ParseTimestamp, so the result compares as a
// number with stored stamps; it gives 0 when the local time or the formatting fails.
int64_t CSchemaLoadThread::CurrentTimeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local) == 0)
        return 0;
    return ParseTimestamp(text);
}

bool CSchemaLoadThread::NeedsSchemaFetch() const
{
    return NeedsSchemaFetch(m_serverTimestamp, m_storage->GetMetaRecord(), CurrentTimeStamp());
}

// Stored flags force a fetch. A server stamp decides by inequality alone, so an older stamp also
// fetches. Without a server stamp the local number must grow by more than kUnstampedRefreshAge:
// with stored 100, a now of 100+16777217 fetches and 100+16777216 does not.
bool CSchemaLoadThread::NeedsSchemaFetch(int64_t serverTimestamp, const SchemaMetaRecord& stored, int64_t now)
{
    // Kept definitions that stood in for an unreadable server are never
    // good once the server answers.
    if (stored.refreshNeeded || stored.defaultSchema)
        return true;
    if (serverTimestamp != 0)
        return serverTimestamp != stored.timestamp;
    // Stamps compared as numbers, not as times: a clock set back never fetches.
    if (now < stored.timestamp)
        return false;
    // The check above guarantees now >= stored.timestamp, so this unsigned difference is the true,
    // non-negative gap.
    return static_cast<uint64_t>(now) - static_cast<uint64_t>(stored.timestamp) >
           static_cast<uint64_t>(kUnstampedRefreshAge);
}

// One base read covers all five attributes. When the entry is missing, the storage is left
// untouched and the flag keeps the refresh due. Otherwise every kind is replaced and marked
// changed, and an attribute without values leaves its fresh list empty.
void CSchemaLoadThread::FetchSubschema()
{
    StringList attributes;
    for (const KindInfo& k : kFetchOrder)
        attributes.Add(k.attribute);
    m_subschemaMissing = !FetchEntryIfPresent(m_content->GetRootInfo().subschemaDN, kSubschemaFilter, attributes);
    if (m_subschemaMissing)
        return;
    for (const KindInfo& k : kFetchOrder) {
        StringList values;
        GetFetchedValues(k.attribute, values);
        m_storage->SetDefinitions(k.kind, values, true);
    }
}

// True when any kind's read failed; every kind is stored all the same.
bool CSchemaLoadThread::LoadRegistryDefinitions()
{
    bool failed = false;
    for (const KindInfo& k : kFetchOrder) {
        StringList list;
        failed |= ReadRegistryDefinitions(k.attribute, list);
        // Not marked changed: a known host keeps its stored server definitions.
        m_storage->SetDefinitions(k.kind, list, false);
    }
    return failed;
}

// Reads the subkey named after the kind under the DefaultSchema root. Each value's text becomes
// one UTF-8 definition, in the order ReadValueNames returns them, and values that cannot be read
// are skipped but make the result true.
bool CSchemaLoadThread::ReadRegistryDefinitions(const std::string& name, StringList& list)
{
    list.Clear();
    platform::RegistryKey key(platform::RegRoot::LocalMachine, true);
    if (!key.Open(kDefaultSchemaKey + Utf8ToWideString(name) + L"\\"))
        return true;
    std::vector<std::wstring> names;
    if (!key.ReadValueNames(names))
        return true;
    bool failed = false;
    for (const std::wstring& valueName : names) {
        std::wstring text;
        if (!key.Read(valueName, text)) {
            failed = true;
            continue;
        }
        list.Add(WideToUtf8Text(text));
    }
    return failed;
}

void CSchemaLoadThread::UpdateSchemaMetaInformation(int loadState)
{
    // The server stamp wins, so the next run compares like with like; without it, the local stamp
    // is the base that the unstamped age test measures from.
    int64_t stamp = m_serverTimestamp != 0 ? m_serverTimestamp : CurrentTimeStamp();
    bool stillDue = m_subschemaMissing;
    m_storage->ChangeMetaRecord([&](SchemaMetaRecord& m) {
        m.timestamp = stamp;
        // DoWork passes loaded or default-used, so this flag is set only after the settings-store
        // fallback, and it forces a fetch once the server answers.
        m.defaultSchema = loadState == kSchemaFetchFailed || loadState == kSchemaDefaultUsed ? 1 : 0;
        // A missing subschema entry keeps refreshNeeded set, so the next run fetches whatever the
        // timestamps say.
        m.refreshNeeded = stillDue ? 1 : 0;
    });
    // A failed save costs a fetch in the next run, nothing more.
    if (m_storage->SaveInPlaceUnlessStopped([this] { return IsStopRequested(); }) == E_ABORT)
        ThrowIfBreak();
}

// For each kind it parses the stored list, checks for a stop, then logs read = list size, failed =
// refused, and duplicates = stored minus growth. For example, 10 definitions with 1 refused, 9
// stored and a growth of 7 log 10, 1 and 2.
bool CSchemaLoadThread::PopulateSchema(CSchemaContent& content, const ISchemaHostStorage& storage,
                                       const std::function<bool()>& stopAsked)
{
    const std::string read = ResourceText(ids::kStrSchemaRead);
    const std::string failed = ResourceText(ids::kStrSchemaReadFailed);
    const std::string duplicates = ResourceText(ids::kStrSchemaDuplicates);
    for (const SummaryInfo& k : kPopulateOrder) {
        StringList definitions = storage.GetDefinitions(k.kind);
        size_t before = ElementCount(content, k.kind);
        size_t refused = 0;
        size_t stored = content.AddDefinitions(k.kind, definitions, &refused, stopAsked);
        // Checked once per kind after its parse; the caller then publishes nothing.
        if (stopAsked && stopAsked())
            return false;
        // Measured as growth of the kind's count, so an entry that replaced an existing OID is not
        // counted as added.
        size_t added = ElementCount(content, k.kind) - before;
        LogLine(std::string(k.header) + read + std::to_string(definitions.GetCount()) + failed +
                std::to_string(refused) + duplicates + std::to_string(stored - added));
    }
    return true;
}

CLDAPSchema::LoadJobStarter SchemaLoadJobStarter()
{
    return
        [](const RefPtr<CLDAPSchema>& schema, const RefPtr<ISchemaHostStorage>& storage, LDAPConnection* connection) {
            // Every start builds a new job holding its own references to the model, the storage
            // and the connection.
            auto job = std::make_shared<CSchemaLoadThread>(connection, schema, storage);
            // A thread that cannot be made has run the job's finish: fetch failed.
            job->CreateThread();
        };
}

void InstallSchemaLoadJobStarter()
{
    CLDAPSchema::SetLoadJobStarter(SchemaLoadJobStarter());
}

// Replaces the hook under the lock; an empty function clears it.
void SetRefreshSelectedServerInfo(std::function<void()> refresh)
{
    std::lock_guard<std::mutex> g(RefreshLock());
    RefreshHook() = std::move(refresh);
}

// Copies the hook under the lock and calls the copy outside it, so a hook that itself calls
// SetRefreshSelectedServerInfo cannot deadlock, and a concurrent set cannot destroy the function
// while it runs.
void RefreshSelectedServerInfo()
{
    std::function<void()> refresh;
    {
        std::lock_guard<std::mutex> g(RefreshLock());
        refresh = RefreshHook();
    }
    if (refresh)
        refresh();
}

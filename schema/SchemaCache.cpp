/*
 * Keeps one schema model per LDAP host for the run, and persists host records in a compound file
 * whose root holds two streams and one sub-storage per stored host. GetSchemaForHost resolves the
 * host outside the lock. Under the cache lock it looks the candidate up in the file's host list,
 * then in the run-only list, and makes a model backed by a file sub-storage or by memory. After
 * the lock is left it starts or retries loading. The persistent-storage methods move m_state
 * between uninitialised, normal, no-scribble and hands-off. Wherever this file takes the shared
 * file lock it already holds the cache lock, and a process-wide holder keeps the run's cache until
 * CloseSchemaCacheFile drops it.
 */
#include "platform/GuidGen.h"
#include "schema/SchemaCache.h"

#include <set>
#include <utility>

#include "ldap/LDAPConnection.h"
#include "base/NoCase.h"
#include "platform/Folders.h"

using namespace arbldap;

// {7e59d6cd-b394-419f-9cfc-48a91643f594}
const CLSID CSchemaCache::kClassId = {0x7e59d6cdu, 0xb394u, 0x419fu, {0x9c, 0xfc, 0x48, 0xa9, 0x16, 0x43, 0xf5, 0x94}};
// Tidy keeps root streams by these names, compared without regard to case.
const char* const CSchemaCache::kMetaInfoStream = "SchemaCacheMetaInfo";
const char* const CSchemaCache::kHostsStream = "HostsInformation";

namespace {

// Read-write with exclusive sharing, so a file another process holds fails to open and is never
// shared or replaced.
constexpr uint32_t kFileMode = platform::STGM_READWRITE | platform::STGM_SHARE_EXCLUSIVE;
// STGM_CREATE replaces an element of the same name; used for new root streams and host
// sub-storages.
constexpr uint32_t kCreateMode = platform::STGM_CREATE | platform::STGM_SHARE_EXCLUSIVE | platform::STGM_READWRITE;
// Without STGM_CREATE the open fails when the element is missing, which is what sends
// StorageForRecord on to make one anew.
constexpr uint32_t kOpenMode = platform::STGM_SHARE_EXCLUSIVE | platform::STGM_READWRITE;
// Appended to the per-user data folder by GetSchemaCacheFilePath.
const char kCacheFileName[] = "schemacache.dat";

// Case-insensitive comparison, matching the NoCaseLess set that Tidy builds from sub-storage
// names.
bool SameName(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str()) == 0;
}

// Returns the first record with the same ports and host identity, with the GUID ignored. The
// pointer points into records, so any push_back to that vector invalidates it; callers use it only
// under the cache lock.
SchemaHostRecord* FindRecord(std::vector<SchemaHostRecord>& records, const SchemaHostRecord& candidate)
{
    for (SchemaHostRecord& r : records)
        if (r.Matches(candidate, false))
            return &r;
    return nullptr;
}

} // namespace

// ---- life ----

RefPtr<CSchemaCache> CSchemaCache::Create(CHostResolutionCache* hosts)
{
    // A null resolver falls back to the run's cache; the reference is stored, so a supplied one
    // must outlive this cache.
    return RefPtr<CSchemaCache>(new CSchemaCache(hosts ? *hosts : CHostResolutionCache::ForRun()));
}

// The file lock sits behind a shared_ptr so that every CSchemaStorage made here holds the same
// mutex and keeps it alive.
CSchemaCache::CSchemaCache(CHostResolutionCache& hosts)
    : m_hostNames(hosts),
      m_fileLock(std::make_shared<std::mutex>()),
      m_metaInfo(CSchemaCacheMetaInfo::Create()),
      m_hosts(CHostsInformation::Create())
{
}

CSchemaCache::~CSchemaCache()
{
    // The models go first. A model somebody still holds outlives the cache,
    // so its storage is saved here too: a refresh request or new use counts
    // must not wait for a release that may come after the file is closed.
    auto releaseModels = [](std::vector<SchemaHostRecord>& records) {
        for (SchemaHostRecord& r : records) {
            if (!r.schema)
                continue;
            if (ISchemaHostStorage* storage = r.schema->GetStorage())
                storage->SaveInPlace();
            r.schema.reset();
        }
    };
    // Stored records first, then the run-only ones; either way each model is dropped after its
    // storage has been saved in place.
    std::vector<SchemaHostRecord>& stored = m_hosts->Hosts();
    releaseModels(stored);
    releaseModels(m_runOnlyHosts);

    std::lock_guard<std::mutex> g(m_lock);
    // SaveLocked(nullptr, true) rewrites both root streams from offset zero; after a Save without
    // SaveCompleted, or after HandsOffStorage, the streams are left alone.
    if (m_state == kStorageNormal)
        SaveLocked(nullptr, true);
    if (m_storage) {
        std::lock_guard<std::mutex> file(*m_fileLock);
        // Taken under the file lock because host storages write through the same root with that
        // lock.
        m_storage->Commit(platform::STGC_DEFAULT);
    }
    // Streams are closed before the root storage they belong to is released.
    for (platform::CStream& s : m_streams)
        s.Close();
    m_storage.reset();
}

HRESULT CSchemaCache::QueryInterface(const IID& iid, void** object)
{
    // Both interfaces resolve to the IPersistStorage base, so one pointer identity serves IUnknown
    // too.
    return QueryInterfaceTable({{IID_IUnknown, static_cast<IPersistStorage*>(this)},
                                {IID_IPersistStorage, static_cast<IPersistStorage*>(this)}},
                               iid, object);
}

HRESULT CSchemaCache::GetClassID(CLSID* classId)
{
    if (!classId)
        return E_POINTER;
    *classId = kClassId;
    return S_OK;
}

int CSchemaCache::GetState() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_state;
}

bool CSchemaCache::HasFile() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_storage != nullptr;
}

std::vector<SchemaHostRecord> CSchemaCache::GetHostRecords() const
{
    // Returns a copy taken under the lock, so callers can read it while other threads add hosts;
    // each copy also holds a reference to its record's model.
    std::lock_guard<std::mutex> g(m_lock);
    return m_hosts->Hosts();
}

std::vector<SchemaHostRecord> CSchemaCache::GetRunOnlyHostRecords() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_runOnlyHosts;
}

// ---- the file ----

void CSchemaCache::ResetContent()
{
    // Precondition: cache lock held. Returns the cache to a fresh state without a file and with
    // empty meta info and host list; m_runOnlyHosts is kept.
    for (platform::CStream& s : m_streams)
        s.Close();
    m_storage.reset();
    m_metaInfo = CSchemaCacheMetaInfo::Create();
    m_hosts = CHostsInformation::Create();
    m_initialized = false;
    m_state = kStorageUninitialized;
    m_dirty = true;
}

bool CSchemaCache::AttachFile(const std::string& path)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Only a fresh cache attaches. After HandsOffStorage m_storage is null but m_initialized stays
    // true, so this still returns false.
    if (m_storage || m_initialized)
        return false;

    auto root = std::make_shared<platform::CStorage>();
    // Made when missing and replaced when it is not a store, never while
    // another holder has it: a file that is locked or cannot be read may be
    // another instance's, and stays as it is.
    if (FAILED(platform::CStorage::OpenOrReplaceFile(path, kFileMode, *root)))
        return false;
    // A successful load is followed by Tidy, which prunes records and orphaned sub-storages.
    if (SUCCEEDED(LoadLocked(root))) {
        Tidy();
        return true;
    }
    // A new file, or root streams that do not read, which would make every
    // host new in every run, each with another sub-storage: an empty cache,
    // made in the file as it is open.
    ResetContent();
    // ResetContent also discards objects a failed LoadLocked may have partly filled and puts the
    // state back to uninitialised, as InitNewLocked requires. EmptyFile then clears the root
    // before both streams are made again.
    if (FAILED(EmptyFile(*root)) || FAILED(InitNewLocked(root))) {
        // On failure the cache stays without a file; the local root is released when it goes out
        // of scope.
        ResetContent();
        return false;
    }
    std::lock_guard<std::mutex> file(*m_fileLock);
    // The commit puts the new, empty cache on disk at once.
    root->Commit(platform::STGC_DEFAULT);
    return true;
}

HRESULT CSchemaCache::EmptyFile(platform::CStorage& root)
{
    std::lock_guard<std::mutex> file(*m_fileLock);
    std::vector<platform::StorageElementInfo> elements;
    // Elements are listed first and destroyed afterwards, so the enumeration never sees a root it
    // is changing; the first failure stops the loop and is returned.
    HRESULT hr = root.EnumElements(elements);
    for (size_t i = 0; SUCCEEDED(hr) && i < elements.size(); ++i)
        hr = root.DestroyElement(elements[i].name);
    return hr;
}

void CSchemaCache::Tidy()
{
    // Precondition: a loaded file, so m_storage and m_streams are open. Example: records with
    // GUIDs A, B, A keep A and B; the second A is dropped, and so is any record with GUID_NULL or
    // without an address.
    std::vector<SchemaHostRecord>& hosts = m_hosts->Hosts();
    std::vector<SchemaHostRecord> kept;
    std::set<GUID> guids;
    for (SchemaHostRecord& r : hosts) {
        // Without an address a record is never met again; a GUID met twice
        // would have two storage objects write one sub-storage.
        if (!r.identity.HasAddress() || r.guid == GUID() || !guids.insert(r.guid).second)
            continue;
        kept.push_back(std::move(r));
    }
    bool dropped = kept.size() != hosts.size();
    hosts.swap(kept);

    // Names compared without case, so a sub-storage whose hex name differs only in case is still
    // kept.
    std::set<std::string, NoCaseLess> names;
    for (const SchemaHostRecord& r : hosts)
        names.insert(SchemaHostStorageName(r.guid));
    std::lock_guard<std::mutex> file(*m_fileLock);
    std::vector<platform::StorageElementInfo> elements;
    if (SUCCEEDED(m_storage->EnumElements(elements))) {
        for (const platform::StorageElementInfo& e : elements) {
            bool rootStream = e.type == platform::STGTY_STREAM &&
                              (SameName(e.name, kMetaInfoStream) || SameName(e.name, kHostsStream));
            bool hostStorage = e.type == platform::STGTY_STORAGE && names.count(e.name);
            // Left behind by records dropped here or by a run that ended early.
            if (!rootStream && !hostStorage)
                m_storage->DestroyElement(e.name);
        }
    }
    // The host list is rewritten only when a record was dropped, from the stream's start, with the
    // dirty flag cleared.
    if (dropped) {
        m_streams[1].Seek(0, platform::STREAM_SEEK_SET, nullptr);
        m_hosts->Save(&m_streams[1], true);
    }
}

HRESULT CSchemaCache::WriteHostsNow()
{
    // Precondition: cache lock held. E_FAIL without a file; otherwise the whole list is written at
    // once, so a host added now is on disk even if the run ends early.
    if (!m_streams[1].IsOpen())
        return E_FAIL;
    std::lock_guard<std::mutex> file(*m_fileLock);
    if (FAILED(m_streams[1].Seek(0, platform::STREAM_SEEK_SET, nullptr)))
        return E_FAIL;
    return m_hosts->Save(&m_streams[1], true);
}

// ---- host storages ----

HRESULT CSchemaCache::AddHostStorage(const GUID& guid, RefPtr<CSchemaStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    return AddHostStorageLocked(guid, storage);
}

HRESULT CSchemaCache::OpenHostStorage(const GUID& guid, RefPtr<CSchemaStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    return OpenHostStorageLocked(guid, storage);
}

HRESULT CSchemaCache::AddHostStorageLocked(const GUID& guid, RefPtr<CSchemaStorage>& storage)
{
    // GUID_NULL is refused because Tidy would drop such a record at the next load.
    if (guid == GUID())
        return E_FAIL;
    // storage receives the object before any check, so on failure the caller holds an
    // uninitialised one.
    storage = CSchemaStorage::Create(guid, m_fileLock);
    if (!m_storage)
        return E_FAIL;
    std::lock_guard<std::mutex> file(*m_fileLock);
    auto sub = std::make_shared<platform::CStorage>();
    // Replaces a sub-storage of that name, as a damaged one is.
    if (FAILED(m_storage->CreateStorage(SchemaHostStorageName(guid), kCreateMode, *sub)))
        return E_FAIL;
    // Any failure of InitNew is reported as E_FAIL.
    return FAILED(storage->InitNew(sub)) ? E_FAIL : S_OK;
}

HRESULT CSchemaCache::OpenHostStorageLocked(const GUID& guid, RefPtr<CSchemaStorage>& storage)
{
    // No GUID check here; the open mode fails for a missing sub-storage, and Load's own result is
    // returned unchanged.
    storage = CSchemaStorage::Create(guid, m_fileLock);
    if (!m_storage)
        return E_FAIL;
    auto sub = std::make_shared<platform::CStorage>();
    if (FAILED(m_storage->OpenStorage(SchemaHostStorageName(guid), kOpenMode, *sub)))
        return E_FAIL;
    return storage->Load(sub);
}

RefPtr<ISchemaHostStorage> CSchemaCache::StorageForRecord(const GUID& guid)
{
    // Precondition: cache lock held. Example: when the sub-storage is missing the open fails and
    // one is made in its place; when there is no file both fail and a memory storage is used.
    RefPtr<CSchemaStorage> storage;
    if (SUCCEEDED(OpenHostStorageLocked(guid, storage)))
        return storage;
    // Missing or damaged: made anew, so that the host is fetched and saved
    // again instead of being fetched and lost in every run.
    if (SUCCEEDED(AddHostStorageLocked(guid, storage)))
        return storage;
    return CMemorySchemaStorage::Create(guid);
}

// ---- models ----

RefPtr<CLDAPSchema> CSchemaCache::GetSchemaForHost(LDAPConnection* connection)
{
    // No connection gives an empty reference.
    if (!connection)
        return RefPtr<CLDAPSchema>();
    const LDAPOperationOptions* options = connection->GetOptions();
    // SSL when either the options ask for it or the connection already is.
    bool ssl = (options && options->GetUseSSL()) || connection->IsSSL();
    return GetSchemaForHost(connection->GetHost(), connection->GetPort(), ssl, connection);
}

RefPtr<CLDAPSchema> CSchemaCache::GetSchemaForHost(const std::string& host, int port, bool ssl,
                                                   LDAPConnection* connection)
{
    SchemaHostRecord candidate;
    // The given port fills the slot that ssl selects and the other slot gets its default; e.g. ssl
    // with port 3269 gives ldapPort kDefaultLDAPPort and sslPort 3269.
    candidate.ldapPort = ssl ? kDefaultLDAPPort : static_cast<uint32_t>(port);
    candidate.sslPort = ssl ? static_cast<uint32_t>(port) : kDefaultSSLPort;
    // Outside the lock: the first lookup of a host text blocks on the resolver.
    candidate.identity = CHostIdentity(host, m_hostNames);

    RefPtr<CLDAPSchema> schema;
    bool created = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The file's list is searched first, and a miss in both lists is the only way a record is
        // added, so a host never appears in both.
        SchemaHostRecord* found = FindRecord(m_hosts->Hosts(), candidate);
        bool stored = found != nullptr;
        if (!found)
            found = FindRecord(m_runOnlyHosts, candidate);
        if (found) {
            // Records loaded from the file have no model until first requested in this run.
            if (!found->schema) {
                RefPtr<ISchemaHostStorage> storage =
                    stored ? StorageForRecord(found->guid)
                           : RefPtr<ISchemaHostStorage>(CMemorySchemaStorage::Create(found->guid));
                found->schema = CLDAPSchema::CreateForHostDeferred(storage);
                created = true;
            }
            schema = found->schema;
        } else {
            // Each new record gets a fresh GUID, which also names its sub-storage.
            candidate.guid = platform::CreateGuid();
            RefPtr<CSchemaStorage> storage;
            // Only a host with an address can be met again in a later run.
            if (candidate.identity.HasAddress() && SUCCEEDED(AddHostStorageLocked(candidate.guid, storage))) {
                candidate.schema = CLDAPSchema::CreateForHostDeferred(storage);
                m_hosts->AddHost(candidate);
                // The result is ignored; the record stays in memory and is written again by the
                // destructor's save.
                WriteHostsNow();
            } else {
                candidate.schema = CLDAPSchema::CreateForHostDeferred(CMemorySchemaStorage::Create(candidate.guid));
                // Kept for the run only; later requests find it through FindRecord on
                // m_runOnlyHosts.
                m_runOnlyHosts.push_back(candidate);
            }
            schema = candidate.schema;
            created = true;
        }
    }
    // The starter runs code of its own (a worker thread, its registry): never under the cache lock.
    if (created)
        CLDAPSchema::StartLoading(schema, connection);
    else
        // A server that went away is read again once a node reconnects.
        CLDAPSchema::RetryFailedLoad(schema, connection);
    return schema;
}

// ---- the persistent storage object ----

HRESULT CSchemaCache::IsDirty()
{
    std::lock_guard<std::mutex> g(m_lock);
    // E_FAIL before InitNew or Load; otherwise S_OK when the cache itself or either stream object
    // is dirty.
    if (!m_initialized)
        return E_FAIL;
    return m_dirty || m_metaInfo->IsDirty() == S_OK || m_hosts->IsDirty() == S_OK ? S_OK : S_FALSE;
}

HRESULT CSchemaCache::InitNew(const std::shared_ptr<platform::CStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    return InitNewLocked(storage);
}

HRESULT CSchemaCache::InitNewLocked(const std::shared_ptr<platform::CStorage>& storage)
{
    if (!storage)
        return E_FAIL;
    if (m_initialized)
        return CO_E_ALREADYINITIALIZED;
    // Only an uninitialised cache is made new; ResetContent provides that after a failed load.
    if (m_state != kStorageUninitialized)
        return E_FAIL;
    std::lock_guard<std::mutex> file(*m_fileLock);
    platform::CStream streams[2];
    const char* names[2] = {kMetaInfoStream, kHostsStream};
    IPersistStream* objects[2] = {m_metaInfo.get(), m_hosts.get()};
    // Streams are made into locals and moved in only after both succeed. Each is sized from
    // GetSizeMax of its empty object (8 and 4 bytes), and ReadRest accepts those unwritten zeros
    // at the next load.
    for (int i = 0; i < 2; ++i) {
        uint64_t size = 0;
        if (FAILED(storage->CreateStream(names[i], kCreateMode, streams[i])))
            return E_FAIL;
        if (FAILED(objects[i]->GetSizeMax(&size)) || FAILED(streams[i].SetSize(size)))
            return E_FAIL;
    }
    for (int i = 0; i < 2; ++i)
        m_streams[i] = std::move(streams[i]);
    m_storage = storage;
    m_initialized = true;
    m_state = kStorageNormal;
    m_dirty = false;
    return S_OK;
}

HRESULT CSchemaCache::Load(const std::shared_ptr<platform::CStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    return LoadLocked(storage);
}

HRESULT CSchemaCache::LoadLocked(const std::shared_ptr<platform::CStorage>& storage)
{
    if (!storage)
        return E_FAIL;
    // Unlike InitNewLocked, no state check is made; only m_initialized blocks a second load.
    if (m_initialized)
        return CO_E_ALREADYINITIALIZED;
    std::lock_guard<std::mutex> file(*m_fileLock);
    platform::CStream streams[2];
    const char* names[2] = {kMetaInfoStream, kHostsStream};
    IPersistStream* objects[2] = {m_metaInfo.get(), m_hosts.get()};
    // All-or-nothing for the streams, but the meta info may already be loaded when the host list
    // fails, which AttachFile undoes with ResetContent.
    for (int i = 0; i < 2; ++i) {
        if (FAILED(storage->OpenStream(names[i], kOpenMode, streams[i])) || FAILED(objects[i]->Load(&streams[i])))
            return E_FAIL;
    }
    for (int i = 0; i < 2; ++i)
        m_streams[i] = std::move(streams[i]);
    m_storage = storage;
    m_initialized = true;
    m_state = kStorageNormal;
    m_dirty = false;
    return S_OK;
}

HRESULT CSchemaCache::Save(const std::shared_ptr<platform::CStorage>& storage, bool sameAsLoad)
{
    std::lock_guard<std::mutex> g(m_lock);
    return SaveLocked(storage, sameAsLoad);
}

HRESULT CSchemaCache::SaveLocked(const std::shared_ptr<platform::CStorage>& storage, bool sameAsLoad)
{
    // Only in the normal state; a second Save needs SaveCompleted first.
    if (m_state != kStorageNormal)
        return E_FAIL;
    if (!storage && !sameAsLoad)
        return E_FAIL;
    std::lock_guard<std::mutex> file(*m_fileLock);
    const char* names[2] = {kMetaInfoStream, kHostsStream};
    IPersistStream* objects[2] = {m_metaInfo.get(), m_hosts.get()};
    bool ok = true;
    // Both objects are tried even after the first fails, and the result is E_FAIL if either did.
    for (int i = 0; i < 2; ++i) {
        // In place means overwriting the open streams from offset zero; otherwise new streams are
        // created in the given storage and the dirty flags are kept.
        if (sameAsLoad) {
            if (FAILED(m_streams[i].Seek(0, platform::STREAM_SEEK_SET, nullptr)) ||
                FAILED(objects[i]->Save(&m_streams[i], true)))
                ok = false;
        } else {
            platform::CStream stream;
            if (FAILED(storage->CreateStream(names[i], kCreateMode, stream)) ||
                FAILED(objects[i]->Save(&stream, false)))
                ok = false;
        }
    }
    if (!ok)
        return E_FAIL;
    if (sameAsLoad)
        m_dirty = false;
    // No-scribble until SaveCompleted: the streams must not be written meanwhile.
    m_state = kStorageNoScribble;
    return S_OK;
}

HRESULT CSchemaCache::SaveCompleted(const std::shared_ptr<platform::CStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    // From no-scribble a null storage keeps the current streams; from hands-off a storage is
    // required, since HandsOffStorage closed the old ones.
    if (m_state != kStorageNoScribble && m_state != kStorageHandsOff)
        return E_FAIL;
    if (m_state == kStorageHandsOff && !storage)
        return E_FAIL;
    if (storage) {
        platform::CStream streams[2];
        const char* names[2] = {kMetaInfoStream, kHostsStream};
        // Both streams are opened into locals first, so a failure leaves the current ones in
        // place.
        for (int i = 0; i < 2; ++i)
            if (FAILED(storage->OpenStream(names[i], kOpenMode, streams[i])))
                return E_FAIL;
        for (int i = 0; i < 2; ++i)
            m_streams[i] = std::move(streams[i]);
        m_storage = storage;
    }
    m_state = kStorageNormal;
    return S_OK;
}

HRESULT CSchemaCache::HandsOffStorage()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state == kStorageUninitialized || m_state == kStorageHandsOff)
        return E_FAIL;
    // m_initialized stays true, so only SaveCompleted with a storage brings the cache back to the
    // normal state.
    for (platform::CStream& s : m_streams)
        s.Close();
    m_storage.reset();
    m_state = kStorageHandsOff;
    return S_OK;
}

// ---- the run's cache ----

namespace {

std::mutex& HolderLock()
{
    // A function-local static, made on first use, so it exists before any caller locks it.
    static std::mutex lock;
    return lock;
}

// Never destroyed: the cache is closed by CloseSchemaCacheFile, from the
// closer below at the latest, while the storage layer still stands.
RefPtr<CSchemaCache>& Holder()
{
    static RefPtr<CSchemaCache>* holder = new RefPtr<CSchemaCache>();
    return *holder;
}

// Its destructor empties the holder, which saves the cache through its last reference.
struct CacheCloser {
    ~CacheCloser() { CloseSchemaCacheFile(); }
};

} // namespace

std::string GetSchemaCacheFolder()
{
    return platform::GetUserDataFolder();
}

std::string GetSchemaCacheFilePath()
{
    // Relies on the folder ending with a separator.
    return GetSchemaCacheFolder() + kCacheFileName;
}

bool OpenSchemaCacheFile()
{
    return OpenSchemaCacheFileAt(GetSchemaCacheFilePath());
}

bool OpenSchemaCacheFileAt(const std::string& path, CHostResolutionCache* hosts)
{
    {
        std::lock_guard<std::mutex> g(HolderLock());
        if (Holder())
            return false;
    }
    RefPtr<CSchemaCache> cache = CSchemaCache::Create(hosts);
    // Attached outside the holder lock because opening and loading the file can take time.
    bool attached = cache->AttachFile(path);
    // Made after the storage layer's own statics, so destroyed before them:
    // the program's exit saves the cache while the file can still be written.
    static CacheCloser closer;
    {
        std::lock_guard<std::mutex> g(HolderLock());
        // Another thread may have filled the holder meanwhile, e.g. through GetSchemaCache; the
        // new cache is then released here, which saves and closes its file.
        if (Holder())
            return false;
        // Without a file the run still gets one model per host, kept in memory.
        Holder() = cache;
    }
    // False also when the holder now keeps a cache without a file.
    return attached;
}

void CloseSchemaCacheFile()
{
    RefPtr<CSchemaCache> cache;
    {
        std::lock_guard<std::mutex> g(HolderLock());
        // Moved out under the lock; the local's destructor then runs the cache's destructor.
        cache = std::move(Holder());
    }
    // Saved and closed here, with its last reference, outside the holder lock.
}

RefPtr<CSchemaCache> GetSchemaCache()
{
    std::lock_guard<std::mutex> g(HolderLock());
    // Made without a file when none was opened, so callers never receive null.
    if (!Holder())
        Holder() = CSchemaCache::Create();
    return Holder();
}

RefPtr<CLDAPSchema> GetBuiltInSchema()
{
    static std::mutex lock;
    static RefPtr<CLDAPSchema> builtIn;
    // A separate lock from the holder's; the built-in schema is made once and kept for the run.
    std::lock_guard<std::mutex> g(lock);
    if (!builtIn)
        builtIn = CLDAPSchema::CreateBuiltIn();
    return builtIn;
}

/*
 * Implements one host's schema storage: seven stream objects held in memory and the matching
 * streams opened in the host's sub-storage. Index 0 is the meta record, 1 to 5 are the definition
 * lists and 6 is the usage statistics. InitNew or Load opens the streams and moves the state from
 * uninitialised to normal, and Save writes them and moves it to no-scribble. SaveCompleted returns
 * to normal, optionally onto a new storage, while HandsOffStorage closes the streams until such a
 * SaveCompleted. Model-side getters and setters work on the in-memory objects under m_lock, and
 * every save takes the shared file lock before it.
 */
#include "schema/SchemaStorage.h"

#include <utility>

using namespace arbldap;

// {0b078d8e-ea8b-4463-9b05-cdf78e32997c}
const CLSID CSchemaStorage::kClassId = {
    0x0b078d8eu, 0xea8bu, 0x4463u, {0x9b, 0x05, 0xcd, 0xf7, 0x8e, 0x32, 0x99, 0x7c}};

// The position here is the stream index used by Object(): 0 meta, 1 to 5 the lists in m_lists
// order, 6 usage. Reordering the names changes which object reads which stream.
const char* const CSchemaStorage::kStreamNames[7] = {
    "SchemaMetaInformation",
    "objectClasses",
    "attributeTypes",
    "matchingRules",
    "mutchingRuleUses",
    "ldapSyntaxes",
    "objectClassesUsageStatistics",
};

namespace {

constexpr uint32_t kCreateMode = platform::STGM_CREATE | platform::STGM_SHARE_EXCLUSIVE | platform::STGM_READWRITE;
constexpr uint32_t kOpenMode = platform::STGM_SHARE_EXCLUSIVE | platform::STGM_READWRITE;

} // namespace

RefPtr<CSchemaStorage> CSchemaStorage::Create(const GUID& guid, std::shared_ptr<std::mutex> fileLock)
{
    // Save always locks *m_fileLock, so a storage without a shared lock gets a private mutex
    // rather than a null pointer.
    if (!fileLock)
        fileLock = std::make_shared<std::mutex>();
    return RefPtr<CSchemaStorage>(new CSchemaStorage(guid, std::move(fileLock)));
}

CSchemaStorage::CSchemaStorage(const GUID& guid, std::shared_ptr<std::mutex> fileLock)
    : m_guid(guid),
      m_fileLock(std::move(fileLock)),
      m_meta(CSchemaMetaInformation::Create()),
      m_usage(CUsageStatistics::Create())
{
    // Every list is created up front so Object() and List() never hand back null, even before
    // InitNew or Load.
    for (RefPtr<CStringListStream>& list : m_lists)
        list = CStringListStream::Create();
}

HRESULT CSchemaStorage::QueryInterface(const IID& iid, void** object)
{
    return QueryInterfaceTable({{IID_IUnknown, static_cast<ISchemaHostStorage*>(this)},
                                {IID_IPersistStorage, static_cast<IPersistStorage*>(this)}},
                               iid, object);
}

HRESULT CSchemaStorage::GetClassID(CLSID* classId)
{
    if (!classId)
        return E_POINTER;
    *classId = kClassId;
    return S_OK;
}

// Maps a stream index to its object: 3 gives m_lists[2], the matchingRules list, and 6 gives
// m_usage. The index must lie in 0 to kStreamCount-1.
CSchemaStreamObject* CSchemaStorage::Object(int index) const
{
    if (index == 0)
        return m_meta.get();
    if (index == kStreamCount - 1)
        return m_usage.get();
    return m_lists[index - 1].get();
}

CStringListStream* CSchemaStorage::List(SchemaElementKind kind) const
{
    switch (kind) {
    case SchemaElementKind::ObjectClass: return m_lists[0].get();
    case SchemaElementKind::AttributeType: return m_lists[1].get();
    case SchemaElementKind::MatchingRule: return m_lists[2].get();
    case SchemaElementKind::MatchingRuleUse: return m_lists[3].get();
    case SchemaElementKind::Syntax: return m_lists[4].get();
    }
    // A kind outside the switch falls back to the objectClasses list.
    return m_lists[0].get();
}

bool CSchemaStorage::AnyObjectDirty() const
{
    for (int i = 0; i < kStreamCount; ++i)
        if (Object(i)->IsDirty() == S_OK)
            return true;
    return false;
}

HRESULT CSchemaStorage::IsDirty()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_initialized)
        return E_FAIL;
    // m_dirty covers a storage that came from InitNew and has not yet been saved in place; the
    // object check covers model changes made since.
    return m_dirty || AnyObjectDirty() ? S_OK : S_FALSE;
}

int CSchemaStorage::GetState() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_state;
}

bool CSchemaStorage::IsInitialized() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_initialized;
}

HRESULT CSchemaStorage::InitNew(const std::shared_ptr<platform::CStorage>& storage)
{
    if (!storage)
        return E_FAIL;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_initialized)
        return CO_E_ALREADYINITIALIZED;
    if (m_state != kStorageUninitialized)
        return E_FAIL;
    // Streams go into a local array and reach m_streams only after all seven are created and
    // sized, so a failure leaves the members as they were.
    platform::CStream streams[kStreamCount];
    for (int i = 0; i < kStreamCount; ++i) {
        uint64_t size = 0;
        if (FAILED(storage->CreateStream(kStreamNames[i], kCreateMode, streams[i])))
            return E_FAIL;
        if (FAILED(Object(i)->GetSizeMax(&size)) || FAILED(streams[i].SetSize(size)))
            return E_FAIL;
    }
    for (int i = 0; i < kStreamCount; ++i)
        m_streams[i] = std::move(streams[i]);
    m_storage = storage;
    m_initialized = true;
    m_state = kStorageNormal;
    // Reports dirty until a successful in-place save, even when no object has changed.
    m_dirty = true;
    return S_OK;
}

HRESULT CSchemaStorage::Load(const std::shared_ptr<platform::CStorage>& storage)
{
    if (!storage)
        return E_FAIL;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_initialized)
        return CO_E_ALREADYINITIALIZED;
    platform::CStream streams[kStreamCount];
    for (int i = 0; i < kStreamCount; ++i) {
        if (FAILED(storage->OpenStream(kStreamNames[i], kOpenMode, streams[i])) ||
            FAILED(Object(i)->Load(&streams[i]))) {
            // Nothing half-read stays behind: the objects start over as new ones.
            m_meta = CSchemaMetaInformation::Create();
            for (RefPtr<CStringListStream>& list : m_lists)
                list = CStringListStream::Create();
            m_usage = CUsageStatistics::Create();
            return E_FAIL;
        }
    }
    for (int i = 0; i < kStreamCount; ++i)
        m_streams[i] = std::move(streams[i]);
    m_storage = storage;
    m_initialized = true;
    m_state = kStorageNormal;
    // Freshly read objects match the file, so nothing needs saving yet.
    m_dirty = false;
    return S_OK;
}

HRESULT CSchemaStorage::OpenStreams(platform::CStorage& storage, platform::CStream (&streams)[kStreamCount]) const
{
    for (int i = 0; i < kStreamCount; ++i)
        if (FAILED(storage.OpenStream(kStreamNames[i], kOpenMode, streams[i])))
            return E_FAIL;
    return S_OK;
}

HRESULT CSchemaStorage::SaveLocked(const std::shared_ptr<platform::CStorage>& storage, bool sameAsLoad,
                                   const std::function<bool()>& stopAsked)
{
    // Only the normal and no-scribble states allow a save; uninitialised and hands-off fail.
    if (m_state != kStorageNormal && m_state != kStorageNoScribble)
        return E_FAIL;
    if (!storage && !sameAsLoad)
        return E_FAIL;
    bool ok = true;
    if (sameAsLoad) {
        bool definitionsWritten = false;
        // Each stream commits on its own: the meta record (stream 0), which
        // says the definitions are current, goes last and only after they
        // are all written, so a crash between commits leaves a refresh due.
        for (int k = 1; k <= kStreamCount; ++k) {
            // k runs from 1 to 7, so i takes 1, 2, 3, 4, 5, 6 and then 0, putting the meta record
            // last. Any earlier failure clears ok and skips the meta write.
            const int i = k % kStreamCount;
            if (i == 0 && !ok)
                break;
            CSchemaStreamObject* object = Object(i);
            // Unchanged objects are skipped, the meta record included, so an in-place save
            // rewrites only what changed.
            if (object->IsDirty() != S_OK)
                continue;
            // The meta record is as quick to write as a refresh due would be.
            if (i != 0 && stopAsked && stopAsked()) {
                if (definitionsWritten)
                    StoreRefreshDue();
                return E_ABORT;
            }
            // Only the five definition lists count; writing the usage statistics alone does not
            // call for a refresh.
            definitionsWritten |= i != 0 && i != kStreamCount - 1;
            // From the start; a stream is never cut, bytes after the content are not read.
            if (FAILED(m_streams[i].Seek(0, platform::STREAM_SEEK_SET, nullptr)) ||
                FAILED(object->Save(&m_streams[i], true)))
                ok = false;
        }
        // m_dirty clears only when every changed stream was written; a failed save keeps it set.
        if (ok)
            m_dirty = false;
    } else {
        // A save into another storage writes every object, changed or not, into new streams there,
        // and leaves m_dirty and m_streams as they are. Only the in-place path passes true to the
        // objects' Save.
        for (int i = 0; i < kStreamCount; ++i) {
            platform::CStream stream;
            if (FAILED(storage->CreateStream(kStreamNames[i], kCreateMode, stream)) ||
                FAILED(Object(i)->Save(&stream, false)))
                ok = false;
        }
    }
    if (!ok)
        return E_FAIL;
    // No-scribble lasts until SaveCompleted; another Save is still accepted in this state.
    m_state = kStorageNoScribble;
    return S_OK;
}

void CSchemaStorage::StoreRefreshDue()
{
    // A separate object carries the flagged copy, so m_meta keeps its own record and changed mark,
    // and a later complete save still writes the real record.
    RefPtr<CSchemaMetaInformation> due = CSchemaMetaInformation::Create();
    due->GetRecord() = m_meta->GetRecord();
    due->GetRecord().refreshNeeded = 1;
    // One small stream: it commits whole, or the old record stays.
    if (SUCCEEDED(m_streams[0].Seek(0, platform::STREAM_SEEK_SET, nullptr)))
        due->Save(&m_streams[0], false);
}

HRESULT CSchemaStorage::Save(const std::shared_ptr<platform::CStorage>& storage, bool sameAsLoad)
{
    // File lock before m_lock, the order the header sets; taking them the other way round could
    // deadlock against a concurrent save.
    std::lock_guard<std::mutex> file(*m_fileLock);
    std::lock_guard<std::mutex> g(m_lock);
    return SaveLocked(storage, sameAsLoad);
}

HRESULT CSchemaStorage::SaveInPlace()
{
    return SaveInPlaceUnlessStopped(nullptr);
}

HRESULT CSchemaStorage::SaveInPlaceUnlessStopped(const std::function<bool()>& stopAsked)
{
    std::lock_guard<std::mutex> file(*m_fileLock);
    std::lock_guard<std::mutex> g(m_lock);
    return SaveLocked(nullptr, true, stopAsked);
}

HRESULT CSchemaStorage::SaveCompleted(const std::shared_ptr<platform::CStorage>& storage)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Accepted only after a Save (no-scribble) or HandsOffStorage. In hands-off a storage is
    // required, because the old streams are closed.
    if (m_state != kStorageNoScribble && m_state != kStorageHandsOff)
        return E_FAIL;
    if (m_state == kStorageHandsOff && !storage)
        return E_FAIL;
    // A null storage keeps the current streams. A given storage replaces them only if all seven
    // open; otherwise E_FAIL returns with the state unchanged.
    if (storage) {
        platform::CStream streams[kStreamCount];
        if (FAILED(OpenStreams(*storage, streams)))
            return E_FAIL;
        for (int i = 0; i < kStreamCount; ++i)
            m_streams[i] = std::move(streams[i]);
        m_storage = storage;
    }
    m_state = kStorageNormal;
    return S_OK;
}

HRESULT CSchemaStorage::HandsOffStorage()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state == kStorageUninitialized || m_state == kStorageHandsOff)
        return E_FAIL;
    // After this, Save fails until SaveCompleted supplies a storage to reopen the streams from.
    for (platform::CStream& s : m_streams)
        s.Close();
    m_storage.reset();
    m_state = kStorageHandsOff;
    return S_OK;
}

SchemaMetaRecord CSchemaStorage::GetMetaRecord() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_meta->GetRecord();
}

void CSchemaStorage::ChangeMetaRecord(const std::function<void(SchemaMetaRecord&)>& change)
{
    std::lock_guard<std::mutex> g(m_lock);
    // change runs while m_lock is held, so it must not call back into this storage, because
    // std::mutex is not recursive. The record is marked changed even if change leaves it
    // untouched.
    change(m_meta->GetRecord());
    m_meta->MarkChanged();
}

StringList CSchemaStorage::GetDefinitions(SchemaElementKind kind) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return List(kind)->GetList();
}

void CSchemaStorage::SetDefinitions(SchemaElementKind kind, const StringList& definitions, bool markChanged)
{
    std::lock_guard<std::mutex> g(m_lock);
    CStringListStream* list = List(kind);
    // With markChanged false the list is replaced without becoming dirty, so an in-place save
    // skips it unless it is marked changed later.
    list->GetList() = definitions;
    if (markChanged)
        list->MarkChanged();
}

SchemaUsageMap CSchemaStorage::GetUsageStatistics() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_usage->GetMap();
}

void CSchemaStorage::ChangeUsageStatistics(const std::function<void(SchemaUsageMap&)>& change)
{
    std::lock_guard<std::mutex> g(m_lock);
    change(m_usage->GetMap());
    m_usage->MarkChanged();
}

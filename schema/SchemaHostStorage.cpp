/*
 * Keeps a host's meta record, one definition list per element kind and the object class use counts
 * in memory behind one mutex. Each getter returns a copy taken under the lock, and each change
 * sets a changed mark. SaveInPlace writes nothing but clears every mark and counts the call, so
 * IsMetaChanged, IsDefinitionsChanged, IsUsageChanged and GetSaveCount show what a save would have
 * found.
 */
#include "schema/SchemaHostStorage.h"

RefPtr<CMemorySchemaStorage> CMemorySchemaStorage::Create(const GUID& guid)
{
    return RefPtr<CMemorySchemaStorage>(new CMemorySchemaStorage(guid));
}

HRESULT CMemorySchemaStorage::QueryInterface(const IID& iid, void** object)
{
    return QueryInterfaceTable({{IID_IUnknown, static_cast<IUnknown*>(this)}}, iid, object);
}

SchemaMetaRecord CMemorySchemaStorage::GetMetaRecord() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_meta;
}

void CMemorySchemaStorage::ChangeMetaRecord(const std::function<void(SchemaMetaRecord&)>& change)
{
    std::lock_guard<std::mutex> g(m_lock);
    // change runs while m_lock is held; since std::mutex is not recursive, calling any method of
    // this object from inside change deadlocks.
    change(m_meta);
    m_metaChanged = true;
}

StringList CMemorySchemaStorage::GetDefinitions(SchemaElementKind kind) const
{
    std::lock_guard<std::mutex> g(m_lock);
    // The enum's five values map to indices 0 to 4 of the kSchemaElementKinds-sized arrays.
    return m_definitions[static_cast<int>(kind)];
}

void CMemorySchemaStorage::SetDefinitions(SchemaElementKind kind, const StringList& definitions, bool markChanged)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_definitions[static_cast<int>(kind)] = definitions;
    if (markChanged)
        m_definitionsChanged[static_cast<int>(kind)] = true;
}

bool CMemorySchemaStorage::IsDefinitionsChanged(SchemaElementKind kind) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_definitionsChanged[static_cast<int>(kind)];
}

SchemaUsageMap CMemorySchemaStorage::GetUsageStatistics() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_usage;
}

void CMemorySchemaStorage::ChangeUsageStatistics(const std::function<void(SchemaUsageMap&)>& change)
{
    std::lock_guard<std::mutex> g(m_lock);
    change(m_usage);
    m_usageChanged = true;
}

HRESULT CMemorySchemaStorage::SaveInPlaceUnlessStopped(const std::function<bool()>& stopAsked)
{
    // An empty function never stops the save. The stop is asked only once, before any mark is
    // cleared.
    if (stopAsked && stopAsked())
        return E_ABORT;
    return SaveInPlace();
}

HRESULT CMemorySchemaStorage::SaveInPlace()
{
    std::lock_guard<std::mutex> g(m_lock);
    ++m_saves;
    m_metaChanged = m_usageChanged = false;
    for (bool& changed : m_definitionsChanged)
        changed = false;
    // S_FALSE tells the caller nothing was written, even though every mark was cleared.
    return S_FALSE;
}

bool CMemorySchemaStorage::IsMetaChanged() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_metaChanged;
}

bool CMemorySchemaStorage::IsUsageChanged() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_usageChanged;
}

int CMemorySchemaStorage::GetSaveCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_saves;
}

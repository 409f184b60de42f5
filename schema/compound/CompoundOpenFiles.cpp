/*
 * Counts, per canonical file key, the cores of this process that have a compound file open and
 * whether one of them has it exclusively, and keeps one shared whole-file lock per key.
 * HoldFileLock takes that lock once per entry, TakeTurn and EndTurn use it, and Remove drops the
 * entry, lock and all, with its last registration. One mutex guards the map; the turn calls run
 * outside it.
 */
#include "schema/compound/CompoundOpenFiles.h"

#include <climits>
#include <cstdlib>

namespace platform {

CompoundOpenFiles& CompoundOpenFiles::Instance()
{
    static CompoundOpenFiles files;
    return files;
}

std::string CompoundOpenFiles::Key(const std::string& path)
{
    char buffer[PATH_MAX];
    // When realpath fails, the path as given is the key, so two spellings of such a path count as
    // different files.
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

bool CompoundOpenFiles::Add(const std::string& key, bool exclusive)
{
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_files.find(key);
    // Example: a file open shared admits another shared opener, raising the count to 2; while any
    // entry exists, an exclusive opener is refused, and an exclusive entry refuses everyone.
    if (it != m_files.end() && (exclusive || it->second.exclusive))
        return false;
    Entry& e = m_files[key];
    ++e.count;
    e.exclusive = exclusive;
    return true;
}

HRESULT CompoundOpenFiles::HoldFileLock(const std::string& key)
{
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_files.find(key);
    if (it == m_files.end())
        return E_FAIL;
    Entry& e = it->second;
    if (e.fileLock)
        return S_OK;
    auto lock = std::make_unique<CompoundFileLock>();
    // A failed take leaves the entry without a lock, so a later call tries again.
    HRESULT hr = lock->Take(key, false);
    if (SUCCEEDED(hr))
        e.fileLock = std::move(lock);
    return hr;
}

CompoundFileLock* CompoundOpenFiles::HeldLock(const std::string& key) const
{
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_files.find(key);
    return it == m_files.end() ? nullptr : it->second.fileLock.get();
}

// The caller's own registration keeps the entry, and its lock, in place meanwhile.
HRESULT CompoundOpenFiles::TakeTurn(const std::string& key)
{
    CompoundFileLock* lock = HeldLock(key);
    return lock ? lock->TakeTurn() : E_FAIL;
}

void CompoundOpenFiles::EndTurn(const std::string& key)
{
    if (CompoundFileLock* lock = HeldLock(key))
        lock->EndTurn();
}

void CompoundOpenFiles::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_files.find(key);
    // Erasing the entry destroys its file lock, closing that descriptor.
    if (it != m_files.end() && --it->second.count == 0)
        m_files.erase(it);
}

bool CompoundOpenFiles::IsOpen(const std::string& key) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_files.count(key) != 0;
}

} // namespace platform

// CStream: reads, writes and sizes of one stream through its handle.

#include <algorithm>
#include <climits>

#include "schema/compound/CompoundFileCore.h"
#include "schema/compound/CompoundStorage.h"

namespace platform {

// Dropping m_core releases this handle's share of the file core; the file stays open while any
// other handle still holds that core.
CStream::~CStream() = default;

// Returns the handle to its default state, so IsOpen is false and every later call gives
// STG_E_INVALIDPOINTER until it is opened again.
void CStream::Close()
{
    m_core.reset();
    m_id = 0;
    m_epoch = 0;
    m_writable = false;
    m_position = 0;
}

HRESULT CStream::Read(void* buffer, uint32_t count, uint32_t* read)
{
    // The count is cleared first so that it reads 0 after every failure.
    if (read)
        *read = 0;
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    if (!buffer && count)
        return STG_E_INVALIDPOINTER;
    // The lock is held across Validate and ReadBytes, so the size that clamps the read is the size
    // the file has while reading. Validate checks the id, the epoch taken at open and the type.
    std::lock_guard<std::mutex> g(m_core->Lock());
    uint64_t size = 0;
    HRESULT hr = m_core->Validate(m_id, m_epoch, STGTY_STREAM, &size);
    if (FAILED(hr))
        return hr;
    // Example: position 10, size 25, count 100 gives n = 15; position 30 gives n = 0, which is
    // S_OK with *read 0.
    uint64_t n = m_position >= size ? 0 : std::min<uint64_t>(count, size - m_position);
    hr = m_core->ReadBytes(m_id, m_position, n, static_cast<char*>(buffer));
    if (FAILED(hr))
        return hr;
    m_position += n;
    if (read)
        *read = static_cast<uint32_t>(n);
    return S_OK;
}

HRESULT CStream::Write(const void* data, uint32_t count, uint32_t* written)
{
    if (written)
        *written = 0;
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    if (!data && count)
        return STG_E_INVALIDPOINTER;
    // A read-only handle is refused before the lock is taken.
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    std::lock_guard<std::mutex> g(m_core->Lock());
    uint64_t size = 0;
    HRESULT hr = m_core->Validate(m_id, m_epoch, STGTY_STREAM, &size);
    if (FAILED(hr))
        return hr;
    // An empty write changes nothing, but only after Validate, so a handle that has gone stale
    // still fails.
    if (count == 0)
        return S_OK;
    CompoundFileCore& core = *m_core;
    // The size from Validate lets WriteBytes raise it when the write ends past it. A position
    // beyond the end leaves a gap that reads as zeros.
    hr = core.Change([&] { return core.WriteBytes(m_id, size, m_position, static_cast<const char*>(data), count); });
    if (FAILED(hr))
        return hr;
    // The position moves only after a successful write.
    m_position += count;
    if (written)
        *written = count;
    return S_OK;
}

HRESULT CStream::Seek(int64_t move, uint32_t origin, uint64_t* newPosition)
{
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    // SET and CUR need no lock. END reads the size through GetSize, which takes the lock itself.
    int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(m_position); break;
    case STREAM_SEEK_END: {
        uint64_t size = 0;
        HRESULT hr = GetSize(size);
        if (FAILED(hr))
            return hr;
        base = static_cast<int64_t>(size);
        break;
    }
    default: return STG_E_INVALIDFUNCTION;
    }
    // Rejects positions below zero and signed overflow. Example: base 5 with move -6 would give
    // -1. Positions past the end are allowed.
    if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move))
        return STG_E_INVALIDFUNCTION;
    m_position = static_cast<uint64_t>(base + move);
    if (newPosition)
        *newPosition = m_position;
    return S_OK;
}

HRESULT CStream::SetSize(uint64_t size)
{
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    // Sizes are bound as signed 64-bit values, so larger ones are refused.
    if (size > static_cast<uint64_t>(INT64_MAX))
        return STG_E_INVALIDFUNCTION;
    std::lock_guard<std::mutex> g(m_core->Lock());
    uint64_t old = 0;
    HRESULT hr = m_core->Validate(m_id, m_epoch, STGTY_STREAM, &old);
    if (FAILED(hr))
        return hr;
    // An unchanged size writes nothing.
    if (old == size)
        return S_OK;
    CompoundFileCore& core = *m_core;
    return core.Change([&] { return core.SetSize(m_id, old, size); });
}

HRESULT CStream::GetSize(uint64_t& size) const
{
    size = 0;
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(m_core->Lock());
    return m_core->Validate(m_id, m_epoch, STGTY_STREAM, &size);
}

HRESULT CStream::GetStoredSize(uint64_t& size) const
{
    size = 0;
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(m_core->Lock());
    uint64_t claimed = 0;
    HRESULT hr = m_core->Validate(m_id, m_epoch, STGTY_STREAM, &claimed);
    // StoredBytes counts only chunk bytes below the size that Validate reported.
    return FAILED(hr) ? hr : m_core->StoredBytes(m_id, claimed, size);
}

HRESULT CStream::Clone(CStream& out) const
{
    if (!m_core)
        return STG_E_INVALIDPOINTER;
    {
        std::lock_guard<std::mutex> g(m_core->Lock());
        HRESULT hr = m_core->Validate(m_id, m_epoch, STGTY_STREAM);
        if (FAILED(hr))
            return hr;
    }
    CStream s;
    s.m_core = m_core;
    s.m_id = m_id;
    s.m_epoch = m_epoch;
    s.m_writable = m_writable;
    // The clone starts at the same position but moves independently afterwards.
    s.m_position = m_position;
    out = std::move(s);
    return S_OK;
}

} // namespace platform

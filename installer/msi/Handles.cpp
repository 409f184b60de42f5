/*
 * Hands out the numeric handles that the C functions return, each one mapped to a shared object in
 * one table for the whole process. AddHandle, CloseHandle and FindHandle all take the layer's
 * recursive mutex. Lookups return a shared owner, so an object stays alive for a caller even after
 * its handle is closed. Session handles are left out of the open-handle count.
 */
#include "installer/msi/Handles.h"

#include <map>

#include "installer/msi/HandleObjects.h"

namespace msi {
namespace {

struct HandleTable {
    std::map<MSIHANDLE, std::shared_ptr<HandleObject>> entries;
    MSIHANDLE next = 1;
};

// A function-local static, so the table is built on first use.
HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

} // namespace

// Recursive, so code that already holds the layer lock can still call functions here that lock it
// again.
std::recursive_mutex& LayerMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

MSIHANDLE AddHandle(std::shared_ptr<HandleObject> object)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    HandleTable& t = Handles();
    // Zero is never issued because MsiCloseHandle treats it as "no handle". After the counter
    // wraps, numbers still in use are skipped.
    while (t.next == 0 || t.entries.count(t.next))
        ++t.next;
    MSIHANDLE h = t.next++;
    t.entries[h] = std::move(object);
    return h;
}

bool CloseHandle(MSIHANDLE handle)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    return Handles().entries.erase(handle) > 0;
}

std::shared_ptr<HandleObject> FindHandle(MSIHANDLE handle)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto& entries = Handles().entries;
    auto it = entries.find(handle);
    return it == entries.end() ? nullptr : it->second;
}

size_t OpenHandleCount()
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    size_t n = 0;
    // Session objects are not counted.
    for (const auto& [h, object] : Handles().entries)
        if (!dynamic_cast<SessionObject*>(object.get()))
            ++n;
    return n;
}

} // namespace msi

extern "C" UINT MsiCloseHandle(MSIHANDLE hAny)
{
    // Closing handle 0 is not an error.
    if (hAny == 0)
        return ERROR_SUCCESS;
    return msi::CloseHandle(hAny) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

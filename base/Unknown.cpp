/*
 * Answers QueryInterface from a class's table: the first entry whose iid matches is handed out
 * with one more reference.
 */
#include "base/Unknown.h"

HRESULT QueryInterfaceTable(std::initializer_list<InterfaceEntry> table, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    for (const InterfaceEntry& entry : table)
        if (entry.iid == iid) {
            *object = entry.object;
            entry.object->AddRef();
            return S_OK;
        }
    *object = nullptr;
    return E_NOINTERFACE;
}

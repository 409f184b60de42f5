/*
 * An in-memory registry made of four fixed hive roots, held by value in hives_, each the top of a
 * tree of Keys. A key's sub-keys and values are found by their ASCII-lowercased name, while the
 * caller's spelling is kept in name. Resolve walks a backslash path from a hive or from an open
 * handle and can make missing keys on the way; the value helpers all go through it. Open gives out
 * numbered handles that map to a Key pointer and an access mask, and OpenKey and Close look them
 * up. Members that touch the maps take the layer's recursive mutex, so they can call one another
 * while it is held.
 */
#include "installer/msi/RegistryStore.h"

#include <mutex>

#include "installer/msi/Handles.h"

namespace msi {
namespace {

// Splits on '\\' and drops empty segments, so "a\\\\b\\" gives {"a","b"} and "" gives no parts at
// all.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Only the four predefined roots, HKEY_CLASSES_ROOT through HKEY_USERS, count as hives; any other
// value is treated as an open-key handle.
bool IsHive(uintptr_t h)
{
    return h >= 0x80000000u && h <= 0x80000003u;
}

} // namespace

RegistryStore::RegistryStore()
{
    // Clear also makes the four hive roots, so they exist before any lookup.
    Clear();
}

// Only the bytes A–Z are lowered and all other bytes are left as they are, so "SOFTWARE" and
// "Software" fold to the same map key.
std::string RegistryStore::Fold(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void RegistryStore::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    hives_.clear();
    // Entries in open_ point into the trees just destroyed, so they must go too; nextHandle_ is
    // not reset, so handles given after Clear don't reuse old numbers.
    open_.clear();
    // operator[] default-constructs an empty root for each hive value, which later hives_[h]
    // lookups expect to find.
    for (uintptr_t h = 0x80000000u; h <= 0x80000003u; ++h)
        hives_[h];
}

// A handle that is neither a hive nor open gives a null key, and any path then returns null;
// *created turns true if even one segment was made, e.g. Resolve(HKLM, "Software\\A", true) with
// only Software present.
RegistryStore::Key* RegistryStore::Resolve(HKEY root, const std::string& path, bool create, bool* created)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    uintptr_t h = reinterpret_cast<uintptr_t>(root);
    Key* key = IsHive(h) ? &hives_[h] : OpenKey(root);
    if (created)
        *created = false;
    for (const auto& part : SplitPath(path)) {
        if (!key)
            return nullptr;
        // operator[] inserts an empty slot when the name is missing.
        auto& slot = key->keys[Fold(part)];
        if (!slot) {
            if (!create) {
                // The placeholder slot is removed again, so a failed lookup leaves the tree as it
                // was.
                key->keys.erase(Fold(part));
                return nullptr;
            }
            slot = std::make_unique<Key>();
            slot->name = part;
            if (created)
                *created = true;
        }
        key = slot.get();
    }
    return key;
}

void RegistryStore::SetValue(HKEY hive, const std::string& path, const std::string& name, DWORD type,
                             std::vector<unsigned char> data)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    // Missing keys on the path are made, and a value whose name differs only in case is replaced,
    // taking the new spelling as its name.
    Key* key = Resolve(hive, path, true);
    if (key)
        key->values[Fold(name)] = Value{name, type, std::move(data)};
}

void RegistryStore::SetString(HKEY hive, const std::string& path, const std::string& name, const std::string& text,
                              DWORD type)
{
    // One zero byte is appended, so "ab" is stored as 3 bytes {'a','b',0}.
    std::vector<unsigned char> data(text.begin(), text.end());
    data.push_back(0);
    SetValue(hive, path, name, type, std::move(data));
}

void RegistryStore::CreateKey(HKEY hive, const std::string& path)
{
    Resolve(hive, path, true);
}

bool RegistryStore::HasKey(HKEY hive, const std::string& path)
{
    return Resolve(hive, path, false) != nullptr;
}

const RegistryStore::Value* RegistryStore::FindValue(HKEY hive, const std::string& path, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Key* key = Resolve(hive, path, false);
    if (!key)
        return nullptr;
    auto it = key->values.find(Fold(name));
    return it == key->values.end() ? nullptr : &it->second;
}

std::optional<std::string> RegistryStore::GetString(HKEY hive, const std::string& path, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    const Value* v = FindValue(hive, path, name);
    if (!v)
        return std::nullopt;
    // Any value type is read as bytes, and only one trailing zero is dropped: {'a',0,0} gives "a"
    // followed by one zero character.
    std::string text(v->data.begin(), v->data.end());
    if (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

std::vector<std::string> RegistryStore::ValueNames(HKEY hive, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    std::vector<std::string> names;
    if (Key* key = Resolve(hive, path, false))
        for (const auto& [folded, v] : key->values)
            names.push_back(v.name);
    return names;
}

HKEY RegistryStore::Open(Key* key, REGSAM access)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    // Handle numbers count up from 1, so none is zero.
    uintptr_t h = nextHandle_++;
    open_[h] = {key, access};
    return reinterpret_cast<HKEY>(h);
}

RegistryStore::Key* RegistryStore::OpenKey(HKEY handle, REGSAM* access)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    uintptr_t h = reinterpret_cast<uintptr_t>(handle);
    // Hive handles need no Open and always report KEY_ALL_ACCESS.
    if (IsHive(h)) {
        if (access)
            *access = KEY_ALL_ACCESS;
        return &hives_[h];
    }
    auto it = open_.find(h);
    if (it == open_.end())
        return nullptr;
    if (access)
        *access = it->second.access;
    return it->second.key;
}

bool RegistryStore::Close(HKEY handle)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    uintptr_t h = reinterpret_cast<uintptr_t>(handle);
    // Closing a hive succeeds and does nothing; an unknown or already-closed handle gives false.
    return IsHive(h) || open_.erase(h) > 0;
}

} // namespace msi

/*
 * Wraps one plug-in object and the library it came from. The constructor queries the info,
 * converter and extension interfaces and copies the plug-in's texts and its name and OID lists;
 * the destructor releases every interface before the library member is destroyed. Blocks the
 * plug-in hands back are treated as malloc blocks: their usable size bounds every read, and each
 * block is freed here once. Every call into the plug-in is guarded so that an exception becomes a
 * failure. Malformed answers are logged under the display name, and conversions are serialized by
 * a mutex.
 */
#include "model/plugins/CPluginProxy.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <set>
#include <unordered_set>

#include "base/LogStream.h"
#include "base/NoCase.h"
#include "base/PluginContract.h"
#include "base/Utf8.h"
#include "platform/SharedLibrary.h"

namespace {

template <typename Interface>
Interface* QueryPluginInterface(IUnknown* object, const IID& iid)
{
    // A failed query or a thrown exception gives null, so a missing optional interface just leaves
    // its pointer null.
    void* found = nullptr;
    try {
        if (FAILED(object->QueryInterface(iid, &found)))
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    return static_cast<Interface*>(found);
}

void ReleaseQuietly(IUnknown* object)
{
    if (!object)
        return;
    try {
        object->Release();
    } catch (...) {
    }
}

// How many bytes the plug-in's allocator gave a block: what it hands out
// comes from malloc, and nothing past the block is read.
size_t BlockSize(const void* block)
{
    // The usable size can exceed what the plug-in asked for but never falls short of it, so it
    // bounds reads without giving the plug-in's own length.
    return malloc_usable_size(const_cast<void*>(block));
}

// A text inside its block: empty for null, nothing when no terminator lies
// inside the block.
std::optional<std::wstring> ReadText(const wchar_t* text)
{
    if (!text)
        return std::wstring();
    // Example: a 20-byte block with a 4-byte wchar_t gives a capacity of 5. If wcsnlen returns 5,
    // there is no terminator in the block and the text is refused.
    size_t capacity = BlockSize(text) / sizeof(wchar_t);
    size_t length = wcsnlen(text, capacity);
    if (length == capacity)
        return std::nullopt;
    return std::wstring(text, length);
}

// Reads a list a plug-in handed out into list and frees it: each node and
// text once, each text once (ignoring case, the first spelling kept), nodes
// past the cap freed unread. A node met again ends the walk and the list
// counts as not given: none of it is kept. Says what was wrong, empty when
// nothing.
std::string TakeList(PluginStringNode* node, StringList& list, const char* what)
{
    // freed records every block already freed. This makes a shared text or node freed once and
    // lets a revisited node be recognised as a loop.
    std::unordered_set<const void*> freed;
    std::set<std::string, NoCaseLess> seen;
    StringList read;
    auto release = [&freed](void* block) {
        if (block && freed.insert(block).second)
            std::free(block);
    };
    std::string fault;
    auto note = [&fault](std::string text) {
        if (fault.empty())
            fault = std::move(text);
    };
    // Past kMaxPluginListNodes, texts are no longer read, but the walk still goes on to free every
    // node.
    for (size_t count = 0; node; ++count) {
        if (freed.count(node)) {
            note(std::string("its ") + what + " list loops");
            // Returning here skips the copy into list, so a loop found at any point keeps nothing.
            return fault;
        }
        // A block too small for a node is freed without reading its fields, and the walk stops.
        // Nodes after it are never reached, but the names read so far are kept.
        if (BlockSize(node) < sizeof(PluginStringNode)) {
            note(std::string("a node of its ") + what + " list is too small");
            release(node);
            break;
        }
        // next and text are read before the node is freed.
        PluginStringNode* next = node->next;
        wchar_t* text = node->text;
        if (count == kMaxPluginListNodes)
            note(std::string("its ") + what + " list is longer than " + std::to_string(kMaxPluginListNodes));
        // A text already freed through an earlier node is skipped. seen ignores case, so "CN"
        // after "cn" is dropped.
        if (count < kMaxPluginListNodes && text && !freed.count(text)) {
            std::optional<std::wstring> textRead = ReadText(text);
            if (textRead) {
                std::string name = WideToUtf8Text(*textRead);
                if (seen.insert(name).second)
                    read.Add(name);
            } else
                note(std::string("a text of its ") + what + " list has no end");
        }
        release(text);
        release(node);
        node = next;
    }
    for (const std::string& name : read)
        list.Add(name);
    return fault;
}

bool HasNoCase(const StringList& list, const std::string& text)
{
    for (const std::string& item : list)
        if (EqualNoCase(item, text))
            return true;
    return false;
}

} // namespace

CPluginProxy::CPluginProxy(const std::wstring& displayName, IUnknown* object, const GUID& clsid,
                           std::shared_ptr<platform::SharedLibrary> library)
    : m_library(std::move(library)), m_displayName(displayName), m_clsid(clsid), m_object(object)
{
    // With a null object, every interface stays null and the proxy lists nothing.
    if (!m_object)
        return;
    m_info = QueryPluginInterface<IPluginInfo>(m_object, IID_IPluginInfo);
    m_converter = QueryPluginInterface<IPluginValueConverter>(m_object, IID_IPluginValueConverter);
    m_extension = QueryPluginInterface<IPluginExtension>(m_object, IID_IPluginExtension);
    ReadInformation();
}

CPluginProxy::~CPluginProxy()
{
    // Interfaces are released in reverse order of querying, with the object itself last.
    ReleaseQuietly(m_extension);
    ReleaseQuietly(m_converter);
    ReleaseQuietly(m_info);
    ReleaseQuietly(m_object);
}

void CPluginProxy::ReadInformation()
{
    if (!m_info)
        return;
    try {
        // The texts start null, so any the plug-in leaves unset read as empty.
        PluginInfoTexts texts{nullptr, nullptr, nullptr};
        HRESULT hr = m_info->GetInfo(&texts);
        // The texts are taken (and freed, each block once) whatever the result said.
        std::optional<std::wstring> description = ReadText(texts.description);
        std::optional<std::wstring> text2 = ReadText(texts.text2);
        std::optional<std::wstring> mail = ReadText(texts.mail);
        // The same block given for two texts is freed once, decided by comparing pointers.
        std::free(texts.description);
        if (texts.text2 != texts.description)
            std::free(texts.text2);
        if (texts.mail != texts.description && texts.mail != texts.text2)
            std::free(texts.mail);
        if (!description || !text2 || !mail)
            LogMalformed("a text of its information has no end");
        // On a failed GetInfo the texts are still freed, but the stored ones stay empty.
        if (SUCCEEDED(hr)) {
            m_description = description.value_or(std::wstring());
            m_text2 = text2.value_or(std::wstring());
            m_mail = mail.value_or(std::wstring());
        }
        PluginStringNode* first = nullptr;
        if (SUCCEEDED(m_info->GetAttributeNames(&first)))
            LogMalformed(TakeList(first, m_names, "names"));
        // first is reset between the calls, so a plug-in that does not write the pointer cannot
        // hand the names list in again as OIDs.
        first = nullptr;
        if (SUCCEEDED(m_info->GetSyntaxOids(&first)))
            LogMalformed(TakeList(first, m_oids, "OIDs"));
    } catch (...) {
    }
}

bool CPluginProxy::HandlesName(const std::string& name) const
{
    return HasNoCase(m_names, name);
}

bool CPluginProxy::HandlesOid(const std::string& oid) const
{
    return HasNoCase(m_oids, oid);
}

bool CPluginProxy::Call(const std::string& attributeName, const std::string& value, std::string& result)
{
    if (!m_converter)
        return false;
    // Calls on one proxy run one at a time, since the proxy may be called from several threads.
    std::lock_guard<std::mutex> lock(m_callLock);
    // The plug-in gets a heap copy, so that it cannot write into the node's value.
    std::unique_ptr<unsigned char, decltype(&std::free)> copy(
        static_cast<unsigned char*>(std::malloc(value.empty() ? 1 : value.size())), &std::free);
    // An empty value still gets a one-byte block, so the plug-in never receives null data; the
    // length passed is 0.
    if (!copy)
        return false;
    if (!value.empty())
        std::memcpy(copy.get(), value.data(), value.size());
    std::wstring name = Utf8ToWideString(attributeName);
    PluginValue in{copy.get(), static_cast<uint32_t>(value.size()), name.c_str()};
    unsigned char* out = nullptr;
    uint32_t length = 0;
    HRESULT hr;
    try {
        hr = m_converter->Convert(&in, &out, &length);
    } catch (...) {
        return false;
    }
    // The output is taken over before the result is checked, so a block returned with a failure is
    // still freed.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    if (FAILED(hr))
        return false;
    // No output or a zero length counts as success and leaves result unchanged.
    if (!owned || length == 0)
        return true;
    // The stated length must fit the block. A length of 100 in a block with 64 usable bytes is
    // refused.
    if (length > BlockSize(owned.get())) {
        LogMalformed("a result of " + std::to_string(length) + " bytes in a smaller block");
        return false;
    }
    if (length > kMaxPluginResultBytes) {
        LogMalformed("a result of " + std::to_string(length) + " bytes, more than " +
                     std::to_string(kMaxPluginResultBytes));
        return false;
    }
    result.assign(reinterpret_cast<const char*>(owned.get()), length);
    return true;
}

void CPluginProxy::LogMalformed(const std::string& fault) const
{
    // An empty fault logs nothing, which lets TakeList's result be passed in without a check.
    if (fault.empty())
        return;
    LogLine(L"        ERROR: The '" + m_displayName + L"' plugin gave a malformed answer: " + Utf8ToWideString(fault) +
            L".");
}

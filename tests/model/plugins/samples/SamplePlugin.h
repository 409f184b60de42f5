/*
 * Scaffolding shared by the sample plug-in libraries. Each library's ArbolitePluginCreate builds a
 * static Setup and calls Create, which writes the class id and hands back one reference-counted
 * Plugin. The Plugin answers QueryInterface only for the interfaces its Setup switches on. It
 * serves its info texts and name lists from that Setup, and passes conversion to the library's
 * ConvertFunction. Every text and list it returns is a fresh malloc'd copy that the object keeps
 * no pointer to.
 */
#pragma once
// The shape every sample plug-in shares: one object answering IUnknown,
// IPluginInfo and, when asked to, the converter and the extension. Built
// against the contract headers only, like a plug-in from elsewhere.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/PluginContract.h"

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace sample {

inline wchar_t* Dup(const wchar_t* text)
{
    if (!text)
        return nullptr;
    // Counts the terminating null as well, so L"ab" needs 3 wide characters and the copy is a
    // complete wide string.
    size_t size = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(std::malloc(size));
    std::memcpy(copy, text, size);
    return copy;
}

inline PluginStringNode* MakeList(const std::vector<const wchar_t*>& texts)
{
    PluginStringNode* first = nullptr;
    // tail always points at the next pointer to fill, so nodes are appended in the vector's order
    // without walking the list. An empty vector leaves first null.
    PluginStringNode** tail = &first;
    for (const wchar_t* text : texts) {
        auto* node = static_cast<PluginStringNode*>(std::malloc(sizeof(PluginStringNode)));
        node->text = Dup(text);
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    return first;
}

inline HRESULT ReturnText(const std::string& text, unsigned char** result, uint32_t* length)
{
    *result = static_cast<unsigned char*>(std::malloc(text.size() ? text.size() : 1));
    std::memcpy(*result, text.data(), text.size());
    *length = static_cast<uint32_t>(text.size());
    return S_OK;
}

// The libraries fill this positionally: three texts, then attribute names, then syntax OIDs, then
// the info, converter and extension switches, in that order.
struct Setup {
    const wchar_t* description;
    const wchar_t* text2;
    const wchar_t* mail;
    std::vector<const wchar_t*> names;
    std::vector<const wchar_t*> oids;
    bool info = true;
    bool converter = true;
    bool extension = false;
};

// Convert is the sample's own function: (value, name) -> HRESULT with result.
typedef HRESULT (*ConvertFunction)(const PluginValue* value, unsigned char** result, uint32_t* length);

// What every sample object shares: IUnknown answering IPluginInfo, and the
// converter and the extension where the object offers them; the last
// reference deletes it.
enum class Offers { Info = 1, Converter = 2, Extension = 4 };
// Combines two Offers into a plain mask; for example, Info|Converter gives 3.
constexpr unsigned operator|(Offers a, Offers b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}

class Object : public IPluginInfo, public IPluginValueConverter, public IPluginExtension {
public:
    explicit Object(unsigned offers) : m_offers(offers) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is answered through the IPluginInfo base even when Info is not offered, so any
        // object can still be queried and released.
        if (IsSamePluginIid(iid, IID_IUnknown) || (Has(Offers::Info) && IsSamePluginIid(iid, IID_IPluginInfo)))
            *object = static_cast<IPluginInfo*>(this);
        else if (Has(Offers::Converter) && IsSamePluginIid(iid, IID_IPluginValueConverter))
            *object = static_cast<IPluginValueConverter*>(this);
        else if (Has(Offers::Extension) && IsSamePluginIid(iid, IID_IPluginExtension))
            *object = static_cast<IPluginExtension*>(this);
        else
            return E_NOINTERFACE;
        // Each successful query hands out one more reference, which the caller balances with
        // Release.
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        // The count starts at 1 for the reference Create returns. The value returned comes from
        // the decrement itself, because once the count reaches 0 the object is deleted and the
        // member is gone.
        uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Protected, and private in Plugin, so objects end only through Release and not through delete
    // or the stack.
    virtual ~Object() = default;

private:
    bool Has(Offers offer) const { return (m_offers & static_cast<unsigned>(offer)) != 0; }

    unsigned m_offers;
    std::atomic<uint32_t> m_refs{1};
};

class Plugin final : public Object {
public:
    // Turns the three Setup switches into the Offers mask. With info and converter on and
    // extension off, the mask is 1|2 = 3.
    Plugin(const Setup& setup, ConvertFunction convert)
        : Object((setup.info ? static_cast<unsigned>(Offers::Info) : 0u) |
                 (setup.converter ? static_cast<unsigned>(Offers::Converter) : 0u) |
                 (setup.extension ? static_cast<unsigned>(Offers::Extension) : 0u)),
          m_setup(setup),
          m_convert(convert)
    {
    }

    HRESULT GetInfo(PluginInfoTexts* info) override
    {
        info->description = Dup(m_setup.description);
        info->text2 = Dup(m_setup.text2);
        info->mail = Dup(m_setup.mail);
        return S_OK;
    }
    HRESULT GetAttributeNames(PluginStringNode** first) override
    {
        *first = MakeList(m_setup.names);
        return S_OK;
    }
    HRESULT GetSyntaxOids(PluginStringNode** first) override
    {
        *first = MakeList(m_setup.oids);
        return S_OK;
    }
    HRESULT Convert(const PluginValue* value, unsigned char** result, uint32_t* length) override
    {
        return m_convert(value, result, length);
    }

private:
    ~Plugin() override = default;
    // A by-value copy of the Setup, so the name and OID vectors live as long as the object. The
    // wide-string pointers inside it still refer to the library's own strings.
    Setup m_setup;
    ConvertFunction m_convert;
};

// The body of ArbolitePluginCreate.
inline HRESULT Create(const GUID& id, const Setup& setup, ConvertFunction convert, GUID* clsid, IUnknown** object)
{
    // Null out-pointers are refused before anything is allocated. Otherwise clsid gets the
    // library's id, and object gets a new Plugin through its IPluginInfo base, carrying its single
    // initial reference.
    if (!clsid || !object)
        return E_POINTER;
    *clsid = id;
    *object = static_cast<IPluginInfo*>(new Plugin(setup, convert));
    return S_OK;
}

} // namespace sample

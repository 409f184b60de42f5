// A plug-in library whose answers the fuzzer chooses: FuzzPluginChoose hands
// it bytes that say how its next object answers. Everything it hands out
// comes from malloc, as the contract says, but nothing else holds: lists
// loop back or share texts, texts lack their end, lengths claim more than
// was allocated, calls fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/model/plugins/samples/SamplePlugin.h"

namespace {

std::string g_choice;

class Bytes {
public:
    explicit Bytes(const std::string& bytes) : m_bytes(bytes) {}
    unsigned Next() { return m_bytes.empty() ? 0 : static_cast<unsigned char>(m_bytes[m_at++ % m_bytes.size()]); }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

wchar_t* Text(Bytes& bytes)
{
    const unsigned how = bytes.Next();
    if (how % 7 == 0)
        return nullptr;
    const size_t length = how % 13;
    const bool ended = how % 5 != 0;
    auto* text = static_cast<wchar_t*>(std::malloc((length + (ended ? 1 : 0)) * sizeof(wchar_t) + (length ? 0 : 1)));
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<wchar_t>(L'a' + bytes.Next() % 26);
    if (ended)
        text[length] = L'\0';
    return text;
}

PluginStringNode* List(Bytes& bytes)
{
    const unsigned shape = bytes.Next();
    const size_t count = shape % 9;
    std::vector<PluginStringNode*> nodes;
    for (size_t i = 0; i < count; ++i) {
        auto* node = static_cast<PluginStringNode*>(std::malloc(sizeof(PluginStringNode)));
        // Now and then a text another node holds too.
        node->text = !nodes.empty() && bytes.Next() % 6 == 0 ? nodes[bytes.Next() % nodes.size()]->text : Text(bytes);
        node->next = nullptr;
        if (!nodes.empty())
            nodes.back()->next = node;
        nodes.push_back(node);
    }
    // The last node may point back to any node, itself included.
    if (!nodes.empty() && shape & 0x80)
        nodes.back()->next = nodes[bytes.Next() % nodes.size()];
    return nodes.empty() ? nullptr : nodes.front();
}

class Chosen final : public sample::Object {
public:
    explicit Chosen(const std::string& choice)
        : Object(sample::Offers::Info | sample::Offers::Converter), m_bytes(choice)
    {
    }

    HRESULT GetInfo(PluginInfoTexts* info) override
    {
        info->description = Text(m_bytes);
        info->text2 = m_bytes.Next() % 4 == 0 ? info->description : Text(m_bytes);
        info->mail = Text(m_bytes);
        return m_bytes.Next() % 5 == 0 ? E_FAIL : S_OK;
    }
    HRESULT GetAttributeNames(PluginStringNode** first) override
    {
        *first = List(m_bytes);
        return S_OK;
    }
    HRESULT GetSyntaxOids(PluginStringNode** first) override
    {
        *first = List(m_bytes);
        return S_OK;
    }
    HRESULT Convert(const PluginValue*, unsigned char** result, uint32_t* length) override
    {
        const unsigned how = m_bytes.Next();
        if (how % 11 == 0)
            return E_FAIL;
        if (how % 7 == 0) {
            *result = nullptr;
            *length = how;
            return S_OK;
        }
        const size_t allocated = m_bytes.Next() % 64;
        *result = static_cast<unsigned char*>(std::malloc(allocated ? allocated : 1));
        for (size_t i = 0; i < allocated; ++i)
            (*result)[i] = static_cast<unsigned char>(m_bytes.Next());
        const uint32_t claims[] = {static_cast<uint32_t>(allocated), static_cast<uint32_t>(allocated + 1), 0xFFFFFFFFu,
                                   1000000u, 0u};
        *length = claims[m_bytes.Next() % 5];
        return S_OK;
    }

private:
    ~Chosen() override = default;
    Bytes m_bytes;
};

} // namespace

SAMPLE_EXPORT void FuzzPluginChoose(const char* bytes, size_t size)
{
    g_choice.assign(bytes, size);
}

SAMPLE_EXPORT HRESULT ArbolitePluginCreate(const char*, GUID* clsid, IUnknown** object)
{
    if (!clsid || !object)
        return E_POINTER;
    *clsid = GUID();
    *object = static_cast<IPluginInfo*>(new Chosen(g_choice));
    return S_OK;
}

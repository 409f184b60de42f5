// Answers that break the contract, by the ProgID asked for: "Arb.Looping"
// names "hostileA" and "hostileB" in a list whose last node points back to
// the first, "Arb.SelfLoop" "hostileSelf" in a node that points to itself,
// "Arb.Overclaiming" "hostileA" in a sound list; all convert "hostile" values claiming
// more bytes than they allocated ("huge": 0xFFFFFFFF, "million": 1,000,000,
// each for a block of 4), or exactly what they allocated ("exact").
#include <cstring>
#include <string>

#include "SamplePlugin.h"

namespace {

enum class Shape { Looping, SelfLoop, Sound };

PluginStringNode* Node(const wchar_t* text)
{
    auto* node = static_cast<PluginStringNode*>(std::malloc(sizeof(PluginStringNode)));
    node->text = sample::Dup(text);
    node->next = nullptr;
    return node;
}

class Hostile final : public sample::Object {
public:
    explicit Hostile(Shape shape) : Object(sample::Offers::Info | sample::Offers::Converter), m_shape(shape) {}

    HRESULT GetInfo(PluginInfoTexts* info) override
    {
        info->description = sample::Dup(L"Breaks the contract");
        info->text2 = nullptr;
        info->mail = nullptr;
        return S_OK;
    }
    HRESULT GetAttributeNames(PluginStringNode** first) override
    {
        PluginStringNode* a = Node(m_shape == Shape::SelfLoop ? L"hostileSelf" : L"hostileA");
        if (m_shape == Shape::Sound) {
            // ends here
        } else if (m_shape == Shape::SelfLoop) {
            a->next = a;
        } else {
            a->next = Node(L"hostileB");
            a->next->next = a;
        }
        *first = a;
        return S_OK;
    }
    HRESULT GetSyntaxOids(PluginStringNode** first) override
    {
        *first = nullptr;
        return S_OK;
    }
    HRESULT Convert(const PluginValue* value, unsigned char** result, uint32_t* length) override
    {
        std::string text(reinterpret_cast<const char*>(value->bytes), value->length);
        *result = static_cast<unsigned char*>(std::malloc(4));
        std::memcpy(*result, "okay", 4);
        *length = text == "huge" ? 0xFFFFFFFFu : text == "million" ? 1000000u : 4u;
        return S_OK;
    }

private:
    ~Hostile() override = default;
    Shape m_shape;
};

} // namespace

SAMPLE_EXPORT HRESULT ArbolitePluginCreate(const char* progId, GUID* clsid, IUnknown** object)
{
    if (!clsid || !object)
        return E_POINTER;
    const Shape shape = std::strcmp(progId, "Arb.SelfLoop") == 0       ? Shape::SelfLoop
                        : std::strcmp(progId, "Arb.Overclaiming") == 0 ? Shape::Sound
                                                                       : Shape::Looping;
    const unsigned char last = shape == Shape::SelfLoop ? 0x0a : shape == Shape::Sound ? 0x0b : 0x09;
    *clsid = {0x99999999u, 0x1111u, 0x4000u, {0x80, 0, 0, 0, 0, 0, 0, last}};
    *object = static_cast<IPluginInfo*>(new Hostile(shape));
    return S_OK;
}

// Handles the Generalized Time syntax: "20240102030405Z" is shown as
// "2024-01-02 03:04:05 UTC".
#include <cctype>
#include <string>

#include "SamplePlugin.h"

namespace {

// "garbage" has fewer than 14 characters and is refused with E_INVALIDARG; 14 digits are required
// before anything is shown.
HRESULT Convert(const PluginValue* value, unsigned char** result, uint32_t* length)
{
    // The value bytes carry no terminator, so the string is built from the given length.
    std::string text(reinterpret_cast<const char*>(value->bytes), value->length);
    if (text.size() < 14)
        return E_INVALIDARG;
    for (size_t i = 0; i < 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return E_INVALIDARG;
    // "20240102030405Z" is split 4-2-2 2:2:2 into "2024-01-02 03:04:05", and the final 'Z' adds "
    // UTC". Characters between the 14th and the last are ignored.
    std::string shown = text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + " " +
                        text.substr(8, 2) + ":" + text.substr(10, 2) + ":" + text.substr(12, 2) +
                        (text.back() == 'Z' ? " UTC" : "");
    return sample::ReturnText(shown, result, length);
}

} // namespace

SAMPLE_EXPORT HRESULT ArbolitePluginCreate(const char*, GUID* clsid, IUnknown** object)
{
    // No names and one syntax OID, so this plug-in is reached only through a lookup that passes
    // that OID.
    static const sample::Setup setup{L"Readable times",
                                     L"Generalized Time as a date",
                                     L"",
                                     {},
                                     {L"1.3.6.1.4.1.1466.115.121.1.24"},
                                     true,
                                     true,
                                     false};
    return sample::Create({0x33333333u, 0xccccu, 0x4000u, {0x80, 0, 0, 0, 0, 0, 0, 0x03}}, setup, Convert, clsid,
                          object);
}

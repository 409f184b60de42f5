// Handles "jpegPhoto" and names it again and again: 10,000 names in its
// list, every one of them "jpegPhoto" but one spelt "JPEGPHOTO", and the
// OID of Generalized Time twice.
#include <vector>

#include "SamplePlugin.h"

namespace {

HRESULT Convert(const PluginValue*, unsigned char** result, uint32_t* length)
{
    return sample::ReturnText("Repeating", result, length);
}

std::vector<const wchar_t*> Names()
{
    std::vector<const wchar_t*> names(10000, L"jpegPhoto");
    names[5000] = L"JPEGPHOTO";
    return names;
}

} // namespace

SAMPLE_EXPORT HRESULT ArbolitePluginCreate(const char*, GUID* clsid, IUnknown** object)
{
    static const sample::Setup setup{L"Says it twice",
                                     L"Lists each name many times",
                                     L"repeating@example.org",
                                     Names(),
                                     {L"1.3.6.1.4.1.1466.115.121.1.24", L"1.3.6.1.4.1.1466.115.121.1.24"},
                                     true,
                                     true,
                                     false};
    return sample::Create({0x44444444u, 0xddddu, 0x4000u, {0x80, 0, 0, 0, 0, 0, 0, 0x04}}, setup, Convert, clsid,
                          object);
}

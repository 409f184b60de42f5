// Handles "jpegPhoto": shows the photo's size, with the plug-in's mark.
#include <string>

#include "SamplePlugin.h"

namespace {

// Converter handed to sample::Create. It ignores the value's bytes and reports only value->length,
// so a 3-byte value gives "Photo A: 3 bytes".
HRESULT Convert(const PluginValue* value, unsigned char** result, uint32_t* length)
{
    return sample::ReturnText("Photo A: " + std::to_string(value->length) + " bytes", result, length);
}

} // namespace

SAMPLE_EXPORT HRESULT ArbolitePluginCreate(const char*, GUID* clsid, IUnknown** object)
{
    // Static, so this Setup is built once per library. It names only jpegPhoto, lists no syntax
    // OIDs, and offers info and converter but not the extension.
    static const sample::Setup setup{L"Photo sizes, first kind",
                                     L"Counts the bytes of a photo",
                                     L"photo-a@example.org",
                                     {L"jpegPhoto"},
                                     {},
                                     true,
                                     true,
                                     false};
    return sample::Create({0x11111111u, 0xaaaau, 0x4000u, {0x80, 0, 0, 0, 0, 0, 0, 0x01}}, setup, Convert, clsid,
                          object);
}

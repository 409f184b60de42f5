/*
 * Guesses a file extension for image or sound value bytes by comparing their start with fixed
 * signature tables. Entries are checked in table order and the first match wins; an empty string
 * means no signature matched.
 */
#include "model/values/ValueMagic.h"

#include <cstring>

bool HasMagic(const std::string& value, const char* magic, size_t size)
{
    if (size == 0 || value.size() < size)
        return false;
    // size counts the literal's terminating null, so size - 1 bytes are compared. For "BM", size
    // is 3, two bytes are compared, and the value must hold at least three bytes.
    return std::memcmp(value.data(), magic, size - 1) == 0;
}

namespace {

struct Signature {
    const char* magic;
    size_t size;
    const char* extension;
};

// sizeof on a string literal gives its length plus one for the null, which HasMagic takes off
// again.
#define ARB_SIGNATURE(bytes, ext)                                                                                      \
    {                                                                                                                  \
        bytes, sizeof(bytes), ext                                                                                      \
    }

const Signature kImageSignatures[] = {
    ARB_SIGNATURE("\x4D\x4D\x00\x2A", "tiff"),
    ARB_SIGNATURE("\x49\x49\x2A\x00", "tiff"),
    ARB_SIGNATURE("\x89\x50\x4E\x47", "png"),
    ARB_SIGNATURE("GIF87", "gif"),
    ARB_SIGNATURE("GIF89", "gif"),
    ARB_SIGNATURE("BM", "bmp"),
    ARB_SIGNATURE("\xFF\xD8", "jpg"),
    ARB_SIGNATURE("\x0A", "pcx"),
};

const Signature kSoundSignatures[] = {
    ARB_SIGNATURE("RIFF", "wav"),
    ARB_SIGNATURE(".RMF", "rm"),
    ARB_SIGNATURE("FORM", "aif"),
    ARB_SIGNATURE("MThd", "mid"),
};

#undef ARB_SIGNATURE

template <size_t N>
std::string Detect(const std::string& value, const Signature (&table)[N])
{
    for (const Signature& s : table) {
        if (HasMagic(value, s.magic, s.size))
            return s.extension;
    }
    return std::string();
}

} // namespace

std::string DetectImageExtension(const std::string& value)
{
    return Detect(value, kImageSignatures);
}

std::string DetectSoundExtension(const std::string& value)
{
    return Detect(value, kSoundSignatures);
}

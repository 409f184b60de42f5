/*
 * Reads version numbers from dotted text and from a raw version-information block, and compares
 * lists of numbers part by part.
 */
#include "installer/setrune/VersionParts.h"

#include <cstdint>
#include <cstring>

#include "installer/setrune/Properties.h"

namespace setrune {

std::vector<long> VersionParts(const std::string& text, int count)
{
    std::vector<long> parts;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        // Each part is ToLong of the text from pos on, and parts beyond the text are 0. Example:
        // "10.2" with count 3 reads "10.2", then "2" from pos 3, then 0.
        parts.push_back(pos < text.size() ? ToLong(text.substr(pos)) : 0);
        size_t next = text.find_first_of(",.", pos);
        pos = next == std::string::npos ? text.size() : next + 1;
    }
    return parts;
}

int CompareParts(const std::vector<long>& a, const std::vector<long>& b)
{
    // Only the common prefix is compared, so {1,2} equals {1,2,5}.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

namespace {

uint32_t Dword(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool KeyAt(const std::vector<unsigned char>& b, size_t at, bool wide)
{
    static const char kKey[] = "VS_VERSION_INFO"; // with its zero
    size_t step = wide ? 2 : 1;
    if (at + sizeof kKey * step > b.size())
        return false;
    for (size_t i = 0; i < sizeof kKey; ++i) {
        if (b[at + i * step] != static_cast<unsigned char>(kKey[i]))
            return false;
        if (wide && b[at + i * step + 1] != 0)
            return false;
    }
    return true;
}

} // namespace

bool FileVersionOfBlock(const std::vector<unsigned char>& block, std::array<long, 4>* version)
{
    if (block.size() < 20 || block.size() > 4096)
        return false;
    // Example: the wide key at 6 spans 32 bytes, so (6+32+3)&~3 = 40; the narrow key at 4 spans
    // 16, giving 20.
    size_t fixed;
    // Wide: length, value length and type words, then the key; narrow: two
    // words, then the key. The value starts on the next 32-bit boundary.
    if (KeyAt(block, 6, true))
        fixed = (6 + 32 + 3) & ~size_t(3);
    else if (KeyAt(block, 4, false))
        fixed = (4 + 16 + 3) & ~size_t(3);
    else
        return false;
    const size_t kFixedSize = 52;
    // The fixed part must fit in the block and start with the expected signature.
    if (fixed + kFixedSize > block.size() || Dword(block, fixed) != 0xFEEF04BDu)
        return false;
    // Each dword holds two 16-bit parts, high first: ms 0x00020001 gives 2.1.
    uint32_t ms = Dword(block, fixed + 8), ls = Dword(block, fixed + 12);
    *version = {static_cast<long>(ms >> 16), static_cast<long>(ms & 0xFFFF), static_cast<long>(ls >> 16),
                static_cast<long>(ls & 0xFFFF)};
    return true;
}

} // namespace setrune

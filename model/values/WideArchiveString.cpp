/*
 * Stores wide text in an archive as UTF-16 units behind a marker and a length prefix, and reads it
 * back. Writing turns each wchar_t into one or two units and replaces values above U+10FFFF or in
 * the surrogate range with U+FFFD. Reading checks the marker, reads the unit count, refuses a
 * count the archive cannot hold, and rebuilds the text. Valid surrogate pairs are joined and
 * unpaired surrogates become U+FFFD.
 */
#include "model/values/WideArchiveString.h"

#include <cstdint>
#include <vector>

namespace {

std::vector<uint16_t> ToUtf16(const std::wstring& text)
{
    std::vector<uint16_t> units;
    units.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<uint32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        // Example: U+1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 | (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
    }
    return units;
}

std::wstring FromUtf16(const std::string& bytes)
{
    std::wstring text;
    const size_t n = bytes.size() / 2;
    auto unit = [&bytes](size_t i) {
        // Each unit is built from two bytes, low byte first; an odd trailing byte is ignored
        // because n rounds down.
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        text.push_back(static_cast<wchar_t>(u));
    }
    return text;
}

} // namespace

void WriteWideArchiveString(CArchive& ar, const std::wstring& text)
{
    const std::vector<uint16_t> units = ToUtf16(text);
    const size_t n = units.size();
    ar.WriteByte(0xFF);
    ar.WriteUInt16(0xFFFE);
    // The prefix grows with the count: 200 units take one byte, 300 take 0xFF and then a 16-bit
    // count, and 70000 take 0xFF, 0xFFFF and a 32-bit count. A count of exactly 0xFF needs the
    // 16-bit form, and 0xFFFE or more needs the 32-bit form.
    if (n < 0xFF) {
        ar.WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        ar.WriteByte(0xFF);
        ar.WriteUInt16(static_cast<uint16_t>(n));
    } else {
        ar.WriteByte(0xFF);
        ar.WriteUInt16(0xFFFF);
        ar.WriteUInt32(static_cast<uint32_t>(n));
    }
    for (uint16_t u : units)
        ar.WriteUInt16(u);
}

void ReadWideArchiveString(CArchive& ar, std::wstring& text)
{
    if (ar.ReadByte() != 0xFF || ar.ReadUInt16() != 0xFFFE)
        throw CArchiveException("archived text is not a wide string");
    uint32_t n = ar.ReadByte();
    if (n == 0xFF) {
        n = ar.ReadUInt16();
        if (n == 0xFFFF)
            n = ar.ReadUInt32();
    }
    // Checked before allocating, so a corrupt count cannot ask for more bytes than the archive
    // still holds.
    if (n > ar.Remaining() / 2)
        throw CArchiveException("archived text runs past the end");
    std::string bytes;
    ar.ReadBytes(bytes, size_t(n) * 2);
    text = FromUtf16(bytes);
}

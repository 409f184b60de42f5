/*
 * Builds link targets from values. A mailto link percent-encodes every byte outside letters,
 * digits and a short set of punctuation. A labeled URI's link is its text before the first space.
 */
#include "model/values/ValueLinks.h"

namespace {

bool IsKeptInAddress(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '@':
    case '.':
    case '-':
    case '_':
    case '~':
    case '!':
    case '$':
    case '\'':
    case '*':
    case '+': return true;
    default: return false;
    }
}

} // namespace

std::string MakeMailtoLink(const std::string& address)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string link = "mailto:";
    for (char ch : address) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (IsKeptInAddress(c)) {
            link += ch;
        } else {
            link += '%';
            // Each encoded byte becomes two upper-case hex digits, high nibble first: a space
            // (0x20) becomes "%20", and each byte of a multibyte character is encoded on its own.
            link += kHex[c >> 4];
            link += kHex[c & 0x0F];
        }
    }
    return link;
}

std::string GetLabeledUriLink(const std::string& value)
{
    size_t blank = value.find(' ');
    return blank == std::string::npos ? value : value.substr(0, blank);
}

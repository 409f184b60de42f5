/*
 * Compares byte strings while ignoring the case of ASCII letters only. All other bytes, including
 * those of multibyte UTF-8, must match exactly.
 */
#include "base/NoCase.h"

int StrICmp(const char* a, const char* b)
{
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        int x = fold(static_cast<unsigned char>(*a)), y = fold(static_cast<unsigned char>(*b));
        // Stops at the first difference or at the end of both strings. For example, "ABC" against
        // "abd" returns 'c' - 'd', which is -1, and a string that is a prefix of another sorts
        // first.
        if (x != y || x == 0)
            return x - y;
    }
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // The comparison goes through the C strings, so it ends at an embedded null character.
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

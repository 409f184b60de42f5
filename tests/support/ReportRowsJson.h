#pragma once
// Report rows (row 0 the headings) as the JSON list of lists the report
// readers (tests/dialogcore/readers) compare a file with.

#include <cstdio>
#include <string>
#include <vector>

#include "base/Utf8.h"

namespace testsupport {

inline std::string JsonText(const std::string& utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string JsonRows(const std::vector<std::vector<std::wstring>>& rows)
{
    std::string out = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t c = 0; c < rows[r].size(); ++c)
            out += (c ? "," : "") + JsonText(WideToUtf8Text(rows[r][c]));
        out += "]";
    }
    return out + "]";
}

} // namespace testsupport

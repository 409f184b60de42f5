/*
 * Thin file helpers for export tests: a folder under an output root, byte reads and writes, Base64
 * text, and LDIF split into records. Shell work goes through slapd::Run.
 */
#include "tests/support/ExportFiles.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "base/Base64.h"
#include "tools/slapd/SlapdLauncher.h"

namespace testsupport {

std::string ExportFolder(const std::string& outputRoot)
{
    // The folder path keeps its trailing slash, so callers can append a file name directly.
    const std::string folder = outputRoot + "/export/";
    slapd::Run("mkdir -p '" + folder + "'");
    return folder;
}

std::string ReadBytes(const std::string& path)
{
    // Any read failure gives an empty string, so a missing file and an empty file look the same.
    try {
        return slapd::ReadFile(path);
    } catch (const std::exception&) {
        return std::string();
    }
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    slapd::WriteFile(path, bytes);
}

std::string Base64(const std::string& bytes)
{
    size_t n = 0;
    char* text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &n);
    // A null result from the encoder becomes an empty string; the buffer is released with free in
    // either case.
    std::string out(text ? text : "", text ? n : 0);
    std::free(text);
    return out;
}

std::vector<std::string> LdifRecords(const std::string& text)
{
    std::vector<std::string> records;
    std::string current;
    std::istringstream in(text);
    // Blank lines end a record, so runs of blank lines yield no empty records, and each kept line
    // ends in a newline.
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!current.empty())
                records.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    if (!current.empty())
        records.push_back(current);
    // Sorting lets tests compare exports without depending on record order.
    std::sort(records.begin(), records.end());
    return records;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    // ls -A lists hidden names too but not "." or "..", one per line.
    std::istringstream in(slapd::Run("ls -A '" + folder + "'"));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

} // namespace testsupport

/*
 * Loads a resource folder: a required manifest gives the language id, an optional string table
 * maps ids to UTF-8 text, and other resources are files read on demand from per-type subfolders.
 * Load parses everything outside the lock and then swaps the results in under m_lock. The getters,
 * and the wide-text cache filled lazily by LoadWideString, read under the same lock. Current hands
 * out one library shared by the whole process.
 */
#include "platform/ResourceLibrary.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "base/Utf8.h"
#include "platform/Folders.h"

namespace platform {
namespace {

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

bool IsDir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    // A string made only of whitespace trims to empty.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Undoes the escapes of the string table: \n, \t, \r and \\.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            // Any other escaped character is kept without its backslash. A backslash at the very
            // end is kept as it is.
            out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

} // namespace

bool ResourceLibrary::Load(const std::string& folderIn)
{
    std::string folder = folderIn;
    // The trailing slash lets file names be appended directly.
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');

    std::string manifest;
    if (!ReadFile(folder + "manifest.txt", manifest))
        return false;
    unsigned language = 0;
    std::istringstream ms(manifest);
    for (std::string line; std::getline(ms, line);) {
        size_t eq = line.find('=');
        // The language value is read as a decimal number. If several lines set it, the last one
        // wins; zero or a missing line fails the load.
        if (eq != std::string::npos && Trim(line.substr(0, eq)) == "language")
            language = static_cast<unsigned>(std::strtoul(Trim(line.substr(eq + 1)).c_str(), nullptr, 10));
    }
    if (language == 0)
        return false;

    std::map<unsigned, std::string> strings;
    std::string table;
    // A missing string table is not an error; the library then simply has no strings.
    if (ReadFile(folder + "strings.txt", table)) {
        std::istringstream ts(table);
        for (std::string line; std::getline(ts, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            // id, name (for the code only), text
            size_t tab = line.find('\t');
            // A line needs two tabs: "655\tTITLE\tHello\\n" stores id 655 with the text "Hello"
            // plus a newline.
            size_t nameEnd = tab == std::string::npos ? tab : line.find('\t', tab + 1);
            if (nameEnd == std::string::npos)
                continue;
            char* end = nullptr;
            unsigned long id = std::strtoul(line.c_str(), &end, 10);
            // The id must be digits running right up to the first tab; otherwise the line is
            // skipped. A later line with the same id replaces an earlier one.
            if (end != line.c_str() + tab)
                continue;
            strings[static_cast<unsigned>(id)] = Unescape(line.substr(nameEnd + 1));
        }
    }

    std::lock_guard<std::mutex> g(m_lock);
    m_folder = folder;
    m_language = language;
    m_strings.swap(strings);
    // Cached wide strings from a previous load would be stale, so they are dropped.
    m_wideStrings.clear();
    m_loaded = true;
    return true;
}

std::string ResourceLibrary::FindDefaultFolder()
{
    std::string prog = GetProgramFolder();
    // The two folders are tried in order; the first one that exists wins.
    for (const std::string& f : {prog + "arbresource/", prog + "../share/arbolite/arbresource/"})
        if (IsDir(f))
            return f;
    return std::string();
}

bool ResourceLibrary::LoadDefault()
{
    std::string f = FindDefaultFolder();
    return !f.empty() && Load(f);
}

bool ResourceLibrary::IsLoaded() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_loaded;
}

unsigned ResourceLibrary::GetLanguageId() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_language;
}

std::string ResourceLibrary::GetFolder() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_folder;
}

bool ResourceLibrary::LoadWideString(unsigned id, std::wstring& text) const
{
    std::lock_guard<std::mutex> g(m_lock);
    auto wide = m_wideStrings.find(id);
    if (wide == m_wideStrings.end()) {
        auto it = m_strings.find(id);
        // An empty text counts as missing, the same as in LoadString.
        if (it == m_strings.end() || it->second.empty())
            return false;
        // The conversion is done once per id and then cached; the mutable map lets a const method
        // fill it under the lock.
        wide = m_wideStrings.emplace(id, Utf8ToWideString(it->second)).first;
    }
    text = wide->second;
    return true;
}

bool ResourceLibrary::LoadString(unsigned id, std::string& utf8) const
{
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_strings.find(id);
    if (it == m_strings.end() || it->second.empty())
        return false;
    utf8 = it->second;
    return true;
}

bool ResourceLibrary::LoadResource(const std::string& type, unsigned id, std::string& bytes) const
{
    std::string folder;
    {
        // Only the folder is copied under the lock, so the directory scan and file read run
        // without holding it.
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_loaded)
            return false;
        folder = m_folder;
    }
    std::string sub;
    for (char c : type)
        sub.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string dir = folder + sub + "/";
    std::string stem = std::to_string(id);
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    std::string found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Matches the bare id or the id followed by a dot: id 12 finds "12.jpg" but not "120.jpg".
        // If several files match, the one readdir returns first is used.
        if (name == stem || name.rfind(stem + ".", 0) == 0) {
            found = dir + name;
            break;
        }
    }
    closedir(d);
    std::string data;
    if (found.empty() || !ReadFile(found, data) || data.empty())
        return false;
    // bytes changes only on success.
    bytes.swap(data);
    return true;
}

ResourceLibrary& ResourceLibrary::Current()
{
    // A function-local static, so it is built once, on first use, and that first construction is
    // thread-safe.
    static ResourceLibrary library;
    return library;
}

} // namespace platform

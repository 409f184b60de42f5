/*
 * Gives setrune tests a fresh temporary folder, file helpers and a host whose system calls act on
 * recorded state. Every path goes through LocalHost::NativePath before it reaches the file system.
 * The TestHost overrides refuse to delete locked names, record program runs together with the
 * program file's bytes at that moment, and serve libraries and functions from a nested map. They
 * also count loads and frees so tests can check that the two balance. Version blocks, help calls
 * and the catalog likewise come from, or go to, public fields that tests set and read.
 */
#include "tests/installer/setrune/TestHost.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace setrunetest {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place in the string's buffer, so path_ ends up
    // holding the created name.
    std::string pattern = (fs::temp_directory_path() / "setrune-XXXXXX").string();
    if (!::mkdtemp(&pattern[0]))
        throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(msi::LocalHost::NativePath(path), std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened yields no bytes, so it reads as an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps bytes such as "\r\n" exactly as written; an existing file is truncated.
    std::ofstream out(msi::LocalHost::NativePath(path), std::ios::binary);
    out << bytes;
}

bool Exists(const std::string& path)
{
    return fs::exists(msi::LocalHost::NativePath(path));
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload, a missing folder gives an empty list instead of throwing.
    for (const auto& e : fs::directory_iterator(msi::LocalHost::NativePath(folder), ec))
        names.push_back(e.path().filename().string());
    // Sorted so tests can compare against a vector without depending on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TestHost::TestHost(const std::string& root)
    : LocalHost(root + "/Temp/", root + "/Windows"), tempFolder(root + "/Temp/"), windowsFolder(root + "/Windows")
{
    fs::create_directories(tempFolder);
    fs::create_directories(windowsFolder);
}

bool TestHost::DeleteFile(const std::string& path)
{
    std::string native = NativePath(path);
    // Takes the name after the last '/'. With no '/', rfind gives npos, npos + 1 wraps to 0, and
    // the whole path is compared.
    if (locked.count(native.substr(native.rfind('/') + 1)))
        return false;
    return LocalHost::DeleteFile(path);
}

bool TestHost::RunAndWait(const std::string& commandLine)
{
    if (!programsStart)
        return false;
    std::string program;
    // For a quoted first token, the text up to the next quote is read as a path, so the program's
    // bytes at run time are kept. With no closing quote, find gives npos and the rest of the line
    // is taken.
    if (commandLine.size() > 1 && commandLine[0] == '"')
        program = ReadFile(commandLine.substr(1, commandLine.find('"', 1) - 1));
    runs.push_back({commandLine, program});
    return true;
}

void* TestHost::LoadLibrary(const std::string& name)
{
    auto it = libraries.find(name);
    if (it == libraries.end())
        return nullptr;
    ++librariesLoaded;
    // The handle is the address of the inner function map, which stays valid as long as that entry
    // is not erased from libraries.
    return &it->second;
}

void* TestHost::FindFunction(void* library, const std::string& name)
{
    // Only handles from LoadLibrary above may come here. A function registered with a null address
    // looks the same as an absent one.
    auto& functions = *static_cast<std::map<std::string, void*>*>(library);
    auto it = functions.find(name);
    return it == functions.end() ? nullptr : it->second;
}

void TestHost::FreeLibrary(void*)
{
    // Only counted; tests compare librariesFreed with librariesLoaded.
    ++librariesFreed;
}

bool TestHost::FileVersionBlock(const std::string& path, std::vector<unsigned char>* block)
{
    // Looked up by the exact path text.
    auto it = versionBlocks.find(path);
    if (it == versionBlocks.end())
        return false;
    *block = it->second;
    return true;
}

bool TestHost::WinHelp(const std::string& helpFile, unsigned command, unsigned long data)
{
    helpCalls.push_back({helpFile, command, data});
    return true;
}

std::unique_ptr<msi::Catalog> TestHost::CreateCatalog()
{
    if (!catalogWorks)
        return nullptr;
    // Each call makes a new FakeCatalog over the catalog field.
    return std::make_unique<FakeCatalog>(catalog);
}

} // namespace setrunetest

/*
 * Finds, stores and names export files. A folder is read from the current user's settings value,
 * with the documents folder and then HOME as fallbacks, and the folder of a chosen path is written
 * back. The other helpers work on '/'-separated paths: the folder part, a dated default report
 * name, and extension handling that looks only inside the file-name part.
 */
#include "dialogcore/export/ExportPaths.h"

#include <cstdlib>
#include <cwctype>

#include "base/TextFunctions.h"
#include "base/Utf8.h"
#include "platform/DocumentsFolder.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"

const std::wstring g_strLdifExportPathValue = L"LDIFExportFilePath";
const std::wstring g_strReportWizardPathValue = L"ReportWizardFilePath";

namespace {

// Indexed by tm_mon, so January must stay first; ReportDefaultName clamps the index into 0..11.
const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};

} // namespace

std::wstring LoadExportFolder(const std::wstring& valueName)
{
    std::wstring folder;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    // A missing key, a missing value or a failed read all count as no stored folder, so any text
    // Read left behind is dropped.
    if (!key.Open(g_strSettingsKey) || !key.Read(valueName, folder))
        folder.clear();
    if (folder.empty()) {
        std::string documents = platform::GetMyDocumentsPath();
        // Without one the home folder, never the program's working folder.
        if (documents.empty() && std::getenv("HOME"))
            documents = std::getenv("HOME");
        if (!documents.empty())
            folder = Utf8ToWideString(documents) + L"/";
    }
    // This also covers a stored value saved without its trailing '/', so a file name can be
    // appended to any non-empty result directly.
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

void StoreExportFolder(const std::wstring& valueName, const std::wstring& path)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    // If the key cannot be created, nothing is stored and no failure is reported. A path without
    // '/' stores an empty folder.
    if (key.CreateKey(g_strSettingsKey))
        key.Write(valueName, FolderOfPath(path));
}

std::wstring FolderOfPath(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ReportDefaultName(const std::wstring& baseDN, const std::tm& localDate)
{
    const std::wstring dn = baseDN.empty() ? L"RootDSE" : baseDN;
    // With no comma, find gives npos and substr keeps the whole DN: "cn=a,dc=b" gives "cn=a", and
    // "cn=a" stays "cn=a".
    const std::wstring firstRdn = dn.substr(0, dn.find(L','));
    wchar_t date[64];
    const int month = localDate.tm_mon >= 0 && localDate.tm_mon < 12 ? localDate.tm_mon : 0;
    std::swprintf(date, 64, L"%ls-%02d-%04d", kMonths[month], localDate.tm_mday, localDate.tm_year + 1900);
    return MakeSafeFileName(std::wstring(date) + L"(" + firstRdn + L")");
}

std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension)
{
    const size_t slash = path.rfind(L'/');
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    // A full stop before nameStart belongs to a folder, so "/a.b/c" becomes "/a.b/c.txt", while
    // "x.tar.gz" loses only ".gz".
    std::wstring result = dot != std::wstring::npos && dot >= nameStart ? path.substr(0, dot) : path;
    return result + extension;
}

std::wstring WithExtension(const std::wstring& path, const std::wstring& extension)
{
    const size_t slash = path.rfind(L'/');
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    if (path.size() - nameStart > extension.size()) {
        bool same = true;
        const size_t start = path.size() - extension.size();
        for (size_t i = 0; i < extension.size() && same; ++i)
            same = std::towlower(path[start + i]) == std::towlower(extension[i]);
        if (same)
            return path;
    }
    return ReplaceExtension(path, extension);
}

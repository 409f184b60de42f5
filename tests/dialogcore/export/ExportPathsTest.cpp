// Where the export dialogs propose their files, and the report's default
// name and extension switch.

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Utf8.h"
#include "dialogcore/export/ExportPaths.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"

namespace {

// Builds a std::tm from calendar numbers; tm_year counts from 1900 and tm_mon from zero, so
// Date(2026, 12, 9) gives tm_year 126, tm_mon 11, tm_mday 9, with every other field left zero.
std::tm Date(int year, int month, int day)
{
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

// The expected names are the month's full name, the day in two digits and the year, then the base
// DN's first RDN in parentheses. An empty DN and "RootDSE" both give "(RootDSE)", and '.', '/' and
// ':' in the RDN become '_', as in "cn=a_b_c_d".
TEST(ExportPaths, ReportDefaultName)
{
    struct Case {
        std::wstring baseDN;
        std::tm date;
        std::wstring name;
    };
    const Case cases[] = {
        {L"cn=x,o=y", Date(2026, 12, 9), L"December-09-2026(cn=x)"},
        {L"", Date(2026, 1, 31), L"January-31-2026(RootDSE)"},
        {L"RootDSE", Date(2027, 5, 1), L"May-01-2027(RootDSE)"},
        {L"cn=a.b/c:d,o=y", Date(2026, 7, 4), L"July-04-2026(cn=a_b_c_d)"},
        {L"o=lab", Date(2026, 2, 28), L"February-28-2026(o=lab)"},
    };
    // The base DN is streamed as UTF-8 so that a failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(ReportDefaultName(c.baseDN, c.date), c.name) << WideToUtf8Text(c.baseDN);
}

// Only a dot in the last path component counts, so "/home/u.v/report" gains ".csv". Only the last
// dot counts, so "a.b.txt" becomes "a.b.xlsx". A name starting with a dot is taken as all
// extension, so ".hidden" becomes ".csv". An empty path gives the extension alone.
TEST(ExportPaths, ReplaceExtension)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"/home/u/report.csv", L".html", L"/home/u/report.html"},
        {L"/home/u.v/report", L".csv", L"/home/u.v/report.csv"},
        {L"/home/u.v/a.b.txt", L".xlsx", L"/home/u.v/a.b.xlsx"},
        {L"report", L".txt", L"report.txt"},
        {L"/x/.hidden", L".csv", L"/x/.csv"},
        {L"", L".csv", L".csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.result) << c.path;
}

// A name already ending in the extension (in any case) is kept; any other
// gets it in place of its own.
TEST(ExportPaths, WithExtension)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
    };
    // "report.xlsx.csv" ends in ".csv", so only that part is replaced, giving "report.xlsx.xlsx".
    // A folder named "u.xlsx" does not count. A bare ".xlsx" already ends in the extension and is
    // kept.
    const Case cases[] = {
        {L"/home/u/report.xls", L"/home/u/report.xlsx"},
        {L"/home/u/report.xlsx", L"/home/u/report.xlsx"},
        {L"/home/u/report.XLSX", L"/home/u/report.XLSX"},
        {L"/home/u.xlsx/report", L"/home/u.xlsx/report.xlsx"},
        {L"/home/u/report.xlsx.csv", L"/home/u/report.xlsx.xlsx"},
        {L"/home/u/.xlsx", L"/home/u/.xlsx"},
        {L"report", L"report.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithExtension(c.path, L".xlsx"), c.result) << WideToUtf8Text(c.path);
}

// A fixture for the folder tests; all of its setup comes from testsupport::TempHomeTest.
class ExportFolders : public testsupport::TempHomeTest {};

TEST_F(ExportFolders, TheStoredFolderElseTheDocumentsFolder)
{
    // mktemp -d prints the new folder's path followed by a newline, and the substr up to the first
    // '\n' drops it.
    const std::string documents = testsupport::Run("mktemp -d");
    const std::string folder = documents.substr(0, documents.find('\n'));
    // With nothing stored yet, the load falls back to XDG_DOCUMENTS_DIR and adds a trailing '/'.
    setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
    EXPECT_EQ(LoadExportFolder(g_strLdifExportPathValue), Utf8ToWideString(folder) + L"/");
    // Storing a full file path keeps only its folder, and only under the LDIF value; the report
    // wizard's value still falls back to the documents folder.
    StoreExportFolder(g_strLdifExportPathValue, L"/some/where/file.ldif");
    EXPECT_EQ(LoadExportFolder(g_strLdifExportPathValue), L"/some/where/");
    EXPECT_EQ(LoadExportFolder(g_strReportWizardPathValue), Utf8ToWideString(folder) + L"/");
    // Reads the settings key straight from the registry to check that the LDIF folder is stored
    // under the name "LDIFExportFilePath", with its trailing slash.
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    std::wstring stored;
    ASSERT_TRUE(key.Open(g_strSettingsKey));
    ASSERT_TRUE(key.Read(L"LDIFExportFilePath", stored));
    EXPECT_EQ(stored, L"/some/where/");
    // Undoes the environment change and removes the folder made above.
    unsetenv("XDG_DOCUMENTS_DIR");
    testsupport::Run("rmdir '" + folder + "'");
}

TEST_F(ExportFolders, WithoutADocumentsFolderTheHomeFolder)
{
    // One new temporary folder serves as both HOME and XDG_CONFIG_HOME, and XDG_DOCUMENTS_DIR is
    // unset. The load then falls back to the home folder plus '/'.
    const std::string made = testsupport::Run("mktemp -d");
    const std::string home = made.substr(0, made.find('\n'));
    // Both values are copied into strings before any setenv, because the pointer getenv returns
    // need not stay valid once the environment changes.
    const char* oldHome = std::getenv("HOME");
    const std::string previous = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string previousConfig = oldConfig ? oldConfig : "";
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(LoadExportFolder(g_strReportWizardPathValue), Utf8ToWideString(home) + L"/");
    // HOME is set back to its saved text, which is empty if it had none. XDG_CONFIG_HOME is unset
    // again when it had no value before.
    setenv("HOME", previous.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    testsupport::Run("rmdir '" + home + "'");
}

} // namespace

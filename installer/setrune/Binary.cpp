/*
 * Finds a row of the package's Binary table by name. For RunStoredSetup it writes that row's Data
 * stream to a temporary .EXE, runs it with fixed switches and waits for it. Afterwards it asks for
 * a reboot unless the OlvaneMDACSuppressReboot property can be read and is non-zero. Every failure
 * along the way ends quietly with ERROR_SUCCESS.
 */
#include "installer/setrune/Binary.h"

#include <memory>

#include "installer/msi/Host.h"
#include "installer/setrune/MsiHandle.h"
#include "installer/setrune/Paths.h"
#include "installer/setrune/Properties.h"
#include "installer/setrune/Reboot.h"

namespace setrune {
namespace {

// The ? is bound to field 1 of the parameter record made in FetchBinary.
const char kBinaryQuery[] = "SELECT `Data` FROM `Binary` WHERE `Name` = ?";

// The Data field of a Binary row, in *record; false when there is none.
bool FetchBinary(MSIHANDLE hInstall, const std::string& name, MsiHandle* view, MsiHandle* record)
{
    MsiHandle db(MsiGetActiveDatabase(hInstall));
    // view and record are outputs, so the caller can still stream the Data field after this
    // returns.
    if (!db || MsiDatabaseOpenViewA(db, kBinaryQuery, view->Put()) != ERROR_SUCCESS)
        return false;
    MsiHandle params(MsiCreateRecord(1));
    if (MsiRecordSetStringA(params, 1, name.c_str()) != ERROR_SUCCESS)
        return false;
    if (MsiViewExecute(*view, params) != ERROR_SUCCESS)
        return false;
    return MsiViewFetch(*view, record->Put()) == ERROR_SUCCESS;
}

// Deletes the file when it goes out of scope, whatever happened.
class TempFile {
public:
    TempFile(msi::Host& host, std::string path) : host_(host), path_(std::move(path)) {}
    ~TempFile() { host_.DeleteFile(path_); }
    const std::string& Path() const { return path_; }

private:
    msi::Host& host_;
    std::string path_;
};

// Reads in 1024-byte chunks, and a short read marks the end: 2500 bytes come as 1024, 1024 and
// 452; exactly 2048 bytes need a final read of 0.
bool CopyStream(MSIHANDLE record, msi::HostFile& file)
{
    char buffer[1024];
    for (;;) {
        DWORD count = sizeof buffer;
        if (MsiRecordReadStream(record, 1, buffer, &count) != ERROR_SUCCESS)
            return false;
        if (count && !file.Write(buffer, count))
            return false;
        if (count < sizeof buffer)
            return true;
    }
}

} // namespace

bool BinaryHasRecord(MSIHANDLE hInstall, const std::string& name)
{
    MsiHandle view, record;
    bool found = FetchBinary(hInstall, name, &view, &record);
    // The view is closed whenever it was opened, even if no row was fetched.
    if (view)
        MsiViewClose(view);
    return found;
}

UINT RunStoredSetup(MSIHANDLE hInstall, const std::string& name, bool mdac)
{
    MsiHandle view, record;
    if (!FetchBinary(hInstall, name, &view, &record))
        return ERROR_SUCCESS;

    msi::Host& host = TheHost();
    const std::string folder = host.TempFolder();
    std::string path;
    // With no temp folder, no file is made and the action ends.
    auto file = folder.empty() ? nullptr : host.CreateTempFile(folder, "OVM", ".EXE", &path);
    if (!file)
        return ERROR_SUCCESS;
    // TempFile is made only once the file exists, so the file is deleted on every later return.
    TempFile temp(host, path);
    bool copied = CopyStream(record, *file);
    // The written file is closed before it is run.
    file.reset();
    MsiViewClose(view);
    // A program cut short is not run.
    if (!copied)
        return ERROR_SUCCESS;

    // The path is quoted so that spaces in it survive, and the mdac form adds a /c command for the
    // extracted setup.
    std::string command = "\"" + temp.Path() + "\" /r:n /q:a";
    if (mdac)
        command += " /c:\"setup.exe /qnt\"";
    // If the program can't be run, no reboot is requested.
    if (!host.RunAndWait(command))
        return ERROR_SUCCESS;

    std::string suppress;
    if (!GetProperty(hInstall, "OlvaneMDACSuppressReboot", 255, &suppress) || ToLong(suppress) == 0)
        return RequestReboot(hInstall);
    return ERROR_SUCCESS;
}

} // namespace setrune

/*
 * Starts and ends the services the whole program shares. One mutex is held across each step, so
 * the accessors below wait while start-up or shutdown runs. A flag records whether start-up ran,
 * and the internet session is kept here between the two.
 */
#include "shellcore/GlobalServices.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "base/LogStream.h"
#include "base/StringFormat.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/LDAPConnection.h"
#include "model/profiles/CAppConfig.h"
#include "model/clipboard/CArbClipboard.h"
#include "model/nodes/CDataObject.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "model/values/DirectoryConstants.h"
#include "platform/Folders.h"
#include "platform/MessageLogFile.h"
#include "platform/RegistryKey.h"
#include "platform/StringResource.h"
#include "schema/SchemaCache.h"
#include "schema/SyntaxCatalogue.h"
#include "shellcore/ConfirmationTable.h"
#include "shellcore/InternetSession.h"
#include "shellcore/RegistryPaths.h"

namespace {

const char* const kDefaultCertificateFolder = "certificates/";

std::mutex g_lock;
bool g_servicesStarted = false;
std::unique_ptr<CInternetSession> g_internetSession;

bool FileExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string GetCertificateFolder()
{
    std::wstring folder;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    if (!key.Open(g_strSettingsKey) || !key.Read(g_strCertificatePathValue, folder))
        folder.clear();
    // An unreadable settings key and an empty value both fall back to the default folder.
    if (folder.empty()) {
        // Made at once, so that a person finds where to put the files.
        const std::string path = platform::GetUserDataFolder() + kDefaultCertificateFolder;
        platform::MakeFolders(path);
        return path;
    }
    std::string path = WideToUtf8Text(folder);
    // The file names are appended to the folder: without the separator they
    // would name files beside it.
    if (path.back() != '/')
        path.push_back('/');
    return path;
}

bool InitCertificates()
{
    const std::string folder = GetCertificateFolder();
    // A missing trusted-CA file is only logged and set-up still runs. Client authentication is
    // asked for only when the client certificate file exists.
    if (!FileExists(folder + arbldap::kTrustedCAFile)) {
        std::string format, line;
        LoadStringResource(ids::kStrNoCertificateDatabase, format);
        FormatString(line, format.c_str(), folder.c_str());
        LogLine(line);
    }
    return arbldap::InitSSLCertDB(folder, FileExists(folder + arbldap::kClientCertificateFile));
}

void InitGlobalSettings(LogSink outputSink)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // The C random generator is seeded from the clock once, at start-up.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The log and outputSink are in place before the certificate check, which may log a line.
    OpenLogFile();
    if (outputSink)
        g_logStreamBuf.AddSink(outputSink);
    InitCertificates();
    InitSchemaTables();
    RegisterArbClipboardFormat();
    RegisterConfirmations();
    OpenSchemaCacheFile();
    CDataObject::InitCommandImages();
    FillDirectoryConstants();
    g_internetSession = CInternetSession::Open(GetAppConfig());
    LoadGlobalTemplates();
    g_servicesStarted = true;
}

void CloseGlobalSettings()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Does nothing unless start-up ran. Clearing the flag also makes a second call do nothing.
    if (!g_servicesStarted)
        return;
    CloseLogFile();
    g_internetSession.reset();
    g_servicesStarted = false;
}

const CInternetSession* GetInternetSession()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Only the read is under the lock; the pointer stays valid until CloseGlobalSettings resets
    // the session.
    return g_internetSession.get();
}

bool AreGlobalServicesStarted()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_servicesStarted;
}

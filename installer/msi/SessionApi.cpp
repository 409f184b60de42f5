// The session's entry points: properties, modes, actions, features, folders
// and the database.

#include <string>

#include "installer/msi/HandleObjects.h"
#include "installer/msi/Session.h"
#include "installer/msi/TextOut.h"

using namespace msi;

namespace {

// The result is null for an unknown handle or a handle of another kind, which the entry points
// report as ERROR_INVALID_HANDLE, FALSE or 0.
Session* SessionOf(MSIHANDLE h)
{
    auto object = Find<SessionObject>(h);
    return object ? object->session : nullptr;
}

} // namespace

extern "C" {

UINT MsiGetPropertyA(MSIHANDLE hInstall, const char* szName, char* szValueBuf, DWORD* pcchValueBuf)
{
    // The mutex is held across both the handle lookup and the session call; the Session methods
    // lock it again, which a recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (!szName)
        return ERROR_INVALID_PARAMETER;
    // An unset property copies out as an empty string with the usual CopyOut result.
    return CopyOut(s->Property(szName), szValueBuf, pcchValueBuf);
}

UINT MsiSetPropertyA(MSIHANDLE hInstall, const char* szName, const char* szValue)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (!szName || !*szName)
        return ERROR_INVALID_PARAMETER;
    // A null value becomes "", which SetProperty treats as deleting the property.
    s->SetProperty(szName, szValue ? szValue : "");
    return ERROR_SUCCESS;
}

BOOL MsiGetMode(MSIHANDLE hInstall, MSIRUNMODE eRunMode)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    // An unknown handle reads as FALSE, the same as a mode that is off.
    return s && s->Mode(eRunMode) ? TRUE : FALSE;
}

UINT MsiSetMode(MSIHANDLE hInstall, MSIRUNMODE eRunMode, BOOL fState)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    // Only the reboot modes can be set by an action.
    if (eRunMode != MSIRUNMODE_REBOOTATEND && eRunMode != MSIRUNMODE_REBOOTNOW)
        return ERROR_ACCESS_DENIED;
    // Any non-zero BOOL turns the mode on.
    s->SetMode(eRunMode, fState != FALSE);
    return ERROR_SUCCESS;
}

UINT MsiDoActionA(MSIHANDLE hInstall, const char* szAction)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (!szAction)
        return ERROR_INVALID_PARAMETER;
    // The result is whatever was scripted for this action, or ERROR_SUCCESS by default.
    return s->DoAction(szAction);
}

UINT MsiGetFeatureStateA(MSIHANDLE hInstall, const char* szFeature, INSTALLSTATE* piInstalled, INSTALLSTATE* piAction)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (!szFeature || !piInstalled || !piAction)
        return ERROR_INVALID_PARAMETER;
    // An unknown feature gives ERROR_UNKNOWN_FEATURE and leaves both outputs unchanged.
    return s->FeatureState(szFeature, piInstalled, piAction) ? ERROR_SUCCESS : ERROR_UNKNOWN_FEATURE;
}

UINT MsiGetTargetPathW(MSIHANDLE hInstall, const wchar_t* szFolder, wchar_t* szPathBuf, DWORD* pcchPathBuf)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (!szFolder)
        return ERROR_INVALID_PARAMETER;
    // Directory keys are identifiers: plain ASCII.
    std::string key;
    // A character above 0x7f fails with ERROR_DIRECTORY, the same result as an unknown directory.
    for (const wchar_t* p = szFolder; *p; ++p) {
        if (*p > 0x7f)
            return ERROR_DIRECTORY;
        key.push_back(static_cast<char>(*p));
    }
    std::wstring path;
    if (!s->TargetPath(key, &path))
        return ERROR_DIRECTORY;
    // The wide CopyOut counts the buffer size in wchar_t units.
    return CopyOut(path, szPathBuf, pcchPathBuf);
}

MSIHANDLE MsiGetActiveDatabase(MSIHANDLE hInstall)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    Session* s = SessionOf(hInstall);
    // Deferred actions have no database.
    if (!s || !s->GetDatabase() || s->Mode(MSIRUNMODE_SCHEDULED))
        return 0;
    // Each call registers a new handle around the session's database, and the caller closes each
    // one separately.
    return AddHandle(std::make_shared<DatabaseObject>(s->GetDatabase()));
}

} // extern "C"

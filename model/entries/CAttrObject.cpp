/*
 * Makes one attribute value of an entry a tree node. It keeps the raw bytes, shows them through a
 * plug-in when one is found for the name or syntax, and picks how to open the value from its base
 * name or syntax. It also saves the value to a file and deletes or replaces it through the owner's
 * ApplyModifications. m_owner and m_ownerNode are set together, so code that checks m_owner then
 * uses m_ownerNode. A plug-in choice waiting for the schema is finished later in LatePluginText
 * under m_pluginLock, since it changes fields from const methods.
 */
#include "model/entries/CAttrObject.h"

#include <cstdio>

#include "base/LogStream.h"
#include "base/NoCase.h"
#include "base/ReadableText.h"
#include "base/TextFunctions.h"
#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "ldap/LDAPModification.h"
#include "ldap/LDAPModificationList.h"
#include "model/entries/CLDAPObject.h"
#include "model/plugins/CPluginManager.h"
#include "model/profiles/CServerProfile.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/NodePropertyPages.h"
#include "model/values/PasswordScheme.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"
#include "model/values/SpecialValues.h"
#include "model/values/ValueFiles.h"
#include "model/values/ValueLinks.h"
#include "model/values/ValueMagic.h"
#include "model/values/ValueText.h"
#include "platform/DesktopLauncher.h"
#include "platform/FileText.h"
#include "platform/ShellPorts.h"
#include "platform/TempFiles.h"

using namespace arbldap;

namespace {

constexpr unsigned kConfirmSingleValue = 308;

constexpr int kLDAPModDelete = 1;
constexpr int kLDAPModAdd = 0;
constexpr int kLDAPModReplace = 2;

// The temporary files' names begin with it.
const char* const kTempPrefix = "_testmp";

void ShowStop(unsigned stringId)
{
    platform::ShowMessageBox(LoadResourceText(stringId), platform::kMbOk | platform::kMbIconError);
}

// Told by the desktop, perhaps on another thread, once it has tried: a
// target nothing could open is said over the main window, as the web link
// does; a value that seems to open and shows nothing would leave the user
// guessing.
void ReportIfNotOpened(bool opened, unsigned stringId, const std::string& target)
{
    if (opened)
        return;
    RunOnUiThread([stringId, &target] {
        platform::ShowMessageBox(FormatResourceText(stringId, {Utf8ToWideString(target)}),
                                 platform::kMbOk | platform::kMbIconError);
    });
}

} // namespace

CAttrObject::CAttrObject(AttributeOwner* owner, const std::string& name)
    : m_owner(owner), m_ownerNode(owner ? &owner->OwnerNode() : nullptr)
{
    // The name must be set before the lookup: GetAttributeSyntax reads it through GetBaseName.
    CAttrObject::SetName(name);
    // The plug-in chosen for the name (options included) or the syntax: the
    // manager's choices are made before any server opens, the syntax may
    // come later with the schema.
    if (CPluginManager* plugins = GetPluginManager()) {
        m_plugin = plugins->Lookup(name, GetAttributeSyntax());
        RefPtr<CLDAPSchema> schema = FindSchema();
        // The choice waits only when no plug-in was found and there is no schema yet or it is
        // still being fetched.
        m_pluginAwaitsSchema = !m_plugin && (!schema || schema->GetLoadState() == kSchemaFetchInProgress);
    }
}

CAttrObject::~CAttrObject() = default;

void CAttrObject::SetName(const std::string& name)
{
    m_name = name;
    SetCaption(Utf8ToWideString(name));
}

void CAttrObject::StoreValue(const std::string& bytes, const std::wstring& text)
{
    m_value = bytes;
    // A password is not shown, whether or not it is hashed.
    if (IsPasswordValue()) {
        // Always eight stars, whatever the length, so the length stays hidden.
        SetValueText(std::wstring(8, L'*'));
        return;
    }
    std::wstring converted;
    {
        std::lock_guard<std::mutex> lock(m_pluginLock);
        // Clearing the late text stops text from an earlier value being shown for this one.
        m_latePluginText.clear();
        converted = PluginText(m_plugin, m_name, bytes);
    }
    SetValueText(converted.empty() ? text : converted);
}

std::wstring CAttrObject::PluginText(const std::shared_ptr<CPluginProxy>& plugin, const std::string& name,
                                     const std::string& bytes)
{
    // The plug-in's bytes are UTF-8 text; without any, the standard text.
    std::string converted;
    if (plugin && plugin->Call(name, bytes, converted) && !converted.empty())
        return Utf8ToWideString(converted);
    return std::wstring();
}

std::shared_ptr<CPluginProxy> CAttrObject::GetPlugin() const
{
    std::lock_guard<std::mutex> lock(m_pluginLock);
    return m_plugin;
}

std::wstring CAttrObject::LatePluginText(TextPart part) const
{
    std::lock_guard<std::mutex> lock(m_pluginLock);
    // Retried on each call until the schema is loaded or there is no plug-in manager. The lookup
    // then happens once, and its text is kept for later calls.
    if (m_pluginAwaitsSchema) {
        RefPtr<CLDAPSchema> schema = FindSchema();
        CPluginManager* plugins = GetPluginManager();
        if (!plugins || (schema && schema->GetLoadState() != kSchemaFetchInProgress)) {
            m_pluginAwaitsSchema = false;
            if (plugins && schema)
                m_plugin = plugins->Lookup(m_name, schema->GetAttributeSyntax(GetBaseName()));
            // Password values never get plug-in text.
            if (!IsPasswordValue())
                m_latePluginText = PluginText(m_plugin, m_name, m_value);
        }
    }
    return part == TextPart::Head ? ReadableHead(m_latePluginText) : m_latePluginText;
}

std::wstring CAttrObject::GetValueText() const
{
    std::wstring text = LatePluginText(TextPart::Whole);
    return !text.empty() ? text : CDataObject::GetValueText();
}

std::wstring CAttrObject::GetShownText(ShownText which) const
{
    if (which == ShownText::FullName)
        return m_owner ? m_ownerNode->GetShownText(ShownText::DisplayName) : std::wstring();
    if (which != ShownText::ValueText)
        return CDataObject::GetShownText(which);
    std::wstring text = LatePluginText(TextPart::Head);
    return !text.empty() ? text : KeptTextHead(ShownText::ValueText);
}

std::string CAttrObject::GetBaseName() const
{
    // Example: "cn;lang-en" gives "cn"; a name without a semicolon is kept whole.
    size_t semicolon = m_name.find(';');
    return semicolon == std::string::npos ? m_name : m_name.substr(0, semicolon);
}

bool CAttrObject::IsPasswordValue() const
{
    return EqualNoCase(GetBaseName(), "userpassword");
}

// --- answers to the node operations ---

void CAttrObject::Refresh(RefreshArg)
{
    // A value has no children of its own, so its owner entry is refreshed, collapsed, unless it is
    // busy; the argument is ignored.
    if (m_owner && !m_ownerNode->IsBusy())
        m_ownerNode->Refresh(RefreshArg::Collapse);
}

bool CAttrObject::RouteCommandNew()
{
    return m_owner && !m_ownerNode->IsBusy();
}

std::wstring CAttrObject::GetFullName() const
{
    return m_owner ? m_ownerNode->GetDisplayName() : std::wstring();
}

uint32_t CAttrObject::GetSize() const
{
    return static_cast<uint32_t>(m_value.size());
}

ServerLink CAttrObject::GetServerLink() const
{
    return m_ownerNode ? m_ownerNode->GetServerLink() : ServerLink();
}

std::wstring CAttrObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrAttributePropertiesTitle);
}

PropertyPageList CAttrObject::AddPropertyPages()
{
    PropertyPageList pages;
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::TextAttribute, this));
    return pages;
}

std::wstring CAttrObject::GetPasswordTypeName() const
{
    unsigned scheme = 0;
    // Example: a SHA value gives the password text followed by the SHA name in brackets; an
    // unknown scheme gives just "password".
    switch (GetPasswordScheme(Utf8ToWideString(m_value))) {
    case kSchemeSHA: scheme = ids::kStrSchemeSHA; break;
    case kSchemeMD5: scheme = ids::kStrSchemeMD5; break;
    case kSchemeCrypt: scheme = ids::kStrSchemeCrypt; break;
    default: return L"password";
    }
    return LoadResourceText(ids::kStrPassword) + L" [" + LoadResourceText(scheme) + L"]";
}

std::unique_ptr<platform::PopupMenu> CAttrObject::BuildContextMenu()
{
    auto menu = std::make_unique<platform::PopupMenu>();
    if (CanOpenValue())
        menu->AppendItem(ids::kCmdOpenValue, GetOpenCommandText());
    menu->AppendItem(ids::kCmdRefresh, LoadResourceText(ids::kStrRefreshNode));
    menu->AppendSeparator();
    AppendClipboardCommands(*menu, 0);
    menu->AppendSeparator();
    menu->AppendSeparator();
    menu->AppendItem(ids::kCmdSaveValue, LoadResourceText(ids::kStrSaveValue));
    if (IsBinary() && CanRenameInList())
        menu->AppendItem(ids::kCmdLoadValue, LoadResourceText(ids::kStrLoadValue));
    menu->AppendSeparator();
    menu->AppendItem(ids::kCmdProperties, LoadResourceText(ids::kStrProperties));
    return menu;
}

// --- the schema ---

RefPtr<CLDAPSchema> CAttrObject::FindSchema() const
{
    RefPtr<CLDAPSchema> schema = m_owner ? m_ownerNode->GetSchema() : RefPtr<CLDAPSchema>();
    // Without the owner's schema, the server node's is used.
    if (!schema)
        if (CLDAPObject* server = GetServerNode())
            schema = server->GetSchema();
    return schema;
}

std::string CAttrObject::GetAttributeSyntax() const
{
    RefPtr<CLDAPSchema> schema = FindSchema();
    return schema ? schema->GetAttributeSyntax(GetBaseName()) : std::string();
}

bool CAttrObject::IsSingleValued() const
{
    // Unlike FindSchema there is no fallback to the server: without an owner or its schema the
    // answer is false.
    RefPtr<CLDAPSchema> schema = m_owner ? m_ownerNode->GetSchema() : RefPtr<CLDAPSchema>();
    return schema && schema->IsSingleValued(GetBaseName());
}

bool CAttrObject::IsReadOnly() const
{
    RefPtr<CLDAPSchema> schema = m_owner ? m_ownerNode->GetSchema() : RefPtr<CLDAPSchema>();
    return schema && !schema->IsUserModifiable(GetBaseName());
}

bool CAttrObject::ConfirmSingleValueReplace() const
{
    // The question is asked only when the attribute is single-valued and the owner already shows a
    // node of this name. No dialog port means no.
    if (!IsSingleValued() || !m_owner || !m_owner->FindAttributeNode(m_name))
        return true;
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    return dialogs && dialogs->ShowCheckMessageBox(LoadResourceText(ids::kStrReplaceSingleValue), std::wstring(),
                                                   kConfirmSingleValue, 3) == platform::kIdYes;
}

// --- opening ---

CAttrObject::Opener CAttrObject::FindOpener() const
{
    const std::string base = GetBaseName();
    // The password check comes first, then names that have their own opener; any other name falls
    // through to the syntax check.
    if (IsPasswordValue())
        return Opener::Password;
    if (IsLinkAttributeName(base)) {
        if (EqualNoCase(base, "jpegphoto"))
            return Opener::JpegPhoto;
        if (EqualNoCase(base, "photo"))
            return Opener::Photo;
        if (EqualNoCase(base, "audio"))
            return Opener::Audio;
        if (EqualNoCase(base, "mail"))
            return Opener::Mail;
        if (EqualNoCase(base, "labeledurl") || EqualNoCase(base, "labeleduri") || EqualNoCase(base, "nsdirectoryurl") ||
            EqualNoCase(base, "memberurl"))
            return Opener::Link;
        if (EqualNoCase(base, "usercertificate") || EqualNoCase(base, "cacertificate"))
            return Opener::Certificate;
    }
    if (IsLinkSyntax(GetAttributeSyntax()))
        return Opener::DistinguishedName;
    return Opener::None;
}

bool CAttrObject::CanOpenValue() const
{
    return FindOpener() != Opener::None;
}

bool CAttrObject::IsOpenValueAvailable() const
{
    switch (FindOpener()) {
    case Opener::None: return false;
    case Opener::Certificate:
    case Opener::Password:
        // Their dialogs come from the installed port.
        return GetNodeDialogPort() != nullptr;
    default: return true;
    }
}

std::wstring CAttrObject::GetOpenCommandText() const
{
    switch (FindOpener()) {
    case Opener::JpegPhoto:
    case Opener::Photo: return LoadResourceText(ids::kStrOpenImage);
    case Opener::Audio: return LoadResourceText(ids::kStrOpenSound);
    case Opener::Mail: return LoadResourceText(ids::kStrOpenMail);
    case Opener::Link: return LoadResourceText(ids::kStrOpenLink);
    case Opener::Certificate: return LoadResourceText(ids::kStrOpenCertificate);
    case Opener::DistinguishedName: return LoadResourceText(ids::kStrGoToEntry);
    case Opener::Password: return LoadResourceText(ids::kStrPasswordManager);
    case Opener::None: break;
    }
    return std::wstring();
}

std::string CAttrObject::DetectImageExtension() const
{
    return ::DetectImageExtension(m_value);
}

std::string CAttrObject::DetectSoundExtension() const
{
    return ::DetectSoundExtension(m_value);
}

void CAttrObject::OpenValue()
{
    if (m_owner && m_ownerNode->IsBusy())
        return;
    switch (FindOpener()) {
    case Opener::None: return;
    case Opener::JpegPhoto: OpenInTempFile("jpg"); return;
    case Opener::Photo: {
        // The image type is found from the bytes; if none matches, an error is shown and nothing
        // is opened.
        std::string extension = DetectImageExtension();
        if (extension.empty())
            ShowStop(ids::kStrUnknownImage);
        else
            OpenInTempFile(extension);
        return;
    }
    case Opener::Audio: {
        std::string extension = DetectSoundExtension();
        if (extension.empty())
            ShowStop(ids::kStrUnknownSound);
        else
            OpenInTempFile(extension);
        return;
    }
    case Opener::Mail: OpenLink(MakeMailtoLink(m_value)); return;
    case Opener::Link: OpenLink(GetLabeledUriLink(m_value)); return;
    case Opener::Certificate: ShowCertificates(); return;
    case Opener::DistinguishedName:
        if (CLDAPObject* server = GetServerNode())
            server->NavigateToDN(LDAPDN(m_value));
        return;
    case Opener::Password: EditPassword(); return;
    }
}

void CAttrObject::EditPassword()
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    std::wstring result;
    if (!dialogs || !m_owner || !dialogs->EditPassword(Utf8ToWideString(m_value), m_name, result))
        return;
    const std::string value = WideToUtf8Text(result);
    // An unchanged password sends nothing.
    if (value != m_value)
        ReplaceValue(value);
}

std::string CAttrObject::CreateTempValueFile(const std::string& extension)
{
    std::string path;
    int error = 0;
    if (!platform::CreateTempFileWithBytes(kTempPrefix, extension, m_value, path, &error)) {
        // Error 1 shows the no-temporary-name text; any other failure shows the write-failed text.
        ShowStop(error == 1 ? ids::kStrNoTempName : ids::kStrWriteFailed);
        return std::string();
    }
    return path;
}

void CAttrObject::OpenInTempFile(const std::string& extension)
{
    std::string path = CreateTempValueFile(extension);
    if (path.empty())
        return;
    platform::RegisterTempFile(path);
    if (std::shared_ptr<platform::DesktopLauncher> launcher = platform::GetDesktopLauncher())
        launcher->OpenFileThen(path, [path](bool opened) { ReportIfNotOpened(opened, ids::kStrFileNotOpened, path); });
}

void CAttrObject::OpenLink(const std::string& link)
{
    // A value is foreign data: only links the desktop may safely follow.
    if (!platform::IsOpenableUrl(link)) {
        LogLine("Not opened, not a web, directory or mail link: " + link);
        return;
    }
    if (std::shared_ptr<platform::DesktopLauncher> launcher = platform::GetDesktopLauncher())
        launcher->OpenUrlThen(link, [link](bool opened) { ReportIfNotOpened(opened, ids::kStrLinkNotOpened, link); });
}

void CAttrObject::ShowCertificates()
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    if (!dialogs || !m_owner)
        return;
    std::wstring caption =
        FormatResourceText(ids::kStrCertificateCaption, {Utf8ToWideString(m_ownerNode->GetDN().GetText())});
    std::vector<CAttrObject*> nodes = m_owner->GetCertificateNodes();
    std::vector<CertificatePage> pages;
    size_t active = 0;
    // Example: three certificates with this the second give titles ending 1, 2 and 3, and page
    // index 1 opens first. A single certificate gets a title with no number.
    for (size_t i = 0; i < nodes.size(); ++i) {
        std::wstring title = LoadResourceText(ids::kStrCertificatePage);
        if (nodes.size() > 1)
            title += std::to_wstring(i + 1);
        pages.push_back(CertificatePage{title, nodes[i]->GetValue()});
        if (nodes[i] == this)
            active = i;
    }
    dialogs->ShowCertificates(caption, pages, active);
}

// --- saving ---

void CAttrObject::SaveValueToFile()
{
    std::wstring rdnValue = m_owner ? m_owner->GetRDNValue() : std::wstring();
    // Example: RDN value a and name cn give a file name built from "a_cn", with an extension of
    // bin for binary values and txt otherwise.
    std::wstring fileName = MakeSafeFileName(rdnValue + L"_" + Utf8ToWideString(m_name));
    SaveValueAs(IsBinary() ? L"bin" : L"txt", fileName, LoadResourceText(ids::kStrValueFileFilter));
}

bool CAttrObject::CanSaveValue() const
{
    return GetNodeDialogPort() != nullptr;
}

void CAttrObject::WriteValueFile(const std::wstring& path)
{
    if (platform::WriteStringToFile(m_value, WideToUtf8Text(path)) != 0)
        ShowStop(ids::kStrWriteFailed);
}

void CAttrObject::SaveRawValue(const std::wstring& extension, const std::wstring& fileName, const std::wstring& filter)
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    std::wstring path;
    if (dialogs && dialogs->ChooseSaveFile(extension, fileName, filter, path))
        WriteValueFile(path);
}

// --- deleting and changing ---

bool CAttrObject::PromptDelete()
{
    if (m_owner && m_ownerNode->IsBusy())
        return false;
    return platform::ShowMessageBox(LoadResourceText(ids::kStrDeleteValue),
                                    platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

bool CAttrObject::Delete(DeleteArg how)
{
    if (!m_owner || m_ownerNode->IsBusy())
        return false;
    if (how == DeleteArg::AskFirst && !PromptDelete())
        return false;
    // The value that names the entry is refused after the question but before anything is sent.
    if (IsNamingValue()) {
        ShowNamingValueRefusal();
        return false;
    }
    CServerProfile* server = GetServerProfile();
    // With password history on, the owner removes the password in its own way instead of through a
    // plain delete.
    if (server && server->IsPasswordHistoryEnabled() && IsPasswordValue())
        return m_owner->RemovePasswordValue(m_value);
    LDAPModificationList modifications;
    modifications.Add(LDAPModification(LDAPAttribute(m_name, m_value), kLDAPModDelete));
    return m_owner->ApplyModifications(modifications, true);
}

bool CAttrObject::IsNamingValue() const
{
    if (!m_owner)
        return false;
    // The server compares the RDN's type and value without letter case.
    const arbldap::LDAPRDN rdn = m_ownerNode->GetFirstRDN();
    // m_name is compared whole, options included, with the RDN's type.
    return !rdn.GetType().empty() && EqualNoCase(rdn.GetType(), m_name) && EqualNoCase(rdn.GetValue(), m_value);
}

void CAttrObject::ShowNamingValueRefusal() const
{
    const std::string naming = m_name + "=" + m_value;
    platform::ShowMessageBox(LoadResourceText(ids::kStrNamingValue),
                             FormatResourceText(ids::kStrNamingValueCaption, {Utf8ToWideString(naming)}),
                             platform::kMbOk | platform::kMbIconError);
}

bool CAttrObject::DeleteValues(const std::vector<CAttrObject*>& nodes, bool refresh)
{
    if (!m_owner || m_ownerNode->IsBusy())
        return false;
    // The entry keeps the value that names it: nothing is sent.
    for (CAttrObject* node : nodes)
        if (node->IsNamingValue()) {
            node->ShowNamingValueRefusal();
            return false;
        }
    LDAPModificationList modifications;
    for (CAttrObject* node : nodes)
        modifications.Add(LDAPModification(LDAPAttribute(node->GetName(), node->GetValue()), kLDAPModDelete));
    return m_owner->ApplyModifications(modifications, refresh);
}

bool CAttrObject::ReplaceValue(const std::string& newValue)
{
    if (!m_owner)
        return false;
    LDAPModificationList modifications;
    RefPtr<CLDAPSchema> schema = m_ownerNode->GetSchema();
    // Three ways: a single value is replaced outright; without an equality rule the whole
    // attribute is rewritten; otherwise the old value is deleted and the new one added in one
    // request.
    if (IsSingleValued()) {
        modifications.Add(LDAPModification(LDAPAttribute(m_name, newValue), kLDAPModReplace));
    } else if (schema && !schema->HasEqualityMatch(GetBaseName())) {
        // A value of such an attribute (a photo) cannot be named alone: the
        // attribute is replaced with its other values and the new one.
        StringList values;
        // Example: values a and b with this node a, replaced by c, send a replace with b and c.
        // Only nodes of the same operational kind with exactly the same name count.
        for (CAttrObject* node : m_owner->GetAttributeNodes(IsOperational()))
            if (node != this && node->GetName() == m_name)
                values.Add(node->GetValue());
        values.Add(newValue);
        modifications.Add(LDAPModification(LDAPAttribute(m_name, values), kLDAPModReplace));
    } else {
        modifications.Add(LDAPModification(LDAPAttribute(m_name, m_value), kLDAPModDelete));
        modifications.Add(LDAPModification(LDAPAttribute(m_name, newValue), kLDAPModAdd));
    }
    return m_owner->ApplyModifications(modifications, true);
}

bool CAttrObject::LoadValueFromFile(const std::string& bytes)
{
    // An empty value is refused here too, not only by the file loader.
    if (bytes.empty())
        return false;
    return ReplaceValue(bytes);
}

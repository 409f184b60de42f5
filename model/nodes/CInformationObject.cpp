/*
 * Information nodes, and the base-class code that hangs one under a node. ReportInformation runs
 * ShowInformationNode on the user-interface thread. That builds the node from a text and an
 * optional detail, hangs it, and expands the holder. If the holder is current, it selects and
 * opens the new node. It then logs the message and, when the configuration asks for it, starts a
 * removal timer kept in CRemovalTimerMap under the node's id. The destructor drops that entry, and
 * Refresh reloads the holder with RefreshArg::Collapse.
 */
#include "model/nodes/CInformationObject.h"

#include <algorithm>

#include "base/LogStream.h"
#include "ids/StringIds.h"
#include "model/profiles/CAppConfig.h"
#include "model/services/RemovalTimerMap.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"

namespace {

constexpr int kIconInformation = 276;

} // namespace

CInformationObject::CInformationObject(const std::wstring& text, const std::wstring& detail, const ServerLink& server)
    : CMessageObject(server)
{
    // With no detail, the name is the generic Information text and the value is the text. With a
    // detail, the text becomes the name and the detail becomes the value.
    if (detail.empty()) {
        SetDisplayName(LoadResourceText(ids::kStrInformation));
        SetValueText(text);
    } else {
        SetDisplayName(text);
        SetValueText(detail);
    }
    SetCaption(GetDisplayName());
}

CInformationObject::~CInformationObject()
{
    // The timer map is keyed by node id, so the entry goes with the node and no timer is left
    // naming a destroyed node.
    CRemovalTimerMap::Instance().Forget(GetNodeId());
}

void CInformationObject::Refresh()
{
    if (CDataObject* holder = GetParentNode())
        holder->Refresh(RefreshArg::Collapse);
}

std::wstring CInformationObject::GetFullName() const
{
    return GetValueText();
}

std::wstring CInformationObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrInformationTypeName);
}

std::wstring CInformationObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrInformationPropertiesTitle);
}

PropertyPageList CInformationObject::AddPropertyPages()
{
    PropertyPageList pages;
    pages.push_back(std::make_unique<MessagePropertiesPage>(this, kIconInformation, std::wstring(), std::wstring(),
                                                            std::wstring(),
                                                            LoadResourceText(ids::kStrInformationPageTitle)));
    return pages;
}

void CInformationObject::StartRemovalTimer()
{
    // A negative configured timeout counts as 0. For example, 30 seconds gives 30000 ms. 5000000
    // seconds would give 5000000000 ms, which is capped at UINT32_MAX before it is narrowed.
    int32_t seconds = std::max<int32_t>(GetAppConfig().m_nInfoTimeoutSec, 0);
    uint64_t delayMs = uint64_t(seconds) * 1000;
    CRemovalTimerMap::Instance().Start(GetNodeId(), static_cast<uint32_t>(std::min<uint64_t>(delayMs, UINT32_MAX)));
}

int CInformationObject::GetRemovalTimerId() const
{
    return CRemovalTimerMap::Instance().GetTimerId(GetNodeId());
}

// The base class's report of a piece of information: an information node
// under the node.

void CDataObject::ReportInformation(const std::wstring& text, const std::wstring& detail)
{
    // If the call cannot run on the user-interface thread, the message is still logged: the detail
    // when there is one, otherwise the text.
    if (!RunOnUiThread([&] { ShowInformationNode(text, detail); }))
        LogLine(detail.empty() ? text : detail);
}

void CDataObject::ShowInformationNode(const std::wstring& text, const std::wstring& detail)
{
    // The holder's item is read before the new node is hung, and is handed to EndReport
    // afterwards.
    platform::TreeItem item = GetTreeItem();
    auto* information = static_cast<CInformationObject*>(
        HangReportNode(std::make_unique<CInformationObject>(text, detail, GetServerLink())));
    Expand(ExpandArg::ChildrenAndAttributes);

    if (information && IsCurrent()) {
        HideProgress();
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl())
            tree->SelectItem(information->GetTreeItem());
        information->ShowContents(ShowContentsArg::Open);
    }
    if (information)
        information->UpdateChildIndicator();

    LogLine(detail.empty() ? text : detail);

    EndReport(item);
    // The timer starts only after EndReport, and only when auto-removal is switched on.
    if (information && GetAppConfig().m_bAutoRemoveInfo != 0)
        information->StartRemovalTimer();
    UpdateChildIndicator();
}

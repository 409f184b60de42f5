#include "model/nodes/CErrorObject.h"

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/NodeRegistry.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"
#include "platform/ShellPorts.h"

namespace {

constexpr int kIconError = 274;

// "[%s %d]"
std::wstring Caption(int resultCode)
{
    return L"[" + LoadResourceText(ids::kStrErrorMarker) + L" " + std::to_wstring(resultCode) + L"]";
}

} // namespace

CErrorObject::CErrorObject(int resultCode, const std::wstring& message, const ServerLink& server)
    : CMessageObject(server), m_resultCode(resultCode)
{
    SetValueText(message);
    SetCaption(Caption(resultCode));
    SetDisplayName(GetFullName());
}

void CErrorObject::Refresh(RefreshArg)
{
    if (CDataObject* holder = GetParentNode())
        holder->Refresh(RefreshArg::Collapse);
}

std::wstring CErrorObject::GetFullName() const
{
    // "[%s %d] %s"
    return Caption(m_resultCode) + L" " + GetValueText();
}

std::wstring CErrorObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrErrorTypeName);
}

std::wstring CErrorObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrErrorPropertiesTitle);
}

PropertyPageList CErrorObject::AddPropertyPages()
{
    PropertyPageList pages;
    pages.push_back(std::make_unique<MessagePropertiesPage>(
        this, kIconError, LoadResourceText(ids::kStrErrorPageDescription), std::to_wstring(m_resultCode),
        std::wstring(), LoadResourceText(ids::kStrErrorPageTitle)));
    return pages;
}

// The base class's report of an error: an error node under the node.

void CDataObject::ReportError(arbldap::LDAPException error)
{
    // The views are changed on the user-interface thread, in one go; the line
    // is logged even when they are gone.
    if (!RunOnUiThread([&] { ShowErrorNode(error); }))
        LogLine(FormatLDAPError(error));
}

void CDataObject::ShowErrorNode(const arbldap::LDAPException& error)
{
    platform::TreeItem item = GetTreeItem();
    // The library's diagnostic (a refused certificate's reason, the server's
    // message) follows the result text: "Can't contact LDAP server" alone
    // sends a person looking for a network fault.
    std::wstring message = Utf8ToWideString(error.GetResultText());
    if (!error.GetMessage().empty())
        message += L": " + Utf8ToWideString(error.GetMessage());
    auto* errorNode = static_cast<CErrorObject*>(
        HangReportNode(std::make_unique<CErrorObject>(error.GetResultCode(), message, GetServerLink())));
    NodeId errorId = errorNode ? errorNode->GetNodeId() : kNoNode;
    Expand(ExpandArg::ChildrenAndAttributes);

    if (errorNode && IsCurrent()) {
        std::shared_ptr<platform::ListPort> list = platform::GetListControl();
        int row = -1;
        if (list && list->GetItemCount() == 0 && (GetType() == kNodeServer || GetType() == kNodeEntry)) {
            ShowContents(ShowContentsArg::Open);
            // Showing the node may have reloaded its children.
            errorNode = static_cast<CErrorObject*>(NodeRegistry::Find(errorId));
            if (errorNode)
                row = list->FindItemByData(errorNode->GetItemData());
        }
        if (errorNode && row < 0)
            row = UpdateRowText(*errorNode, 0);
        if (row >= 0) {
            std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort();
            if (view)
                view->SuspendSelectionHandling(true);
            SelectSingleItem(row, true);
            if (view)
                view->SuspendSelectionHandling(false);
        }
    }
    if (errorNode)
        errorNode->UpdateChildIndicator();

    LogLine(FormatLDAPError(error));

    EndReport(item);
    UpdateChildIndicator();
}

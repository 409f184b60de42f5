#include "model/nodes/CTreeRefreshThread.h"

#include "ids/StringIds.h"
#include "model/nodes/CDataObject.h"
#include "model/nodes/ListViewOperations.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"

CTreeRefreshThread::CTreeRefreshThread(CDataObject* node, RefreshArg how)
    : CTreeWalkThread(node, nullptr), m_reload(how)
{
    SetBlockValue(how == RefreshArg::Collapse);
}

void CTreeRefreshThread::DoWork()
{
    RunOnUiThread([this] {
        // Stopped already: the rows stay as they were.
        if (IsStopAskedOnUiThread())
            return;
        CDataObject* node = Node();
        if (node && node->IsCurrent())
            RemoveAllRows();
    });
    // A stop asked while the rows went ends the refresh before its walk.
    if (IsStopRequested())
        ThrowIfBreak();
    Walk();
    SetNodeStatusText(LoadResourceText(ids::kStrReloading));
    // A collapsed subtree is read anew; one kept expanded keeps its children.
    FinishWithLoadChildren(*this,
                           m_reload == RefreshArg::Collapse ? LoadChildrenArg::Anew : LoadChildrenArg::KeepChildren);
}

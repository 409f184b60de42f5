#include "model/entries/CServerTreeWalkThread.h"

#include "model/entries/EntryJobs.h"

#include "model/entries/CServerObject.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/services/UiThread.h"

CServerTreeWalkThread::CServerTreeWalkThread(CServerObject* server) : CTreeWalkThread(server, nullptr), m_server(server)
{
}

void CServerTreeWalkThread::DoWork()
{
    Walk();
    RunOnUiThread([this] {
        // The node is this job's until the removal: it is gone only if
        // something else removed it meanwhile.
        if (Node() == m_server && !IsCancelled())
            RemoveServer(*m_server);
    });
}

void CServerTreeWalkThread::RemoveServer(CServerObject& server)
{
    platform::TreeItem item = server.GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    // Before the children go: the selection may be among them.
    const platform::TreeItem next = tree && item ? ItemSelectedAfterRemoving(*tree, item) : platform::TreeItem();
    DeleteChildItems(item);
    int row = FindObjectRow(server);
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (row >= 0 && list)
        list->DeleteItem(row);
    if (tree && item)
        tree->DeleteItem(item);
    if (CDataObject* shown = GetSelectedTreeObject())
        shown->UpdateChildIndicator();
    // Its destructor lets go of this job: the finish work then no longer
    // reaches the node.
    delete &server;
    SelectItemAfterRemoving(next);
}

std::shared_ptr<CLDAPThread> MakeServerTreeWalkJob(CServerObject* server)
{
    return std::make_shared<CServerTreeWalkThread>(server);
}

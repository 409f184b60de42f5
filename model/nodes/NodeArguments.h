#pragma once
// The arguments of the node operations, one type for each operation, so that
// one operation's meaning cannot be handed to another. The numbers are the
// ones the operations have always taken, and the worker messages carry them
// (WM_NODE_EXPAND an ExpandArg, WM_NODE_LOAD_CHILDREN a LoadChildrenArg,
// WM_NODE_REFRESH a RefreshArg).

#include <cstdint>

class CLDAPOperationThread;

// Expand (and the child fetch it starts): what a node not loaded yet reads.
enum class ExpandArg : intptr_t {
    ChildrenAndAttributes = 0, // and its tree item is expanded
    AttributesOnly = 1,        // its children stay unread, its item as it is
    ChildrenUnexpanded = 2,    // children and attributes; its item as it is
};

// ShowContents: how a node whose children are not read yet is opened; a
// node that has them is shown as it is.
enum class ShowContentsArg : intptr_t {
    Open = 0,           // its children and attributes read, its item expanded
    AttributesOnly = 1, // its attributes read (shown again once they were)
    OpenCollapsed = 2,  // its children and attributes read, its item as it is
};

// Refresh: the subtree read again from the server once its jobs stopped.
enum class RefreshArg : intptr_t {
    Collapse = 0,     // collapsed first; the children are read anew
    KeepExpanded = 1, // the tree stays as it is; the node's values are read again
};

// LoadChildren.
enum class LoadChildrenArg : intptr_t {
    Anew = 0,         // the children dropped and read anew (a server connects anew)
    KeepChildren = 1, // the children stay; the node's values are read again
};

// Delete.
enum class DeleteArg : intptr_t {
    Confirmed = 0, // asked already, or nothing to ask
    AskFirst = 1,  // a node that asks before it goes asks
};

// What ShowContents has Expand read for a node not loaded yet.
constexpr ExpandArg ExpandFor(ShowContentsArg how)
{
    return how == ShowContentsArg::AttributesOnly  ? ExpandArg::AttributesOnly
           : how == ShowContentsArg::OpenCollapsed ? ExpandArg::ChildrenUnexpanded
                                                   : ExpandArg::ChildrenAndAttributes;
}

// The node call a job has made on the user-interface thread when it ends,
// for its own node: the message and its argument go together.
void FinishWithExpand(CLDAPOperationThread& job, ExpandArg how);
void FinishWithLoadChildren(CLDAPOperationThread& job, LoadChildrenArg how);

// The node's menus and the command table.

#include <mutex>

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/nodes/CDataObject.h"
#include "platform/ResourceText.h"

namespace {

// Grayed and disabled together; used for the clipboard items that the flags rule out.
constexpr uint32_t kGrayed = platform::kMenuGrayed | platform::kMenuDisabled;

// One table is shared by every node. The lock keeps InitCommandImages from rewriting it while
// another thread copies or searches it.
std::mutex g_commandLock;
CommandList g_commandTable;

// A command of 0 becomes a separator, so the table's closing {0, 0} entry ends the menu with one.
void AppendCommands(platform::PopupMenu& menu, const CommandList& commands)
{
    for (const CommandEntry& entry : commands) {
        if (entry.command == 0)
            menu.AppendSeparator();
        else
            menu.AppendItem(entry.command, LoadResourceText(entry.stringId));
    }
}

} // namespace

void CDataObject::InitCommandImages()
{
    std::lock_guard<std::mutex> lock(g_commandLock);
    // The closing {0, 0} entry is never matched by IsCommandListed, which turns 0 away before
    // searching.
    g_commandTable = {
        {ids::kCmdEditCut, ids::kStrCut},
        {ids::kCmdEditPaste, ids::kStrPaste},
        {ids::kCmdEditCopy, ids::kStrCopy},
        {ids::kCmdNewServerProfile, ids::kStrNewServerProfile},
        {ids::kCmdDelete, ids::kStrDelete},
        {ids::kCmdExportLDIF, ids::kStrExportLDIF},
        {0, 0},
    };
}

bool CDataObject::IsCommandListed(uint32_t command)
{
    if (command == 0)
        return false;
    std::lock_guard<std::mutex> lock(g_commandLock);
    for (const CommandEntry& entry : g_commandTable)
        if (entry.command == command)
            return true;
    return false;
}

CommandList CDataObject::GetCommandTable()
{
    std::lock_guard<std::mutex> lock(g_commandLock);
    // The table is returned by value, so the caller can iterate its copy after the lock is
    // released.
    return g_commandTable;
}

std::unique_ptr<platform::PopupMenu> CDataObject::BuildContextMenu()
{
    auto menu = std::make_unique<platform::PopupMenu>();
    menu->AppendItem(ids::kCmdRefresh, LoadResourceText(ids::kStrRefreshNode));
    menu->AppendSeparator();
    // Flags 0 leave Cut grayed and Copy and Paste enabled.
    AppendClipboardCommands(*menu, 0);
    menu->AppendSeparator();
    return menu;
}

void CDataObject::AppendPropertiesCommand(platform::PopupMenu& menu)
{
    menu.AppendItem(ids::kCmdProperties, LoadResourceText(ids::kStrProperties));
}

std::unique_ptr<platform::PopupMenu> CDataObject::CreateCommandMenu(bool all)
{
    auto menu = std::make_unique<platform::PopupMenu>();
    CommandList list;
    // The list lives until the end of this function, because GetCommandList returns a reference to
    // it.
    AppendCommands(*menu, all ? GetCommandTable() : GetCommandList(list));
    return menu;
}

CommandList& CDataObject::GetCommandList(CommandList& list)
{
    GetDefaultCommandList(list);
    return list;
}

void CDataObject::GetDefaultCommandList(CommandList& list)
{
    list = {{ids::kCmdEditCut, ids::kStrCut}, {ids::kCmdEditCopy, ids::kStrCopy}, {ids::kCmdEditPaste, ids::kStrPaste}};
}

// Worked cases: kClipboardCut gives Cut enabled, Copy grayed and Paste enabled.
// kClipboardNoCopyPaste grays all three. Both flags give Cut enabled and Copy and Paste grayed.
void CDataObject::AppendClipboardCommands(platform::PopupMenu& menu, uint32_t flags)
{
    menu.AppendItem(ids::kCmdEditCut, LoadResourceText(ids::kStrCut),
                    (flags & kClipboardCut) ? platform::kMenuEnabled : kGrayed);
    menu.AppendItem(ids::kCmdEditCopy, LoadResourceText(ids::kStrCopy),
                    (flags & (kClipboardCut | kClipboardNoCopyPaste)) ? kGrayed : platform::kMenuEnabled);
    menu.AppendItem(ids::kCmdEditPaste, LoadResourceText(ids::kStrPaste),
                    (flags & kClipboardNoCopyPaste) ? kGrayed : platform::kMenuEnabled);
}

/*
 * Answers the main window's command questions from fixed tables: whether a command is hidden from
 * the second toolbar or the menus, how a drop-down list's texts become menu items within an id
 * range, and which entry template a range id picks.
 */
#include "shellcore/FrameCommands.h"

#include <algorithm>

#include "ids/CommandIds.h"

const std::vector<uint32_t>& HiddenToolbarCommands()
{
    static const std::vector<uint32_t> kCommands = {
        ids::kCmdEntryTemplates, ids::kCmdRename,        ids::kCmdNoAction32852, ids::kCmdNoAction32854,
        ids::kCmdNoAction32856,  ids::kCmdNoAction32857, ids::kCmdNoAction32858, ids::kCmdNoAction32876,
        ids::kCmdNoAction32878,  ids::kCmdNoAction32908, ids::kCmdNoAction32909};
    return kCommands;
}

const std::vector<uint32_t>& HiddenMenuCommands()
{
    static const std::vector<uint32_t> kCommands = {ids::kCmdNoAction32854, ids::kCmdNoAction32908,
                                                    ids::kCmdNoAction32909, ids::kCmdNoAction32878};
    return kCommands;
}

bool IsHiddenToolbarCommand(uint32_t command)
{
    const auto& c = HiddenToolbarCommands();
    return std::find(c.begin(), c.end(), command) != c.end();
}

bool IsHiddenMenuCommand(uint32_t command)
{
    const auto& c = HiddenMenuCommands();
    return std::find(c.begin(), c.end(), command) != c.end();
}

size_t FillRangeMenu(platform::PopupMenu& menu, const CommandRange& range, const std::vector<std::wstring>& texts)
{
    menu = platform::PopupMenu();
    // For example, kFavoriteCommands holds 512 ids (3584 to 4095), so 600 texts give 512 items,
    // the last with id 4095.
    size_t n = std::min(texts.size(), range.Capacity());
    for (size_t i = 0; i < n; ++i)
        menu.AppendItem(range.first + static_cast<uint32_t>(i), texts[i]);
    return n;
}

TemplateChoice ChooseTemplate(uint32_t command, size_t serverCount, size_t globalCount)
{
    TemplateChoice choice;
    if (!kTemplateCommands.Contains(command))
        return choice;
    // With 3 server and 2 global templates, id 4100 gives k 4, which is not below 3; 4 - 3 = 1 is
    // below 2, so it picks global template 1. Id 4101 gives 2, which is not below 2, so nothing is
    // found.
    size_t k = kTemplateCommands.IndexOf(command);
    if (k < serverCount) {
        choice.found = true;
        choice.index = k;
    } else if (k - serverCount < globalCount) {
        choice.found = true;
        choice.global = true;
        choice.index = k - serverCount;
    }
    return choice;
}

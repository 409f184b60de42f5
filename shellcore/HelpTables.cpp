/*
 * Holds the help's fixed tables and answers lookups on them. A linear scan maps a command or
 * window id to a popup topic or help context, and a small parser pulls one topic's text out of a
 * popup file. A click in the main window is turned into a popup file and topic. The tables end
 * with a (0, 0) pair, and their byte sizes are exported beside them to bound the scan.
 */
#include "shellcore/HelpTables.h"

#include <sstream>

#include "ids/CommandIds.h"

uint32_t LookUpHelpId(const HelpIdPair* table, size_t tableBytes, uint32_t id)
{
    if (!table)
        return 0;
    // The byte size bounds the scan even when a table lacks its end pair; a null table gives 0.
    const size_t count = tableBytes / sizeof(HelpIdPair);
    for (size_t i = 0; i < count; ++i) {
        if (table[i].id == 0 && table[i].value == 0)
            break;
        if (table[i].id == id)
            return table[i].value;
    }
    return 0;
}

namespace help {

const char* const kMenusPopupFile = "Menus.txt";
const char* const kMainWindowPopupFile = "MainWindow.txt";

// Several ids share topic 17. An id listed twice would get only its first topic.
const HelpIdPair kCommandPopupTopics[] = {
    {ids::kCmdEditCut, 1},
    {ids::kCmdEditCopy, 2},
    {ids::kCmdEditPaste, 3},
    {ids::kCmdNewServerProfile, 4},
    {ids::kCmdDelete, 5},
    {ids::kCmdNoAction32854, 6},
    {ids::kCmdExportLDIF, 7},
    {ids::kCmdAppExit, 8},
    {ids::kCmdEntryTemplates, 9},
    {ids::kCmdRename, 10},
    {ids::kCmdNoAction32852, 11},
    {ids::kCmdNoAction32856, 12},
    {ids::kCmdNoAction32857, 13},
    {ids::kCmdNoAction32858, 14},
    {ids::kCmdSaveValue, 15},
    {ids::kCmdNoAction32864, 16},
    {ids::kCmdToolbarList, 17},
    {ids::kCmdViewToolbar, 17},
    {ids::kCmdOutputBar, 17},
    {ids::kCmdSecondToolbarToggle, 17},
    {ids::kCmdViewStatusBar, 18},
    {ids::kCmdRefresh, 19},
    {ids::kCmdProperties, 20},
    {ids::kCmdGoToDN, 21},
    {ids::kCmdNoAction32878, 22},
    {ids::kCmdFavorites, 23},
    {ids::kCmdOptions, 24},
    {ids::kCmdTipOfTheDay, 25},
    {ids::kCmdCheckForUpdates, 26},
    {ids::kCmdHelpFinder, 27},
    {ids::kCmdAppAbout, 28},
    {ids::kCmdWebSite, 29},
    {ids::kCmdSupportRequest, 30},
    {ids::kCmdBugReport, 31},
    {ids::kCmdSuggestion, 41},
    {ids::kCmdCustomize, 32},
    {ids::kCmdAbort, 33},
    {ids::kCmdUpOneLevel, 34},
    {ids::kCmdViewLargeIcon, 35},
    {ids::kCmdViewSmallIcon, 36},
    {ids::kCmdViewList, 37},
    {ids::kCmdViewDetails, 38},
    {ids::kCmdReconnect, 39},
    {ids::kCmdNoAction32876, 40},
    {ids::kCmdBack, 42},
    {ids::kCmdForward, 43},
    {ids::kCmdRemoveFilter, 44},
    {0, 0},
};
const size_t kCommandPopupTopicsSize = sizeof(kCommandPopupTopics);

const HelpIdPair kWindowContexts[] = {
    {138, 1},
    {255, 8},
    {164, 9},
    {168, 10},
    {170, 11},
    {172, 12},
    {330, 14},
    {322, 15},
    {228, 16},
    {230, 17},
    {226, 18},
    {378, 19},
    {397, 21},
    {342, 22},
    {326, 23},
    {248, 24},
    {364, 25},
    {306, 26},
    {374, 27},
    {428, 28},
    {204, 29},
    {200, 30},
    {208, 31},
    {202, 32},
    {347, 33},
    {351, 33},
    {394, 34},
    {456, 46},
    {102, 56},
    {242, 35},
    {358, 36},
    {370, 37},
    {333, 38},
    {267, 39},
    {289, 40},
    {278, 41},
    {285, 42},
    {280, 43},
    {296, 44},
    {259, 45},
    {580, 52},
    {604, 53},
    {606, 54},
    // The control editor, the password prompt, the schema viewer, the
    // progress window and the wait for operations, with numbers past the
    // others so that no number given before changes.
    {250, 57},
    {216, 58},
    {695, 59},
    {196, 60},
    {387, 61},
    {0, 0},
};
const size_t kWindowContextsSize = sizeof(kWindowContexts);

// An id not in the table gives 0, the value that means no context.
uint32_t WindowHelpContext(uint32_t windowId)
{
    return LookUpHelpId(kWindowContexts, kWindowContextsSize, windowId);
}

namespace {

// The topic number of a ".topic n" line; -1 for any other line,
// -2 for a ".topic" line whose number is not one.
long TopicLineNumber(const std::string& line)
{
    static const std::string kTopic = ".topic";
    // Leading spaces and tabs are skipped and the number is read after the ".topic" prefix. So
    // ".topic 12" gives 12, while ".topicx" or ".topic -3" gives -2.
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kTopic.size(), kTopic) != 0)
        return -1;
    std::istringstream in(line.substr(start + kTopic.size()));
    long n = -2;
    if (!(in >> n) || n < 0)
        return -2;
    return n;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

std::string FindPopupTopic(const std::string& fileText, uint32_t topic)
{
    std::istringstream in(fileText);
    std::string line;
    bool inTopic = false;
    std::string text;
    size_t pendingBlank = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const long n = TopicLineNumber(line);
        // Any .topic line, even one whose number is unreadable, ends the topic being collected;
        // only a line with the asked number starts it.
        if (n != -1) {
            if (inTopic)
                break;
            inTopic = n == static_cast<long>(topic);
            continue;
        }
        if (!inTopic)
            continue;
        // Blank lines before the first text line are dropped. Those after the last one are never
        // written, since a run of blanks is only counted, and written out just before the next
        // text line.
        if (IsBlank(line)) {
            if (!text.empty())
                ++pendingBlank;
            continue;
        }
        if (!text.empty())
            text.append(pendingBlank ? std::string(pendingBlank + 1, '\n') : "\n");
        pendingBlank = 0;
        text += line;
    }
    return text;
}

PopupChoice ChooseMainWindowPopup(uint32_t id, ClickedPart part)
{
    // The checks run in order, so id 2 with the tree, list or output bar clicked gets that part's
    // topic; only otherwise does it get the status bar's.
    const bool frameId = id == 138 || id == 1 || id == 2;
    if (frameId && part == ClickedPart::Tree)
        return {kMainWindowPopupFile, kTopicTree};
    if (frameId && part == ClickedPart::List)
        return {kMainWindowPopupFile, kTopicList};
    if (frameId && part == ClickedPart::OutputBar)
        return {kMainWindowPopupFile, kTopicOutputBar};
    if (part == ClickedPart::StatusBar || id == 2)
        return {kMainWindowPopupFile, kTopicStatusBar};
    // Any other id takes its command's topic; an unlisted id gives topic 0, meaning nothing to
    // show.
    return {kMenusPopupFile, LookUpHelpId(kCommandPopupTopics, kCommandPopupTopicsSize, id)};
}

} // namespace help

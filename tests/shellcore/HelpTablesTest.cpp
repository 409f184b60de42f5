/*
 * Checks the help lookups. LookUpHelpId scans a table of id and topic pairs within a byte size.
 * The application's command and window tables give fixed topics, FindPopupTopic cuts one topic's
 * text out of a popup file, and ChooseMainWindowPopup picks a file and topic for a click in the
 * main window. Each test runs a table of cases through one function and labels a failure with the
 * case's name or id, so the failing row can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "ids/CommandIds.h"
#include "shellcore/HelpTables.h"

namespace {

TEST(HelpTables, LookUpScansOnlyThePairsWithinTheSizeUpToTheEndPair)
{
    // The {0, 0} pair ends the table, so (30, 4) after it must not be found even though it lies
    // within sizeof(table).
    const HelpIdPair table[] = {{10, 1}, {20, 2}, {10, 3}, {0, 0}, {30, 4}};
    struct Case {
        const char* name;
        // Byte size passed to LookUpHelpId; only whole pairs within it are scanned, so
        // sizeof(HelpIdPair) + 4 still covers just the first pair.
        size_t bytes;
        uint32_t id;
        uint32_t expected;
    } cases[] = {
        {"first pair", sizeof(table), 10, 1}, // the first match wins over the later (10, 3)
        {"second pair", sizeof(table), 20, 2},
        {"missing id", sizeof(table), 99, 0},
        {"after the end pair", sizeof(table), 30, 0},
        {"beyond the size", sizeof(HelpIdPair), 20, 0},
        {"half a pair is no pair", sizeof(HelpIdPair) + 4, 20, 0},
        {"no size", 0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpHelpId(table, c.bytes, c.id), c.expected) << c.name;
    // A null table gives 0 whatever size is passed.
    EXPECT_EQ(LookUpHelpId(nullptr, 64, 10), 0u);
}

TEST(HelpTables, TheApplicationsTablesGiveTheirNumbers)
{
    struct Case {
        // Command or window id and the topic expected for it, where 0 means no topic.
        uint32_t id, topic;
    } commands[] = {{ids::kCmdEditCut, 1},
                    {ids::kCmdExportLDIF, 7},
                    {ids::kCmdToolbarList, 17},
                    {ids::kCmdViewToolbar, 17},
                    {ids::kCmdOutputBar, 17},
                    {ids::kCmdSecondToolbarToggle, 17},
                    {ids::kCmdSuggestion, 41},
                    {ids::kCmdCustomize, 32},
                    {ids::kCmdRemoveFilter, 44},
                    {ids::kCmdHelpIndex, 0},
                    {138, 0}};
    // Several toolbar and bar commands share topic 17, while kCmdHelpIndex and 138 are expected to
    // have no popup topic and give 0.
    for (const Case& c : commands)
        EXPECT_EQ(LookUpHelpId(help::kCommandPopupTopics, help::kCommandPopupTopicsSize, c.id), c.topic) << c.id;
    // The same id 138 gives 0 as a command but 1 as a window, so the command table and
    // WindowHelpContext answer separately; 685 and 650 are expected to have no context.
    Case windows[] = {{138, 1},  {330, 14}, {347, 33}, {351, 33}, {456, 46}, {102, 56}, {606, 54},
                      {250, 57}, {216, 58}, {695, 59}, {196, 60}, {387, 61}, {685, 0},  {650, 0}};
    for (const Case& c : windows)
        EXPECT_EQ(help::WindowHelpContext(c.id), c.topic) << c.id;
}

TEST(HelpTables, APopupTopicIsTheTextUpToTheNextTopic)
{
    // Lines may end in \r\n or \n, a .topic line may start with spaces, and the comment line
    // before the first topic belongs to no topic.
    const std::string file = "; comment before any topic\r\n"
                             ".topic 1\r\n"
                             "\r\n"
                             "Cut\r\n"
                             "Removes the selection.\r\n"
                             "\r\n"
                             "\r\n"
                             "Second paragraph.\r\n"
                             "\r\n"
                             "  .topic 10\n"
                             "Ten\n"
                             ".topic x\n"
                             "not a topic of its own\n"
                             ".topic 3\n"
                             "\n"
                             ".topic 4\n"
                             "Last";
    struct Case {
        uint32_t topic;
        const char* expected;
    } cases[] = {
        {1, "Cut\nRemoves the selection.\n\n\nSecond paragraph."},
        {10, "Ten"}, // its text ends at the malformed topic line
        {3, ""},     // a topic without text shows nothing
        {4, "Last"}, // no line end at the end of the file
        {2, ""},
        {0, ""},
    };
    // Topic 1 shows the trimming expected: the blank line after .topic and the trailing blank line
    // go, the two inner blank lines stay, and \r\n becomes \n. Topics 2 and 0 are absent and give
    // an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(help::FindPopupTopic(file, c.topic), c.expected) << c.topic;
}

TEST(HelpTables, AClickInTheMainWindowChoosesThePopupOfThePartClicked)
{
    using help::ClickedPart;
    // Clicked id, the part of the window under the click, and the popup file and topic expected.
    struct Case {
        uint32_t id;
        ClickedPart part;
        const char* file;
        uint32_t topic;
    } cases[] = {
        {138, ClickedPart::Tree, help::kMainWindowPopupFile, 3},
        {1, ClickedPart::List, help::kMainWindowPopupFile, 4},
        {2, ClickedPart::OutputBar, help::kMainWindowPopupFile, 5},
        {138, ClickedPart::StatusBar, help::kMainWindowPopupFile, 6},
        {ids::kCmdProperties, ClickedPart::StatusBar, help::kMainWindowPopupFile, 6},
        {2, ClickedPart::Other, help::kMainWindowPopupFile, 6},
        // a button over the tree answers for itself
        {ids::kCmdProperties, ClickedPart::Tree, help::kMenusPopupFile, 20},
        {ids::kCmdBack, ClickedPart::Other, help::kMenusPopupFile, 42},
        {138, ClickedPart::Other, help::kMenusPopupFile, 0},
    };
    for (const Case& c : cases) {
        // Ids with a topic in the menus file, such as kCmdProperties and kCmdBack, answer from it
        // whatever part was clicked. The other ids answer from the main window file by part (Tree
        // 3, List 4, OutputBar 5, StatusBar and Other 6), except 138 over Other, which expects the
        // menus file with topic 0.
        const help::PopupChoice choice = help::ChooseMainWindowPopup(c.id, c.part);
        // EXPECT_STREQ compares the file names as C strings, not as pointers.
        EXPECT_STREQ(choice.file, c.file) << c.id;
        EXPECT_EQ(choice.topic, c.topic) << c.id;
    }
}

} // namespace

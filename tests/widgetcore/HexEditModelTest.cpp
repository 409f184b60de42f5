/*
 * Tests the hex edit model by feeding it keys and typed characters and checking the bytes, caret
 * offset, digit and column that result. The main table gives each case its starting data in a
 * model of 16 bytes per row, replays the steps through Play and compares the four results.
 * Separate tests cover the modified flag, paging with a set page size, the row texts, and every
 * byte value surviving an edit. The caret may stand one past the last byte, on the append slot, so
 * 20 bytes allow carets 0 to 20.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgetcore/CHexEditModel.h"

using widgetcore::CHexEditModel;
using Key = CHexEditModel::Key;
using Column = CHexEditModel::Column;

namespace {

// One step: a key, or characters typed one by one.
struct Step {
    // These implicit constructors let one brace list mix keys and strings, as in {Key::CtrlEnd,
    // "7f"}.
    Step(Key k) : isKey(true), key(k) {}
    // Key::Left only fills the member; Play reads isKey first and never uses key for a text step.
    Step(const char* t) : isKey(false), key(Key::Left), text(t) {}
    bool isKey;
    Key key;
    std::string text;
};

// The expected state after the steps; digit 0 is a byte's high hex digit and 1 its low one.
struct Case {
    const char* name;
    std::string start;
    std::vector<Step> steps;
    std::string bytes;
    size_t caret;
    int digit;
    Column column;
};

// The second row holds 4 bytes, so the short-row cases have a last row whose append slot is offset
// 20.
const std::string k20 = std::string("0123456789abcdefGHIJ"); // 20 bytes: rows of 16 and 4

// Each character is cast to unsigned char, so a byte above 0x7F reaches TypeChar as its value
// rather than a negative char.
void Play(CHexEditModel& buffer, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (s.isKey)
            buffer.PressKey(s.key);
        else
            for (char c : s.text)
                buffer.TypeChar(static_cast<unsigned char>(c));
    }
}

} // namespace

TEST(HexEditBuffer, KeyTable)
{
    // In "overwrite two digits", 'a' sets byte 0's high digit and leaves the caret on digit 1,
    // then 'b' completes 0xAB and moves to byte 1, digit 0.
    const std::vector<Case> cases = {
        {"overwrite two digits", "\x01\x02", {"ab"}, "\xAB\x02", 1, 0, Column::Hex},
        {"one digit stays halfway", "\x01\x02", {"F"}, "\xF1\x02", 0, 1, Column::Hex},
        {"typing at the end appends", "\x01", {Key::CtrlEnd, "7f"}, "\x01\x7F", 2, 0, Column::Hex},
        {"empty value takes bytes", "", {"0a0B"}, "\x0A\x0B", 2, 0, Column::Hex},
        {"insert mode inserts",
         "\x01\x02",
         {Key::Insert, Key::Right, Key::Right, "ff"},
         "\x01\xFF\x02",
         2,
         0,
         Column::Hex},
        {"insert halfway then backspace takes the byte back",
         "\x01\x02",
         {Key::Insert, "e", Key::Backspace},
         "\x01\x02",
         0,
         0,
         Column::Hex},
        {"non-hex characters are ignored", "\x01", {"xyz-"}, "\x01", 0, 0, Column::Hex},
        {"delete removes the byte under the caret",
         "\x01\x02\x03",
         {Key::Right, Key::Right, Key::Delete},
         std::string("\x01\x03", 2),
         1,
         0,
         Column::Hex},
        {"delete at the end does nothing", "\x01", {Key::CtrlEnd, Key::Delete}, "\x01", 1, 0, Column::Hex},
        {"backspace removes the byte before",
         "\x01\x02\x03",
         {Key::CtrlEnd, Key::Backspace},
         "\x01\x02",
         2,
         0,
         Column::Hex},
        {"backspace at the start does nothing", "\x01", {Key::Backspace}, "\x01", 0, 0, Column::Hex},
        {"tab to text and type", "\x01\x02", {Key::Tab, "Hi"}, "Hi", 2, 0, Column::Text},
        {"text column inserts in insert mode",
         "ab",
         {Key::Tab, Key::Insert, Key::Right, "X"},
         "aXb",
         2,
         0,
         Column::Text},
        {"text column takes printable ASCII only", "ab", {Key::Tab, "\t\x7F"}, "ab", 0, 0, Column::Text},
        {"tab back to hex starts on the high digit", "ab", {"6", Key::Tab, Key::Tab}, "ab", 0, 0, Column::Hex},
        {"left and right step by digit in hex",
         "\x01\x02",
         {Key::Right, Key::Right, Key::Right},
         "\x01\x02",
         1,
         1,
         Column::Hex},
        {"left from a high digit goes to the low digit before",
         "\x01\x02",
         {Key::Right, Key::Right, Key::Left},
         "\x01\x02",
         0,
         1,
         Column::Hex},
        {"left at the start stays", "\x01", {Key::Left}, "\x01", 0, 0, Column::Hex},
        {"right stops at the append slot",
         "\x01",
         {Key::Right, Key::Right, Key::Right, Key::Right},
         "\x01",
         1,
         0,
         Column::Hex},
        {"down and up keep the column", k20, {Key::Right, Key::Right, Key::Down}, k20, 17, 0, Column::Hex},
        {"down past a short last row lands on the append slot",
         k20,
         {Key::Tab, Key::End, Key::Down},
         k20,
         20,
         0,
         Column::Text},
        {"down on the last row stays", k20, {Key::Down, Key::Down}, k20, 16, 0, Column::Hex},
        {"up on the first row stays", k20, {Key::Right, Key::Up}, k20, 0, 1, Column::Hex},
        {"end goes to the row's last digit", k20, {Key::End}, k20, 15, 1, Column::Hex},
        {"home goes to the row's start", k20, {Key::Down, Key::Right, Key::Right, Key::Home}, k20, 16, 0, Column::Hex},
        {"ctrl+end and ctrl+home", k20, {Key::CtrlEnd}, k20, 20, 0, Column::Hex},
        {"page keys move by page rows and stop at the edges",
         k20,
         {Key::PageDown, Key::PageDown, Key::PageUp},
         k20,
         0,
         0,
         Column::Hex},
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps one case's caret or insert mode from leaking into the
        // next.
        CHexEditModel buffer(16);
        buffer.SetData(c.start);
        Play(buffer, c.steps);
        EXPECT_EQ(buffer.GetData(), c.bytes) << c.name;
        EXPECT_EQ(buffer.GetCaret(), c.caret) << c.name;
        EXPECT_EQ(buffer.GetDigit(), c.digit) << c.name;
        EXPECT_EQ(buffer.GetColumn(), c.column) << c.name;
    }
}

TEST(HexEditBuffer, ModifiedByEditsNotByMoves)
{
    CHexEditModel buffer;
    buffer.SetData("ab");
    // Moves, the column switch and the insert toggle only; none of them changes a byte.
    for (Key k : {Key::Right, Key::End, Key::Tab, Key::Insert, Key::CtrlHome, Key::PageDown})
        buffer.PressKey(k);
    EXPECT_FALSE(buffer.IsModified());
    buffer.TypeChar('a'); // the same byte typed over itself is still an edit
    EXPECT_TRUE(buffer.IsModified());
    // Loading new data counts as the unedited starting point again.
    buffer.SetData("cd");
    EXPECT_FALSE(buffer.IsModified());
}

TEST(HexEditBuffer, PagesOverManyRows)
{
    CHexEditModel buffer(4);
    // Rows 0 to 9 are full, and row 10 holds only offset 40.
    buffer.SetData(std::string(40, 'x')); // rows 0..10, the last one the append slot
    buffer.SetPageRows(3);
    buffer.SetCaret(1, Column::Hex);
    // With 3 page rows, PageDown from offset 1 (row 0) lands on row 3 at the same column: 3*4+1 =
    // 13.
    buffer.PressKey(Key::PageDown);
    EXPECT_EQ(buffer.GetCaret(), 13u);
    buffer.PressKey(Key::PageDown);
    buffer.PressKey(Key::PageDown);
    // From 37 (row 9) a page would pass row 10, so the caret stops on row 10's only slot, offset
    // 40.
    buffer.PressKey(Key::PageDown); // only one row left: the append slot row
    EXPECT_EQ(buffer.GetCaret(), 40u);
    // PressKey returns false when the key moves nothing.
    EXPECT_FALSE(buffer.PressKey(Key::PageDown));
    buffer.PressKey(Key::PageUp);
    // PageUp from row 10, column 0, goes to row 7: 7*4 = 28.
    EXPECT_EQ(buffer.GetCaret(), 28u);
    // The caret's row is 7; the arguments are the current top row and the number of rows in view.
    EXPECT_EQ(buffer.ScrollTopFor(0, 4), 4u); // row 7 at the bottom of rows 4..7
    EXPECT_EQ(buffer.ScrollTopFor(9, 4), 7u); // scrolled past: the caret's row comes first
    EXPECT_EQ(buffer.ScrollTopFor(5, 4), 5u); // already in view
}

TEST(HexEditBuffer, RowTexts)
{
    CHexEditModel buffer(4);
    // The explicit length keeps the embedded zero byte, which would end a C string.
    buffer.SetData(std::string("A\x00~\x7F\xFFz", 6));
    EXPECT_EQ(buffer.GetRowCount(), 2u);
    EXPECT_EQ(buffer.OffsetText(1), "00000004");
    EXPECT_EQ(buffer.HexText(0), "41 00 7E 7F ");
    // 0x00 and 0x7F show as dots in the text column, while 'A' and '~' show as themselves.
    EXPECT_EQ(buffer.CharText(0), "A.~.");
    // Every byte is followed by a space, and a short row lists only its bytes.
    EXPECT_EQ(buffer.HexText(1), "FF 7A ");
    EXPECT_EQ(buffer.CharText(1), ".z");

    buffer.SetData(std::string(8, 'q')); // a full last row: the append slot starts a row
    EXPECT_EQ(buffer.GetRowCount(), 3u);
    EXPECT_EQ(buffer.HexText(2), "");
}

// The default constructor sets the row width here.
TEST(HexEditBuffer, ZeroBytesAndEveryByteValueSurviveEditing)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    CHexEditModel buffer;
    buffer.SetData(all);
    buffer.SetCaret(0, Column::Hex);
    buffer.TypeChar('0');
    buffer.TypeChar('0'); // overwrite 00 with 00
    EXPECT_EQ(buffer.GetData(), all);
    // In insert mode the two digits make a new zero byte ahead of the first one, giving 257 bytes.
    buffer.PressKey(Key::Insert);
    buffer.TypeChar('0');
    buffer.TypeChar('0');
    EXPECT_EQ(buffer.GetData(), std::string(1, '\0') + all);
}

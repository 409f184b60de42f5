/*
 * Models a hex editor's bytes and caret with no window. PressKey turns navigation keys into caret
 * moves through MoveTo, which clamps the target and reports whether anything changed, and turns
 * edit keys into erasures. TypeChar sends a hex digit to TypeHexDigit and a printable character to
 * TypeByte, and both follow insert mode. OffsetText, HexText and CharText each render one row, and
 * ScrollTopFor picks the first visible row. All of these share m_caret, m_digit, m_column and
 * m_bytes, and every byte change sets m_modified.
 */
#include "widgetcore/CHexEditModel.h"

#include <algorithm>
#include <cstdio>

namespace widgetcore {

namespace {

int HexValue(char32_t ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<int>(ch - '0');
    if (ch >= 'a' && ch <= 'f')
        return static_cast<int>(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'F')
        return static_cast<int>(ch - 'A' + 10);
    return -1;
}

} // namespace

// A width of 0 becomes 16, so the row arithmetic never divides by zero.
CHexEditModel::CHexEditModel(size_t bytesPerRow) : m_bytesPerRow(bytesPerRow ? bytesPerRow : 16) {}

void CHexEditModel::SetData(const std::string& bytes)
{
    m_bytes = bytes;
    m_caret = 0;
    m_digit = 0;
    m_modified = false;
}

void CHexEditModel::SetCaret(size_t position, Column column)
{
    m_caret = std::min(position, m_bytes.size());
    m_column = column;
    m_digit = 0;
}

bool CHexEditModel::MoveTo(size_t caret, int digit)
{
    caret = std::min(caret, m_bytes.size());
    // The append slot and the text column have no low digit, so the digit is reset there; this is
    // also why Right at the append slot clamps back to the same place and returns false.
    if (caret == m_bytes.size() || m_column == Column::Text)
        digit = 0;
    if (caret == m_caret && digit == m_digit)
        return false;
    m_caret = caret;
    m_digit = digit;
    return true;
}

bool CHexEditModel::PressKey(Key key)
{
    const size_t size = m_bytes.size();
    const size_t row = m_caret / m_bytesPerRow;
    const size_t rowStart = row * m_bytesPerRow;
    // The last row is the one that holds the append slot: 32 bytes at 16 a row fill rows 0 and 1
    // and leave row 2 for the slot.
    const size_t lastRow = size / m_bytesPerRow;
    const bool hex = m_column == Column::Hex;
    switch (key) {
    case Key::Left:
        if (hex && m_digit == 1)
            return MoveTo(m_caret, 0);
        if (m_caret == 0)
            return false;
        // In the hex column, stepping back from a high digit lands on the previous byte's low
        // digit.
        return MoveTo(m_caret - 1, hex ? 1 : 0);
    case Key::Right:
        if (hex && m_digit == 0 && m_caret < size)
            return MoveTo(m_caret, 1);
        return MoveTo(m_caret + 1, 0);
    case Key::Up:
        if (row == 0)
            return false;
        return MoveTo(m_caret - m_bytesPerRow, m_digit);
    case Key::Down:
        if (row == lastRow)
            return false;
        // The target can pass the end and is then clamped: with 20 bytes at 16 a row, caret 10
        // moves to 26 and then to 20, the append slot.
        return MoveTo(m_caret + m_bytesPerRow, m_digit);
    case Key::Home: return MoveTo(rowStart, 0);
    // Goes to the row's last byte, or to the append slot when the row is short; the low digit is
    // asked for in the hex column, but MoveTo drops it at the slot.
    case Key::End: return MoveTo(std::min(rowStart + m_bytesPerRow - 1, size), hex ? 1 : 0);
    case Key::CtrlHome: return MoveTo(0, 0);
    case Key::CtrlEnd: return MoveTo(size, 0);
    case Key::PageUp: {
        // Limited to the rows above: with a page of 8 on row 3, the caret moves three rows.
        const size_t rows = std::min(m_pageRows, row);
        if (rows == 0)
            return false;
        return MoveTo(m_caret - rows * m_bytesPerRow, m_digit);
    }
    case Key::PageDown: {
        const size_t rows = std::min(m_pageRows, lastRow - row);
        if (rows == 0)
            return false;
        return MoveTo(m_caret + rows * m_bytesPerRow, m_digit);
    }
    case Key::Insert: m_insert = !m_insert; return true;
    case Key::Delete:
        if (m_caret >= size)
            return false;
        // The caret stays put and now stands on the byte that followed.
        m_bytes.erase(m_caret, 1);
        m_digit = 0;
        m_modified = true;
        return true;
    case Key::Backspace:
        // Halfway through a byte it is that byte that goes (a digit typed
        // in insert mode is taken back whole), else the one before.
        if (hex && m_digit == 1) {
            m_bytes.erase(m_caret, 1);
            m_digit = 0;
            m_modified = true;
            return true;
        }
        if (m_caret == 0)
            return false;
        m_bytes.erase(--m_caret, 1);
        m_digit = 0;
        m_modified = true;
        return true;
    case Key::Tab:
        m_column = hex ? Column::Text : Column::Hex;
        m_digit = 0;
        return true;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

bool CHexEditModel::TypeChar(char32_t ch)
{
    if (m_column == Column::Hex) {
        const int value = HexValue(ch);
        return value >= 0 && TypeHexDigit(value);
    }
    if (ch < 0x20 || ch > 0x7E)
        return false;
    return TypeByte(static_cast<unsigned char>(ch));
}

bool CHexEditModel::TypeHexDigit(int value)
{
    if (m_digit == 0) {
        // A first digit either creates a new byte with that high digit and a zero low digit, or
        // replaces the high digit of the existing byte: 0x3C plus 'A' gives 0xAC, then '5' gives
        // 0xA5 and the caret moves on to the next byte.
        if (m_insert || m_caret == m_bytes.size())
            m_bytes.insert(m_caret, 1, static_cast<char>(value << 4));
        else
            m_bytes[m_caret] = static_cast<char>((value << 4) | (static_cast<unsigned char>(m_bytes[m_caret]) & 0x0F));
        m_digit = 1;
    } else {
        m_bytes[m_caret] = static_cast<char>((static_cast<unsigned char>(m_bytes[m_caret]) & 0xF0) | value);
        ++m_caret;
        m_digit = 0;
    }
    m_modified = true;
    return true;
}

bool CHexEditModel::TypeByte(unsigned char value)
{
    if (m_insert || m_caret == m_bytes.size())
        m_bytes.insert(m_caret, 1, static_cast<char>(value));
    else
        m_bytes[m_caret] = static_cast<char>(value);
    ++m_caret;
    m_modified = true;
    return true;
}

std::string CHexEditModel::OffsetText(size_t row) const
{
    char text[24];
    // "%zX" prints the size_t offset in uppercase hex, zero-padded to eight places: row 2 at 16 a
    // row gives "00000020".
    std::snprintf(text, sizeof text, "%08zX", row * m_bytesPerRow);
    return text;
}

std::string CHexEditModel::HexText(size_t row) const
{
    std::string text;
    const size_t start = row * m_bytesPerRow;
    const size_t end = std::min(start + m_bytesPerRow, m_bytes.size());
    for (size_t i = start; i < end; ++i) {
        char cell[4];
        // Three characters and the terminator fill the four-byte cell exactly; a row past the data
        // gives an empty string.
        std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(m_bytes[i]));
        text += cell;
    }
    return text;
}

std::string CHexEditModel::CharText(size_t row) const
{
    std::string text;
    const size_t start = row * m_bytesPerRow;
    const size_t end = std::min(start + m_bytesPerRow, m_bytes.size());
    for (size_t i = start; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(m_bytes[i]);
        text += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
    }
    return text;
}

size_t CHexEditModel::ScrollTopFor(size_t top, size_t visibleRows) const
{
    const size_t row = GetCaretRow();
    if (visibleRows == 0)
        return row;
    if (row < top)
        return row;
    // A caret below the window scrolls it so the caret's row is the last one shown: with top 10
    // and 5 rows, caret row 17 gives 13.
    if (row >= top + visibleRows)
        return row - visibleRows + 1;
    return top;
}

} // namespace widgetcore

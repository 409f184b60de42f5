#pragma once
// One found entry as the search dialog's result list keeps it. A search may
// find millions: a row is one block holding the DN as the server sent it and
// its cell texts (UTF-8), and the list turns into display text only the rows
// it paints.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SearchRow {
public:
    SearchRow() = default;
    // cells: the texts of the columns after the DN's, UTF-8.
    SearchRow(std::string_view dn, const std::vector<std::string>& cells);
    SearchRow(SearchRow&&) noexcept = default;
    SearchRow& operator=(SearchRow&&) noexcept = default;

    std::string_view GetDN() const { return Part(0); }
    // The DN's column and one per cell.
    size_t GetColumnCount() const { return m_block ? Number(0) : 0; }
    // What a column shows: the DN formatted in the first, a cell in the
    // others; empty past the row's columns.
    std::wstring GetText(size_t column) const;

private:
    // The block starts with the number of parts (the DN and the cells) and
    // where each part ends, counted from the end of that header.
    uint32_t Number(size_t index) const;
    std::string_view Part(size_t index) const;

    std::unique_ptr<char[]> m_block;
};

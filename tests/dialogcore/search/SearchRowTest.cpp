#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogcore/search/SearchRow.h"

namespace {

// A row gives back its DN and each cell as they were put in, whatever their
// lengths (empty ones, long ones, bytes beyond ASCII), and nothing past them.
TEST(SearchRow, KeepsItsDNAndCellsAsTheyCame)
{
    struct Case {
        const char* what;
        std::string dn;
        std::vector<std::string> cells;
        std::vector<std::wstring> shown; // the columns after the DN's
    };
    const Case cases[] = {
        {"DN only", "cn=a,o=lab", {}, {}},
        {"empty DN and cells", "", {"", ""}, {L"", L""}},
        {"empty between full", "cn=b,o=lab", {"x", "", "yz"}, {L"x", L"", L"yz"}},
        {"UTF-8", "cn=M\xC3\xBCller,o=lab", {"M\xC3\xBCller", "\xE6\x97\xA5"}, {L"Müller", L"日"}},
        {"long cell", "cn=c,o=lab", {std::string(70000, 'v')}, {std::wstring(70000, L'v')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchRow row(c.dn, c.cells);
        EXPECT_EQ(row.GetDN(), c.dn);
        ASSERT_EQ(row.GetColumnCount(), c.cells.size() + 1);
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(row.GetText(i + 1), c.shown[i]) << i;
        EXPECT_EQ(row.GetText(c.cells.size() + 1), L"");
    }
}

// The DN's column shows the DN formatted; a row moved keeps its texts, and
// the one it left (like a row never filled) shows nothing.
TEST(SearchRow, ShowsTheDNFormattedAndMovesWhole)
{
    SearchRow row("cn=Smith\\, John, ou=people,o=lab", {"Smith, John"});
    EXPECT_EQ(row.GetText(0), L"cn=Smith\\, John,ou=people,o=lab");
    SearchRow moved = std::move(row);
    EXPECT_EQ(moved.GetDN(), "cn=Smith\\, John, ou=people,o=lab");
    EXPECT_EQ(moved.GetText(1), L"Smith, John");
    const SearchRow empty;
    for (const SearchRow* r : {static_cast<const SearchRow*>(&row), &empty}) {
        EXPECT_EQ(r->GetDN(), "");
        EXPECT_EQ(r->GetColumnCount(), 0u);
        EXPECT_EQ(r->GetText(0), L"");
        EXPECT_EQ(r->GetText(1), L"");
    }
}

} // namespace

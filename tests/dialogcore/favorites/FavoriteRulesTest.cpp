/*
 * Checks the favourite rules without any dialog. The tests cover which OK buttons the name and DN
 * texts enable, which DN texts a favourite may hold, and the verdicts the create dialog and the
 * add-and-edit dialog reach against a stored list. They also cover renaming a row in place,
 * turning edited rows back into a stored list, and how a DN is shown. Every test runs a table of
 * cases through one rule function and reports the inputs of a failing case. Stored() supplies the
 * list most tests check against. The expected verdicts show that names are compared without regard
 * to case, and DNs by their parsed form.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogcore/favorites/FavoriteRules.h"

using dialogcore::FavoriteRow;
using dialogcore::FavoriteVerdict;

namespace {

// The list holds four favourites. One DN has an escaped comma, to test comparing escaped
// spellings, and "Root" has an empty DN, the root DSE.
CFavoriteList Stored()
{
    CFavoriteList favorites;
    favorites.Add(CFavorite("People", "ou=people,o=lab"));
    favorites.Add(CFavorite("Ada", "uid=ada,ou=people,o=lab"));
    favorites.Add(CFavorite("Smith", "cn=Smith\\, John,o=lab"));
    favorites.Add(CFavorite("Root", ""));
    return favorites;
}

} // namespace

// A name counts only after its leading blanks, so a name of only spaces or tabs is empty. Example:
// " \t Ada" enables both buttons, while "   " enables neither. The add dialog also needs a DN that
// is not blank, but a DN with a leading space still enables it.
TEST(FavoriteRules, OkButtonsFollowTheTexts)
{
    const struct {
        std::string name, dn;
        bool create; // the create dialog, which does not look at the DN
        bool add;    // the add and edit dialog
    } cases[] = {
        {"Ada", "uid=ada", true, true},     {"", "uid=ada", false, false},   {"   ", "uid=ada", false, false},
        {" \t Ada", "uid=ada", true, true}, {"Ada", "", true, false},        {"Ada", "  ", true, false},
        {"Ada", " \t", true, false},        {"Ada", " uid=ada", true, true}, {"", "", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialogcore::CanCreateFavorite(c.name), c.create) << "[" << c.name << "] [" << c.dn << "]";
        EXPECT_EQ(dialogcore::CanAddFavorite(c.name, c.dn), c.add) << "[" << c.name << "] [" << c.dn << "]";
    }
    // Only leading spaces and tabs are removed: the inner space and the trailing blank stay.
    EXPECT_EQ(dialogcore::WithoutLeadingBlanks(" \t a b "), "a b ");
}

// An empty or all-blank DN is accepted as the root DSE. Texts that do not parse are refused: no
// attribute type, an empty RDN between two commas, or an escape backslash at the very end.
TEST(FavoriteRules, DNTextsThatAFavouriteMayHold)
{
    const struct {
        std::string dn;
        bool ok;
    } cases[] = {
        {"", true}, // the root DSE
        {"   ", true},
        {"o=lab", true},
        {"cn=Smith\\, John,o=lab", true},
        {"uid=ada, ou=people, o=lab", true},
        {"not a dn", false},
        {"cn=a,,o=lab", false},
        {"=x", false},
        {"cn=Smith\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogcore::IsFavoriteDN(c.dn), c.ok) << "[" << c.dn << "]";
}

TEST(FavoriteRules, TheCreateDialogsOk)
{
    // In the create dialog the name is checked before the DN, without regard to case, so "Ada"
    // with a bad DN reports NameTaken. A DN that is already stored is accepted there.
    const CFavoriteList stored = Stored();
    const struct {
        std::string name, dn;
        FavoriteVerdict verdict;
    } cases[] = {
        {"New", "cn=new,o=lab", FavoriteVerdict::Accept},
        {"Ada", "cn=new,o=lab", FavoriteVerdict::NameTaken},
        {"ADA", "cn=new,o=lab", FavoriteVerdict::NameTaken},
        {"New", "", FavoriteVerdict::Accept},
        {"New", "garbage", FavoriteVerdict::BadDN},
        {"Ada", "garbage", FavoriteVerdict::NameTaken}, // the name is looked at first
        // The create dialog does not ask about a DN held already.
        {"New", "uid=ada,ou=people,o=lab", FavoriteVerdict::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogcore::CheckCreatedFavorite(stored, c.name, c.dn).verdict, c.verdict) << c.name << " / " << c.dn;
}

TEST(FavoriteRules, TheAddAndEditDialogsOk)
{
    // In the add-and-edit dialog a DN already stored under another name gives DuplicateDN and
    // names that favourite as holder. The comparison ignores the case of types and values, the
    // spaces after commas, and the spelling of an escaped comma ("\\," or "\\2C"). The row's own
    // starting name and DN never count as taken, so changing only their case or spelling is
    // accepted.
    const CFavoriteList stored = Stored();
    const struct {
        const char* what;
        std::string startName, startDN, name, dn;
        FavoriteVerdict verdict;
        std::string holder;
    } cases[] = {
        {"new, all new", "", "", "New", "cn=new,o=lab", FavoriteVerdict::Accept, ""},
        {"new, stored name", "", "", "Ada", "cn=new,o=lab", FavoriteVerdict::NameTaken, ""},
        {"new, stored name in other case", "", "", "people", "cn=new,o=lab", FavoriteVerdict::NameTaken, ""},
        {"new, stored DN", "", "", "New", "uid=ada,ou=people,o=lab", FavoriteVerdict::DuplicateDN, "Ada"},
        {"new, stored DN written otherwise", "", "", "New", "UID=Ada, OU=People, O=Lab", FavoriteVerdict::DuplicateDN,
         "Ada"},
        {"new, escaped stored DN", "", "", "New", "CN=Smith\\, John,o=lab", FavoriteVerdict::DuplicateDN, "Smith"},
        {"new, escaped stored DN as a server writes it", "", "", "New", "cn=Smith\\2C John,o=lab",
         FavoriteVerdict::DuplicateDN, "Smith"},
        {"edit, the escaped DN respelt", "Smith", "cn=Smith\\, John,o=lab", "Smith", "cn=smith\\2c john,o=lab",
         FavoriteVerdict::Accept, ""},
        {"new, DN that does not parse", "", "", "New", "no dn here", FavoriteVerdict::BadDN, ""},
        {"edit, nothing changed", "Ada", "uid=ada,ou=people,o=lab", "Ada", "uid=ada,ou=people,o=lab",
         FavoriteVerdict::Accept, ""},
        {"edit, only the case of the name", "Ada", "uid=ada,ou=people,o=lab", "ADA", "uid=ada,ou=people,o=lab",
         FavoriteVerdict::Accept, ""},
        {"edit, the DN respelt", "Ada", "uid=ada,ou=people,o=lab", "Ada", "UID=ada, ou=People,o=lab",
         FavoriteVerdict::Accept, ""},
        {"edit, to another stored name", "Ada", "uid=ada,ou=people,o=lab", "People", "uid=ada,ou=people,o=lab",
         FavoriteVerdict::NameTaken, ""},
        {"edit, to another stored DN", "Ada", "uid=ada,ou=people,o=lab", "Ada", "ou=people,o=lab",
         FavoriteVerdict::DuplicateDN, "People"},
        {"edit, to a new name and DN", "Ada", "uid=ada,ou=people,o=lab", "Grace", "uid=grace,o=lab",
         FavoriteVerdict::Accept, ""},
        {"edit, to a DN that does not parse", "Ada", "uid=ada,ou=people,o=lab", "Ada", "uid=ada,,o=lab",
         FavoriteVerdict::BadDN, ""},
    };
    // holder must stay empty for every verdict except DuplicateDN.
    for (const auto& c : cases) {
        dialogcore::FavoriteCheck check = dialogcore::CheckEditedFavorite(stored, c.startName, c.startDN, c.name, c.dn);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.holder, c.holder) << c.what;
    }
}

// A rename is refused only when the new name equals another stored name without regard to case.
// The row's own name in another case is allowed. A row that is not yet stored ("New row") is
// refused for any stored name, here "Smith".
TEST(FavoriteRules, RenamingInPlace)
{
    const CFavoriteList stored = Stored();
    const struct {
        std::string from, to;
        bool refused;
    } cases[] = {
        {"Ada", "Grace", false},    {"Ada", "People", true},
        {"Ada", "people", true},    {"Ada", "Ada", false}, // unchanged
        {"Ada", "ada", false},                             // the row's own name in another case
        {"New row", "Smith", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogcore::IsRenameRefused(stored, c.from, c.to), c.refused) << c.from << " -> " << c.to;
}

// Rows become stored favourites in their row order. A row without a DN (nullopt), even a half-made
// one, is dropped. An empty DN is kept as the root DSE. The first case checks that
// RowsFromFavorites followed by FavoritesFromRows gives back the same list.
TEST(FavoriteRules, TheRowsStoredSkipRowsWithoutADN)
{
    const struct {
        const char* what;
        std::vector<FavoriteRow> rows;
        std::vector<CFavorite> stored;
    } cases[] = {
        {"as read",
         dialogcore::RowsFromFavorites(Stored()),
         {CFavorite("People", "ou=people,o=lab"), CFavorite("Ada", "uid=ada,ou=people,o=lab"),
          CFavorite("Smith", "cn=Smith\\, John,o=lab"), CFavorite("Root", "")}},
        {"a row without a DN in the middle",
         {{"A", std::string("o=a")}, {"half made", std::nullopt}, {"B", std::string("o=b")}, {"", std::nullopt}},
         {CFavorite("A", "o=a"), CFavorite("B", "o=b")}},
        {"moved rows and the root DSE",
         {{"Root", std::string()}, {"B", std::string("o=b")}, {"A", std::string("o=a")}},
         {CFavorite("Root", ""), CFavorite("B", "o=b"), CFavorite("A", "o=a")}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        CFavoriteList expected;
        for (const CFavorite& f : c.stored)
            expected.Add(f);
        EXPECT_EQ(dialogcore::FavoritesFromRows(c.rows), expected) << c.what;
    }
}

// A missing DN shows as nothing and an empty DN as "RootDSE". Spaces after commas are removed.
// Escaped commas and plus signs, and multi-valued RDNs, keep their escapes.
TEST(FavoriteRules, TheDNDisplay)
{
    const struct {
        std::optional<std::string> dn;
        std::string shown;
    } cases[] = {
        {std::nullopt, ""},
        {std::string(), "RootDSE"},
        {std::string("o=lab"), "o=lab"},
        {std::string("uid=ada, ou=people, o=lab"), "uid=ada,ou=people,o=lab"},
        {std::string("cn=Smith\\, John,o=lab"), "cn=Smith\\, John,o=lab"},
        {std::string("cn=a\\+b+sn=c,o=lab"), "cn=a\\+b+sn=c,o=lab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogcore::FavoriteDNDisplay(c.dn), c.shown) << (c.dn ? *c.dn : "(none)");
}

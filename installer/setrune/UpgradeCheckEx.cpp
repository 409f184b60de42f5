// UpgradeCheckEx: each Upgrade row's action property gets the codes of its
// related products (systems of the 9x family).

#include <string>

#include "installer/setrune/Actions.h"
#include "installer/setrune/Properties.h"
#include "installer/setrune/Related.h"

namespace {

// The product's language among the row's list of numbers separated by ';'.
bool LanguageListed(const std::string& list, long language)
{
    size_t start = 0;
    // The <= lets the item after a final ';' be read too, and blank items are skipped. Example:
    // "1033;1031" with 1031 fails on "1033", then matches from start 5. An empty list reads one
    // blank item and gives false.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(start, end - start);
        if (item.find_first_not_of(" \t") != std::string::npos && setrune::ToLong(item) == language)
            return true;
        start = end + 1;
    }
    return false;
}

bool Taken(const setrune::UpgradeRow& row, const std::string& product)
{
    // A row without a language list takes every product.
    if (row.language.empty())
        return true;
    char language[256];
    DWORD count = sizeof language;
    // A product whose language cannot be read is never taken.
    if (MsiGetProductInfoA(product.c_str(), "Language", language, &count) != ERROR_SUCCESS)
        return false;
    bool listed = LanguageListed(row.language, setrune::ToLong(language));
    // With the exclusive attribute the list names languages to leave out, so a listed product is
    // rejected.
    return (row.attributes & setrune::kLanguagesExclusive) ? !listed : listed;
}

// True when a row's action property already holds a value.
bool AlreadyFilled(MSIHANDLE hInstall, MSIHANDLE db)
{
    setrune::MsiHandle view, record;
    if (MsiDatabaseOpenViewA(db, "SELECT `ActionProperty` from Upgrade", view.Put()) != ERROR_SUCCESS ||
        MsiViewExecute(view, 0) != ERROR_SUCCESS)
        return false;
    bool filled = false;
    // Stops at the first row whose property has a value; field 1 because the view selects only
    // ActionProperty.
    while (!filled && MsiViewFetch(view, record.Put()) == ERROR_SUCCESS) {
        std::string name;
        if (setrune::GetFieldText(record, 1, 256, &name) && !name.empty())
            filled = setrune::PropertyHoldsValue(hInstall, name.c_str(), 1024);
    }
    MsiViewClose(view);
    return filled;
}

} // namespace

SETRUNE_ACTION UpgradeCheckEx(MSIHANDLE hInstall)
{
    setrune::RelatedProducts related;
    // If any action property already has a value the action does nothing, so no property is
    // appended to twice.
    if (!related.Start(hInstall, true) || AlreadyFilled(hInstall, related.Database()))
        return ERROR_SUCCESS;
    setrune::MsiHandle view;
    if (MsiDatabaseOpenViewA(related.Database(),
                             "SELECT `UpgradeCode`,`VersionMin`,`VersionMax`,`Language`,`Attributes`,"
                             "`ActionProperty` from Upgrade",
                             view.Put()) != ERROR_SUCCESS ||
        MsiViewExecute(view, 0) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    setrune::MsiHandle record;
    while (MsiViewFetch(view, record.Put()) == ERROR_SUCCESS) {
        setrune::UpgradeRow row;
        if (!setrune::ReadUpgradeRow(record, true, &row))
            continue;
        for (const auto& product : related.InRange(row)) {
            // Rows without an action property have nowhere to put codes.
            if (!Taken(row, product) || row.actionProperty.empty())
                continue;
            std::string value;
            // A property that cannot be read whole is left alone for this product.
            if (!setrune::GetWholeProperty(hInstall, row.actionProperty.c_str(), &value))
                continue;
            // Codes are joined with ';': "A" then "B" gives "A;B".
            if (!value.empty())
                value += ";";
            value += product;
            MsiSetPropertyA(hInstall, row.actionProperty.c_str(), value.c_str());
        }
    }
    MsiViewClose(view);
    return ERROR_SUCCESS;
}

/*
 * Keeps the listed confirmations in one function-local map, made on first use, and reads or writes
 * their remembered answers in the confirmations store below the settings key. The store holds an
 * answer as a 1-based position, while callers see 0-based indexes.
 */
#include "shellcore/ConfirmationTable.h"

#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/RememberedAnswers.h"

namespace {

constexpr uint32_t kConfirmationNumber = 5;
constexpr uint32_t kConfirmationKind = kSetYesNo;

std::map<uint32_t, ConfirmationEntry>& Table()
{
    static std::map<uint32_t, ConfirmationEntry> table;
    return table;
}

} // namespace

const std::map<uint32_t, ConfirmationEntry>& GetConfirmations()
{
    return Table();
}

void AddConfirmation(uint32_t id, const ConfirmationEntry& entry)
{
    // A repeated id replaces the earlier entry.
    Table()[id] = entry;
}

void RegisterConfirmations()
{
    AddConfirmation(kConfirmationNumber, {LoadResourceText(ids::kStrConfirmationDescription),
                                          LoadResourceText(ids::kStrConfirmationTitle), kConfirmationKind});
}

std::vector<unsigned> ConfirmationAnswerTexts(uint32_t kind)
{
    return ButtonTextIds(static_cast<int>(kind));
}

std::map<uint32_t, int> ReadListedAnswers()
{
    std::map<uint32_t, int> answers;
    for (const auto& [id, entry] : Table()) {
        int position = ReadRememberedAnswer(static_cast<int>(id));
        // A position of 0 or less is left out, and a stored 2 is reported as index 1.
        if (position > 0)
            answers[id] = position - 1;
    }
    return answers;
}

void WriteListedAnswers(const std::map<uint32_t, int>& checked)
{
    const std::wstring store = g_strSettingsKey + g_strConfirmationsKey;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    // Without the store, nothing is written or deleted.
    if (!key.Open(store) && !key.CreateKey(store))
        return;
    // Only ids in the table are visited, so the values of other numbers in the store stay
    // untouched.
    for (const auto& [id, entry] : Table()) {
        auto answer = checked.find(id);
        if (answer != checked.end())
            key.Write(std::to_wstring(id), static_cast<uint32_t>(answer->second + 1));
        else
            key.DeleteValue(std::to_wstring(id));
    }
}

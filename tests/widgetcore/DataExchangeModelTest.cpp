// What a number field's data exchange reads from its text.

#include <gtest/gtest.h>

#include <string>

#include "widgetcore/DataExchangeModel.h"

namespace {

TEST(DataExchangeModel, AnIntegerIsTheWholeTextAndFitsAnInt)
{
    struct Case {
        std::wstring text;
        bool isInteger;
        int value;
    };
    const Case cases[] = {
        {L"30", true, 30},
        {L" 636 ", true, 636},
        {L"-5", true, -5},
        {L"+7", true, 7},
        {L"0", true, 0},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 0},
        {L"99999999999999999999", false, 0},
        {L"", false, 0},
        {L"  ", false, 0},
        {L"-", false, 0},
        {L"abc", false, 0},
        {L"12abc", false, 0},
        {L"1 2", false, 0},
        {L"3.5", false, 0},
    };
    for (const Case& c : cases) {
        int value = 12345;
        EXPECT_EQ(widgetcore::ParseIntegerText(c.text, value), c.isInteger)
            << std::string(c.text.begin(), c.text.end());
        // A text that is no integer leaves the value as it was.
        EXPECT_EQ(value, c.isInteger ? c.value : 12345) << std::string(c.text.begin(), c.text.end());
    }
}

} // namespace

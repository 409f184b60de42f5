/*
 * Checks how server settings parse decimal and port texts.
 */
#include <gtest/gtest.h>

#include "dialogcore/servers/ServerSettingsRules.h"

namespace {

// Both trim spaces and accept a sign. Trailing letters or overflow give 0, yet -5 and 65536 still
// parse. As ports, the negative value and 65536 are refused, while 65535 is accepted.
TEST(ServerSettingsRules, DecimalTextsAndPorts)
{
    struct Case {
        const wchar_t* text;
        int number;  // ParseDecimalOrZero
        bool isPort; // ParsePortText
    };
    const Case cases[] = {
        {L"30", 30, true},          {L" 636 ", 636, true}, {L"", 0, false},         {L"abc", 0, false},
        {L"12abc", 0, false},       {L"-5", -5, false},    {L"65535", 65535, true}, {L"65536", 65536, false},
        {L"99999999999", 0, false}, {L"+7", 7, true},      {L"-", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ParseDecimalOrZero(c.text), c.number);
        int port = -1;
        EXPECT_EQ(ParsePortText(c.text, port), c.isPort);
        if (c.isPort) {
            EXPECT_EQ(port, c.number);
        }
    }
}

} // namespace

/*
 * Tests the message-box helpers. It checks which result each button position gives in each button
 * set, how a stored answer is replayed, how answers are remembered in the registry, and how a box
 * with a check box is laid out. The fixture's StoreRaw writes a raw number under the confirmations
 * key, named by the confirmation's number. That lets RememberedResult be checked against values
 * the code itself would never write.
 */
#include <gtest/gtest.h>

#include <string>

#include "ids/StringIds.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/RememberedAnswers.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

class RememberedAnswersTest : public testsupport::TempHomeTest {
protected:
    void StoreRaw(int confirmation, uint32_t value)
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strSettingsKey + g_strConfirmationsKey));
        ASSERT_TRUE(key.Write(std::to_wstring(confirmation), value));
    }
};

TEST(ButtonSets, ResultsAndTextsByPosition)
{
    // Each case lists the results for positions 1 to 3, with 0 where the set has fewer buttons,
    // and the string ids of its button texts.
    struct Case {
        int set;
        int results[3];
        std::vector<unsigned> texts;
    } cases[] = {
        {kSetOk, {kIdOk, 0, 0}, {ids::kStrButtonOk}},
        {kSetOkCancel, {kIdOk, kIdCancel, 0}, {ids::kStrButtonOk, ids::kStrButtonCancel}},
        {kSetAbortRetryIgnore,
         {kIdAbort, kIdRetry, kIdIgnore},
         {ids::kStrButtonAbort, ids::kStrButtonRetry, ids::kStrButtonIgnore}},
        {kSetYesNoCancel, {kIdYes, kIdNo, kIdCancel}, {ids::kStrYes, ids::kStrNo, ids::kStrButtonCancel}},
        {kSetYesNo, {kIdYes, kIdNo, 0}, {ids::kStrYes, ids::kStrNo}},
        {kSetRetryCancel, {kIdRetry, kIdCancel, 0}, {ids::kStrButtonRetry, ids::kStrButtonCancel}},
    };
    for (const Case& c : cases) {
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(ResultForButton(c.set, p), c.results[p - 1]) << c.set << " " << p;
        EXPECT_EQ(ButtonTextIds(c.set), c.texts) << c.set;
        EXPECT_EQ(ButtonCount(c.set), static_cast<int>(c.texts.size()));
    }
    // 9 is no set in the table, so it has no buttons and no result.
    EXPECT_EQ(ButtonCount(9), 0);
    EXPECT_EQ(ResultForButton(9, 1), 0);
}

// What a stored value means for a box: a result given at once, or 0 (ask).
TEST_F(RememberedAnswersTest, StoredValuesReplayOnlyButtonsTheBoxHas)
{
    // stored is the raw number kept, read as a 1-based button position in the style's button set;
    // expected 0 means the box asks.
    struct Case {
        uint32_t stored;
        // Bits outside the set are expected not to change the buttons: with kSetOkCancel | 0x30,
        // position 2 still gives Cancel.
        uint32_t style;
        int expected;
    } cases[] = {
        {1, kSetYesNo, kIdYes},
        {2, kSetYesNo, kIdNo},
        {3, kSetYesNoCancel, kIdCancel},
        {2, kSetOkCancel | 0x30, kIdCancel},
        // A third button that a Yes/No box does not have asks again.
        {3, kSetYesNo, 0},
        {2, kSetOk, 0},
        {0, kSetYesNo, 0},
        {4, kSetYesNo, 0},
        {0xFFFFFFFFu, kSetYesNo, 0},
    };
    // Each case uses a fresh confirmation number from 10 upward, so no value stored for an earlier
    // case can answer it.
    int number = 10;
    for (const Case& c : cases) {
        StoreRaw(number, c.stored);
        EXPECT_EQ(RememberedResult(c.style, number), c.expected) << "stored " << c.stored << " style " << c.style;
        ++number;
    }
    EXPECT_EQ(RememberedResult(kSetYesNo, 99), 0); // never stored
}

TEST_F(RememberedAnswersTest, RememberingMakesTheStoreAndKeepsOthers)
{
    // -1 marks a confirmation with no stored answer.
    EXPECT_EQ(ReadRememberedAnswer(5), -1);
    RememberAnswer(5, 2);
    RememberAnswer(3, 1);
    EXPECT_EQ(ReadRememberedAnswer(5), 2);
    EXPECT_EQ(ReadRememberedAnswer(3), 1);
    RegistryKey key(RegRoot::CurrentUser, true);
    // The full settings-and-confirmations path is spelled out, so the test also pins where answers
    // are kept.
    ASSERT_TRUE(key.Open(L"Software\\Vellumar\\Arbolite\\Settings\\Confirmations\\"));
    uint32_t value = 0;
    EXPECT_TRUE(key.Read(L"5", value));
    EXPECT_EQ(value, 2u);
}

TEST(CheckBoxLayout, ButtonsCentredBelowTheCheckBox)
{
    CheckBoxLayoutInput in;
    in.iconWidth = 32;
    in.textWidth = 300;
    in.textHeight = 40;
    in.checkWidth = 150;
    in.checkHeight = 20;
    in.buttonWidth = 80;
    in.buttonHeight = 25;
    in.buttons = 2;
    // With a 32-wide icon the text starts at 56 and the box is 373 wide. Two 80-wide buttons are
    // centred from (373 - 172) / 2 = 100 and spaced 86 apart.
    CheckBoxLayout l = ComputeCheckBoxLayout(in);
    EXPECT_EQ(l.text.left, 56);
    EXPECT_EQ(l.text.top, 12);
    EXPECT_EQ(l.text.right, 56 + 300 + 5);
    EXPECT_EQ(l.check.left, 56);
    EXPECT_EQ(l.check.top, 12 + 40 + 12);
    EXPECT_EQ(l.width, 361 + 12);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].left, (373 - (160 + 12)) / 2);
    EXPECT_EQ(l.buttons[1].left, l.buttons[0].left + 86);
    EXPECT_EQ(l.buttons[0].top, l.check.bottom + 12);
    EXPECT_EQ(l.height, l.check.bottom + 25 + 48);

    // A narrow message: the buttons start at the margin and widen the box.
    in.iconWidth = 0;
    in.textWidth = 20;
    in.checkWidth = 40;
    in.buttons = 3;
    l = ComputeCheckBoxLayout(in);
    EXPECT_EQ(l.buttons[0].left, 12);
    EXPECT_EQ(l.width, l.buttons[2].right + 18);

    // Given 1200, a width of 2000 is cut to 800, while 300 passes unchanged.
    EXPECT_EQ(LimitedTextWidth(2000, 1200), 800);
    EXPECT_EQ(LimitedTextWidth(300, 1200), 300);
}

} // namespace

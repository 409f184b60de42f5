/*
 * Tests the recent-items list, which keeps texts with a time stamp under a registry key, along
 * with its string enumerator and its autocomplete binding. Each fixture test runs in a temporary
 * home and replaces the list's clock with one reading m_now, restoring the old clock in TearDown,
 * so stamps and ages are exact. Store writes a value named by the text with its stamp as the data,
 * StoredNames reads the value names back, and Recent asks the list for its texts, newest first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RegistryKey.h"
#include "shellcore/CRecentItemsList.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

const std::wstring kKey = RecentFiltersKey();
// A fixed "now" in seconds; stamps are computed from it, so every age is known to the second.
constexpr int64_t kNow = 1700000000;
// 86400 seconds; 25 days of it is the expiry age the first test probes.
constexpr int64_t kDay = 24 * 60 * 60;

class RecentItemsTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The lambda reads m_now on each call, so a test advances time just by changing the
        // member.
        m_previousClock = CRecentItemsList::SetClock([this] { return m_now; });
    }
    void TearDown() override
    {
        CRecentItemsList::SetClock(m_previousClock);
        TempHomeTest::TearDown();
    }

    void Store(const std::wstring& text, int64_t stamp)
    {
        RegistryKey key(RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(kKey));
        // The stamp is stored narrowed to 32 bits, which kNow fits.
        ASSERT_TRUE(key.Write(text, static_cast<uint32_t>(stamp)));
    }
    std::vector<std::wstring> StoredNames()
    {
        RegistryKey key(RegRoot::CurrentUser, true);
        std::vector<std::wstring> names;
        // A missing key gives an empty list rather than a failure.
        if (key.Open(kKey))
            key.ReadValueNames(names);
        return names;
    }
    static std::vector<std::wstring> Recent(const CRecentItemsList& list, int n = -1)
    {
        std::vector<std::wstring> texts;
        list.GetRecentStrings(texts, n);
        return texts;
    }

    int64_t m_now = kNow;
    CRecentItemsList::Clock m_previousClock;
};

// Texts stamped 25 days ago or earlier are not loaded and leave the key;
// younger ones stay.
TEST_F(RecentItemsTest, ExpiryAtTwentyFiveDays)
{
    // Exactly 25 days old is already expired, while one second younger stays.
    Store(L"exactly", kNow - 25 * kDay);
    Store(L"older", kNow - 40 * kDay);
    Store(L"just inside", kNow - 25 * kDay + 1);
    Store(L"today", kNow - 10);

    CRecentItemsList list(RegRoot::CurrentUser, kKey);
    // Loaded texts come newest first: "today", 10 seconds old, ahead of "just inside".
    EXPECT_EQ(Recent(list), (std::vector<std::wstring>{L"today", L"just inside"}));
    // Loading removes the two expired values from the key itself, leaving only the two kept names.
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"just inside", L"today"}));
}

TEST_F(RecentItemsTest, AddingAgainMovesToTheFrontWithOneValue)
{
    CRecentItemsList list(RegRoot::CurrentUser, kKey);
    // An empty text is refused.
    EXPECT_FALSE(list.AddString(L""));
    EXPECT_TRUE(list.AddString(L"(cn=a*)"));
    m_now += 5;
    EXPECT_TRUE(list.AddString(L"(cn=b*)"));
    m_now += 5;
    // Adding a text again restamps it, moving it ahead of b, and keeps one value for it rather
    // than two.
    EXPECT_TRUE(list.AddString(L"(cn=a*)"));
    EXPECT_EQ(Recent(list), (std::vector<std::wstring>{L"(cn=a*)", L"(cn=b*)"}));
    EXPECT_EQ(StoredNames().size(), 2u);

    // Written at once: a new list on the key reads the same order.
    CRecentItemsList again(RegRoot::CurrentUser, kKey);
    EXPECT_EQ(Recent(again), (std::vector<std::wstring>{L"(cn=a*)", L"(cn=b*)"}));
}

TEST_F(RecentItemsTest, TextsOfTheSameSecondAreAllKept)
{
    CRecentItemsList list(RegRoot::CurrentUser, kKey);
    list.AddString(L"older");
    m_now += 1;
    list.AddString(L"alpha");
    list.AddString(L"beta");
    // alpha and beta share a stamp, yet both are kept, with the later-added beta first.
    EXPECT_EQ(Recent(list), (std::vector<std::wstring>{L"beta", L"alpha", L"older"}));

    std::vector<std::wstring> texts;
    // Asking for n texts fills at most n. The call returns false when fewer than n exist, as with
    // 5 of 3, yet still returns the 3 there are.
    EXPECT_TRUE(list.GetRecentStrings(texts, 2));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"beta", L"alpha"}));
    EXPECT_TRUE(list.GetRecentStrings(texts, 0));
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(list.GetRecentStrings(texts, 5));
    EXPECT_EQ(texts.size(), 3u);
}

TEST_F(RecentItemsTest, AnOverlongNameDoesNotHideTheTextsAfterIt)
{
    Store(L"a first", kNow - 30);
    // The middle name is longer than kMaxTextLength. It is not loaded, and reading must still
    // carry on to the name after it.
    Store(L"m" + std::wstring(CRecentItemsList::kMaxTextLength + 10, L'x'), kNow - 20);
    Store(L"z last", kNow - 10);
    CRecentItemsList list(RegRoot::CurrentUser, kKey);
    EXPECT_EQ(Recent(list), (std::vector<std::wstring>{L"z last", L"a first"}));
}

TEST_F(RecentItemsTest, WithoutAKeyTheListLivesInMemory)
{
    CRecentItemsList list;
    // With no key given, the list keeps its texts only in memory and writes nothing to the
    // registry.
    EXPECT_TRUE(list.AddString(L"host.example.org"));
    EXPECT_EQ(Recent(list), (std::vector<std::wstring>{L"host.example.org"}));
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(RecentItemsTest, EnumerationFollowsTheTextOrder)
{
    CRecentItemsList list;
    for (const wchar_t* t : {L"c", L"a", L"b"})
        list.AddString(t);

    std::wstring out[3];
    uint32_t fetched = 99;
    // Nothing asked, nothing written.
    EXPECT_EQ(list.Next(0, nullptr, &fetched), S_OK);
    EXPECT_EQ(fetched, 0u);
    // The enumerator walks the texts in text order, not by recency: adding c, a, b yields a, b, c.
    EXPECT_EQ(list.Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0], L"a");
    EXPECT_EQ(out[1], L"b");
    // Only one of the three asked for remains, so Next returns S_FALSE with fetched set to 1.
    EXPECT_EQ(list.Next(3, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0], L"c");

    // Skipping past the end starts over.
    EXPECT_EQ(list.Skip(5), S_OK);
    EXPECT_EQ(list.Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0], L"a");
    // After reading a, skipping one passes over b, so the next read gives c.
    EXPECT_EQ(list.Skip(1), S_OK);
    EXPECT_EQ(list.Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0], L"c");

    IEnumString* clone = nullptr;
    EXPECT_EQ(list.Clone(nullptr), E_POINTER);
    ASSERT_EQ(list.Clone(&clone), S_OK);
    list.AddString(L"d");
    // The original's cursor was at the end, yet the clone reads three texts, so the clone starts
    // from the beginning with its own cursor.
    EXPECT_EQ(clone->Next(3, out, &fetched), S_OK);
    EXPECT_EQ(clone->Next(1, out, &fetched), S_FALSE); // the clone kept its copy
    EXPECT_EQ(clone->Release(), 0u);

    void* itf = nullptr;
    EXPECT_EQ(list.QueryInterface(IID_IEnumString, &itf), S_OK);
    // QueryInterface added a reference, so Release drops back to 1 rather than destroying the
    // object on the stack.
    EXPECT_EQ(list.Release(), 1u); // the maker's reference stays
}

class FakeCompletion : public IAutoCompletion {
public:
    // live counts the completions in existence, letting the test see when the list destroys the
    // one it bound.
    explicit FakeCompletion(int& live) : m_live(live) { ++m_live; }
    ~FakeCompletion() override { --m_live; }

private:
    int& m_live;
};

TEST_F(RecentItemsTest, BindsOnceUntilUnbound)
{
    int live = 0;
    void* boundTo = nullptr;
    // The factory records the edit it is handed and returns a counted fake. The previous factory
    // is put back at the end.
    auto previous = SetAutoCompletionFactory([&](void* edit, IEnumString&, uint32_t, const std::wstring&) {
        boundTo = edit;
        return std::make_unique<FakeCompletion>(live);
    });
    int edit = 0;
    {
        CRecentItemsList list;
        EXPECT_TRUE(list.Bind(&edit));
        EXPECT_EQ(boundTo, &edit);
        // Binding a list that is already bound is refused.
        EXPECT_FALSE(list.Bind(&edit));
        list.Unbind();
        // Unbind destroys the completion, so the count returns to zero.
        EXPECT_EQ(live, 0);
        EXPECT_TRUE(list.Bind(&edit));
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0); // the list's end unbinds
    SetAutoCompletionFactory(nullptr);
    CRecentItemsList list;
    // With no factory set, binding fails.
    EXPECT_FALSE(list.Bind(&edit));
    SetAutoCompletionFactory(previous);
}

} // namespace

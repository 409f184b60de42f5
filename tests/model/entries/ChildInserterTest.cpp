#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/entries/CChildInserter.h"
#include "model/entries/CEntryObject.h"

namespace {

// Nodes made while the tree is busy are inserted together, never more than
// the limit at once, and every child is inserted once, in the order it was
// queued.
TEST(ChildInserter, BatchesQueuedMeanwhileGoInTogetherInOrder)
{
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    size_t made = 0;
    std::vector<std::string> inserted;
    std::vector<size_t> sizes;
    {
        CChildInserter inserter(
            [&](const ChildSource& source) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    ++made;
                }
                changed.notify_all();
                return std::make_unique<CEntryObject>(arbldap::LDAPConnectionPtr(), arbldap::LDAPDN(source.dn), nullptr,
                                                      false, false);
            },
            [&](CChildInserter::Nodes& nodes, const ArrivalOrder& order) {
                std::unique_lock<std::mutex> guard(lock);
                EXPECT_EQ(order.Count(), nodes.size());
                changed.wait(guard, [&] { return released; }); // the first insertion holds the tree
                sizes.push_back(nodes.size());
                for (auto& node : nodes)
                    inserted.push_back(node->GetDN().GetText());
            });
        size_t next = 0;
        auto batch = [&](size_t count) {
            CChildInserter::Batch b;
            for (size_t i = 0; i < count; ++i)
                b.push_back(ChildSource{"cn=c" + std::to_string(next++), nullptr});
            return b;
        };
        inserter.Queue(batch(3));
        for (int i = 0; i < 12; ++i)
            inserter.Queue(batch(1000));
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return made == next; });
            released = true;
        }
        changed.notify_all();
        inserter.Queue(batch(5));
    } // the destructor inserts what is left
    ASSERT_EQ(inserted.size(), 3u + 12000u + 5u);
    for (size_t i = 0; i < inserted.size(); ++i)
        ASSERT_EQ(inserted[i], "cn=c" + std::to_string(i));
    for (size_t size : sizes)
        EXPECT_LE(size, CChildInserter::kMaxMergedBatch);
    EXPECT_LT(sizes.size(), 13u);
}

// An insertion that takes only part of the nodes is called again with the
// rest, and the same order, until none are left: no child is lost or doubled.
TEST(ChildInserter, AnInsertionThatTakesPartIsCalledAgainWithTheRest)
{
    std::vector<std::string> inserted;
    size_t calls = 0;
    size_t next = 0;
    {
        CChildInserter inserter(
            [](const ChildSource& source) {
                return std::make_unique<CEntryObject>(arbldap::LDAPConnectionPtr(), arbldap::LDAPDN(source.dn), nullptr,
                                                      false, false);
            },
            [&](CChildInserter::Nodes& nodes, const ArrivalOrder& order) {
                ++calls;
                EXPECT_GE(order.Count(), nodes.size());
                const size_t take = std::min<size_t>(nodes.size(), 7);
                for (size_t i = 0; i < take; ++i)
                    inserted.push_back(nodes[i]->GetDN().GetText());
                nodes.erase(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(take));
            });
        for (int b = 0; b < 5; ++b) {
            CChildInserter::Batch batch;
            for (int i = 0; i < 30; ++i)
                batch.push_back(ChildSource{"cn=c" + std::to_string(next++), nullptr});
            inserter.Queue(std::move(batch));
        }
        inserter.Wait();
    }
    ASSERT_EQ(inserted.size(), next);
    for (size_t i = 0; i < inserted.size(); ++i)
        ASSERT_EQ(inserted[i], "cn=c" + std::to_string(i));
    EXPECT_GE(calls, next / 7);
}

// Batches made side by side, some slowly and some yielding no node at all,
// still go in in the order they were queued, and none holds up the next.
TEST(ChildInserter, BatchesMadeSideBySideGoInInQueueOrder)
{
    std::mutex lock;
    std::vector<std::string> inserted;
    ArrivalOrder arrived;
    size_t next = 0;
    {
        CChildInserter inserter(
            [](const ChildSource& source) -> std::unique_ptr<CEntryObject> {
                const size_t n = std::stoul(source.dn.substr(4));
                if ((n / 10) % 3 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200)); // a slow batch
                if ((n / 10) % 7 == 5)
                    return nullptr; // a batch of nothing
                return std::make_unique<CEntryObject>(arbldap::LDAPConnectionPtr(), arbldap::LDAPDN(source.dn), nullptr,
                                                      false, false);
            },
            [&](CChildInserter::Nodes& nodes, const ArrivalOrder& order) {
                std::lock_guard<std::mutex> guard(lock);
                arrived.Append(order);
                for (auto& node : nodes)
                    inserted.push_back(node->GetDN().GetText());
            });
        for (int b = 0; b < 60; ++b) {
            CChildInserter::Batch batch;
            for (int i = 0; i < 10; ++i)
                batch.push_back(ChildSource{"cn=c" + std::to_string(next++), nullptr});
            inserter.Queue(std::move(batch));
        }
        inserter.Wait();
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> expected;
        for (size_t n = 0; n < next; ++n)
            if ((n / 10) % 7 != 5)
                expected.push_back("cn=c" + std::to_string(n));
        EXPECT_EQ(inserted, expected);
        // The names watched batch by batch on the helpers, joined in queue
        // order: "cn=c10" comes before "cn=c2", so the watch saw steps back.
        EXPECT_EQ(arrived.Count(), expected.size());
        EXPECT_FALSE(arrived.InOrder());
    }
}

// A wait given a stop asks it again and again while the tree holds an
// insertion, and ends as soon as it says stop; without a stop the wait
// lasts until every child went in.
TEST(ChildInserter, AWaitEndsWhenItsStopSaysSoWhileTheTreeHoldsAnInsertion)
{
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    size_t inserted = 0;
    {
        CChildInserter inserter(
            [](const ChildSource& source) {
                return std::make_unique<CEntryObject>(arbldap::LDAPConnectionPtr(), arbldap::LDAPDN(source.dn), nullptr,
                                                      false, false);
            },
            [&](CChildInserter::Nodes& nodes, const ArrivalOrder&) {
                std::unique_lock<std::mutex> guard(lock);
                held = true;
                changed.notify_all();
                changed.wait(guard, [&] { return released; });
                inserted += nodes.size();
                nodes.clear();
            });
        CChildInserter::Batch batch;
        for (int i = 0; i < 10; ++i)
            batch.push_back(ChildSource{"cn=c" + std::to_string(i), nullptr});
        inserter.Queue(std::move(batch));
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return held; });
        }
        int asked = 0;
        EXPECT_FALSE(inserter.Wait([&] { return ++asked == 3; }));
        EXPECT_EQ(asked, 3);
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(inserted, 0u);
            released = true;
        }
        changed.notify_all();
        EXPECT_TRUE(inserter.Wait([] { return false; }));
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(inserted, 10u);
    }
}

// Nodes made after the job was stopped are freed on the helper: they are not
// handed to the tree, whose thread may be waiting for the job's end.
TEST(ChildInserter, NodesMadeAfterAStopAreNotHandedToTheTree)
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::atomic<bool> stopped{false};
    std::atomic<int> insertsAfterTheStop{0};
    std::atomic<int> made{0};
    {
        CChildInserter inserter(
            [&](const ChildSource& source) {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return open; });
                ++made;
                return std::make_unique<CEntryObject>(arbldap::LDAPConnectionPtr(), arbldap::LDAPDN(source.dn), nullptr,
                                                      false, false);
            },
            [&](CChildInserter::Nodes& nodes, const ArrivalOrder&) {
                if (stopped)
                    ++insertsAfterTheStop;
                nodes.clear();
            },
            [&] { return stopped.load(); });
        for (int b = 0; b < 4; ++b) {
            CChildInserter::Batch batch;
            for (int i = 0; i < 10; ++i)
                batch.push_back(ChildSource{"cn=c" + std::to_string(b * 10 + i), nullptr});
            inserter.Queue(std::move(batch));
        }
        stopped = true;
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        changed.notify_all();
    }
    EXPECT_EQ(made, 40);
    EXPECT_EQ(insertsAfterTheStop, 0);
}

} // namespace

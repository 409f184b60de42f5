#pragma once
// Turns the entries a fetching worker reads into child nodes and hands them
// to the user-interface thread, on helper threads of its own: the worker
// goes on reading the server's answers while two helpers make the nodes
// and a third waits for the tree to take in what was made so far. Batches
// are inserted in the order they were queued, whichever helper made them;
// what was made while the tree was busy goes in together.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ldap/LDAPConnection.h"
#include "model/nodes/ListSorting.h"

class CEntryObject;

// One child to make: its DN text, the connection it came over (null: the
// job's own) and whether it is a naming context.
struct ChildSource {
    std::string dn;
    arbldap::LDAPConnectionPtr connection;
    bool namingContext = false;
};

class CChildInserter {
public:
    // Made nodes are joined up to this many per insertion.
    static constexpr size_t kMaxMergedBatch = 4096;
    // Helpers making nodes side by side: making is slower than reading.
    static constexpr int kMakers = 2;

    typedef std::vector<ChildSource> Batch;
    typedef std::vector<std::unique_ptr<CEntryObject>> Nodes;
    // On the helper thread: the node for a source, or null for none.
    typedef std::function<std::unique_ptr<CEntryObject>(const ChildSource& source)> Make;
    // On the user-interface thread, with the nodes of one insertion and the
    // order of their display names (watched on the helper, where the new
    // nodes are at hand). It takes nodes from the front (those are its own,
    // whether they went in or not) and may leave the rest, which it is
    // called with again (the same order), so that a long insertion lets the
    // event loop turn in between; it is not called again once it took
    // nothing, and what is left then is freed.
    typedef std::function<void(Nodes& nodes, const ArrivalOrder& order)> Insert;

    // On the helper thread: whether the job was stopped. Its nodes are then
    // freed there, not handed to the user-interface thread, which may be
    // waiting for the job's end meanwhile.
    typedef std::function<bool()> Stopped;

    CChildInserter(Make make, Insert insert, Stopped stopped = nullptr);
    // Inserts what is still queued, then ends the helper threads.
    ~CChildInserter();
    CChildInserter(const CChildInserter&) = delete;
    CChildInserter& operator=(const CChildInserter&) = delete;

    void Queue(Batch batch);
    // Returns true once every batch queued so far has been inserted. The
    // tree may take long over a big backlog: stop is asked every
    // kStopCheck meanwhile, and true from it ends the wait (false).
    bool Wait(const std::function<bool()>& stop = nullptr);
    static constexpr std::chrono::milliseconds kStopCheck{20};

private:
    void MakeNodes();
    void InsertNodes();

    Make m_make;
    Insert m_insert;
    Stopped m_stopped;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Batches are numbered as they are queued and inserted by number.
    std::deque<std::pair<uint64_t, Batch>> m_queue; // to make
    struct Made {
        Nodes nodes;
        ArrivalOrder order;
    };
    std::map<uint64_t, Made> m_made; // to insert (possibly empty)
    uint64_t m_queued = 0;           // the next batch's number
    uint64_t m_nextInsert = 0;       // the number of the batch the tree takes next
    int m_making = 0;                // batches being made
    bool m_inserting = false;
    bool m_stopping = false;
    int m_makersLeft = kMakers;
    std::vector<std::thread> m_makers;
    std::thread m_inserter;
};

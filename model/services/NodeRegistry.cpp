#include "model/services/NodeRegistry.h"

#include <array>
#include <atomic>
#include <mutex>
#include <memory>
#include <vector>

namespace NodeRegistry {

namespace {

// Nodes may be made on workers (a fetch makes entries on several helpers at
// once), so the table is locked; it is cut into shards by id, so that helpers
// making nodes side by side seldom wait for each other.
constexpr size_t kShards = 16;
// Ids are given in turn, so each shard keeps its nodes in pages of slots by
// id: no hashing, and a million nodes added grow no table that must be
// walked again (a hash table's growth visits every node it holds). A page
// goes once its last node has gone.
constexpr size_t kPageSlots = 512;

struct Page {
    std::array<CDataObject*, kPageSlots> slots{};
    size_t count = 0;
};

struct Shard {
    std::mutex lock;
    std::vector<std::unique_ptr<Page>> pages; // by page number
    size_t count = 0;
};

std::array<Shard, kShards>& Shards()
{
    static std::array<Shard, kShards> shards;
    return shards;
}

// Where an id lives: its shard, page and slot.
struct Place {
    Shard& shard;
    size_t page;
    size_t slot;
};

Place PlaceOf(NodeId id)
{
    const NodeId inShard = id / kShards;
    return Place{Shards()[id % kShards], static_cast<size_t>(inShard / kPageSlots),
                 static_cast<size_t>(inShard % kPageSlots)};
}

// The page the id would be on, or null.
Page* PageOf(const Place& place)
{
    return place.page < place.shard.pages.size() ? place.shard.pages[place.page].get() : nullptr;
}

std::atomic<NodeId> g_lastId{kNoNode};
std::atomic<RemovalObserver> g_removalObserver{nullptr};

} // namespace

NodeId Add(CDataObject* node)
{
    const NodeId id = ++g_lastId;
    const Place place = PlaceOf(id);
    std::lock_guard<std::mutex> lock(place.shard.lock);
    std::vector<std::unique_ptr<Page>>& pages = place.shard.pages;
    if (place.page >= pages.size())
        pages.resize(place.page + 1);
    if (!pages[place.page])
        pages[place.page] = std::make_unique<Page>();
    Page& page = *pages[place.page];
    page.slots[place.slot] = node;
    ++page.count;
    ++place.shard.count;
    return id;
}

void Remove(NodeId id)
{
    const Place place = PlaceOf(id);
    std::lock_guard<std::mutex> lock(place.shard.lock);
    Page* page = PageOf(place);
    if (!page || !page->slots[place.slot])
        return;
    if (RemovalObserver observer = g_removalObserver.load())
        observer(page->slots[place.slot]);
    page->slots[place.slot] = nullptr;
    --place.shard.count;
    if (--page->count == 0)
        place.shard.pages[place.page].reset();
}

void SetRemovalObserver(RemovalObserver observer)
{
    g_removalObserver = observer;
}

CDataObject* Find(NodeId id)
{
    if (id == kNoNode)
        return nullptr;
    const Place place = PlaceOf(id);
    std::lock_guard<std::mutex> lock(place.shard.lock);
    Page* page = PageOf(place);
    return page ? page->slots[place.slot] : nullptr;
}

size_t Count()
{
    size_t count = 0;
    for (Shard& shard : Shards()) {
        std::lock_guard<std::mutex> lock(shard.lock);
        count += shard.count;
    }
    return count;
}

} // namespace NodeRegistry

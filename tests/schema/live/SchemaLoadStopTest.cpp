// A stop of the schema loading job while it saves or parses a schema of a
// hundred thousand attribute types (the shut-down's stop, as the wait for the
// workers asks it) frees the job within a second; the model keeps the content
// it had, a later load reads the whole schema, and the cache file a stopped
// save leaves gives a later run the old schema or a whole new one, never a
// mixture of both.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "jobs/CLDAPThread.h"
#include "schema/HostIdentity.h"
#include "schema/SchemaCache.h"
#include "schema/SchemaLoadThread.h"
#include "tests/schema/SchemaLoadTestSupport.h"
#include "tests/schema/live/LiveSchemaSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HostileServer.h"

using namespace arbldap;

namespace {

using namespace std::chrono_literals;
using namespace liveschema;
using namespace loadtest;
using testsupport::HostileServer;
using Clock = std::chrono::steady_clock;

// What the fresh process that stops a save is told.
const char* const kPortVariable = "ARBOLITE_TEST_SCHEMA_STOP_PORT";
const char* const kCacheVariable = "ARBOLITE_TEST_SCHEMA_STOP_CACHE";

// Where the job stands, as its storage sees it.
enum class Stage {
    // The save passed its stop check before its second stream, the
    // attribute types, and writes them.
    WritingAttributeTypes,
    // The save has returned: the job parses.
    Parsing,
};

class StageSignal {
public:
    void Reach(Stage stage)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_reached[static_cast<int>(stage)] = true;
        }
        m_changed.notify_all();
    }
    bool WaitFor(Stage stage)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 60s, [&] { return m_reached[static_cast<int>(stage)]; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_reached[2] = {false, false};
};

// The cache's own storage of the host, watched: it tells the stages of the
// save; everything is done by the storage it wraps.
class WatchedStorage final : public ISchemaHostStorage {
public:
    static RefPtr<WatchedStorage> Create(RefPtr<ISchemaHostStorage> inner, std::shared_ptr<StageSignal> signal)
    {
        return RefPtr<WatchedStorage>(new WatchedStorage(std::move(inner), std::move(signal)));
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return QueryInterfaceTable({{IID_IUnknown, static_cast<IUnknown*>(this)}}, iid, object);
    }
    uint32_t AddRef() override { return m_refs.AddRef(); }
    uint32_t Release() override { return m_refs.Release(this); }

    GUID GetHostGuid() const override { return m_inner->GetHostGuid(); }
    SchemaMetaRecord GetMetaRecord() const override { return m_inner->GetMetaRecord(); }
    void ChangeMetaRecord(const std::function<void(SchemaMetaRecord&)>& change) override
    {
        m_inner->ChangeMetaRecord(change);
    }
    StringList GetDefinitions(SchemaElementKind kind) const override { return m_inner->GetDefinitions(kind); }
    void SetDefinitions(SchemaElementKind kind, const StringList& definitions, bool markChanged) override
    {
        m_inner->SetDefinitions(kind, definitions, markChanged);
    }
    SchemaUsageMap GetUsageStatistics() const override { return m_inner->GetUsageStatistics(); }
    void ChangeUsageStatistics(const std::function<void(SchemaUsageMap&)>& change) override
    {
        m_inner->ChangeUsageStatistics(change);
    }
    HRESULT SaveInPlace() override { return m_inner->SaveInPlace(); }
    HRESULT SaveInPlaceUnlessStopped(const std::function<bool()>& stopAsked) override
    {
        int checks = 0;
        HRESULT hr = m_inner->SaveInPlaceUnlessStopped([&] {
            const bool stop = stopAsked();
            if (!stop && ++checks == 2)
                m_signal->Reach(Stage::WritingAttributeTypes);
            return stop;
        });
        m_signal->Reach(Stage::Parsing);
        return hr;
    }

private:
    WatchedStorage(RefPtr<ISchemaHostStorage> inner, std::shared_ptr<StageSignal> signal)
        : m_inner(std::move(inner)), m_signal(std::move(signal))
    {
    }
    ~WatchedStorage() = default;

    friend class ::CRefCount; // deletes the object at its last Release
    CRefCount m_refs;
    RefPtr<ISchemaHostStorage> m_inner;
    std::shared_ptr<StageSignal> m_signal;
};

// The generation named by every attribute type the list holds; -1 when
// they name different ones, or the list is not the whole schema.
int GenerationOf(const StringList& types)
{
    if (types.GetCount() != static_cast<size_t>(HostileServer::kHugeSchemaTypes))
        return -1;
    int generation = 0;
    for (const std::string& t : types) {
        const size_t at = t.find("DESC 'generation ");
        if (at == std::string::npos)
            return -1;
        const int g = std::atoi(t.c_str() + at + 17);
        if (generation != 0 && g != generation)
            return -1;
        generation = g;
    }
    return generation;
}

class SchemaLoadStops : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadResources();
        InstallSchemaLoadJobStarter();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForAllThreads(60s));
        EXPECT_EQ(GetRunningThreadCount(), 0);
        CLDAPSchema::SetLoadJobStarter(nullptr);
    }

    // From here the loading jobs run on watched storages.
    std::shared_ptr<StageSignal> WatchNextLoad()
    {
        auto signal = std::make_shared<StageSignal>();
        CLDAPSchema::LoadJobStarter start = SchemaLoadJobStarter();
        CLDAPSchema::SetLoadJobStarter([start, signal](const RefPtr<CLDAPSchema>& schema,
                                                       const RefPtr<ISchemaHostStorage>& storage,
                                                       LDAPConnection* connection) {
            start(schema, WatchedStorage::Create(storage, signal), connection);
        });
        return signal;
    }

    // The shut-down's stop once the job stands at the stage; how long until
    // no worker was left.
    static long long StopAt(StageSignal& signal, Stage stage)
    {
        EXPECT_TRUE(signal.WaitFor(stage)) << "the job never reached the stage";
        if (stage == Stage::Parsing)
            std::this_thread::sleep_for(20ms); // into the parse
        EXPECT_EQ(GetRunningThreadCount(), 1) << "the job ended before the stop";
        const Clock::time_point start = Clock::now();
        AbortAllThreads();
        while (GetRunningThreadCount() > 0 && Clock::now() - start < 60s)
            std::this_thread::sleep_for(1ms);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }

    TempFolder m_folder;
    MachineRoot m_machine{m_folder.Path() + "/machine.db"};
};

TEST_F(SchemaLoadStops, AStopWhileAHugeSchemaIsSavedOrParsedFreesTheJobWithinASecond)
{
    HostileServer server(HostileServer::Mode::HugeSchema);
    RefPtr<LDAPSyncConnection> connection = Connect(server.Port());
    struct Case {
        const char* stage;
        Stage at;
    };
    const Case cases[] = {
        {"the save, while the attribute types' stream is written", Stage::WritingAttributeTypes},
        {"the parse of the attribute types", Stage::Parsing},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        CHostResolutionCache names;
        RefPtr<CSchemaCache> cache = CSchemaCache::Create(&names);
        ASSERT_TRUE(cache->AttachFile(m_folder.Path() + "/cache" + std::to_string(++row) + ".dat"));
        std::shared_ptr<StageSignal> signal = WatchNextLoad();
        RefPtr<CLDAPSchema> schema = cache->GetSchemaForHost(connection.get());
        const std::shared_ptr<const CSchemaContent> before = schema->GetContent();

        const long long took = StopAt(*signal, c.at);
        std::printf("%s: the job was freed %lld ms after the stop\n", c.stage, took);
        EXPECT_LT(took, 1000);
        EXPECT_EQ(schema->GetLoadState(), kSchemaFetchFailed);
        EXPECT_EQ(schema->GetContent(), before) << "the stopped job published a content";

        // A node that connects again reads it anew, and whole.
        cache->GetSchemaForHost(connection.get());
        ASSERT_TRUE(WaitForAllThreads(60s));
        EXPECT_EQ(schema->GetLoadState(), kSchemaLoaded);
        EXPECT_EQ(schema->GetContent()->GetAttributeTypes().size(),
                  static_cast<size_t>(HostileServer::kHugeSchemaTypes));
        EXPECT_EQ(GenerationOf(schema->GetStorage()->GetDefinitions(SchemaElementKind::AttributeType)), 1);
        InstallSchemaLoadJobStarter();
    }
}

// The run of the fresh process below: a host whose cache holds one
// generation of the schema is read while the server has the next; the save
// is stopped while the attribute types are written, and the process ends
// right after, before anything else could write the file (a program ended
// by its guard, or killed).
TEST_F(SchemaLoadStops, DISABLED_StopsASaveHalfWayAndEndsAtOnce)
{
    const char* port = std::getenv(kPortVariable);
    const char* path = std::getenv(kCacheVariable);
    ASSERT_TRUE(port && path);
    RefPtr<LDAPSyncConnection> connection = Connect(std::atoi(port));
    CHostResolutionCache names;
    RefPtr<CSchemaCache> cache = CSchemaCache::Create(&names);
    ASSERT_TRUE(cache->AttachFile(path));
    std::shared_ptr<StageSignal> signal = WatchNextLoad();
    RefPtr<CLDAPSchema> schema = cache->GetSchemaForHost(connection.get());
    const long long took = StopAt(*signal, Stage::WritingAttributeTypes);
    // Its thread joined: the process ends with nothing of it left.
    EXPECT_TRUE(WaitForAllThreads(60s));
    std::printf("stopped\t%lld\n", took);
    std::fflush(stdout);
    if (!::testing::Test::HasFailure())
        _exit(0);
}

TEST_F(SchemaLoadStops, AfterASaveStoppedHalfWayALaterRunGetsTheOldSchemaOrAWholeNewOne)
{
    HostileServer server(HostileServer::Mode::HugeSchema);
    RefPtr<LDAPSyncConnection> connection = Connect(server.Port());
    const std::string path = m_folder.Path() + "/cache.dat";
    // The cache holds the first generation after a whole run.
    {
        CHostResolutionCache names;
        RefPtr<CSchemaCache> cache = CSchemaCache::Create(&names);
        ASSERT_TRUE(cache->AttachFile(path));
        RefPtr<CLDAPSchema> schema = cache->GetSchemaForHost(connection.get());
        ASSERT_TRUE(WaitForAllThreads(60s));
        ASSERT_EQ(schema->GetLoadState(), kSchemaLoaded);
    }

    server.SetSchemaGeneration(2);
    setenv(kPortVariable, std::to_string(server.Port()).c_str(), 1);
    setenv(kCacheVariable, path.c_str(), 1);
    bool stopped = false;
    for (const std::string& line :
         testsupport::LinesOfFreshProcess("SchemaLoadStops.DISABLED_StopsASaveHalfWayAndEndsAtOnce")) {
        std::string name, value;
        if (testsupport::SplitAtTab(line, name, value) && name == "stopped") {
            stopped = true;
            std::printf("the fresh process's job was freed %s ms after the stop\n", value.c_str());
            EXPECT_LT(std::atoll(value.c_str()), 1000);
        }
    }
    unsetenv(kPortVariable);
    unsetenv(kCacheVariable);
    ASSERT_TRUE(stopped) << "the fresh process did not stop its save";

    // What the file holds for the host, read by a run of its own that loads nothing.
    SchemaMetaRecord meta;
    StringList types;
    CLDAPSchema::SetLoadJobStarter(
        [&](const RefPtr<CLDAPSchema>&, const RefPtr<ISchemaHostStorage>& storage, LDAPConnection*) {
            meta = storage->GetMetaRecord();
            types = storage->GetDefinitions(SchemaElementKind::AttributeType);
        });
    {
        CHostResolutionCache names;
        RefPtr<CSchemaCache> cache = CSchemaCache::Create(&names);
        ASSERT_TRUE(cache->AttachFile(path));
        cache->GetSchemaForHost(connection.get());
    }
    InstallSchemaLoadJobStarter();
    const bool current = meta.refreshNeeded == 0 && meta.defaultSchema == 0;
    std::printf("after the stopped save the file holds %zu attribute types of generation %d, %s\n", types.GetCount(),
                GenerationOf(types), current ? "current" : "a refresh due");
    if (current) {
        // A record that says the definitions are current must be right about them.
        const int generation = static_cast<int>(meta.timestamp - HostileServer::kHugeSchemaStamp);
        EXPECT_EQ(GenerationOf(types), generation)
            << "the record says generation " << generation << " is current, the file holds something else";
    }

    // The next run: the old schema, or the whole new one read anew.
    CHostResolutionCache names;
    RefPtr<CSchemaCache> cache = CSchemaCache::Create(&names);
    ASSERT_TRUE(cache->AttachFile(path));
    RefPtr<CLDAPSchema> schema = cache->GetSchemaForHost(connection.get());
    ASSERT_TRUE(WaitForAllThreads(60s));
    EXPECT_EQ(schema->GetLoadState(), kSchemaLoaded);
    EXPECT_EQ(schema->GetContent()->GetAttributeTypes().size(), static_cast<size_t>(HostileServer::kHugeSchemaTypes));
    EXPECT_EQ(GenerationOf(schema->GetStorage()->GetDefinitions(SchemaElementKind::AttributeType)), 2);
    EXPECT_EQ(schema->GetStorage()->GetMetaRecord().timestamp, HostileServer::kHugeSchemaStamp + 2);
}

} // namespace

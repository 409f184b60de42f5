#pragma once
// An LDAP server on a free 127.0.0.1 port that misbehaves in one chosen way.
// It answers binds with success and the root entry's read ("" at base scope)
// with an empty entry; every other search meets the fault of its mode. It
// runs on threads of its own until it is destroyed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class HostileServer {
public:
    enum class Mode {
        NoticeOfDisconnection, // the unsolicited notice, then the connection closes
        NoticeToTwoReaders,    // the notice as soon as a second request waits beside the first
        StopMidMessage,        // half an entry, then silence on an open connection
        GarbageThenClose,      // a message that cannot be decoded, random bytes, a close
        GarbageKeptOpen,       // the same bytes, then silence on an open connection
        HugeMessage,           // a message claiming 2 GiB, then filler while the client reads
        IgnoresSizeLimit,      // children without end, whatever limit was asked (the entry itself once)
        IgnoresAbandon,        // as IgnoresSizeLimit, but an abandon does not stop the children:
                               // they come for kFloodTime, then the requests that came meanwhile
                               // are answered
        ManyAttributes,        // one entry with kManyAttributes attributes
        LargeValue,            // no fault: one entry with a value of kLargeValueBytes
        ManyReferences,        // kManyReferences search references, each to another DN, then success
        IntermediateFlood,     // intermediate responses without end, never a result (stops at an abandon)
        HugeNames,             // no fault: below any short base, kHugeNames entries whose names are cn= and
                               // kHugeNameBytes of one letter ('a', 'b', ...); a read of one answers it
        HugeSchema,            // no fault: a root DSE naming "cn=Subschema", whose entry holds
                               // kHugeSchemaTypes attribute types and a modifyTimestamp (what is asked of them;
                               // see SetSchemaGeneration)
        IgnoresAbandonForever, // as IgnoresAbandon, but the children come until the client closes the
                               // connection (at most kMostBytesSent, then silence), and no request behind
                               // them is ever answered (see RequestsLeftBehind)
    };
    static constexpr int kManyAttributes = 100000;
    static constexpr size_t kLargeValueBytes = 50000000;
    static constexpr int kManyReferences = 100000;
    static constexpr int kHugeNames = 3;
    static constexpr int kHugeSchemaTypes = 100000;
    static constexpr size_t kHugeNameBytes = 1 << 20;
    // The most a HugeMessage, IgnoresSizeLimit, IgnoresAbandonForever or
    // IntermediateFlood server sends on a connection.
    static constexpr uint64_t kMostBytesSent = 256ull << 20;
    // How long an IgnoresAbandon server sends children for one search
    // before it answers the requests behind it.
    static constexpr std::chrono::seconds kFloodTime{3};

    // Throws std::runtime_error when it cannot listen.
    explicit HostileServer(Mode mode);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int Port() const { return m_port; }
    // Searches that met the fault so far.
    int FaultsServed() const { return m_faults.load(); }
    // Requests (abandons and unbinds aside) that reached a connection while an
    // IgnoresAbandonForever search's children came on it, so far: none of
    // them is ever answered.
    int RequestsLeftBehind() const { return m_requestsLeftBehind.load(); }
    // Bytes written for faults so far (entries, filler), on all connections.
    uint64_t BytesSent() const { return m_bytesSent.load(); }
    // Whether every connection the server accepted has been closed by its
    // client or by the server.
    bool AllConnectionsClosed() const;
    // The port the references of ManyReferences name (1, where nothing
    // listens, until set).
    void SetReferencePort(int port) { m_referencePort = port; }
    // HugeSchema's schema as it stands: its modifyTimestamp is
    // kHugeSchemaStamp plus the generation, each type's DESC names it (1
    // until set).
    void SetSchemaGeneration(int generation) { m_schemaGeneration = generation; }
    static constexpr int64_t kHugeSchemaStamp = 20260101000000;

private:
    struct Connection;
    void AcceptLoop();
    void Serve(Connection& connection);
    bool ServeFault(Connection& connection, int messageID, const std::string& base, int scope);
    bool SendAll(Connection& connection, const std::string& bytes);
    void Count(Connection& connection, uint64_t bytes);
    // The search-entry operation of ManyAttributes or LargeValue: the entry
    // dn (empty: the child under base), made once and kept.
    std::shared_ptr<const std::string> BigEntry(const std::string& dn, const std::string& base);
    // HugeSchema's answer to a read of the root DSE or the subschema entry
    // for the attributes asked (search is the request's operation).
    std::string SchemaAnswer(int messageID, const std::string& base, const std::string& search);

    Mode m_mode;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_faults{0};
    std::atomic<int> m_requestsLeftBehind{0};
    std::atomic<uint64_t> m_bytesSent{0};
    std::atomic<int> m_referencePort{1};
    std::atomic<int> m_schemaGeneration{1};
    std::mutex m_bigEntryLock;
    std::string m_bigEntryKey;
    std::shared_ptr<const std::string> m_bigEntry;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_acceptor;
};

} // namespace testsupport

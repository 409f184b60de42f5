/*
 * Runs an LDAP server on a loopback port that answers binds and the root read normally and gives
 * every other search the misbehaviour of its mode. An acceptor thread polls the listening socket
 * and the wake pipe, and gives each accepted connection its own thread running Serve. Serve cuts
 * the received bytes into BER messages and passes searches to ServeFault or SchemaAnswer. The
 * destructor sets m_stop and writes to the wake pipe, which ends every blocking poll. The counters
 * are atomics because tests read them while the server threads run.
 */
#include "tests/support/HostileServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// BER, as far as LDAP messages need it.
std::string Length(uint64_t n)
{
    // Short form below 0x80. Otherwise long form: the big-endian bytes follow a byte of 0x80 plus
    // their count, so 300 (0x012C) becomes 0x82 0x01 0x2C.
    if (n < 0x80)
        return std::string(1, static_cast<char>(n));
    std::string bytes;
    for (; n; n >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(n & 0xff));
    return static_cast<char>(0x80 | bytes.size()) + bytes;
}

std::string Tlv(unsigned char tag, const std::string& content)
{
    // One element: a tag byte, then the BER length of the content, then the content.
    return static_cast<char>(tag) + Length(content.size()) + content;
}

// Builds minimal big-endian bytes for non-negative values. The do-loop runs at least once, so 0
// still yields one zero byte.
std::string Integer(int value)
{
    std::string bytes;
    do {
        bytes.insert(bytes.begin(), static_cast<char>(value & 0xff));
        value >>= 8;
    } while (value);
    // A set top bit would read as negative, so a zero byte goes first: 200 becomes 0x00 0xC8.
    if (static_cast<unsigned char>(bytes[0]) & 0x80)
        bytes.insert(bytes.begin(), '\0');
    return Tlv(0x02, bytes);
}

std::string Message(int id, const std::string& operation)
{
    // LDAPMessage: a SEQUENCE holding the message id and then the operation.
    return Tlv(0x30, Integer(id) + operation);
}

std::string Result(unsigned char tag, int code, const std::string& text = std::string())
{
    // LDAPResult inside the given operation tag: the code as one enumerated content byte (0, 32
    // and 52 here), an empty matched DN, then the diagnostic text.
    return Tlv(tag, Tlv(0x0a, std::string(1, static_cast<char>(code))) + Tlv(0x04, "") + Tlv(0x04, text));
}

std::string Attribute(const std::string& name, const std::string& value)
{
    // An attribute as a SEQUENCE of its type and a SET (0x31) holding its one value.
    return Tlv(0x30, Tlv(0x04, name) + Tlv(0x31, Tlv(0x04, value)));
}

std::string EntryOperation(const std::string& dn, const std::string& attributes)
{
    // SearchResultEntry (0x64): the DN, then the attribute list as a SEQUENCE.
    return Tlv(0x64, Tlv(0x04, dn) + Tlv(0x30, attributes));
}

std::string Entry(int id, const std::string& dn, const std::string& attributes)
{
    return Message(id, EntryOperation(dn, attributes));
}

// The next 256 children below base (cn=child<next>, ...), next counted on.
std::string Children(int id, const std::string& base, uint64_t& next)
{
    // next carries on across calls, so the first call names child0 to child255 and the second
    // child256 to child511. All entries carry the same message id.
    std::string batch;
    for (int k = 0; k < 256; ++k, ++next)
        batch += Entry(id, "cn=child" + std::to_string(next) + "," + base,
                       Attribute("objectClass", "person") + Attribute("cn", "child" + std::to_string(next)));
    return batch;
}

// What stands before the operation in Message(id, operation).
std::string MessageHead(int id, size_t operationBytes)
{
    // The outer SEQUENCE header is built by itself, so BigEntry's cached operation can be sent as
    // it is without being copied into a new message string.
    const std::string messageID = Integer(id);
    return '\x30' + Length(messageID.size() + operationBytes) + messageID;
}

std::string SearchDone(int id)
{
    // SearchResultDone (0x65) with result 0.
    return Message(id, Result(0x65, 0));
}

// The response name that LDAP gives the notice of disconnection.
constexpr const char* kNoticeOfDisconnection = "1.3.6.1.4.1.1466.20036";
constexpr int kUnavailable = 52;

std::string NoticeOfDisconnection()
{
    return Tlv(0x78, Tlv(0x0a, std::string(1, static_cast<char>(kUnavailable))) + Tlv(0x04, "") +
                         Tlv(0x04, "the server is going away") + Tlv(0x8a, kNoticeOfDisconnection));
}

// A message whose id is no integer, then noise.
std::string Garbage()
{
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::string bytes = Tlv(0x30, Tlv(0x04, "x") + Result(0x65, 0));
    std::mt19937 noise(52);
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>(noise() & 0xff);
    return bytes;
}

// Reads one TLV at pos; false when the bytes end first.
struct Reader {
    const std::string& bytes;
    size_t pos = 0;

    bool Next(unsigned char& tag, std::string& content)
    {
        // Needs at least a tag and a first length byte. pos moves only on success, so a caller can
        // retry once more bytes have come.
        if (pos + 2 > bytes.size())
            return false;
        tag = static_cast<unsigned char>(bytes[pos]);
        size_t p = pos + 1;
        uint64_t length = static_cast<unsigned char>(bytes[p++]);
        if (length & 0x80) {
            const size_t count = length & 0x7f;
            // More than 8 length bytes would not fit in a uint64_t.
            if (count > 8 || p + count > bytes.size())
                return false;
            length = 0;
            for (size_t i = 0; i < count; ++i)
                length = length << 8 | static_cast<unsigned char>(bytes[p++]);
        }
        // This compares against the bytes that remain instead of adding to p, so a claimed length
        // of 2 GiB cannot overflow. It just means the message is incomplete.
        if (length > bytes.size() - p)
            return false;
        content = bytes.substr(p, length);
        pos = p + length;
        return true;
    }
};

int IntegerValue(const std::string& content)
{
    // Reads the content as unsigned big-endian. It is used for message ids, the scope enumeration
    // and the content of an abandon request, which is the abandoned message's id.
    int value = 0;
    for (unsigned char c : content)
        value = value << 8 | c;
    return value;
}

} // namespace

// Only the connection's own thread touches these fields, except closed. AllConnectionsClosed reads
// closed from another thread, so it is atomic. The fd stays open until the destructor.
struct HostileServer::Connection {
    int fd = -1;
    std::atomic<bool> closed{false};
    bool silent = false;    // after a fault that leaves the connection open
    uint64_t bytesSent = 0; // for faults, as m_bytesSent
    int leftBehind = 0;     // requests counted in m_requestsLeftBehind
    std::string pending;    // requests read, not yet answered

    // Takes in what has come, without waiting; false once the client has
    // closed the connection.
    bool ReadMore()
    {
        char buffer[65536];
        ssize_t n;
        // Drains until the socket would block. recv returning 0 means the peer closed, which gives
        // false, and so does any error other than would-block or EINTR.
        while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            pending.append(buffer, static_cast<size_t>(n));
        return n < 0 ? errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR : false;
    }
    // Whether a whole request waits in what was read.
    bool RequestWaits() const
    {
        // Only checks that the outer element is complete. It does not look at the tag.
        Reader reader{pending};
        unsigned char tag;
        std::string message;
        return reader.Next(tag, message);
    }
    // Whole requests in what was read, abandons and unbinds aside.
    int RequestsWaiting() const
    {
        // Recounts from the start of pending on every call. The caller compares the result with
        // leftBehind, so only growth is added.
        Reader reader{pending};
        unsigned char tag;
        std::string message;
        int count = 0;
        while (reader.Next(tag, message)) {
            Reader inner{message};
            std::string id, operation;
            unsigned char opTag;
            if (inner.Next(tag, id) && inner.Next(opTag, operation) && opTag != 0x50 && opTag != 0x42)
                ++count;
        }
        return count;
    }
    // Reads what has come; true when an abandon of messageID was among it
    // (taken out, the other requests kept).
    bool AbandonArrived(int messageID)
    {
        // The result of ReadMore is ignored here. A closed peer shows up at the next SendAll
        // instead.
        ReadMore();
        Reader reader{pending};
        unsigned char tag;
        std::string message;
        for (size_t start = 0; reader.Next(tag, message); start = reader.pos) {
            Reader inner{message};
            std::string id, operation;
            unsigned char opTag;
            if (inner.Next(tag, id) && inner.Next(opTag, operation) && opTag == 0x50 &&
                IntegerValue(operation) == messageID) {
                // start is where the matching message begins, so only that message is cut out.
                // Requests before and after it stay for Serve's loop once the fault returns.
                pending.erase(start, reader.pos - start);
                return true;
            }
        }
        return false;
    }
    std::thread thread;
};

HostileServer::HostileServer(Mode mode) : m_mode(mode)
{
    // Binding port 0 (addr is zeroed) lets the system pick a free port, and getsockname then reads
    // it back.
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        if (m_listen >= 0)
            close(m_listen);
        // The pipe is made last, so the listening socket is the only thing there is to close.
        throw std::runtime_error("cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    // Started last, after m_port and the pipe are ready.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HostileServer::~HostileServer()
{
    // The wake byte is never read, so from now on every poll that includes m_wake[0] returns at
    // once. That is how all threads hear to stop.
    m_stop = true;
    (void)!write(m_wake[1], "x", 1);
    m_acceptor.join();
    // The acceptor is already joined, so the list can no longer grow. The swap takes it out under
    // the lock.
    std::vector<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        connections.swap(m_connections);
    }
    for (auto& connection : connections) {
        // Joined before the close, so no serving thread still uses the fd when its number is
        // freed.
        connection->thread.join();
        close(connection->fd);
    }
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
}

// True when nothing was ever accepted.
bool HostileServer::AllConnectionsClosed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& connection : m_connections)
        if (!connection->closed)
            return false;
    return true;
}

void HostileServer::AcceptLoop()
{
    while (!m_stop) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A wake, or an interrupted poll, loops back to check m_stop.
        if (poll(fds, 2, -1) <= 0 || fds[1].revents)
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The Connection lives on the heap under unique_ptr, so the reference the thread keeps
        // stays valid when the vector reallocates.
        Connection& served = *connection;
        std::lock_guard<std::mutex> lock(m_lock);
        m_connections.push_back(std::move(connection));
        served.thread = std::thread([this, &served] {
            Serve(served);
            // shutdown, not close: the client sees the end of the stream, while the fd number
            // stays reserved until the destructor.
            shutdown(served.fd, SHUT_RDWR);
            served.closed = true;
        });
    }
}

bool HostileServer::SendAll(Connection& connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Waiting in poll instead of a blocking send means a client that stops reading holds the
        // thread only where the wake pipe can free it.
        pollfd fds[2] = {{connection.fd, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents || m_stop)
            return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error, which returns false, instead of a
        // SIGPIPE.
        const ssize_t n = send(connection.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void HostileServer::Serve(Connection& connection)
{
    std::string& pending = connection.pending;
    while (!m_stop) {
        pollfd fds[2] = {{connection.fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        char buffer[65536];
        const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return; // the client closed it
        // A silent connection keeps reading and throwing bytes away, so the client's writes never
        // block, until the client closes or the server stops.
        if (connection.silent)
            continue;
        pending.append(buffer, static_cast<size_t>(n));
        // Handles every complete message in pending. An incomplete tail waits for the next recv.
        for (;;) {
            Reader outer{pending};
            unsigned char tag;
            std::string message;
            if (!outer.Next(tag, message))
                break;
            // Erased before the message is handled, so whatever ServeFault reads meanwhile is
            // appended after what still waits.
            pending.erase(0, outer.pos);
            Reader inner{message};
            std::string id, operation;
            unsigned char opTag;
            // A message that is not a SEQUENCE, or has no id or operation, ends the connection.
            if (tag != 0x30 || !inner.Next(tag, id) || !inner.Next(opTag, operation))
                return;
            const int messageID = IntegerValue(id);
            if (opTag == 0x42) // unbind
                return;
            // A bind request (0x60) gets a BindResponse (0x61) with success.
            if (opTag == 0x60) {
                if (!SendAll(connection, Message(messageID, Result(0x61, 0))))
                    return;
                continue;
            }
            if (opTag != 0x63) // abandons and the rest: nothing
                continue;
            Reader search{operation};
            std::string base, scope;
            // If these fields are missing, base and scope stay empty and IntegerValue gives 0, so
            // the search is taken as the root read.
            search.Next(tag, base);
            search.Next(tag, scope);
            // HugeSchema answers every search this way. Such searches are never counted in
            // m_faults.
            if (m_mode == Mode::HugeSchema) {
                if (!SendAll(connection, SchemaAnswer(messageID, base, operation)))
                    return;
                continue;
            }
            // The root DSE read gets an entry with an empty DN and no attributes.
            if (base.empty() && IntegerValue(scope) == 0) {
                if (!SendAll(connection, Entry(messageID, "", "") + SearchDone(messageID)))
                    return;
                continue;
            }
            // Counted before the fault, so a search counts even when its connection then closes.
            ++m_faults;
            if (!ServeFault(connection, messageID, base, IntegerValue(scope)))
                return;
            // Anything left in pending is never answered.
            if (connection.silent)
                break;
        }
    }
}

void HostileServer::Count(Connection& connection, uint64_t bytes)
{
    // Per connection, for the kMostBytesSent cap, and in total, for BytesSent. Protocol headers
    // and results are not counted.
    connection.bytesSent += bytes;
    m_bytesSent += bytes;
}

// The same big entry is asked for again and again: made once, it costs
// the server nothing but its sending.
std::shared_ptr<const std::string> HostileServer::BigEntry(const std::string& dn, const std::string& base)
{
    // The lock makes connection threads build the entry one at a time. A different key replaces
    // the cached entry, and an entry already handed out stays alive through its shared_ptr.
    std::lock_guard<std::mutex> lock(m_bigEntryLock);
    const std::string key = dn + '\n' + base;
    if (m_bigEntry && m_bigEntryKey == key)
        return m_bigEntry;
    std::string attributes;
    std::string name = dn;
    if (m_mode == Mode::ManyAttributes) {
        attributes = Attribute("objectClass", "person");
        for (int i = 0; i < kManyAttributes; ++i)
            attributes += Attribute("attr" + std::to_string(i), "value " + std::to_string(i));
        // An empty dn (any search other than a read) names a child under base.
        if (name.empty())
            name = "cn=huge," + base;
    } else {
        attributes = Attribute("jpegPhoto", std::string(kLargeValueBytes, 'j'));
        if (name.empty())
            name = "cn=large," + base;
    }
    m_bigEntry = std::make_shared<const std::string>(EntryOperation(name, attributes));
    m_bigEntryKey = key;
    return m_bigEntry;
}

std::string HostileServer::SchemaAnswer(int messageID, const std::string& base, const std::string& search)
{
    // The request's fields: base, scope, aliases, size and time limits,
    // types only, filter, then the attributes asked for.
    Reader fields{search};
    unsigned char tag = 0;
    std::string field;
    for (int i = 0; i < 7 && fields.Next(tag, field); ++i) {
    }
    // With fewer fields, asked stays empty and no attribute counts as asked.
    std::string asked;
    fields.Next(tag, asked);
    auto isAsked = [&asked](const std::string& name) {
        Reader names{asked};
        unsigned char t;
        std::string one;
        while (names.Next(t, one))
            if (strcasecmp(one.c_str(), name.c_str()) == 0)
                return true;
        return false;
    };
    std::string attributes;
    // The root DSE names the subschema entry only when that attribute was asked for.
    if (base.empty()) {
        if (isAsked("subschemaSubentry"))
            attributes = Attribute("subschemaSubentry", "cn=Subschema");
        return Entry(messageID, "", attributes) + SearchDone(messageID);
    }
    if (strcasecmp(base.c_str(), "cn=Subschema") != 0)
        return Message(messageID, Result(0x65, 32));
    // Loaded once, so the timestamp and every DESC in one answer name the same generation.
    const int generation = m_schemaGeneration.load();
    if (isAsked("modifyTimestamp"))
        attributes += Attribute("modifyTimestamp", std::to_string(kHugeSchemaStamp + generation) + "Z");
    if (isAsked("attributeTypes")) {
        std::string values;
        // Each type has its own number and name, and its DESC names the generation.
        for (int i = 0; i < kHugeSchemaTypes; ++i)
            values += Tlv(0x04, "( 1.3.6.1.4.1.99999." + std::to_string(i) + " NAME 'hugeType" + std::to_string(i) +
                                    "' DESC 'generation " + std::to_string(generation) + "' SUP name )");
        attributes += Tlv(0x30, Tlv(0x04, "attributeTypes") + Tlv(0x31, values));
    }
    return Entry(messageID, base, attributes) + SearchDone(messageID);
}

// False when the connection is to close.
bool HostileServer::ServeFault(Connection& connection, int messageID, const std::string& base, int scope)
{
    // Returns false to close the connection. Returning true with silent set stops all later
    // answers on it.
    switch (m_mode) {
    case Mode::NoticeOfDisconnection: {
        // A moment for the client's other requests to come, so that the
        // notice finds several waiting.
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
             std::chrono::steady_clock::now() < end && !m_stop;) {
            pollfd fds[2] = {{connection.fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // Polls in 20 ms slices so m_stop is seen. Requests read here are thrown away and are
            // never answered.
            if (poll(fds, 2, 20) > 0 && fds[0].revents) {
                char buffer[4096];
                if (recv(connection.fd, buffer, sizeof buffer, 0) <= 0)
                    return false;
            }
        }
        // The result is ignored because the connection closes either way.
        SendAll(connection, Message(0, NoticeOfDisconnection()));
        return false;
    }
    case Mode::NoticeToTwoReaders: {
        // The notice as soon as another request waits beside this one (at
        // most a moment later), so that it meets two readers at once.
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
             !connection.RequestWaits() && std::chrono::steady_clock::now() < end && !m_stop;) {
            pollfd fds[2] = {{connection.fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, 20) > 0 && fds[0].revents && !connection.ReadMore())
                return false;
        }
        SendAll(connection, Message(0, NoticeOfDisconnection()));
        return false;
    }
    case Mode::StopMidMessage: {
        const std::string entry = Entry(messageID, "cn=half," + base, Attribute("cn", std::string(400, 'h')));
        // The client gets only the first half of the message, and the rest never comes.
        SendAll(connection, entry.substr(0, entry.size() / 2));
        connection.silent = true;
        return true;
    }
    case Mode::GarbageThenClose: SendAll(connection, Garbage()); return false;
    case Mode::GarbageKeptOpen:
        if (!SendAll(connection, Garbage()))
            return false;
        connection.silent = true;
        return true;
    case Mode::HugeMessage: {
        // The head of a message of 2 GiB, then as much of its body as the client takes.
        std::string head = "\x30\x84\x80\x00\x00\x00";
        head += Integer(messageID) + "\x64\x84\x7f\xff\xff\xf0";
        if (!SendAll(connection, head))
            return false;
        // 64 KiB blocks until kMostBytesSent: 4096 blocks for 256 MiB.
        const std::string filler(1 << 16, '\0');
        while (connection.bytesSent < kMostBytesSent) {
            if (!SendAll(connection, filler))
                return false;
            Count(connection, filler.size());
        }
        connection.silent = true;
        return true;
    }
    case Mode::IgnoresSizeLimit: {
        // It stops at an abandon, as a server that merely ignores the limit does.
        if (scope == 0) // the entry itself
            return SendAll(connection,
                           Entry(messageID, base, Attribute("objectClass", "organization")) + SearchDone(messageID));
        // 256 children per batch. Between batches, an abandon of this id ends the flood with no
        // result, and Serve goes on with the other requests.
        for (uint64_t i = 0; connection.bytesSent < kMostBytesSent;) {
            const std::string batch = Children(messageID, base, i);
            if (!SendAll(connection, batch))
                return false;
            Count(connection, batch.size());
            if (connection.AbandonArrived(messageID))
                return true;
        }
        connection.silent = true;
        return true;
    }
    case Mode::IgnoresAbandon: {
        if (scope == 0)
            return SendAll(connection,
                           Entry(messageID, base, Attribute("objectClass", "organization")) + SearchDone(messageID));
        // Requests that come meanwhile wait their turn, an abandon among them.
        const auto end = std::chrono::steady_clock::now() + kFloodTime;
        // Requests that come meanwhile, an abandon among them, are only appended to pending. After
        // SearchDone, Serve's loop answers them, and it ignores the abandon like any other
        // non-search.
        for (uint64_t i = 0; std::chrono::steady_clock::now() < end && connection.bytesSent < kMostBytesSent;) {
            const std::string batch = Children(messageID, base, i);
            if (!SendAll(connection, batch))
                return false;
            Count(connection, batch.size());
            if (!connection.ReadMore())
                return false;
        }
        return SendAll(connection, SearchDone(messageID));
    }
    case Mode::IgnoresAbandonForever: {
        if (scope == 0)
            return SendAll(connection,
                           Entry(messageID, base, Attribute("objectClass", "organization")) + SearchDone(messageID));
        // Counted as they come: the requests wait behind the children for
        // as long as the connection lives, whatever the client's pace.
        auto noteLeftBehind = [&] {
            if (!connection.ReadMore())
                return false;
            const int waiting = connection.RequestsWaiting();
            if (waiting > connection.leftBehind) {
                m_requestsLeftBehind += waiting - connection.leftBehind;
                connection.leftBehind = waiting;
            }
            return true;
        };
        if (!noteLeftBehind())
            return false;
        for (uint64_t i = 0; connection.bytesSent < kMostBytesSent;) {
            const std::string batch = Children(messageID, base, i);
            if (!SendAll(connection, batch))
                return false;
            Count(connection, batch.size());
            if (!noteLeftBehind())
                return false;
        }
        // After the cap this never returns true, so nothing in pending is ever answered. It only
        // keeps counting until the client closes or the server stops.
        for (;;) {
            pollfd fds[2] = {{connection.fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[1].revents || m_stop || !noteLeftBehind())
                return false;
        }
    }
    case Mode::ManyAttributes:
    case Mode::LargeValue: {
        // A read names the entry base. Any other search gets the child's name. The header goes
        // separately, so the cached string is sent as it is.
        const std::shared_ptr<const std::string> entry = BigEntry(scope == 0 ? base : std::string(), base);
        return SendAll(connection, MessageHead(messageID, entry->size())) && SendAll(connection, *entry) &&
               SendAll(connection, SearchDone(messageID));
    }
    case Mode::ManyReferences: {
        // m_referencePort is 1 until SetReferencePort. Each URL names a different DN with scope
        // sub.
        const std::string server = "ldap://127.0.0.1:" + std::to_string(m_referencePort.load()) + "/";
        std::string references;
        for (int i = 0; i < kManyReferences; ++i)
            references +=
                Message(messageID, Tlv(0x73, Tlv(0x04, server + "cn=ref" + std::to_string(i) + "," + base + "??sub")));
        return SendAll(connection, references + SearchDone(messageID));
    }
    case Mode::HugeNames: {
        // A base longer than kHugeNameBytes can only be one of the long children. Its read returns
        // the letter run after "cn=", and a search below it lists no children.
        const bool huge = base.size() > kHugeNameBytes;
        if (scope == 0) {
            const std::string value = huge ? base.substr(3, kHugeNameBytes) : std::string("hostile");
            return SendAll(connection,
                           Entry(messageID, base, Attribute("objectClass", "device") + Attribute("cn", value)) +
                               SearchDone(messageID));
        }
        std::string children;
        for (int i = 0; i < kHugeNames && !huge; ++i) {
            // Letters 'a', 'b' and 'c' for kHugeNames of 3, each repeated kHugeNameBytes times.
            const std::string value(kHugeNameBytes, static_cast<char>('a' + i));
            children += Entry(messageID, "cn=" + value + "," + base,
                              Attribute("objectClass", "device") + Attribute("cn", value));
        }
        return SendAll(connection, children + SearchDone(messageID));
    }
    case Mode::HugeSchema: return false; // answered before any fault
    case Mode::IntermediateFlood: {
        // IntermediateResponse (0x79) with only a responseName [0], repeated in batches of 256
        // until an abandon of this id comes or the cap is reached.
        const std::string one = Message(messageID, Tlv(0x79, Tlv(0x80, "1.3.6.1.4.1.4203.1.9.1.4")));
        std::string batch;
        for (int k = 0; k < 256; ++k)
            batch += one;
        while (connection.bytesSent < kMostBytesSent) {
            if (!SendAll(connection, batch))
                return false;
            Count(connection, batch.size());
            if (connection.AbandonArrived(messageID))
                return true;
        }
        connection.silent = true;
        return true;
    }
    }
    // Reached only when m_mode holds a value that is none of the enumerators.
    return false;
}

} // namespace testsupport

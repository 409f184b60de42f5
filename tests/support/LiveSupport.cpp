/*
 * Helpers the live tests use against the slapd test servers: opening plain, synchronous and
 * administrator connections, reading attribute values through the library or through the
 * ldapsearch tool, and turning a result queue's responses into strings, entries or a result code.
 * Connection counts come from the main server's monitor entry, always asked over one static
 * connection, and are polled against steady-clock deadlines. Watchdog runs its own thread that
 * cancels a queue unless told to stop before its limit. SessionSocket and WaitForPeerClose work on
 * the raw socket of a session to see when the server hangs up.
 */
#include <ldap.h>

#include "tests/support/LiveSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "base/NoCase.h"
#include "ldap/LDAPAttribute.h"
#include "ldap/LDAPAttributeList.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPException.h"

using namespace arbldap;

namespace live {

std::string StrangerCertFolder()
{
    static const std::string folder = [] {
        std::string f = MainServer().Folder() + "/stranger/";
        testsupport::Run("mkdir -p '" + f +
                         "' && openssl req -x509 -newkey ec -pkeyopt "
                         "ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                         f + "key.pem' -out '" + f +
                         "cacerts.pem' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>&1");
        return f;
    }();
    return folder;
}

LDAPConnectionPtr Open(int port, int version)
{
    LDAPConnectionPtr connection = LDAPConnection::Create(kHost, port);
    connection->SetProtocolVersion(version);
    return connection;
}

RefPtr<LDAPSyncConnection> OpenSync(int port, int version)
{
    RefPtr<LDAPSyncConnection> connection = LDAPSyncConnection::Create(kHost, port);
    connection->SetProtocolVersion(version);
    return connection;
}

RefPtr<LDAPSyncConnection> OpenAdmin()
{
    // OpenSync's default gives protocol version 3.
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().Port());
    connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword);
    return connection;
}

std::vector<std::string> LdapsearchValues(int port, const std::string& dn, const std::string& attribute)
{
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, and it
    // throws here when no folder could be made.
    char folderTemplate[] = "/tmp/arb-ldapsearch-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder)
        throw std::runtime_error("no folder for ldapsearch");
    const std::string output = testsupport::Run("ldapsearch -x -LLL -o ldif-wrap=no -t -T '" + std::string(folder) +
                                                "' -H ldap://127.0.0.1:" + std::to_string(port) + " -s base -b '" + dn +
                                                "' '(objectClass=*)' '" + attribute + "'");
    std::vector<std::string> values;
    const std::string inlinePrefix = attribute + ": ";
    const std::string filePrefix = attribute + ":< file://";
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        // Both prefixes are compared without case. A base64 line "attr:: ..." matches neither and
        // is skipped. A file line must have something after the prefix, which is taken as the
        // file's path, while an inline line may give an empty value.
        if (line.size() > filePrefix.size() && EqualNoCase(line.substr(0, filePrefix.size()), filePrefix)) {
            std::ifstream in(line.substr(filePrefix.size()), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            values.push_back(bytes.str());
        } else if (line.size() >= inlinePrefix.size() &&
                   EqualNoCase(line.substr(0, inlinePrefix.size()), inlinePrefix)) {
            values.push_back(line.substr(inlinePrefix.size()));
        }
    }
    // The folder is removed only after every value file has been read into memory.
    testsupport::Run("rm -rf '" + std::string(folder) + "'");
    return values;
}

StringList ReadValues(LDAPSyncConnection& connection, const std::string& dn, const std::string& filter,
                      const std::string& attribute)
{
    StringList attributes;
    attributes.Add(attribute);
    // Scope 0 is a base search. The values of the first attribute whose name matches without case
    // are returned, since the server may spell the name in its own case.
    std::unique_ptr<LDAPSearchResults> results = connection.Search(dn, 0, filter, attributes, false);
    for (const LDAPEntry& entry : results->GetEntries())
        for (const LDAPAttribute& a : entry.GetAttributes())
            if (EqualNoCase(a.GetName(), attribute))
                return a.GetValues();
    return StringList();
}

size_t CountEntries(LDAPSyncConnection& connection, const std::string& dn, const std::string& filter)
{
    StringList attributes;
    // "1.1" asks for no attributes, so only the entries themselves come back to be counted.
    attributes.Add("1.1");
    return connection.Search(dn, 0, filter, attributes, false)->GetEntries().GetCount();
}

std::string Describe(const LDAPResponse& response)
{
    // Entry and reference are tried first. Anything else is cast by reference to a result, and
    // that cast throws std::bad_cast for any other response type.
    if (auto entry = dynamic_cast<const LDAPEntryResponse*>(&response))
        return "entry " + entry->GetEntry().GetDN();
    if (auto reference = dynamic_cast<const LDAPReferenceResponse*>(&response)) {
        std::string text = "ref";
        for (const LDAPUrl& url : reference->GetURLs())
            text += " " + url.GetURL();
        // The follow error is added only when it is nonzero, in brackets after the URLs.
        if (reference->GetFollowError())
            text += " [" + std::to_string(reference->GetFollowError()) + "]";
        return text;
    }
    auto& result = dynamic_cast<const LDAPResultResponse&>(response);
    return "result " + std::to_string(result.GetResultCode());
}

std::vector<std::string> Drain(LDAPResultQueue& queue)
{
    std::vector<std::string> seen;
    // The loop ends when GetNextResponse gives null.
    while (std::unique_ptr<LDAPResponse> response = queue.GetNextResponse())
        seen.push_back(Describe(*response));
    return seen;
}

// Each call opens its own connection. A bind that throws LDAPException yields that exception's
// code; a successful bind yields 0.
int BindResultCode(const std::string& dn, const std::string& password)
{
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().Port());
    try {
        connection->Bind(dn, password);
        return 0;
    } catch (const LDAPException& e) {
        return e.GetResultCode();
    }
}

int ResultCode(LDAPResultQueue& queue)
{
    std::unique_ptr<LDAPResponse> response = queue.GetNextResponse();
    if (!response)
        throw std::runtime_error("no response");
    // Only the first response is read; if it is an entry or a reference, the reference cast throws
    // std::bad_cast.
    return dynamic_cast<LDAPResultResponse&>(*response).GetResultCode();
}

std::vector<LDAPEntry> Entries(LDAPResultQueue& queue)
{
    std::vector<LDAPEntry> entries;
    while (std::unique_ptr<LDAPResponse> response = queue.GetNextResponse()) {
        // References are ignored, and a zero result just lets the loop run on until the queue is
        // empty. A nonzero result throws at once, and the entries gathered so far are dropped.
        if (auto entry = dynamic_cast<LDAPEntryResponse*>(response.get()))
            entries.push_back(entry->GetEntry());
        else if (auto result = dynamic_cast<LDAPResultResponse*>(response.get()); result && result->GetResultCode())
            throw LDAPException(result->GetResultCode());
    }
    return entries;
}

// The thread starts in the initialiser list. m_thread is declared after the mutex, the condition
// and the flag, so they exist before the thread touches them. wait_for returns false only when the
// limit passes with m_stopped still false; that is the only case that cancels.
Watchdog::Watchdog(LDAPResultQueue& queue, std::chrono::milliseconds limit)
    : m_thread([this, &queue, limit] {
          std::unique_lock<std::mutex> lock(m_lock);
          if (!m_stop.wait_for(lock, limit, [this] { return m_stopped; }))
              queue.Cancel();
      })
{
}

// The flag is set under the lock before notifying, so the thread cannot miss the wake-up between
// its check and its wait. join then returns promptly unless the thread is still inside Cancel.
Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

int MainServerConnections()
{
    // One connection for all the asking, so that the count does not include
    // closing ones of earlier questions.
    static RefPtr<LDAPSyncConnection> monitor = OpenSync(MainServer().Port());
    StringList attributes;
    attributes.Add("monitorCounter");
    std::unique_ptr<LDAPSearchResults> results =
        monitor->Search("cn=Current,cn=Connections,cn=Monitor", 0, "", attributes, false);
    for (const LDAPEntry& entry : results->GetEntries())
        for (const LDAPAttribute& attribute : entry.GetAttributes())
            if (attribute.GetName() == "monitorCounter" && attribute.GetValueCount() == 1)
                return std::stoi(std::string(*attribute.GetValues().begin())) - 1;
    throw std::runtime_error("no connection count");
}

int SettledMainServerConnections()
{
    // Reads every 50 ms until two reads in a row agree, or until 2 s have passed, and then returns
    // the last read. Example: 7, 5, 5 returns 5 after two sleeps.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = MainServerConnections();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int again = MainServerConnections();
        if (again == count || std::chrono::steady_clock::now() > deadline)
            return again;
        count = again;
    }
}

int WaitForMainServerConnections(int expected)
{
    // Generous: it ends as soon as the count is reached.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads every 20 ms. On time-out the last count is returned even though it differs from
    // expected, so callers compare it themselves.
    int count = MainServerConnections();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        count = MainServerConnections();
    }
    return count;
}

int SessionSocket(const LDAPConnection& connection)
{
    // LDAP_OPT_DESC asks libldap for the descriptor of the session's connection; -1 when there is
    // no session yet or the option fails.
    ber_socket_t fd = -1;
    if (!connection.GetSession() || ldap_get_option(connection.GetSession(), LDAP_OPT_DESC, &fd) != LDAP_OPT_SUCCESS)
        return -1;
    return fd;
}

bool WaitForPeerClose(int fd, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        // poll reports a socket readable both for data and for end of stream. A peek that reads 0
        // (orderly close) or fails counts as closed, and the peek consumes nothing. Data still
        // pending makes each round return at once, and the loop then runs until the deadline.
        if (poll(&p, 1, 100) > 0 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
            return true;
    }
    return false;
}

} // namespace live

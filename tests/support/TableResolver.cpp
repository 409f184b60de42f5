/*
 * Answers forward and reverse IPv4 lookups from maps filled in the constructor, under one mutex
 * that also guards the per-host and per-address call counts. A lookup of the host named by Hold
 * waits on a condition variable until Release clears that host and wakes all waiters.
 */
#include "tests/support/TableResolver.h"

#include <cctype>
#include <cstdio>

namespace testsupport {

uint32_t Addr(const char* dotted)
{
    uint32_t a = 0;
    platform::ParseIPv4Literal(dotted, a);
    return a;
}

TableResolver::TableResolver()
{
    m_forward["ldap.example"] = {Addr("10.0.0.1"), Addr("10.0.0.2")};
    m_forward["alias.example"] = {Addr("10.0.0.2")};
    m_forward["other.example"] = {Addr("10.0.0.3")};
    m_forward["reverse.example"] = {Addr("10.0.0.4"), Addr("10.0.0.5")};
    m_forward["localhost"] = {Addr("127.0.0.1")};
    m_aliases["ldap.example"] = {"ldap1.example", "directory.example"};
    m_reverse[Addr("10.0.0.1")] = "ldap.example";
    m_reverse[Addr("10.0.0.4")] = "reverse.example";
    m_reverse[Addr("127.0.0.1")] = "localhost";
}

bool TableResolver::ResolveIPv4(const std::string& text, std::vector<uint32_t>& addresses,
                                std::vector<std::string>& aliases)
{
    // Cleared first, so a failed lookup leaves both outputs empty.
    addresses.clear();
    aliases.clear();
    std::string host = text;
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::unique_lock<std::mutex> g(m_lock);
    // A held lookup is counted only once it is released, so ForwardCalls does not yet include it.
    m_released.wait(g, [&] { return m_held != host; });
    ++m_forwardCalls[host];
    ++m_calls;
    uint32_t dotted = 0;
    if (platform::ParseIPv4Literal(host, dotted)) {
        addresses = {dotted};
        return true;
    }
    unsigned n = 0;
    if (std::sscanf(host.c_str(), "h%u.example", &n) == 1 && n < 256) {
        addresses = {Addr(("10.1.0." + std::to_string(n)).c_str())};
        return true;
    }
    auto it = m_forward.find(host);
    if (it == m_forward.end())
        return false;
    addresses = it->second;
    auto named = m_aliases.find(host);
    if (named != m_aliases.end())
        aliases = named->second;
    return true;
}

bool TableResolver::ReverseIPv4(uint32_t address, std::string& name)
{
    std::lock_guard<std::mutex> g(m_lock);
    // Misses are counted too.
    ++m_reverseCalls[address];
    ++m_calls;
    auto it = m_reverse.find(address);
    if (it == m_reverse.end())
        return false;
    name = it->second;
    return true;
}

int TableResolver::ForwardCalls(const std::string& host)
{
    std::lock_guard<std::mutex> g(m_lock);
    // operator[] yields 0 for a host never looked up.
    return m_forwardCalls[host];
}

int TableResolver::ReverseCalls(const char* dotted)
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_reverseCalls[Addr(dotted)];
}

void TableResolver::Hold(const std::string& host)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_held = host;
}

void TableResolver::Release()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_held.clear();
    }
    // Notified after the lock is released; each waiter rechecks that its host is no longer held.
    m_released.notify_all();
}

} // namespace testsupport

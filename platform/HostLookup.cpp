/*
 * Wraps the system resolver behind the host resolver interface and adds parsing and formatting of
 * IPv4 and IPv6 literals. An IPv4 address stays a 32-bit word in network byte order from parsing
 * through lookup to formatting, so these functions pass it between them without conversion.
 * ResolveIPv4 grows its scratch buffer until the reentrant lookup fits, then keeps each distinct
 * IPv4 address once.
 */
#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

bool SystemHostResolver::ResolveIPv4(const std::string& host, std::vector<uint32_t>& addresses,
                                     std::vector<std::string>& aliases)
{
    // The outputs are cleared first, so a false return leaves them empty instead of holding an
    // earlier answer.
    addresses.clear();
    aliases.clear();
    if (host.empty())
        return false;
    hostent answer;
    hostent* found = nullptr;
    int error = 0;
    // gethostbyname_r returns ERANGE while the buffer is too small; the size doubles from 1 KiB
    // (1024, 2048, ...) and stops growing at 1 MiB, where the last try decides.
    std::vector<char> buffer(1024);
    while (gethostbyname_r(host.c_str(), &answer, buffer.data(), buffer.size(), &found, &error) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // Only an IPv4 answer with 4-byte addresses is read; any other answer gives false.
    if (!found || found->h_addrtype != AF_INET || found->h_length != 4)
        return false;
    for (char** a = found->h_addr_list; a && *a; ++a) {
        uint32_t word = 0;
        // Copied byte for byte, so the word keeps network order and matches what ParseIPv4Literal
        // yields.
        std::memcpy(&word, *a, 4);
        // An address listed twice in the answer is kept once.
        if (std::find(addresses.begin(), addresses.end(), word) == addresses.end())
            addresses.push_back(word);
    }
    for (char** n = found->h_aliases; n && *n; ++n)
        aliases.emplace_back(*n);
    return !addresses.empty();
}

bool SystemHostResolver::ReverseIPv4(uint32_t address, std::string& name)
{
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    // NI_NAMEREQD makes getnameinfo fail when no name is found, instead of returning the address
    // as numeric text.
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return !name.empty();
}

bool ParseIPv4Literal(const std::string& text, uint32_t& address)
{
    in_addr a;
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

bool ParseIPv6Literal(const std::string& text, std::string& canonical)
{
    // Brackets, as in "[::1]", are removed only when both are present.
    std::string t = text;
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        t = t.substr(1, t.size() - 2);
    in6_addr a;
    if (inet_pton(AF_INET6, t.c_str(), &a) != 1)
        return false;
    char buf[INET6_ADDRSTRLEN];
    // Formatting the parsed bytes again gives one text for equal addresses: "0:0::1" and "::1"
    // both become "::1".
    if (!inet_ntop(AF_INET6, &a, buf, sizeof buf))
        return false;
    canonical = buf;
    return true;
}

std::string FormatIPv4(uint32_t address)
{
    in_addr a;
    a.s_addr = address;
    char buf[INET_ADDRSTRLEN];
    // An empty string when formatting fails.
    return inet_ntop(AF_INET, &a, buf, sizeof buf) ? std::string(buf) : std::string();
}

} // namespace platform

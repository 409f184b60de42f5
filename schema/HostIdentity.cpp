/*
 * Turns host text into an identity, which is a set of IPv4 addresses and a set of names, and
 * compares identities. Every resolution goes through a CHostResolutionCache, which keys entries by
 * the ASCII-lowercased text and resolves each key at most once. A failed lookup is remembered as
 * well. ForRun gives one cache for the whole process. Resolve merges the cached result into the
 * identity, so resolving several texts gathers the union of their addresses and names. IsSameHost
 * decides by addresses and falls back to names only when neither side has any address.
 */
#include "schema/HostIdentity.h"

#include <algorithm>
#include <vector>

#include "base/NoCase.h"

namespace {

// 255.255.255.255, which the dotted-address conversion cannot tell from its failure.
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

// Only ASCII letters are lowered, so "Host" and "host" share one cache entry while other bytes
// stay as they are.
std::string FoldKey(const std::string& text)
{
    std::string f(text);
    for (char& c : f)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return f;
}

} // namespace

CHostIdentity::CHostIdentity(const std::string& host)
{
    Resolve(host);
}

CHostIdentity::CHostIdentity(const std::string& host, CHostResolutionCache& cache)
{
    Resolve(host, cache);
}

void CHostIdentity::Resolve(const std::string& host)
{
    Resolve(host, CHostResolutionCache::ForRun());
}

void CHostIdentity::Resolve(const std::string& host, CHostResolutionCache& cache)
{
    // Merging rather than assigning keeps whatever earlier Resolve calls already gathered.
    Merge(cache.Lookup(host));
}

void CHostIdentity::Merge(const CHostIdentity& other)
{
    m_addresses.insert(other.m_addresses.begin(), other.m_addresses.end());
    m_names.insert(other.m_names.begin(), other.m_names.end());
}

bool CHostIdentity::SharesAddress(const CHostIdentity& other) const
{
    for (uint32_t a : other.m_addresses)
        if (m_addresses.count(a))
            return true;
    return false;
}

bool CHostIdentity::IsSameHost(const CHostIdentity& other) const
{
    if (SharesAddress(other))
        return true;
    // If either side has an address but none is shared, the hosts are different even when a name
    // matches.
    if (HasAddress() || other.HasAddress())
        return false;
    for (const std::string& n : other.m_names)
        if (m_names.count(n))
            return true;
    return false;
}

bool CHostIdentity::HasNameEndingWith(const std::string& text) const
{
    // The suffix is compared ignoring case, and names shorter than the text are passed over. An
    // empty text matches as soon as there is any name.
    for (const std::string& n : m_names)
        if (n.size() >= text.size() && StrICmp(n.c_str() + (n.size() - text.size()), text.c_str()) == 0)
            return true;
    return false;
}

bool CHostIdentity::operator==(const CHostIdentity& o) const
{
    return m_addresses == o.m_addresses &&
           std::equal(m_names.begin(), m_names.end(), o.m_names.begin(), o.m_names.end());
}

CHostResolutionCache::CHostResolutionCache(std::shared_ptr<platform::IHostResolver> resolver)
    : m_resolver(resolver ? std::move(resolver) : std::make_shared<platform::SystemHostResolver>())
{
}

CHostResolutionCache& CHostResolutionCache::ForRun()
{
    static CHostResolutionCache cache;
    return cache;
}

CHostIdentity CHostResolutionCache::Lookup(const std::string& host)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The slot is created and filled under the map lock, so every asker of the same folded
        // text gets the same Entry.
        std::shared_ptr<Entry>& slot = m_entries[FoldKey(host)];
        if (!slot)
            slot = std::make_shared<Entry>();
        entry = slot;
    }
    // Only askers of the same text wait for each other.
    std::lock_guard<std::mutex> g(entry->lock);
    // A later asker waits on the entry lock and then finds it resolved, so it reuses the result.
    // That result may be empty when resolution failed.
    if (!entry->resolved) {
        entry->identity = ResolveNow(host);
        entry->resolved = true;
    }
    return entry->identity;
}

CHostIdentity CHostResolutionCache::ResolveNow(const std::string& host)
{
    CHostIdentity id;
    std::string canonical;
    // An IPv6 literal gets no lookup at all.
    if (platform::ParseIPv6Literal(host, canonical)) {
        // No IPv4 address to be had: the address text, in one spelling, is its name.
        id.m_names.insert(canonical);
        return id;
    }
    std::string name = host;
    uint32_t literal = 0;
    // The broadcast text is the conversion's failure value: it goes to the
    // forward lookup as a name.
    const bool dotted = platform::ParseIPv4Literal(host, literal) && literal != kNoAddress;
    if (dotted) {
        std::string official;
        // When the reverse lookup succeeds, the address is kept and the official name replaces the
        // text for the forward lookup.
        if (m_resolver->ReverseIPv4(literal, official)) {
            id.m_addresses.insert(literal);
            name = official;
        }
    }
    // The name is stored even if no lookup succeeds, so an unresolvable host can still match
    // another by name in IsSameHost.
    id.m_names.insert(name);
    // A dotted text whose reverse lookup failed is looked up forward too: that
    // lookup answers the address itself.
    std::vector<uint32_t> addresses;
    std::vector<std::string> aliases;
    if (m_resolver->ResolveIPv4(name, addresses, aliases)) {
        id.m_addresses.insert(addresses.begin(), addresses.end());
        id.m_names.insert(aliases.begin(), aliases.end());
    }
    return id;
}

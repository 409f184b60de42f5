/*
 * Counts a multi-row selection by node kind in the constructor, and remembers where the first
 * entry or value lies; the text methods then format these counts from resource strings on demand.
 * The constructor walks the nodes once, skipping nulls and adding each known size. It hands
 * entries and values to TakeLocation, which keeps only the first location it is given. GetKind
 * decides what KindText shows, and FormatCounts fills the summary string's placeholders in order.
 */
#include "dialogcore/nodes/SelectionSummary.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/DNSplit.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"

namespace {

// Each "%d" of the text replaced by the next number.
std::wstring FormatCounts(std::wstring text, std::initializer_list<int> numbers)
{
    // The search resumes after each inserted number, so placeholders are filled left to right.
    // Numbers beyond the last placeholder are dropped, and placeholders beyond the last number
    // stay as "%d". For example, "%d servers, %d entries" with {2, 5, 0} gives "2 servers, 5
    // entries".
    size_t pos = 0;
    for (int number : numbers) {
        pos = text.find(L"%d", pos);
        if (pos == std::wstring::npos)
            break;
        const std::wstring digits = std::to_wstring(number);
        text.replace(pos, 2, digits);
        pos += digits.size();
    }
    return text;
}

// The DN without its first RDN, as the splitter cuts it.
std::string ParentDN(const std::string& dn)
{
    std::vector<std::string> rdns;
    // A DN that fails to split, or that has a single RDN, has no parent and yields the empty
    // string. For example, "cn=a,dc=b" gives "dc=b", and "dc=b" gives "".
    if (!arbldap::SplitDN(dn, rdns) || rdns.size() < 2)
        return std::string();
    std::string parent;
    // Starts at index 1 to drop the first RDN, then rejoins the rest with commas in their original
    // order.
    for (size_t i = 1; i < rdns.size(); ++i) {
        if (!parent.empty())
            parent += ',';
        parent += rdns[i];
    }
    return parent;
}

} // namespace

SelectionSummary::SelectionSummary(const std::vector<CDataObject*>& nodes)
{
    for (CDataObject* node : nodes) {
        if (!node)
            continue;
        const uint32_t size = node->GetSize();
        // Unknown sizes are skipped rather than summed. The 64-bit total keeps many 32-bit sizes
        // from overflowing.
        if (size != kSizeUnknown)
            m_totalSize += size;
        switch (node->GetType()) {
        case kNodeServer: {
            ++m_servers;
            // A server node that is not a CLDAPObject still counts as a server, but never as an
            // opened one.
            auto* server = dynamic_cast<const CLDAPObject*>(node);
            if (server && server->IsAttributesLoaded())
                ++m_openedServers;
            break;
        }
        case kNodeEntry:
            ++m_entries;
            if (auto* entry = dynamic_cast<const CEntryObject*>(node))
                TakeLocation(*node, ParentDN(entry->GetDN().GetText()));
            break;
        case kNodeAttribute:
            ++m_attributes;
            if (auto* value = dynamic_cast<const CAttrObject*>(node))
                TakeLocation(*node, value->GetOwner() ? value->GetOwner()->GetDN().GetText() : std::string());
            break;
        default: ++m_others; break;
        }
    }
}

void SelectionSummary::TakeLocation(const CDataObject& node, const std::string& dn)
{
    // The first node that sets either field wins. A first node with an empty DN and no server
    // profile leaves both fields empty, so the next entry or value can still take over.
    if (!m_location.empty() || !m_server.empty())
        return;
    // Without a server profile, m_server stays empty while the location is still stored.
    if (CServerProfile* profile = node.GetServerProfile())
        m_server = profile->GetHostName() + L" : " + std::to_wstring(profile->GetPort());
    m_location = dn;
}

SelectionSummary::Kind SelectionSummary::GetKind() const
{
    // Other kinds do not break a single kind: entries plus other nodes still give OnlyEntries. A
    // selection holding only other kinds, or nothing at all, is Mixed.
    if (m_attributes > 0 && m_entries == 0 && m_servers == 0)
        return OnlyAttributes;
    if (m_entries > 0 && m_attributes == 0 && m_servers == 0)
        return OnlyEntries;
    if (m_servers > 0 && m_attributes == 0 && m_entries == 0)
        return OnlyServers;
    return Mixed;
}

std::wstring SelectionSummary::SummaryText() const
{
    // The resource string's placeholders receive, in order, the server, entry and attribute
    // counts.
    return FormatCounts(LoadResourceText(ids::kStrSelectionSummary), {m_servers, m_entries, m_attributes});
}

std::wstring SelectionSummary::SizeText() const
{
    return std::to_wstring(m_totalSize) + L" byte(s)";
}

std::wstring SelectionSummary::KindText() const
{
    switch (GetKind()) {
    case OnlyAttributes:
        return LoadResourceText(ids::kStrSelectionAllOf) + LoadResourceText(ids::kStrSelectionAttributes);
    case OnlyEntries: return LoadResourceText(ids::kStrSelectionAllOf) + LoadResourceText(ids::kStrSelectionEntries);
    case OnlyServers: return LoadResourceText(ids::kStrSelectionAllOf) + LoadResourceText(ids::kStrSelectionServers);
    default: return LoadResourceText(ids::kStrSelectionMixed);
    }
}

std::wstring SelectionSummary::LocationText() const
{
    return m_location.empty() ? std::wstring(L"RootDSE") : Utf8ToWideString(m_location);
}

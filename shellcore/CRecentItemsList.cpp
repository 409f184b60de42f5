/*
 * Keeps the recent texts in a map from text to time stamp, mirrored into a settings key while one
 * is open. Open resets the state and calls Load, which fills the map and deletes expired values
 * from the key; AddString updates both the map and the key. GetRecentStrings sorts the map's
 * entries by stamp, while the IEnumString side walks the map in its key order with m_cursor as the
 * position. Every stamp comes from Now, which reads one clock shared by all lists; SetClock can
 * replace it under a mutex.
 */
#include "shellcore/CRecentItemsList.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "shellcore/RegistryPaths.h"

using platform::RegistryKey;
using platform::RegRoot;

std::wstring RecentFiltersKey()
{
    return g_strSettingsKey + L"RecentItems\\Filters\\";
}

std::wstring RecentHostsKey()
{
    return g_strSettingsKey + L"RecentItems\\Hosts\\";
}

std::wstring RecentDNsKey()
{
    return g_strSettingsKey + L"RecentItems\\DNs\\";
}

namespace {

// The expiry in seconds, 25 * 24 * 60 * 60 = 2,160,000, widened to 64 bits before it is added to a
// stamp.
constexpr int64_t kExpirySeconds = int64_t(CRecentItemsList::kExpiryDays) * 24 * 60 * 60;

std::mutex g_clockLock;
CRecentItemsList::Clock g_clock;

} // namespace

// Swaps the new clock in under the lock and returns the one it replaced, so a test can put the old
// one back; an empty clock makes Now fall back to std::time.
CRecentItemsList::Clock CRecentItemsList::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    std::swap(g_clock, clock);
    return clock;
}

int64_t CRecentItemsList::Now()
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_clock ? g_clock() : static_cast<int64_t>(std::time(nullptr));
}

CRecentItemsList::CRecentItemsList() = default;

CRecentItemsList::CRecentItemsList(RegRoot root, const std::wstring& keyPath)
{
    Open(root, keyPath);
}

CRecentItemsList::CRecentItemsList(const std::map<std::wstring, int64_t>& items) : m_items(items) {}

CRecentItemsList::~CRecentItemsList()
{
    Unbind();
}

bool CRecentItemsList::Open(RegRoot root, const std::wstring& keyPath)
{
    // The previous key and texts go first, so a failed open leaves an empty list with no key
    // rather than the old texts.
    m_key.reset();
    m_items.clear();
    m_cursor = 0;
    // The key is kept only once CreateKey succeeds; until then m_key stays null and AddString
    // writes to memory only.
    auto key = std::make_unique<RegistryKey>(root, false);
    if (!key->CreateKey(keyPath))
        return false;
    m_key = std::move(key);
    Load();
    return true;
}

void CRecentItemsList::Load()
{
    const int64_t now = Now();
    std::vector<std::wstring> names;
    m_key->ReadValueNames(names);
    for (const std::wstring& name : names) {
        // A name too long to be a text of the list is passed over; the texts
        // after it are still read.
        if (name.size() > kMaxTextLength)
            continue;
        uint32_t stamp = 0;
        // A value that cannot be read as a DWORD is skipped but not deleted.
        if (!m_key->Read(name, stamp))
            continue;
        // A text stays while stamp + 2,160,000 > now: stamped at 1,000,000 it is kept until now
        // reaches 3,160,000, and at that second it is deleted from the key.
        if (int64_t(stamp) + kExpirySeconds > now)
            m_items[name] = stamp;
        else
            m_key->DeleteValue(name);
    }
    m_cursor = 0;
}

bool CRecentItemsList::AddString(const std::wstring& text)
{
    if (text.empty())
        return false;
    const int64_t now = Now();
    // A text already present only has its stamp renewed, so the map never holds a text twice.
    m_items[text] = now;
    if (m_items.size() == 1)
        m_cursor = 0;
    if (!m_key)
        return true;
    // The stamp is cut to 32 bits to fit the DWORD value, while the map keeps the full 64-bit
    // time.
    return m_key->Write(text, static_cast<uint32_t>(now));
}

bool CRecentItemsList::GetRecentStrings(std::vector<std::wstring>& texts, int n) const
{
    texts.clear();
    // Pointers into the map spare copying each text for the sort; they stay valid because the
    // const method leaves the map unchanged.
    std::vector<std::pair<int64_t, const std::wstring*>> order;
    order.reserve(m_items.size());
    for (const auto& item : m_items)
        order.emplace_back(item.second, &item.first);
    // Newest first; texts of one second all stay, the one sorting last first.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return *a.second > *b.second;
    });
    for (const auto& entry : order) {
        if (n >= 0 && texts.size() >= static_cast<size_t>(n))
            break;
        texts.push_back(*entry.second);
    }
    // With n = 3 and only two texts, both are given and the result is false.
    return n < 0 || texts.size() == static_cast<size_t>(n);
}

bool CRecentItemsList::Bind(void* editWindow, uint32_t options, const std::wstring& quickCompleteFormat)
{
    if (m_binding)
        return false;
    AutoCompletionFactory factory = GetAutoCompletionFactory();
    if (!factory)
        return false;
    m_binding = factory(editWindow, *this, options, quickCompleteFormat);
    return m_binding != nullptr;
}

void CRecentItemsList::EnableCompletion(bool enable)
{
    if (m_binding)
        m_binding->Enable(enable);
}

void CRecentItemsList::Unbind()
{
    m_binding.reset();
}

HRESULT CRecentItemsList::QueryInterface(const IID& iid, void** object)
{
    return QueryInterfaceTable({{IID_IUnknown, this}, {IID_IEnumString, this}}, iid, object);
}

uint32_t CRecentItemsList::AddRef()
{
    return static_cast<uint32_t>(++m_refs);
}

uint32_t CRecentItemsList::Release()
{
    int32_t n = --m_refs;
    if (n == 0)
        delete this;
    return static_cast<uint32_t>(n);
}

HRESULT CRecentItemsList::Next(uint32_t count, std::wstring* elements, uint32_t* fetched)
{
    uint32_t copied = 0;
    if (count > 0 && elements) {
        // The cursor counts positions in the map's key order, which is by text and not newest
        // first; a cursor at or past the end yields nothing.
        auto it = m_cursor < m_items.size() ? std::next(m_items.begin(), m_cursor) : m_items.end();
        for (; copied < count && it != m_items.end(); ++it, ++copied)
            elements[copied] = it->first;
        m_cursor += copied;
    }
    if (fetched)
        *fetched = copied;
    // S_FALSE tells the caller that fewer than count texts were left.
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CRecentItemsList::Skip(uint32_t count)
{
    // The texts left are the size minus the cursor, clamped at 0: with 4 texts and the cursor at
    // 3, Skip(1) moves it to 4 while Skip(2) resets it to 0.
    if (m_items.size() - std::min(m_cursor, m_items.size()) < count)
        m_cursor = 0;
    else
        m_cursor += count;
    return S_OK;
}

HRESULT CRecentItemsList::Reset()
{
    m_cursor = 0;
    return S_OK;
}

HRESULT CRecentItemsList::Clone(IEnumString** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = new CRecentItemsList(m_items);
    return S_OK;
}

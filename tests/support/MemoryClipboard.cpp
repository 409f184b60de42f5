/*
 * An in-memory clipboard for tests that keeps bytes per format in a map. Data is reachable only
 * between a successful Open and Close. The public flags failOpen and failEmpty make those calls
 * fail, and opens counts successful opens. Get reads the stored data without an open.
 */
#include "tests/support/MemoryClipboard.h"

namespace testsupport {

namespace {

// Registered formats are numbered from here on, as on the desktop.
constexpr platform::ClipboardFormat kFirstRegisteredFormat = 0xC000;

} // namespace

platform::ClipboardFormat MemoryClipboard::RegisterFormat(const std::string& name)
{
    auto it = m_formats.find(name);
    if (it != m_formats.end())
        return it->second;
    // Formats are numbered in registration order from 0xC000, and the size is taken before the
    // insert. The first new name gets 0xC000, the next 0xC001, and a name seen before returns its
    // old number.
    platform::ClipboardFormat format =
        kFirstRegisteredFormat + static_cast<platform::ClipboardFormat>(m_formats.size());
    m_formats.emplace(name, format);
    return format;
}

bool MemoryClipboard::Open()
{
    // Opening while already open fails and is not counted.
    if (failOpen || m_open)
        return false;
    ++opens;
    m_open = true;
    return true;
}

void MemoryClipboard::Close()
{
    m_open = false;
}

bool MemoryClipboard::Empty()
{
    // A failed Empty leaves the stored data as it was.
    if (!m_open || failEmpty)
        return false;
    m_data.clear();
    return true;
}

bool MemoryClipboard::SetData(platform::ClipboardFormat format, const std::string& bytes)
{
    if (!m_open)
        return false;
    // Setting a format again replaces its earlier bytes.
    m_data[format] = bytes;
    return true;
}

bool MemoryClipboard::GetData(platform::ClipboardFormat format, std::string& bytes)
{
    if (!m_open)
        return false;
    auto it = m_data.find(format);
    if (it == m_data.end())
        return false;
    bytes = it->second;
    return true;
}

std::string MemoryClipboard::Get(platform::ClipboardFormat format) const
{
    auto it = m_data.find(format);
    return it == m_data.end() ? std::string() : it->second;
}

} // namespace testsupport

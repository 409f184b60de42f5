/*
 * Keeps an ordered list of byte strings and moves it between C arrays, the log and the archive. A
 * list can be built from a null-terminated char* array and handed back out as a new array, which
 * FreeCharArray frees. The archive form is a 32-bit count, followed by each string as
 * WriteStdString writes it.
 */
#include "base/StringList.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "base/Utf8.h"
#include "base/ArchiveText.h"
#include "base/NoCase.h"
#include "base/Archive.h"

StringList::StringList(char** array)
{
    if (array)
        AssignFromArray(array);
}

void StringList::AssignFromArray(char** array)
{
    if (!array)
        return;
    for (char** p = array; *p; ++p)
        m_strings.emplace_back(*p);
}

StringList& StringList::AddString(const char* s)
{
    // A null string is kept as an empty one, so the count still matches the number of calls.
    m_strings.emplace_back(s ? s : "");
    return *this;
}

void StringList::Append(const StringList& other)
{
    m_strings.insert(m_strings.end(), other.m_strings.begin(), other.m_strings.end());
}

void StringList::AppendUnique(const StringList& other)
{
    Append(other);
    SortUnique();
}

// Both the order and the duplicate removal go by exact bytes. "Abc" and "abc" both stay, with
// "Abc" first, and only duplicates that end up next to each other are dropped.
void StringList::SortUnique()
{
    m_strings.sort();
    m_strings.unique();
}

bool StringList::Contains(const std::string& s, bool ignoreCase) const
{
    if (!ignoreCase)
        return std::find(m_strings.begin(), m_strings.end(), s) != m_strings.end();
    for (const std::string& x : m_strings)
        if (StrICmp(x.c_str(), s.c_str()) == 0)
            return true;
    return false;
}

bool StringList::Remove(const std::string& s)
{
    for (auto it = m_strings.begin(); it != m_strings.end(); ++it) {
        // Always ignores ASCII case, unlike Contains, and removes only the first string that
        // matches; any further matches remain.
        if (StrICmp(it->c_str(), s.c_str()) == 0) {
            m_strings.erase(it);
            return true;
        }
    }
    return false;
}

char** StringList::ToCharArray() const
{
    // An empty list gives a null array, not an array holding only the terminator; FreeCharArray
    // accepts that null.
    if (m_strings.empty())
        return nullptr;
    char** array = new char*[m_strings.size() + 1];
    size_t i = 0;
    for (const std::string& s : m_strings) {
        array[i] = new char[s.size() + 1];
        std::memcpy(array[i], s.data(), s.size());
        array[i][s.size()] = '\0';
        ++i;
    }
    array[i] = nullptr;
    return array;
}

void StringList::FreeCharArray(char** array)
{
    if (!array)
        return;
    for (char** p = array; *p; ++p)
        delete[] * p;
    delete[] array;
}

void StringList::Dump(std::wostream& os) const
{
    if (m_strings.empty()) {
        os << L"empty StringList";
        return;
    }
    for (const std::string& s : m_strings)
        os << Utf8ToWideString(s) << L", ";
}

CArchive& WriteStringList(CArchive& ar, const StringList& list)
{
    ar.WriteUInt32(static_cast<uint32_t>(list.GetCount()));
    for (const std::string& s : list)
        WriteStdString(ar, s);
    return ar;
}

CArchive& ReadStringList(CArchive& ar, StringList& list)
{
    // The count is read before the old contents are cleared. Each string needs at least its 4-byte
    // length field, so a count greater than Remaining() / 4 cannot pass.
    uint32_t n = ar.ReadCount(4); // each string takes at least its length field
    list.Clear();
    for (uint32_t i = 0; i < n; ++i) {
        std::string s;
        ReadStdString(ar, s);
        list.Add(std::move(s));
    }
    return ar;
}

// Formatting a record: field 0 is the template, [name] a property, [n] field
// n, [\x] the character x; a null template lists the fields as "n: value ".

#include <string>

#include "installer/msi/HandleObjects.h"
#include "installer/msi/Session.h"
#include "installer/msi/TextOut.h"

using namespace msi;

namespace {

// Decides whether a bracketed name is a field number; an empty name is not.
bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string Format(const Session* session, const Record& record)
{
    const Value& tmpl = record.Get(0);
    std::string out;
    // Example: two fields "a" and "b" give "1: a 2: b ".
    if (tmpl.IsNull()) {
        for (unsigned i = 1; i <= record.Count(); ++i)
            out += std::to_string(i) + ": " + record.Get(i).AsText() + " ";
        return out;
    }
    const std::string text = tmpl.AsText();
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('[', i);
        size_t close = open == std::string::npos ? std::string::npos : text.find(']', open + 1);
        // With no '[' left, or one never closed, the rest is copied as it stands.
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        std::string name = text.substr(open + 1, close - open - 1);
        // Checked before numbers, so "[\1]" gives the character 1, not field 1.
        if (name.size() == 2 && name[0] == '\\') {
            out.push_back(name[1]);
        } else if (AllDigits(name)) {
            // Only the first six digits count: "[1234567]" reads as field 123456, and a field past
            // Count adds nothing.
            unsigned long field = std::stoul(name.substr(0, 6));
            if (field <= record.Count())
                out += record.Get(static_cast<unsigned>(field)).AsText();
        } else if (!name.empty() && session) {
            out += session->Property(name);
        } else if (name.empty()) {
            out += "[]";
        }
        i = close + 1;
    }
    return out;
}

} // namespace

extern "C" UINT MsiFormatRecordA(MSIHANDLE hInstall, MSIHANDLE hRecord, char* szResultBuf, DWORD* pcchResultBuf)
{
    // Held across the handle lookups and the formatting.
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    const Session* session = nullptr;
    // A zero install handle formats without a session, so property names add nothing.
    if (hInstall) {
        auto s = Find<SessionObject>(hInstall);
        if (!s)
            return ERROR_INVALID_HANDLE;
        session = s->session;
    }
    auto rec = Find<RecordObject>(hRecord);
    if (!rec)
        return ERROR_INVALID_HANDLE;
    return CopyOut(Format(session, rec->record), szResultBuf, pcchResultBuf);
}

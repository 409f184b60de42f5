/*
 * Builds the three support mails from resource texts, the program's version and the system's uname
 * data, and hands each to the desktop as a percent-encoded mailto link. Send fills the subject
 * with the version line and the body with the system information. SendMail either returns the
 * launcher's answer at once or, when a WhenKnown callback was given, reports the outcome later
 * through a copy of that callback.
 */
#include "shellcore/CFeedbackMail.h"

#include <sys/utsname.h>

#include "base/PercentEncoding.h"
#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/DesktopLauncher.h"
#include "shellcore/TextFormat.h"

namespace {

// Recipients of the three mail kinds, one for each Send function.
const wchar_t kBugReportAddress[] = L"bugs@vellumar.example";
const wchar_t kSuggestionAddress[] = L"ideas@vellumar.example";
const wchar_t kSupportAddress[] = L"helpdesk@vellumar.example";

} // namespace

namespace {

// Percent-encodes every byte but the unreserved ones (and '@' when asked);
// CR, LF and CR LF become "%0D%0A".
std::string EncodeBytes(const std::string& utf8, bool keepAt)
{
    // Works byte by byte over the UTF-8 form, so a non-ASCII character becomes several escapes.
    // Any line end, alone or paired, becomes one %0D%0A, so "a\r\nb" gives "a%0D%0Ab".
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n' || c == '\r') {
            // The LF of a CR LF pair is skipped, so the pair yields one line break.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "%0D%0A";
        } else if (IsUrlUnreserved(c) || (keepAt && c == '@')) {
            out.push_back(static_cast<char>(c));
        } else {
            AppendPercentEncoded(out, c);
        }
    }
    return out;
}

} // namespace

std::string CFeedbackMail::EncodeMailtoField(const std::wstring& text)
{
    return EncodeBytes(WideToUtf8Text(text), false);
}

std::string CFeedbackMail::BuildMailtoLink(const std::wstring& recipient, const std::wstring& subject,
                                           const std::wstring& body)
{
    // The address keeps its '@'; anything that could start another field is encoded.
    return "mailto:" + EncodeBytes(WideToUtf8Text(recipient), true) + "?subject=" + EncodeMailtoField(subject) +
           "&body=" + EncodeMailtoField(body);
}

bool CFeedbackMail::SendMail(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body)
{
    std::shared_ptr<platform::DesktopLauncher> desktop = platform::GetDesktopLauncher();
    // Without a callback, the result is the launcher's own answer, or false when there is no
    // launcher.
    if (!m_whenKnown)
        return desktop && desktop->OpenUrl(BuildMailtoLink(recipient, subject, body));
    const std::wstring address = L"mailto:" + recipient;
    // With a callback and no launcher, the callback hears of the failure at once, before this
    // returns.
    if (!desktop) {
        m_whenKnown(false, address);
        return false;
    }
    desktop->OpenUrlThen(BuildMailtoLink(recipient, subject, body),
                         [whenKnown = m_whenKnown, address](bool opened) { whenKnown(opened, address); });
    return true;
}

std::wstring CFeedbackMail::GetVersionLine() const
{
    // The patch number is left out of this line.
    return FormatText(L"%s v.%d.%d (build %d)",
                      {LoadResourceText(ids::kStrProductName), static_cast<unsigned>(m_version.major),
                       static_cast<unsigned>(m_version.minor), static_cast<unsigned>(m_version.build)});
}

std::wstring CFeedbackMail::GetOSVersionText()
{
    struct utsname u;
    // A failing uname leaves the fields unset, so no text is built from them.
    if (uname(&u) != 0)
        return L"N/A";
    std::string text = std::string(u.sysname) + " " + u.release + " " + u.version + " (" + u.machine + ")";
    return Utf8ToWideString(text);
}

std::wstring CFeedbackMail::GetSystemInfo() const
{
    return FormatText(LoadResourceText(ids::kStrSystemInfo),
                      {LoadResourceText(ids::kStrProductName), GetVersionLine(), GetOSVersionText()});
}

bool CFeedbackMail::Send(unsigned subjectId, unsigned bodyId, const wchar_t* recipient)
{
    std::wstring subject = FormatText(LoadResourceText(subjectId), {GetVersionLine()});
    std::wstring body = FormatText(LoadResourceText(bodyId), {GetSystemInfo()});
    return SendMail(recipient, subject, body);
}

bool CFeedbackMail::SendBugReport()
{
    return Send(ids::kStrBugReportSubject, ids::kStrBugReportBody, kBugReportAddress);
}

bool CFeedbackMail::SendSuggestion()
{
    return Send(ids::kStrSuggestionSubject, ids::kStrSuggestionBody, kSuggestionAddress);
}

bool CFeedbackMail::SendSupportRequest()
{
    return Send(ids::kStrSupportSubject, ids::kStrSupportBody, kSupportAddress);
}

// Maps the three command ids to their mails; any other id sends nothing.
bool CFeedbackMail::SendForCommand(uint32_t command)
{
    switch (command) {
    case ids::kCmdBugReport: return SendBugReport();
    case ids::kCmdSuggestion: return SendSuggestion();
    case ids::kCmdSupportRequest: return SendSupportRequest();
    default: return false;
    }
}

/*
 * Turns report rows into delimited text, HTML or xlsx files. The delimited and HTML writers build
 * the whole file in memory and hand it to WriteWhole, which commits the ReplacingFile only after
 * every step succeeds. The Excel writer lets the library write into the ReplacingFile's temporary
 * path and commits only after the workbook closes without error. Each writer reports progress once
 * per row, through a CellCounter that keeps a running cell total. Excel cells pass through
 * ExcelCellText and HTML text through HtmlEscape, so that readers get the exact text back.
 */
#include "dialogcore/export/ReportWriters.h"

#include <algorithm>
#include <cstdio>

#include <xlsxwriter.h>

#include "base/Utf8.h"
#include "dialogcore/export/CUtf8Text.h"
#include "platform/ReplacingFile.h"

namespace {

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};

// Ordered as the ReportFormat values 0 to 4, which GetReportFormatInfo uses as indexes.
const ReportFormatInfo kFormats[] = {
    {L".txt", L"Text Files (*.txt)|*.txt||"},    {L".xlsx", L"Excel Files (*.xlsx)|*.xlsx||"},
    {L".csv", L"CSV Files (*.csv)|*.csv||"},     {L".html", L"HTML Files (*.html)|*.html||"},
    {L".ldif", L"LDIF Files (*.ldif)|*.ldif||"},
};

// Excel's widest column, in characters.
constexpr double kMaxColumnWidth = 255;

class CellCounter {
public:
    // Holds only a reference, so the ReportProgress passed in must outlive the counter. An empty
    // callback just skips reporting.
    explicit CellCounter(const ReportProgress& progress) : m_progress(progress) {}
    void Add(size_t cells)
    {
        m_done += cells;
        if (m_progress)
            m_progress(m_done);
    }

private:
    const ReportProgress& m_progress;
    size_t m_done = 0;
};

ReportOutcome WriteWhole(const std::string& path, const std::string& text)
{
    platform::ReplacingFile file;
    // Stops at the first failing step, so Commit runs only once the whole text is written.
    if (!file.Open(path) || !file.Write(text) || !file.Commit())
        return ReportOutcome::FileFailed;
    return ReportOutcome::Written;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Whether an underscore at position would start the workbook's escape
// "_xHHHH_" in what is written: its closing underscore may be the first
// character of the next character's escape.
bool StartsEscape(const std::wstring& text, size_t position)
{
    // Needs six characters from position: the underscore, 'x' and four hex digits. "_x0041"
    // matches at 0 whatever follows it.
    if (text.size() < position + 6 || text[position] != L'_' || text[position + 1] != L'x')
        return false;
    for (size_t i = position + 2; i < position + 6; ++i)
        if (!IsHexDigit(text[i]))
            return false;
    return true;
}

// The characters a workbook's XML cannot hold (NUL included) and CR, which
// an XML reader turns into LF.
bool NeedsExcelEscape(wchar_t c)
{
    // TAB and LF pass through. Every other C0 control, CR included, and U+FFFE and U+FFFF are
    // escaped.
    return (c < 0x20 && c != L'\t' && c != L'\n') || c == 0xFFFE || c == 0xFFFF;
}

// A cell's text with what XML cannot hold in the workbook's own
// escape "_xHHHH_", and an underscore that would start such an escape
// escaped itself, so that every reader gets the text back as it was.
std::wstring ExcelCellText(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (NeedsExcelEscape(c) || StartsEscape(text, i)) {
            wchar_t code[8];
            // An underscore that starts an escape becomes "_x005F_", so "_x0041_" is written as
            // "_x005F_x0041_" and reads back unchanged. Control 0x01 becomes "_x0001_".
            std::swprintf(code, 8, L"_x%04X_", static_cast<unsigned>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

size_t CodePoints(const std::wstring& text)
{
    return text.size();
}

} // namespace

const ReportFormatInfo& GetReportFormatInfo(ReportFormat format)
{
    const size_t index = static_cast<size_t>(format);
    // Any value outside 0..4 falls back to the Text entry instead of reading past the table.
    return kFormats[index < 5 ? index : 0];
}

size_t CountReportCells(const ReportRows& rows)
{
    size_t cells = 0;
    for (const ReportRow& row : rows)
        cells += row.size();
    return cells;
}

std::wstring ReportTitle(const std::wstring& baseDN, const std::tm& localDate)
{
    wchar_t date[64];
    // An out-of-range month shows as January. tm_year counts from 1900, and tm_mday is padded to
    // two digits.
    const int month = localDate.tm_mon >= 0 && localDate.tm_mon < 12 ? localDate.tm_mon : 0;
    std::swprintf(date, 64, L"%ls %02d, %04d", kMonths[month], localDate.tm_mday, localDate.tm_year + 1900);
    return L"Search Result for '" + (baseDN.empty() ? std::wstring(L"RootDSE") : baseDN) + L"' on " + date;
}

std::string HtmlEscape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        // length is the byte count of the sequence decoded at i. It advances i and picks the bytes
        // copied unchanged.
        const size_t length = DecodeUtf8(bytes + i, utf8.size() - i, cp);
        switch (cp) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default:
            // A parser turns CR into LF and drops or flags the other controls
            // and the noncharacters; as references they come back as they
            // were. C1 controls stay raw: their references stand for other
            // characters.
            if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\f') || cp == 0x7F || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
                (cp & 0xFFFE) == 0xFFFE)
                out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
            else
                out.append(utf8, i, length);
        }
        i += length;
    }
    return out;
}

ReportOutcome WriteDelimitedReport(const std::string& path, const ReportRows& rows, wchar_t separator,
                                   const ReportProgress& progress)
{
    std::string text;
    CellCounter counter(progress);
    const std::string sep = WideToUtf8Text(std::wstring(1, separator));
    for (const ReportRow& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            if (column)
                text += sep;
            text += '"';
            // Doubling each quote byte is enough because UTF-8 never uses 0x22 inside a multibyte
            // sequence: a"b is written as "a""b".
            for (char c : WideToUtf8Text(row[column])) {
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        }
        text += "\r\n";
        // Progress is reported once a row's text is built, before the file is written.
        counter.Add(row.size());
    }
    return WriteWhole(path, text);
}

ReportOutcome WriteHtmlReport(const std::string& path, const ReportRows& rows, const std::wstring& title,
                              const ReportProgress& progress)
{
    // The title is escaped like the cells. The meta tag declares the UTF-8 that every text here is
    // converted to.
    std::string text = "<html>\n<head>\n<title>" + HtmlEscape(WideToUtf8Text(title)) +
                       "</title>\n\t\t\t\t<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                       "\t\t\t\t</head>\n<body>\n";
    text += "<table border=\"1\">\n";
    CellCounter counter(progress);
    for (size_t r = 0; r < rows.size(); ++r) {
        text += "<tr>\n";
        for (const std::wstring& cell : rows[r]) {
            const std::string content = cell.empty() ? std::string("&nbsp;") : HtmlEscape(WideToUtf8Text(cell));
            if (r == 0)
                text += "\t<th align=\"center\"><b>" + content + "</b></th>\n";
            else
                text += "\t<td>" + content + "</td>\n";
        }
        text += "</tr>\n";
        counter.Add(rows[r].size());
    }
    text += "</table>\n</body>\n</html>";
    return WriteWhole(path, text);
}

ReportOutcome WriteExcelReport(const std::string& path, const ReportRows& rows, const ReportProgress& progress,
                               std::string* error)
{
    platform::ReplacingFile file;
    if (!file.Open(path))
        return ReportOutcome::FileFailed;
    // A null workbook returns before anything is written, and the chosen path is never replaced.
    lxw_workbook* workbook = workbook_new(file.GetTemporaryPath().c_str());
    if (!workbook)
        return ReportOutcome::ExcelMissing;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* heading = workbook_add_format(workbook);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(heading, LXW_BORDER_MEDIUM);

    lxw_error failure = LXW_NO_ERROR;
    std::vector<size_t> widths;
    CellCounter counter(progress);
    // Each loop stops at the first library error, but workbook_close below still runs.
    for (size_t r = 0; r < rows.size() && failure == LXW_NO_ERROR; ++r) {
        const ReportRow& row = rows[r];
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (size_t column = 0; column < row.size() && failure == LXW_NO_ERROR; ++column) {
            const std::wstring escaped = ExcelCellText(row[column]);
            // escaped is declared first because CUtf8Text only refers to it and converts when Get
            // is called.
            CUtf8Text text(escaped);
            widths[column] = std::max(widths[column], CodePoints(row[column]));
            // Empty data cells are skipped but still count toward widths and progress. An empty
            // heading is still written with the heading format.
            if (row[column].empty() && r != 0)
                continue;
            failure = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(column),
                                             text.Get(), r == 0 ? heading : nullptr);
        }
        counter.Add(row.size());
    }
    for (size_t column = 0; column < widths.size() && failure == LXW_NO_ERROR; ++column) {
        // Adds two characters of margin, capped at 255: a longest text of 10 gives 12, and one of
        // 300 gives 255.
        const double width = std::min(kMaxColumnWidth, static_cast<double>(widths[column]) + 2);
        failure =
            worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr);
    }
    const lxw_error closed = workbook_close(workbook);
    // An earlier write error takes precedence over the close result in what error receives.
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        if (error)
            *error = lxw_strerror(failure);
        return ReportOutcome::ExcelFailed;
    }
    if (!file.Commit()) {
        if (error)
            error->clear();
        return ReportOutcome::ExcelFailed;
    }
    return ReportOutcome::Written;
}

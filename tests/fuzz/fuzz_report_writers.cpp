// The report writers: rows of random texts, each file read back by the same
// independent readers as the tests (python3: csv, html5lib, openpyxl), which
// must give every cell back. A file a writer refuses is no finding; a file
// said to be written that does not read back is.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "base/Utf8.h"
#include "dialogcore/export/ReportWriters.h"
#include "tests/support/ReportRowsJson.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SlapdServer.h"

namespace {

// Cells parted by 0xFE, rows by 0xFD; every row as wide as the headings.
ReportRows Rows(const std::string& input)
{
    // Starts with one empty row, so rows[0] exists even for empty input.
    ReportRows rows{{}};
    std::string cell;
    // Converts the current cell's bytes from UTF-8, appends the cell to the last row and starts a
    // new cell.
    auto endCell = [&] {
        rows.back().push_back(Utf8ToWideString(cell));
        cell.clear();
    };
    for (char c : input) {
        if (c == '\xFE') {
            endCell();
        } else if (c == '\xFD') {
            endCell();
            rows.push_back({});
        } else {
            cell += c;
        }
    }
    // The last cell is closed after the loop, so empty input gives one row holding one empty cell.
    endCell();
    // The heading row fixes the width, capped at 26 columns; other rows are padded with empty
    // cells or cut to it. With headings a, b, c and a row of one cell, that row gets two empty
    // cells.
    const size_t width = std::min<size_t>(rows[0].size(), 26);
    for (ReportRow& row : rows)
        row.resize(width);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::string_literals;
    const std::string folder = "/tmp/fuzz_report_writers." + std::to_string(getpid()) + "/";
    testsupport::Run("mkdir -p '" + folder + "'");
    const std::vector<std::string> seeds = {"DN\xFE"
                                            "cn\xFE"
                                            "mail\xFD"
                                            "cn=a,o=lab\xFE"
                                            "a\"b\xFE"
                                            "x@y\xFD"
                                            "cn=b\xFE"
                                            "line1\r\nline2\xFE<&>",
                                            "DN\xFD\xEF\xBF\xBE\xFD"
                                            "_x0041_\xFD\t tab",
                                            "h\xFE"
                                            "h2\xFD\0nul\xFE\x01\x1f\x7f"s};
    const int status = fuzz::Run(
        argc, argv, "fuzz_report_writers", seeds, [&folder](const std::string& input, fuzz::Mutator&) -> std::string {
            const ReportRows rows = Rows(input);
            const std::string expected = folder + "expected.json";
            // The expected cells go to a JSON file that the reader script compares against; it is
            // rewritten for each input.
            std::ofstream(expected, std::ios::binary) << testsupport::JsonRows(rows);
            // The first heading becomes the HTML title and is saved to a file, so the HTML reader
            // can compare it too.
            const std::wstring title = rows[0].empty() ? std::wstring(L"title") : rows[0][0];
            std::ofstream(folder + "title", std::ios::binary) << WideToUtf8Text(title);
            struct Writer {
                const char* kind;
                const char* file;
            } writers[] = {{"csv", "r.csv"}, {"tab", "r.txt"}, {"html", "r.html"}, {"xlsx", "r.xlsx"}};
            for (const Writer& writer : writers) {
                const std::string path = folder + writer.file;
                ReportOutcome outcome;
                const std::string kind = writer.kind;
                if (kind == "csv")
                    outcome = WriteDelimitedReport(path, rows, L',');
                else if (kind == "tab")
                    outcome = WriteDelimitedReport(path, rows, L'\t');
                else if (kind == "html")
                    outcome = WriteHtmlReport(path, rows, title);
                else
                    outcome = WriteExcelReport(path, rows);
                // A writer may refuse the rows; only files reported as Written are read back.
                if (outcome != ReportOutcome::Written)
                    continue;
                std::string said;
                // If testsupport::Run throws, its message takes the place of the reader's output
                // and so becomes the finding.
                try {
                    // stderr is merged into the captured output, so a Python error shows in the
                    // finding text.
                    said = testsupport::Run("/usr/bin/python3 '" ARB_READERS_DIR "/read_report.py' " + kind + " '" +
                                            path + "' '" + expected + "'" +
                                            (kind == "html" ? " '" + folder + "title'" : std::string()) + " 2>&1");
                } catch (const std::exception& e) {
                    said = e.what();
                }
                // Trailing newlines are stripped so the reader's OK compares exactly.
                while (!said.empty() && said.back() == '\n')
                    said.pop_back();
                if (said != "OK")
                    return kind + ": " + said;
            }
            return std::string();
        });
    // Removes the folder and every file the writers left in it.
    testsupport::Run("rm -rf '" + folder + "'");
    return status;
}

/*
 * Reads tips from a text file kept open between calls, so the stream position doubles as the
 * reading position that a caller can Tell, store and later Seek back to. A tip is any line that
 * does not start with a blank, tab, line break or ';'. A search that reaches the end goes back to
 * the start once and stops where it began. FindTipsFile returns the first of two places beside the
 * program that holds a regular file.
 */
#include "shellcore/TipsFile.h"

#include <sys/stat.h>
#include <time.h>

#include "platform/Folders.h"

namespace {
constexpr int kLineLimit = 1000; // 999 characters and the terminator
}

bool CTipsFile::Open(const std::string& path)
{
    // reset closes any file opened before; on failure the path is cleared, so m_path only ever
    // names an open file.
    m_file.reset(std::fopen(path.c_str(), "r"));
    m_path = m_file ? path : std::string();
    return m_file != nullptr;
}

std::string CTipsFile::GetChangeTimeText() const
{
    struct stat st;
    if (!m_file || fstat(fileno(m_file.get()), &st) != 0)
        return std::string();
    char buffer[64] = {};
    time_t t = st.st_mtime;
    if (!ctime_r(&t, buffer))
        return std::string();
    std::string text(buffer);
    // ctime_r ends its text with a line break; that and any trailing blanks are stripped so the
    // time reads as one line.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

bool CTipsFile::Seek(long offset)
{
    return m_file && offset >= 0 && std::fseek(m_file.get(), offset, SEEK_SET) == 0;
}

long CTipsFile::Tell() const
{
    return m_file ? std::ftell(m_file.get()) : -1;
}

bool CTipsFile::IsTipLine(const std::string& line)
{
    if (line.empty())
        return false;
    char c = line[0];
    return c != ' ' && c != '\t' && c != '\n' && c != ';';
}

CTipsFile::Result CTipsFile::ReadNextTip(std::string& tip)
{
    if (!m_file)
        return Result::NoTip;
    char line[kLineLimit];
    bool wrapped = false;
    long start = Tell();
    for (;;) {
        // Example: starting at 500 in a 600-byte file whose only tip lies before 500, reading hits
        // the end, rewinds to 0, and stops with NoTip once Tell reaches 500 again.
        long before = Tell();
        // After the wrap, coming back to where the search began means the
        // whole file was read without a tip.
        if (wrapped && before >= start)
            return Result::NoTip;
        if (std::fgets(line, kLineLimit, m_file.get())) {
            // A line longer than 999 characters comes back in pieces, and each piece is tested as
            // a line of its own.
            std::string text(line);
            if (IsTipLine(text)) {
                tip = text;
                return Result::Tip;
            }
            continue;
        }
        if (wrapped) // a start position beyond the end
            return Result::NoTip;
        // Clears the end-of-file and error flags so the rewound stream reads again.
        std::clearerr(m_file.get());
        if (!Seek(0))
            return Result::SeekFailed;
        wrapped = true;
    }
}

std::string FindTipsFile()
{
    std::string prog = platform::GetProgramFolder();
    for (const std::string& path : {prog + "Tips.tip", prog + "../share/arbolite/Tips.tip"}) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    // When neither file exists, the first place is still returned, so the open fails at a known
    // path.
    return prog + "Tips.tip";
}

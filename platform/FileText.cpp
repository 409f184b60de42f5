/*
 * Reads and writes whole files as bytes, returning 0 on success and -1 on failure. Reading and the
 * truncating write use binary fstreams, while ReplaceFileWithBytes goes through a ReplacingFile
 * and returns Commit's result.
 */
#include "platform/FileText.h"

#include "platform/ReplacingFile.h"

#include <fstream>
#include <sstream>

namespace platform {

int ReadFileToString(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return -1;
    bytes = ss.str();
    return 0;
}

int WriteStringToFile(const std::string& bytes, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes the stream, so a write error that only shows on the flush still returns -1.
    return out ? 0 : -1;
}

int ReplaceFileWithBytes(const std::string& bytes, const std::string& path)
{
    ReplacingFile file;
    if (!file.Open(path))
        return -1;
    file.Write(bytes);
    return file.Commit() ? 0 : -1;
}

} // namespace platform

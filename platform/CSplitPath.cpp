/*
 * Splits a path, or the current directory, into directory, file name and extension at its last '/'
 * and at the name's last dot.
 */
#include "platform/CSplitPath.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {

CSplitPath::CSplitPath(const std::string& path)
{
    Split(path);
}

CSplitPath::CSplitPath()
{
    // A deep current directory is longer than any fixed buffer: grow until it fits.
    std::vector<char> buffer(261);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 261 until
    // the path fits; any other failure leaves every part empty.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return;
        buffer.resize(buffer.size() * 2);
    }
    Split(buffer.data());
}

void CSplitPath::Split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_dir = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const size_t dot = name.rfind('.');
    // Example: "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz". With no dot, substr(0, npos) keeps
    // the whole name and the extension stays empty.
    m_fileName = name.substr(0, dot);
    m_ext = dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace platform

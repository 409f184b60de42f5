/*
 * Points descriptor 2 at a fresh temporary file, keeping a duplicate of the old descriptor, and
 * reads that file back on demand. The destructor restores descriptor 2 and deletes the file.
 */
#include "tests/support/StandardErrorCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

StandardErrorCapture::StandardErrorCapture()
{
    char path[] = "/tmp/arbstderr-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("no file for standard error");
    m_path = path;
    // Flushed first so that text buffered before the capture goes to the old standard error, not
    // into the file.
    std::fflush(stderr);
    m_saved = dup(2);
    if (m_saved < 0 || dup2(fd, 2) < 0) {
        ::close(fd);
        throw std::runtime_error("standard error cannot be redirected");
    }
    ::close(fd);
}

StandardErrorCapture::~StandardErrorCapture()
{
    std::fflush(stderr);
    dup2(m_saved, 2);
    ::close(m_saved);
    ::unlink(m_path.c_str());
}

std::string StandardErrorCapture::Text() const
{
    // Flushes so buffered output reaches the file before it is read.
    std::fflush(stderr);
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string StandardErrorCapture::FirstComplaint() const
{
    std::istringstream lines(Text());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("-CRITICAL") != std::string::npos || line.find("-WARNING") != std::string::npos)
            return line;
    }
    return std::string();
}

} // namespace testsupport

/*
 * Keeps one log file that receives every line of the shared log stream through a sink. Opening,
 * under the log lock, removes the sink and closes any earlier file, creates the file with
 * owner-only permissions, reopens it as a stream and adds the sink again; CloseLogFile undoes
 * this. Failures to open or write are reported as environment faults with the file's path.
 */
#include "platform/MessageLogFile.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "platform/EnvironmentNotices.h"
#include "platform/Folders.h"

namespace {
std::ofstream g_logFile;
std::string g_logPath;
} // namespace

void WriteLogFileLine(const wchar_t* line)
{
    if (!g_logFile.is_open())
        return;
    g_logFile << WideToUtf8Text(line) << '\n';
    g_logFile.flush();
    // A full disk: the person learns the file holds no more lines.
    if (!g_logFile)
        platform::NoteEnvironmentFault(platform::EnvironmentFault::LogFileWriteFailed, g_logPath);
}

bool OpenLogFileAt(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    // The sink is removed before the old stream closes, so no line arrives at a closed file during
    // the switch.
    g_logStreamBuf.RemoveSink(WriteLogFileLine);
    if (g_logFile.is_open())
        g_logFile.close();
    // Created private: the log may hold DNs and server messages.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0)
        ::close(fd);
    g_logFile.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    g_logPath = path;
    // The sink is added even when the open failed; WriteLogFileLine then returns at once for each
    // line.
    g_logStreamBuf.AddSink(WriteLogFileLine);
    if (!g_logFile.is_open())
        platform::NoteEnvironmentFault(platform::EnvironmentFault::LogFileUnwritable, path);
    return g_logFile.is_open();
}

bool OpenLogFile()
{
    return OpenLogFileAt(platform::GetUserDataFolder() + "messages.log");
}

void CloseLogFile()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    g_logStreamBuf.RemoveSink(WriteLogFileLine);
    if (g_logFile.is_open())
        g_logFile.close();
}

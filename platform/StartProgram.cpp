/*
 * Starts a program through posix_spawnp with this process's environment; a detached thread then
 * waits for it and reports its end, and g_unreaped counts children not yet waited for.
 */
#include "platform/StartProgram.h"

#include <atomic>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::atomic<int> g_unreaped{0};

} // namespace

bool StartProgram(const std::vector<std::string>& arguments)
{
    return StartProgram(arguments, {});
}

int CountUnreapedPrograms()
{
    return g_unreaped.load();
}

bool StartProgram(const std::vector<std::string>& arguments, std::function<void(int exitStatus)> ended)
{
    if (arguments.empty())
        return false;
    std::vector<std::vector<char>> texts;
    std::vector<char*> argv;
    // posix_spawnp takes writable NUL-terminated strings, so each argument is copied into a buffer
    // that lives until the spawn returns.
    for (const std::string& argument : arguments) {
        texts.emplace_back(argument.begin(), argument.end());
        texts.back().push_back('\0');
    }
    for (std::vector<char>& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Counted before the thread starts, so a child that ends at once cannot drive the count below
    // zero.
    ++g_unreaped;
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        const bool reaped = waitpid(pid, &status, 0) == pid;
        const int exitStatus = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        --g_unreaped;
        if (ended)
            ended(exitStatus);
    }).detach();
    return true;
}

} // namespace platform

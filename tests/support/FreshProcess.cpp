/*
 * Runs a single named test of the running test binary as a child process and collects its standard
 * output as lines, failing the calling test when the child cannot start or exits non-zero.
 * SplitAtTab then parses "name<TAB>value" lines from that output.
 */
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace testsupport {

std::vector<std::string> LinesOfFreshProcess(const std::string& testName)
{
    // /proc/<pid>/exe is the program now running, so the child is this same test binary; stderr is
    // discarded so only printed lines come back.
    const std::string command = "/proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=" + testName + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe)
        return lines;
    char buffer[4096];
    std::string line;
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        // A line longer than the buffer arrives in several pieces and is joined until its newline
        // shows up.
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        lines.push_back(line);
        line.clear();
    }
    // A last line without a newline is still kept.
    if (!line.empty())
        lines.push_back(line);
    EXPECT_EQ(pclose(pipe), 0) << "the fresh process failed: " << testName;
    return lines;
}

bool SplitAtTab(const std::string& line, std::string& name, std::string& value)
{
    // Only the first tab splits, so the value may itself contain tabs.
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    name = line.substr(0, tab);
    value = line.substr(tab + 1);
    return true;
}

} // namespace testsupport

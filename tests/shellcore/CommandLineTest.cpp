/*
 * Checks how ReadCommandLine maps an argument list to an answer. The first of --help, -h or
 * --version decides, only those exact spellings count, and after "--" nothing counts as an option.
 * Every other list starts the program, the empty list included.
 */
#include "shellcore/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, HelpAndVersionAreAnsweredAndEverythingElseStartsTheProgram)
{
    struct Case {
        std::vector<std::string> arguments;
        CommandLineAnswer answer;
    };
    const Case cases[] = {
        {{}, CommandLineAnswer::StartProgram},
        {{"--verbose"}, CommandLineAnswer::StartProgram},
        {{"--display=:1"}, CommandLineAnswer::StartProgram},
        {{"--help"}, CommandLineAnswer::Usage},
        {{"-h"}, CommandLineAnswer::Usage},
        {{"--verbose", "--help"}, CommandLineAnswer::Usage},
        {{"--version"}, CommandLineAnswer::Version},
        {{"--version", "--help"}, CommandLineAnswer::Version},
        {{"--help", "--version"}, CommandLineAnswer::Usage},
        {{"--", "--help"}, CommandLineAnswer::StartProgram},
        {{"--helpful"}, CommandLineAnswer::StartProgram},
        {{"-version"}, CommandLineAnswer::StartProgram},
    };
    for (const auto& c : cases) {
        // The arguments joined with spaces label a failing case.
        std::string line;
        for (const auto& a : c.arguments)
            line += a + " ";
        EXPECT_EQ(ReadCommandLine(c.arguments), c.answer) << line;
    }
}

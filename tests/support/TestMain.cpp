// The main of every test program. It needs nothing above base: what the
// layers add around the tests (SIGPIPE ignored as in the program, the check
// for jobs a test left running, no worker outliving the program's end) comes
// with the pieces of the test support the program links, as their hooks.

#include <gtest/gtest.h>

#include "tests/support/MainHooks.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testsupport::MainHook::RunBeforeTests();
    return testsupport::MainHook::RunAfterTests(RUN_ALL_TESTS());
}

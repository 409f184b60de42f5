// Every test of the jobs and above is checked for jobs it left running, and
// no worker outlives the test program's end.

#include <chrono>

#include "jobs/CLDAPThread.h"
#include "tests/support/JobsLeftCheck.h"
#include "tests/support/MainHooks.h"

namespace {

int EndWorkers(int result)
{
    return EndWorkersBeforeExit(result, std::chrono::seconds(5));
}

const testsupport::MainHook kJobsLeftCheck(testsupport::InstallJobsLeftCheck, EndWorkers);

} // namespace

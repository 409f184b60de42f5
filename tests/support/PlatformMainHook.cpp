// Like the program, every test program of the platform and above ignores
// SIGPIPE before its first test: a test whose server drops a connection must
// see the request fail, not the whole test program end.

#include "platform/BrokenPipe.h"
#include "tests/support/MainHooks.h"

namespace {

const testsupport::MainHook kIgnoreBrokenPipe(platform::IgnoreBrokenPipe, nullptr);

} // namespace

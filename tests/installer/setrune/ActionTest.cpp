/*
 * Loads the action library once per process and looks actions up by their exported names. Each
 * ActionTest resets the machine, points it at a host built on the test's directory and counts the
 * open installer handles. TearDown then requires that handles, registry keys and host-loaded
 * libraries are all released. Run resolves an action and calls it with the session's handle.
 */
#include "tests/installer/setrune/ActionTest.h"

#include <dlfcn.h>

namespace setrunetest {

void* Library()
{
    // The static makes dlopen run only on the first call. While it stays null, every call records
    // a failure.
    static void* library = dlopen(SETRUNE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        ADD_FAILURE() << dlerror();
    return library;
}

Action FindAction(const char* name)
{
    void* library = Library();
    return library ? reinterpret_cast<Action>(dlsym(library, name)) : nullptr;
}

ActionTest::ActionTest() : host(dir.Path())
{
    msi::Machine::Get().Reset();
    msi::Machine::Get().SetHost(&host);
    handlesBefore = msi::OpenHandleCount();
}

ActionTest::~ActionTest()
{
    msi::Machine::Get().Reset();
}

void ActionTest::TearDown()
{
    // What an action opens it closes.
    EXPECT_EQ(msi::OpenHandleCount(), handlesBefore) << "installer handles left open";
    EXPECT_EQ(Registry().OpenKeyCount(), 0u) << "registry keys left open";
    EXPECT_EQ(host.librariesLoaded, host.librariesFreed) << "libraries left loaded";
}

UINT ActionTest::Run(const char* action)
{
    Action fn = FindAction(action);
    if (!fn) {
        ADD_FAILURE() << action << " is not exported";
        // An action that is not found yields a value no action returns, so the caller's comparison
        // also fails.
        return 0xFFFFFFFF;
    }
    return fn(session.Handle());
}

} // namespace setrunetest

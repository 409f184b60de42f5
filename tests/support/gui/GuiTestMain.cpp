#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/MainHooks.h"

// The toolkit is up for every test; each test runs its own event loops. The
// hooks of the test support's pieces run around the tests as in every test
// program (tests/support/TestMain.cpp).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::MainHook::RunBeforeTests();
    wxApp::SetInstance(new wxApp);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk())
        return 2;
    wxInitAllImageHandlers();
    // Before the toolkit goes: a worker may still wait on its event loop.
    return testsupport::MainHook::RunAfterTests(RUN_ALL_TESTS());
}

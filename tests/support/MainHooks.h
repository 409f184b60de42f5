#pragma once
// What a piece of the test support adds around the tests of every program
// that links it, so that the test main itself needs nothing above base: the
// platform's piece ignores SIGPIPE as the program does, the jobs' piece checks
// each test for jobs it left running and ends the workers before the program
// ends. A piece makes its hook as a static object in a source that every
// program linking the piece takes whole (HOOK in cmake/ArbLibrary.cmake).

#include <vector>

namespace testsupport {

class MainHook {
public:
    // before runs once GoogleTest has read its arguments, before the first
    // test; after takes the tests' result and gives the program's exit code.
    // Either may be null.
    using Before = void (*)();
    using After = int (*)(int result);

    MainHook(Before before, After after) : m_before(before), m_after(after) { All().push_back(this); }
    MainHook(const MainHook&) = delete;
    MainHook& operator=(const MainHook&) = delete;

    static void RunBeforeTests()
    {
        for (const MainHook* hook : All())
            if (hook->m_before)
                hook->m_before();
    }

    // In the reverse order of the hooks' starts.
    static int RunAfterTests(int result)
    {
        const auto& hooks = All();
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            if ((*it)->m_after)
                result = (*it)->m_after(result);
        return result;
    }

private:
    static std::vector<const MainHook*>& All()
    {
        static std::vector<const MainHook*> hooks;
        return hooks;
    }

    Before m_before;
    After m_after;
};

} // namespace testsupport

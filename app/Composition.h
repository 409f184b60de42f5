#pragma once
// The composition root: every process-wide service the program runs with,
// installed in one ordered function and taken back in reverse order when
// what it returns goes. The dispatcher needs the toolkit's event loop, so
// the application object calls it once the toolkit has started; the window
// tests that play the program install the same set.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "shellcore/AppVersion.h"
#include "ui/ShellParts.h"

namespace ui {
class WxDispatcher;
}

namespace app {

// The desktop's handlers for files, links and mail: a test starts no other
// program.
enum class DesktopHandlers { Xdg, None };

class InstalledServices : public RunningServices {
public:
    // Closes that dispatcher at its end (and when asked).
    explicit InstalledServices(std::shared_ptr<ui::WxDispatcher> dispatcher) : m_dispatcher(std::move(dispatcher)) {}
    // Puts back what each slot held before, last installed first.
    ~InstalledServices() override;
    InstalledServices(const InstalledServices&) = delete;
    InstalledServices& operator=(const InstalledServices&) = delete;

    // Fills a slot through its setter, which returns what the slot held,
    // and remembers to put that back.
    template <class Previous, class Value>
    void Install(Previous (*set)(Value), std::decay_t<Value> value)
    {
        Previous previous = set(std::move(value));
        m_undo.push_back([set, previous = std::move(previous)]() mutable { set(std::move(previous)); });
    }

    ui::WxDispatcher& Dispatcher() { return *m_dispatcher; }
    void CloseDispatcher() override;

private:
    std::shared_ptr<ui::WxDispatcher> m_dispatcher;
    std::vector<std::function<void()>> m_undo;
};

// The running version first, then the dispatcher, then the ports that reach
// the user-interface thread through it, the schema reads, and the desktop's
// handlers.
std::unique_ptr<InstalledServices> InstallServices(const AppVersion& version,
                                                   DesktopHandlers desktop = DesktopHandlers::Xdg);

} // namespace app

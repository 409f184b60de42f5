// Opens a node with many children in the real main window (run it under a
// display, e.g. xvfb-run): a click on a server node whose base entry has
// the children, through the bind, the child fetch and the rows, until the
// first row is shown in the list, the last row is shown, and on until the
// work is over (the workers gone and the node idle). Meanwhile a 10 ms timer
// on the event loop records how late it fires: the longest gap is the
// longest time the window did not answer. Beside it a plain libldap search
// of the same entries in a new session (anonymous simple bind, one level,
// "1.1"), timed from the session's start to the last entry read. Several
// rounds, each in a new main window; before them the server's parent entry
// (one child) is opened once, which loads the schema.
//
// Memory: the idle figure is the process's with the main window up and the
// server not yet opened (after that first open); per child counts the live
// and the peak memory after the open over it. Then the node is refreshed
// twice as F5 does it (the menu's Refresh: the children dropped and read
// anew) and once keeping its children (its values read again), collapsed
// and the window closed; what the process holds then is printed as a
// percent of the idle figure, 200 ms after the last node was freed and once
// the memory trim that runs on a thread of its own has ended. The close is timed too: from the window's
// close until every node of its tree was freed, with the longest hold of
// the loop meanwhile and its processor time. The summary's stall is the longest of the
// open's and the refreshes'; each is also printed on its own, with its
// median over the rounds and how many holds passed 100 ms. Beside each
// longest hold, the processor time the window's thread spent in it: a hold
// much longer than its processor time waited for the machine (a loaded
// one), not for the program's work.
//
//   xvfb-run -a bench_browse_window [rounds] [children...]
//
// Each size gets a server built for it (SlapdServer::Bench), removed after it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "bench/BenchWindow.h"
#include "bench/BenchSupport.h"
#include "bench/PlainSearchTime.h"
#include "jobs/CLDAPThread.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/RemovedNodes.h"
#include "model/profiles/CServerProfile.h"
#include "platform/BrokenPipe.h"
#include "platform/FreedMemory.h"
#include "platform/ResourceLibrary.h"
#include "platform/SettingsStore.h"
#include "tests/support/ChildrenDirectory.h"
#include "tests/support/SlapdServer.h"
#include "ids/CommandIds.h"
#include "tests/support/gui/ProgramSession.h"
#include "ui/CArbMainFrame.h"
#include "widgets/WxCommandIds.h"
#include "ui/CArbListView.h"
#include "ui/CArbTreeView.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Millis;

// The processor time of the calling thread (the window's), in ms.
double ThreadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}
const char* const kBase = testsupport::kChildrenBase;

struct Round {
    double firstRow = 0;     // click to the first row shown in the list
    double shown = 0;        // click to the last row shown in the list
    double total = 0;        // click to the end of the work (threads gone, node idle)
    double longestStall = 0; // the timer's longest gap beyond its period
    double stallAt = 0;      // when that gap ended, from the click
    double refreshStall = 0; // the longest gap during the F5 refreshes
    double keepStall = 0;    // the longest gap during the refresh that keeps the children
    double stallCpu = 0;     // the window thread's processor time in the longest gap
    double refreshStallCpu = 0;
    double keepStallCpu = 0;
    double close = 0;         // the window's close to the last node freed
    double closeStall = 0;    // the longest gap meanwhile
    double closeStallCpu = 0; // and the window thread's processor time in it
    int longHolds = 0;        // gaps over 100 ms during the open
    int refreshLongHolds = 0; // and during the refreshes
    size_t rows = 0;
    size_t idle = 0;    // resident before the click
    size_t live = 0;    // resident after the open
    size_t peak = 0;    // highest resident during the open
    size_t closed = 0;  // resident after the refreshes and the window closed
    size_t trimmed = 0; // and once the memory trim on its own thread ended
};

// An action on the event loop (the click, a refresh), then the loop until the
// work is over. The timer measures the stalls; the progress is checked
// whenever the loop goes idle (and on each tick), so the figures do not wait
// for the timer's period.
class WindowRound : public wxTimer {
public:
    WindowRound(CArbMainFrame& frame, platform::TreeItem server, size_t children, std::function<void()> action)
        : m_frame(frame), m_server(server), m_children(children), m_action(std::move(action))
    {
    }

    Round Run()
    {
        m_last = Clock::now();
        m_lastCpu = ThreadCpuMillis();
        Start(10);
        auto idle = [this](wxIdleEvent& event) {
            event.Skip();
            Check();
        };
        wxTheApp->Bind(wxEVT_IDLE, idle);
        wxTheApp->CallAfter([this] {
            m_start = Clock::now();
            m_action();
            Check();
        });
        // A refresh may be over between two looks: the emptied list is
        // told by the control itself.
        auto emptied = [this](wxListEvent& event) {
            event.Skip();
            m_emptied = true;
        };
        CArbListView* list = m_frame.GetListView();
        if (list)
            list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, emptied);
        m_loop.Run();
        if (list)
            list->Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, emptied);
        wxTheApp->Unbind(wxEVT_IDLE, idle);
        Stop();
        return m_round;
    }

    void Notify() override
    {
        const Clock::time_point now = Clock::now();
        const double gap = Millis(now - m_last) - 10.0;
        const double cpu = ThreadCpuMillis();
        const double gapCpu = cpu - m_lastCpu;
        m_last = now;
        m_lastCpu = cpu;
        if (m_start == Clock::time_point() || m_finished)
            return;
        if (gap > 100.0)
            ++m_round.longHolds;
        if (gap > m_round.longestStall) {
            m_round.longestStall = gap;
            m_round.stallCpu = gapCpu;
            m_round.stallAt = Millis(now - m_start);
        }
        Check();
    }

private:
    void Check()
    {
        if (m_start == Clock::time_point() || m_finished)
            return;
        const Clock::time_point now = Clock::now();
        CArbListView* list = m_frame.GetListView();
        auto* node = static_cast<CDataObject*>(m_frame.GetTreeView()->GetPort().GetItemData(m_server));
        const bool working = GetRunningThreadCount() != 0 || !node || node->IsBusy();
        m_round.rows = list ? static_cast<size_t>(list->GetItemCount()) : 0;
        // The work empties the list first: the rows count once they came again.
        m_emptied = m_emptied || m_round.rows < m_children;
        if (m_round.firstRow == 0 && m_emptied && m_round.rows > 0) {
            list->Update();
            m_round.firstRow = Millis(Clock::now() - m_start);
        }
        if (m_round.shown == 0 && m_emptied && m_round.rows >= m_children) {
            // Shown: painted before the time is taken.
            list->Update();
            m_round.shown = Millis(Clock::now() - m_start);
        }
        if (m_round.shown > 0 && !working) {
            m_round.total = Millis(Clock::now() - m_start);
            m_finished = true;
            m_loop.Exit();
        } else if (Millis(now - m_start) > 600000) {
            std::fprintf(stderr, "gave up after 10 minutes with %zu rows\n", m_round.rows);
            m_finished = true;
            m_loop.Exit();
        }
    }

    CArbMainFrame& m_frame;
    platform::TreeItem m_server;
    size_t m_children;
    std::function<void()> m_action;
    wxGUIEventLoop m_loop;
    Clock::time_point m_start{};
    Clock::time_point m_last{};
    double m_lastCpu = 0;
    bool m_finished = false;
    bool m_emptied = false;
    Round m_round;
};

// The window's close, and the loop on until the nodes of its tree are freed
// (at least the children of the round's node), timed as WindowRound does.
class CloseRound : public wxTimer {
public:
    CloseRound(uitest::ProgramSession& session, size_t children) : m_session(session), m_children(children) {}

    void Run(Round& round)
    {
        m_freedBefore = CountFreedTakenNodes();
        m_last = Clock::now();
        m_lastCpu = ThreadCpuMillis();
        Start(10);
        wxTheApp->CallAfter([this] {
            m_start = Clock::now();
            m_session.CloseFrame();
        });
        m_loop.Run();
        Stop();
        round.close = Millis(m_end - m_start);
        round.closeStall = m_longest;
        round.closeStallCpu = m_longestCpu;
    }

    void Notify() override
    {
        const Clock::time_point now = Clock::now();
        const double gap = Millis(now - m_last) - 10.0;
        const double cpu = ThreadCpuMillis();
        if (m_start != Clock::time_point() && gap > m_longest) {
            m_longest = gap;
            m_longestCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
        if (m_start == Clock::time_point() || m_session.Frame())
            return;
        const bool freed = CountFreedTakenNodes() - m_freedBefore >= m_children && !AreTakenNodesWaiting();
        if (freed || Millis(now - m_start) > 600000) {
            if (!freed)
                std::fprintf(stderr, "gave up on the close after 10 minutes\n");
            m_end = now;
            m_loop.Exit();
        }
    }

private:
    uitest::ProgramSession& m_session;
    size_t m_children;
    size_t m_freedBefore = 0;
    wxGUIEventLoop m_loop;
    Clock::time_point m_start{};
    Clock::time_point m_end{};
    Clock::time_point m_last{};
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
};

// The server node of the profile with that port and base (the bench saves
// one per server and base).
platform::TreeItem FindServer(CArbTreeView& view, int port, const char* base)
{
    platform::TreePort& tree = view.GetPort();
    platform::TreeItem root = tree.GetChildItem(platform::kTreeRoot);
    for (platform::TreeItem item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item))
        if (auto* server = dynamic_cast<CServerObject*>(static_cast<CDataObject*>(tree.GetItemData(item))))
            if (server->GetPort() == port && server->GetDN().GetText() == base)
                return item;
    return platform::TreeItem();
}

CDataObject* NodeOf(CArbTreeView& view, platform::TreeItem item)
{
    return static_cast<CDataObject*>(view.GetPort().GetItemData(item));
}

Round OpenInWindow(uitest::ProgramSession& session, int port, const char* base, size_t children)
{
    CArbMainFrame* frame = session.OpenFrame();
    if (!frame)
        throw std::runtime_error("no main window");
    CArbTreeView& view = *frame->GetTreeView();
    const platform::TreeItem server = FindServer(view, port, base);
    if (!server)
        throw std::runtime_error("no server in the tree");
    uitest::RunFor(200);
    const size_t idle = bench::ResidentBytes();
    bench::ResetPeakResident();
    WindowRound round(*frame, server, children, [&view, server] { view.ClickItem(server, false); });
    Round result = round.Run();
    if (result.rows < children)
        throw std::runtime_error("the open showed " + std::to_string(result.rows) + " rows");
    result.idle = idle;
    result.live = bench::ResidentBytes();
    result.peak = bench::PeakResidentBytes();
    for (int i = 0; i < 3; ++i) {
        const bool f5 = i < 2;
        WindowRound refresh(*frame, server, children, [frame, &view, server, f5] {
            if (f5) {
                // What the F5 key sends.
                wxCommandEvent event(wxEVT_MENU, ui::WxId(ids::kCmdRefresh));
                frame->GetEventHandler()->ProcessEvent(event);
            } else if (CDataObject* node = NodeOf(view, server)) {
                node->Refresh(RefreshArg::KeepExpanded);
            }
        });
        const Round r = refresh.Run();
        double& stall = f5 ? result.refreshStall : result.keepStall;
        if (r.longestStall > stall)
            (f5 ? result.refreshStallCpu : result.keepStallCpu) = r.stallCpu;
        stall = std::max(stall, r.longestStall);
        result.refreshLongHolds += r.longHolds;
        if (r.rows < children)
            throw std::runtime_error("the refresh showed " + std::to_string(r.rows) + " rows");
    }
    view.GetPort().Expand(server, platform::TreeExpand::Collapse);
    uitest::RunFor(100);
    // What the refreshes dropped is gone before the close is timed.
    uitest::RunUntil([] { return !AreTakenNodesWaiting(); }, 600000);
    CloseRound(session, children).Run(result);
    uitest::RunFor(200);
    result.closed = bench::ResidentBytes();
    platform::EndFreedMemoryRelease();
    result.trimmed = bench::ResidentBytes();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    platform::IgnoreBrokenPipe();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<size_t> sizes = bench::SizesFrom(argc, argv, 2);

    char home[] = "/tmp/arbbench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("ARBOLITE_HOME", home, 1);
    platform::ResetUserRoot();
    platform::SetMachineRootFile(std::string(home) + "/machine.db");

    int status = 0;
    {
        wxApp::SetInstance(new wxApp);
        wxInitializer toolkit(argc, argv);
        if (!toolkit.IsOk()) {
            std::fprintf(stderr, "no display (run under xvfb-run)\n");
            return 2;
        }
        std::vector<bench::SizeLine> lines;
        try {
            if (!platform::ResourceLibrary::Current().LoadDefault())
                throw std::runtime_error("no resource library");
            for (size_t children : sizes) {
                std::unique_ptr<testsupport::SlapdServer> server =
                    testsupport::SlapdServer::Bench(testsupport::ChildrenLdif(children));
                std::unique_ptr<uitest::ProgramSession> session = std::make_unique<uitest::ProgramSession>();
                // The parent entry first (one child): the host's schema, once per server.
                bench::SaveBenchProfile(server->Port(), "o=bench");
                OpenInWindow(*session, server->Port(), "o=bench", 1);
                bench::SaveBenchProfile(server->Port(), kBase);
                bench::TimePlainOneLevelSearch(server->Port(), kBase, children);
                std::vector<double> first, shown, total, stall, refreshStall, keepStall, plain, perChild, peakPerChild,
                    closed, trimmed, closeTime, closeStall;
                int longHolds = 0;
                int refreshLongHolds = 0;
                size_t idle = 0;
                for (int i = 0; i < rounds; ++i) {
                    Round r = OpenInWindow(*session, server->Port(), kBase, children);
                    if (i == 0)
                        idle = r.idle;
                    plain.push_back(bench::TimePlainOneLevelSearch(server->Port(), kBase, children));
                    std::printf(
                        "size %zu round %d: first row shown %7.1f ms, last row shown %7.1f ms, work over %7.1f ms, "
                        "plain %7.1f ms, %zu rows, longest stall %6.1f ms (%.0f ms after the click, %.1f ms processor), in "
                        "the F5 refreshes %6.1f ms (%.1f ms processor), in the refresh keeping the children %6.1f ms "
                        "(%.1f ms processor), the close to the last node freed %7.1f ms, its longest hold %6.1f ms (%.1f ms "
                        "processor), holds over 100 ms %d and %d, "
                        "idle %.1f MB, live %.1f MB, peak %.1f MB, after close %.1f MB, after the trim %.1f MB\n",
                        children, i + 1, r.firstRow, r.shown, r.total, plain.back(), r.rows, r.longestStall, r.stallAt,
                        r.stallCpu, r.refreshStall, r.refreshStallCpu, r.keepStall, r.keepStallCpu, r.close,
                        r.closeStall, r.closeStallCpu, r.longHolds, r.refreshLongHolds, r.idle / 1e6, r.live / 1e6,
                        r.peak / 1e6, r.closed / 1e6, r.trimmed / 1e6);
                    std::fflush(stdout);
                    first.push_back(r.firstRow);
                    shown.push_back(r.shown);
                    total.push_back(r.total);
                    stall.push_back(r.longestStall);
                    refreshStall.push_back(r.refreshStall);
                    keepStall.push_back(r.keepStall);
                    closeTime.push_back(r.close);
                    closeStall.push_back(r.closeStall);
                    longHolds += r.longHolds;
                    refreshLongHolds += r.refreshLongHolds;
                    perChild.push_back((double(r.live) - double(idle)) / double(children));
                    peakPerChild.push_back((double(r.peak) - double(idle)) / double(children));
                    closed.push_back(100.0 * double(r.closed) / double(idle));
                    trimmed.push_back(100.0 * double(r.trimmed) / double(idle));
                }
                const double w = Median(shown);
                const double t = Median(total);
                const double p = Median(plain);
                const double openStall = *std::max_element(stall.begin(), stall.end());
                const double refreshes = std::max(*std::max_element(refreshStall.begin(), refreshStall.end()),
                                                  *std::max_element(keepStall.begin(), keepStall.end()));
                const double s = std::max(openStall, refreshes);
                std::printf("children: %zu, rounds: %d, load average: %.2f\n", children, rounds, bench::LoadAverage());
                std::printf("click to the first row shown:     %8.1f ms median (goal: under 100)\n", Median(first));
                std::printf("click to the last row shown:      %8.1f ms median\n", w);
                std::printf("click to the work over:           %8.1f ms median\n", t);
                std::printf("plain libldap one-level search:   %8.1f ms median\n", p);
                std::printf("ratio last row shown / plain:     %8.2f\n", w / p);
                std::printf("ratio work over / plain:          %8.2f\n", t / p);
                std::printf("longest event-loop stall:         %8.1f ms (goal: at most 100; the open's %.1f ms, the "
                            "refreshes' %.1f ms)\n",
                            s, openStall, refreshes);
                std::printf("longest hold, median of the rounds: %8.1f ms the open, %.1f ms F5, %.1f ms keeping the "
                            "children\n",
                            Median(stall), Median(refreshStall), Median(keepStall));
                std::printf("longest hold, most of the rounds:   %8.1f ms the open, %.1f ms F5, %.1f ms keeping the "
                            "children\n",
                            openStall, *std::max_element(refreshStall.begin(), refreshStall.end()),
                            *std::max_element(keepStall.begin(), keepStall.end()));
                std::printf("the close to the last node freed:  %8.1f ms median, longest hold %.1f ms (most of the "
                            "rounds %.1f ms)\n",
                            Median(closeTime), Median(closeStall),
                            *std::max_element(closeStall.begin(), closeStall.end()));
                std::printf("holds over 100 ms, all the rounds:  %5d in the opens, %d in the refreshes\n", longHolds,
                            refreshLongHolds);
                std::printf("memory per child over idle:       %8.0f bytes live, %.0f bytes at peak (idle %.1f MB)\n",
                            Median(perChild), Median(peakPerChild), idle / 1e6);
                std::printf("after refreshes and the close:    %8.0f%% of idle (the last round), %.0f%% once the trim "
                            "on its own thread ended\n",
                            closed.back(), trimmed.back());
                std::fflush(stdout);
                lines.push_back(bench::SizeLine{children, w / p, s, Median(perChild), closed.back()});
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_browse_window: %s\n", e.what());
            status = 1;
        }
        std::printf("load average: %.2f\n", bench::LoadAverage());
        bench::PrintSizeLines(lines);
    }
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return status;
}

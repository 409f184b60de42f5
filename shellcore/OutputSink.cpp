/*
 * Delivers log lines to the output list by posting them. Lines that arrive before the list is
 * ready, or that fail to post, are kept in a queue. The queue is shared by the sink, which runs
 * under the log lock, and by the functions here, which take that lock themselves, so lines keep
 * their order.
 */
#include "shellcore/OutputSink.h"

#include <deque>
#include <memory>

#include "base/LogStream.h"
#include "platform/Dispatcher.h"

namespace {

// Touched only inside the log lock.
std::deque<std::wstring>& Queue()
{
    // Made on first use and kept for the life of the process.
    static std::deque<std::wstring> queue;
    return queue;
}

bool PostLine(platform::ReceiverId list, const std::wstring& line)
{
    return platform::Post(list, platform::WM_OUTPUT_LINE, 0, 0, platform::MakeValuePayload(line));
}

// The output list when it can take lines, else kNoReceiver.
platform::ReceiverId ReadyList()
{
    platform::ReceiverId list = platform::GetAppWindow(platform::AppWindow::OutputList);
    std::shared_ptr<platform::Dispatcher> dispatcher = platform::GetDispatcher();
    // The list must be known and registered with the dispatcher; until then, lines wait in the
    // queue.
    if (list == platform::kNoReceiver || !dispatcher || !dispatcher->IsRegistered(list))
        return platform::kNoReceiver;
    return list;
}

// The queue posted oldest first; false when a line could not be (it and
// the ones after it stay).
bool PostQueue(platform::ReceiverId list)
{
    std::deque<std::wstring>& queue = Queue();
    while (!queue.empty()) {
        if (!PostLine(list, queue.front()))
            return false;
        queue.pop_front();
    }
    return true;
}

} // namespace

void OutputWindowSink(const wchar_t* line)
{
    std::wstring text(line ? line : L"");
    const platform::ReceiverId list = ReadyList();
    // Waiting lines go first. If the list is not ready or any post fails, this line joins the
    // queue behind the lines still there, so order holds.
    if (list == platform::kNoReceiver || !PostQueue(list) || !PostLine(list, text))
        Queue().push_back(std::move(text));
}

void FlushQueuedOutputLines()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    const platform::ReceiverId list = ReadyList();
    if (list != platform::kNoReceiver)
        PostQueue(list);
}

void AddOutputSink()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    g_logStreamBuf.AddSink(OutputWindowSink);
}

void RemoveOutputSink()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    g_logStreamBuf.RemoveSink(OutputWindowSink);
}

std::vector<std::wstring> GetQueuedOutputLines()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    return std::vector<std::wstring>(Queue().begin(), Queue().end());
}

void ClearQueuedOutputLines()
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    Queue().clear();
}

/*
 * Keeps registered receivers, a single queue of posted messages and sent functions, and
 * per-receiver counts of deliveries in progress, all under one mutex. Workers call Post or
 * RunAndWait, which append to the queue and then call OnQueued; the derived dispatcher's UI thread
 * takes items with TakeNext and hands each to Deliver. Unregister and CloseQueue remove queued
 * items, but free their payloads and wake waiting senders only after the lock is released. A timer
 * expiry is checked against the derived class's timer table at delivery, so an expiry of a timer
 * reset or killed since is skipped.
 */
#include "platform/QueuedDispatcher.h"

namespace platform {

// A sent function and its fate. The sender waits on it; whoever takes the
// item off the queue decides: delivery runs it, closing drops it.
struct QueuedDispatcher::SendState {
    enum class Fate { Queued, Done, Dropped };
    std::function<void()> task;
    std::mutex mutex;
    std::condition_variable cv;
    Fate fate = Fate::Queued;

    // The fate is set under the state's own mutex so the sender's wait predicate cannot miss it;
    // notifying after unlocking lets the woken sender take that mutex at once.
    void Settle(Fate f)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            fate = f;
        }
        cv.notify_all();
    }
};

QueuedDispatcher::QueuedDispatcher() : m_uiThread(std::this_thread::get_id()) {}

void QueuedDispatcher::Drop(std::deque<Item>& items)
{
    // Sent functions are not run here; their senders wake and throw DispatcherClosed.
    for (Item& item : items)
        if (item.send)
            item.send->Settle(SendState::Fate::Dropped);
    items.clear(); // frees the payloads
}

ReceiverId QueuedDispatcher::Register(MessageReceiver& receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids start at 1 and only grow, so one id is not handed out again while the counter runs.
    ReceiverId id = m_nextReceiver++;
    m_receivers[id] = &receiver;
    return id;
}

void QueuedDispatcher::Unregister(ReceiverId id)
{
    std::deque<Item> dropped;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_receivers.erase(id);
        ForgetTimersOf(id);
        std::deque<Item> kept;
        for (Item& item : m_queue)
            (item.to == id && !item.send ? dropped : kept).push_back(std::move(item));
        m_queue.swap(kept);
        // On the UI thread the delivery in progress is our own caller.
        if (!IsUiThread())
            m_deliveryCv.wait(lock, [&] { return m_delivering.count(id) == 0; });
    }
    // Payloads are destroyed only after m_mutex is released.
    Drop(dropped);
}

bool QueuedDispatcher::IsRegistered(ReceiverId id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receivers.count(id) != 0;
}

bool QueuedDispatcher::Post(ReceiverId to, MessageId id, uintptr_t wParam, intptr_t lParam,
                            std::unique_ptr<MessagePayload> payload)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed || m_receivers.count(to) == 0)
            return false; // the payload dies on the way out, after the lock
        Item item;
        item.to = to;
        item.id = id;
        item.wParam = wParam;
        item.lParam = lParam;
        item.payload = std::move(payload);
        m_queue.push_back(std::move(item));
    }
    // Called after the lock is released, as the header requires.
    OnQueued();
    return true;
}

bool QueuedDispatcher::IsUiThread() const
{
    return std::this_thread::get_id() == m_uiThread;
}

bool QueuedDispatcher::TakeNext(Item& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    item = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void QueuedDispatcher::Deliver(Item& item)
{
    if (item.send) {
        // The guard settles the state as Done even when the task throws, so the sender is never
        // left waiting; the exception still reaches the caller of Deliver.
        struct Settle {
            SendState& s;
            ~Settle() { s.Settle(SendState::Fate::Done); }
        } settle{*item.send};
        item.send->task();
        return;
    }
    MessageReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto r = m_receivers.find(item.to);
        if (r == m_receivers.end())
            return; // the item, payload and all, is freed by the caller
        // A timer expiry carries the timer id in wParam and the serial of its setting; once the
        // timer is reset or killed the serial no longer matches and the expiry is skipped.
        if (item.timerSerial != 0 &&
            !IsCurrentTimer(TimerKey(item.to, static_cast<uint32_t>(item.wParam)), item.timerSerial))
            return;
        receiver = r->second;
        // Counted before the lock is released, so an Unregister on a worker from now on waits for
        // this handler.
        ++m_delivering[item.to];
    }
    // EndDelivery runs even when OnMessage throws, so a waiting Unregister is always released.
    struct End {
        QueuedDispatcher& d;
        ReceiverId to;
        ~End() { d.EndDelivery(to); }
    } end{*this, item.to};
    receiver->OnMessage(item.id, item.wParam, item.lParam, std::move(item.payload));
}

void QueuedDispatcher::EndDelivery(ReceiverId id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_delivering.find(id);
        // The entry is erased at zero because Unregister waits for count(id) to be 0.
        if (it != m_delivering.end() && --it->second == 0)
            m_delivering.erase(it);
    }
    m_deliveryCv.notify_all();
}

void QueuedDispatcher::CloseQueue()
{
    std::deque<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock before dropping, so every later Post and RunAndWait refuses.
        m_closed = true;
        dropped.swap(m_queue);
        m_receivers.clear();
        ForgetAllTimers();
    }
    Drop(dropped);
}

void QueuedDispatcher::RunAndWait(std::function<void()> task)
{
    // On the UI thread the task runs at once; queuing it would make this thread wait on itself,
    // since it is the one that delivers.
    if (IsUiThread()) {
        task();
        return;
    }
    auto state = std::make_shared<SendState>();
    state->task = std::move(task);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            throw DispatcherClosed();
        Item item;
        item.send = state;
        m_queue.push_back(std::move(item));
    }
    OnQueued();
    std::unique_lock<std::mutex> lock(state->mutex);
    state->cv.wait(lock, [&] { return state->fate != SendState::Fate::Queued; });
    // Only CloseQueue drops a sent function, and a dropped task never ran.
    if (state->fate == SendState::Fate::Dropped)
        throw DispatcherClosed();
}

} // namespace platform

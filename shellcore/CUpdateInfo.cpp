/*
 * Downloads the update reply on a worker thread with libcurl and hands it to the owner's thread as
 * posted messages. Each received chunk arrives as WM_UPDATE_DATA and is appended in OnData;
 * WM_UPDATE_DONE joins the worker and finishes the check through OnComplete. The object and its
 * worker share only a Job, held by both through a shared pointer, whose cancel flag and multi
 * handle let Cancel stop a transfer from outside. StartCheck comes before any message, and OnEnd
 * comes last on every path and may delete the object.
 */
#include "shellcore/CUpdateInfo.h"

#include <atomic>
#include <curl/curl.h>

#include "platform/Messages.h"
#include "shellcore/AppVersion.h"
#include "shellcore/GlobalServices.h"
#include "shellcore/InternetSession.h"

// Shared by the object and the worker; the multi handle is cleaned up when the last holder lets
// go.
struct CUpdateInfo::Job {
    std::atomic<bool> cancel{false};
    CURLM* multi = nullptr;
    ~Job()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }
};

namespace {

struct Transfer {
    platform::ReceiverId receiver;
    size_t maxBytes;
    size_t total = 0;
};

size_t OnReceived(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    // libcurl hands over size * count bytes; returning any other count, as the 0 below does, makes
    // it abort the transfer with a write error.
    const size_t bytes = size * count;
    transfer->total += bytes;
    // A reply this large is no reply of ours: stop reading.
    if (transfer->total > transfer->maxBytes)
        return 0;
    // Each chunk is copied into a payload of its own, because libcurl's buffer holds the data only
    // during this call.
    platform::Post(transfer->receiver, platform::WM_UPDATE_DATA, 0, 0,
                   platform::MakeValuePayload(std::string(data, bytes)));
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

bool Download(CURLM* multi, const std::atomic<bool>& cancel, const std::string& url, const std::string& agent,
              const std::string& proxy, long connectSeconds, long totalSeconds, Transfer& transfer)
{
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return false;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only http and https are allowed for this transfer.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    if (!proxy.empty())
        curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An HTTP status of 400 or above counts as a failed transfer instead of delivering the error
    // page as data.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, totalSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnReceived);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    if (curl_multi_add_handle(multi, h) != CURLM_OK)
        return false;
    int running = 1;
    // Each wait lasts at most 1000 ms, so a cancel is seen within about a second even without a
    // wakeup; Cancel's curl_multi_wakeup ends the wait sooner.
    while (!cancel) {
        if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0)
            break;
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The result stays ABORTED_BY_CALLBACK when no done message for this handle is read, as after
    // a cancel, so the download counts as failed.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            result = message->data.result;
    curl_multi_remove_handle(multi, h);
    // Once the cancel flag is set, the download fails even if the transfer itself finished.
    return !cancel && result == CURLE_OK;
}

} // namespace

CUpdateInfo::CUpdateInfo(const CInternetSession* session) : m_session(session) {}

CUpdateInfo::~CUpdateInfo()
{
    m_registration.Reset();
    Cancel();
    StopWorker();
}

uint32_t CUpdateInfo::GetRunningBuild() const
{
    // A running build of 0 means the program's own build number.
    return m_runningBuild ? m_runningBuild : GetBuildNumber();
}

bool CUpdateInfo::StartCheck()
{
    if (IsRunning())
        return false;
    m_received.clear();
    m_downloadFailed = false;
    m_cancelled = false;
    m_reply = UpdateReply();
    OnStart();

    const std::string url = BuildUpdateUrl(GetRunningBuild(), GetInstallationId());
    const CInternetSession* session = m_session ? m_session : GetInternetSession();
    const std::string proxy = session ? session->GetDownloadProxy() : std::string();
    auto job = std::make_shared<Job>();
    job->multi = curl_multi_init();
    if (!m_registration.Id())
        m_registration = platform::ReceiverRegistration(*this);
    RecordUpdateCheckTime(std::time(nullptr));
    // The registration is made once and then reused. Without it or without a multi handle no
    // worker starts, but the check time has been recorded either way.
    if (!job->multi || !m_registration.Id()) {
        // OnEnd may delete this object: nothing may follow it.
        OnFailed();
        OnEnd();
        return false;
    }
    m_job = job;
    // The worker captures copies of the URL, proxy, limits and receiver plus the shared Job, and
    // never this.
    const Limits limits = m_limits;
    const platform::ReceiverId receiver = m_registration.Id();
    m_worker = std::thread([job, url, proxy, limits, receiver] {
        Transfer transfer{receiver, limits.maxBytes};
        bool ok = Download(job->multi, job->cancel, url, kInternetUserAgent, proxy, limits.connectSeconds,
                           limits.totalSeconds, transfer);
        // Posted after the last chunk, so the owner receives all the data before the end; wParam
        // is 1 on success.
        platform::Post(receiver, platform::WM_UPDATE_DONE, ok ? 1 : 0, 0);
    });
    return true;
}

void CUpdateInfo::Cancel()
{
    if (m_job) {
        // The flag stops the worker's loop and the wakeup interrupts its poll; m_cancelled keeps
        // OnComplete from reporting a result that may still arrive.
        m_job->cancel = true;
        curl_multi_wakeup(m_job->multi);
    }
    m_cancelled = true;
}

void CUpdateInfo::StopWorker()
{
    if (m_worker.joinable())
        m_worker.join();
    m_job.reset();
}

void CUpdateInfo::OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t,
                            std::unique_ptr<platform::MessagePayload> payload)
{
    if (id == platform::WM_UPDATE_DATA) {
        if (const std::string* bytes = platform::PayloadValue<std::string>(payload))
            if (!bytes->empty())
                OnData(bytes->data(), bytes->size());
    } else if (id == platform::WM_UPDATE_DONE) {
        // The worker posts this last and ends right after.
        StopWorker();
        // A wParam of 0 is the worker's report of a failed download.
        m_downloadFailed = wParam == 0;
        // A null chunk marks the end for OnData, which then calls OnComplete.
        OnData(nullptr, 0);
    }
}

void CUpdateInfo::OnData(const char* data, size_t size)
{
    // Progress is reported for the end too, with a size of 0.
    OnProgress(size);
    if (data)
        m_received.append(data, size);
    else
        OnComplete();
}

void CUpdateInfo::OnComplete()
{
    StopWorker();
    if (!m_cancelled) {
        // An empty reply, or one ParseUpdateReply rejects, fails like a failed download. A build
        // is newer only when its number is larger: running 120 and a reply of 121 gives
        // OnResult(true), while equal builds give false.
        if (m_downloadFailed || m_received.empty() || !ParseUpdateReply(m_received, m_reply))
            OnFailed();
        else
            OnResult(GetRunningBuild() < static_cast<uint32_t>(m_reply.build));
    }
    // May delete this object.
    OnEnd();
}

#include <ldap.h>

#include "ldap/LDAPResultQueue.h"

#include <mutex>
#include <set>

#include "ldap/LDAPException.h"
#include "base/Utf8.h"
#include "base/LogStream.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/ReadAhead.h"

namespace arbldap {

namespace {

// Guards every next-queue link.
std::mutex g_chainLock;

// The entries a search hands out one by one before its answers are read in
// gulps: small searches and single reads never wait.
constexpr size_t kGatherAfterEntries = 32;
// The longest wait for a gulp: what a stream's last answers may wait.
constexpr std::chrono::microseconds kGatherTime{300};

std::wstring UrlsText(const LDAPUrlList& urls)
{
    std::wstring text;
    for (const LDAPUrl& url : urls) {
        if (!text.empty())
            text += L" ";
        text += Utf8ToWideString(url.GetURL());
    }
    return text;
}

// "[ERROR <code>] <text>: <urls>" for a referral that led nowhere.
void LogUnfollowed(const LDAPUrlList& urls, int code)
{
    std::lock_guard<std::recursive_mutex> lock(g_logLock);
    g_logStream << FormatLDAPError(LDAPException(code)) << L": " << UrlsText(urls);
    g_logStream.flush();
}

} // namespace

std::chrono::steady_clock::duration WaitLimit(const LDAPOperationOptions& options)
{
    if (options.GetTimeLimit() <= 0)
        return std::chrono::steady_clock::duration::max();
    return std::chrono::seconds(options.GetTimeLimit()) + GetLDAPNetworkTimeout();
}

std::chrono::steady_clock::duration BindWaitLimit(const LDAPOperationOptions& options)
{
    if (options.GetTimeLimit() <= 0)
        return GetLDAPNetworkTimeout();
    return WaitLimit(options);
}

LDAPMessagePtr WaitForLDAPMessage(LDAP* session, int msgid, const std::atomic<bool>* cancelled,
                                  std::chrono::steady_clock::duration* waitLeft, const LDAPConnection* connection,
                                  uint64_t connectionNumber)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        if (cancelled && cancelled->load())
            throw CBreakException();
        if (waitLeft && *waitLeft <= Clock::duration::zero())
            throw LDAPException(LDAP_TIMEOUT);
        auto slice = std::chrono::milliseconds(kLDAPPollMilliseconds);
        if (waitLeft && *waitLeft < slice)
            slice = std::chrono::duration_cast<std::chrono::milliseconds>(*waitLeft) + std::chrono::milliseconds(1);
        // Another reader saw it fail: nothing more comes over it.
        if (connection && connection->IsBroken(connectionNumber))
            throw LDAPException(LDAP_SERVER_DOWN);
        LDAPMessage* raw = nullptr;
        const Clock::time_point start = Clock::now();
        int rc;
        if (connection) {
            rc = connection->ReadMessage(msgid, slice, &raw, connectionNumber);
        } else {
            timeval wait{0, static_cast<suseconds_t>(slice.count() * 1000)}; // a slice is below a second
            rc = ldap_result(session, msgid, LDAP_MSG_ONE, &wait, &raw);
        }
        LDAPMessagePtr message(raw);
        if (waitLeft)
            *waitLeft -= Clock::now() - start;
        if (cancelled && cancelled->load())
            throw CBreakException();
        if (rc > 0 && message)
            return message;
        // The session's own error state is shared with the other requests on
        // it; the failed wait itself can only mean the connection is gone.
        if (rc < 0)
            throw LDAPException(LDAP_SERVER_DOWN);
        if (connection) {
            // The library forgot the request with its connection: no answer
            // can come, and the library would not wait for one.
            // The library may also go on finding a closed socket readable
            // and nothing in it, at once, for ever.
            if (connection->GetConnectionNumber() != connectionNumber || connection->ReadToTheClose())
                throw LDAPException(LDAP_SERVER_DOWN);
            // The network time-out bounds each read, time limit or not.
            if (connection->StalledMidMessage() >= GetLDAPNetworkTimeout())
                throw LDAPException(LDAP_TIMEOUT);
        }
    }
}

LDAPResultQueue::LDAPResultQueue(std::unique_ptr<LDAPRequest> request)
{
    m_stack.push_back(request.get());
    m_owned.push_back(std::move(request));
}

LDAPResultQueue::~LDAPResultQueue()
{
    // Requests dropped before their final result would keep the server
    // answering and the session storing the answers: abandon them.
    AbandonPending();
    TellDroppedReferences();
    m_owned.clear();
}

int LDAPResultQueue::AbandonPending() noexcept
{
    int failure = LDAP_SUCCESS;
    for (LDAPRequest* request : m_stack) {
        LDAPConnection* connection = request->GetConnection();
        // The library let go of the requests of a connection it closed.
        if (!connection || !request->IsConnectionOpen())
            continue;
        if (request->GetOperation() == LDAPRequest::kBind) {
            // Left waiting, the session's identity would stay unknown and
            // its connection open to a server that may never answer.
            connection->CloseTransport();
            request->Abandon();
            continue;
        }
        int rc = request->Abandon();
        if (rc != LDAP_SUCCESS && failure == LDAP_SUCCESS)
            failure = rc;
    }
    for (LDAPRequest* request : m_stack)
        request->Settle();
    m_stack.clear();
    return failure;
}

std::unique_ptr<LDAPResultQueue> LDAPResultQueue::Start(std::unique_ptr<LDAPRequest> request)
{
    request->Send();
    return std::make_unique<LDAPResultQueue>(std::move(request));
}

void LDAPResultQueue::SetNext(LDAPResultQueue* next)
{
    std::lock_guard<std::mutex> lock(g_chainLock);
    m_next = next;
}

LDAPResultQueue* LDAPResultQueue::GetNext() const
{
    std::lock_guard<std::mutex> lock(g_chainLock);
    return m_next;
}

void LDAPResultQueue::Cancel()
{
    // The whole walk under the lock: the worker that owns the queues may
    // unlink and delete one meanwhile, and does so under the same lock.
    std::lock_guard<std::mutex> lock(g_chainLock);
    std::set<LDAPResultQueue*> seen; // a chain that closes on itself ends here
    for (LDAPResultQueue* queue = this; queue && seen.insert(queue).second; queue = queue->m_next)
        queue->m_cancelled = true;
}

bool LDAPResultQueue::TakeReferralTurn()
{
    if (m_referralsFollowed >= kLDAPMostReferralsFollowed)
        return false;
    ++m_referralsFollowed;
    return true;
}

void LDAPResultQueue::TellDroppedReferences() noexcept
{
    if (m_referencesDropped == 0)
        return;
    try {
        std::lock_guard<std::recursive_mutex> lock(g_logLock);
        g_logStream << FormatLDAPError(LDAPException(kLDAPReferralLimitExceeded)) << L": " << m_referencesDropped
                    << L" more references were not followed";
        g_logStream.flush();
    } catch (...) {
        // The log is no reason to stop a request.
    }
    m_referencesDropped = 0;
}

void LDAPResultQueue::EndOnUntrustedStream(LDAPRequest& current)
{
    // An abandon would leave the connection to the server's good will: one
    // that broke the protocol may ignore it and go on sending, or fall
    // silent under the requests beside this one, which would then wait for
    // ever. Closed, every request on it ends at once, and the session's next
    // one connects again.
    if (LDAPConnection* connection = current.GetConnection())
        connection->CloseTransport();
    // Lets the library drop its hold on the connection.
    current.Abandon();
    FinishCurrent();
}

LDAPRequest* LDAPResultQueue::FinishCurrent()
{
    LDAPRequest* request = m_stack.back();
    m_stack.pop_back();
    request->Settle();
    // Its answers are all in; a referred server's connection is not needed
    // any more (following its referral, if any, has already connected on).
    if (request->IsReferred())
        request->ReleaseConnection();
    return request;
}

std::unique_ptr<LDAPRequest> LDAPResultQueue::FollowReferral(LDAPRequest& current, const LDAPResponse& response,
                                                             int& error)
{
    std::unique_ptr<LDAPRequest> next = current.FollowReferral(response, &m_cancelled);
    if (!next) {
        error = current.GetFollowError();
        return nullptr;
    }
    if (next->GetHopCount() > next->GetOptions().GetHopLimit())
        throw LDAPException(kLDAPReferralLimitExceeded);
    if (next->IsInLoop())
        throw LDAPException(kLDAPClientLoop);
    try {
        next->Send();
    } catch (const LDAPException& e) {
        // Like a server that cannot be reached: the referral itself goes back
        // to the caller.
        error = e.GetResultCode();
        return nullptr;
    }
    return next;
}


std::unique_ptr<LDAPResponse> LDAPResultQueue::GetNextResponse(LDAPConnectionPtr* connection)
{
    for (;;) {
        if (m_stack.empty())
            return nullptr;
        LDAPRequest* current = m_stack.back();
        // Taken only when it changes: a count shared with the nodes' threads
        // is not touched per entry.
        if (connection && connection->get() != current->GetConnection())
            *connection = current->GetConnectionPtr();

        LDAP* session = current->GetConnection() ? current->GetConnection()->GetSession() : nullptr;
        if (!session) {
            FinishCurrent();
            throw LDAPException(LDAP_SERVER_DOWN);
        }
        // Past a stream's first entries, a reader woken for every answer costs
        // the server a wake-up per entry, which is what paces a long search on
        // one machine: when nothing waits in the buffer, the reader waits on the
        // socket for a gulp's worth, read in one go. It costs at most a moment at
        // the stream's end, and nothing while the answers come faster. Not
        // beside another request on the session: its reader may have read
        // this one's answers in already, and the mark on the socket would
        // keep that reader from waking for a short last answer.
        if (m_entriesRead >= kGatherAfterEntries && current->GetConnection()->GetWaitingRequests() <= 1 &&
            current->GetConnection()->ReadBufferIsEmpty())
            WaitForGulp(session, kGatherTime);
        LDAPMessagePtr message;
        try {
            message = WaitForLDAPMessage(session, current->GetMessageID(), &m_cancelled, &current->GetWaitLeft(),
                                         current->GetConnection(), current->GetConnectionNumber());
        } catch (const LDAPException& e) {
            LDAPConnection* on = current->GetConnection();
            if (e.GetResultCode() != kLDAPTimeout && on->TakeResend(current->GetMessageID())) {
                // Closed under it by another request before any answer came:
                // it goes out again, on a new connection (the close marked
                // the session's connection as lost).
                current->Abandon();
                try {
                    current->Send();
                } catch (...) {
                    FinishCurrent();
                    throw;
                }
                continue;
            }
            // The connection is gone, or its server stopped answering and it
            // is closed. Forgetting the request, a bind too, lets the library
            // close the dead socket, so that the session's next request
            // connects again instead of writing to it.
            if (e.GetResultCode() == kLDAPTimeout)
                current->GetConnection()->CloseTransport();
            else
                current->GetConnection()->MarkDropped();
            // Lets the library drop its hold on the connection (nothing is
            // sent once it has let go of it, whoever learnt of that first).
            current->Abandon();
            FinishCurrent();
            throw;
        }
        if (ldap_msgtype(message.get()) == LDAP_RES_INTERMEDIATE) {
            // No request of ours asks for intermediate responses: a server
            // that sends them may send them without end, and a reader taking
            // them one by one would spin.
            message.reset();
            EndOnUntrustedStream(*current);
            throw LDAPException(LDAP_PROTOCOL_ERROR);
        }
        std::unique_ptr<LDAPResponse> response;
        try {
            const LDAPConnection* readOn = current->GetConnection();
            response = LDAPResponse::Create(readOn ? readOn->GetSession() : nullptr, message.get());
        } catch (...) {
            EndOnUntrustedStream(*current);
            throw;
        }
        message.reset();

        const bool chase = current->GetOptions().GetChaseReferrals();
        const int type = response->GetMessageType();
        if (type == kLDAPSearchEntry) {
            // A server that ignores the size limit asked for is not read on:
            // the search ends as if it had kept to it.
            const int sizeLimit = m_owned.front()->GetOptions().GetSizeLimit();
            if (sizeLimit > 0 && m_entriesRead >= static_cast<size_t>(sizeLimit)) {
                LDAPConnectionPtr readOn = current->GetConnectionPtr();
                const uint64_t number = current->GetConnectionNumber();
                AbandonPending();
                // A server that ignored the limit may ignore the abandon as
                // well and go on sending, and whatever waits behind it would
                // wait for ever: the session's next request starts on a new
                // connection, and the reads that wait with nothing of their
                // answer read yet go out again there. Only a request that has
                // part of its answer keeps this connection open.
                if (readOn)
                    readOn->CloseUnlessAnswersWait(number);
                return std::make_unique<LDAPResultResponse>(kLDAPSearchResult, kLDAPSizeLimitExceeded, std::string(),
                                                            std::string(), LDAPUrlList());
            }
            ++m_entriesRead;
            return response;
        }

        if (type == kLDAPSearchReference) {
            if (!chase)
                return response;
            if (!TakeReferralTurn()) {
                ++m_referencesDropped;
                continue;
            }
            // The search that met the reference stays below the new one.
            int error = 0;
            std::unique_ptr<LDAPRequest> next = FollowReferral(*current, *response, error);
            if (!next) {
                auto& reference = static_cast<LDAPReferenceResponse&>(*response);
                reference.SetFollowError(error);
                LogUnfollowed(reference.GetURLs(), error);
                return response;
            }
            m_stack.push_back(next.get());
            m_owned.push_back(std::move(next));
            continue;
        }

        // The final result of the current request.
        auto& result = static_cast<LDAPResultResponse&>(*response);
        if (current->GetOperation() == LDAPRequest::kBind) {
            auto& bind = static_cast<LDAPBindRequest&>(*current);
            current->GetConnection()->OnBindResult(bind.GetDN(), bind.GetPassword(), result.GetResultCode());
        }
        if (result.GetResultCode() == kLDAPReferral && chase && TakeReferralTurn()) {
            std::unique_ptr<LDAPRequest> next;
            int error = 0;
            try {
                next = FollowReferral(*current, *response, error);
            } catch (...) {
                FinishCurrent();
                throw;
            }
            if (next) {
                // The referred request takes the place of the current one.
                FinishCurrent();
                m_stack.push_back(next.get());
                m_owned.push_back(std::move(next));
                continue;
            }
        }
        LDAPRequest* finished = FinishCurrent();
        if (finished->IsReferred() && !m_stack.empty()) {
            // Only the first server's final result ends the search; a
            // continued search that failed is reported where it stood.
            if (result.GetResultCode() == LDAP_SUCCESS)
                continue;
            LogUnfollowed(finished->GetOrigin(), result.GetResultCode());
            return std::make_unique<LDAPReferenceResponse>(finished->GetOrigin(), result.GetResultCode());
        }
        if (m_stack.empty())
            TellDroppedReferences();
        return response;
    }
}

void LDAPResultQueue::AbandonAll()
{
    int failure = AbandonPending();
    // Referred connections go with their requests.
    m_owned.clear();
    if (failure != LDAP_SUCCESS)
        throw LDAPException(failure);
}

} // namespace arbldap

// The search dialog's worker against the real test servers: the rows it
// hands over hold exactly the entries a plain libldap search finds, in the
// columns asked for; failures come as one error unless the user stopped;
// a stop ends a search the server never answers; the end comes last, once,
// after the connection's reference has gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "dialogcore/search/CSearchDlgThread.h"
#include "jobs/CLDAPThread.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/PlainLdapSearch.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/TempHome.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the dialog: takes the rows from the sink when told.
class RecordingDialog : public platform::MessageReceiver {
public:
    // Called as the manual dispatcher delivers queued messages to this receiver on the test's own
    // thread.
    void OnMessage(platform::MessageId id, uintptr_t, intptr_t,
                   std::unique_ptr<platform::MessagePayload> payload) override
    {
        // The end must be the last message, so anything after WM_WORKER_ENDED fails here.
        EXPECT_FALSE(ended) << "a message after the end";
        // A rows message carries no rows itself. It only tells the dialog to take what waits in
        // the shared sink, so each such message must find at least one row there.
        if (id == WM_SEARCH_ROWS) {
            ++rowMessages;
            std::vector<SearchRow> taken = sink->Take();
            EXPECT_FALSE(taken.empty());
            for (SearchRow& row : taken)
                rows.push_back(std::move(row));
        } else if (id == WM_SEARCH_ERROR) {
            // The error text comes as a wstring payload; a message without one adds nothing to
            // errors.
            if (auto* text = platform::PayloadValue<std::wstring>(payload))
                errors.push_back(*text);
        } else if (id == platform::WM_WORKER_ENDED) {
            ended = true;
        }
    }

    // Shared between this dialog and the worker it is given to; the last test checks it is freed
    // once both sides let go.
    std::shared_ptr<SearchRowSink> sink = std::make_shared<SearchRowSink>();
    std::vector<SearchRow> rows;
    std::vector<std::wstring> errors;
    int rowMessages = 0;
    bool ended = false;
};

// Reads DNs only: the attribute list {"1.1"} asks libldap for no attributes. The multiset makes a
// DN found twice count twice, so duplicate rows would fail the comparison.
std::multiset<std::string> PlainDNs(const std::string& base, int scope, const std::string& filter)
{
    std::multiset<std::string> dns;
    for (const testsupport::PlainEntry& entry :
         testsupport::PlainLdapSearch(live::MainServer().Port(), base, scope, filter, {"1.1"}))
        dns.insert(entry.dn);
    return dns;
}

// TearDown waits up to 10 s for every worker thread before the temporary home is removed.
class SearchDlgThreadTest : public testsupport::TempHomeTest {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(WaitForAllThreads(10s));
        TempHomeTest::TearDown();
    }

    // Each worker gets its own new connection to the main server, the request, the receiver id and
    // the dialog's sink. The pointer is returned so a caller can Stop it.
    std::shared_ptr<CSearchDlgThread> Start(RecordingDialog& dialog, platform::ReceiverId id, SearchRequest request)
    {
        auto worker = std::make_shared<CSearchDlgThread>(live::Open(live::MainServer().Port()), std::move(request), id,
                                                         dialog.sink);
        EXPECT_TRUE(worker->CreateThread());
        return worker;
    }

    // Runs one search to its end.
    void Run(RecordingDialog& dialog, SearchRequest request)
    {
        platform::ReceiverRegistration registration(dialog);
        // The test drops its own reference to the worker at once; the search must still run and
        // end.
        Start(dialog, registration.Id(), std::move(request)).reset();
        // Pumps for up to 60000 ms until the end message arrives. The extra Pump then delivers
        // anything posted after it, so OnMessage's end check can see it.
        EXPECT_TRUE(m_dispatcher->PumpUntil([&] { return dialog.ended; }, 60000)) << "no end message";
        m_dispatcher->Pump();
    }

    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    // Members are built in declaration order, so the dispatcher exists before this scope installs
    // it for the test.
    platform::DispatcherScope m_scope{m_dispatcher};
};

// notPrintableText is what a cell shows for a value that is not text, as "<bytes>" does for
// jpegPhoto below.
SearchRequest Request(const std::wstring& base, SearchScope scope, const std::wstring& attributes = L"",
                      const std::wstring& filter = L"(objectclass=*)")
{
    SearchRequest request;
    request.baseText = base;
    request.filter = filter;
    request.attributeText = attributes;
    request.scope = scope;
    request.notPrintableText = L"<bytes>";
    return request;
}

TEST_F(SearchDlgThreadTest, FindsExactlyWhatAPlainSearchFinds)
{
    struct Case {
        const wchar_t* base;
        SearchScope scope;
        const char* filter;
    };
    const Case cases[] = {
        {L"o=lab", SearchScope::OneLevel, "(objectclass=*)"},
        {L"o=lab", SearchScope::Subtree, "(objectclass=*)"},
        {L"ou=people,o=lab", SearchScope::Subtree, "(objectclass=inetOrgPerson)"},
        {L"ou=people,o=lab", SearchScope::OneLevel, "(cn=M*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8Text(c.base) + " " + c.filter);
        RecordingDialog dialog;
        Run(dialog, Request(c.base, c.scope, L"", Utf8ToWideString(c.filter)));
        EXPECT_TRUE(dialog.errors.empty()) << (dialog.errors.empty() ? "" : WideToUtf8Text(dialog.errors[0]));
        std::multiset<std::string> found;
        for (const SearchRow& row : dialog.rows)
            found.insert(std::string(row.GetDN()));
        std::multiset<std::string> plain;
        try {
            // OneLevel maps to libldap scope 1; any other scope, here only Subtree, maps to 2.
            plain = PlainDNs(WideToUtf8Text(c.base), c.scope == SearchScope::OneLevel ? 1 : 2, c.filter);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // An empty reference set would let a search that found nothing pass the comparison.
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(found, plain);
    }
}

TEST_F(SearchDlgThreadTest, CellsFollowTheColumnsAskedFor)
{
    RecordingDialog dialog;
    // Columns follow the order given, with names trimmed and matched whatever their case. MAIL
    // becomes column 1 and cn column 2. jpegPhoto is column 3 and shows "<bytes>", and description
    // is column 4, keeping its newline.
    Run(dialog, Request(L"ou=people,o=lab", SearchScope::OneLevel, L" MAIL, cn ,jpegPhoto,description"));
    const auto alice = std::find_if(dialog.rows.begin(), dialog.rows.end(), [](const SearchRow& row) {
        return row.GetDN() == "cn=Alice Example,ou=people,o=lab";
    });
    ASSERT_NE(alice, dialog.rows.end());
    const std::vector<std::wstring> aliceCells = {L"cn=Alice Example,ou=people,o=lab", L"alice@example.org",
                                                  L"Alice Example", L"<bytes>", L"first line\nsecond line"};
    ASSERT_EQ(alice->GetColumnCount(), aliceCells.size());
    for (size_t column = 0; column < aliceCells.size(); ++column)
        EXPECT_EQ(alice->GetText(column), aliceCells[column]) << column;
    const auto muller = std::find_if(dialog.rows.begin(), dialog.rows.end(), [](const SearchRow& row) {
        return row.GetDN() == "cn=M\xC3\xBCller,ou=people,o=lab";
    });
    ASSERT_NE(muller, dialog.rows.end());
    // Column 0 shows the DN decoded from UTF-8, while GetDN keeps the bytes.
    EXPECT_EQ(muller->GetText(0), L"cn=Müller,ou=people,o=lab");
    EXPECT_EQ(muller->GetText(2), L"Müller");
    // An entry without the attribute gets an empty cell, so its columns do not shift.
    EXPECT_EQ(muller->GetText(1), L"");
}

TEST_F(SearchDlgThreadTest, RootDSEReadsTheEmptyDN)
{
    // The server answers one level below its root DSE as a plain search of
    // the empty DN tells; "RootDSE" in another case is no DN at all.
    int plainCode = 0;
    // plainCode stays 0 if the plain search of the empty DN succeeds.
    try {
        PlainDNs("", 1, "(objectclass=*)");
    } catch (const testsupport::PlainLdapError& e) {
        plainCode = e.code;
    }
    struct Case {
        const wchar_t* base;
        int code;
    };
    // Only the exact spelling "RootDSE" stands for the empty DN, so its outcome must match the
    // plain search. The other spellings are sent as DNs and fail with code 34.
    const Case cases[] = {{L"RootDSE", plainCode}, {L"rootdse", 34}, {L"ROOTDSE", 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8Text(c.base));
        RecordingDialog dialog;
        Run(dialog, Request(c.base, SearchScope::OneLevel));
        // A code of 0 means the plain search succeeded, so the worker must report no error either.
        if (c.code == 0) {
            EXPECT_TRUE(dialog.errors.empty()) << WideToUtf8Text(dialog.errors.front());
            continue;
        }
        ASSERT_EQ(dialog.errors.size(), 1u);
        const std::wstring start = L"[ERROR " + std::to_wstring(c.code) + L"] ";
        // rfind with position 0 returns 0 only when the text begins with start.
        EXPECT_EQ(dialog.errors[0].rfind(start, 0), 0u) << WideToUtf8Text(dialog.errors[0]);
    }
}

TEST_F(SearchDlgThreadTest, FailuresComeOnceAsErrorTexts)
{
    struct Case {
        const wchar_t* base;
        const wchar_t* filter;
        const wchar_t* start;
    };
    // The cases are a filter missing its closing parenthesis, a base under which nothing exists,
    // and a base that is no DN at all.
    const Case cases[] = {
        {L"o=lab", L"(objectclass=*", L"[ERROR 87] "},
        {L"ou=nothing,o=lab", L"(objectclass=*)", L"[ERROR 32] "},
        {L"not a dn", L"(objectclass=*)", L"[ERROR 34] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8Text(c.filter));
        RecordingDialog dialog;
        Run(dialog, Request(c.base, SearchScope::Subtree, L"", c.filter));
        ASSERT_EQ(dialog.errors.size(), 1u);
        EXPECT_EQ(dialog.errors[0].rfind(c.start, 0), 0u) << WideToUtf8Text(dialog.errors[0]);
        // A failed search hands over no rows before its error.
        EXPECT_TRUE(dialog.rows.empty());
    }
}

TEST_F(SearchDlgThreadTest, AStopEndsASearchTheServerNeverAnswers)
{
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    // Every request the backend gets is held until release is set or 30 s pass. To the worker, the
    // server never answers.
    testsupport::ScriptedBackend backend([&](const testsupport::ScriptedBackend::Request&) {
        std::unique_lock<std::mutex> hold(lock);
        released.wait_for(hold, 30s, [&] { return release; });
        return testsupport::ScriptedResult(0);
    });
    RecordingDialog dialog;
    {
        platform::ReceiverRegistration registration(dialog);
        std::shared_ptr<CSearchDlgThread> worker =
            Start(dialog, registration.Id(), Request(L"ou=scripted,o=lab", SearchScope::Subtree));
        // Waits up to 10000 ms for the request to reach the backend, so Stop meets a search
        // already in flight.
        ASSERT_TRUE(backend.WaitForRequests(1, 10000));
        const auto stopped = std::chrono::steady_clock::now();
        worker->Stop();
        // After Stop the test drops its reference; the end must still come.
        worker.reset();
        // A hang check, not a speed goal.
        EXPECT_TRUE(m_dispatcher->PumpUntil([&] { return dialog.ended; }, 2000)) << "still searching";
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
    }
    // A search the user stopped ends without an error message.
    EXPECT_TRUE(dialog.errors.empty()) << "the user stopped it";
    {
        // Releases the held handler so the backend's thread can return before the backend is
        // destroyed at the end of the test.
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    released.notify_all();
}

// The sink goes only to the worker, and the dialog is destroyed before any message is pumped.
TEST_F(SearchDlgThreadTest, RowsAfterTheDialogWentAreFreedAndTheConnectionLetGo)
{
    arbldap::LDAPConnectionPtr connection = live::Open(live::MainServer().Port());
    auto sink = std::make_shared<SearchRowSink>();
    std::weak_ptr<SearchRowSink> weakSink = sink;
    {
        RecordingDialog dialog;
        platform::ReceiverRegistration registration(dialog);
        auto worker = std::make_shared<CSearchDlgThread>(connection, Request(L"o=lab", SearchScope::Subtree),
                                                         registration.Id(), sink);
        // From here only the worker holds the sink.
        sink.reset();
        ASSERT_TRUE(worker->CreateThread());
        // The dialog goes at once, before anything was delivered.
    }
    // Once the worker is done, pumping hands its queued messages to a receiver that no longer
    // exists.
    EXPECT_TRUE(WaitForAllThreads(10s));
    m_dispatcher->Pump();
    // The weak pointer expires only if no queued message or worker still holds the sink.
    EXPECT_TRUE(weakSink.expired()) << "rows kept after both sides went";
    // Only this test's own reference is left.
    connection->AddRef();
    EXPECT_EQ(connection->Release(), 1);
}

} // namespace

// Child fetches against a server that answers as the test tells it (the main
// test server hands searches below ou=scripted,o=lab to the test).

#include "tests/model/entries/live/LiveModelSupport.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ids/StringIds.h"
#include "model/entries/CChildrenFetchThread.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/CInformationObject.h"
#include "tests/support/ScriptedBackend.h"

namespace {

using namespace modellive;
using testsupport::ScriptedBackend;
using testsupport::ScriptedEntry;
using testsupport::ScriptedResult;

// Tests child fetches against the main test server, whose searches below kBase are answered by the
// function each test gives ScriptedBackend. A request is read by key: scope "0" is a read of the
// base entry's own attributes, scope "1" the search for its children, and attrs the attributes
// asked for. Each script returns the text of ScriptedEntry items followed by one ScriptedResult
// code. The test then opens a server node based at kBase and checks its children, its error and
// information nodes and the list, while backend.Requests() shows what the model asked.
const char* const kBase = "ou=scripted,o=lab";

// The base entry itself, for the reads of its attributes.
std::string BaseEntry(const ScriptedBackend::Request& request)
{
    // Answers a base read with the DN asked for, as an organizational unit, followed by result 0,
    // so the server node can read its own attributes.
    return ScriptedEntry(request.at("base"), {"objectClass: organizationalUnit", "ou: scripted"}) + ScriptedResult(0);
}

class ScriptedFetch : public LiveModelTest {
protected:
    // Bound as the administrator, whom slapd sets no size limit.
    CServerProfile UnlimitedProfile()
    {
        // Used by the tests that fetch 1200 to 20000 children.
        CServerProfile profile = MainProfile(kBase);
        profile.SetAnonymousBind(0);
        profile.SetUserDN(arbldap::LDAPDN(testsupport::kAdminDN));
        profile.SetSavePassword(1);
        profile.SetPassword(testsupport::kAdminPassword);
        profile.GetOptions().SetSizeLimit(0);
        return profile;
    }
};

TEST_F(ScriptedFetch, NoSuchAttributeForNoAttributesIsAskedAgainWithObjectClass)
{
    // Base reads succeed; a child search asking for no attributes, 1.1, fails with 16, no such
    // attribute, and any other child search gets two entries.
    ScriptedBackend backend([](const ScriptedBackend::Request& request) {
        if (request.at("scope") == "0")
            return BaseEntry(request);
        if (request.at("attrs") == "1.1")
            return ScriptedResult(16);
        return ScriptedEntry("cn=one,ou=scripted,o=lab", {"objectClass: device", "cn: one"}) +
               ScriptedEntry("cn=two,ou=scripted,o=lab", {"objectClass: device", "cn: two"}) + ScriptedResult(0);
    });
    CServerObject* server = AddServer(MainProfile(kBase));
    Open(*server);

    EXPECT_EQ(ChildDNs(*server), (std::set<std::string>{"cn=one,ou=scripted,o=lab", "cn=two,ou=scripted,o=lab"}));
    EXPECT_TRUE(ChildrenOf<CErrorObject>(*server).empty());
    std::vector<std::string> asked;
    // Collects the attributes of each child search in order: the failed 1.1 search, then the retry
    // asking for objectclass.
    for (const ScriptedBackend::Request& request : backend.Requests())
        if (request.at("scope") == "1")
            asked.push_back(request.at("attrs"));
    EXPECT_EQ(asked, (std::vector<std::string>{"1.1", "objectclass"}));
}

TEST_F(ScriptedFetch, ASecondNoSuchAttributeIsAnError)
{
    ScriptedBackend backend([](const ScriptedBackend::Request& request) {
        // Every child search fails with 16, so the retry fails too.
        return request.at("scope") == "0" ? BaseEntry(request) : ScriptedResult(16);
    });
    CServerObject* server = AddServer(MainProfile(kBase));
    Open(*server);
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), 16);
    size_t childSearches = 0;
    for (const ScriptedBackend::Request& request : backend.Requests())
        childSearches += request.at("scope") == "1";
    // Two child searches, the first and one retry, before the error is shown.
    EXPECT_EQ(childSearches, 2u);
}

TEST_F(ScriptedFetch, NoEntriesAtAllLeaveAnInformationNode)
{
    // Even the base read returns no entry, only result 0.
    ScriptedBackend backend([](const ScriptedBackend::Request&) { return ScriptedResult(0); });
    CServerObject* server = AddServer(MainProfile(kBase));
    Open(*server);
    std::vector<CInformationObject*> information = ChildrenOf<CInformationObject>(*server);
    ASSERT_EQ(information.size(), 1u);
    EXPECT_EQ(information[0]->GetValueText(), modeltest::Text(ids::kStrNoEntries));
}

// Many entries, in an order that is not the tree's.
std::string ManyEntries(int count)
{
    std::string text;
    // Counts down, so entries come in the reverse of the tree's order; the 100000 offset gives
    // every name six digits so text order matches number order, e.g. with count 3000 the first
    // sent is child102999 and the last child100000.
    for (int i = count; i-- > 0;) {
        std::string cn = "child" + std::to_string(100000 + i);
        text += ScriptedEntry("cn=" + cn + ",ou=scripted,o=lab", {"objectClass: device", "cn: " + cn});
    }
    return text;
}

TEST_F(ScriptedFetch, ManyChildrenAllReachTheTreeAndTheList)
{
    const int count = 3000;
    ScriptedBackend backend([count](const ScriptedBackend::Request& request) {
        return request.at("scope") == "0" ? BaseEntry(request) : ManyEntries(count) + ScriptedResult(0);
    });
    CServerObject* server = AddServer(UnlimitedProfile());
    Open(*server);
    std::vector<CEntryObject*> children = ChildrenOf<CEntryObject>(*server);
    ASSERT_EQ(children.size(), static_cast<size_t>(count));
    EXPECT_EQ(ChildDNs(*server).size(), static_cast<size_t>(count)) << "each entry once";
    // The tree orders them by name.
    EXPECT_EQ(children.front()->GetDN().GetText(), "cn=child100000,ou=scripted,o=lab");
    EXPECT_EQ(children.back()->GetDN().GetText(), "cn=child102999,ou=scripted,o=lab");
    // One list row per child plus one per attribute of the server's own entry.
    EXPECT_EQ(ui.List().GetItemCount(), count + static_cast<int>(server->GetAttributeCount()));
    EXPECT_EQ(ui.Tree().GetChildIndicator(server->GetTreeItem()), 1);
}

// A big node's list shows its first children while the rest still come, and
// ends with each child once, in the tree's order, then the entry's values.
TEST_F(ScriptedFetch, TheListGrowsAsTheChildrenCome)
{
    const int count = 20000;
    ScriptedBackend backend([count](const ScriptedBackend::Request& request) {
        return request.at("scope") == "0" ? BaseEntry(request) : ManyEntries(count) + ScriptedResult(0);
    });
    CServerObject* server = AddServer(UnlimitedProfile());
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    int rowsWhileComing = 0;
    // Pumps events until all children are in the tree, for at most 60000 ms, recording the largest
    // list row count seen while only some had arrived.
    ui.Dispatcher().PumpUntil(
        [&] {
            const size_t inTree = ui.Tree().GetChildCount(server->GetTreeItem());
            if (inTree > 0 && inTree < static_cast<size_t>(count))
                rowsWhileComing = std::max(rowsWhileComing, ui.List().GetItemCount());
            return inTree == static_cast<size_t>(count);
        },
        60000);
    EXPECT_GT(rowsWhileComing, 0) << "the list stayed empty until the last child came";
    EXPECT_TRUE(WaitIdle());
    // Lets the list's fill finish before its rows are compared one by one.
    FinishListFill();

    std::vector<CEntryObject*> children = ChildrenOf<CEntryObject>(*server);
    ASSERT_EQ(children.size(), static_cast<size_t>(count));
    ASSERT_EQ(ui.List().GetItemCount(), count + static_cast<int>(server->GetAttributeCount()));
    // Children come first in the list, in the tree's order, before the entry's own values.
    for (int row = 0; row < count; ++row)
        ASSERT_EQ(ui.List().GetItemData(row), static_cast<CDataObject*>(children[static_cast<size_t>(row)])) << row;
}

// Entries that arrive in the tree's order but for one are still sorted.
TEST_F(ScriptedFetch, OneEntryOutOfOrderAmongManyInOrderIsSorted)
{
    ScriptedBackend backend([](const ScriptedBackend::Request& request) {
        if (request.at("scope") == "0")
            return BaseEntry(request);
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            // i 1500 sends child101700 and i 1700 sends child101500; the rest arrive in order.
            const int n = i == 1500 ? 1700 : i == 1700 ? 1500 : i; // two swapped
            const std::string cn = "child" + std::to_string(100000 + n);
            text += ScriptedEntry("cn=" + cn + ",ou=scripted,o=lab", {"objectClass: device", "cn: " + cn});
        }
        return text + ScriptedResult(0);
    });
    CServerObject* server = AddServer(UnlimitedProfile());
    Open(*server);
    std::vector<CEntryObject*> children = ChildrenOf<CEntryObject>(*server);
    ASSERT_EQ(children.size(), 2000u);
    for (size_t i = 0; i < children.size(); ++i)
        ASSERT_EQ(children[i]->GetDN().GetText(), "cn=child" + std::to_string(100000 + i) + ",ou=scripted,o=lab");
}

TEST_F(ScriptedFetch, EntriesThatArrivedBeforeAFailureStay)
{
    ScriptedBackend backend([](const ScriptedBackend::Request& request) {
        // 1200 entries arrive, then the search ends with result 51; the entries already in the
        // tree remain beside one error node.
        return request.at("scope") == "0" ? BaseEntry(request) : ManyEntries(1200) + ScriptedResult(51);
    });
    CServerObject* server = AddServer(UnlimitedProfile());
    Open(*server);
    EXPECT_EQ(ChildrenOf<CEntryObject>(*server).size(), 1200u);
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*server);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetResultCode(), 51);
}

// A child search that the server holds until the test lets it go.
class HeldSearch {
public:
    // Base reads answer at once; a child search blocks the backend's thread until Release is
    // called, then returns one entry, cn=late.
    std::string Answer(const ScriptedBackend::Request& request)
    {
        if (request.at("scope") == "0")
            return BaseEntry(request);
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers a Release made before the wait and wakeups with nothing released.
        m_released.wait(lock, [this] { return m_release; });
        return ScriptedEntry("cn=late,ou=scripted,o=lab", {"objectClass: device", "cn: late"}) + ScriptedResult(0);
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_release = true;
        }
        // Notified after the lock is dropped so the woken waiter can take it at once.
        m_released.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
};

TEST_F(ScriptedFetch, CancelWhileFetchingRestoresTheNode)
{
    HeldSearch held;
    ScriptedBackend backend([&held](const ScriptedBackend::Request& request) { return held.Answer(request); });
    CServerObject* server = AddServer(MainProfile(kBase));
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    // The bind, then the child search arrives at the server and waits there.
    ASSERT_TRUE(ui.Dispatcher().PumpUntil(
        [&] {
            for (const ScriptedBackend::Request& request : backend.Requests())
                if (request.at("scope") == "1")
                    return true;
            return false;
        },
        20000));
    ASSERT_TRUE(server->IsBusy());
    EXPECT_EQ(ui.Tree().GetItemOverlay(server->GetTreeItem()), 1);

    // The node must become free while the search is still held, before any answer exists.
    server->Abort();
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return !server->IsBusy(); }, 20000));
    // Releasing lets the held answer go out after the cancel; the checks below show it added
    // nothing.
    held.Release();
    EXPECT_TRUE(WaitIdle());

    EXPECT_FALSE(server->IsBusy());
    EXPECT_FALSE(server->IsAborting());
    EXPECT_EQ(ui.Tree().GetItemOverlay(server->GetTreeItem()), 0);
    EXPECT_TRUE(ChildrenOf<CEntryObject>(*server).empty()) << "nothing arrived before the cancel";
    EXPECT_TRUE(ChildrenOf<CErrorObject>(*server).empty());
    std::vector<CInformationObject*> information = ChildrenOf<CInformationObject>(*server);
    ASSERT_EQ(information.size(), 1u);
    EXPECT_EQ(information[0]->GetValueText(), modeltest::Text(ids::kStrCancelledInformation));
    // The cancel leaves the node unfetched, and the reload below then fills it.
    EXPECT_FALSE(server->IsContentsFetched());

    // A reconnect opens it again.
    server->LoadChildren(LoadChildrenArg::Anew);
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(ChildDNs(*server), (std::set<std::string>{"cn=late,ou=scripted,o=lab"}));
}

} // namespace

#include <gtest/gtest.h>

#include <ldap.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "ldap/LDAPException.h"
#include "ldap/ReadAhead.h"
#include "tests/support/ChildrenDirectory.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/PlainLdapSearch.h"
#include "tests/support/SlapdServer.h"

using namespace arbldap;

namespace live {
namespace {

const std::string kBranch = "ou=readahead," + std::string(kScratch);

std::string Bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

LDAPEntry Person(const std::string& cn, const std::string& photo)
{
    LDAPEntry entry("cn=" + cn + "," + kBranch);
    entry.GetAttributes().Add(LDAPAttribute("objectClass", "inetOrgPerson"));
    entry.GetAttributes().Add(LDAPAttribute("cn", cn));
    entry.GetAttributes().Add(LDAPAttribute("sn", cn));
    if (!photo.empty())
        entry.GetAttributes().Add(LDAPAttribute("jpegPhoto", photo));
    return entry;
}

struct Branch {
    Branch()
    {
        admin = OpenAdmin();
        LDAPEntry ou(kBranch);
        ou.GetAttributes().Add(LDAPAttribute("objectClass", "organizationalUnit"));
        ou.GetAttributes().Add(LDAPAttribute("ou", "readahead"));
        Remove();
        admin->Add(ou);
    }
    ~Branch() { Remove(); }
    void Remove()
    {
        try {
            std::unique_ptr<LDAPSearchResults> found = admin->Search(kBranch, 1, "", StringList(), false);
            for (const LDAPEntry& entry : found->GetEntries())
                admin->Delete(entry.GetDN());
            admin->Delete(kBranch);
        } catch (const LDAPException&) {
        }
    }
    RefPtr<LDAPSyncConnection> admin;
};

// Answers bigger than the buffer, with many small ones behind them in the
// same reads, arrive whole and in order.
TEST(ReadAhead, LargeAndSmallAnswersArriveWhole)
{
    Branch branch;
    std::vector<std::pair<std::string, std::string>> people; // cn, photo
    for (int i = 0; i < 60; ++i) {
        std::string photo;
        if (i == 10)
            photo = Bytes(100000, 1); // several buffers' worth
        if (i == 11)
            photo = Bytes(16384, 2); // about one buffer
        if (i == 40)
            photo = Bytes(40000, 3);
        people.emplace_back("p" + std::to_string(i), photo);
        branch.admin->Add(Person(people.back().first, photo));
    }

    LDAPConnectionPtr connection = Open(MainServer().Port());
    std::vector<LDAPEntry> entries = Entries(*connection->Search(kBranch, 1, "", StringList(), false));
    EXPECT_TRUE(SessionReadsAreBuffered(connection->GetSession()));
    ASSERT_EQ(entries.size(), people.size());
    for (const auto& [cn, photo] : people) {
        SCOPED_TRACE(cn);
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const LDAPEntry& e) { return e.GetDN() == "cn=" + cn + "," + kBranch; });
        ASSERT_NE(entry, entries.end());
        const LDAPAttribute* value = nullptr;
        for (const LDAPAttribute& attribute : entry->GetAttributes())
            if (attribute.GetName() == "jpegPhoto")
                value = &attribute;
        if (photo.empty()) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            ASSERT_EQ(value->GetValues().GetCount(), 1u);
            EXPECT_TRUE(*value->GetValues().begin() == photo);
        }
    }
}

TEST(ReadAhead, SecureSessionsReadThroughTheBufferToo)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().SslPort());
    LDAPOperationOptions options;
    options.SetUseSSL(true);
    connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options);
    EXPECT_TRUE(SessionReadsAreBuffered(connection->GetSession()));
    std::unique_ptr<LDAPSearchResults> results = connection->Search("o=lab", 2, "", StringList(), false);
    EXPECT_GT(results->GetEntries().GetCount(), 10u);
}

// A layer under the buffer that counts the reads reaching the socket.
ber_slen_t CountedRead(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    ++*static_cast<size_t*>(sbiod->sbiod_pvt);
    return LBER_SBIOD_READ_NEXT(sbiod, buf, len);
}
int CountingSetup(Sockbuf_IO_Desc* sbiod, void* arg)
{
    sbiod->sbiod_pvt = arg;
    return 0;
}
int PassControl(Sockbuf_IO_Desc* sbiod, int opt, void* arg)
{
    return LBER_SBIOD_CTRL_NEXT(sbiod, opt, arg);
}
ber_slen_t PassWrite(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    return LBER_SBIOD_WRITE_NEXT(sbiod, buf, len);
}
Sockbuf_IO g_countingIo = {CountingSetup, nullptr, PassControl, CountedRead, PassWrite, nullptr};

// A server of its own with many small entries below one parent.
class LongStream : public ::testing::Test {
protected:
    static constexpr size_t kChildren = 3000;
    static void SetUpTestSuite() { s_server = testsupport::SlapdServer::Bench(testsupport::ChildrenLdif(kChildren)); }
    static void TearDownTestSuite() { s_server.reset(); }
    static int Port() { return s_server->Port(); }

private:
    static std::unique_ptr<testsupport::SlapdServer> s_server;
};
std::unique_ptr<testsupport::SlapdServer> LongStream::s_server;

// The entries of a long search arrive one by one at the server's pace; read
// as they come, each would take a socket read (and a wake-up of the reader).
// Past its first entries the stream is read in gulps, and nothing of it is
// lost or reordered.
TEST_F(LongStream, ALongSearchIsReadInGulps)
{
    const std::vector<testsupport::PlainEntry> plain =
        testsupport::PlainLdapSearch(Port(), testsupport::kChildrenBase, 1, "(objectClass=*)", {"1.1"});
    ASSERT_EQ(plain.size(), kChildren);

    size_t reads = 0;
    LDAPConnectionPtr connection = Open(Port());
    connection->Connect(nullptr);
    ASSERT_TRUE(SessionReadsAreBuffered(connection->GetSession()));
    Sockbuf* sb = nullptr;
    ldap_get_option(connection->GetSession(), LDAP_OPT_SOCKBUF, &sb);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(ber_sockbuf_add_io(sb, &g_countingIo, LBER_SBIOD_LEVEL_PROVIDER, &reads), 0);

    StringList attributes;
    attributes.Add("1.1");
    std::vector<LDAPEntry> entries =
        Entries(*connection->Search(testsupport::kChildrenBase, 1, "(objectClass=*)", attributes, false, nullptr));
    ber_sockbuf_remove_io(sb, &g_countingIo, LBER_SBIOD_LEVEL_PROVIDER);

    ASSERT_EQ(entries.size(), plain.size());
    for (size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(entries[i].GetDN(), plain[i].dn) << i;
    // Read as they come, a few entries per read at best; in gulps, about a
    // hundred per read, a busy machine or not.
    EXPECT_LT(reads, entries.size() / 10);
}

// Times this thread gave up its processor of its own accord: slept or
// waited for something.
long Waits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The stream waits only when nothing waits in the buffer nor in the
// socket: answers that have all arrived are read without a pause.
TEST_F(LongStream, AnswersAlreadyThereAreReadWithoutAPause)
{
    LDAPConnectionPtr connection = Open(Port());
    EXPECT_FALSE(connection->ReadBufferIsEmpty()); // unknown before a connection
    connection->Connect(nullptr);
    EXPECT_TRUE(connection->ReadBufferIsEmpty());
    StringList attributes;
    attributes.Add("1.1");
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search(testsupport::kChildrenBase, 1, "(cn=child000*)", attributes, false, nullptr);
    // The thousand answers (some 70 KB) wait in the socket's buffers.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const long waitsBefore = Waits();
    const std::vector<LDAPEntry> entries = Entries(*queue);
    const long waits = Waits() - waitsBefore;
    const auto taken = Clock::now() - start;
    EXPECT_EQ(entries.size(), 1000u);
    EXPECT_TRUE(connection->ReadBufferIsEmpty());
    // Several buffers' worth, all there: nothing to wait for, but perhaps
    // (on a busy machine) the last of them.
    EXPECT_LE(waits, 1);
    // A pause before each would make 290 ms at the very least (a sleep is
    // never shorter); one per buffer's worth, a few. The bound leaves room
    // for a slow build on a busy machine.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count(), 250);
}

// The wait for a gulp ends at once when one waits in the socket, lasts its
// limit when nothing comes, and leaves the socket waking its reader for a
// single byte again (the library waits on it for short answers).
TEST_F(LongStream, AGulpIsWaitedForOnTheSocket)
{
    using Clock = std::chrono::steady_clock;
    LDAPConnectionPtr connection = Open(Port());
    connection->Connect(nullptr);
    LDAP* session = connection->GetSession();
    int fd = -1;
    ASSERT_EQ(ldap_get_option(session, LDAP_OPT_DESC, &fd), LDAP_OPT_SUCCESS);
    auto mark = [&] {
        int bytes = 0;
        socklen_t size = sizeof bytes;
        EXPECT_EQ(getsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, &size), 0);
        return bytes;
    };

    Clock::time_point start = Clock::now();
    WaitForGulp(session, std::chrono::milliseconds(20));
    const auto idle = Clock::now() - start;
    EXPECT_GE(idle, std::chrono::milliseconds(20));
    EXPECT_LT(idle, std::chrono::seconds(5));
    ASSERT_EQ(mark(), 1);

    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search(testsupport::kChildrenBase, 1, "(objectClass=*)", StringList(), false, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // far more than a gulp arrives
    start = Clock::now();
    WaitForGulp(session, std::chrono::seconds(20));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(mark(), 1);
    EXPECT_EQ(Entries(*queue).size(), kChildren);
}

} // namespace
} // namespace live

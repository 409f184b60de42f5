// An entry whose name holds a right-to-left override, in the main window
// against a server that sends it: the window shows the override written
// out, not the name turned around, and asks the server with the name as it
// is.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "base/Base64.h"
#include "base/NoCase.h"
#include "base/ReadableText.h"
#include "base/Utf8.h"
#include "model/entries/CLDAPObject.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/SlapdServer.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ScriptedBackend;
using testsupport::ScriptedResult;

// The only base the script answers with entries; bases are compared through SameText, which
// ignores case.
const std::string kBase = "ou=scripted,o=lab";

// Folded as LDIF lines.
std::string Base64(const std::string& bytes)
{
    // The encoded text is released with std::free; a null result gives empty text.
    char* encoded = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const std::string text = encoded ? encoded : "";
    std::free(encoded);
    std::string folded;
    // LDIF folding: every line after the first starts with a newline and a space. For example, 100
    // characters fold as 64, then "\n " and the last 36.
    for (size_t at = 0; at < text.size(); at += 64)
        folded += (at ? "\n " : "") + text.substr(at, 64);
    return folded;
}

std::string FromBase64(const std::string& text)
{
    size_t length = 0;
    // The length comes back through the out parameter because the bytes may hold zeros; a null
    // result decodes to empty text.
    unsigned char* bytes = Base64Decode(text.c_str(), text.size(), &length);
    std::string decoded = bytes ? std::string(reinterpret_cast<char*>(bytes), length) : std::string();
    std::free(bytes);
    return decoded;
}

// An entry of the children as the backend sends it, names in base64.
struct Child {
    std::string cn;
    std::string DN() const { return "cn=" + cn + "," + kBase; }
    // The DN and the cn are both sent as base64 ("dn::" and "cn::"), so the name with the override
    // reaches the client unchanged.
    std::string Ldif() const { return "dn:: " + Base64(DN()) + "\nobjectClass: device\ncn:: " + Base64(cn) + "\n\n"; }
};

// The base DN of a request, as slapd hands it on (in base64 when it is not
// plain text).
std::string BaseOf(const ScriptedBackend::Request& request)
{
    // A plain base is used as it is, and a "base:" key marks one in base64; a request with neither
    // gives empty text, which matches no entry.
    auto plain = request.find("base");
    if (plain != request.end())
        return plain->second;
    auto encoded = request.find("base:");
    return encoded != request.end() ? FromBase64(encoded->second) : std::string();
}

class DirectionControlsWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        m_children = {Child{"photo\xE2\x80\xAEgnp.exe"}};
        // The lock guards m_bases, which Asked reads from the test's side.
        m_backend = std::make_unique<ScriptedBackend>([this](const ScriptedBackend::Request& request) {
            const std::string base = BaseOf(request);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_bases.push_back(base);
            }
            const bool atBase = SameText(base, kBase);
            // Scope "0" reads one entry: the base itself or a known child by its DN; any other
            // name gets ScriptedResult(32) and no entry.
            if (request.count("scope") && request.at("scope") == "0") {
                if (atBase)
                    return "dn: " + kBase + "\nobjectClass: organizationalUnit\nou: scripted\n\n" + ScriptedResult(0);
                for (const Child& child : m_children)
                    if (SameText(base, child.DN()))
                        return child.Ldif() + ScriptedResult(0);
                return ScriptedResult(32);
            }
            // Any other scope lists the children only under kBase; anywhere else the answer is
            // result 0 with no entries.
            std::string children;
            if (atBase)
                for (const Child& child : m_children)
                    children += child.Ldif();
            return children + ScriptedResult(0);
        });
        // The profile points at the main slapd server, whose answers for kBase come from the
        // script above.
        SaveBoundProfile(L"Huge", testsupport::SlapdServer::Main().Port(), kBase, testsupport::kAdminDN,
                         testsupport::kAdminPassword);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // The window gets a fixed size and is raised before it settles, so the capture at the end
        // shows it whole at that size.
        m_frame->SetSize(1000, 700);
        m_frame->Raise();
        frametest::PumpUntilStill(*m_frame);
    }

    void TearDown() override
    {
        CloseWindow();
        m_backend.reset();
        MainWindowTest::TearDown();
    }

    static bool SameText(const std::string& a, const std::string& b) { return EqualNoCase(a, b); }

    bool Asked(const std::string& dn)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& base : m_bases)
            if (base == dn)
                return true;
        return false;
    }

    // The list row whose first column reads so, or -1.
    long Row(const std::wstring& name)
    {
        // The rows are searched in order, and the first match wins.
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, 0) == name)
                return row;
        return -1;
    }

    std::vector<Child> m_children;
    std::unique_ptr<ScriptedBackend> m_backend;
    std::mutex m_lock;
    std::vector<std::string> m_bases;
};

TEST_F(DirectionControlsWindowTest, ADirectionOverrideIsShownWrittenOutAndSentAsItIs)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Huge");
    ASSERT_TRUE(server);
    m_driver->Click(server);
    m_driver->Settle([&] { return m_driver->NodeOf(server) && m_driver->NodeOf(server)->IsChildrenLoaded(); });
    // The tree must name the child with the override written out as "<U+202E>", not as the raw
    // character.
    const platform::TreeItem item = m_driver->Child(server, L"cn=photo<U+202E>gnp.exe");
    ASSERT_TRUE(item) << m_driver->Dump();
    // The list shows the server's children so too.
    bool listed = false;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        listed = listed || m_list->GetItemText(row, 1) == L"photo<U+202E>gnp.exe";
    EXPECT_TRUE(listed);

    m_driver->Click(item);
    m_driver->Settle([&] { return Row(L"cn") >= 0; });
    const Child& child = m_children[0];
    auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(item));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetDN().GetText(), child.DN());
    // Asked compares bytes exactly, so the request must carry the name with the raw override, not
    // its written-out form.
    EXPECT_TRUE(Asked(child.DN())) << "the server was not asked with the name as it is";
    const long cn = Row(L"cn");
    ASSERT_GE(cn, 0);
    EXPECT_EQ(m_list->GetItemText(cn, 1).ToStdWstring(), L"photo<U+202E>gnp.exe");
    // The title joins the shown DN with kBase widened from UTF-8.
    EXPECT_EQ(m_frame->GetTitle().ToStdWstring(), L"cn=photo<U+202E>gnp.exe," + Utf8ToWideString(kBase));
    frametest::ScreenCapture(m_frame, "direction_override");
}

} // namespace

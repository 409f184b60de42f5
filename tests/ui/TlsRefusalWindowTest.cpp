// The whole main window against a server whose certificate nobody trusts: a
// profile with SSL on, opened with a click, is refused, and the error node
// says why (the certificate's reason), as the output window's line does, so
// that a person does not look for a network fault.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/profiles/CServerProfile.h"
#include "tests/support/SlapdServer.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/CArbListView.h"
#include "ui/COutputList.h"

namespace {

const wchar_t* const kProfile = L"Lab over SSL";
const std::wstring kRefused = L"[ERROR 81] Can't contact LDAP server";

class TlsRefusalWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        // The certificate folder stays empty: the server's self-signed
        // certificate is in no bundle the program trusts.
        CServerProfile profile = LocalProfile(kProfile, testsupport::SlapdServer::Main().SslPort(), "o=lab");
        profile.SetAnonymousBind(1);
        profile.GetOptions().SetUseSSL(true);
        ASSERT_TRUE(profile.SaveProfile());
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        m_frame->ShowOutputBar();
    }

    // The texts of the server item's children.
    std::vector<std::wstring> ChildTexts(platform::TreeItem parent)
    {
        std::vector<std::wstring> texts;
        platform::TreePort& tree = m_tree->GetPort();
        for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
};

TEST_F(TlsRefusalWindowTest, TheErrorNodeSaysWhyTheCertificateWasRefused)
{
    const platform::TreeItem server = m_driver->ServerItem(kProfile);
    ASSERT_TRUE(server);
    m_driver->Click(server);
    m_driver->Settle([&] { return !ChildTexts(server).empty(); });

    const std::vector<std::wstring> children = ChildTexts(server);
    ASSERT_EQ(children.size(), 1u) << m_driver->Dump();
    const std::wstring& error = children[0];
    // The library's code and text, then its reason.
    EXPECT_EQ(error.rfind(kRefused + L": ", 0), 0u) << wxString(error).utf8_string();
    EXPECT_NE(error.find(L"untrusted"), std::wstring::npos) << wxString(error).utf8_string();

    // The list shows the error row with the same reason.
    bool listed = false;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        for (int column : {CArbListView::kNameColumn, CArbListView::kValueColumn})
            listed |= m_list->GetItemText(row, column).ToStdWstring().find(L"untrusted") != std::wstring::npos;
    EXPECT_TRUE(listed);

    // The output window's line of the refusal gives the same reason.
    COutputList* output = m_frame->GetOutputList();
    ASSERT_NE(output, nullptr);
    const std::wstring reason = error.substr(kRefused.size() + 2);
    auto logged = [&] {
        for (size_t i = 0; i < output->GetLineCount(); ++i)
            if (output->GetLine(i).ToStdWstring() == kRefused + L": " + reason)
                return true;
        return false;
    };
    EXPECT_TRUE(frametest::PumpUntil(logged, std::chrono::seconds(10))) << m_driver->Dump();
    frametest::ScreenCapture(m_frame, "tls-refusal-window");
}

} // namespace

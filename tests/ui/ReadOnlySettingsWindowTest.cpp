// The main window over a settings file its owner made read-only: the tree
// lists every profile the file holds, and a change a person asks for is
// refused with one message, the file left as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "platform/EnvironmentNotices.h"
#include "platform/SettingsStore.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

using namespace std::chrono_literals;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every desktop message box that comes up, its text noted; a question is
// answered Yes, anything else OK, as its button would.
class AnsweredBoxes : public wxModalDialogHook {
public:
    AnsweredBoxes() { Register(); }
    ~AnsweredBoxes() override { Unregister(); }

    std::vector<std::string> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        texts.push_back(box->GetMessage().utf8_string());
        const bool question = (box->GetMessageDialogStyle() & wxYES_NO) != 0;
        box->CallAfter([box, question] {
            uitest::RunUntil([&] { return uitest::IsUp(*box); }, 5000);
            uitest::RespondToDesktopBox(*box, question ? kDesktopYes : kDesktopOk);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static constexpr int kDesktopOk = -5;
    static constexpr int kDesktopYes = -8;
};

class ReadOnlySettingsWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
    }
};

TEST_F(ReadOnlySettingsWindowTest, ListsEveryProfileAndRefusesADeletionWithOneMessage)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    uitest::Modals();
    const int port = testsupport::FreePort();
    SaveAnonymousProfile(L"Lab one", port, "o=lab");
    SaveAnonymousProfile(L"Lab two", port, "o=lab");
    const std::string file = UserFile();
    platform::ResetUserRoot();
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    const std::string before = FileBytes(file);
    platform::ForgetEnvironmentNotices();

    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(PlacedByTheManager());
    const platform::TreeItem one = m_driver->ServerItem(L"Lab one");
    EXPECT_TRUE(one) << m_driver->Dump();
    EXPECT_TRUE(m_driver->ServerItem(L"Lab two")) << m_driver->Dump();
    // Start-up tells each of these once: here the file only read.
    const std::vector<platform::EnvironmentNotice> atStart = platform::TakeEnvironmentNotices();
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_EQ(atStart[0].fault, platform::EnvironmentFault::SettingsReadOnly);
    ASSERT_TRUE(one);

    AnsweredBoxes boxes;
    m_driver->Click(one);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_frame->IsActive(); }, 10s));
    for (int press = 0; press < 3 && boxes.texts.empty(); ++press) {
        wxUIActionSimulator().Char(WXK_DELETE);
        frametest::PumpUntil([&] { return !boxes.texts.empty(); }, 5s);
    }
    // The question, then the one refusal.
    EXPECT_TRUE(frametest::PumpUntil([&] { return boxes.texts.size() >= 2 && uitest::Modals().running.empty(); }, 15s));
    uitest::RunFor(500);
    ASSERT_EQ(boxes.texts.size(), 2u) << (boxes.texts.empty() ? "" : boxes.texts.back());
    EXPECT_NE(boxes.texts[0].find("delete the server profile Lab one"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[1].find("Lab one could not be deleted"), std::string::npos) << boxes.texts[1];
    EXPECT_TRUE(platform::TakeEnvironmentNotices().empty());
    EXPECT_TRUE(m_driver->ServerItem(L"Lab one")) << m_driver->Dump();
    EXPECT_EQ(FileBytes(file), before);
}

} // namespace

// Values opened from the attribute list with a double click, as a person
// does, through the desktop's real launcher: xdg-open, found along PATH. Here
// a stand-in for it that answers as xdg-open does, 0 when a program took the
// value and 3 when the desktop has none for it. A mail address and a web
// link go to the launcher as links, a photo and a sound as a temporary file;
// what nothing could open is said in a message box naming it, what opened
// says nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "base/Base64.h"
#include "platform/DesktopLauncher.h"
#include "platform/StartProgram.h"
#include "tests/support/StandInXdgOpen.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

using namespace std::chrono_literals;

// The suffix and the admin's DN and password go together: SetUp starts the server on kSuffix and
// saves a bound profile with kAdmin and kPassword, so all three must match the DNs written in
// Ldif().
const char* const kSuffix = "o=values";
const char* const kAdmin = "cn=admin,o=values";
const char* const kPassword = "secret";

// Base64Encode hands back a heap buffer that is copied into the result and then freed here; a null
// result gives an empty string, so the LDIF line is left with no value.
std::string Base64Of(const std::string& bytes)
{
    char* text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::string Ldif()
{
    // Each binary value is built with an explicit byte count because the literals hold NUL bytes,
    // which would cut a plain C string short; 11 and 16 are the lengths of these literals.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    const std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    const std::string wav("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    // Two entries, the organization and Ana. Ana holds one value for every row in kValues, so each
    // case has a row to double click; the binary values go as base64 "::" lines.
    return "dn: o=values\nobjectClass: organization\no: values\n\n"
           "dn: cn=Ana,o=values\nobjectClass: inetOrgPerson\ncn: Ana\nsn: Values\n"
           "mail: ana@example.org\nlabeledURI: http://example.org/ana Ana's page\n"
           "jpegPhoto:: " +
           Base64Of(jpeg) + "\nphoto:: " + Base64Of(png) + "\naudio:: " + Base64Of(wav) + "\n\n";
}

// One row to double click and what the launcher should receive for it; file tells AskedFor whether
// asked must match the first line whole or as the ending of an absolute path.
struct ValueCase {
    const wchar_t* name; // the row's Name
    const char* asked;   // what the launcher is given: the link, or the file's extension
    bool file;
};
// The mail value is expected as a mailto: link, and labeledURI as its URL alone, without the label
// that follows the space in the LDIF.
const ValueCase kValues[] = {
    {L"mail", "mailto:ana@example.org", false},
    {L"labeledURI", "http://example.org/ana", false},
    {L"jpegPhoto", ".jpg", true},
    {L"photo", ".png", true},
    {L"audio", ".wav", true},
};

class ValueOpenWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        // The window manager must be up before the window opens, and m_opener must be installed
        // under the home's bin before that too. The server is filled and the profile saved before
        // OpenWindow, so the first connection finds both.
        MainWindowTest::SetUp();
        frametest::Prepare();
        uitest::Modals();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_opener = std::make_unique<testsupport::StandInXdgOpen>(std::filesystem::path(m_home) / "bin");
        m_server = testsupport::SlapdServer::Fresh(kSuffix, Ldif());
        SaveBoundProfile(L"Values", m_server->Port(), kSuffix, kAdmin, kPassword);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        PlacedByTheManager();
    }

    void TearDown() override
    {
        // Waits up to 10 s until every launched program is reaped, so a launcher still running
        // from the last double click does not outlive m_opener or the server, which are reset
        // below.
        frametest::PumpUntil([] { return platform::CountUnreapedPrograms() == 0; }, 10s);
        frametest::Pump();
        CloseWindow();
        m_server.reset();
        m_opener.reset();
        MainWindowTest::TearDown();
    }

    // The entry clicked in the tree, its values in the list.
    void OpenAna()
    {
        const platform::TreeItem server = m_driver->ServerItem(L"Values");
        ASSERT_TRUE(server);
        m_driver->Click(server);
        // The server's children load asynchronously, so Child() below could miss cn=Ana without
        // this wait.
        m_driver->Settle([&] { return m_driver->NodeOf(server) && m_driver->NodeOf(server)->IsChildrenLoaded(); });
        const platform::TreeItem ana = m_driver->Child(server, L"cn=Ana");
        ASSERT_TRUE(ana) << m_driver->Dump();
        m_driver->Click(ana);
        // The audio row is taken as the sign that Ana's values have reached the list.
        m_driver->Settle([&] { return Row(L"audio") >= 0; });
    }

    // Searches column 0 one row at a time and returns -1 when no row has the name, which
    // DoubleClickRow's ASSERT_GE turns into a failure.
    long Row(const std::wstring& name)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, 0) == name)
                return row;
        return -1;
    }

    void DoubleClickRow(long row)
    {
        ASSERT_GE(row, 0);
        wxRect rect;
        ASSERT_TRUE(m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL));
        wxUIActionSimulator input;
        // Aims 5 pixels into the label at half its height, so the click lands on the row's text
        // rather than its edge; the 60 ms pause lets the pointer move register before the double
        // click.
        input.MouseMove(m_list->ClientToScreen(rect.GetLeftTop() + wxPoint(5, rect.height / 2)));
        uitest::RunFor(60);
        input.MouseDblClick();
        frametest::Pump();
    }

    std::string Asked() const { return m_opener->Asked(); }

    // Whether the launcher's first line is the value's link or a file of its kind.
    static bool AskedFor(const std::string& asked, const ValueCase& value)
    {
        // Only the first line counts, and a missing newline makes substr take the whole string. A
        // file must be an absolute path longer than its extension and ending in it: "/tmp/x.jpg"
        // passes for ".jpg", while ".jpg" alone fails the size test.
        const std::string first = asked.substr(0, asked.find('\n'));
        if (!value.file)
            return first == value.asked;
        const std::string extension(value.asked);
        return first.size() > extension.size() && first[0] == '/' &&
               first.compare(first.size() - extension.size(), extension.size(), extension) == 0;
    }

    std::unique_ptr<testsupport::StandInXdgOpen> m_opener;
    std::unique_ptr<testsupport::SlapdServer> m_server;
};

TEST_F(ValueOpenWindowTest, AValueNoProgramCouldOpenIsSaidInAMessage)
{
    // Every double click in this test ends with that status.
    m_opener->SetExitStatus(3);
    ASSERT_NO_FATAL_FAILURE(OpenAna());
    for (const ValueCase& value : kValues) {
        SCOPED_TRACE(wxString(value.name).utf8_string());
        // Clears what the previous row asked, so AskedFor sees only this row's call.
        m_opener->Forget();
        wxString message;
        bool shown = false;
        // The handler records the box's text, waits for keyboard focus, takes a screenshot, then
        // presses Return; if the box is still up 3 s later, it answers it through
        // RespondToDesktopBox instead.
        uitest::OnNextDialog<wxMessageDialog> onBox([&](wxMessageDialog& box) {
            shown = true;
            message = box.GetMessage();
            uitest::RunUntil([&] { return uitest::HasKeyboard(box); }, 5000);
            uitest::RunFor(300);
            uitest::DesktopBoxScreenshot(box, "value-not-opened-" + wxString(value.name).utf8_string(), "ui");
            wxUIActionSimulator().Char(WXK_RETURN);
            if (!uitest::RunUntil([&] { return !uitest::IsUp(box); }, 3000))
                uitest::RespondToDesktopBox(box, -5);
        });
        DoubleClickRow(Row(value.name));
        // Passes only once the box was shown and no modal loop is still running, that is, after
        // the box has closed.
        EXPECT_TRUE(frametest::PumpUntil([&] { return shown && uitest::Modals().running.empty(); }, 15s))
            << "no message; the launcher was asked: " << Asked();
        const std::string asked = Asked();
        EXPECT_TRUE(AskedFor(asked, value)) << asked;
        const std::string target = asked.substr(0, asked.find('\n'));
        EXPECT_TRUE(message.StartsWith("No program on this computer could open")) << message;
        // The message must name the same link or temporary path that the launcher was given; an
        // empty target fails.
        EXPECT_TRUE(!target.empty() && message.Contains(wxString::FromUTF8(target))) << message;
        frametest::PumpUntil([] { return platform::CountUnreapedPrograms() == 0; }, 10s);
        uitest::RunFor(700); // apart from the next double click
    }
}

TEST_F(ValueOpenWindowTest, AValueAProgramOpenedSaysNothing)
{
    // Status 0 means every value opens. The handler closes any dialog that does appear, modal or
    // not, and records it in shown, which is checked after the loop.
    m_opener->SetExitStatus(0);
    ASSERT_NO_FATAL_FAILURE(OpenAna());
    bool shown = false;
    uitest::OnNextDialog<wxDialog> onBox([&](wxDialog& box) {
        shown = true;
        if (box.IsModal())
            box.EndModal(wxID_CANCEL);
        else
            uitest::RespondToDesktopBox(box, -5);
    });
    for (const ValueCase& value : kValues) {
        SCOPED_TRACE(wxString(value.name).utf8_string());
        m_opener->Forget();
        DoubleClickRow(Row(value.name));
        // The next row waits until the launcher was asked for this value and its process was
        // reaped.
        EXPECT_TRUE(frametest::PumpUntil(
            [&] { return AskedFor(Asked(), value) && platform::CountUnreapedPrograms() == 0; }, 15s))
            << Asked();
        uitest::RunFor(700);
    }
    EXPECT_FALSE(shown);
}

} // namespace

/*
 * Tests the wx-backed clipboard port while it is installed as the platform's clipboard port.
 * Formats are registered by name, two formats written in one session are read back byte for byte
 * in a later one, and text from another source is readable but does not enable a paste. It also
 * checks what another X client sees, and that nothing works while no session is open. SetUp swaps
 * the port in and keeps the previous one, which TearDown restores. Each ClipboardSession holds the
 * clipboard open for its scope, and the reads and writes go through session.Port().
 */
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "base/Archive.h"
#include "model/clipboard/CArbClipboard.h"
#include "platform/Clipboard.h"
#include "tests/support/gui/XClipboard.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/WxClipboardPort.h"

namespace {

// Registering this name twice must give the same format number.
const char* const kOwnFormat = "Vellumar Tessaline 2.1 clipboard format";

class WxClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A wx assertion fails the test instead of raising a dialog.
        wxSetAssertHandler(frametest::FailOnAssert);
        // The previous port is kept so TearDown can put it back.
        m_previous = platform::SetClipboardPort(m_port);
    }
    void TearDown() override { platform::SetClipboardPort(m_previous); }

    std::shared_ptr<ui::WxClipboardPort> m_port = std::make_shared<ui::WxClipboardPort>();
    std::shared_ptr<platform::ClipboardPort> m_previous;
};

TEST_F(WxClipboardTest, BothFormatsOfOneCopyComeBackWhole)
{
    const platform::ClipboardFormat own = m_port->RegisterFormat(kOwnFormat);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(m_port->RegisterFormat(kOwnFormat), own);
    // A different name must give a different number.
    EXPECT_NE(m_port->RegisterFormat("another format"), own);

    // Binary bytes with zeros inside, and UTF-8 text with its end zero.
    const std::string block("\x01\x00\x00\x00\xff"
                            "cn=M\xc3\xbcller\x00tail",
                            20);
    // The explicit lengths keep the inner zeros of the block and the text's closing zero, which a
    // plain C string would cut off.
    const std::string text("cn=M\xc3\xbcller,o=Vellumar\0", 22);
    {
        platform::ClipboardSession session;
        ASSERT_TRUE(session.IsOpen());
        // Emptied first, so nothing from an earlier test is read back.
        ASSERT_TRUE(session.Port().Empty());
        ASSERT_TRUE(session.Port().SetData(own, block));
        ASSERT_TRUE(session.Port().SetData(platform::kClipboardText, text));
    }
    {
        platform::ClipboardSession session;
        ASSERT_TRUE(session.IsOpen());
        std::string read;
        ASSERT_TRUE(session.Port().GetData(own, read));
        EXPECT_EQ(read, block);
        ASSERT_TRUE(session.Port().GetData(platform::kClipboardText, read));
        EXPECT_EQ(read, text);
        // Registered but never set, so there is nothing to read.
        EXPECT_FALSE(session.Port().GetData(m_port->RegisterFormat("another format"), read));
        // No data was set under this format, so the read fails.
        EXPECT_FALSE(session.Port().GetData(0x7777, read));
    }

    // Emptied: neither format is left.
    {
        platform::ClipboardSession session;
        // Empty works inside a session and leaves nothing behind, not even the port's own format.
        ASSERT_TRUE(session.Port().Empty());
        std::string read;
        EXPECT_FALSE(session.Port().GetData(own, read));
    }
}

TEST_F(WxClipboardTest, TextThatSomeoneElsePutThereIsReadButOffersNoPaste)
{
    // Registers the program's own format so the context block below has a format to go under.
    RegisterArbClipboardFormat();
    ASSERT_NE(GetArbClipboardFormat(), 0u);
    ASSERT_TRUE(wxTheClipboard->Open());
    // Placed through wx directly, as another program would, bypassing the port.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("plain words ä")));
    wxTheClipboard->Close();

    {
        platform::ClipboardSession session;
        std::string read;
        ASSERT_TRUE(session.Port().GetData(platform::kClipboardText, read));
        // Twelve ASCII characters, the two UTF-8 bytes of the umlaut and a closing zero make 15.
        EXPECT_EQ(read, std::string("plain words \xc3\xa4\0", 15));
    }
    // Plain text alone does not enable a paste.
    EXPECT_FALSE(CArbClipboard::IsPasteAvailable(nullptr));

    // A whole context in the own format makes a paste possible; a block cut
    // short does not.
    CArbClipboardContext context;
    context.AddDN(arbldap::LDAPDN("cn=a,o=b"));
    CArchive ar;
    context.Serialize(ar);
    const std::string stored = ar.GetBuffer();
    // The whole serialized context, then the same bytes one short.
    for (const std::string& block : {stored, stored.substr(0, stored.size() - 1)}) {
        {
            platform::ClipboardSession session;
            // Emptied first, so the plain text set above is gone.
            ASSERT_TRUE(session.Port().Empty());
            ASSERT_TRUE(session.Port().SetData(GetArbClipboardFormat(), block));
        }
        // A paste is possible only when the block is whole.
        EXPECT_EQ(CArbClipboard::IsPasteAvailable(nullptr), block == stored);
    }
}

// One copy as another X client sees it while the program's loop runs: both
// forms listed among the targets, each read back whole.
TEST_F(WxClipboardTest, BothFormsOfOneCopyReachAnotherXClient)
{
    const platform::ClipboardFormat own = m_port->RegisterFormat(kOwnFormat);
    const std::string block("\x01\x00\x00\x00\xff"
                            "cn=M\xc3\xbcller\x00tail",
                            20);
    const std::string text("cn=M\xc3\xbcller,o=Vellumar\0", 22);
    {
        platform::ClipboardSession session;
        ASSERT_TRUE(session.IsOpen());
        ASSERT_TRUE(session.Port().Empty());
        ASSERT_TRUE(session.Port().SetData(platform::kClipboardText, text));
        ASSERT_TRUE(session.Port().SetData(own, block));
    }
    // Another X client lists the targets one per line, so each name is matched with its newline.
    const uitest::XClipboardRead targets = uitest::ReadXClipboard("TARGETS");
    ASSERT_EQ(targets.exitCode, 0) << (targets.timedOut ? "timed out" : "failed");
    EXPECT_NE(targets.bytes.find(std::string(kOwnFormat) + "\n"), std::string::npos) << targets.bytes;
    EXPECT_NE(targets.bytes.find("UTF8_STRING\n"), std::string::npos) << targets.bytes;

    const uitest::XClipboardRead utf8 = uitest::ReadXClipboard("UTF8_STRING");
    EXPECT_EQ(utf8.exitCode, 0);
    // The other client gets the text without its closing zero.
    EXPECT_EQ(utf8.bytes, text.substr(0, text.size() - 1));
    const uitest::XClipboardRead ownRead = uitest::ReadXClipboard(kOwnFormat);
    EXPECT_EQ(ownRead.exitCode, 0);
    // The block comes through whole, with its inner zeros.
    EXPECT_EQ(ownRead.bytes, block);
}

TEST_F(WxClipboardTest, NothingIsSetOrReadWhileClosedAndItOpensOnlyOnce)
{
    const platform::ClipboardFormat own = m_port->RegisterFormat(kOwnFormat);
    {
        platform::ClipboardSession outer;
        ASSERT_TRUE(outer.IsOpen());
        // The outer session holds the clipboard, so a second one cannot open.
        platform::ClipboardSession inner;
        EXPECT_FALSE(inner.IsOpen());
    }
    std::string read;
    // Both sessions are closed by now, so direct calls on the port fail.
    EXPECT_FALSE(m_port->SetData(own, "x"));
    EXPECT_FALSE(m_port->GetData(own, read));
    EXPECT_FALSE(m_port->Empty());
    // An empty name gets no format.
    EXPECT_EQ(m_port->RegisterFormat(""), 0u);
}

} // namespace

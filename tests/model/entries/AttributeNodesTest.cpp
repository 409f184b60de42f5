// Attribute nodes without a server: how values become nodes and show, which
// viewer opens them, saving them, and what deleting refuses.

#include "ids/CommandIds.h"
#include "tests/model/entries/NodeTestSupport.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ids/StringIds.h"
#include "model/entries/CBinAttrObject.h"
#include "model/entries/COperationalAttrObject.h"
#include "model/entries/CTextAttrObject.h"
#include "model/plugins/CPluginManager.h"
#include "platform/ResourceText.h"
#include "platform/TempFiles.h"
#include "tests/model/plugins/SamplePlugins.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MenuLetters.h"

namespace {

using modeltest::Text;
using nodetest::NodeTest;

// Each test starts with one server node and one entry, cn=Erin,o=lab, below it; values made with
// Make stay on that entry, so later values in a test join the earlier ones rather than replacing
// them.
class AttributeNodes : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        server = AddServer();
        entry = AddEntry(*server, "cn=Erin,o=lab", server);
    }

    // Adds a single value through the same call the entry uses for whole attribute lists, then
    // returns the last node of the normal or operational list, which is taken to be the one just
    // made. The operational flag chooses both the list that is filled and the list that is read
    // back.
    CAttrObject* Make(const std::string& name, const std::string& value, bool operational = false)
    {
        entry->CreateAttributeNodes(Attributes({{name, value}}), operational);
        return entry->GetAttributeNodes(operational).back();
    }

    // Reads in binary mode so that saved newlines and raw bytes are compared exactly as they were
    // written.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    CServerObject* server = nullptr;
    CEntryObject* entry = nullptr;
};

TEST_F(AttributeNodes, KindOfNodeBySchemaAndContent)
{
    // Both description values go in one call, so the choice between text and binary is made with
    // the second, unprintable value in view.
    entry->CreateAttributeNodes(Attributes({{"cn", "Erin"},
                                            {"jpegPhoto", "printable after all"},
                                            {"description", "plain"},
                                            {"description", std::string("bin\x01ary", 7)}}),
                                false);
    // The operational list gets a value whose name is binary in the schema, to show that being
    // operational wins over the binary syntax.
    entry->CreateAttributeNodes(Attributes({{"jpegPhoto", "\xFF\xD8"}, {"modifyTimestamp", "20040115093012Z"}}), true);

    EXPECT_NE(dynamic_cast<CTextAttrObject*>(Values(*entry, "cn").at(0)), nullptr);
    // The schema says binary, whatever the bytes.
    EXPECT_NE(dynamic_cast<CBinAttrObject*>(Values(*entry, "jpegPhoto").at(0)), nullptr);
    // One value that cannot be shown makes every value of the attribute binary.
    for (CAttrObject* node : Values(*entry, "description"))
        EXPECT_NE(dynamic_cast<CBinAttrObject*>(node), nullptr) << node->GetValue();
    // Operational values are operational nodes, binary syntax or not.
    for (CAttrObject* node : entry->GetAttributeNodes(true)) {
        EXPECT_NE(dynamic_cast<COperationalAttrObject*>(node), nullptr) << node->GetName();
        EXPECT_TRUE(node->IsOperational());
    }
    // Four is the size of the normal list; the two operational values from the second call are not
    // counted.
    EXPECT_EQ(entry->GetAttributeNodeCount(), 4u);
}

TEST_F(AttributeNodes, WhatEachKindShows)
{
    CAttrObject* text = Make("cn", "M\xC3\xBCller");
    EXPECT_EQ(text->GetCaption(), L"cn");
    // The UTF-8 bytes of the value come back as one wide character for the umlaut.
    EXPECT_EQ(text->GetValueText(), L"M\u00fcller");
    EXPECT_EQ(text->GetTypeName(), Text(ids::kStrTextType));
    EXPECT_EQ(text->GetImage(false), 3);
    EXPECT_EQ(text->GetImage(true), 16);
    // The size is in bytes, not letters: M, two bytes for the umlaut and four more letters make 7.
    EXPECT_EQ(text->GetSize(), 7u);
    EXPECT_EQ(text->GetType(), kNodeAttribute);
    // The full name of a value is the owning entry's first RDN, not its own name and value, which
    // would have given cn=Müller.
    EXPECT_EQ(text->GetFullName(), L"cn=Erin");
    EXPECT_EQ(text->GetServerObject(), server);

    // Twenty bytes, more than the value text shows.
    CAttrObject* binary = Make("jpegPhoto", std::string(20, '\x7F'));
    std::wstring hex;
    for (int i = 0; i < 16; ++i)
        hex += L"7F  ";
    // Only the first 16 of the 20 bytes are shown, each as two hex digits followed by two spaces.
    EXPECT_EQ(binary->GetValueText(), hex);
    // The size still counts all 20 bytes.
    EXPECT_EQ(binary->GetSize(), 20u);
    EXPECT_EQ(binary->GetTypeName(), Text(ids::kStrBinaryType));
    EXPECT_EQ(binary->GetImage(false), 4);
    EXPECT_EQ(binary->GetImage(true), 17);
    EXPECT_EQ(binary->GetRuntimeClassName(), std::string("CBinAttrObject"));

    CAttrObject* operational = Make("createTimestamp", "20040115093012Z", true);
    EXPECT_EQ(operational->GetTypeName(), Text(ids::kStrOperationalType));
    EXPECT_EQ(operational->GetImage(false), 5);
    // An operational node shows the same image whether it is selected or not.
    EXPECT_EQ(operational->GetImage(true), 5);
}

// A plug-in that claims more bytes than it allocated: the value shows its
// standard text and the log says why, once.
TEST_F(AttributeNodes, ARefusedPluginAnswerShowsTheStandardText)
{
    // Registers the sample plug-in that the manager created below will find.
    ASSERT_TRUE(plugintest::RegisterSample(L"Arb.Overclaiming"));
    platform::HeadlessShell shell;
    testsupport::LogCapture log;
    CPluginManager plugins;
    // Nodes look up plug-ins through this manager; it is reset to null at the end so that no later
    // test reaches this stack object.
    SetPluginManager(&plugins);
    // Drops whatever registration and loading logged, so each case counts only its own lines.
    log.Clear();
    struct Case {
        const char* value;
        const wchar_t* shown;
        size_t lines;
    } cases[] = {{"exact", L"okay", 0}, {"huge", L"huge", 1}, {"million", L"million", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Make("hostileA", c.value)->GetValueText(), c.shown);
        EXPECT_EQ(log.Lines().size(), c.lines);
        // Cleared after each case so every case is counted on its own.
        log.Clear();
    }
    SetPluginManager(nullptr);
}

TEST_F(AttributeNodes, PasswordsAreMaskedAndNameTheirScheme)
{
    // Known schemes are recognised without regard to letter case, as {md5} shows; {SSHA}, a clear
    // text and unprintable bytes all give the plain type name.
    const struct {
        std::string value;
        std::wstring type;
    } cases[] = {
        {"{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=", Text(ids::kStrPassword) + L" [" + Text(ids::kStrSchemeSHA) + L"]"},
        {"{md5}X03MO1qnZdYdgyfeuILPmQ==", Text(ids::kStrPassword) + L" [" + Text(ids::kStrSchemeMD5) + L"]"},
        {"{CRYPT}ab01FAX.bQRSU", Text(ids::kStrPassword) + L" [" + Text(ids::kStrSchemeCrypt) + L"]"},
        {"{SSHA}abcdefgh", L"password"},
        {"secret", L"password"},
        {std::string("\x01\x02\x03", 3), L"password"},
    };
    for (const auto& c : cases) {
        CAttrObject* node = Make("userPassword", c.value);
        // Values of many lengths all show the same eight asterisks, so the mask gives nothing of
        // the length away.
        EXPECT_EQ(node->GetValueText(), L"********") << c.value;
        EXPECT_EQ(node->GetTypeName(), c.type) << c.value;
        // Masking is only for display: the stored value is the exact bytes given.
        EXPECT_EQ(node->GetValue(), c.value);
        // Hashed or clear, a password opens in the password manager.
        EXPECT_TRUE(node->CanOpenValue());
        EXPECT_NE(node->BuildContextMenu()->FindCommand(ids::kCmdOpenValue), nullptr);
    }
}

TEST_F(AttributeNodes, PasswordsOpenInThePasswordManagerWithTheirName)
{
    // The name is matched ignoring letter case and any option after a semicolon.
    for (const char* name : {"userPassword", "USERPASSWORD", "userpassword;x-old"}) {
        CAttrObject* node = Make(name, "{SSHA}abcdefgh");
        ASSERT_TRUE(node->IsOpenValueAvailable()) << name;
        // Cleared for each name so each pass checks a single request.
        Dialogs().passwordRequests.clear();
        // No answer is queued, so the password dialog behaves as cancelled.
        node->OpenValue();
        ASSERT_EQ(Dialogs().passwordRequests.size(), 1u) << name;
        EXPECT_EQ(Dialogs().passwordRequests[0].first, L"{SSHA}abcdefgh");
        // The dialog gets the attribute name as it was written, option included.
        EXPECT_EQ(Dialogs().passwordRequests[0].second, name);
        // Cancelled: the value stays and nothing runs for the entry.
        EXPECT_EQ(node->GetValue(), "{SSHA}abcdefgh");
        EXPECT_FALSE(entry->IsBusy());
    }
    // The same value back changes nothing either.
    CAttrObject* node = Make("userPassword", "secret");
    // The dialog is scripted to answer with the current value; the answer is used up but, being
    // unchanged, starts no job.
    Dialogs().passwordResults.push_back(L"secret");
    node->OpenValue();
    EXPECT_FALSE(entry->IsBusy());
    EXPECT_TRUE(Dialogs().passwordResults.empty());
    // Not opened while the entry is busy.
    entry->SetBusy();
    Dialogs().passwordRequests.clear();
    node->OpenValue();
    EXPECT_TRUE(Dialogs().passwordRequests.empty());
    entry->ResetBusy();
}

TEST_F(AttributeNodes, OpenCommandByNameOrDnSyntax)
{
    const struct {
        const char* name;
        unsigned text; // 0: not openable
    } cases[] = {
        {"jpegPhoto", ids::kStrOpenImage},
        {"JPEGPHOTO", ids::kStrOpenImage},
        {"photo", ids::kStrOpenImage},
        {"audio", ids::kStrOpenSound},
        {"mail", ids::kStrOpenMail},
        {"labeledURI", ids::kStrOpenLink},
        {"labeledurl", ids::kStrOpenLink},
        {"memberURL", ids::kStrOpenLink},
        {"nsDirectoryURL", ids::kStrOpenLink},
        {"userCertificate;binary", ids::kStrOpenCertificate},
        {"cACertificate", ids::kStrOpenCertificate},
        {"seeAlso", ids::kStrGoToEntry},
        {"member", ids::kStrGoToEntry},
        {"description", 0},
        {"userPassword", ids::kStrPasswordManager},
        {"USERPASSWORD;x-old", ids::kStrPasswordManager},
    };
    for (const auto& c : cases) {
        CAttrObject* node = Make(c.name, "x");
        // Every value is x, so the open command depends on the attribute name alone: letter case
        // and options such as ;binary do not change it, and description offers none.
        EXPECT_EQ(node->CanOpenValue(), c.text != 0) << c.name;
        EXPECT_EQ(node->GetOpenCommandText(), c.text ? Text(c.text) : std::wstring()) << c.name;
        std::unique_ptr<platform::PopupMenu> menu = node->BuildContextMenu();
        // The open item is in the menu exactly when CanOpenValue says so.
        EXPECT_EQ(menu->FindCommand(ids::kCmdOpenValue) != nullptr, c.text != 0) << c.name;
        // Each item of the value's menu has a letter of its own.
        EXPECT_EQ(testsupport::SharedMenuLetters(*menu), std::vector<std::wstring>()) << c.name;
    }
}

TEST_F(AttributeNodes, ImagesAndSoundsOpenThroughTemporaryFiles)
{
    const struct {
        const char* name;
        std::string value;
        const char* extension; // empty: not recognised
        unsigned message;
    } cases[] = {
        {"jpegPhoto", "any bytes", "jpg", 0}, {"photo", std::string("II\x2A\x00rest", 8), "tiff", 0},
        {"photo", "GIF89a..", "gif", 0},      {"photo", "BM", "", ids::kStrUnknownImage},
        {"audio", "RIFF....WAVE", "wav", 0},  {"audio", "MThd", "", ids::kStrUnknownSound},
    };
    // jpegPhoto always opens as jpg whatever its bytes; photo and audio take the extension from
    // the bytes themselves, and contents not recognised bring a message box instead of a file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Counts are taken before each case because launches and message boxes pile up over the
        // loop.
        const size_t opened = launcher.Launcher().Get().size();
        const size_t boxes = ui.Shell().MessageBox().asked.size();
        Make(c.name, c.value)->OpenValue();
        if (*c.extension) {
            ASSERT_EQ(launcher.Launcher().Get().size(), opened + 1);
            testsupport::RecordingDesktopLauncher::Opened file = launcher.Launcher().Get().back();
            // Opened as a file, not as a URL.
            EXPECT_TRUE(file.file);
            // The temporary file holds the value's bytes unchanged.
            EXPECT_EQ(file.bytes, c.value);
            std::string suffix = std::string(".") + c.extension;
            EXPECT_EQ(file.target.substr(file.target.size() - suffix.size()), suffix);
            // The newest registered temporary file is this one, so the cleanup at the end removes
            // it.
            EXPECT_EQ(platform::GetRegisteredTempFiles().back(), file.target);
        } else {
            EXPECT_EQ(launcher.Launcher().Get().size(), opened);
            ASSERT_EQ(ui.Shell().MessageBox().asked.size(), boxes + 1);
            EXPECT_EQ(ui.Shell().MessageBox().asked.back().text, Text(c.message));
        }
    }
    // Removes every registered temporary file made above.
    platform::DeleteRegisteredTempFiles();
}

TEST_F(AttributeNodes, ATemporaryFileThatCannotBeMadeOpensNothing)
{
    const char* old = getenv("TMPDIR");
    // The old value is copied, since a later setenv may overwrite the string that getenv returned.
    std::string saved = old ? old : "";
    // A folder that does not exist makes creating the temporary file fail.
    setenv("TMPDIR", "/nonexistent-arbolite-folder", 1);
    Make("jpegPhoto", "bytes")->OpenValue();
    // Restored before any assertion, because a failing ASSERT returns early and would leave TMPDIR
    // pointing at the missing folder.
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // Nothing is launched, and a single message box reports that no temporary name could be made.
    EXPECT_TRUE(launcher.Launcher().Get().empty());
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(ui.Shell().MessageBox().asked[0].text, Text(ids::kStrNoTempName));
}

TEST_F(AttributeNodes, LinksAndMailGoToTheDesktopOnlyWhenSafe)
{
    const struct {
        const char* name;
        const char* value;
        const char* opened; // null: nothing handed on
    } cases[] = {
        {"labeledURI", "http://example.org/a Home page", "http://example.org/a"},
        {"LABELEDURI", "https://example.org/", "https://example.org/"},
        {"memberURL", "ldap:///ou=people,o=lab??one?(objectClass=*)", "ldap:///ou=people,o=lab??one?(objectClass=*)"},
        {"labeledURI", "file:///etc/passwd", nullptr},
        {"labeledURI", "javascript:alert(1) label", nullptr},
        {"labeledURI", "/usr/bin/xterm", nullptr},
        {"mail", "erin@example.org", "mailto:erin@example.org"},
        {"mail", "erin@example.org?cc=eve@evil.example", "mailto:erin@example.org%3Fcc%3Deve@evil.example"},
    };
    // Only the part of a labeledURI before the first space is handed on, and only for http, https
    // and ldap; file:, javascript: and a bare path launch nothing. A mail value gets mailto: in
    // front, and its ? and = are percent-encoded so they stay part of the address instead of
    // starting a query.
    for (const auto& c : cases) {
        const size_t before = launcher.Launcher().Get().size();
        Make(c.name, c.value)->OpenValue();
        std::vector<testsupport::RecordingDesktopLauncher::Opened> opened = launcher.Launcher().Get();
        if (c.opened) {
            ASSERT_EQ(opened.size(), before + 1) << c.value;
            // Handed on as a URL, not as a file.
            EXPECT_FALSE(opened.back().file);
            EXPECT_EQ(opened.back().target, c.opened);
        } else {
            EXPECT_EQ(opened.size(), before) << c.value;
        }
    }
}

TEST_F(AttributeNodes, DnValuesNavigateFromTheServer)
{
    std::vector<std::pair<CLDAPObject*, std::string>> navigations;
    // The navigate job maker is replaced by one that records the node and DN and returns no
    // thread, so no job starts; the previous maker is put back right after the open.
    CLDAPObject::NavigateJobMaker previous =
        CLDAPObject::SetNavigateJobMaker([&](CLDAPObject& node, const arbldap::LDAPDN& dn) {
            navigations.emplace_back(&node, dn.GetText());
            return std::shared_ptr<CLDAPThread>();
        });
    Make("seeAlso", "cn=Bob,ou=people,o=lab")->OpenValue();
    CLDAPObject::SetNavigateJobMaker(previous);
    ASSERT_EQ(navigations.size(), 1u);
    // The navigation starts at the server node, not at the entry that holds the value.
    EXPECT_EQ(navigations[0].first, server);
    EXPECT_EQ(navigations[0].second, "cn=Bob,ou=people,o=lab");
}

TEST_F(AttributeNodes, CertificatesOpenTogetherOnTheChosenPage)
{
    // Two certificate values under one attribute and one under another; description is not a
    // certificate and stays out of the sheet.
    entry->CreateAttributeNodes(Attributes({{"userCertificate;binary", "\x30\x82one"},
                                            {"userCertificate;binary", "\x30\x82two"},
                                            {"cACertificate", "\x30\x82three"},
                                            {"description", "not one"}}),
                                false);
    std::vector<CAttrObject*> certificates = entry->GetCertificateNodes();
    ASSERT_EQ(certificates.size(), 3u);
    // Opening the second certificate opens all three together.
    certificates[1]->OpenValue();
    ASSERT_EQ(Dialogs().certificates.size(), 1u);
    const ScriptedNodeDialogs::Certificates& sheet = Dialogs().certificates[0];
    std::wstring caption = Text(ids::kStrCertificateCaption);
    // The %s in the caption is replaced by the entry's DN.
    caption.replace(caption.find(L"%s"), 2, L"cn=Erin,o=lab");
    EXPECT_EQ(sheet.caption, caption);
    ASSERT_EQ(sheet.pages.size(), 3u);
    // Page titles count from 1 while active counts pages from 0, so the second certificate is
    // active page 1.
    EXPECT_EQ(sheet.pages[0].title, Text(ids::kStrCertificatePage) + L"1");
    EXPECT_EQ(sheet.pages[2].title, Text(ids::kStrCertificatePage) + L"3");
    EXPECT_EQ(sheet.pages[1].value, "\x30\x82two");
    EXPECT_EQ(sheet.active, 1u);
}

TEST_F(AttributeNodes, SavingAValueProposesANameAndWritesItsBytes)
{
    // Files are written into the test's home folder.
    const std::string folder = m_home + "/";
    CAttrObject* text = Make("description", "line one\nline two");
    // The save dialog is scripted to answer with this path.
    Dialogs().savePaths.push_back(Utf8ToWideString(folder + "text.txt"));
    text->SaveValueToFile();
    ASSERT_EQ(Dialogs().saveRequests.size(), 1u);
    EXPECT_EQ(Dialogs().saveRequests[0].extension, L"txt");
    // The proposed name is the entry's RDN value, an underscore and the attribute name; a text
    // value proposes txt.
    EXPECT_EQ(Dialogs().saveRequests[0].fileName, L"Erin_description");
    EXPECT_EQ(Dialogs().saveRequests[0].filter, Text(ids::kStrValueFileFilter));
    EXPECT_EQ(ReadFile(folder + "text.txt"), "line one\nline two");

    CAttrObject* binary = Make("jpegPhoto", std::string("\xFF\xD8\x00\x01\x02\x03\x04\x05\x06", 9));
    // Three scripted answers, one for each save below: raw bytes, base64 broken into lines of 4,
    // and base64 with the break flag clear.
    Dialogs().binaryChoices.push_back({Utf8ToWideString(folder + "raw.bin"), false, false, 0});
    Dialogs().binaryChoices.push_back({Utf8ToWideString(folder + "text.b64"), true, true, 4});
    Dialogs().binaryChoices.push_back({Utf8ToWideString(folder + "long.b64"), true, false, 4});
    for (int i = 0; i < 3; ++i)
        binary->SaveValueToFile();
    ASSERT_EQ(Dialogs().binaryRequests.size(), 3u);
    EXPECT_EQ(Dialogs().binaryRequests[0].extension, L"bin");
    EXPECT_EQ(Dialogs().binaryRequests[0].fileName, L"Erin_jpegPhoto");
    EXPECT_EQ(ReadFile(folder + "raw.bin"), binary->GetValue());
    // Nine bytes make 12 base64 characters; at 4 per line that is three lines, each ended by a
    // newline.
    EXPECT_EQ(ReadFile(folder + "text.b64"), "/9gA\nAQID\nBAUG\n");
    // With the break flag clear the same 12 characters come as one line with no final newline.
    EXPECT_EQ(ReadFile(folder + "long.b64"), "/9gAAQIDBAUG");

    // A file that cannot be written says so.
    Dialogs().savePaths.push_back(L"/nonexistent-arbolite-folder/x.txt");
    // The folder of this path does not exist, so writing fails.
    text->SaveValueToFile();
    // One box only: none of the saves above asked anything.
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(ui.Shell().MessageBox().asked[0].text, Text(ids::kStrWriteFailed));
}

TEST_F(AttributeNodes, DeletingIsRefusedForTheNamingValueAndWhileTheOwnerIsBusy)
{
    CAttrObject* naming = Make("cn", "Erin");
    // cn=Erin names the entry, so deleting it is refused even when already confirmed.
    EXPECT_FALSE(naming->Delete(DeleteArg::Confirmed));
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(ui.Shell().MessageBox().asked[0].text, Text(ids::kStrNamingValue));
    std::wstring caption = Text(ids::kStrNamingValueCaption);
    caption.replace(caption.find(L"%s"), 2, L"cn=Erin");
    EXPECT_EQ(ui.Shell().MessageBox().asked[0].caption, caption);
    // The refusal is an error box with only an OK button.
    EXPECT_EQ(ui.Shell().MessageBox().asked[0].style, platform::kMbOk | platform::kMbIconError);
    // The server names without letter case: so does the refusal, and
    // several values with the naming one among them go nowhere.
    CAttrObject* other = Make("description", "x");
    // A second cn value that differs only in letter case still counts as naming.
    CAttrObject* lower = Make("CN", "erin");
    EXPECT_TRUE(lower->IsNamingValue());
    EXPECT_FALSE(Make("cn", "Erin2")->IsNamingValue());
    // Deleting several values at once is refused as a whole if any of them is naming, and no job
    // is set on the entry.
    EXPECT_FALSE(other->DeleteValues({other, lower}, true));
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 2u);
    // The message for several values contains the naming text rather than being equal to it.
    EXPECT_NE(ui.Shell().MessageBox().asked[1].text.find(Text(ids::kStrNamingValue)), std::wstring::npos);
    EXPECT_EQ(entry->GetJob(), nullptr);
    // Removes the second box so the busy checks below can show that no further box is added.
    ui.Shell().MessageBox().asked.pop_back();

    entry->SetBusy();
    // While the entry is busy, deleting and asking to delete both fail without a question.
    EXPECT_FALSE(other->Delete(DeleteArg::AskFirst));
    EXPECT_FALSE(other->PromptDelete());
    EXPECT_EQ(ui.Shell().MessageBox().asked.size(), 1u) << "no question while busy";
    entry->ResetBusy();

    // Asked first, No keeps it.
    ui.Shell().MessageBox().Answer(platform::kIdNo);
    EXPECT_FALSE(other->Delete(DeleteArg::AskFirst));
    // The question asked is the delete-value text; with No the call returns false and the value
    // stays.
    EXPECT_EQ(ui.Shell().MessageBox().asked.back().text, Text(ids::kStrDeleteValue));
}

TEST_F(AttributeNodes, ASingleValueIsReplacedOnlyAfterConfirmation)
{
    // A value of c, which the entry may hold only once.
    CAttrObject* country = Make("c", "DE");
    // The entry has a value of c already.
    Dialogs().checkAnswers.push_back(platform::kIdNo);
    // The scripted No refuses the replace.
    EXPECT_FALSE(country->ConfirmSingleValueReplace());
    ASSERT_EQ(Dialogs().checkBoxes.size(), 1u);
    EXPECT_EQ(Dialogs().checkBoxes[0].first, Text(ids::kStrReplaceSingleValue));
    // The check-box question carries this number along with its text.
    EXPECT_EQ(Dialogs().checkBoxes[0].second, 308u);
    Dialogs().checkAnswers.push_back(platform::kIdYes);
    // With Yes the replace goes ahead.
    EXPECT_TRUE(country->ConfirmSingleValueReplace());
    // Many values allowed: no question.
    EXPECT_TRUE(Make("description", "x")->ConfirmSingleValueReplace());
    // Two boxes, both from the c value; the description value, which may have many values, asked
    // nothing.
    EXPECT_EQ(Dialogs().checkBoxes.size(), 2u);
}

} // namespace

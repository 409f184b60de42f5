// An entry's values as attribute nodes, and opening the special ones through
// temporary files and the desktop.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <unistd.h>

#include "ids/StringIds.h"
#include "model/entries/CBinAttrObject.h"
#include "model/entries/CTextAttrObject.h"
#include "platform/ResourceText.h"
#include "platform/TempFiles.h"

namespace {

using namespace modellive;

// This entry must already exist on the main server under ou=values,o=lab; these tests only read
// it.
const char* const kErin = "cn=Erin Values,ou=values,o=lab";

class Values : public LiveModelTest {
protected:
    // Adds a server profile based at ou=values,o=lab, opens it and then opens the entry. EXPECT_NE
    // is used rather than ASSERT_NE, since gtest's ASSERT macros work only in functions returning
    // void; callers assert on the null result.
    CEntryObject* OpenErin()
    {
        CServerObject* server = AddServer(MainProfile("ou=values,o=lab"));
        Open(*server);
        CEntryObject* erin = Child(*server, kErin);
        EXPECT_NE(erin, nullptr);
        if (erin)
            Open(*erin);
        return erin;
    }
};

TEST_F(Values, PhotoPasswordLinksAndMailAsTheyShow)
{
    CEntryObject* erin = OpenErin();
    ASSERT_NE(erin, nullptr);

    std::vector<CAttrObject*> photo = LiveModelTest::Values(*erin, "jpegPhoto");
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_NE(dynamic_cast<CBinAttrObject*>(photo[0]), nullptr);
    // Each byte shows as two hex digits followed by two spaces; GetSize counts the bytes, 17 here,
    // one per pair.
    EXPECT_EQ(photo[0]->GetValueText(), L"FF  D8  FF  E0  00  10  4A  46  49  46  00  01  00  FF  00  FF  ");
    EXPECT_EQ(photo[0]->GetSize(), 17u);
    EXPECT_EQ(photo[0]->GetTypeName(), modeltest::Text(ids::kStrBinaryType));

    std::vector<CAttrObject*> password = LiveModelTest::Values(*erin, "userPassword");
    ASSERT_EQ(password.size(), 1u);
    EXPECT_EQ(password[0]->GetValue(), "{SHA}ItvNMFPtjBMaa6UFiWT3tF4qy1Y=");
    // The value text is masked, while GetValue still returns the stored value.
    EXPECT_EQ(password[0]->GetValueText(), L"********");
    EXPECT_EQ(password[0]->GetTypeName(),
              modeltest::Text(ids::kStrPassword) + L" [" + modeltest::Text(ids::kStrSchemeSHA) + L"]");
    // It opens in the password manager.
    EXPECT_TRUE(password[0]->CanOpenValue());

    // The list shows the masked value, never the stored one.
    bool sawPassword = false;
    for (const std::wstring& row : Rows()) {
        EXPECT_EQ(row.find(L"ItvNMFPtjBMaa6UFiWT3tF4qy1Y"), std::wstring::npos) << row;
        // A row's columns are joined by '|', and rfind at position 0 tests for a prefix.
        sawPassword = sawPassword || row.rfind(L"userPassword|********|", 0) == 0;
    }
    EXPECT_TRUE(sawPassword);

    std::vector<CAttrObject*> links = LiveModelTest::Values(*erin, "labeledURI");
    ASSERT_EQ(links.size(), 2u);
    std::vector<CAttrObject*> mail = LiveModelTest::Values(*erin, "mail");
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_NE(dynamic_cast<CTextAttrObject*>(mail[0]), nullptr);
    EXPECT_EQ(mail[0]->GetOpenCommandText(), modeltest::Text(ids::kStrOpenMail));
}

TEST_F(Values, OpenedThroughTheDesktop)
{
    CEntryObject* erin = OpenErin();
    ASSERT_NE(erin, nullptr);
    // Counted first, because earlier tests may already have registered files.
    const size_t filesBefore = platform::GetRegisteredTempFiles().size();

    CAttrObject* photo = LiveModelTest::Values(*erin, "jpegPhoto").at(0);
    photo->OpenValue();
    for (CAttrObject* link : LiveModelTest::Values(*erin, "labeledURI"))
        link->OpenValue();
    LiveModelTest::Values(*erin, "mail").at(0)->OpenValue();

    // Entries follow the call order: the photo, then the one link that is handed on, then the mail
    // address.
    std::vector<testsupport::RecordingDesktopLauncher::Opened> opened = launcher.Launcher().Get();
    ASSERT_EQ(opened.size(), 3u) << "the file: link is not handed on";
    EXPECT_TRUE(opened[0].file);
    EXPECT_EQ(opened[0].bytes, photo->GetValue());
    EXPECT_EQ(opened[0].target.substr(opened[0].target.size() - 4), ".jpg");
    EXPECT_NE(opened[0].target.find("/_testmp"), std::string::npos);
    EXPECT_FALSE(opened[1].file);
    EXPECT_EQ(opened[1].target, "http://example.org/erin");
    EXPECT_EQ(opened[2].target, "mailto:erin@example.org");
    // The file: link is not opened, but it does appear in the log.
    EXPECT_TRUE(log.Contains(L"file:///etc/passwd"));

    // The photo's file is removed at exit.
    std::vector<std::string> files = platform::GetRegisteredTempFiles();
    // Only the photo left a temporary file, and it was registered last.
    ASSERT_EQ(files.size(), filesBefore + 1);
    EXPECT_EQ(files.back(), opened[0].target);
    platform::DeleteRegisteredTempFiles();
    // access fails once the file is gone.
    EXPECT_NE(access(opened[0].target.c_str(), F_OK), 0);
}

TEST_F(Values, AttributesOfTheEntryNodeStayItsOwn)
{
    CEntryObject* erin = OpenErin();
    ASSERT_NE(erin, nullptr);
    // Opening again (children loaded) rebuilds the list from the same nodes.
    std::vector<CAttrObject*> before = erin->GetAttributeNodes(false);
    // With the children already loaded, opening again must reuse the same attribute node pointers
    // instead of building new ones.
    erin->ShowContents(ShowContentsArg::Open);
    EXPECT_EQ(erin->GetAttributeNodes(false), before);
    // The list shows one row per attribute.
    EXPECT_EQ(ui.List().GetItemCount(), static_cast<int>(erin->GetAttributeCount()));
    EXPECT_NE(erin->GetCreateTimestampText(), L"N/A");
    // A timestamp text of 19 characters, not the N/A shown when there is none.
    EXPECT_EQ(erin->GetCreateTimestampText().size(), 19u);
    EXPECT_EQ(erin->GetCreatorsNameText(), L"cn=admin,o=lab");
}

} // namespace

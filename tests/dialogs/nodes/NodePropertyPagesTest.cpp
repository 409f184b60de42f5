// The property pages of entries, values, error and information nodes and
// of several selected rows, made for nodes of a server on the tests' slapd
// and shown in the program's sheet: what they show, which detail fields
// are there, and that a page outlives its node.

#include "tests/model/entries/live/LiveModelSupport.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/nodes/CEntryPropertiesDlg.h"
#include "dialogs/nodes/CMessagePropertiesDlg.h"
#include "dialogs/nodes/CMultiTypeProppage.h"
#include "dialogs/nodes/CTextAttrPropertiesDlg.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "ids/StringIds.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/CInformationObject.h"
#include "platform/ResourceText.h"
#include "ldap/LDAPException.h"
#include "model/ports/NodePropertyPages.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using namespace modellive;

// Makes a throwaway self-signed EC certificate with openssl inside the server's folder and returns
// its DER bytes, so the test entry carries a real binary userCertificate value; the private key
// goes to /dev/null because only the certificate is kept.
std::string Certificate(const std::string& folder)
{
    const std::string der = folder + "/pages-cert.der";
    // -nodes leaves the key unencrypted, so openssl asks for no passphrase, and its error output
    // is dropped; a failed run shows only as an empty or short result.
    testsupport::Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout /dev/null "
                     "-subj '/CN=pages' -days 2 -outform der -out '" +
                     der + "' 2>/dev/null");
    // Binary mode keeps the DER bytes unchanged; the whole file is copied through the stream
    // buffer into one string.
    std::ifstream in(der, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each test gets its own entry under the scratch base on the main slapd, with one
// organizationalUnit child, and a sheet built the way the program builds it; TearDown removes both
// entries again.
class NodePropertyPages : public LiveModelTest {
protected:
    void SetUp() override
    {
        // This admin connection is what adds the test entries here and deletes them in TearDown.
        m_admin = live::OpenAdmin();
        LiveModelTest::SetUp();
        // The pages and LoadResourceText read their texts from the default resource library; if it
        // cannot load, the test stops here.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        // The process id keeps runs apart on a shared server: pid 4242 gives "cn=pages4242,"
        // followed by the scratch base.
        m_dn = "cn=pages" + std::to_string(getpid()) + "," + live::kScratch;
        auto* attributes = new arbldap::LDAPAttributeList;
        attributes->AddValue("objectClass", "inetOrgPerson");
        attributes->AddValue("cn", "pages" + std::to_string(getpid()));
        attributes->AddValue("sn", "Pages");
        // The certificate value gives ValuePages a binary attribute, whose syntax and size rows it
        // checks.
        attributes->AddValue("userCertificate;binary", Certificate(live::MainServer().Folder()));
        m_admin->Add(arbldap::LDAPEntry(m_dn, attributes));
        // The child makes the entry's children count "1" and is also a node that is never opened,
        // for the size check in EntryPages.
        m_admin->Add(arbldap::LDAPEntry("ou=below," + m_dn, [] {
            auto* below = new arbldap::LDAPAttributeList;
            below->AddValue("objectClass", "organizationalUnit");
            below->AddValue("ou", "below");
            return below;
        }()));
    }

    void TearDown() override
    {
        // The sheet goes before the base fixture tears down, and the child is deleted before its
        // parent, since an LDAP server refuses to delete an entry that still has children.
        m_sheet.reset();
        LiveModelTest::TearDown();
        m_admin->Delete("ou=below," + m_dn);
        m_admin->Delete(m_dn);
    }

    // Adds the main server's profile with the given base as a node and opens it, so its children
    // are loaded.
    CServerObject* OpenServer(const std::string& base)
    {
        CServerProfile profile = MainProfile(base);
        // With operational attributes shown, createTimestamp appears as a value node and the entry
        // page can fill in its creation fields.
        profile.SetShowOperationalAttributes(1);
        CServerObject* server = AddServer(profile);
        Open(*server);
        return server;
    }

    // Returns the test entry opened, or nullptr after a recorded failure; it uses EXPECT because
    // gtest's ASSERT cannot be used in a function that returns a value, so callers ASSERT on the
    // result.
    CEntryObject* OpenEntry()
    {
        CServerObject* server = OpenServer(live::kScratch);
        CEntryObject* entry = Child(*server, m_dn);
        EXPECT_NE(entry, nullptr);
        if (entry)
            Open(*entry);
        return entry;
    }

    // A sheet with the pages the node asks for, as the program makes them.
    CCommonPropertySheet& Sheet(const PropertyPageList& pages)
    {
        // The old sheet goes first: a new one would be made its child.
        m_sheet.reset();
        m_sheet = std::make_unique<CCommonPropertySheet>(nullptr, "Properties");
        // Message and multi-selection pages have their own page classes, built here with the
        // sheet's book as parent; every other kind goes through MakeNodeDetailsPage, which also
        // fills in the title.
        for (const auto& page : pages) {
            wxString title;
            wxWindow* window = nullptr;
            if (auto* message = dynamic_cast<const MessagePropertiesPage*>(page.get())) {
                auto* made = new CMessagePropertiesDlg(m_sheet->GetBook(), *message);
                title = made->GetTitle();
                window = made;
            } else if (auto* multi = dynamic_cast<const MultiTypePage*>(page.get())) {
                auto* made = new CMultiTypeProppage(m_sheet->GetBook(), multi->nodes);
                title = made->GetTitle();
                window = made;
            } else {
                window = MakeNodeDetailsPage(m_sheet->GetBook(), *page, title);
            }
            // A page that cannot be made counts as a failure but is skipped, so the rest of the
            // sheet still gets built.
            EXPECT_NE(window, nullptr);
            if (window)
                m_sheet->AddPage(window, title);
        }
        // After layout and show, 100 ms of event pumping lets the pages lay out and paint before
        // fields are read or screenshots taken.
        m_sheet->LayoutDialog();
        m_sheet->Show();
        uitest::RunFor(100);
        return *m_sheet;
    }

    // Reads a control's text on the given page: a text control's value or a label's text, and
    // "(none)" for an absent id or another kind of control, so a wrong page fails with a readable
    // value.
    wxString Field(int id, int page = 0)
    {
        wxWindow* window = m_sheet->GetPageWindow(page)->FindWindow(id);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
            return edit->GetValue();
        if (auto* label = dynamic_cast<wxStaticText*>(window))
            return label->GetLabel();
        return "(none)";
    }

    wxWindow* Control(int id, int page = 0) { return m_sheet->GetPageWindow(page)->FindWindow(id); }

    // DN of the entry made in SetUp.
    std::string m_dn;
    RefPtr<arbldap::LDAPSyncConnection> m_admin;
    // The only sheet; resetting it destroys its pages.
    std::unique_ptr<CCommonPropertySheet> m_sheet;
};

TEST_F(NodePropertyPages, EntryPages)
{
    CEntryObject* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    Sheet(entry->AddPropertyPages());
    // The entry was added by the admin connection, so its creator is that admin's DN, and its
    // creation time is filled in.
    EXPECT_EQ(Field(kIdcEntryDN), wxString::FromUTF8(m_dn));
    EXPECT_EQ(Field(kIdcEntryChildren), "1");
    EXPECT_EQ(Field(kIdcEntrySize), wxString(std::to_wstring(entry->GetSize()) + L" byte(s)"));
    EXPECT_EQ(Field(kIdcEntryCreatedBy), "cn=admin,o=lab");
    EXPECT_EQ(Field(kIdcEntryURL), wxString(entry->GetURL()));
    EXPECT_NE(Field(kIdcEntryCreatedAt), "N/A");
    uitest::Screenshot(*m_sheet, "entry-properties", "dialogs");

    // Its child was never opened.
    CEntryObject* below = Child(*entry, "ou=below," + m_dn);
    ASSERT_NE(below, nullptr);
    Sheet(below->AddPropertyPages());
    EXPECT_EQ(Field(kIdcEntrySize), "N/A");
    // ReadEntryPage gives the entry page's data without a sheet; its icon id is compared with a
    // fixed value.
    EXPECT_EQ(ReadEntryPage(*below).iconId, 294u);
}

// An empty base makes the server node give five pages, the last an "Entry" page whose DN field
// reads "RootDSE"; the page index 4 in Field reads that fifth page.
TEST_F(NodePropertyPages, TheRootDSEAndTheServersFifthPage)
{
    CServerObject* server = OpenServer("");
    PropertyPageList pages = server->AddPropertyPages();
    ASSERT_EQ(pages.size(), 5u);
    Sheet(pages);
    EXPECT_EQ(m_sheet->GetPageCount(), 5);
    EXPECT_EQ(m_sheet->GetBookCtrl()->GetPageText(4), "Entry");
    EXPECT_EQ(Field(kIdcEntryDN, 4), "RootDSE");
}

TEST_F(NodePropertyPages, ValuePages)
{
    CEntryObject* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    struct Case {
        const char* name;
        bool operational;
        const char* syntaxOid;
        unsigned usage;
        bool singleValued;
        bool userModifiable;
    } const cases[] = {
        {"cn", false, "1.3.6.1.4.1.1466.115.121.1.15", ids::kStrUsageUserApplication, false, true},
        {"userCertificate;binary", false, "1.3.6.1.4.1.1466.115.121.1.8", ids::kStrUsageUserApplication, false, true},
        {"createTimestamp", true, "1.3.6.1.4.1.1466.115.121.1.24", ids::kStrUsageDirectoryOperation, true, false},
    };
    // Looks in the user or the operational value nodes, as the case says, comparing names without
    // regard to case; if more than one node matches, the last one is used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAttrObject* value = nullptr;
        for (CAttrObject* node : entry->GetAttributeNodes(c.operational))
            if (EqualNoCase(node->GetName(), c.name))
                value = node;
        ASSERT_NE(value, nullptr);
        Sheet(value->AddPropertyPages());
        EXPECT_EQ(Field(kIdcAttrDN), wxString::FromUTF8(m_dn));
        EXPECT_EQ(Field(kIdcAttrName), wxString::FromUTF8(c.name));
        EXPECT_EQ(Field(kIdcAttrSyntaxOid), c.syntaxOid);
        EXPECT_NE(Field(kIdcAttrSyntaxName), "N/A");
        EXPECT_EQ(Field(kIdcAttrUsage), wxString(LoadResourceText(c.usage)));
        EXPECT_EQ(Field(kIdcAttrSize), wxString::Format("%zu byte(s)", value->GetValue().size()));
        // The flags list has four rows; the first two are checked here by name and by their item
        // data, 1 for set and 0 for not set.
        auto* flags = dynamic_cast<wxListCtrl*>(Control(kIdcAttrFlags));
        ASSERT_NE(flags, nullptr);
        ASSERT_EQ(flags->GetItemCount(), 4);
        EXPECT_EQ(flags->GetItemText(0), wxString(LoadResourceText(ids::kStrSingleValued)));
        EXPECT_EQ(flags->GetItemData(0), c.singleValued ? 1u : 0u);
        EXPECT_EQ(flags->GetItemText(1), wxString(LoadResourceText(ids::kStrUserModifiable)));
        EXPECT_EQ(flags->GetItemData(1), c.userModifiable ? 1u : 0u);
        if (std::string(c.name) == "userCertificate;binary")
            uitest::Screenshot(*m_sheet, "attribute-properties", "dialogs");
    }
}

TEST_F(NodePropertyPages, MessagePagesOutliveTheirNode)
{
    CEntryObject* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    // Adds an information child with an empty second text; the page must show it disabled and hide
    // the second detail.
    entry->ReportInformation(L"Twelve entries copied", L"");
    std::vector<CInformationObject*> notes = ChildrenOf<CInformationObject>(*entry);
    ASSERT_EQ(notes.size(), 1u);
    Sheet(notes[0]->AddPropertyPages());
    // The type text is kept so it can be compared again after the node is gone.
    const wxString type = Field(kIdcMessageType);
    EXPECT_EQ(type, wxString(notes[0]->GetTypeName()));
    // Both details empty: the first disabled, the second hidden with its label.
    EXPECT_FALSE(Control(kIdcMessageFirstDetail)->IsEnabled());
    EXPECT_FALSE(Control(kIdcMessageSecondDetail)->IsEnabled());
    EXPECT_FALSE(Control(kIdcMessageSecondDetail)->IsShown());
    EXPECT_FALSE(Control(kIdcMessageSecondLabel)->IsShown());
    // The node goes as its removal timer would take it; the page stays whole.
    notes[0]->Delete(DeleteArg::Confirmed);
    EXPECT_TRUE(ChildrenOf<CInformationObject>(*entry).empty());
    // Refresh and a pumped loop make the page repaint after its node is deleted, and the type must
    // read exactly as before.
    m_sheet->Refresh();
    uitest::RunFor(100);
    EXPECT_EQ(Field(kIdcMessageType), type);
    m_sheet.reset();

    // An error page: a description and the result code as its first detail.
    CDataObject* errorParent = entry;
    // Result code 32 with its text; the error page's first detail shows the code as "32" and is
    // enabled.
    errorParent->ReportError(arbldap::LDAPException(32, "no such object"));
    std::vector<CErrorObject*> errors = ChildrenOf<CErrorObject>(*entry);
    ASSERT_EQ(errors.size(), 1u);
    Sheet(errors[0]->AddPropertyPages());
    EXPECT_EQ(Field(kIdcMessageFirstDetail), "32");
    EXPECT_TRUE(Control(kIdcMessageFirstDetail)->IsEnabled());
    EXPECT_FALSE(Control(kIdcMessageSecondDetail)->IsShown());
    EXPECT_EQ(Field(kIdcMessageValue), wxString(errors[0]->GetValueText()));
    uitest::Screenshot(*m_sheet, "message-properties", "dialogs");
}

TEST_F(NodePropertyPages, SeveralSelectedRows)
{
    CEntryObject* entry = OpenEntry();
    ASSERT_NE(entry, nullptr);
    std::vector<CDataObject*> values;
    for (CAttrObject* node : entry->GetAttributeNodes(false))
        values.push_back(node);
    // An immediately called lambda builds the list, since a list of unique_ptr cannot be
    // brace-initialised: an initializer list would have to copy its elements.
    Sheet(PropertyPageList([&] {
        PropertyPageList pages;
        pages.push_back(std::make_unique<MultiTypePage>(values));
        return pages;
    }()));
    EXPECT_EQ(Field(kIdcMultiLocation), wxString::FromUTF8(m_dn));
    EXPECT_EQ(Field(kIdcMultiServer), wxString::Format("127.0.0.1 : %d", live::MainServer().Port()));
    EXPECT_TRUE(Control(kIdcMultiLocation)->IsShown());
    EXPECT_TRUE(Control(kIdcMultiCommonLabel)->IsShown());
    uitest::Screenshot(*m_sheet, "multi-selection", "dialogs");

    // Entry and values together: no location block.
    std::vector<CDataObject*> mix = {entry, values[0]};
    PropertyPageList pages;
    pages.push_back(std::make_unique<MultiTypePage>(mix));
    Sheet(pages);
    EXPECT_EQ(Field(kIdcMultiKind), wxString(LoadResourceText(ids::kStrSelectionMixed)));
    EXPECT_FALSE(Control(kIdcMultiLocation)->IsShown());
    EXPECT_FALSE(Control(kIdcMultiServerLabel)->IsShown());
}

} // namespace

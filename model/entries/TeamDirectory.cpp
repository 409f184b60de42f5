/*
 * Builds a demonstration directory in memory under a server node, with no network traffic.
 * BuildTeamDirectory first marks the server bound, schema-loaded and fully fetched, then turns
 * each row of a fixed table into a TeamEntryRecord. It passes each record to AddTeamMember, which
 * makes a member node with its attribute nodes, an optional photo and operational attributes, and
 * hangs it in the tree and the list. All inserts and the tree sort run under one update lock on
 * the tree control; the list is sorted afterwards.
 */
#include "model/entries/TeamDirectory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/entries/CBinAttrObject.h"
#include "model/entries/CServerObject.h"
#include "model/entries/CTeamMemberObject.h"
#include "model/nodes/ListSorting.h"
#include "platform/ControlPorts.h"
#include "platform/ResourceLibrary.h"
#include "schema/SchemaCache.h"

using namespace arbldap;

namespace {

// Written as both creatorsName and modifiersName of every member node.
const char* const kTeamName = "Tessaline Team";
// Column index handed to SortListFromNowOn; 1 is the second column.
constexpr int kListValueColumn = 1;

// One row of the table. Each text field becomes one attribute value, and photo is a JPEG resource
// id where 0 means no photo. The pairs in more are added after the fixed attributes as they stand,
// so a name such as mail or description may receive a second value beside the one set from the
// fixed fields.
struct Person {
    const char* uid;
    const char* cn;
    const char* givenName;
    const char* sn;
    const char* initials;
    const char* title;
    const char* description;
    const char* room;
    const char* telephone;
    const char* department;
    const char* businessCategory;
    const char* language;
    uint32_t photo;
    std::vector<std::pair<const char*, const char*>> more;
};

// The people of the demonstration directory (invented), in no particular
// order: the tree and the list sort them.
const std::vector<Person>& People()
{
    // A function-local static: built once, on the first call, and handed out by reference so the
    // loop in BuildTeamDirectory copies nothing.
    static const std::vector<Person> people = {
        {"lucia.ferrandi",
         "Lucia Ferrandi",
         "Lucia",
         "Ferrandi",
         "LF",
         "User Interface Designer",
         "Draws the windows, the icons and the toolbar pictures.",
         "B-118",
         "+49 30 5550 1207",
         "Design",
         "Design",
         "it, en",
         3106,
         {{"labeleduri", "http://www.vellumar.example/team/ferrandi Portfolio"}}},
        {"ada.brennholt",
         "Ada Brennholt",
         "Ada",
         "Brennholt",
         "AB",
         "Lead Developer",
         "Looks after the directory model and the worker threads.",
         "B-214",
         "+49 30 5550 1201",
         "Development",
         "Engineering",
         "de, en",
         3101,
         {{"mail", "a.brennholt@vellumar.example"},
          {"labeleduri", "http://www.vellumar.example/team/brennholt Home page"},
          {"homephone", "+49 30 5550 9811"}}},
        {"tomasz.rydel",
         "Tomasz Rydel",
         "Tomasz",
         "Rydel",
         "TR",
         "Technical Writer",
         "Writes the help pages and the release notes.",
         "A-022",
         "+49 30 5550 1205",
         "Documentation",
         "Documentation",
         "pl, en",
         0,
         {{"description", "Ask him for the style guide."}}},
        {"jonas.wetterling",
         "Jonas Wetterling",
         "Jonas",
         "Wetterling",
         "JW",
         "Directory Services Engineer",
         "Knows every server the program talks to.",
         "B-216",
         "+49 30 5550 1202",
         "Development",
         "Engineering",
         "de, sv, en",
         3102,
         {{"postaladdress", "Vellumar Software$Lindenhof 7$Berlin"}, {"postalcode", "10117"}}},
        {"ingrid.solvang",
         "Ingrid Solvang",
         "Ingrid",
         "Solvang",
         "IS",
         "Product Manager",
         "Decides what goes into the next release.",
         "C-301",
         "+49 30 5550 1204",
         "Product",
         "Management",
         "no, de, en",
         3104,
         {{"organizationalStatus", "permanent"}}},
        {"pieter.vanoost",
         "Pieter van Oost",
         "Pieter",
         "van Oost",
         "PvO",
         "Release Engineer",
         "Builds, signs and ships every version.",
         "A-025",
         "+49 30 5550 1208",
         "Development",
         "Engineering",
         "nl, en",
         0,
         {{"userpassword", "{SHA}3htDIZk8PX3ix/sYJw5v85AtO9s="}, {"organizationalStatus", "contractor"}}},
        {"mirela.costache",
         "Mirela Costache",
         "Mirela",
         "Costache",
         "MC",
         "Quality Assurance Engineer",
         "Finds the faults before the users do.",
         "B-220",
         "+49 30 5550 1203",
         "Quality",
         "Engineering",
         "ro, fr, en",
         3103,
         {}},
        {"karim.haddou",
         "Karim Haddou",
         "Karim",
         "Haddou",
         "KH",
         "Support Engineer",
         "Answers the questions of the users.",
         "A-011",
         "+49 30 5550 1206",
         "Support",
         "Support",
         "fr, ar, en",
         3105,
         {{"mail", "support@vellumar.example"}}},
    };
    return people;
}

// Every member's mail value comes from this, the uid followed by one fixed domain, whether or not
// the row's more list adds another mail.
std::string MailOf(const char* uid)
{
    return std::string(uid) + "@vellumar.example";
}

} // namespace

TeamEntryRecord::TeamEntryRecord(const LDAPDN& dn, const std::string& cn, const std::string& description,
                                 const std::string& mail, const std::string& sn, const std::string& uid,
                                 const std::string& initials, const std::string& businessCategory,
                                 const std::string& preferredLanguage)
    : m_dn(dn)
{
    // Pointers to the arguments keep the loop from copying the strings; they are only read while
    // the constructor runs.
    const std::pair<const char*, const std::string*> texts[] = {
        {"cn", &cn},
        {"description", &description},
        {"mail", &mail},
        {"sn", &sn},
        {"uid", &uid},
        {"initials", &initials},
        {"businesscategory", &businessCategory},
        {"preferredlanguage", &preferredLanguage},
    };
    // Empty texts are skipped, so an empty argument adds no attribute rather than an empty value.
    for (const auto& text : texts)
        if (!text.second->empty())
            m_attributes.AddValue(text.first, *text.second);
}

void AddTeamMember(const TeamEntryRecord& record, CServerObject& server)
{
    auto member = std::make_unique<CTeamMemberObject>(&server, record.GetDN());
    // The record's attributes come first, then objectclass in a separate batch, then the photo,
    // and last the operational attributes.
    member->CreateAttributeNodes(record.GetAttributes(), false);
    LDAPAttributeList objectClass;
    objectClass.AddValue("objectclass", "inetOrgPerson");
    member->CreateAttributeNodes(objectClass, false);
    std::string photo;
    // An id of 0 skips the lookup entirely; if the resource cannot be loaded, the member is still
    // added, only without a jpegphoto node.
    if (record.GetPhotoId() != 0 &&
        platform::ResourceLibrary::Current().LoadResource("JPEG", record.GetPhotoId(), photo))
        member->AddAttributeNode(std::make_unique<CBinAttrObject>(member.get(), "jpegphoto", photo), false);
    LDAPAttributeList operational;
    operational.AddValue("creatorsName", kTeamName);
    operational.AddValue("modifiersName", kTeamName);
    // The only batch passed true as the second argument; the other attribute batches pass false.
    member->CreateAttributeNodes(operational, true);
    // Set before insertion: GetTreeItemInfo then gives the new item no expand button, since its
    // children are already complete.
    member->SetChildrenLoaded(true);

    // Released before the insertion, so that on success the tree alone owns the node. On failure
    // it is freed just below.
    CTeamMemberObject* node = member.release(); // the tree owns it from here
    node->InsertIntoViews(server.GetTreeItem(), kInsertTreeItem | kInsertListRow);
    // A missing tree item means the insertion did not take the node. Without this delete it would
    // leak.
    if (!node->GetTreeItem()) {
        delete node; // no tree took it
        return;
    }
    node->Expand(ExpandArg::ChildrenAndAttributes);
}

void BuildTeamDirectory(CServerObject& server)
{
    // These four steps run before the tree-control check: with no tree the server still counts as
    // bound and loaded, only without members.
    server.SetBound(true);
    // Fetching the host's schema or children would go to the network: the
    // directory is complete as built.
    server.SetSchema(GetBuiltInSchema());
    server.SetChildrenLoaded(true);
    server.SetContentsFetched(true);
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree)
        return;
    {
        // Held for the member inserts and the tree sort; the block ends it before the list is
        // sorted.
        platform::ScopedUpdateLock lock(*tree);
        for (const Person& person : People()) {
            // Each DN is a single RDN; for example, a uid of x gives "uid=x".
            TeamEntryRecord record(LDAPDN(std::string("uid=") + person.uid), person.cn, person.description,
                                   MailOf(person.uid), person.sn, person.uid, person.initials, person.businessCategory,
                                   person.language);
            // Attributes beyond the constructor's eight; displayname repeats cn.
            record.AddValue("givenname", person.givenName);
            record.AddValue("title", person.title);
            record.AddValue("roomnumber", person.room);
            record.AddValue("displayname", person.cn);
            record.AddValue("telephonenumber", person.telephone);
            record.AddValue("departmentnumber", person.department);
            for (const auto& value : person.more)
                record.AddValue(value.first, value.second);
            // A zero photo leaves the record's id at its default 0, so AddTeamMember loads
            // nothing.
            if (person.photo)
                record.SetPhotoId(person.photo);
            AddTeamMember(record, server);
        }
        // The table is in no particular order, so the new children are sorted here once all are
        // inserted.
        SortTreeChildren(server.GetTreeItem());
    }
    // By the Value column, where a member's row shows its name: whatever
    // order the list kept before, it keeps this one from now on.
    SortListFromNowOn(kListValueColumn, true);
}

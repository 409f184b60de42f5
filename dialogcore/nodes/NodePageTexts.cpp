/*
 * Builds the text records that the entry and attribute-value property pages display, reading every
 * field from the node in one pass. ReadEntryPage uses only the entry itself. ReadAttributePage
 * also reaches the owning entry and, through the server node, its schema, and falls back to N/A
 * texts or the unknown-usage text when either is absent.
 */
#include "dialogcore/nodes/NodePageTexts.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "platform/ResourceText.h"
#include "schema/LDAPSchema.h"

namespace {

constexpr unsigned kIconChildrenLoaded = 270;
constexpr unsigned kIconChildrenNotLoaded = 294;
constexpr unsigned kIconOperational = 434;
constexpr unsigned kIconBinary = 436;
constexpr unsigned kIconText = 432;

// The usages 0-3 of an attribute type.
constexpr unsigned kUsageTexts[] = {ids::kStrUsageUserApplication, ids::kStrUsageDirectoryOperation,
                                    ids::kStrUsageDistributedOperation, ids::kStrUsageDSAOperation};

const wchar_t* const kRootDSE = L"RootDSE";
const wchar_t* const kNotAvailable = L"N/A";

std::wstring DNText(const std::string& dn)
{
    return dn.empty() ? std::wstring(kRootDSE) : Utf8ToWideString(dn);
}

std::wstring Bytes(uint64_t size)
{
    return std::to_wstring(size) + L" byte(s)";
}

std::wstring OrNotAvailable(const std::string& text)
{
    return text.empty() ? std::wstring(kNotAvailable) : Utf8ToWideString(text);
}

} // namespace

EntryPageTexts ReadEntryPage(const CEntryObject& entry)
{
    EntryPageTexts texts;
    // Read once so that the icon and the size text always reflect the same loading state of the
    // entry.
    const bool loaded = entry.IsChildrenLoaded();
    texts.iconId = loaded ? kIconChildrenLoaded : kIconChildrenNotLoaded;
    texts.url = entry.GetURL();
    texts.dn = DNText(entry.GetDN().GetText());
    texts.size = loaded ? Bytes(entry.GetSize()) : std::wstring(kNotAvailable);
    // Only child items of the CEntryObject kind are counted, so other kinds of child do not add to
    // this number.
    texts.childEntries = std::to_wstring(entry.CountChildItems("CEntryObject"));
    texts.attributes = std::to_wstring(entry.GetAttributeCount());
    texts.modifiedBy = entry.GetModifiersNameText();
    texts.modifiedAt = entry.GetModifyTimestampText();
    texts.createdBy = entry.GetCreatorsNameText();
    texts.createdAt = entry.GetCreateTimestampText();
    return texts;
}

AttributePageTexts ReadAttributePage(const CAttrObject& value)
{
    AttributePageTexts texts;
    // Operational is tested first, so an operational value that is also binary gets the
    // operational icon.
    texts.iconId = value.IsOperational() ? kIconOperational : value.IsBinary() ? kIconBinary : kIconText;
    CEntryObject* owner = value.GetOwner();
    // A value without an owner gets the empty DN, which DNText turns into the RootDSE text.
    texts.dn = DNText(owner ? owner->GetDN().GetText() : std::string());
    texts.name = Utf8ToWideString(value.GetName());
    texts.value = value.GetValueText();
    texts.type = value.GetTypeName();
    texts.size = Bytes(value.GetValue().size());

    CLDAPObject* server = value.GetServerNode();
    // Without a server node there is no schema, and the null RefPtr sends the code into the else
    // branch below.
    RefPtr<CLDAPSchema> schema = server ? server->GetSchema() : RefPtr<CLDAPSchema>();
    const std::string base = value.GetBaseName();
    // Stays -1 when there is no schema, which the usage lookup at the end maps to the
    // unknown-usage text.
    int usage = -1;
    if (schema) {
        texts.syntaxName = OrNotAvailable(schema->GetAttributeSyntaxName(base));
        texts.syntaxOid = OrNotAvailable(schema->GetAttributeSyntax(base));
        usage = schema->GetAttributeUsage(base);
        // Without a schema the four flags keep their default false.
        texts.flags[kFlagSingleValued] = schema->IsSingleValued(base);
        texts.flags[kFlagUserModifiable] = schema->IsUserModifiable(base);
        texts.flags[kFlagObsolete] = schema->IsObsolete(base);
        texts.flags[kFlagCollective] = schema->IsCollective(base);
    } else {
        texts.syntaxName = texts.syntaxOid = kNotAvailable;
    }
    // Only usages 0 to 3 index kUsageTexts; -1 from a missing schema, or any other value the
    // schema returns, loads the unknown text. For example, usage 2 loads kUsageTexts[2], while
    // usage 7 loads kStrUsageUnknown.
    texts.usage = LoadResourceText(usage >= 0 && usage <= 3 ? kUsageTexts[usage] : ids::kStrUsageUnknown);
    return texts;
}

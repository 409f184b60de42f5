/*
 * A text attribute node that keeps all of its inherited text handling and only reports its own
 * type name.
 */
#include "model/entries/COperationalAttrObject.h"

#include "ids/StringIds.h"
#include "platform/ResourceText.h"

COperationalAttrObject::COperationalAttrObject(AttributeOwner* owner, const std::string& name, const std::string& value)
    : CTextAttrObject(owner, name, value)
{
}

std::wstring COperationalAttrObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrOperationalType);
}

/*
 * An attribute node that holds its value as text: the raw bytes are stored together with their
 * UTF-8 decoded wide form, and saving to a file writes the raw bytes.
 */
#include "model/entries/CTextAttrObject.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"

CTextAttrObject::CTextAttrObject(AttributeOwner* owner, const std::string& name, const std::string& value)
    : CAttrObject(owner, name)
{
    // The qualified call keeps the store in this class's SetValue.
    CTextAttrObject::SetValue(value);
}

void CTextAttrObject::SetValue(const std::string& bytes)
{
    StoreValue(bytes, Utf8ToWideString(bytes));
}

std::wstring CTextAttrObject::GetTypeName() const
{
    // Password values report the password type name instead.
    return IsPasswordValue() ? GetPasswordTypeName() : LoadResourceText(ids::kStrTextType);
}

void CTextAttrObject::SaveValueAs(const std::wstring& extension, const std::wstring& fileName,
                                  const std::wstring& filter)
{
    SaveRawValue(extension, fileName, filter);
}

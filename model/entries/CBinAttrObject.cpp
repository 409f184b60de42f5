/*
 * Implements a binary attribute value. The stored bytes are shown through FormatBinaryValueText,
 * and the Type column shows the password scheme for password values or the binary type name
 * otherwise. Saving lets the node dialog port pick a file, then writes the raw bytes through
 * WriteValueFile or writes text through ConvertValueText.
 */
#include "model/entries/CBinAttrObject.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/ports/NodeDialogs.h"
#include "platform/ResourceText.h"
#include "model/values/ValueFiles.h"
#include "model/values/ValueText.h"
#include "platform/ShellPorts.h"

CBinAttrObject::CBinAttrObject(AttributeOwner* owner, const std::string& name, const std::string& value)
    : CAttrObject(owner, name)
{
    // Qualified, so the constructor calls this class's SetValue even if a further subclass
    // overrides it.
    CBinAttrObject::SetValue(value);
}

void CBinAttrObject::SetValue(const std::string& bytes)
{
    StoreValue(bytes, FormatBinaryValueText(bytes));
}

std::wstring CBinAttrObject::GetTypeName() const
{
    return IsPasswordValue() ? GetPasswordTypeName() : LoadResourceText(ids::kStrBinaryType);
}

bool CBinAttrObject::CanRenameInList() const
{
    return GetOwner() && !IsOperational() && !IsReadOnly() && !IsNamingValue();
}

void CBinAttrObject::SaveValueAs(const std::wstring& extension, const std::wstring& fileName,
                                 const std::wstring& filter)
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    BinaryFileChoice choice;
    // Nothing is written when there is no dialog port or the dialog is cancelled.
    if (!dialogs || !dialogs->ChooseBinaryFile(extension, fileName, filter, choice))
        return;
    if (!choice.base64) {
        WriteValueFile(choice.path);
        return;
    }
    // The limit passed is -1 whenever the choice leaves the limit off. A failed conversion shows
    // the write-failed message box.
    if (!ConvertValueText(WideToUtf8Text(choice.path), GetValue(), choice.limitOn, choice.limitOn ? choice.limit : -1))
        platform::ShowMessageBox(LoadResourceText(ids::kStrWriteFailed), platform::kMbOk | platform::kMbIconError);
}

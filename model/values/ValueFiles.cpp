/*
 * Converts attribute value bytes to and from base64 text and moves that text through files. Saving
 * and converting both go through WriteBase64File. For a positive line length it breaks the encoded
 * text into lines, each ending in a newline. Loading strips every CR and LF, so a wrapped file
 * gives back one unbroken string. Decoding first checks the text with IsBase64Text and gives an
 * empty string for anything that fails. Failed reads and saves show an error box built from a
 * resource string, while ConvertValueText reports failure only through its result.
 */
#include "model/values/ValueFiles.h"

#include <cstdlib>
#include <memory>

#include "base/Base64.h"
#include "ids/StringIds.h"
#include "platform/FileText.h"
#include "platform/ResourceLibrary.h"
#include "platform/ShellPorts.h"

namespace {

bool IsAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

void ShowFileError(unsigned id)
{
    std::wstring text;
    platform::ResourceLibrary::Current().LoadWideString(id, text);
    platform::ShowMessageBox(text, platform::kMbOk | platform::kMbIconError);
}

// The one writer of base64 value files.
bool WriteBase64File(const std::string& path, const std::string& bytes, int lineLength)
{
    std::string text = Base64EncodeString(bytes);
    // Example: 10 encoded characters with lineLength 4 give lines of 4, 4 and 2 characters, each
    // followed by a newline; zero or less leaves the text on one line with no newline added.
    if (lineLength > 0) {
        const size_t step = static_cast<size_t>(lineLength);
        std::string lines;
        lines.reserve(text.size() + text.size() / step + 1);
        for (size_t pos = 0; pos < text.size(); pos += step) {
            lines.append(text, pos, step);
            lines += '\n';
        }
        text.swap(lines);
    }
    return platform::WriteStringToFile(text, path) == 0;
}

} // namespace

std::string Base64EncodeString(const std::string& bytes)
{
    size_t length = 0;
    // The encoder's buffer is released with free when the pointer goes out of scope, and a null
    // result gives an empty string.
    std::unique_ptr<char, decltype(&std::free)> encoded(
        Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &length), &std::free);
    return encoded ? std::string(encoded.get(), length) : std::string();
}

std::string Base64DecodeString(const std::string& text)
{
    // Empty or malformed text gives an empty string without calling the decoder.
    if (text.empty() || !IsBase64Text(text))
        return std::string();
    size_t length = 0;
    std::unique_ptr<unsigned char, decltype(&std::free)> decoded(Base64Decode(text.data(), text.size(), &length),
                                                                 &std::free);
    return decoded ? std::string(reinterpret_cast<const char*>(decoded.get()), length) : std::string();
}

bool IsBase64Text(const std::string& text)
{
    // Only whole groups of four pass. At most two trailing '=' are set aside, and everything
    // before them must be in the alphabet. So "QQ==" passes, while "Q===" fails on its second
    // character.
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (!IsAlphabet(text[i]))
            return false;
    return true;
}

bool LoadBase64TextFile(const std::string& path, std::string& text)
{
    std::string bytes;
    if (platform::ReadFileToString(path, bytes) != 0) {
        ShowFileError(ids::kStrReadFailed);
        return false;
    }
    // The output is only cleared once the read has succeeded, so a failed load leaves text as it
    // was.
    text.clear();
    text.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            text += c;
    return true;
}

bool SaveBase64TextFile(const std::string& path, const std::string& bytes, bool wrap, int lineLength)
{
    if (WriteBase64File(path, bytes, wrap ? lineLength : 0))
        return true;
    ShowFileError(ids::kStrWriteFailed);
    return false;
}

bool ConvertValueText(const std::string& path, const std::string& bytes, bool limitLines, int limit)
{
    // Unlike SaveBase64TextFile, a failure here shows no message and is reported only by returning
    // false.
    return WriteBase64File(path, bytes, limitLines ? limit : 0);
}

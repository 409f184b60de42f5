// Base64 value files: any text decodes without a crash, any bytes come back
// through the encoding, and a file saved (wrapped or not) loads back.
#include <unistd.h>

#include "model/values/ValueFiles.h"
#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
    // The process id in the name gives parallel runs separate files; the file is removed once Run
    // returns.
    const std::string path = "/tmp/fuzz_base64_files." + std::to_string(getpid());
    const std::vector<std::string> seeds = {"SGVsbG8gd29ybGQ=", "YQ==\r\nYg==",          "////", "=", "A",
                                            "\xff\xd8\xff\xe0", std::string("\0\0\0", 3)};
    const int status = fuzz::Run(argc, argv, "fuzz_base64_files", seeds,
                                 [&path](const std::string& bytes, fuzz::Mutator& mutator) -> std::string {
                                     // The results of these two calls are ignored: for arbitrary
                                     // text only a crash or a sanitizer report counts.
                                     Base64DecodeString(bytes);
                                     IsBase64Text(bytes);
                                     const std::string encoded = Base64EncodeString(bytes);
                                     if (!IsBase64Text(encoded))
                                         return "the encoding is not base64 text";
                                     if (Base64DecodeString(encoded) != bytes)
                                         return "the bytes do not come back";
                                     // About one input in sixteen also goes through a file, with
                                     // random wrapping and a line length of 4 to 83.
                                     if (mutator.Below(16) == 0) {
                                         const bool wrap = mutator.Below(2) == 0;
                                         const int length = 4 + static_cast<int>(mutator.Below(80));
                                         if (!SaveBase64TextFile(path, bytes, wrap, length))
                                             return "the file could not be saved";
                                         std::string text;
                                         if (!LoadBase64TextFile(path, text))
                                             return "the saved file does not load";
                                         // The loaded text is decoded rather than compared with
                                         // what was saved, so any line breaks that wrapping added
                                         // must decode away.
                                         if (Base64DecodeString(text) != bytes)
                                             return "the saved file does not give the bytes back";
                                     }
                                     return std::string();
                                 });
    // Removed once after all iterations; each save in the loop overwrites the same path.
    unlink(path.c_str());
    return status;
}

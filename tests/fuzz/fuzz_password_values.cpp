// Stored password values: the scheme of any text, UTF-8 or not.
#include "base/Utf8.h"
#include "model/values/PasswordScheme.h"
#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
    // Seeds mix braced prefixes, empty braces, a value without braces and bytes that are not
    // UTF-8.
    const std::vector<std::string> seeds = {"{SSHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=",
                                            "{crypt}$6$salt$hash",
                                            "{MD5}",
                                            "plain",
                                            "{}",
                                            "{SHA512}\xff\xfe",
                                            "{CLEARTEXT}x"};
    return fuzz::Run(argc, argv, "fuzz_password_values", seeds,
                     [](const std::string& bytes, fuzz::Mutator&) -> std::string {
                         // Bytes that are not valid UTF-8 go through the conversion too, so the
                         // check covers whatever it yields for them.
                         const std::wstring value = Utf8ToWideString(bytes);
                         // A value with a known scheme names a scheme.
                         if (GetPasswordScheme(value) != kSchemeNone && !HasPasswordScheme(value))
                             return "a known scheme that HasPasswordScheme does not see";
                         // Any other combination of the two answers is no finding.
                         return std::string();
                     });
}

// The update server's reply: nothing may crash, and a reply taken has its
// build from its first field and a date only when it said one.
#include "shellcore/UpdateCheck.h"
#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> seeds = {"1234-20261209-A new build is out-x-y-z",
                                            "99-20261209120000-Text with - inside-a-b-c", "0--\xC3\xA9t\xC3\xA9-1-2-3",
                                            "-----", "12a-2026-x-y-z-w"};
    return fuzz::Run(argc, argv, "fuzz_update_reply", seeds,
                     [](const std::string& bytes, fuzz::Mutator&) -> std::string {
                         UpdateReply reply;
                         if (!ParseUpdateReply(bytes, reply))
                             return std::string();
                         if (reply.build < 0)
                             return "a negative build " + std::to_string(reply.build);
                         FormatReplyDate(reply);
                         return std::string();
                     });
}

// The LDIF writer: a record of random DN and value bytes, read back by the
// directory library's own LDIF line parser, gives the same DN and bytes.
#include <cstdio>

#include <ldap.h>
#include <ldif.h>

#include <cstring>

#include "dialogcore/export/LdifRecordWriter.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// One parsed logical line: its attribute type and its value as ldif_parse_line2 decoded it.
struct Line {
    std::string type;
    std::string value;
};

// The record's logical lines (folds undone), each parsed by the library.
bool ParseBack(const std::string& text, std::vector<Line>& lines, std::string& problem)
{
    // Lines starting with a space continue the previous logical line, without that space, which
    // undoes LDIF folding; empty lines are dropped and a trailing CR is removed, so CRLF and LF
    // output parse alike.
    std::vector<std::string> logical;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        if (!line.empty() && line[0] == ' ' && !logical.empty())
            logical.back() += line.substr(1);
        else if (!line.empty())
            logical.push_back(line);
    }
    for (std::string& one : logical) {
        // ldif_parse_line2 writes into the line it is given, so each line goes through its own
        // NUL-terminated writable copy.
        std::vector<char> buffer(one.begin(), one.end());
        buffer.push_back('\0');
        berval type{0, nullptr};
        berval value{0, nullptr};
        // Set by the library when the value was allocated separately and must be freed with
        // ber_memfree.
        int freeValue = 0;
        if (ldif_parse_line2(buffer.data(), &type, &value, &freeValue) != 0) {
            problem = "the library cannot parse the line: " + one;
            return false;
        }
        // A value with a null bv_val is taken as empty.
        lines.push_back({std::string(type.bv_val, type.bv_len),
                         value.bv_val ? std::string(value.bv_val, value.bv_len) : std::string()});
        if (freeValue)
            ber_memfree(value.bv_val);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::string_literals;
    // Fields parted by 0xFE: the DN, then values of "description" and "cn".
    const std::vector<std::string> seeds = {
        "cn=Jane,o=lab\xFE"
        "plain value\xFE"
        "Jane",
        "cn=J\xC3\xBCrgen,o=lab\xFE:starts with a colon\xFE< angle\xFE trailing space ",
        "cn=nul\0,o=lab\xFE\0\x01\x02\xFE\r\n"s, " lead,o=lab\xFE\xFF\xFE\xFE"};
    return fuzz::Run(
        argc, argv, "fuzz_ldif_writer", seeds, [](const std::string& input, fuzz::Mutator& mutator) -> std::string {
            std::vector<std::string> fields;
            // Splits at each 0xFE, so n separators always give n+1 fields, a trailing separator
            // gives an empty last field, and fields[0] always exists.
            size_t at = 0;
            for (;;) {
                size_t end = input.find('\xFE', at);
                fields.push_back(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
                if (end == std::string::npos)
                    break;
                at = end + 1;
            }
            if (fields[0].empty())
                return std::string(); // a record needs a DN
            // The line end is chosen at random for each input, so ParseBack's CR handling is
            // exercised both ways.
            LdifRecordWriter writer(mutator.Below(2) ? LdifLineEnd::CrLf : LdifLineEnd::Lf, "dn");
            writer.AppendVersion();
            writer.BeginRecord(fields[0]);
            for (size_t i = 1; i < fields.size(); ++i)
                writer.AppendAttribute(i % 2 ? "description" : "cn", fields[i]);
            std::vector<Line> lines;
            std::string problem;
            if (!ParseBack(writer.Take(), lines, problem))
                return problem;
            // Expected: a version line, a dn line and one line per value; three fields, for
            // example, give four lines.
            if (lines.size() != fields.size() + 1)
                return std::to_string(lines.size()) + " lines read back";
            if (lines[0].type != "version" || lines[0].value != "1")
                return "no version line first";
            if (lines[1].type != "dn" || lines[1].value != fields[0])
                return "the DN reads back as \"" + lines[1].value + "\"";
            // Value field i is compared with lines[i + 1], which skips the version line.
            for (size_t i = 1; i < fields.size(); ++i)
                if (lines[i + 1].value != fields[i])
                    return "value " + std::to_string(i) + " reads back otherwise";
            return std::string();
        });
}

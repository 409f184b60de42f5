// The schema's description parsers with every relaxation on: nothing may
// crash, and a parsed description printed parses again to the same text.
#include <memory>

#include "schema/SchemaDescriptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Parses the text, prints the result and parses that print. Text that does not parse at all is no
// finding, but a printed form must parse again and print to itself. Comparing printed texts,
// rather than parsed structures, lets one template serve all five description types.
template <typename Parse, typename Print>
std::string RoundTrip(const std::string& text, Parse parse, Print print)
{
    int code = 0;
    const char* stop = nullptr;
    // code and stop receive the parser's outputs and are not read here.
    auto parsed = parse(text.c_str(), &code, &stop);
    if (!parsed)
        return std::string();
    const std::string printed = print(*parsed);
    // code and stop are reused; what the first parse left in them is not read.
    auto again = parse(printed.c_str(), &code, &stop);
    if (!again)
        return "the printed form does not parse: " + printed;
    if (print(*again) != printed)
        return "the printed form prints otherwise: " + printed;
    return std::string();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> seeds = {
        "( 2.5.4.3 NAME ( 'cn' 'commonName' ) DESC 'RFC4519: common name' SUP name EQUALITY caseIgnoreMatch "
        "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15{32768} X-ORIGIN 'RFC 4519' )",
        "( 2.5.6.6 NAME 'person' DESC 'RFC2256: a person' SUP top STRUCTURAL MUST ( sn $ cn ) MAY ( userPassword $ "
        "telephoneNumber $ seeAlso $ description ) )",
        "( 2.5.13.2 NAME 'caseIgnoreMatch' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )",
        "( 2.5.13.2 NAME 'caseIgnoreMatch' APPLIES ( cn $ sn $ o ) )",
        "( 1.3.6.1.4.1.1466.115.121.1.15 DESC 'Directory String' X-NOT-HUMAN-READABLE 'FALSE' )",
        "( 1.2.3 NAME 'x' OBSOLETE SINGLE-VALUE COLLECTIVE NO-USER-MODIFICATION USAGE directoryOperation )"};
    // Every bit is set, so each relaxation flag the parsers take is on.
    const unsigned all = ~0u;
    return fuzz::Run(argc, argv, "fuzz_schema", seeds, [all](const std::string& text, fuzz::Mutator&) -> std::string {
        std::string finding;
        // Keeps only the first finding; all five parsers still run on each input.
        auto note = [&finding](std::string found) {
            if (finding.empty())
                finding = std::move(found);
        };
        note(RoundTrip(
            text, [all](const char* t, int* c, const char** s) { return ParseAttributeTypeDescription(t, c, s, all); },
            [](const AttributeTypeDescription& d) { return PrintAttributeTypeDescription(d); }));
        note(RoundTrip(
            text, [all](const char* t, int* c, const char** s) { return ParseObjectClassDescription(t, c, s, all); },
            [](const ObjectClassDescription& d) { return PrintObjectClassDescription(d); }));
        note(RoundTrip(
            text, [all](const char* t, int* c, const char** s) { return ParseMatchingRuleDescription(t, c, s, all); },
            [](const MatchingRuleDescription& d) { return PrintMatchingRuleDescription(d); }));
        note(RoundTrip(
            text,
            [all](const char* t, int* c, const char** s) { return ParseMatchingRuleUseDescription(t, c, s, all); },
            [](const MatchingRuleUseDescription& d) { return PrintMatchingRuleUseDescription(d); }));
        // The syntax parser takes no flags argument.
        note(RoundTrip(
            text, [](const char* t, int* c, const char** s) { return ParseSyntaxDescription(t, c, s); },
            [](const SyntaxDescription& d) { return PrintSyntaxDescription(d); }));
        return finding;
    });
}

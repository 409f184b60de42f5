/*
 * Drives every fuzz program. Run reads the command line, seeds one Mutator and loops until the
 * time or iteration budget ends. It feeds each seed unchanged first, then mutants of a corpus that
 * grows from the seeds, to the program's check. Mutate makes one to four random edits drawn from
 * that Mutator, and checks receive the same Mutator, so their draws belong to the same random
 * sequence as the inputs. Findings are counted, the first five are printed with their input
 * escaped by Printable, and the summary line gives the seed for a rerun.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

// Case 1 of Mutate writes one of these values over a byte; it indexes them through sizeof, so
// entries can be added without other changes.
const unsigned char kEdgeBytes[] = {0x00, 0x01, 0x0A, 0x0D, 0x1F, 0x20, 0x22, 0x2C, 0x3A, 0x3C, 0x3D, 0x3E,
                                    0x5C, 0x7B, 0x7D, 0x7F, 0x80, 0xBF, 0xC0, 0xEF, 0xF0, 0xFE, 0xFF};

void Usage(const char* name)
{
    std::fprintf(stderr, "usage: %s [--seconds N | --iterations N] [--seed N]\n", name);
}

// Every byte outside printable ASCII, and the backslash itself, becomes \xHH, so a finding's input
// prints on one line and the escapes stay unambiguous; a byte 0x0A, for example, becomes the four
// characters \x0A.
std::string Printable(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace

std::string Mutator::Mutate(const std::string& input, const std::vector<std::string>& seeds)
{
    std::string out = input;
    // Below(4) gives 0 to 3, so there are one to four edits.
    const size_t edits = 1 + Below(4);
    for (size_t e = 0; e < edits; ++e) {
        // Cases 0 to 5 each make one kind of edit and the default (6) truncates; edits that index
        // into the input are skipped when it is empty.
        switch (Below(7)) {
        case 0:
            if (!out.empty())
                out[Below(out.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1:
            if (!out.empty())
                out[Below(out.size())] = static_cast<char>(kEdgeBytes[Below(sizeof kEdgeBytes)]);
            break;
        // The position ranges over size()+1, so the new byte can also go at the end.
        case 2: out.insert(Below(out.size() + 1), 1, static_cast<char>(Below(256))); break;
        case 3:
            if (!out.empty()) {
                const size_t at = Below(out.size());
                // Deletes 1 to min(16, bytes from at to the end), so the erase never runs past the
                // end; with size 5 and at 3 it removes 1 or 2 bytes.
                out.erase(at, 1 + Below(std::min<size_t>(16, out.size() - at)));
            }
            break;
        case 4:
            if (!out.empty()) {
                const size_t at = Below(out.size());
                // The copied piece is 1 to 32 bytes from at, bounded by what remains, and is
                // inserted at any position, the end included.
                const std::string piece = out.substr(at, 1 + Below(std::min<size_t>(32, out.size() - at)));
                out.insert(Below(out.size() + 1), piece);
            }
            break;
        case 5:
            if (!seeds.empty()) {
                const std::string& other = seeds[Below(seeds.size())];
                if (!other.empty()) {
                    const size_t at = Below(other.size());
                    // Splices a slice of a random seed, from a random start up to at most the rest
                    // of that seed.
                    out.insert(Below(out.size() + 1), other.substr(at, 1 + Below(other.size() - at)));
                }
            }
            break;
        default:
            // Only inputs of two or more bytes are cut, to a length of 0 to size-1; a size of 2,
            // for example, becomes 0 or 1.
            if (out.size() > 1)
                out.resize(Below(out.size()));
            break;
        }
    }
    return out;
}

int Run(int argc, char** argv, const char* name, const std::vector<std::string>& seeds, const Check& check)
{
    // Ten seconds unless --seconds is given; iterations stays -1 until --iterations is given, and
    // a count then replaces the clock as the stop condition.
    double seconds = 10;
    long long iterations = -1;
    // Without --seed the clock picks the seed; it is printed at the end so the run can be
    // repeated.
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) {
            iterations = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            // An unknown argument, or a flag with no value after it, prints usage and exits with
            // 2, apart from the 1 that means findings.
            Usage(argv[0]);
            return 2;
        }
    }
    Mutator mutator(seed);
    // The corpus starts as the seeds and only grows; every mutant is made from one of its members.
    std::vector<std::string> corpus = seeds;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0;
    long long findings = 0;
    for (;; ++done) {
        if (iterations >= 0 ? done >= iterations : std::chrono::steady_clock::now() >= end)
            break;
        std::string input;
        // The first seeds.size() iterations run the seeds unchanged; with no seeds at all every
        // input is empty.
        if (done < static_cast<long long>(seeds.size()))
            input = seeds[done];
        else if (!corpus.empty())
            input = mutator.Mutate(corpus[mutator.Below(corpus.size())], seeds);
        const std::string finding = check(input, mutator);
        if (!finding.empty()) {
            ++findings;
            // Every finding counts toward the exit status, but only the first five are printed.
            if (findings <= 5)
                std::printf("%s: finding: %s\n  input: \"%s\"\n", name, finding.c_str(), Printable(input).c_str());
        } else if (corpus.size() < 4096 && mutator.Below(64) == 0) {
            // Mutants that pass go on mutating, so inputs drift further.
            corpus.push_back(input);
        }
    }
    std::printf("%s: %lld iterations, %lld findings (seed %llu)\n", name, done, findings,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    // Exit status 1 on any finding, 0 otherwise.
    return findings ? 1 : 0;
}

} // namespace fuzz

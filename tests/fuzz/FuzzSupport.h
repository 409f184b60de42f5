#pragma once
// What every fuzz program shares: its command line ("--seconds N" or
// "--iterations N", "--seed N"), random mutation of valid seeds, and the loop
// that feeds each mutant to the program's check, prints the iterations and
// findings, and makes the exit status non-zero on a finding. The sanitizers
// end the process on what they find themselves.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

class Mutator {
public:
    explicit Mutator(uint64_t seed) : m_random(seed) {}
    // A few random edits of input: bytes flipped, set to edge values,
    // inserted, deleted, repeated, or spliced in from another seed.
    std::string Mutate(const std::string& input, const std::vector<std::string>& seeds);
    size_t Below(size_t bound) { return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(m_random) : 0; }
    std::mt19937_64& Random() { return m_random; }

private:
    std::mt19937_64 m_random;
};

// What a check says of one input: empty for nothing wrong, else the finding.
typedef std::function<std::string(const std::string& input, Mutator& mutator)> Check;

// Runs check on mutants of the seeds (and the seeds themselves first) for the
// time or the count the command line gives; the exit status of main.
int Run(int argc, char** argv, const char* name, const std::vector<std::string>& seeds, const Check& check);

} // namespace fuzz

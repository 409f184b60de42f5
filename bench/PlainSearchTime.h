#pragma once
// The plain side of the node benchmarks: a new session, an anonymous simple
// bind (as the program's server node binds), a one-level search asking for no
// attributes ("1.1"), through libldap alone, every entry read; all of it timed.

#include <stdexcept>
#include <string>

#include "bench/BenchSupport.h"
#include "tests/support/PlainLdapSearch.h"

namespace bench {

// Milliseconds of the search below base; throws when it did not read the
// expected number of entries.
inline double TimePlainOneLevelSearch(int port, const std::string& base, size_t expected)
{
    const Clock::time_point start = Clock::now();
    const size_t entries = testsupport::PlainLdapRead(port, base, 1, "(objectClass=*)", {"1.1"}, nullptr,
                                                      testsupport::PlainBind::Anonymous);
    const double ms = Millis(Clock::now() - start);
    if (entries != expected)
        throw std::runtime_error("plain search: " + std::to_string(entries) + " entries");
    return ms;
}

} // namespace bench

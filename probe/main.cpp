#include "helpers/Connectivity.Exchange.h"
#include "helpers/Connectivity.ResultLine.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

// The connectivity check's HEAD, in a process of its own so the program never
// loads libcurl and the TLS libraries it brings, which stay once loaded.
// Arguments: the address, the resolve entry for the first hop (or ""), and
// when the check began, in nanoseconds of the monotonic clock the program
// reads too. The result goes to standard output as one line.
int main(int argc, char *argv[])
{
    using namespace ConnectivityExchange;
    if (argc != 4)
        return 2;
    long long startedNs = 0;
    const char *const startedEnd = argv[3] + std::strlen(argv[3]);
    const auto [end, error] = std::from_chars(argv[3], startedEnd, startedNs);
    if (error != std::errc() || end != startedEnd)
        return 2;
    const TClock::time_point started{std::chrono::duration_cast<TClock::duration>(std::chrono::nanoseconds(startedNs))};
    const std::string line = Encode(Run(argv[1], argv[2], started, nullptr));
    const bool written = ::write(STDOUT_FILENO, line.data(), line.size()) == ssize_t(line.size());
    // Not exit(): a name lookup given up on may still hold libcurl's resolver
    // thread, and nothing here needs cleaning up.
    ::_exit(written ? 0 : 1);
}

// The connectivity probe (probe/main.cpp) with a name server of its own in
// front of the system's, for names no real name server may be asked: the
// probe's lookups call the system's getaddrinfo, and this definition in the
// executable comes first. Every other name goes to the real one.
//   stalled-*.quillmar.test  never answers (gives up after a minute)
//   slow-resolver.quillmar.test  answers 127.0.0.1 after 1.5 s
// Each lookup of a stalled name is appended, one line, to the file named by
// QUILLMAR_TEST_LOOKUP_LOG when set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using TGetAddrInfo = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const auto real = reinterpret_cast<TGetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const char stalledPrefix[] = "stalled-";
    const char ownSuffix[] = ".quillmar.test";
    const size_t length = node ? std::strlen(node) : 0;
    const bool own = length > std::strlen(ownSuffix) && std::strcmp(node + length - std::strlen(ownSuffix), ownSuffix) == 0;
    if (own && std::strncmp(node, stalledPrefix, std::strlen(stalledPrefix)) == 0) {
        if (const char *log = std::getenv("QUILLMAR_TEST_LOOKUP_LOG")) {
            if (FILE *file = std::fopen(log, "a")) {
                std::fprintf(file, "%s\n", node);
                std::fclose(file);
            }
        }
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return EAI_AGAIN;
    }
    if (own && std::strcmp(node, "slow-resolver.quillmar.test") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return real("127.0.0.1", service, hints, res);
    }
    // Any other name of ours is unknown here, never asked of a real server.
    if (own)
        return EAI_NONAME;
    return real(node, service, hints, res);
}

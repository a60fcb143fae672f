#pragma once

#include <curl/curl.h>

// The libcurl entry points the program uses. On Linux the library is loaded
// when a check needs it, off the start-up's path, and unloaded once no check
// runs: with the libraries it needs in turn it is a third of what the loader
// maps before the splash can show, and megabytes the idle program would carry.
// Elsewhere it is linked as usual.
struct TCurlApi
{
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_timeout) multi_timeout = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

// Keeps libcurl loaded and initialised while it lives; any thread. The last
// lease to end unloads it (Linux), unless a lease asked to keep it: a
// transfer that gave up during a name lookup leaves libcurl's resolver
// thread in the system's lookup, running libcurl's code until it returns.
class TCurlLease
{
public:
    TCurlLease();
    ~TCurlLease();
    TCurlLease(const TCurlLease &) = delete;
    TCurlLease &operator=(const TCurlLease &) = delete;

    // Null when the library cannot be loaded or initialised.
    const TCurlApi *Api() const { return FApi; }
    // Keeps the library loaded for the rest of the run.
    void KeepLoaded();
    // Whether the library is loaded now (tests).
    static bool Loaded();

private:
    const TCurlApi *FApi = nullptr;
};

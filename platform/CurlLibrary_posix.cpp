#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace {

template <class T>
bool Bind(void *library, const char *name, T &entry)
{
    entry = reinterpret_cast<T>(::dlsym(library, name));
    return entry != nullptr;
}

const TCurlApi *Load()
{
    // The library's own name (its soname), as the package installs it.
    void *library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static TCurlApi api;
    const bool bound = Bind(library, "curl_global_init", api.global_init) &&
                       Bind(library, "curl_easy_init", api.easy_init) &&
                       Bind(library, "curl_easy_setopt", api.easy_setopt) &&
                       Bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
                       Bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                       Bind(library, "curl_slist_append", api.slist_append) &&
                       Bind(library, "curl_slist_free_all", api.slist_free_all) &&
                       Bind(library, "curl_multi_init", api.multi_init) &&
                       Bind(library, "curl_multi_add_handle", api.multi_add_handle) &&
                       Bind(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                       Bind(library, "curl_multi_perform", api.multi_perform) &&
                       Bind(library, "curl_multi_info_read", api.multi_info_read) &&
                       Bind(library, "curl_multi_timeout", api.multi_timeout) &&
                       Bind(library, "curl_multi_poll", api.multi_poll) &&
                       Bind(library, "curl_multi_cleanup", api.multi_cleanup);
    // Kept loaded for the rest of the run, bound or not.
    return bound ? &api : nullptr;
}

} // namespace

const TCurlApi *CurlApi()
{
    static const TCurlApi *const api = Load();
    return api;
}

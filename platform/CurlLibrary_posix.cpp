/*
 * Loads libcurl on demand and shares one process-wide TLibrary among all leases, each access under
 * its mutex. The first lease loads it, binds every entry point and runs curl_global_init. The last
 * lease to end runs curl_global_cleanup and unloads it, unless KeepLoaded set Kept. A failed load
 * leaves Handle null, so the next lease that finds the count at zero tries again.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

template <class T>
bool Bind(void *library, const char *name, T &entry)
{
    // A null entry means the symbol is missing.
    entry = reinterpret_cast<T>(::dlsym(library, name));
    return entry != nullptr;
}

struct TLibrary
{
    std::mutex Lock;
    int Leases = 0;
    bool Kept = false;
    void *Handle = nullptr;
    bool Ready = false; // loaded, bound and initialised
    TCurlApi Api;

    void Load()
    {
        // The library's own name (its soname), as the package installs it.
        Handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            return;
        TCurlApi &api = Api;
        // The && chain stops at the first missing symbol, and curl_global_init runs only once all
        // sixteen entries are bound.
        Ready = Bind(Handle, "curl_global_init", api.global_init) &&
                Bind(Handle, "curl_global_cleanup", api.global_cleanup) &&
                Bind(Handle, "curl_easy_init", api.easy_init) &&
                Bind(Handle, "curl_easy_setopt", api.easy_setopt) &&
                Bind(Handle, "curl_easy_getinfo", api.easy_getinfo) &&
                Bind(Handle, "curl_easy_cleanup", api.easy_cleanup) &&
                Bind(Handle, "curl_slist_append", api.slist_append) &&
                Bind(Handle, "curl_slist_free_all", api.slist_free_all) &&
                Bind(Handle, "curl_multi_init", api.multi_init) &&
                Bind(Handle, "curl_multi_add_handle", api.multi_add_handle) &&
                Bind(Handle, "curl_multi_remove_handle", api.multi_remove_handle) &&
                Bind(Handle, "curl_multi_perform", api.multi_perform) &&
                Bind(Handle, "curl_multi_info_read", api.multi_info_read) &&
                Bind(Handle, "curl_multi_timeout", api.multi_timeout) &&
                Bind(Handle, "curl_multi_poll", api.multi_poll) &&
                Bind(Handle, "curl_multi_cleanup", api.multi_cleanup) &&
                api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        // Global cleanup is skipped here: either a symbol was missing or global_init itself
        // failed.
        if (!Ready)
            Unload(/*initialised=*/false);
    }

    void Unload(bool initialised)
    {
        if (initialised)
            Api.global_cleanup();
        ::dlclose(Handle);
        Handle = nullptr;
        Ready = false;
        // The table is cleared so no pointer into the unloaded image remains.
        Api = {};
    }
};

TLibrary &Library()
{
    // A function-local static, created once whichever thread asks first.
    static TLibrary library;
    return library;
}

} // namespace

TCurlLease::TCurlLease()
{
    TLibrary &library = Library();
    const std::lock_guard lock(library.Lock);
    // Loaded by the first lease; a library that failed is tried again by the next.
    if (library.Leases++ == 0 && !library.Handle)
        library.Load();
    // A lease sees the table only while Ready holds; after a failed load it gets null.
    FApi = library.Ready ? &library.Api : nullptr;
}

TCurlLease::~TCurlLease()
{
    TLibrary &library = Library();
    const std::lock_guard lock(library.Lock);
    // After a failed load Handle is null, so nothing is unloaded, yet the count still falls so a
    // later lease retries.
    if (--library.Leases == 0 && library.Handle && !library.Kept)
        library.Unload(/*initialised=*/true);
}

void TCurlLease::KeepLoaded()
{
    TLibrary &library = Library();
    const std::lock_guard lock(library.Lock);
    // Kept is never cleared.
    library.Kept = true;
}

bool TCurlLease::Loaded()
{
    TLibrary &library = Library();
    const std::lock_guard lock(library.Lock);
    return library.Handle != nullptr;
}

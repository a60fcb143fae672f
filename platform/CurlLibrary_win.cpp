#include "platform/CurlLibrary.h"

// Linked with the program: initialised once, never unloaded.
TCurlLease::TCurlLease()
{
    static const TCurlApi api{&curl_global_init,         &curl_global_cleanup, &curl_easy_init,
                              &curl_easy_setopt,         &curl_easy_getinfo,   &curl_easy_cleanup,
                              &curl_slist_append,        &curl_slist_free_all, &curl_multi_init,
                              &curl_multi_add_handle,    &curl_multi_remove_handle,
                              &curl_multi_perform,       &curl_multi_info_read,
                              &curl_multi_timeout,       &curl_multi_poll,     &curl_multi_cleanup};
    // curl_global_init must not race with itself: a function-local static
    // runs it exactly once, whichever thread asks first.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    FApi = ready ? &api : nullptr;
}

TCurlLease::~TCurlLease() = default;

void TCurlLease::KeepLoaded() {}

bool TCurlLease::Loaded()
{
    return true;
}

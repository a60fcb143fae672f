#pragma once

// Class-level UI services shared by every window. Never instantiated.
class THelpsAll
{
public:
    THelpsAll() = delete;

    // --- Connectivity -------------------------------------------------------

    // One fresh HEAD to the connectivity endpoint; true exactly when the final
    // answer is 204. Blocks the caller (at most the connect limit plus the
    // response limit); never throws, shows or logs anything.
    static bool CheckInternet();

    // Limits of one check, in milliseconds.
    static constexpr long ConnectTimeoutMs = 2000;  // name resolution + TCP
    static constexpr long ResponseTimeoutMs = 2000; // from the established connection
    static constexpr long MaxRedirects = 5;
};

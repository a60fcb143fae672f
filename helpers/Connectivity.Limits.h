#pragma once

#include <chrono>

// The connectivity check's limits and clock, shared by the program and the
// probe process; free of Qt and of libcurl's headers (which bring the
// system's own on Windows).
namespace ConnectivityExchange {

constexpr long ConnectTimeoutMs = 2000;  // name resolution + TCP
constexpr long ResponseTimeoutMs = 2000; // from the established connection
constexpr long MaxRedirects = 5;
// The whole exchange, every hop included.
constexpr long OverallTimeoutMs = ConnectTimeoutMs + ResponseTimeoutMs;
// How often a wait looks whether the check is called off.
constexpr long StopLookMs = 50;

using TClock = std::chrono::steady_clock;

// Which of the check's limits ran out.
enum class TLimit { None = 0, Connect = 1, Response = 2, Overall = 3 };

} // namespace ConnectivityExchange

#pragma once

#include "helpers/Connectivity.Exchange.h"

#include <string>
#include <string_view>

namespace ConnectivityExchange {

// A result as one line of text, as the probe process hands it back; Decode
// refuses anything Encode does not write.
std::string Encode(const TResult &AResult);
bool Decode(std::string_view AText, TResult *AResult);

} // namespace ConnectivityExchange

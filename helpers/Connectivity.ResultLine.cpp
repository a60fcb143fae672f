/*
 * Encode writes a result as four decimal numbers split by spaces and ended by a newline, e.g. "1
 * 28 0 3\n" for an overall timeout; Decode reads exactly that back and checks every range before
 * touching AResult.
 */
#include "helpers/Connectivity.ResultLine.h"

#include <charconv>

namespace ConnectivityExchange {

std::string Encode(const TResult &AResult)
{
    return std::to_string(int(AResult.Performed)) + ' ' + std::to_string(int(AResult.Code)) + ' ' +
           std::to_string(AResult.Status) + ' ' + std::to_string(int(AResult.Expired)) + '\n';
}

bool Decode(std::string_view AText, TResult *AResult)
{
    long fields[4] = {};
    const char *at = AText.data();
    const char *const end = AText.data() + AText.size();
    for (long &field : fields) {
        const auto [next, error] = std::from_chars(at, end, field);
        if (error != std::errc() || next == end || (*next != ' ' && *next != '\n'))
            return false;
        at = next + 1;
    }
    // Trailing bytes are refused, and so is a last separator that is a space: "1 0 204 0 " fails
    // here.
    if (at != end || end[-1] != '\n')
        return false;
    const auto [performed, code, status, expired] = fields;
    if (performed < 0 || performed > 1 || code < 0 || code >= CURL_LAST || status < 0 || status > 999 ||
        expired < 0 || expired > long(TLimit::Overall))
        return false;
    AResult->Performed = performed == 1;
    AResult->Code = CURLcode(code);
    AResult->Status = status;
    AResult->Expired = TLimit(expired);
    return true;
}

} // namespace ConnectivityExchange

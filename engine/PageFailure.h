#pragma once

#include <QString>

// How the speed page failed to load, in a few words of pt-BR for the report:
// the engine's error domain and code (an HTTP status, or the browser's own
// network error number). Pure.
namespace PageFailure {

// ADomain is a QWebEngineLoadingInfo::ErrorDomain.
QString Text(int ADomain, int ACode);

} // namespace PageFailure

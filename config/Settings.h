#pragma once

#include <QString>

// Build settings, each overridable at run time by an environment variable of
// the same name.
namespace Settings {
QString SpeedTestUrl();     // QUILLMAR_SPEEDTEST_URL
QString ConnectivityUrl();  // QUILLMAR_CONNECTIVITY_URL
QString TargetHost();       // QUILLMAR_TARGET_HOST, a plain host name
QString HelpUrl();          // QUILLMAR_HELP_URL, empty: the installed manual
QString SiteUrl();          // QUILLMAR_SITE_URL, empty: the installed about page
// Link-quality test: numeric addresses measured instead of what the system
// reports; empty (or not an address): discovered.
QString GatewayAddress();   // QUILLMAR_GATEWAY
QString DnsServerAddress(); // QUILLMAR_DNS_SERVER

// True for a plain DNS host name (letters, digits, hyphens, dots): nothing a
// command line could read as an option, a second argument or shell syntax.
bool IsPlainHostName(const QString &host);
} // namespace Settings

// The rule for where credentials (the account token, the computer id, logins)
// may go: https anywhere, plain http only to the loopback interface (the local
// stand-in of the services and the sign-in listener). Anything else is refused
// and logged by host only. Every sender of credentials asks it, whatever its
// layer, so there is one rule.
#pragma once

#include <QString>
#include <QUrl>

namespace AccountAddress {

bool mayCarryCredentials(const QUrl& url);
// Logs the refusal (host only) when the address may not carry credentials.
bool checkCredentials(const QUrl& url, const char* who);
// "scheme://host:port": the key under which a service's tokens are kept.
QString origin(const QUrl& url);

} // namespace AccountAddress

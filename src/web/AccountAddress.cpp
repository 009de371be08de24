/*
 * Judges from a URL's scheme, host and user info whether credentials may go to it, and builds the
 * origin key from the same kind of URL.
 */
#include "web/AccountAddress.h"

#include <QDebug>
#include <QHostAddress>

namespace AccountAddress {

bool mayCarryCredentials(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Only a literal address parses and no name is looked up, so plain http to a host name is
    // refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool checkCredentials(const QUrl& url, const char* who)
{
    if (mayCarryCredentials(url))
        return true;
    qDebug("%s: refusing to send credentials to host %s", who, qPrintable(url.host()));
    return false;
}

QString origin(const QUrl& url)
{
    // With the default filled in, an https URL with port 443 and one with no port share a key.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host()).arg(port);
}

} // namespace AccountAddress

/*
 * Builds store addresses from a setting read anew on each call, so a changed one counts from the
 * next.
 */
#include "web/StoreSite.h"

#include "core/TykSettings.h"

namespace StoreSite {

const char* const BaseUrlKey = "store/baseUrl";

QUrl baseUrl()
{
    return QUrl(TykSettings().value(QLatin1String(BaseUrlKey), QStringLiteral("https://store.hobbelstane.com")).toString());
}

QUrl url(const QString& path)
{
    QUrl url = baseUrl();
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A base path "/shop/" and "/x" give "/shop/x".
    url.setPath(base + path);
    return url;
}

} // namespace StoreSite

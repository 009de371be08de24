/*
 * Plays the sign-in as two or three plain HTTP requests, with no real browser. consent() fetches
 * the page, takes the tx value out of its form and posts it back with the decision; signIn() then
 * fetches the address that answer redirects to. Both rely on WebServiceProcess::send not following
 * redirects, since the Location header has to be read here.
 */
#include "StandInBrowser.h"

#include "WebServiceProcess.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace StandInBrowser {

QUrl consent(const QUrl& authorisation, bool allow, QString* page)
{
    const WebServiceProcess::Reply form = WebServiceProcess::send("GET", authorisation);
    if (page)
        *page = QString::fromUtf8(form.body);
    static const QRegularExpression tx(QStringLiteral("name='tx' value='([^']+)'"));
    const QRegularExpressionMatch match = tx.match(QString::fromUtf8(form.body));
    // The page text is stored before this check, so a caller that passed `page` can read the
    // refusal.
    if (form.status != 200 || !match.hasMatch())
        return {};
    QUrl decide = authorisation;
    decide.setPath(QStringLiteral("/o/oauth2/decide"));
    decide.setQuery(QString());
    QUrlQuery fields;
    fields.addQueryItem(QStringLiteral("tx"), match.captured(1));
    fields.addQueryItem(QStringLiteral("decision"), allow ? QStringLiteral("allow") : QStringLiteral("deny"));
    const WebServiceProcess::Reply answer =
        WebServiceProcess::send("POST", decide, fields.toString(QUrl::FullyEncoded).toLatin1(),
                                "application/x-www-form-urlencoded");
    if (answer.status != 302)
        return {};
    return QUrl(QString::fromUtf8(answer.header("Location")));
}

QString signIn(const QUrl& authorisation, bool allow)
{
    const QUrl redirect = consent(authorisation, allow);
    if (redirect.isEmpty())
        return {};
    return QString::fromUtf8(WebServiceProcess::send("GET", redirect).body);
}

} // namespace StandInBrowser

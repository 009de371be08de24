#include "platform/webservice/ServiceControl.h"

#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>

const QString ServiceControl::Prefix = QStringLiteral("/control/");

void ServiceControl::install(ServiceRoutes& routes)
{
    routes.add("POST", Prefix + QStringLiteral("script"), [this](const ServiceCall& c) { return script(c); });
    routes.add("GET", Prefix + QStringLiteral("counts"), [this](const ServiceCall& c) { return counts(c); });
    routes.add("POST", Prefix + QStringLiteral("reset"), [this](const ServiceCall& c) { return reset(c); });
    routes.add("POST", Prefix + QStringLiteral("revoke"), [this](const ServiceCall& c) { return revoke(c); });
    routes.add("GET", Prefix + QStringLiteral("kept"), [this](const ServiceCall& c) { return kept(c); });
}

bool ServiceControl::take(const QString& path, Scripted* scripted)
{
    auto it = m_scripts.find(path);
    if (it == m_scripts.end() || it->isEmpty())
        return false;
    *scripted = it->takeFirst();
    return true;
}

// {"path": "/api.php/auth", "replies": [{"status": 429, "body": {...} or "text",
//  "contentType": "...", "delay": ms}, ...]}; "bodyBase64" gives a binary body,
// "noLength": true sends it without a Content-Length, "cutShort": true declares
// a length above the bytes sent ("length", or twice the body and some) and then
// closes the connection (with status 0 the route's own reply is cut short);
// "headers": {"Name": "value"} go with a scripted status.
ServiceReply ServiceControl::script(const ServiceCall& call)
{
    const QJsonObject request = call.json();
    const QString path = request.value(QStringLiteral("path")).toString();
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(Prefix))
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("bad path")}}, 400);
    for (const QJsonValue& value : request.value(QStringLiteral("replies")).toArray()) {
        const QJsonObject reply = value.toObject();
        Scripted scripted;
        scripted.status = reply.value(QStringLiteral("status")).toInt();
        scripted.delayMs = qBound(0, reply.value(QStringLiteral("delay")).toInt(), 120000);
        const QJsonValue body = reply.value(QStringLiteral("body"));
        if (body.isObject())
            scripted.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        else
            scripted.body = body.toString().toUtf8();
        if (reply.contains(QStringLiteral("bodyBase64")))
            scripted.body = QByteArray::fromBase64(reply.value(QStringLiteral("bodyBase64")).toString().toLatin1());
        scripted.noLength = reply.value(QStringLiteral("noLength")).toBool();
        scripted.cutShort = reply.value(QStringLiteral("cutShort")).toBool();
        scripted.declaredLength = qint64(reply.value(QStringLiteral("length")).toDouble());
        const QJsonObject headers = reply.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            scripted.headers.append({it.key().toLatin1(), it.value().toString().toUtf8()});
        if (reply.contains(QStringLiteral("contentType")))
            scripted.contentType = reply.value(QStringLiteral("contentType")).toString().toLatin1();
        m_scripts[path].append(scripted);
    }
    return ServiceReply::json({{QStringLiteral("queued"), int(m_scripts.value(path).size())}});
}

ServiceReply ServiceControl::counts(const ServiceCall&) const
{
    QJsonObject counts;
    for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it)
        counts.insert(it.key(), it.value());
    return ServiceReply::json({{QStringLiteral("counts"), counts}});
}

ServiceReply ServiceControl::reset(const ServiceCall&)
{
    m_scripts.clear();
    m_counts.clear();
    return ServiceReply::json({});
}

ServiceReply ServiceControl::revoke(const ServiceCall& call)
{
    const QString token = call.json().value(QStringLiteral("refresh_token")).toString();
    const bool revoked = m_identity && m_identity->revoke(token);
    return ServiceReply::json({{QStringLiteral("revoked"), revoked}}, revoked ? 200 : 404);
}

// "?name=publish-received": what the route kept; only the documents made for
// the tests, so no account or token record is ever read out.
ServiceReply ServiceControl::kept(const ServiceCall& call) const
{
    const QString name = call.query.queryItemValue(QStringLiteral("name"));
    if (!m_state || (name != QLatin1String("publish-received") && name != QLatin1String("writing-assist")))
        return ServiceReply::notFound();
    return ServiceReply::json(m_state->document(name));
}

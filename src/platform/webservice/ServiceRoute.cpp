#include "platform/webservice/ServiceRoute.h"

#include <QJsonDocument>

QJsonObject ServiceCall::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QUrlQuery ServiceCall::form() const
{
    // '+' stands for a space in a form body; QUrlQuery keeps it literal.
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

ServiceReply ServiceReply::json(const QJsonObject& object, int status)
{
    ServiceReply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

ServiceReply ServiceReply::html(const QString& page, int status)
{
    ServiceReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = page.toUtf8();
    return reply;
}

ServiceReply ServiceReply::redirect(const QString& location)
{
    ServiceReply reply;
    reply.status = 302;
    reply.contentType = "text/plain";
    reply.headers.append({"Location", location.toUtf8()});
    return reply;
}

ServiceReply ServiceReply::notFound()
{
    ServiceReply reply;
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "not found";
    return reply;
}

void ServiceRoutes::add(const QByteArray& method, const QString& path, ServiceHandler handler)
{
    m_routes.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

const ServiceHandler* ServiceRoutes::find(const QByteArray& method, const QString& path) const
{
    const auto it = m_routes.constFind(QString::fromLatin1(method) + QLatin1Char(' ') + path);
    return it == m_routes.constEnd() ? nullptr : &it.value();
}

bool ServiceRoutes::hasPath(const QString& path) const
{
    const QString tail = QLatin1Char(' ') + path;
    for (auto it = m_routes.constBegin(); it != m_routes.constEnd(); ++it)
        if (it.key().endsWith(tail))
            return true;
    return false;
}

#include "platform/webservice/ServiceRoute.h"

#include <QJsonDocument>

QJsonObject ServiceCall::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QByteArray ServiceCall::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QHash<QString, QString> ServiceCall::multipart() const
{
    QHash<QString, QString> parts;
    const QByteArray type = header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, from);
        if (next < 0)
            break;
        const QByteArray part = body.mid(from, next - from);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray head = part.left(split);
            QByteArray value = part.mid(split + 4);
            if (value.endsWith("\r\n"))
                value.chop(2);
            const qsizetype name = head.indexOf("name=\"");
            if (name >= 0) {
                const qsizetype end = head.indexOf('"', name + 6);
                parts.insert(QString::fromUtf8(head.mid(name + 6, end - name - 6)), QString::fromUtf8(value));
            }
        }
        from = next;
    }
    return parts;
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

void ServiceRoutes::addPrefix(const QByteArray& method, const QString& prefix, ServiceHandler handler)
{
    m_prefixes.insert(QString::fromLatin1(method) + QLatin1Char(' ') + prefix, std::move(handler));
}

const ServiceHandler* ServiceRoutes::find(const QByteArray& method, const QString& path) const
{
    const QString key = QString::fromLatin1(method) + QLatin1Char(' ') + path;
    const auto it = m_routes.constFind(key);
    if (it != m_routes.constEnd())
        return &it.value();
    const ServiceHandler* best = nullptr;
    qsizetype bestLength = -1;
    for (auto p = m_prefixes.constBegin(); p != m_prefixes.constEnd(); ++p)
        if (key.startsWith(p.key()) && p.key().size() > bestLength) {
            best = &p.value();
            bestLength = p.key().size();
        }
    return best;
}

bool ServiceRoutes::hasPath(const QString& path) const
{
    const QString tail = QLatin1Char(' ') + path;
    for (auto it = m_routes.constBegin(); it != m_routes.constEnd(); ++it)
        if (it.key().endsWith(tail))
            return true;
    for (auto it = m_prefixes.constBegin(); it != m_prefixes.constEnd(); ++it)
        if (path.startsWith(it.key().mid(it.key().indexOf(QLatin1Char(' ')) + 1)))
            return true;
    return false;
}

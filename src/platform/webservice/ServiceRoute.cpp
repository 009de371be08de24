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

namespace {

QString decodeParameter(const QByteArray& value)
{
    QByteArray out = value;
    out.replace("%22", "\"").replace("%0D", "\r").replace("%0A", "\n").replace("%0d", "\r").replace("%0a", "\n");
    return QString::fromUtf8(out);
}

// `form-data; name="a"; filename="b"`: false unless every parameter is a
// quoted one without a stray quote after it.
bool readDisposition(const QByteArray& value, FormPart& part)
{
    QByteArray rest = value.trimmed();
    if (!rest.startsWith("form-data"))
        return false;
    rest = rest.mid(9).trimmed();
    bool named = false;
    while (!rest.isEmpty()) {
        if (!rest.startsWith(';'))
            return false;
        rest = rest.mid(1).trimmed();
        const qsizetype eq = rest.indexOf('=');
        if (eq <= 0 || rest.size() < eq + 2 || rest.at(eq + 1) != '"')
            return false;
        const QByteArray key = rest.left(eq).trimmed().toLower();
        const qsizetype close = rest.indexOf('"', eq + 2);
        if (close < 0)
            return false;
        const QByteArray raw = rest.mid(eq + 2, close - eq - 2);
        if (key == "name") {
            part.name = decodeParameter(raw);
            named = true;
        } else if (key == "filename") {
            part.fileName = decodeParameter(raw);
            part.hasFileName = true;
        }
        rest = rest.mid(close + 1).trimmed();
    }
    return named;
}

} // namespace

QList<FormPart> ServiceCall::formParts() const
{
    QList<FormPart> parts;
    const QByteArray type = header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.trimmed().toLower().startsWith("multipart/form-data") || at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const qsizetype semicolon = boundary.indexOf(';');
    if (semicolon >= 0)
        boundary = boundary.left(semicolon);
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "\r\n--" + boundary;
    // The first delimiter may open the body without the line break before it.
    const QByteArray text = "\r\n" + body;
    qsizetype from = text.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (text.mid(from, 2) == "--")
            break;
        const qsizetype next = text.indexOf(delimiter, from);
        if (next < 0)
            break;
        QByteArray chunk = text.mid(from, next - from);
        if (chunk.startsWith("\r\n"))
            chunk = chunk.mid(2);
        FormPart part;
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        const QByteArray head = split >= 0 ? chunk.left(split) : chunk;
        part.body = split >= 0 ? chunk.mid(split + 4) : QByteArray();
        part.malformed = split < 0;
        bool disposition = false;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.left(line.size() - 1) : line;
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0) {
                part.malformed = true;
                continue;
            }
            const QByteArray key = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                disposition = !disposition && readDisposition(value, part);
                if (!disposition)
                    part.malformed = true;
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        if (!disposition)
            part.malformed = true;
        parts.append(part);
        from = next;
    }
    return parts;
}

QHash<QString, QString> ServiceCall::multipart() const
{
    QHash<QString, QString> parts;
    for (const FormPart& part : formParts())
        if (!part.malformed)
            parts.insert(part.name, QString::fromUtf8(part.body));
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

// One request as a route of the stand-in sees it, the reply it gives, and the
// table that maps a method and path to the route's handler.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>

// One part of a multipart/form-data body as it arrived.
struct FormPart {
    QString name;
    QString fileName;      // decoded (%22, %0D, %0A); empty for a text part
    bool hasFileName = false;
    QByteArray contentType; // empty when the part names none
    QByteArray body;
    // The part's head could not be read: a header line without a name, or a
    // Content-Disposition that is not form-data with quoted parameters.
    bool malformed = false;
};

struct ServiceCall {
    QByteArray method; // "GET", "POST", "PUT", "DELETE"
    QString path;
    // The path as sent, percent-encoding kept: a value segment may hold an
    // encoded slash that `path` has already turned into a separator.
    QString rawPath;
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body as a JSON object; empty when it is none.
    QJsonObject json() const;
    // The body as an application/x-www-form-urlencoded form.
    QUrlQuery form() const;
    // A request header's value, the name matched in any case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The named parts of a multipart/form-data body, as UTF-8 texts.
    QHash<QString, QString> multipart() const;
    // Every part in order; empty when the body is no multipart form.
    QList<FormPart> formParts() const;
};

struct ServiceReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool noLength = false; // no Content-Length: the client learns no total size
    // A Content-Length above the bytes sent, then the connection closed: a
    // reply cut short in transfer.
    bool cutShort = false;
    qint64 declaredLength = 0; // of a reply cut short; 0: twice the body and some

    static ServiceReply json(const QJsonObject& object, int status = 200);
    static ServiceReply html(const QString& page, int status = 200);
    static ServiceReply redirect(const QString& location);
    static ServiceReply notFound();
};

using ServiceHandler = std::function<ServiceReply(const ServiceCall&)>;

class ServiceRoutes {
public:
    void add(const QByteArray& method, const QString& path, ServiceHandler handler);
    // Answers every path that begins with the prefix (an exact route wins).
    void addPrefix(const QByteArray& method, const QString& prefix, ServiceHandler handler);
    // Null when no route answers the method and path.
    const ServiceHandler* find(const QByteArray& method, const QString& path) const;
    bool hasPath(const QString& path) const;

private:
    QHash<QString, ServiceHandler> m_routes;   // "METHOD path"
    QHash<QString, ServiceHandler> m_prefixes; // "METHOD prefix"
};

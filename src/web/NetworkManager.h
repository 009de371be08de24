// The program's HTTP client: every web feature sends its requests through it,
// with the same headers, a time-out per request, and the reply decoded into a
// key/value map, delivered later to a receiver or returned to a waiting caller.
#pragma once

#include "web/NetworkBodySink.h"
#include "web/NetworkResponse.h"
#include "web/NetworkStatus.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QAuthenticator;
class QBuffer;
class QEventLoop;
class QNetworkAccessManager;
class QNetworkProxy;
class QSslError;

using VariantMap = QMap<QString, QVariant>;

class NetworkManager : public QObject {
    Q_OBJECT
public:
    enum CallType { Get = 0, Put = 1, Post = 2, Delete = 3 };

    // The most a reply may hold, as received and once inflated, unless its
    // request sets a cap of its own: no JSON answer of the web services
    // comes near it.
    static constexpr qint64 DefaultReplyCap = qint64(64) * 1024 * 1024;

    static NetworkManager* instance();
    static void shutdown();
    // The client while it runs; null before the first instance() and after
    // shutdown(). Never makes one.
    static NetworkManager* existing() { return _pSelf; }
    // abort(QUrl(), response) on the running client, nothing when there is
    // none: what a receiver that goes away calls, at the end of the program
    // as well (after shutdown() a new client would be made and never freed).
    static void forget(NetworkResponse* response);

    // `replyCap` bounds the reply as received (past it the transfer is
    // aborted and fails) and once inflated; a request that expects more (a
    // downloaded model) sets its own.
    // With `sink` given, a file body (a success, neither encoded nor JSON)
    // goes there as it arrives, and the decoded reply holds its "mime" and
    // "filename" but no "data"; a reply that fails or comes short decodes
    // empty as ever. The sink is only held weakly.
    VariantMap get(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                   NetworkResponse* response = nullptr, qint64 replyCap = DefaultReplyCap,
                   const std::shared_ptr<NetworkBodySink>& sink = {});
    VariantMap put(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                   NetworkResponse* response = nullptr, qint64 replyCap = DefaultReplyCap);
    VariantMap post(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                    NetworkResponse* response = nullptr, qint64 replyCap = DefaultReplyCap);
    VariantMap del(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                   NetworkResponse* response = nullptr, qint64 replyCap = DefaultReplyCap);
    // With `jsonBody` given, a JSON reply's body is handed over there as
    // received (inflated, checked against the cap) and the map stays empty.
    VariantMap _callInternet(CallType type, const QUrl& url, const VariantMap& values, int timeoutSeconds,
                             NetworkResponse* response, qint64 replyCap = DefaultReplyCap,
                             QByteArray* jsonBody = nullptr,
                             const std::shared_ptr<NetworkBodySink>& sink = {});
    // A waiting GET whose JSON object reply is returned as parsed rather than
    // turned into a map: a reply of hundreds of records is read once. Empty
    // wherever get() answers an empty map, and for a reply that is not a
    // JSON object.
    QJsonObject getObject(const QUrl& url, int timeoutSeconds, qint64 replyCap = DefaultReplyCap);
    // The same request, the JSON reply's body unparsed, for a caller that
    // reads it in one pass. Empty wherever get() answers an empty map, and
    // for a reply that is not JSON; not yet checked to be well-formed.
    QByteArray getJson(const QUrl& url, int timeoutSeconds, qint64 replyCap = DefaultReplyCap);
    // Waiting GETs of several addresses at once, sent together rather than
    // one after another (the access manager keeps several connections to a
    // host busy). Answers each as get() would, in the order of `urls`;
    // `arrived`, when given, hears of each answer as it comes, in the order
    // they come, with its index in `urls`.
    QList<VariantMap> getMany(const QList<QUrl>& urls, int timeoutSeconds, qint64 replyCap = DefaultReplyCap,
                              const std::function<void(qsizetype, const VariantMap&)>& arrived = {});
    // A JSON body parsed as an object; empty when it does not parse or is
    // no object.
    static QJsonObject parseObject(const QByteArray& body);

    // Forgets the receiver's requests (every one of them when it is given,
    // else every request for `url`) and their queued deliveries.
    void abort(const QUrl& url, NetworkResponse* response);
    // For shutdown only: ends every request and stops the time-outs for good.
    void abortAll();

    void registerStatusUpdate(NetworkStatus* listener);
    void deregisterStatusUpdate(NetworkStatus* listener);

    QString lastError() const { return m_lastError; }

    static void getOS(QString& name, QString& version);
    static QStringList ipAddress();

    // Static helpers of the decoding, usable on their own. gunzip answers
    // nothing (ok false) for a stream that does not inflate whole or
    // inflates past `cap` bytes.
    static QByteArray gunzip(const QByteArray& body, bool* ok = nullptr, qint64 cap = DefaultReplyCap);
    // A reply's body as its headers describe it: inflated when its
    // Content-Encoding names gzip, a JSON object as its keys, anything else
    // as "mime", "filename" (from the Content-Disposition) and "data". Empty
    // for a body past `cap`, one that does not inflate, JSON that does not
    // parse, or no Content-Type.
    // With `jsonBody` given, a JSON body goes there unparsed instead of into
    // the map.
    // The "mime" and "filename" of a file reply, as decodeBody gives them.
    static VariantMap fileHead(const QByteArray& contentType, const QByteArray& contentDisposition);
    static VariantMap decodeBody(const QByteArray& body, const QByteArray& contentEncoding,
                                 const QByteArray& contentType, const QByteArray& contentDisposition,
                                 qint64 cap = DefaultReplyCap, QByteArray* jsonBody = nullptr);
    static QString errorName(QNetworkReply::NetworkError code);

public slots:
    void inetFinished(QNetworkReply* reply);
    void inetProgress(qint64 received, qint64 total);
    void inetOnline(bool isOnline);
    void inetProxyAuth(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void inetSSLErrors(QNetworkReply* reply, const QList<QSslError>& errors);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct PendingDelivery {
        qint64 ticket;
        NetworkResponse* receiver;
        QUrl url;
    };
    // A body handed to a sink as it arrives; shared by the copies of its
    // request's entry.
    struct BodyStream {
        std::weak_ptr<NetworkBodySink> sink;
        // Unknown until the first bytes tell.
        enum class Body { Unknown, Streamed, Whole } body = Body::Unknown;
        bool wanted = false;
        qint64 received = 0;
    };
    // The requests of one getMany() call: answered by index, the caller's
    // loop ended when none is left.
    struct Gathering {
        QEventLoop* loop = nullptr;
        qsizetype left = 0;
        QList<VariantMap> maps;
        std::function<void(qsizetype, const VariantMap&)> arrived;
    };
    struct PendingRequest {
        qint64 deadline = 0;
        QBuffer* body = nullptr;
        NetworkResponse* receiver = nullptr;
        QEventLoop* loop = nullptr;
        qint64 timeout = 0;
        // A reply growing past it is aborted and never decoded.
        qint64 replyCap = DefaultReplyCap;
        std::shared_ptr<BodyStream> stream;
        std::shared_ptr<Gathering> gathering;
        qsizetype index = 0;
    };

    NetworkManager();
    ~NetworkManager() override;

    // Builds and sends one request and fills in its entry (not yet pending).
    QNetworkReply* _send(CallType type, const QUrl& url, const VariantMap& values, int timeoutSeconds,
                         qint64 replyCap, const std::shared_ptr<NetworkBodySink>& sink, PendingRequest* entry,
                         QByteArray* sent = nullptr);
    // One request of a getMany() call answered (an empty map when it failed,
    // timed out or was aborted).
    static void _gathered(const PendingRequest& entry, const VariantMap& map);
    VariantMap decodeReply(QNetworkReply* reply, const PendingRequest& entry, QByteArray* jsonBody = nullptr);
    void limitReply(QNetworkReply* reply, qint64 received, qint64 total);
    // Hands what arrived of a file body to its sink; false when the reply
    // went past its cap (it is aborted).
    bool streamBody(QNetworkReply* reply, BodyStream& stream, qint64 cap);
    void _setError(const QUrl& url, QNetworkReply::NetworkError code, NetworkResponse* receiver);
    void _cancelPending(const QUrl& url, NetworkResponse* receiver);
    void refreshDeadline(QNetworkReply* reply);
    void deliverFinished(qint64 ticket, QUrl url, VariantMap map);

    int m_timerId = 0;
    QList<PendingDelivery> m_deliveries;
    qint64 m_ticket = 0;
    QList<NetworkStatus*> m_listeners;
    QMap<QNetworkReply*, PendingRequest> m_pending;
    QNetworkAccessManager* m_access = nullptr;
    QString m_lastError;
    int m_online = 0;

    static NetworkManager* _pSelf;
};

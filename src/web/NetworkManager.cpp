/*
 * Sends HTTP requests through one Qt access manager and turns each reply into a map, either
 * blocking the caller in a local event loop or reporting later to a NetworkResponse. Requests
 * start in _send, whose caller files a PendingRequest under the reply in m_pending; its loop,
 * gathering or receiver tells who is waiting. Finishing, timing out and aborting each take the
 * entry out before the reply is decoded or aborted, so a request is settled once. decodeReply
 * checks the finished reply and decodeBody makes the map, while streamBody passes file bodies to a
 * sink as they arrive.
 */
#include "web/NetworkManager.h"

#include "core/LogStream.h"
#include "core/Version.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslError>
#include <QSysInfo>
#include <QTimer>
#include <QTimerEvent>
#include <QUrlQuery>

#include <openssl/crypto.h>
#include <zlib.h>

#include <algorithm>

// Null until instance() is first called and again after shutdown(); forget() relies on that to
// tell whether there is a manager at all.
NetworkManager* NetworkManager::_pSelf = nullptr;

namespace {
// libcrypto frees its global state from an exit handler of its own, and with
// it the keys of every thread's own state. Qt's network thread is waited for
// only until it reports itself finished, before the C library has run that
// thread's exit handlers, so the process may reach exit() while the thread
// is still ending inside libcrypto: its state is then torn down under it
// (and left unfreed). Asked before Qt first loads its TLS backend, libcrypto
// leaves everything to the end of the process.
const bool s_cryptoKeptToTheEnd = [] {
    // Runs during static initialisation, ahead of main; the bool exists only to give the call a
    // place there.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return true;
}();

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

NetworkManager* NetworkManager::instance()
{
    if (!_pSelf) {
        _pSelf = new NetworkManager;
        // Gone with the application at the latest: the access manager's
        // connection thread must not outlive it (a closed keep-alive
        // connection handled during the process's exit crashed it).
        static bool routine = false;
        // The flag outlives the manager: an instance made again after a shutdown must not register
        // the routine a second time.
        if (!routine && QCoreApplication::instance()) {
            routine = true;
            qAddPostRoutine(&NetworkManager::shutdown);
        }
    }
    return _pSelf;
}

void NetworkManager::shutdown()
{
    if (!_pSelf)
        return;
    NetworkManager* self = _pSelf;
    // Cleared before the delete, so a NetworkResponse destroyed while the manager is being torn
    // down finds no manager in forget() and does not call into a half-destroyed one.
    _pSelf = nullptr;
    delete self;
    logPrintf("shutdown: network manager down\n");
}

// Static and without instance(), so that destroying a response never creates a manager. The empty
// URL is ignored, because abort() matches by response when it is given one.
void NetworkManager::forget(NetworkResponse* response)
{
    if (_pSelf && response)
        _pSelf->abort(QUrl(), response);
}

// Drops the requests and queued deliveries that still point to this object; without it a later
// reply would call into freed memory.
NetworkResponse::~NetworkResponse()
{
    NetworkManager::forget(this);
}

NetworkManager::NetworkManager()
{
    m_access = new QNetworkAccessManager;
    connect(m_access, &QNetworkAccessManager::finished, this, &NetworkManager::inetFinished);
    connect(m_access, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &NetworkManager::inetProxyAuth);
    connect(m_access, &QNetworkAccessManager::sslErrors, this, &NetworkManager::inetSSLErrors);
    inetOnline(true);
    // Deadlines are looked at once a second, so a request can run up to about a second past its
    // timeout.
    m_timerId = startTimer(1000);
}

NetworkManager::~NetworkManager()
{
    // Must come before the access manager goes, since that owns the replies: aborting first
    // empties m_pending and wakes the callers still waiting in a loop.
    abortAll();
    delete m_access;
}

// The values are added to any query the URL already has. The request then carries the extended
// URL, so abort() by URL finds it only when given that same URL, query included.
VariantMap NetworkManager::get(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                               NetworkResponse* response, qint64 replyCap,
                               const std::shared_ptr<NetworkBodySink>& sink)
{
    QUrl withQuery(url);
    QUrlQuery query(withQuery);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    withQuery.setQuery(query);
    return _callInternet(Get, withQuery, values, timeoutSeconds, response, replyCap, nullptr, sink);
}

// Sends all requests at once and waits in one loop until the last is settled. Each entry carries
// its index, so the maps come back in the order of the URLs: if three replies arrive as 2, 0, 1,
// the list still reads 0, 1, 2. A request that failed, timed out or was aborted leaves an empty
// map at its place.
QList<VariantMap> NetworkManager::getMany(const QList<QUrl>& urls, int timeoutSeconds, qint64 replyCap,
                                          const std::function<void(qsizetype, const VariantMap&)>& arrived)
{
    QEventLoop loop;
    auto gathering = std::make_shared<Gathering>();
    gathering->maps.resize(urls.size());
    gathering->arrived = arrived;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        PendingRequest entry;
        QNetworkReply* reply = _send(Get, urls[i], {}, timeoutSeconds, replyCap, {}, &entry);
        // Not counted in left, or the loop would wait for a reply that never comes. Its map stays
        // empty and arrived is not called for it.
        if (!reply)
            continue;
        entry.gathering = gathering;
        entry.index = i;
        m_pending.insert(reply, entry);
        ++gathering->left;
    }
    if (gathering->left > 0) {
        gathering->loop = &loop;
        loop.exec(QEventLoop::AllEvents);
    }
    // The loop is a local of this call while the gathering is shared with the entries, so the
    // pointer is cleared before the loop goes.
    gathering->loop = nullptr;
    return std::move(gathering->maps);
}

// Settles one request of a getMany() call, whether decoded, timed out or aborted; the last two
// pass an empty map. The callback runs before the count drops, so the last arrived call is over
// before getMany() can return.
void NetworkManager::_gathered(const PendingRequest& entry, const VariantMap& map)
{
    Gathering& gathering = *entry.gathering;
    gathering.maps[entry.index] = map;
    if (gathering.arrived)
        gathering.arrived(entry.index, gathering.maps[entry.index]);
    if (--gathering.left == 0 && gathering.loop)
        gathering.loop->exit(0);
}

QJsonObject NetworkManager::getObject(const QUrl& url, int timeoutSeconds, qint64 replyCap)
{
    const QByteArray body = getJson(url, timeoutSeconds, replyCap);
    // Null means that no JSON reply came; an empty but non-null body did come and goes on to the
    // parser, which logs it as a failure.
    return body.isNull() ? QJsonObject() : parseObject(body);
}

// Returns the JSON text unparsed. It stays null when the request failed or the reply was of
// another type.
QByteArray NetworkManager::getJson(const QUrl& url, int timeoutSeconds, qint64 replyCap)
{
    QByteArray body;
    _callInternet(Get, url, {}, timeoutSeconds, nullptr, replyCap, &body);
    return body;
}

QJsonObject NetworkManager::parseObject(const QByteArray& body)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) {
        // The body may carry tokens or personal data: its length only.
        qDebug("NetworkManager: Parse failed with:%lld bytes", static_cast<long long>(body.size()));
        return {};
    }
    // Valid JSON that is not an object, such as an array, also gives an empty object.
    return doc.object();
}

VariantMap NetworkManager::put(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                               NetworkResponse* response, qint64 replyCap)
{
    return _callInternet(Put, url, values, timeoutSeconds, response, replyCap);
}

VariantMap NetworkManager::post(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                                NetworkResponse* response, qint64 replyCap)
{
    return _callInternet(Post, url, values, timeoutSeconds, response, replyCap);
}

VariantMap NetworkManager::del(const QUrl& url, const VariantMap& values, int timeoutSeconds,
                               NetworkResponse* response, qint64 replyCap)
{
    return _callInternet(Delete, url, values, timeoutSeconds, response, replyCap);
}

// Starts the request and fills the caller's entry, but does not file it. The caller must set its
// loop, gathering or receiver and insert it in m_pending before the event loop runs again, because
// the handlers connected here look the reply up there.
QNetworkReply* NetworkManager::_send(CallType type, const QUrl& url, const VariantMap& values,
                                     int timeoutSeconds, qint64 replyCap,
                                     const std::shared_ptr<NetworkBodySink>& sink, PendingRequest* entry,
                                     QByteArray* sent)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", QStringLiteral("Hobbelstane Plankwise %1")
                                           .arg(QString::fromLatin1(Version::fullVersionOrEmpty()))
                                           .toLatin1());
    // Setting this header by hand turns off Qt's own decompression, which is why decodeBody() has
    // to inflate gzip bodies itself.
    request.setRawHeader("Accept-Encoding", "gzip");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Expect", QByteArray());
    // Tokens travel in the bodies: a redirect may never lead from https to
    // plain http (Qt's default, kept here on purpose).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = nullptr;
    QBuffer* buffer = nullptr;
    QByteArray body;
    if (type == Get) {
        reply = m_access->get(request);
    } else if (type == Put || type == Post || type == Delete) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        body = QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact);
        if (type == Put) {
            reply = m_access->put(request, body);
        } else if (type == Post) {
            reply = m_access->post(request, body);
        } else {
            // sendCustomRequest() reads from the device while it sends, so the buffer must stay
            // open and alive until the reply is finished or aborted. It travels in entry->body,
            // and whoever takes the entry out of m_pending deletes it.
            buffer = new QBuffer;
            buffer->setData(body);
            buffer->open(QIODevice::ReadOnly);
            reply = m_access->sendCustomRequest(request, "DELETE", buffer);
        }
    }
    if (!reply) {
        delete buffer;
        qDebug("NetworkManager: no reply");
        return nullptr;
    }

    // Progress in either direction moves the deadline, so the timeout limits silence and not the
    // whole transfer: with 30 seconds, a download of ten minutes goes through as long as no pause
    // reaches 30 seconds.
    auto refresh = [this, reply](qint64, qint64) { refreshDeadline(reply); };
    connect(reply, &QNetworkReply::downloadProgress, this, refresh);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) { limitReply(reply, received, total); });
    connect(reply, &QNetworkReply::uploadProgress, this, refresh);

    entry->timeout = qint64(timeoutSeconds) * 1000;
    entry->deadline = nowMs() + entry->timeout;
    entry->body = buffer;
    // A cap of zero or less selects the default, so no reply is read without a limit.
    entry->replyCap = replyCap > 0 ? replyCap : DefaultReplyCap;
    if (sink) {
        entry->stream = std::make_shared<BodyStream>();
        entry->stream->sink = sink;
        const std::shared_ptr<BodyStream> stream = entry->stream;
        const qint64 cap = entry->replyCap;
        // The lambda holds its own reference to the stream: streamBody() may abort the reply,
        // which can remove the entry while the stream is still in use. The lookup in m_pending
        // ignores bytes of a request already settled.
        connect(reply, &QNetworkReply::readyRead, this, [this, reply, stream, cap] {
            if (m_pending.contains(reply))
                streamBody(reply, *stream, cap);
        });
    }
    if (sent)
        *sent = body;
    return reply;
}

// Has two modes. With a response it files the request and returns an empty map at once, the result
// coming later through that object. Without one it waits in a local event loop and returns the
// decoded reply.
VariantMap NetworkManager::_callInternet(CallType type, const QUrl& url, const VariantMap& values,
                                         int timeoutSeconds, NetworkResponse* response, qint64 replyCap,
                                         QByteArray* jsonBody, const std::shared_ptr<NetworkBodySink>& sink)
{
    PendingRequest entry;
    QByteArray body;
    QNetworkReply* reply = _send(type, url, values, timeoutSeconds, replyCap, sink, &entry, &body);
    if (!reply)
        return {};

    if (response) {
        entry.receiver = response;
        m_pending.insert(reply, entry);
        connect(reply, &QNetworkReply::downloadProgress, this, &NetworkManager::inetProgress);
        // This branch only adds log lines for such URLs; the request itself is handled like any
        // other.
        if (url.toString().contains(QLatin1String("genpattern"))) {
            qDebug("NM genpattern POST: %d body bytes, timeout %ds", type == Get ? 0 : int(body.size()),
                   timeoutSeconds);
            connect(reply, &QNetworkReply::uploadProgress, this, [](qint64 sent, qint64 total) {
                qDebug("NM genpattern upload %lld/%lld", (long long)sent, (long long)total);
            });
            connect(reply, &QNetworkReply::errorOccurred, this, [](QNetworkReply::NetworkError code) {
                qDebug("NM genpattern errorOccurred %d", int(code));
            });
            connect(reply, &QNetworkReply::finished, this, [] { qDebug("NM genpattern raw finished()"); });
        }
        return {};
    }

    QEventLoop loop;
    entry.loop = &loop;
    m_pending.insert(reply, entry);
    // Other events are handled while this waits, user input included, so further requests can
    // start and finish, and callers can be re-entered, before it returns.
    const int code = loop.exec(QEventLoop::AllEvents);
    // Nonzero comes from a timeout or an abort. Either has already scheduled the reply for
    // deletion, so it must not be touched here.
    if (code != 0)
        return {};
    const VariantMap map = decodeReply(reply, entry, jsonBody);
    m_pending.remove(reply);
    return map;
}

void NetworkManager::refreshDeadline(QNetworkReply* reply)
{
    auto it = m_pending.find(reply);
    if (it != m_pending.end() && it->timeout > 0)
        it->deadline = nowMs() + it->timeout;
}

// Settles a finished reply by who waits for it: a blocking caller is woken and decodes the reply
// itself, a gathered one is decoded and counted here, and one with a receiver is decoded here and
// delivered later. Aborting also ends up here, but timeouts and aborts have removed their entry by
// then and find nothing.
void NetworkManager::inetFinished(QNetworkReply* reply)
{
    disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return; // aborted or timed out
    // Copied and erased before anything is called, since the callbacks can start or abort requests
    // and so change m_pending.
    const PendingRequest entry = it.value();
    m_pending.erase(it);
    delete entry.body;
    if (entry.loop) {
        entry.loop->exit(0);
        return;
    }
    if (entry.gathering) {
        _gathered(entry, decodeReply(reply, entry));
        return;
    }
    const QUrl url = reply->request().url();
    const VariantMap map = decodeReply(reply, entry);
    // The receiver is called from a fresh turn of the event loop, not from inside Qt's finished
    // signal. Until then the entry in m_deliveries is the only link to it, so abort() or the
    // receiver's destructor can still remove it. A failed request is delivered too, with an empty
    // map.
    const qint64 ticket = ++m_ticket;
    m_deliveries.append({ticket, entry.receiver, url});
    QTimer::singleShot(0, this, [this, ticket, url, map] { deliverFinished(ticket, url, map); });
}

// A ticket no longer in the list was cancelled, and nothing is called. Tickets are not reused, so
// a late call cannot hit another request's delivery.
void NetworkManager::deliverFinished(qint64 ticket, QUrl url, VariantMap map)
{
    for (qsizetype i = 0; i < m_deliveries.size(); ++i) {
        if (m_deliveries[i].ticket == ticket) {
            NetworkResponse* receiver = m_deliveries[i].receiver;
            // Removed before the call, because the receiver may abort or delete itself in
            // netFinished().
            m_deliveries.removeAt(i);
            receiver->netFinished(url, map);
            return;
        }
    }
}

// Qt gives a total of -1 when no length was declared, so the larger of the two is then what has
// arrived. With a cap of 1000, a declared 5000 ends the transfer at once, while an undeclared one
// ends when more than 1000 bytes have come.
void NetworkManager::limitReply(QNetworkReply* reply, qint64 received, qint64 total)
{
    const auto it = m_pending.constFind(reply);
    // A declared length past the cap ends the transfer before its first bytes.
    const qint64 size = std::max(received, total);
    if (it == m_pending.constEnd() || size <= it->replyCap)
        return;
    // Ends as an aborted reply (OperationCanceledError) before it is held whole.
    qDebug("NetworkManager: reply of %lld bytes past its cap of %lld, aborted", static_cast<long long>(size),
           static_cast<long long>(it->replyCap));
    // The entry stays in m_pending on purpose: the abort then reaches inetFinished(), which
    // settles the request as a failed one.
    reply->abort();
}

// Called for each batch of arriving bytes and once more by decodeReply() for the rest. The kind of
// body is decided on the first call and then kept. A whole body is left unread in the reply for
// decodeReply(); false means only that the cap was passed and the reply aborted.
bool NetworkManager::streamBody(QNetworkReply* reply, BodyStream& stream, qint64 cap)
{
    if (stream.body == BodyStream::Body::Unknown) {
        // Only a file body streams: an error page, a JSON answer or an
        // encoded body is read whole and decoded as before.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray type = reply->rawHeader("Content-Type");
        const bool file = status >= 200 && status < 300 && reply->rawHeader("Content-Encoding").isEmpty() &&
                          !type.isEmpty() && type != "application/json";
        stream.body = file ? BodyStream::Body::Streamed : BodyStream::Body::Whole;
        if (file) {
            // The stream does not keep the sink alive. If its owner has dropped it, the body
            // counts as unwanted.
            const std::shared_ptr<NetworkBodySink> sink = stream.sink.lock();
            stream.wanted = sink && sink->bodyStarts(fileHead(type, reply->rawHeader("Content-Disposition")));
        }
    }
    if (stream.body == BodyStream::Body::Whole)
        return true;
    // Read even when unwanted: the bytes would otherwise pile up in the reply, and received must
    // stay complete for the cap and for the length check in decodeReply().
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        return true;
    stream.received += bytes.size();
    if (stream.received > cap) {
        qDebug("NetworkManager: reply of %lld bytes past its cap of %lld, aborted",
               static_cast<long long>(stream.received), static_cast<long long>(cap));
        stream.wanted = false;
        reply->abort();
        return false;
    }
    if (stream.wanted) {
        const std::shared_ptr<NetworkBodySink> sink = stream.sink.lock();
        stream.wanted = sink && sink->bodyData(bytes);
    }
    return true;
}

// Only transfers above 4096 bytes are reported, by declared length or, when that is unknown (-1),
// by what has come so far. It finds its reply through sender(), so it works only as a slot
// connected to the reply.
void NetworkManager::inetProgress(qint64 received, qint64 total)
{
    if (!(total > 4096 || (total == -1 && received > 4096)))
        return;
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    auto it = m_pending.find(reply);
    if (it == m_pending.end() || !it->receiver)
        return;
    it->receiver->netProgress(reply->url(), received, total);
}

void NetworkManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    const qint64 now = nowMs();
    // Works on a snapshot and looks each reply up again, because the callbacks below can remove
    // other entries or add new ones.
    const QList<QNetworkReply*> replies = m_pending.keys();
    for (QNetworkReply* reply : replies) {
        auto it = m_pending.find(reply);
        if (it == m_pending.end() || it->deadline >= now)
            continue;
        const QUrl url = reply->url();
        const PendingRequest entry = it.value();
        // Has to precede the abort, which emits finished at once: inetFinished() would otherwise
        // settle the request a second time.
        m_pending.erase(it);
        reply->abort();
        delete entry.body;
        if (entry.loop)
            entry.loop->exit(1);
        else if (entry.gathering)
            _gathered(entry, {});
        else if (entry.receiver)
            entry.receiver->netError(url, QStringLiteral("request timed out"));
        reply->deleteLater();
        qDebug("TIMEOUT: removed %s", qPrintable(reply->url().path()));
    }
}

// Ends all requests of one response, or, when that is null, all those to one URL. A blocking
// caller gets an empty map and a gathered request counts as an empty one, but a receiver is not
// told. Entries are first collected and erased and only then acted on, since aborting and the
// gathering callback can re-enter and change m_pending.
void NetworkManager::abort(const QUrl& url, NetworkResponse* response)
{
    QList<QNetworkReply*> collected;
    QList<QBuffer*> buffers;
    QList<PendingRequest> gathered;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const bool match = response ? it->receiver == response : it.key()->request().url() == url;
        if (!match) {
            ++it;
            continue;
        }
        if (it->loop)
            it->loop->exit(1);
        if (it->gathering)
            gathered << *it;
        collected << it.key();
        if (it->body)
            buffers << it->body;
        it = m_pending.erase(it);
    }
    // Replies that have finished already are no longer in m_pending, but may still wait for their
    // delivery.
    _cancelPending(url, response);
    for (QNetworkReply* reply : collected) {
        reply->abort();
        reply->deleteLater();
    }
    // Only after the aborts, because until then a reply may still be reading its buffer.
    qDeleteAll(buffers);
    for (const PendingRequest& entry : std::as_const(gathered))
        _gathered(entry, {});
}

void NetworkManager::_cancelPending(const QUrl& url, NetworkResponse* receiver)
{
    // Goes backwards so that removing an item does not shift those still to be checked.
    for (qsizetype i = m_deliveries.size() - 1; i >= 0; --i) {
        const bool match = receiver ? m_deliveries[i].receiver == receiver : m_deliveries[i].url == url;
        if (match)
            m_deliveries.removeAt(i);
    }
}

// Teardown only: it stops the timer that enforces deadlines, and only the constructor starts it.
// Blocking and gathered callers are released with empty results, while receivers hear nothing.
void NetworkManager::abortAll()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_deliveries.clear();
    const QList<QNetworkReply*> replies = m_pending.keys();
    for (QNetworkReply* reply : replies) {
        const PendingRequest entry = m_pending.take(reply);
        if (entry.loop)
            entry.loop->exit(1);
        reply->abort();
        delete entry.body;
        qDebug("ABORT: removed %s", qPrintable(reply->url().path()));
        reply->deleteLater();
        if (entry.gathering)
            _gathered(entry, {});
    }
}

// Inflates a whole body in chunks of 16 KiB. ok turns true only when the stream reached its proper
// end within the cap, which tells a body that is truly empty from a failure, as both return no
// bytes. Empty input fails too.
QByteArray NetworkManager::gunzip(const QByteArray& body, bool* ok, qint64 cap)
{
    if (ok)
        *ok = false;
    z_stream zs{};
    // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    // zlib counts input in 32 bits: a larger body is handed over in parts.
    qint64 left = body.size();
    QByteArray out;
    unsigned char chunk[16384];
    int ret = Z_OK;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            // Refilled only once the last part is used up; next_in moves on by itself. A body of
            // 2.5 GiB goes in as parts of 1, 1 and 0.5 GiB.
            zs.avail_in = uInt(std::min<qint64>(left, 1 << 30));
            left -= zs.avail_in;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        ret = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - zs.avail_out;
        if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
            inflateEnd(&zs);
            return {};
        }
        // A few bytes can inflate to gigabytes: past the cap it is no reply.
        if (qint64(out.size()) + qint64(produced) > cap) {
            inflateEnd(&zs);
            qDebug("NetworkManager: gzip body inflates past %lld bytes, refused",
                   static_cast<long long>(cap));
            return {};
        }
        out.append(reinterpret_cast<const char*>(chunk), qsizetype(produced));
        // Z_BUF_ERROR: no progress is possible, the input ended early.
        if (ret == Z_STREAM_END || (ret == Z_BUF_ERROR && produced == 0))
            break;
    }
    inflateEnd(&zs);
    // A stream cut short is not the body the server meant: treat it as one
    // that did not inflate rather than pass compressed bytes on as data.
    if (ret != Z_STREAM_END)
        return {};
    if (ok)
        *ok = true;
    return out;
}

// Turns a body and its headers into the result: JSON becomes the object's map, or the raw text
// when jsonBody is given, and any other type a map with "mime", "filename" and "data". The cap
// applies to the bytes as received and again to the inflated ones. An empty map can mean a
// refusal, a missing content type or an empty JSON object.
VariantMap NetworkManager::decodeBody(const QByteArray& rawBody, const QByteArray& contentEncoding,
                                      const QByteArray& contentType, const QByteArray& contentDisposition,
                                      qint64 cap, QByteArray* jsonBody)
{
    if (rawBody.size() > cap) {
        qDebug("NetworkManager: reply of %lld bytes past its cap, refused",
               static_cast<long long>(rawBody.size()));
        return {};
    }
    QByteArray body = rawBody;
    if (contentEncoding.contains("gzip")) {
        bool ok = false;
        body = gunzip(rawBody, &ok, cap);
        if (!ok)
            return {};
    }
    if (contentType.isEmpty())
        return {};
    if (contentType == "application/json") {
        if (jsonBody) {
            // Never null, even when empty: a JSON reply came.
            *jsonBody = body.isNull() ? QByteArray("") : body;
            return {};
        }
        const QJsonObject object = parseObject(body);
        return object.isEmpty() ? VariantMap() : object.toVariantMap();
    }
    VariantMap map = fileHead(contentType, contentDisposition);
    map.insert(QStringLiteral("data"), body);
    return map;
}

// The file name is what stands between the first two quotes: attachment; filename="a.zip" splits
// into three parts, the second being a.zip. Without quotes the name is a null string.
VariantMap NetworkManager::fileHead(const QByteArray& contentType, const QByteArray& contentDisposition)
{
    const QList<QByteArray> quoted = contentDisposition.split('"');
    VariantMap map;
    map.insert(QStringLiteral("mime"), QString::fromLatin1(contentType));
    map.insert(QStringLiteral("filename"), quoted.size() > 1 ? QString::fromUtf8(quoted[1]) : QString());
    return map;
}

// Reads a finished reply once and schedules its deletion, so the caller must not use it after the
// current event. A failed, oversized or shortened reply gives an empty map.
VariantMap NetworkManager::decodeReply(QNetworkReply* reply, const PendingRequest& entry, QByteArray* jsonBody)
{
    if (!reply)
        return {};
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "NetworkManager: request failed:" << reply->url()
                 << "error:" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                 << reply->errorString();
        // A receiver still pending hears of it; a finished one is told by its caller.
        const auto it = m_pending.constFind(reply);
        _setError(reply->url(), reply->error(), it == m_pending.constEnd() ? nullptr : it->receiver);
        return {};
    }
    // Unknown with bytes waiting means that the reply finished before any of them were handled, so
    // the kind of body is decided now. If it proves to be a whole one, control falls through to
    // the reading below.
    if (entry.stream && (entry.stream->body == BodyStream::Body::Streamed ||
                         (entry.stream->body == BodyStream::Body::Unknown && reply->bytesAvailable() > 0))) {
        // The rest of a streamed body; then the same length checks as for
        // a body held whole.
        BodyStream& stream = *entry.stream;
        if (!streamBody(reply, stream, entry.replyCap))
            return {};
        if (stream.body == BodyStream::Body::Streamed) {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && stream.received < declared.toLongLong()) {
                qDebug("NetworkManager: reply cut short (%lld of %lld bytes), refused",
                       static_cast<long long>(stream.received),
                       static_cast<long long>(declared.toLongLong()));
                return {};
            }
            // A streamed file has no "data" entry: its bytes went to the sink, or were dropped if
            // unwanted.
            return fileHead(reply->rawHeader("Content-Type"), reply->rawHeader("Content-Disposition"));
        }
    }
    // One byte past the cap tells a reply that is too large. What is
    // buffered is read at its size, not the cap's (a large cap would
    // otherwise reserve that much for every reply, an empty one too).
    const qint64 buffered = reply->bytesAvailable();
    QByteArray body;
    if (buffered > 0) {
        body = reply->read(std::min(entry.replyCap + 1, buffered));
    } else {
        constexpr qint64 Piece = 64 * 1024;
        // Stops at the first empty read or one byte past the cap: with a cap of 100 it holds at
        // most 101 bytes, which decodeBody() then refuses.
        while (body.size() <= entry.replyCap) {
            const QByteArray piece = reply->read(std::min(Piece, entry.replyCap + 1 - body.size()));
            if (piece.isEmpty())
                break;
            body += piece;
        }
    }
    // A connection closed before the promised length can still end as a
    // finished reply: fewer bytes than declared are not the file the server
    // sent. (Only an unencoded body is comparable with its length.)
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        body.size() <= entry.replyCap && body.size() < declared.toLongLong()) {
        qDebug("NetworkManager: reply cut short (%lld of %lld bytes), refused",
               static_cast<long long>(body.size()), static_cast<long long>(declared.toLongLong()));
        return {};
    }
    return decodeBody(body, reply->rawHeader("Content-Encoding"), reply->rawHeader("Content-Type"),
                      reply->rawHeader("Content-Disposition"), entry.replyCap, jsonBody);
}

QString NetworkManager::errorName(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::NoError)
        return QString();
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
}

void NetworkManager::_setError(const QUrl& url, QNetworkReply::NetworkError code, NetworkResponse* receiver)
{
    m_lastError = errorName(code);
    if (receiver)
        receiver->netError(url, m_lastError);
}

// Only logs. As ignoreSslErrors() is not called, Qt fails the handshake and the request ends as an
// error.
void NetworkManager::inetSSLErrors(QNetworkReply*, const QList<QSslError>& errors)
{
    QString text = QStringLiteral("SSLError: ");
    for (const QSslError& e : errors)
        text += e.errorString() + QLatin1Char('\n');
    qDebug("%s", qPrintable(text));
}

// Listeners are asked in order of registration until one returns true. The list is copied first,
// so a listener may register or deregister during the call.
void NetworkManager::inetProxyAuth(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    const QList<NetworkStatus*> listeners = m_listeners;
    for (NetworkStatus* l : listeners)
        if (l->netProxyAuth(proxy, authenticator))
            return;
}

// A new listener hears the present state at once, without waiting for a change. The list holds
// bare pointers, so a listener must deregister before it is destroyed.
void NetworkManager::registerStatusUpdate(NetworkStatus* listener)
{
    if (!listener)
        return;
    m_listeners.append(listener);
    listener->netAccessible(m_online != 0);
    listener->netOnline(m_online == 2);
}

void NetworkManager::deregisterStatusUpdate(NetworkStatus* listener)
{
    if (listener)
        m_listeners.removeAll(listener);
}

// m_online is 0 for not accessible, 1 for offline and 2 for online. A 0 is left as it is here,
// though the listeners are still told the value passed in.
void NetworkManager::inetOnline(bool isOnline)
{
    if (m_online != 0)
        m_online = isOnline ? 2 : 1;
    qDebug("NetworkManager::Internet %s online", isOnline ? "is" : "not");
    const QList<NetworkStatus*> listeners = m_listeners;
    for (NetworkStatus* l : listeners)
        l->netOnline(isOnline);
}

void NetworkManager::getOS(QString& name, QString& version)
{
    name = QStringLiteral("OSX");
    version = QSysInfo::productVersion();
}

// Lists the machine's IPv4 addresses as text, without the loopback, broadcast and wildcard ones.
// The list is empty when no interface has another.
QStringList NetworkManager::ipAddress()
{
    QStringList list;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (ip == QHostAddress(QHostAddress::LocalHost) ||
                ip == QHostAddress(QHostAddress::LocalHostIPv6) ||
                ip == QHostAddress(QHostAddress::Broadcast) || ip == QHostAddress(QHostAddress::AnyIPv4) ||
                ip == QHostAddress(QHostAddress::Any))
                continue;
            // An entry whose netmask is unknown gives an empty string here and is left out.
            if (entry.netmask().toString().isEmpty())
                continue;
            list << ip.toString();
        }
    }
    return list;
}

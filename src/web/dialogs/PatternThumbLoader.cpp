#include "web/dialogs/PatternThumbLoader.h"

#include "core/QueuedCall.h"
#include "core/TykSettings.h"
#include "web/AccountAddress.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

namespace {
PatternThumbLoader* theLoader = nullptr;
} // namespace

void PatternThumbLoader::shutdown()
{
    PatternThumbLoader* loader = theLoader;
    theLoader = nullptr;
    delete loader;
}

PatternThumbLoader* PatternThumbLoader::instance()
{
    // Kept for the life of the application: replies may still be on their
    // way when any list is gone. It goes with the application, whose end its
    // access manager's connection thread must not outlive (a keep-alive
    // connection closed during the process's exit crashed it).
    if (!theLoader) {
        theLoader = new PatternThumbLoader;
        if (QCoreApplication::instance())
            qAddPostRoutine(&PatternThumbLoader::shutdown);
    }
    return theLoader;
}

PatternThumbLoader::PatternThumbLoader() : m_access(new QNetworkAccessManager(this))
{
    connect(m_access, &QNetworkAccessManager::finished, this, &PatternThumbLoader::onFinished);
    // A thumbnail decodes in a fraction of a millisecond: a few threads keep
    // up with any number of connections.
    m_workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
}

PatternThumbLoader::~PatternThumbLoader()
{
    // Their answers are posted to this object, which must outlive them.
    m_workers.waitForDone();
}

QString PatternThumbLoader::cacheDir()
{
    const QString dir = TykSettings::downloadDir() + QStringLiteral("/thumbcache");
    QDir().mkpath(dir);
    return dir;
}

QString PatternThumbLoader::cachePath(int id)
{
    cacheDir();
    return _cacheFile(id);
}

QString PatternThumbLoader::_cacheFile(int id)
{
    return TykSettings::downloadDir() + QStringLiteral("/thumbcache/") + QString::number(id) +
           QStringLiteral(".d3.png");
}

QUrl PatternThumbLoader::detailUrl(int id)
{
    QUrl url = DownloadManager::patternBaseUrl();
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/detail.php"));
    url.setQuery(QUrlQuery({{QStringLiteral("id"), QString::number(id)}}));
    return url;
}

int PatternThumbLoader::beginBatch(QObject* requester)
{
    if (!requester)
        return 0;
    const auto found = m_batches.constFind(requester);
    const bool first = found == m_batches.constEnd();
    const int batch = first ? 1 : *found + 1;
    m_batches.insert(requester, batch);
    // Once per requester (a unique connection cannot take a lambda): a new
    // object at a freed address starts again at 1.
    if (first)
        connect(requester, &QObject::destroyed, this, [this](QObject* gone) { m_batches.remove(gone); });
    return batch;
}

QImage PatternThumbLoader::_cached(int id)
{
    QFile file(_cacheFile(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > BodyCap)
        return {};
    return PatternQuorrel::decodePicture(file.readAll());
}

void PatternThumbLoader::fetch(QObject* requester, int batch, int id,
                               std::function<void(const QIcon&)> callback)
{
    if (id <= 0 || !callback)
        return;
    // A file a worker is still writing is not read half-written.
    const QImage cached = m_writing.contains(id) ? QImage() : _cached(id);
    if (!cached.isNull()) {
        callback(PatternQuorrel::makeIcon(cached));
        return;
    }
    const QUrl url = detailUrl(id);
    if (!AccountAddress::checkCredentials(url, "store thumbnails"))
        return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(s_transferTimeoutMs);
    QNetworkReply* reply = m_access->get(request);
    // A body past the cap is no thumbnail: stop reading it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > BodyCap || total > BodyCap)
            reply->abort();
    });
    m_pending.insert(reply, {QPointer<QObject>(requester), batch, id, std::move(callback)});
}

void PatternThumbLoader::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    const Pending entry = *found;
    m_pending.erase(found);
    if (reply->error() != QNetworkReply::NoError)
        return;
    // What is buffered is read at its size: reading at the cap's would
    // reserve that much for every thumbnail.
    const qint64 buffered = reply->bytesAvailable();
    const QByteArray body = reply->read(buffered > 0 ? std::min(BodyCap + 1, buffered) : BodyCap + 1);
    if (body.isEmpty() || body.size() > BodyCap)
        return;
    // Only a picture is cached: an error page served with status 200 would
    // otherwise stand in for the thumbnail for good. One worker at a time
    // writes an item's file.
    const bool write = !m_writing.contains(entry.id);
    if (write)
        m_writing.insert(entry.id);
    const QString path = _cacheFile(entry.id);
    const quint64 ticket = ++m_ticket;
    m_decoding.insert(ticket, entry);
    // Handed to the decoding thread and back through the queued calls, which
    // order the captures for the thread checker (Qt's own hand-over is not
    // seen by it).
    const bool started = QueuedCall::startInPool(m_workers, [this, ticket, body, path, write] {
        const QImage picture = PatternQuorrel::decodePicture(body);
        QImage icon;
        if (!picture.isNull()) {
            if (write) {
                // The folder is made when missing (it may have been emptied
                // away since), not looked for on every answer.
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    (QDir().mkpath(QFileInfo(path).path()) &&
                     file.open(QIODevice::WriteOnly | QIODevice::Truncate)))
                    file.write(body);
            }
            icon = _pixmapReady(PatternQuorrel::iconImage(picture));
        }
        QueuedCall::post(this, [this, ticket, icon = std::move(icon)]() mutable { _decoded(ticket, std::move(icon)); });
    });
    // Not decoded is handled as a picture that did not decode.
    if (!started)
        _decoded(ticket, QImage());
}

QImage PatternThumbLoader::_pixmapReady(const QImage& icon)
{
    // A pixmap holds an image without see-through pixels in the opaque
    // format (the icon's black ground makes it so): converted here, so that
    // the GUI thread neither scans nor converts it.
    if (icon.format() != QImage::Format_ARGB32)
        return icon;
    for (int y = 0; y < icon.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return icon;
    }
    return icon.convertToFormat(QImage::Format_RGB32);
}

void PatternThumbLoader::_decoded(quint64 ticket, QImage icon)
{
    const auto found = m_decoding.find(ticket);
    if (found == m_decoding.end())
        return;
    const Pending entry = *found;
    m_decoding.erase(found);
    m_writing.remove(entry.id);
    if (icon.isNull())
        return;
    if (entry.requester && m_batches.value(entry.requester.data(), -1) == entry.batch)
        entry.callback(QIcon(QPixmap::fromImage(std::move(icon))));
}

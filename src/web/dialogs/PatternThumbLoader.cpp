#include "web/dialogs/PatternThumbLoader.h"

#include "core/TykSettings.h"
#include "web/AccountAddress.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
PatternThumbLoader* theLoader = nullptr;

void dropLoader()
{
    delete theLoader;
    theLoader = nullptr;
}
} // namespace

PatternThumbLoader* PatternThumbLoader::instance()
{
    // Kept for the life of the application: replies may still be on their
    // way when any list is gone. It goes with the application, whose end its
    // access manager's connection thread must not outlive (a keep-alive
    // connection closed during the process's exit crashed it).
    if (!theLoader) {
        theLoader = new PatternThumbLoader;
        if (QCoreApplication::instance())
            qAddPostRoutine(&dropLoader);
    }
    return theLoader;
}

PatternThumbLoader::PatternThumbLoader() : m_access(new QNetworkAccessManager(this))
{
    connect(m_access, &QNetworkAccessManager::finished, this, &PatternThumbLoader::onFinished);
}

QString PatternThumbLoader::cacheDir()
{
    const QString dir = TykSettings::downloadDir() + QStringLiteral("/thumbcache");
    QDir().mkpath(dir);
    return dir;
}

QString PatternThumbLoader::cachePath(int id)
{
    return cacheDir() + QLatin1Char('/') + QString::number(id) + QStringLiteral(".d3.png");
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
    QFile file(cachePath(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > BodyCap)
        return {};
    return PatternQuorrel::decodePicture(file.readAll());
}

void PatternThumbLoader::fetch(QObject* requester, int batch, int id,
                               std::function<void(const QIcon&)> callback)
{
    if (id <= 0 || !callback)
        return;
    const QImage cached = _cached(id);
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
    const QByteArray body = reply->read(BodyCap + 1);
    if (body.isEmpty() || body.size() > BodyCap)
        return;
    // Only a picture is cached: an error page served with status 200 would
    // otherwise stand in for the thumbnail for good.
    const QImage picture = PatternQuorrel::decodePicture(body);
    if (picture.isNull())
        return;
    QFile file(cachePath(entry.id));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(body);
    file.close();
    if (entry.requester && m_batches.value(entry.requester.data(), -1) == entry.batch)
        entry.callback(PatternQuorrel::makeIcon(picture));
}

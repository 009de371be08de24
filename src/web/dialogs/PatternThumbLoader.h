// Thumbnails of store search results: fetched by item id from the pattern
// service, kept in a cache folder of the download folder, and handed as
// icons to the list that asked. A list opens a batch before each refill;
// answers that arrive for an older batch fill the cache but are not
// delivered, so a list only ever hears about the entries it shows.
// Answers are checked, written to the cache and drawn as icons on a few
// worker threads, so that a page of them never queues on the GUI thread;
// requesters are only ever told on the GUI thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class PatternThumbLoader : public QObject {
    Q_OBJECT
public:
    // A thumbnail request gives up after this long without progress, and
    // on a body larger than the cap (thumbnails are a few kilobytes).
    static constexpr int TransferTimeoutMs = 30000;
    static constexpr qint64 BodyCap = qint64(2) << 20;

    static PatternThumbLoader* instance();
    // Ends the loader, its workers and its access manager's connection
    // thread; a later instance() makes a new one. The application's end
    // calls it, and so does the program's shutdown, which leaves by exit()
    // before the application object (and its post routines) goes.
    static void shutdown();
    // "<download folder>/thumbcache", created when missing.
    static QString cacheDir();
    static QString cachePath(int id);

    int beginBatch(QObject* requester);
    void fetch(QObject* requester, int batch, int id, std::function<void(const QIcon&)> callback);

    // Tests shorten the transfer time-out; 0 restores it.
    static void setTransferTimeout(int ms) { s_transferTimeoutMs = ms > 0 ? ms : TransferTimeoutMs; }
    // The thumbnail address of an item: "<pattern service>/detail.php?id=N".
    static QUrl detailUrl(int id);

    ~PatternThumbLoader() override;

public slots:
    void onFinished(QNetworkReply* reply);

private:
    struct Pending {
        QPointer<QObject> requester;
        int batch = 0;
        int id = 0;
        std::function<void(const QIcon&)> callback;
    };

    PatternThumbLoader();
    // The cached picture of an item; null when there is none or it does
    // not decode (a file cut short or from an older fault counts as absent).
    static QImage _cached(int id);
    // cachePath() without making the folder.
    static QString _cacheFile(int id);

    // Back on the GUI thread with the icon's picture (null when the body
    // was no picture).
    void _decoded(quint64 ticket, QImage icon);
    // The icon's picture in the form a pixmap takes it over as it is.
    static QImage _pixmapReady(const QImage& icon);

    QNetworkAccessManager* m_access;
    QHash<QObject*, int> m_batches;
    QHash<QNetworkReply*, Pending> m_pending;
    // Answers on a worker thread, by ticket; the ids whose cache file a
    // worker may be writing (neither read nor written by another meanwhile).
    QHash<quint64, Pending> m_decoding;
    QSet<int> m_writing;
    quint64 m_ticket = 0;
    // Declared last: gone first, its tasks done before anything they post to.
    QThreadPool m_workers;

    static inline int s_transferTimeoutMs = TransferTimeoutMs;
};

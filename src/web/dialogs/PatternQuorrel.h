// The store item panel and the pattern service's lookups.
//
// The panel is the small frameless window that shows one item of the online
// store (a project, a pattern or a pattern collection): its title, price,
// description and picture, a pattern as its relief in a turnable 3-D view,
// with "Purchase in Store" and "Install". It shows itself, loads on its own
// and deletes itself when closed.
//
// The lookups (the store record of an item, a pattern looked up by id or
// title, the search by title and kind, the store pages of patterns and
// projects, the download of a store item into a library item, the icon of a
// search result) are static and usable without the panel. Each request blocks
// in a local event loop for at most its time-out and answers empty on any
// failure (no connection, time-out, error status, a reply cut short or past
// the web client's default reply cap, an address that is neither https nor
// plain http to loopback).
#pragma once

#include "web/dialogs/DownloadProgress.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QWidget>

class CollectionItem;
class QJsonObject;
class PatternWin;
class QLabel;
class QProgressDialog;
class QPushButton;
class QTextBrowser;

class PatternQuorrel : public QWidget, public DownloadProgress {
    Q_OBJECT
public:
    enum ItemEnum { Project = 0, Pattern = 1, Library = 2 };

    struct ResultsType {
        int id = 0;
        QString title;
        QUrl url; // the item's download address
        QIcon icon;
    };

    struct InfoType {
        int id = 0;
        QString checksum;
        QString title;
        float price = 0;
        QString keywords;
        QString description;
        QByteArray detail; // picture file bytes
    };

    // What the panel shows of a store record; `ok` is false for a reply that
    // is no record (empty, an error, no title), which shows "Unavailable".
    struct RecordType {
        bool ok = false;
        QString title;
        QString price;
        QString description;
        QUrl link;
        QByteArray detail; // picture file bytes, decoded from Base64
    };

    static constexpr QSize PanelSize{610, 470};

    // A panel for an item the caller holds: a `Pattern`, a `Project` or a
    // `Library`. The panel does not delete it unless told to own it.
    PatternQuorrel(const QString& id, CollectionItem* item, QWidget* parent);
    // A panel for a store pattern not yet on the computer: it is downloaded
    // from `url` while the panel loads.
    PatternQuorrel(const QString& id, const QUrl& url, QWidget* parent);
    ~PatternQuorrel() override;

    // The panel deletes the item when it goes (items handed over by the
    // library browser, and patterns the panel downloaded itself).
    void setOwnsItem(bool owns) { m_ownsItem = owns; }
    CollectionItem* item() const { return m_item; }
    ItemEnum kind() const { return m_kind; }
    // The store id of the item shown.
    const QString& storeId() const { return m_id; }

    void progress(int received, int expected) override;
    void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) override;

    static RecordType parseRecord(const QMap<QString, QVariant>& reply);
    // Store links open in the desktop's browser only over https (or plain
    // http to this computer, the local stand-in of the store).
    static bool mayOpenLink(const QUrl& link);

signals:
    void installed(const QString& file, const QString& id);

public slots:
    void on_closePushButton_clicked();
    void on_installPushButton_clicked();
    void on_purchasePushButton_clicked();

public:
    // Time-outs, in seconds.
    static constexpr int RecordTimeout = 15;
    static constexpr int LookupTimeout = 30;
    static constexpr int DownloadTimeout = 60;
    static constexpr int IconSize = 120;
    // Tests shorten every time-out to `seconds`; 0 restores them.
    static void setTimeoutOverride(int seconds) { s_timeoutOverride = seconds; }

    static QList<ResultsType> searchPatterns(const QString& text, ItemEnum kind);
    static InfoType getPatternInfo(const QString& key);
    static QUrl findPatternInStore(const QUuid& fileId);
    static QUrl findProjectInStore(int id);
    // A new library item the caller owns, or null.
    static CollectionItem* downloadItem(const QUrl& url);
    // The icon of a result: the picture scaled into a black square (a plain
    // black one when the bytes are no picture).
    static QIcon makeIcon(const QByteArray& picture);
    static QIcon makeIcon(const QImage& picture);
    // The picture of that icon, drawn on any thread.
    static QImage iconImage(const QImage& picture);
    // Store pictures are outside input: decoded under an allocation limit
    // and a pixel count; null when the bytes are no picture or too large.
    static QImage decodePicture(const QByteArray& bytes);
    static constexpr int PictureAllocationMb = 64;
    static constexpr qint64 MaxPicturePixels = qint64(8192) * 8192;
    // The store record of an item ("title", "price", "description", "link",
    // "detail"); empty when the service gave none.
    static QMap<QString, QVariant> storeRecord(const QString& id);
    // The catalogue import: the store's items from id `fromId` on (its
    // "search" list); empty on any failure.
    static QUrl catalogueImportUrl(int fromId);
    static QMap<QString, QVariant> catalogueImport(int fromId);

    // ---- The request addresses and the reading of their replies, on their own ----
    static QUrl searchUrl(const QString& text, ItemEnum kind);
    static QUrl lookupUrl(const QString& key);
    static QUrl patternLinkUrl(const QUuid& fileId);
    static QUrl projectLinkUrl(int id);
    static QUrl recordUrl(const QString& id);
    static QUrl downloadUrl(int id);
    // The kind of a kind text; outside the table (or missing) it is Project.
    static ItemEnum kindOf(const QString& text);
    static QList<ResultsType> parseSearch(const QMap<QString, QVariant>& reply, ItemEnum kind);
    // The same from the parsed reply.
    static QList<ResultsType> parseSearch(const QJsonObject& reply, ItemEnum kind);
    // The same from the reply's JSON body, as a search reads it: in one pass
    // over its bytes where that reads it alike, else parsed.
    static QList<ResultsType> parseSearch(const QByteArray& body, ItemEnum kind);
    static InfoType parseInfo(const QMap<QString, QVariant>& reply);
    static QUrl parseLink(const QMap<QString, QVariant>& reply);
    // The item a download reply ("filename", "data") holds, or null.
    static CollectionItem* itemFromReply(const QMap<QString, QVariant>& reply);

private:
    void _init();
    void _makeWidget();
    void _load();
    void _startProgress();
    void _showPicture(const QImage& picture);

    QString m_id;
    CollectionItem* m_item = nullptr;
    bool m_ownsItem = false;
    QPointer<QWidget> m_anchor;
    QWidget* m_rightPane = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_picture = nullptr;
    QTextBrowser* m_description = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_installButton = nullptr;
    QPushButton* m_purchaseButton = nullptr;
    QUrl m_storeLink;
    PatternWin* m_view = nullptr;
    QProgressDialog* m_progress = nullptr;
    bool m_canceled = false;
    QUrl m_downloadUrl;
    ItemEnum m_kind = Pattern;
    bool m_downloadOnLoad = false;
    bool m_closing = false;

    // The pattern service's base with `encodedPath` (segments already
    // percent-encoded) after it.
    static QUrl _address(const QString& encodedPath, const QString& base = QString());
    static QString _base();
    static QUrl _searchUrl(const QString& text, ItemEnum kind, const QString& base);
    static QList<ResultsType> _parseSearch(const QJsonObject& reply, ItemEnum kind, const QUrl& base);
    static QList<ResultsType> _readSearch(const QByteArray& body, ItemEnum kind, const QUrl& base);
    static QString _segment(const QString& value);
    static QMap<QString, QVariant> _get(const QUrl& url, int timeout);
    // The same request, its JSON reply's body unparsed.
    static QByteArray _getJson(const QUrl& url, int timeout);

    static inline int s_timeoutOverride = 0;
};

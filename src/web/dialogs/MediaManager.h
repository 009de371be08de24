// The media catalogue "My Media.db" in the library folder: which store media
// are on this computer (the patterns of the favourites collection and of the
// user's pattern folder by uuid, the downloaded projects by the MD5 digest of
// their archive) and, in a second table, the items the pattern service
// offers. The account dialog asks it whether a purchased item is present; two
// background scans rebuild the local table at start-up, after each finished
// download and after a store pattern was installed.
//
// Every thread uses a connection of its own to the catalogue file (a
// connection may only be used where it was opened); one mutex serialises
// the statements, never the decoding of a scan, so GUI lookups stay short.
#pragma once

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <mutex>

class Pattern;

class MediaManager {
public:
    enum KindEnum { Pattern = 0, Project = 1, Library = 2 };

    static const QString CONNECTION_NAME; // "My Media.db"
    static const QString FavouritesFile;  // "My Patterns.mpn5"

    // Opens (and on a first start creates) the catalogue in `folder`, the
    // library folder by default, and becomes the instance.
    explicit MediaManager(const QString& folder = QString());
    ~MediaManager();
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;

    static MediaManager* getInstance() { return _pInstance; }

    // Starts the pattern and project scans on the global thread pool and
    // returns at once; waitForScans() is for tests and shutdown.
    void scanBackground();
    void waitForScans();

    // Whether an entry with the identifier (any case) exists in "local"
    // (`local`) or "available"; `kind` gets its kind when it is one of ours.
    bool isAvailable(const QString& id, bool local, KindEnum* kind = nullptr);
    QString getName(const QString& id);
    // Imports the service's items newer than the last id into "available".
    void updateMedia();
    // The rows of a catalogue import reply's "search" list, as inserted:
    // checksum (a project's "fileId"), title, id, kind. Objects without a
    // positive id or without an identifier are dropped.
    struct AvailableRow {
        QString checksum, title, kind;
        int id = 0;
    };
    static QList<AvailableRow> parseImport(const QMap<QString, QVariant>& reply);
    int lastId() const { return m_lastId; }
    QString path() const { return m_path; }

    static QString kindToString(KindEnum kind);
    static QString getId(const ::Pattern* pattern);
    static QString getId(const QString& file);

    // The scans, run on the calling thread.
    void scanPatterns();
    void scanFiles();
    // Where scanFiles looks: the downloaded project archives by name and
    // their folder. By default the download manager's project folder.
    void setProjectFolder(const QString& folder) { m_projectFolder = folder; }
    // The user's pattern folder ("My Patterns" by default), scanned beside
    // the favourites collection.
    void setPatternFolder(const QString& folder) { m_patternFolder = folder; }

private:
    void _initDb();
    void _scanPatterns(const QString& patternFolder);
    // The project scan of `files`, found in `folder`.
    void _scanFiles(const QString& folder, const QStringList& files);
    // Runs `scan` on the pool, counted until it ends.
    void _startScan(std::function<void()> scan);
    QMap<QString, QString> _getKind(const QString& kind);
    void _addMedia(const QString& title, const QString& checksum, const QString& kind);
    void _removeMedia(const QString& key);
    QStringList _projectFiles(QString* folder) const;

    QString m_path;
    QSqlDatabase m_db;
    int m_lastId = 0;
    QString m_folder;
    QString m_projectFolder;
    QString m_patternFolder;
    // The background scans still running, under the mutex; the condition
    // tells waitForScans() when none is left.
    std::mutex m_scanMutex;
    std::condition_variable m_scansIdle;
    int m_scansRunning = 0;

    static inline MediaManager* _pInstance = nullptr;
    static inline int _connections = 0;
    static const QStringList _kindList;
};

// The process-wide download manager: the download kinds and their folders,
// the version texts of installers, firmware and release notes, the update
// checks with the user's update channel and the status button's update offer,
// and the downloads themselves, stored only once complete, checked against
// what the update service listed and inside their kind's folder.
#pragma once

#include "web/NetworkResponse.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class DownloadProgress;
class ProjectOpener;
class QAction;
class QWidget;

class DownloadManager : public QObject, private NetworkResponse {
    Q_OBJECT
public:
    // The type name of each kind ("Firmware" ... "Library") is its folder's
    // name. Kinds 0 to 2 come from the update service and are named by a
    // version text; kinds 3 to 5 from the pattern service, by a store id.
    enum DLTypeEnum { Firmware = 0, Plankwise = 1, Readme = 2, Project = 3, Pattern = 4, Library = 5 };
    enum FWTypeEnum { MWM = 0, TVF = 1, TBF = 2 };

    // Settings keys of the two services' base addresses.
    static const char* const UpdateUrlKey;  // "update/baseUrl"
    static const char* const PatternUrlKey; // "patterns/baseUrl"
    // The most a download may hold: installers are the large ones.
    static constexpr qint64 InstallerCap = qint64(1) << 30;
    static constexpr qint64 FileCap = qint64(512) << 20;
    static constexpr int DownloadTimeout = 360; // seconds
    static constexpr int CheckTimeout = 15;     // seconds
    // Tests shorten the download time-out; 0 restores DownloadTimeout.
    static void setDownloadTimeout(int seconds)
    {
        s_downloadTimeout = seconds > 0 ? seconds : DownloadTimeout;
    }

    // What the update service lists of one version's file: a download of
    // kinds 0 to 2 is stored only when it matches both.
    struct FileCheck {
        qint64 size = -1;
        QByteArray sha256; // 32 bytes
    };

    static DownloadManager* getInstance();
    // Null until the first getInstance().
    static DownloadManager* existing() { return _pSelf; }

    // The update service's base address (HB_URL) and the pattern service's.
    static QUrl updateBaseUrl();
    static QUrl patternBaseUrl();

    // Folders and the downloaded files of each kind.
    void _scanDownloadDir(DLTypeEnum kind);
    QStringList getFileList(DLTypeEnum kind);
    // The list as it stands (the last scan and the names stored since).
    QStringList downloadedFiles(DLTypeEnum kind) const { return m_files.value(kind); }
    QString path(DLTypeEnum kind, const QString& name = QString()) const;
    QString path(FWTypeEnum kind, const QString& name = QString()) const;
    bool isDownloaded(DLTypeEnum kind, const QList<QString>& version) const;
    QString error() const { return QString(); }
    static QString typeName(DLTypeEnum kind);

    // Version texts: "6.012.00123,beta", "6_012_00123".
    static QList<QString> extractVersion(const QString& text);
    static QString formatVersion(const QList<QString>& parts, QChar separator);
    static int vercmp(const QList<QString>& a, const QList<QString>& b);

    // The update service's word for the system the program runs on ("mac",
    // "windows", "linux"): it lists the installers made for that system.
    static QString systemName();

    // Update checks (blocking).
    QUrl genUrl(DLTypeEnum kind, int a, int b, int c) const;
    // The address of a check of a kind and major: genUrl with the channel.
    QUrl checkUrl(DLTypeEnum kind, int major) const;
    bool checkForUpdate(DLTypeEnum kind, int major, QList<QString>& newest, bool showMessage);
    bool latestAvailable(DLTypeEnum kind, int major, QList<QString>& latest);
    QStringList getUpdateList(DLTypeEnum kind) const { return m_listed.value(kind); }
    QString getUpdateType() const;
    void setUpdateType(const QString& channel);
    void _setUpdateAvailable(bool available);
    // The offer's action once made (null before).
    QAction* installUpdateAction() const { return m_installAction; }

    // A check reply read on its own: the listed version texts in the
    // service's order without duplicates and the files listed beside them.
    // False (nothing listed) unless "status" is "OK".
    static bool parseCheckReply(const QMap<QString, QVariant>& reply, QStringList* versions,
                                QHash<QString, FileCheck>* files);
    // The file name a download may be stored under, from the server's
    // "filename": its last path component, or empty when that is no plain
    // name (empty, ".", "..", hidden, control characters, above 255 bytes).
    static QString safeFileName(const QString& serverName);
    // The kind whose folder a reply of `mime` goes to for a request of
    // `requested`, or -1 when the MIME type is not one of the request's
    // family (installers, firmware and notes each their own; store items
    // among themselves).
    static int folderKind(DLTypeEnum requested, const QString& mime);

    // Downloads.
    QString downloadFile(DLTypeEnum kind, const QString& name, DownloadProgress* observer);
    void abortDownload(DLTypeEnum kind, const QString& name);
    void forgetProgress(DownloadProgress* observer);
    // Writes a file reply into its folder; the stored name, or empty when
    // nothing was stored. `name` (the requested version) selects the
    // listed size and digest that kinds 0 to 2 must match.
    QString _storeFile(DLTypeEnum kind, const QMap<QString, QVariant>& reply,
                       const QString& name = QString());
    // The address of a kind and name, for downloading and aborting.
    QUrl downloadUrl(DLTypeEnum kind, const QString& name) const;
    // The file check the last update check listed for a version (size -1: none).
    FileCheck listedFile(DLTypeEnum kind, const QString& name) const;

    // ---- Opening and installing what was downloaded ----
    // Makes the download `name` of `kind` usable: the installer starts, a
    // read-me shows, a project unpacks and opens, a pattern goes to the
    // user's patterns, firmware is stored, a collection installs. Every
    // file is checked before anything is stored or run.
    bool open(DLTypeEnum kind, QString name);
    // An installer, firmware or read-me named by kind and version alone.
    bool open(const QString& name);
    int nameToType(QString name) const;
    QString getTypeName(DLTypeEnum kind) const;
    bool openProject(const QString& folder);
    static bool extract(const QString& path);
    bool del(DLTypeEnum kind, QString name);
    bool explore(QString path);
    static QString installedCollectionDir(int id);
    // Set once an installer was started; every later request is ignored.
    static bool installerLaunched() { return s_installerLaunched; }
    // The settings key of an installed collection's folder.
    static QString installedCollectionKey(int id);
    // Where unpacked projects open (the main window, installed at start-up).
    static void setProjectOpener(std::function<ProjectOpener*()> opener);

    // Firmware packages: the download unpacked into the staging folder (its
    // path, or empty when it was not unpacked), and one staged image stored
    // as the only content of its kind's folder.
    QString _unpackFirmware(const QString& stagingFolder, QString& name);
    bool _storeFirmwareImage(const QString& folder, FWTypeEnum kind, const QString& fileName);
    QString stagingFolder() const { return m_firmwareRoot + QStringLiteral("/staging"); }

    // ---- Firmware currency ----
    // The stored image's version of a firmware kind: major, minor and, for
    // the newer line, build ("6", "012", "00100"); empty when none reads.
    QList<QString> getDefault(FWTypeEnum kind);
    // Makes the stored image of `kind` the newest that the service lists for
    // `major`, downloading and installing it when it is older (behind a
    // window-modal progress dialog over `parent` when one is given); true
    // when the stored image is then at least as new as the newest listed.
    bool ensureLatestFirmware(int major, FWTypeEnum kind, QWidget* parent);
    // Whether a stored version counts as current beside the listed latest:
    // older-line images carry no build, so they compare major and minor.
    static bool isCurrent(FWTypeEnum kind, const QList<QString>& stored, const QList<QString>& latest);
    // The listed version text (of the last check of `kind`) whose parts are
    // `version`; empty when none is.
    QString listedName(DLTypeEnum kind, const QList<QString>& version) const;
    // Aborts the download when no observer waits for it any more.
    void abortUnwatched(DLTypeEnum kind, const QString& name);

    // ---- The start-up offer ----
    // The setting that holds the running version once its release notes
    // were shown.
    static const char* const ReleaseNotesSeenKey; // "plankwise/releaseNotesSeen"
    // Newer older-line firmware installed (message 87), a newer installer
    // offered on the status button (message 88), newer release notes
    // fetched for later. Blocking and silent.
    void autoUpdate();
    // Downloads and shows the running version's release notes unless they
    // were shown before; the setting is written only once they were.
    void showReleaseNotesOnce();

    // Whether a stored download of kinds 0 to 2 still has the size and
    // SHA-256 that the update service listed for it when it was stored.
    bool _stillAsListed(DLTypeEnum kind, const QString& name) const;
    // The settings key of a stored download's size and digest.
    static QString checkedKey(DLTypeEnum kind, const QString& file);

signals:
    // The "Install Update" action was chosen.
    void installUpdateRequested();

private:
    class Store;
    struct Observer {
        DownloadProgress* progress;
        QString name;
    };
    struct Pending {
        DLTypeEnum kind = Firmware;
        QString name;
        QList<Observer> observers;
        // Takes the body as it arrives; dropped (and its file with it) when
        // the entry goes.
        std::shared_ptr<Store> store;
    };

    DownloadManager();
    ~DownloadManager() override;

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl url, qint64 received, qint64 total) override;
    void netError(QUrl url, QString text) override;
    // Takes the entry out, stores the reply (none: failed) and tells every
    // observer that is still there.
    void _finish(const QUrl& url, const QMap<QString, QVariant>& reply, bool failed);
    void _listStored(DLTypeEnum kind, const QString& file);
    bool _openFirmware(const QString& name, const QString& path);
    bool _launchInstaller(const QString& path);
    bool _installPattern(const QString& name, const QString& path);
    bool _openCollection(const QString& name, const QString& path);
    // Copies `files` (relative to `from`) into the kind's folder under a
    // temporary name each, renames them over their targets once all are
    // copied, then removes whatever else the folder held. A failed copy
    // leaves the folder as it was.
    bool _replaceFirmware(FWTypeEnum kind, const QString& from, const QList<QPair<QString, QString>>& files);
    // Opens the project files of an unpacked folder; offers its PDFs.
    void _openProjectFiles(const QString& folder);

    QString m_firmwareRoot;
    QMap<int, QStringList> m_files;
    QMap<int, QStringList> m_listed;
    QMap<int, QHash<QString, FileCheck>> m_listedFiles;
    QMap<QUrl, Pending> m_pending;
    // The observers being told right now (nested when an observer's call
    // waits on a blocking request): one destroyed meanwhile is blanked in
    // each so that it is not called.
    QList<QList<Observer>*> m_delivering;
    QAction* m_installAction = nullptr;

    QStringList m_queuedCollections;
    bool m_installingCollection = false;

    static DownloadManager* _pSelf;
    static inline bool s_installerLaunched = false;
    static inline int s_downloadTimeout = DownloadTimeout;
};

#include "web/dialogs/MediaManager.h"
#include "core/Fio.h"
#include "core/QueuedCall.h"
#include "core/TykSettings.h"
#include "library/Database.h"
#include "patterns/Pattern.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QApplication>
#include <QAtomicInt>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProgressDialog>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

const QString MediaManager::CONNECTION_NAME = QStringLiteral("My Media.db");
const QString MediaManager::FavouritesFile = QStringLiteral("My Patterns.mpn5");
const QStringList MediaManager::_kindList = {QStringLiteral("Pattern"), QStringLiteral("Project"),
                                             QStringLiteral("Library")};

namespace {

// Serialises the catalogue's statements across threads.
QMutex& catalogueMutex()
{
    static QMutex mutex;
    return mutex;
}

QAtomicInt scanSerial;

// A connection for one scan: a name no other thread uses, removed at the end.
class ScanConnection {
public:
    ScanConnection(const QString& file, const QString& base)
        : m_name(QStringLiteral("%1-%2").arg(base).arg(scanSerial.fetchAndAddOrdered(1) + 1))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            qDebug() << "Failed to open DB:" << db.lastError().text();
    }
    ~ScanConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

MediaManager::MediaManager(const QString& folder)
    : m_folder(folder.isEmpty() ? TykSettings::libraryDir() : folder)
{
    m_path = m_folder + QLatin1Char('/') + CONNECTION_NAME;
    _initDb();
    _pInstance = this;
}

MediaManager::~MediaManager()
{
    waitForScans();
    if (_pInstance == this)
        _pInstance = nullptr;
    const bool valid = m_db.isValid();
    m_db.close();
    m_db = QSqlDatabase();
    if (valid && --_connections <= 0) {
        _connections = 0;
        QSqlDatabase::removeDatabase(CONNECTION_NAME);
    }
}

void MediaManager::_initDb()
{
    const bool existed = QFileInfo::exists(m_path);
    QDir().mkpath(m_folder);
    if (QSqlDatabase::contains(CONNECTION_NAME)) {
        m_db = QSqlDatabase::database(CONNECTION_NAME, false);
        m_db.setDatabaseName(m_path);
        if (!m_db.open()) {
            qDebug() << "Failed to open DB:" << m_db.lastError().text();
            return;
        }
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CONNECTION_NAME);
        m_db.setDatabaseName(m_path);
        if (!m_db.open()) {
            qDebug() << "Failed to create DB:" << m_db.lastError().text();
            return;
        }
    }
    ++_connections;
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(m_db);
    if (!existed) {
        query.exec(QStringLiteral("CREATE TABLE available (checksum VARCHAR(32) NOT NULL, title VARCHAR(32), "
                                  "patternid INT PRIMARY KEY, kind VARCHAR(12));"));
        query.exec(QStringLiteral(
            "CREATE TABLE local (checksum VARCHAR(32) PRIMARY KEY NOT NULL, title VARCHAR(32), kind VARCHAR(12));"));
    }
    if (query.exec(QStringLiteral("SELECT patternid FROM available ORDER BY patternid DESC LIMIT 1")) && query.next())
        m_lastId = query.value(0).toInt();
}

QString MediaManager::kindToString(KindEnum kind)
{
    return _kindList.value(int(kind));
}

QString MediaManager::getId(const ::Pattern* pattern)
{
    if (!pattern || !pattern->body || pattern->body->uuid.isEmpty())
        return QString();
    QUuid uuid;
    if (pattern->body->uuid.toUuid(&uuid) != 0 && uuid.isNull())
        return QString();
    QString text = uuid.toString(QUuid::WithBraces);
    static const QRegularExpression strip(QStringLiteral("[\\{\\}-]"));
    text.remove(strip);
    return text.toLower();
}

QString MediaManager::getId(const QString& file)
{
    QFile data(file);
    if (!data.exists() || !data.open(QIODevice::ReadOnly))
        return QString();
    // In blocks from the open file: archives can be large.
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&data))
        return QString();
    return QString::fromLatin1(md5.result().toHex());
}

bool MediaManager::isAvailable(const QString& id, bool local, KindEnum* kind)
{
    if (!m_db.isOpen())
        return false;
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(m_db);
    query.prepare(local ? QStringLiteral("SELECT kind FROM local WHERE checksum = :id")
                        : QStringLiteral("SELECT kind FROM available WHERE lower(checksum) = :id"));
    query.bindValue(QStringLiteral(":id"), id.toLower());
    if (!query.exec()) {
        qDebug() << "isAvailable():" << query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;
    const int index = _kindList.indexOf(query.value(0).toString());
    if (kind && index >= 0)
        *kind = KindEnum(index);
    return true;
}

QString MediaManager::getName(const QString& id)
{
    if (!m_db.isOpen())
        return QString();
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT title FROM local WHERE checksum = :id"));
    query.bindValue(QStringLiteral(":id"), id.toLower());
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// ---- Local entries; each runs on the calling thread's own connection ----

namespace {

QMap<QString, QString> kindEntries(const QSqlDatabase& db, const QString& kind)
{
    QMap<QString, QString> entries;
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT checksum, title FROM local WHERE kind = :kind"));
    query.bindValue(QStringLiteral(":kind"), kind);
    if (query.exec())
        while (query.next())
            entries.insert(query.value(0).toString(), query.value(1).toString());
    return entries;
}

void addEntry(const QSqlDatabase& db, const QString& title, const QString& checksum, const QString& kind)
{
    if (checksum.isEmpty())
        return;
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM local WHERE checksum = :id"));
    query.bindValue(QStringLiteral(":id"), checksum.toLower());
    if (query.exec() && query.next())
        return;
    query.prepare(QStringLiteral("INSERT INTO local (checksum, title, kind) VALUES (:id, :title, :kind)"));
    query.bindValue(QStringLiteral(":id"), checksum.toLower());
    query.bindValue(QStringLiteral(":title"), title);
    query.bindValue(QStringLiteral(":kind"), kind);
    if (!query.exec())
        qDebug() << "Failed to insert" << query.lastError().text();
}

void removeEntry(const QSqlDatabase& db, const QString& key)
{
    QMutexLocker lock(&catalogueMutex());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM local WHERE checksum = :id OR title = :title"));
    query.bindValue(QStringLiteral(":id"), key.toLower());
    query.bindValue(QStringLiteral(":title"), key);
    query.exec();
}

} // namespace

QMap<QString, QString> MediaManager::_getKind(const QString& kind)
{
    return kindEntries(m_db, kind);
}

void MediaManager::_addMedia(const QString& title, const QString& checksum, const QString& kind)
{
    addEntry(m_db, title, checksum, kind);
}

void MediaManager::_removeMedia(const QString& key)
{
    removeEntry(m_db, key);
}

void MediaManager::scanPatterns()
{
    _scanPatterns(m_patternFolder.isEmpty() ? TykSettings::myPatternsDir() : m_patternFolder);
}

void MediaManager::_scanPatterns(const QString& patternFolder)
{
    // The patterns on this computer: the favourites collection's rows and
    // the pattern files of the user's own folder, where the store item panel
    // saves an installed store pattern. Everything is read and decoded
    // before the catalogue's mutex is taken.
    QList<QPair<QString, QString>> found; // title, identifier
    const QString favourites = m_folder + QLatin1Char('/') + FavouritesFile;
    if (QFileInfo::exists(favourites)) {
        QList<QPair<QString, QString>> rows; // name, header text
        {
            ScanConnection collection(favourites, CONNECTION_NAME + QStringLiteral("/favourites"));
            QSqlDatabase db = collection.db();
            if (!db.isOpen())
                return;
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT Name,Type,Header FROM Item"))) {
                qDebug() << "ScanPatterns" << query.lastError().text();
                return;
            }
            while (query.next())
                if (query.value(1).toString() == QLatin1String("Pattern"))
                    rows.append({query.value(0).toString(), query.value(2).toString()});
        }
        for (const auto& [name, headerText] : std::as_const(rows)) {
            QByteArray bytes = Database::binaryDecode(headerText);
            QBuffer buffer(&bytes);
            if (!buffer.open(QIODevice::ReadOnly))
                continue;
            Fio fio(buffer, Fio::Read);
            ::Pattern pattern{QString()};
            if (!pattern.loadHeader(&fio) || !fio.errorText.isEmpty())
                continue;
            const QString id = getId(&pattern);
            if (!id.isEmpty() && !name.isEmpty())
                found.append({name, id});
        }
    }
    QDirIterator files(patternFolder, {QStringLiteral("*.ptn")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        ::Pattern pattern{QString()};
        if (!pattern.load(path, false))
            continue;
        const QString id = getId(&pattern);
        if (!id.isEmpty())
            found.append({pattern.name.isEmpty() ? QFileInfo(path).completeBaseName() : pattern.name, id});
    }

    ScanConnection catalogue(m_path, CONNECTION_NAME + QStringLiteral("/patterns"));
    const QSqlDatabase db = catalogue.db();
    if (!db.isOpen())
        return;
    QMap<QString, QString> known = kindEntries(db, QStringLiteral("Pattern"));
    QSet<QString> kept;
    for (const auto& [name, id] : std::as_const(found)) {
        if (kept.contains(id))
            continue;
        kept.insert(id);
        if (known.remove(id) == 0)
            addEntry(db, name, id, QStringLiteral("Pattern"));
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        removeEntry(db, it.key());
}

QStringList MediaManager::_projectFiles(QString* folder) const
{
    if (!m_projectFolder.isEmpty()) {
        *folder = m_projectFolder;
        return QDir(m_projectFolder).entryList(QDir::Files, QDir::Name);
    }
    DownloadManager* downloads = DownloadManager::existing();
    if (!downloads)
        return {};
    *folder = downloads->path(DownloadManager::Project);
    return downloads->downloadedFiles(DownloadManager::Project);
}

void MediaManager::scanFiles()
{
    QString folder;
    const QStringList files = _projectFiles(&folder);
    _scanFiles(folder, files);
}

void MediaManager::_scanFiles(const QString& folder, const QStringList& files)
{
    ScanConnection catalogue(m_path, CONNECTION_NAME + QStringLiteral("/projects"));
    const QSqlDatabase db = catalogue.db();
    if (!db.isOpen())
        return;
    QMap<QString, QString> known = kindEntries(db, QStringLiteral("Project"));
    for (const QString& name : files) {
        const QString id = getId(QDir(folder).filePath(name));
        if (id.isEmpty())
            continue;
        if (known.remove(id) == 0)
            addEntry(db, name, id, QStringLiteral("Project"));
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        removeEntry(db, it.key());
}

void MediaManager::scanBackground()
{
    // The download list and the settings belong to the GUI thread: they are
    // read here, and the scans get the folders and the file names as text.
    if (m_projectFolder.isEmpty())
        if (DownloadManager* downloads = DownloadManager::existing())
            downloads->getFileList(DownloadManager::Project);
    QString projectFolder;
    const QStringList projects = _projectFiles(&projectFolder);
    const QString patternFolder = m_patternFolder.isEmpty() ? TykSettings::myPatternsDir() : m_patternFolder;
    _startScan([this, patternFolder] { _scanPatterns(patternFolder); });
    _startScan([this, projectFolder, projects] { _scanFiles(projectFolder, projects); });
}

void MediaManager::_startScan(std::function<void()> scan)
{
    {
        const std::lock_guard<std::mutex> lock(m_scanMutex);
        ++m_scansRunning;
    }
    // The count goes down under the mutex, and nothing of this object is
    // touched after it: waitForScans() may return and the catalogue go.
    const auto run = [this, scan = std::move(scan)] {
        scan();
        const std::lock_guard<std::mutex> lock(m_scanMutex);
        if (--m_scansRunning == 0)
            m_scansIdle.notify_all();
    };
    // The pool's hand-over orders what the scan carries before its first
    // read (Qt's own hand-over is out of the thread checker's sight).
    if (!QueuedCall::startInPool(run))
        run();
}

void MediaManager::waitForScans()
{
    std::unique_lock<std::mutex> lock(m_scanMutex);
    m_scansIdle.wait(lock, [this] { return m_scansRunning == 0; });
}

QList<MediaManager::AvailableRow> MediaManager::parseImport(const QMap<QString, QVariant>& reply)
{
    QList<AvailableRow> rows;
    const QVariantList list = reply.value(QStringLiteral("search")).toList();
    for (const QVariant& value : list) {
        const QVariantMap object = value.toMap();
        AvailableRow row;
        row.kind = object.value(QStringLiteral("kind")).toString();
        row.checksum = object.value(row.kind == QLatin1String("Project") ? QStringLiteral("fileId")
                                                                         : QStringLiteral("checksum"))
                           .toString();
        row.title = object.value(QStringLiteral("title")).toString();
        bool ok = false;
        row.id = object.value(QStringLiteral("id")).toInt(&ok);
        if (ok && row.id > 0 && !row.checksum.isEmpty())
            rows.append(row);
    }
    return rows;
}

void MediaManager::updateMedia()
{
    if (!m_db.isValid() || !m_db.isOpen()) {
        qDebug() << "Invalid DB";
        return;
    }
    const QList<AvailableRow> rows = parseImport(PatternQuorrel::catalogueImport(m_lastId + 1));
    std::unique_ptr<QProgressDialog> progress;
    if (rows.size() > 500) {
        progress = std::make_unique<QProgressDialog>(QObject::tr("Importing media list"), QObject::tr("Abort"), 0,
                                                     int(rows.size()) - 1);
        progress->setMinimumDuration(0);
        progress->show();
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO available (checksum,title,patternid,kind) VALUES (:checksum, :title, :id, :kind)"));
    int done = 0;
    for (const AvailableRow& row : rows) {
        {
            QMutexLocker lock(&catalogueMutex());
            query.bindValue(QStringLiteral(":checksum"), row.checksum);
            query.bindValue(QStringLiteral(":title"), row.title);
            query.bindValue(QStringLiteral(":id"), row.id);
            query.bindValue(QStringLiteral(":kind"), row.kind);
            query.exec(); // a row against the keys is skipped
        }
        if (progress) {
            progress->setValue(done++);
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                break;
        }
    }
}

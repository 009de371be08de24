/*
 * Turns a collection database into folders of pattern files. installCollection() looks at the
 * file's first bytes, opens it read-only under a fixed connection name and hands it to
 * runInstall(), which loads the categories, then walks the patterns by ID, works out a folder and
 * name for each and lets writePattern() write it. Files already there are left alone and counted,
 * so an install can be run again after a failure.
 */
#include "web/dialogs/CollectionInstall.h"

#include "core/Fio.h"
#include "core/TykSettings.h"
#include "library/Database.h"
#include "library/dialogs/SaveItemDialog.h"
#include "patterns/Pattern.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProgressDialog>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

// One row of the category table; a parent below 1 ends the way up.
struct Category {
    int parent = 0;
    QString name;
};

// Folders of the library folder that belong to the program, never to a
// collection (compared ignoring case, as some file systems do).
bool reservedFolder(const QString& name)
{
    for (const char* reserved : {"download", "firmware", "My Projects", "My Patterns", "machines"})
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool inside(const QString& folder, const QString& root)
{
    // canonicalFilePath() resolves links and is empty for a folder that does not exist, so the
    // folder must have been made before. The slash added to root keeps "/lib2" from passing for
    // "/lib".
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() && !root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

// Writes one pattern from its two encoded records; false (and no file) on
// any failure.
bool writePattern(const QString& headerText, const QString& detailText, const QString& file)
{
    QByteArray header = Database::binaryDecode(headerText);
    QByteArray detail = Database::binaryDecode(detailText);
    QBuffer headerBuffer(&header), detailBuffer(&detail);
    Fio headerFio(headerBuffer, Fio::Read);
    Fio detailFio(detailBuffer, Fio::Read);
    Pattern pattern;
    // The detail is read only after the header went well, and save() runs only when both did, so a
    // damaged record creates no file.
    const bool read = pattern.loadHeader(&headerFio) && headerFio.errorText.isEmpty() &&
                      pattern.loadDetail(&detailFio) && detailFio.errorText.isEmpty();
    return read && pattern.save(file);
}

int runInstall(QSqlDatabase& db, const QString& fallbackTitle, QString* folder, int* failed)
{
    QString title;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT Value FROM Tag WHERE Name = 'title'")) && query.next()) {
            title = query.value(0).toString().trimmed();
            // Undoes quotes stored with a backslash: "Star\'s" becomes "Star's".
            title.replace(QStringLiteral("\\'"), QStringLiteral("'"));
            title.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        }
    }
    if (title.isEmpty())
        title = fallbackTitle;
    QString cleanTitle = safeFileName(title);
    // A collection called "Firmware" goes to "Firmware (Collection)", so its patterns do not mix
    // with the program's own files.
    if (reservedFolder(cleanTitle))
        cleanTitle += QStringLiteral(" (Collection)");
    const QString library = TykSettings::libraryDir();
    const QString libraryCanonical = QFileInfo(library).canonicalFilePath();
    *folder = library + QLatin1Char('/') + cleanTitle;

    QHash<int, Category> categories;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT ID, Parent, Name FROM Category")))
            while (query.next())
                categories.insert(query.value(0).toInt(), {query.value(1).toInt(), query.value(2).toString()});
    }
    int count = 0;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Type = 'Pattern'")) && query.next())
            count = query.value(0).toInt();
    }
    std::unique_ptr<QProgressDialog> progress;
    // Without a widgets application there is no dialog. The maximum is at least 1, as
    // QProgressDialog shows a range of 0 to 0 as a busy bar; the null cancel text leaves out the
    // button.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Installing %1...").arg(title), QString(), 0,
                                                     qMax(count, 1), QApplication::activeWindow());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
    }

    QSqlQuery items(db);
    items.setForwardOnly(true);
    if (!items.exec(QStringLiteral("SELECT CategoryID, Header, Detail, Name FROM Item WHERE Type = 'Pattern' ORDER BY ID"))) {
        qDebug("collection install: item query failed %s", qPrintable(items.lastError().text()));
        return 0;
    }
    int installed = 0;
    QHash<QString, int> uses;
    for (int row = 0; items.next(); ++row) {
        if (progress)
            progress->setValue(qMin(row, qMax(count, 1)));
        QStringList components;
        QSet<int> visited;
        // Climbs from the pattern's category to the top, putting each name in front: "Borders"
        // under "Quilts" gives Quilts/Borders. An id seen before or missing from the table ends
        // the climb, so a ring of parents cannot loop forever.
        for (int id = items.value(0).toInt(); id >= 1;) {
            const auto it = categories.constFind(id);
            if (it == categories.constEnd() || visited.contains(id))
                break;
            components.prepend(safeFileName(it->name));
            visited.insert(id);
            id = it->parent;
        }
        // A top category named like the collection would only repeat its folder.
        if (!components.isEmpty() && components.first().compare(cleanTitle, Qt::CaseInsensitive) == 0)
            components.removeFirst();
        const QString patternFolder =
            *folder + (components.isEmpty() ? QString() : QLatin1Char('/') + components.join(QLatin1Char('/')));
        QString name = safeFileName(items.value(3).toString());
        // Lower case, because some file systems take "Star" and "star" for one file: the second in
        // a folder becomes "star (2)". ORDER BY ID gives the same numbers on a second run, so
        // existing files are matched to the same patterns.
        const QString key = (patternFolder + QLatin1Char('/') + name).toLower();
        const int use = ++uses[key];
        if (use > 1)
            name += QStringLiteral(" (%1)").arg(use);
        const QString file = patternFolder + QLatin1Char('/') + name + QStringLiteral(".ptn");
        const QFileInfo existing(file);
        // isSymLink() catches a link whose target is missing, for which exists() is false.
        if (existing.exists() || existing.isSymLink()) {
            ++installed;
            continue;
        }
        // The folder must lie in the library folder, with no link leading out.
        if (!QDir().mkpath(patternFolder) || !inside(patternFolder, libraryCanonical) ||
            !inside(*folder, libraryCanonical)) {
            ++*failed;
            continue;
        }
        if (writePattern(items.value(1).toString(), items.value(2).toString(), file)) {
            ++installed;
        } else {
            qDebug("collection install: could not write %s", qPrintable(file));
            // Removes what a failed save may have left; no file was there before, as tested above.
            QFile::remove(file);
            ++*failed;
        }
    }
    if (progress)
        progress->setValue(progress->maximum());
    return installed;
}

} // namespace

int installCollection(const QString& file, const QString& fallbackTitle, QString* folder, int* failed)
{
    *failed = 0;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    // 31 bytes is just the length of the older format's opening compared below.
    const QByteArray head = in.read(31);
    in.close();
    if (head == QByteArray("** This file contains an SQLite"))
        return -2;
    if (!head.startsWith("SQLite format 3"))
        return -1;
    // The block ends the life of db before removeDatabase(), which needs every copy and query of
    // the connection gone.
    int installed = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(CollectionInstallConnection));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(file);
        // SQLite opens lazily: a damaged file shows only once its schema is read.
        bool readable = db.open();
        QString why = db.lastError().text();
        if (readable) {
            QSqlQuery schema(db);
            readable = schema.exec(QStringLiteral("PRAGMA schema_version"));
            why = schema.lastError().text();
        }
        if (!readable) {
            qDebug("collection install: cannot open %s %s", qPrintable(file), qPrintable(why));
            installed = -1;
        } else {
            installed = runInstall(db, fallbackTitle, folder, failed);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(CollectionInstallConnection));
    return installed;
}

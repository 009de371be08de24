// Installs a downloaded pattern collection (an SQLite file) into a private library folder: its title, categories
// and pattern records, read with fixed statements; nothing may be written outside the collection's folder.
#include "FuzzSupport.h"

#include "core/Fio.h"
#include "core/TykSettings.h"
#include "library/Database.h"
#include "patterns/Pattern.h"
#include "web/dialogs/CollectionInstall.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

// Builds a small collection in a temporary folder and returns the file's bytes, or nothing if the
// database cannot be opened. With cycle set, categories 1 and 2 name each other as parent, so a
// walk up the chain never reaches 0; otherwise it runs 2, 1, 0.
QByteArray collection(const QString& title, bool cycle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("seed.mpn5");
    {
        // The connection and the query must be destroyed before removeDatabase() below, because Qt
        // wants no object still using a connection when it is removed. The block ends their lives
        // in time.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seedCollection");
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        q.exec("CREATE TABLE Tag (Name TEXT, Value TEXT)");
        q.exec("CREATE TABLE Category (ID INTEGER PRIMARY KEY, Parent INTEGER, Name TEXT)");
        q.exec("CREATE TABLE Item (ID INTEGER PRIMARY KEY, CategoryID INTEGER, Type TEXT, Header TEXT, Detail TEXT, "
               "Name TEXT)");
        q.prepare("INSERT INTO Tag (Name, Value) VALUES ('title', ?)");
        q.addBindValue(title);
        q.exec();
        q.exec(cycle ? "INSERT INTO Category VALUES (1, 2, 'A')" : "INSERT INTO Category VALUES (1, 0, 'Birds')");
        q.exec(cycle ? "INSERT INTO Category VALUES (2, 1, 'B')" : "INSERT INTO Category VALUES (2, 1, 'Finches')");
        std::vector<float> heights(6, 0.25f);
        // Six heights for 3 by 2 cells. The slash in the name would split it into two path
        // components if it were used as a file name unchanged.
        Pattern pattern("Gold/Finch", 3, 2, heights.data(), 0, 0, 0, 0, 0);
        QByteArray header, detail;
        QBuffer h(&header), d(&detail);
        {
            // Both streams end with this block, before header and detail are encoded for the
            // insert.
            Fio hf(h, Fio::Write), df(d, Fio::Write);
            pattern.save(&hf, &df);
        }
        q.prepare("INSERT INTO Item (ID, CategoryID, Type, Header, Detail, Name) VALUES (1, 2, 'Pattern', ?, ?, ?)");
        q.addBindValue(Database::binaryEncode(header));
        q.addBindValue(Database::binaryEncode(detail));
        q.addBindValue(QStringLiteral("Gold/Finch"));
        q.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase("seedCollection");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    seeds.add("birds", collection("Birds", false));
    // As a folder name this title would mean the parent directory, which is what the path check in
    // the fuzz target looks for.
    seeds.add("cycle", collection("..", true));
    seeds.add("sqlite2", QByteArray("** This file contains an SQLite 2.1 database **") + QByteArray(64, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".mpn5"));
    if (path.isEmpty())
        return 0;
    // Resolved through symbolic links, as the installed folder is below, so that the two paths can
    // be compared as text.
    const QString library = QFileInfo(TykSettings::libraryDir()).canonicalFilePath();
    QString folder;
    int failed = 0;
    installCollection(path, QStringLiteral("fuzz"), &folder, &failed);
    if (!folder.isEmpty()) {
        const QFileInfo installed(folder);
        // The collection's folder is one component inside the library folder.
        if (installed.exists() && installed.canonicalFilePath().section('/', 0, -2) != library)
            std::abort();
        // Removed so that the next input does not find this collection in the library folder. A
        // symbolic link is left alone.
        if (installed.exists() && !installed.isSymLink())
            QDir(folder).removeRecursively();
    }
    return 0;
}

#include "app/CollectionImport.h"
#include "library/LibraryCollectionDB.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString makeCollection(const QString& path)
{
    LibraryCollectionDB db;
    EXPECT_TRUE(db.openDB(QUrl::fromLocalFile(path), true));
    db.closeDB();
    return path;
}

} // namespace

TEST(CollectionImport, CopiesACurrentCollectionAndNeverReplacesOne)
{
    QTemporaryDir dir;
    const QString library = dir.path() + "/library";
    const QString source = makeCollection(dir.path() + "/Trees.mpn5");
    EXPECT_TRUE(CollectionImport::importInto(source, library));
    EXPECT_TRUE(QFile::exists(library + "/Trees.mpn5"));

    // A second import of the same name leaves the first alone.
    QFile::resize(library + "/Trees.mpn5", 0);
    EXPECT_FALSE(CollectionImport::importInto(source, library));
    EXPECT_EQ(QFileInfo(library + "/Trees.mpn5").size(), 0);
}

TEST(CollectionImport, RefusesWhatIsNoCollection)
{
    QTemporaryDir dir;
    EXPECT_FALSE(CollectionImport::importInto(dir.path() + "/missing.mpn", dir.path() + "/lib"));
    QFile text(dir.path() + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    EXPECT_FALSE(CollectionImport::importInto(text.fileName(), dir.path() + "/lib"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/lib/notes.mpn5"));
}

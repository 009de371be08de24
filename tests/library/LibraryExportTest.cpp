// Collections written out as folder libraries, patterns as OBJ meshes, and
// the file names of imported patterns.
#include "LibraryFiles.h"

#include "library/FolderIndex.h"
#include "library/ItemNames.h"
#include "library/LibraryExport.h"
#include "library/LibraryImport.h"
#include "patterns/Surface.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for a user who cancels. Each label uses up one step, and wasCanceled() turns true once
// none are left, so StopAfter(2) lets two items be announced. The labels are kept to show which
// ones.
class StopAfter : public LibraryExportProgress {
public:
    explicit StopAfter(int steps) : m_left(steps) {}
    bool wasCanceled() const override { return m_left <= 0; }
    void setLabel(const QString& label) override
    {
        labels << label;
        --m_left;
    }
    void setValue(int value) override { last = value; }
    QStringList labels;
    int last = -1;

private:
    int m_left;
};

class ExportTest : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test before its own close(), so an open collection does
    // not carry over into the next test.
    void TearDown() override { LibraryCollection::closeCurrent(); }

    LibraryCollection* collection()
    {
        LibraryCollection* c = LibraryCollection::open(files.url("My Patterns.mpn5"), true);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // The base value goes into the pattern's cells, so items with the same or nearly the same name
    // can be told apart after export. An item added with base 2 reads 2.0 at cell (0, 0).
    int add(LibraryCollection* c, const QString& name, int category, float base = 1.0f)
    {
        Pattern p = makePattern(name, base);
        return c->addItem(&p, category);
    }
    QString out(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? files.path("out") : files.path("out/" + relative);
    }
    // Every file below the export folder, relative to it, sorted.
    QStringList written() const
    {
        // QDir::Hidden is needed because names with a leading dot, such as .ptnindex, count as
        // hidden on Unix and would be left out of the list.
        QStringList all;
        QDirIterator it(out(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(out()).relativeFilePath(it.next());
        // The directory iterator promises no order, so sorting is what allows an exact comparison
        // with a list.
        all.sort();
        return all;
    }

    LibraryFiles files;
};

} // namespace

TEST_F(ExportTest, FoldersMirrorCategoriesAndNamesCountWithoutCase)
{
    LibraryCollection* c = collection();
    const int wood = c->addCategory(0, "Wood");
    const int birds = c->addCategory(wood, "Birds");
    // The next three names cannot be used as folders as they are: a slash would make two levels,
    // blanks would leave no visible name, and ".." would climb to the parent. They are expected as
    // "a_b", "_" and "_..".
    const int slash = c->addCategory(0, "a/b");
    const int blank = c->addCategory(0, "   ");
    const int dots = c->addCategory(birds, "..");
    add(c, "Root", 0);
    // The three names differ only in case and would be one file on a file system that ignores
    // case. The later two therefore get the suffixes (2) and (3), each keeping its own spelling.
    add(c, "Rose", birds, 1);
    add(c, "rose", birds, 2);
    add(c, "ROSE", birds, 3);
    add(c, "One", slash);
    add(c, "Two", blank);
    add(c, "Three", dots);
    // Starting at -1 shows that the export sets both counters itself; adding to them would give 6
    // and -1.
    int exported = -1, failed = -1;
    LibraryExport::exportCollectionToFolder(c, out(), exported, failed, nullptr);
    EXPECT_EQ(exported, 7);
    EXPECT_EQ(failed, 0);
    const QStringList all = written();
    for (const char* file : {"Root.ptn", "Wood/Birds/Rose.ptn", "Wood/Birds/rose (2).ptn", "Wood/Birds/ROSE (3).ptn",
                             "a_b/One.ptn", "_/Two.ptn", "Wood/Birds/_../Three.ptn", ".ptnindex",
                             "Wood/Birds/.ptnindex", "a_b/.ptnindex", "_/.ptnindex", "Wood/Birds/_../.ptnindex"})
        EXPECT_TRUE(all.contains(file)) << file << " in " << qPrintable(all.join(", "));
    // Seven patterns and five index files make 12. Wood holds only a subfolder and no items of its
    // own, so it gets no .ptnindex.
    EXPECT_EQ(all.size(), 12) << qPrintable(all.join(", "));

    // Each file holds its own item, and the cache lists it by its stored name.
    Pattern second;
    ASSERT_TRUE(second.load(out("Wood/Birds/rose (2).ptn"), true));
    // The value 2 is the base given to "rose", so the suffixed file really holds the second item
    // and not a copy of "Rose".
    EXPECT_FLOAT_EQ(second.body->cell(0, 0), 2.0f);
    const FolderIndex index = FolderIndexFile::read(out("Wood/Birds"), false);
    ASSERT_EQ(index.size(), 3);
    // The key is the file name on disk with its suffix, while the name is the item's own, without
    // it.
    EXPECT_EQ(index.value("rose (2).ptn").name, "rose");
    EXPECT_FALSE(index.value("ROSE (3).ptn").image.isNull());
    EXPECT_EQ(index.value("Rose.ptn").mtime, QFileInfo(out("Wood/Birds/Rose.ptn")).lastModified().toMSecsSinceEpoch());
    c->close();
}

TEST_F(ExportTest, ASecondExportKeepsTheFilesAndIndexesThemFromDisk)
{
    LibraryCollection* c = collection();
    const int wood = c->addCategory(0, "Wood");
    add(c, "Oak", wood, 1);
    add(c, "Elm", wood, 2);
    int exported = 0, failed = 0;
    LibraryExport::exportCollectionToFolder(c, out(), exported, failed, nullptr);
    ASSERT_EQ(exported, 2);
    // A file the user put where the next export writes: it stays, and its
    // entry comes from it, not from the collection's item.
    QFile::remove(out("Wood/Elm.ptn"));
    // The replacement has the name Elm would be exported to, but another stored name and base.
    // That makes its origin visible both in the bytes and in the index.
    ASSERT_TRUE(makePattern("Mine", 9).save(out("Wood/Elm.ptn")));
    const QByteArray mine = [&] {
        QFile f(out("Wood/Elm.ptn"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // With the first export's index removed, the entries read below must have been written by the
    // second export.
    QFile::remove(out("Wood/.ptnindex"));
    LibraryExport::exportCollectionToFolder(c, out(), exported, failed, nullptr);
    // A file that was already there and stayed still counts as exported, not as failed.
    EXPECT_EQ(exported, 2);
    EXPECT_EQ(failed, 0);
    QFile f(out("Wood/Elm.ptn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mine);
    const FolderIndex index = FolderIndexFile::read(out("Wood"), false);
    ASSERT_EQ(index.size(), 2);
    // The entry for Elm.ptn carries "Mine", the name stored in the file on disk, although the
    // collection's item is called Elm.
    EXPECT_EQ(index.value("Elm.ptn").name, "Mine");
    EXPECT_EQ(index.value("Oak.ptn").name, "Oak");
    c->close();
}

TEST_F(ExportTest, TexturesOnlyGetAFolderAndFailuresAreCounted)
{
    LibraryCollection* c = collection();
    const int textures = c->addCategory(0, "Textures");
    Surface texture(Surface::TypeTexture);
    texture.itemName = "Grain";
    ASSERT_GT(c->addItem(&texture, textures), 0);
    const int blocked = c->addCategory(0, "Blocked");
    add(c, "A", blocked);
    add(c, "B", blocked);
    const int clash = c->addCategory(0, "Clash");
    add(c, "Taken", clash);
    add(c, "Fine", clash);
    // The export folder has to exist first, because opening a file for writing does not create its
    // parent folders.
    QDir().mkpath(out());
    // A plain file now sits where the Blocked folder belongs, so the folder cannot be made and
    // both of its patterns fail.
    QFile file(out("Blocked"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A directory with the pattern's file name stops only that one file from being written; Fine
    // in the same folder must still succeed.
    QDir().mkpath(out("Clash/Taken.ptn"));

    int exported = 0, failed = 0;
    LibraryExport::exportCollectionToFolder(c, out(), exported, failed, nullptr);
    EXPECT_EQ(exported, 1);
    // Two from Blocked and one from Clash. The texture appears in neither count, though its
    // category still gets an empty folder without an index.
    EXPECT_EQ(failed, 3);
    EXPECT_TRUE(QFileInfo(out("Textures")).isDir());
    EXPECT_TRUE(QDir(out("Textures")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(out("Clash/Fine.ptn")));
    c->close();
}

TEST_F(ExportTest, CancelKeepsWhatWasWritten)
{
    LibraryCollection* c = collection();
    for (const char* name : {"One", "Two", "Three", "Four"})
        add(c, name, 0);
    // Two labels are allowed, so the export has to stop before it announces Three.
    StopAfter progress(2);
    int exported = 0, failed = 0;
    LibraryExport::exportCollectionToFolder(c, out(), exported, failed, &progress);
    EXPECT_EQ(exported, 2);
    // Items not reached because of the cancel are not failures.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(progress.labels, QStringList({"Exporting: One", "Exporting: Two"}));
    // Only the two patterns are there: a folder whose export was cut short has no .ptnindex.
    EXPECT_EQ(written(), QStringList({"One.ptn", "Two.ptn"}));
    c->close();
}

TEST(CategoryFolder, StaysInsideTheDestinationAndEndsLoops)
{
    LibraryFiles files;
    LibraryCollection* c = LibraryCollection::open(files.url("c.mpn5"), true);
    ASSERT_NE(c, nullptr);
    const int a = c->addCategory(0, "A");
    const int b = c->addCategory(a, "B");
    // A becomes a child of its own child B, so following the parents would go A, B, A without end.
    // The test accepts either order of the two names, as long as each occurs once and the walk
    // stops.
    ASSERT_TRUE(c->setCatParent(a, b));
    const QString folder = LibraryExport::categoryFolder(c, b, "/dest");
    EXPECT_TRUE(folder == "/dest/B/A" || folder == "/dest/A/B") << qPrintable(folder);
    EXPECT_EQ(LibraryExport::categoryFolder(c, 0, "/dest"), "/dest");
    const int up = c->addCategory(0, "..");
    EXPECT_EQ(LibraryExport::categoryFolder(c, up, "/dest"), "/dest/_..");
    c->close();
    // This test does not use the ExportTest fixture, so it has to close the current collection
    // itself.
    LibraryCollection::closeCurrent();
}

namespace {

QStringList objLines(Pattern& p)
{
    QString text;
    QTextStream out(&text);
    LibraryExport::savePatternToObj(out, &p);
    // QTextStream holds text back in its own buffer; without the flush, the string could still
    // lack lines when it is split.
    out.flush();
    return text.split('\n', Qt::SkipEmptyParts);
}

// Only the first cell varies. Setting it to 0 makes one corner empty while the other three stay at
// 1.
Pattern grid2x2(float h00, float rise, int depth)
{
    const float v[] = {h00, 1, 1, 1};
    Pattern p("g", 2, 2, v, 0, 0, 0, 0, 0);
    p.setRise(rise);
    p.setDepth(depth);
    return p;
}

} // namespace

TEST(PatternToObj, VerticesOnAFixedGridAndFacesOverNonZeroCorners)
{
    Pattern full = grid2x2(1, 1, 1);
    // Neighbouring vertices are 1/128 = 0.0078125 apart, and they are numbered from 1 along each
    // row. The square is split along the diagonal from 2 to 3, which both faces share.
    EXPECT_EQ(objLines(full), QStringList({"#Generated by Hobbelstane Plankwise V4", "v 0 0 1", "v 0.0078125 0 1",
                                           "v 0 0.0078125 1", "v 0.0078125 0.0078125 1", "f 1 2 3", "f 3 2 4"}));
    Pattern hole = grid2x2(0, 1, 1);
    const QStringList lines = objLines(hole);
    // Corner 1 is zero, so the face 1 2 3 is left out. Its vertex is still written, which keeps
    // the numbers in the remaining face valid.
    EXPECT_EQ(lines.filter(QRegularExpression("^f ")), QStringList({"f 3 2 4"}));
    EXPECT_EQ(lines.value(1), "v 0 0 0");
}

TEST(PatternToObj, ScaleIsRiseOverDepthAndAZeroDepthWritesNumbers)
{
    Pattern half = grid2x2(1, 0.5f, 2);
    EXPECT_EQ(objLines(half).value(1), "v 0 0 0.25");
    // Dividing by a depth of 0 would give infinity, or not-a-number for a zero cell, and neither
    // is a valid OBJ coordinate.
    Pattern flat = grid2x2(1, 0.5f, 0);
    const QString text = objLines(flat).join('\n');
    EXPECT_FALSE(text.contains("inf")) << qPrintable(text);
    EXPECT_FALSE(text.contains("nan")) << qPrintable(text);
    // A default-constructed pattern must be accepted and gives just the header line.
    Pattern none;
    EXPECT_EQ(objLines(none), QStringList({"#Generated by Hobbelstane Plankwise V4"}));
}

TEST(ImportFileName, NextFreeOrderNumber)
{
    struct Case {
        QStringList present;
        QString name;
        QString expected;
        const char* label;
    };
    // The gap at 02 is not filled, and 03 is not used twice even under another name, so 01 and 03
    // lead to 04. In the last case only Plain.ptn counts, which makes the next number 2, and the
    // slash in the name becomes an underscore.
    const Case cases[] = {
        {{}, "Rose", "01_Rose.ptn", "empty folder"},
        {{"01_Oak.ptn", "02_Elm.ptn"}, "Rose", "03_Rose.ptn", "after two files"},
        {{"01_Rose.ptn", "03_Rose.ptn"}, "Rose", "04_Rose.ptn", "past a gap"},
        {{"Plain.ptn", "notes.txt"}, "a/b", "02_a_b.ptn", "unnumbered file counts, others do not"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& file : c.present) {
            QFile f(dir.filePath(file));
            // Opening for writing creates the file, and empty files will do because only their
            // names decide the number.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(LibraryImport::importFileName(dir.path(), c.name), c.expected) << c.label;
    }
}

TEST(ImportFile, PatternsLoadAndOtherBytesDoNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makePattern("Leaf", 1).save(dir.filePath("leaf.ptn")));
    // The caller owns the returned pattern, so it goes straight into a unique_ptr.
    std::unique_ptr<Pattern> leaf(LibraryImport::loadPatternFile(dir.filePath("leaf.ptn")));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->name, "Leaf");
    QFile noise(dir.filePath("noise.ptn"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray::fromHex("5a17c3009e4f11aa"));
    // Closing writes out the buffered bytes, so the loader sees the full content. The extension is
    // right, so the refusal has to come from the bytes themselves.
    noise.close();
    EXPECT_EQ(LibraryImport::loadPatternFile(dir.filePath("noise.ptn")), nullptr);
    EXPECT_EQ(LibraryImport::loadPatternFile(dir.filePath("absent.ptn")), nullptr);
}

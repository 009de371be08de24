// The browser's import, store and single-pattern export commands, with the
// store, the image wizard and the file dialogs played by the test.
#include "BrowserFixture.h"
#include "ScriptedLibraryPrompts.h"

#include "library/LibraryImport.h"
#include "library/dialogs/LibraryHost.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The constructor installs the object as the library's store and the destructor sets the instance
// back to null, so a store declared on the stack serves the browser until its scope ends. Two
// alive at once would not nest: the second replaces the first, and whichever dies first leaves no
// store at all.
class FakeStore : public LibraryStore {
public:
    FakeStore() { LibraryStore::setInstance(this); }
    ~FakeStore() override { LibraryStore::setInstance(nullptr); }

    CollectionItem* downloadItem(const QUrl&) override { return nullptr; }
    // The item is deleted at once, so the caller hands over ownership and must not use it
    // afterwards.
    void showStoreItem(const QString&, CollectionItem* item, QWidget*) override { delete item; }
    bool isStorePattern(const Pattern&) const override { return true; }
    QList<StoreResult> searchPatterns(const QString& text) override
    {
        // The text is noted before the hook runs, so a search started from inside the hook would
        // show up as a second entry.
        searches << text;
        if (during)
            during();
        return results;
    }
    void publishPattern(const QByteArray& file, const QImage& thumb, const QString& name, QWidget*) override
    {
        published = file;
        publishedThumb = thumb;
        publishedName = name;
    }

    QList<StoreResult> results;
    QStringList searches;
    // Runs while a search is in progress, which lets a test act as a user who clicks before the
    // results are back. Left empty, it is skipped.
    std::function<void()> during;
    QByteArray published;
    QImage publishedThumb;
    QString publishedName;
};

// Registers itself like the store above. While one exists, the import dialog offers image files as
// well as patterns.
class FakeImporter : public LibraryImageImporter {
public:
    FakeImporter() { LibraryImageImporter::setInstance(this); }
    ~FakeImporter() override { LibraryImageImporter::setInstance(nullptr); }
    Pattern* imageToRelief(const QImage&, QWidget*) override
    {
        ++runs;
        // A null result plays the user cancelling. The run is counted first, so a test can tell a
        // cancelled wizard from one that was never opened.
        if (!accept)
            return nullptr;
        // The pattern is allocated anew and no pointer to it is kept here, so the caller has to
        // free it.
        auto* made = new Pattern(makeTestPattern("wizard"));
        if (unnamed)
            made->name.clear();
        return made;
    }
    bool accept = false;
    bool unnamed = false;
    int runs = 0;
};

class ImportFixture : public BrowserFixture {
protected:
    ScriptedLibraryPrompts prompts;

    // The slots take no arguments, so the value travels as the data of the action that sends the
    // signal. The connection is direct: the slot has finished when trigger() returns, and the
    // local action may then be destroyed.
    void trigger(const char* slot, const QVariant& data)
    {
        QAction action;
        action.setData(data);
        QObject::connect(&action, SIGNAL(triggered()), browser.get(), slot);
        action.trigger();
    }
    // Returns bare file names in name order. Hidden files, such as a folder's .ptnindex, are left
    // out, and a missing folder looks the same as an empty one.
    QStringList files(const QString& relative) const
    {
        return QDir(path(relative)).entryList(QDir::Files, QDir::Name);
    }
    // A folder of the library known to the browser by a folder id.
    int folderId(const QString& relative)
    {
        QDir().mkpath(path(relative));
        // The same id is used on each call, so a second call points it at the new folder and the
        // earlier folder can no longer be reached by it.
        browser->folderPaths[4242] = path(relative);
        return 4242;
    }
};

} // namespace

TEST_F(ImportFixture, FolderImportTakesTheNextFreeNumber)
{
    writePattern("in/rose.ptn", "Rose");
    struct Case {
        QStringList present;
        QString expected;
    };
    // The new number is one above the highest in use, and gaps stay open: with 01 and 03 present
    // the import becomes 04, not 02. The rest of the name is the pattern's own, "Rose", not the
    // file's "rose".
    const Case cases[] = {
        {{}, "01_Rose.ptn"},
        {{"01_A.ptn", "02_B.ptn"}, "03_Rose.ptn"},
        {{"01_Rose.ptn", "03_Rose.ptn"}, "04_Rose.ptn"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder per case (lib0, lib1, lib2) keeps the files of one case from raising the number
        // in the next.
        const QString folder = QStringLiteral("lib%1").arg(n++);
        for (const QString& file : c.present)
            writePattern(folder + '/' + file, "old");
        const int id = folderId(folder);
        prompts.name(path("in/rose.ptn"));
        trigger(SLOT(importItem()), id);
        QStringList expected = c.present;
        expected << c.expected;
        expected.sort();
        EXPECT_EQ(files(folder), expected);
    }
    EXPECT_TRUE(prompts.asked[0].startsWith("open|Open Pattern|")) << qPrintable(prompts.asked[0]);
    EXPECT_TRUE(prompts.asked[0].endsWith("|Patterns (*.ptn);;All Files (*)")) << "no importer, no images";
}

TEST_F(ImportFixture, RandomBytesGiveLoadErrorAndTheLastFolderFollows)
{
    QDir().mkpath(path("in"));
    QFile noise(path("in/noise.ptn"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray::fromHex("00ff13c7a0be99"));
    noise.close();
    const int id = folderId("lib");
    prompts.name(path("in/noise.ptn"));
    trigger(SLOT(importItem()), id);
    EXPECT_EQ(prompts.asked.last(), "critical|60|" + path("in/noise.ptn"));
    EXPECT_TRUE(files("lib").isEmpty());
    // The folder is remembered from the choice of the file, even though loading it failed.
    EXPECT_EQ(ColWidget::lastFolder(), path("in"));
    // The next dialog starts there, or at home once the folder is gone.
    prompts.cancelName();
    trigger(SLOT(importItem()), id);
    EXPECT_TRUE(prompts.asked.last().startsWith("open|Open Pattern|" + path("in") + "|"));
    // The stored folder is checked when it is asked for, so deleting it is enough to bring the
    // home folder back without another dialog.
    QDir(path("in")).removeRecursively();
    EXPECT_EQ(ColWidget::lastFolder(), QDir::homePath());
}

TEST_F(ImportFixture, ACancelledWizardImportsNothingSilently)
{
    FakeImporter importer;
    QDir().mkpath(path("in"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path("in/leaf.png")));
    const int id = folderId("lib");
    prompts.name(path("in/leaf.png"));
    trigger(SLOT(importItem()), id);
    EXPECT_EQ(importer.runs, 1);
    EXPECT_TRUE(files("lib").isEmpty());
    // The open dialog is the one prompt. A null relief counts as a cancel and gives no message,
    // unlike the unreadable file in the test before, which ends in a critical prompt.
    EXPECT_EQ(prompts.asked.size(), 1) << qPrintable(prompts.asked.join("\n"));
    EXPECT_TRUE(prompts.asked[0].contains("Images (")) << "an importer offers images";

    importer.accept = true;
    prompts.name(path("in/leaf.png"));
    trigger(SLOT(importItem()), id);
    // The relief is called "wizard", yet the file is named after leaf.png: for pictures the file
    // name comes from the source file, not from the pattern.
    EXPECT_EQ(files("lib"), QStringList({"01_leaf.ptn"}));
}

// The image wizard's relief has no name: the imported pattern is named after
// the picture, as its row in the library shows it.
TEST_F(ImportFixture, AnUnnamedWizardReliefTakesThePicturesName)
{
    FakeImporter importer;
    importer.accept = true;
    importer.unnamed = true;
    QDir().mkpath(path("in"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path("in/Ring Picture.png")));
    const int id = folderId("lib");
    prompts.name(path("in/Ring Picture.png"));
    trigger(SLOT(importItem()), id);
    ASSERT_EQ(files("lib"), QStringList({"01_Ring Picture.ptn"}));
    // The file name alone does not prove what was stored, so the pattern is read back to check the
    // name inside it.
    std::unique_ptr<Pattern> read(LibraryImport::loadPatternFile(path("lib/01_Ring Picture.ptn")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Ring Picture"));
}

TEST_F(ImportFixture, StoreSearchKeepsResultsOnBlankTextAndIgnoresASecondPress)
{
    FakeStore store;
    store.results = {{11, "Oak Leaf", QUrl("https://store.example/p/11.ptn"), QIcon(), false},
                     {12, "Maple", QUrl("https://store.example/p/12.ptn"), QIcon(), true}};
    QString captionDuring;
    // Presses the button again while the first search is still inside the store. The second call
    // has to return without searching, or this hook would run again and the recursion would not
    // end.
    store.during = [&] {
        captionDuring = browser->storeSearchButton->text();
        browser->storeSearch();
    };
    const QString caption = browser->storeSearchButton->text();
    browser->storeTermsEdit->setText(" leaf ");
    browser->storeSearch();
    // The text reaches the store with its spaces untouched. The blank text further down starts no
    // search and leaves the two rows in place.
    EXPECT_EQ(store.searches, QStringList({" leaf "}));
    EXPECT_EQ(captionDuring, "Stop");
    EXPECT_EQ(browser->storeSearchButton->text(), caption);
    ASSERT_EQ(browser->storeMatchList->topLevelItemCount(), 2);
    QTreeWidgetItem* first = browser->storeMatchList->topLevelItem(0);
    EXPECT_EQ(first->text(0), "Oak Leaf");
    EXPECT_FALSE(first->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(browser->storeCache.size(), 2u);

    browser->storeTermsEdit->setText("   ");
    browser->storeSearch();
    EXPECT_EQ(store.searches.size(), 1);
    EXPECT_EQ(browser->storeMatchList->topLevelItemCount(), 2);
}

TEST_F(ImportFixture, InstallingRescansPatternPanelsOnly)
{
    ColWidget textures;
    textures.setType("Texture");
    browser->setType("Pattern");
    // The counts are taken after both setType() calls and compared as differences, so scans made
    // during the setup do not matter.
    const int patternScans = browser->rescanCount;
    const int textureScans = textures.rescanCount;
    // The test keeps ownership: the same pointer is sent twice and deleted at the end, so the slot
    // must not free it. Button 1 accepts the save and button 0 declines it.
    Pattern* pattern = new Pattern(makeTestPattern("Store Oak"));
    prompts.button(1);
    trigger(SLOT(installPattern()), QVariant::fromValue(pattern));
    EXPECT_EQ(prompts.asked, QStringList({"saveToLibrary|Store Oak"}));
    EXPECT_EQ(browser->rescanCount, patternScans + 1);
    EXPECT_EQ(textures.rescanCount, textureScans);
    prompts.button(0);
    trigger(SLOT(installPattern()), QVariant::fromValue(pattern));
    EXPECT_EQ(browser->rescanCount, patternScans + 1) << "declined: nothing rescanned";
    delete pattern;
}

TEST_F(ImportFixture, FileExistsCancelKeepsTheFileAndTheLastFolder)
{
    writePattern("lib/Oak.ptn", "Oak", 3);
    browser->itemPaths[77] = path("lib/Oak.ptn");
    QDir().mkpath(path("out"));
    QFile existing(path("out/Oak.ptn"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // Starting from a folder other than the target makes the two outcomes differ: a cancel leaves
    // "lib", a finished export moves to "out".
    ColWidget::setLastFolder(path("lib"));
    // The name is typed without a suffix. It is completed to Oak.ptn before the check for an
    // existing file, otherwise the old file would go unnoticed. In this prompt button 1 cancels
    // and button 0 overwrites.
    prompts.name(path("out/Oak"));
    prompts.button(1);
    trigger(SLOT(exportItem()), 77);
    EXPECT_TRUE(prompts.asked.last().startsWith("warning|40|" + path("out/Oak.ptn")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep");
    existing.close();
    EXPECT_EQ(ColWidget::lastFolder(), path("lib"));

    prompts.name(path("out/Oak"));
    prompts.button(0);
    trigger(SLOT(exportItem()), 77);
    Pattern written;
    ASSERT_TRUE(written.load(path("out/Oak.ptn"), true));
    EXPECT_EQ(written.name, "Oak");
    EXPECT_EQ(ColWidget::lastFolder(), path("out"));

    prompts.name(path("out/mesh"));
    trigger(SLOT(exportObjItem()), 77);
    QFile obj(path("out/mesh.obj"));
    ASSERT_TRUE(obj.open(QIODevice::ReadOnly));
    EXPECT_TRUE(obj.readAll().startsWith("#Generated by Hobbelstane Plankwise V4\nv 0 0 "));
}

TEST_F(ImportFixture, PublishingCapsResolutionAndKeepsItsFilesPrivate)
{
    FakeStore store;
    // The thumbnail tool notes where it was asked to write and writes a
    // picture there.
    const QString tool = path("thumbtool.sh");
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // arg() fills in %1 and %2 and leaves $1 to $3 for the shell. The script notes its first
        // two arguments, parted by a bar, and copies the prepared picture to the third.
        script.write(QStringLiteral("#!/bin/sh\necho \"$1|$2\" > '%1'\ncp '%2' \"$3\"\n")
                         .arg(path("args.txt"), path("pic.png"))
                         .toUtf8());
        // The script must be closed before it is run, since Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path("pic.png")));
    ColWidget::thumbnailTool = tool;

    struct Case {
        int resolution;
        int published;
    };
    // A resolution of 512 is published as 256, while 256 passes unchanged.
    for (const Case& c : {Case{512, 256}, Case{256, 256}}) {
        Pattern pattern = makeTestPattern("Fern");
        pattern.body->resolution = c.resolution;
        browser->publishPattern(&pattern);
        ASSERT_FALSE(store.published.isEmpty());
        QFile bytes(path("published.ptn"));
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        bytes.write(store.published);
        bytes.close();
        Pattern back;
        ASSERT_TRUE(back.load(path("published.ptn"), true));
        EXPECT_EQ(back.body->resolution, c.published) << c.resolution;
        // The size is that of the prepared picture, which shows that the thumbnail came from the
        // tool's output.
        EXPECT_EQ(store.publishedThumb.size(), QSize(10, 10));
        EXPECT_EQ(store.publishedName, "Fern");
    }
    // The script overwrites this file on each run, so it describes the last publication and splits
    // into exactly two parts.
    QFile args(path("args.txt"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList parts = QString::fromUtf8(args.readAll()).trimmed().split('|');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], "--thumb");
    EXPECT_FALSE(parts[1].contains("hbpubthumb"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(parts[1]).absolutePath())) << "the private folder is gone";
    // The tool path is static and outlives the fixture, so it is cleared lest later tests try to
    // run this script.
    ColWidget::thumbnailTool.clear();
}

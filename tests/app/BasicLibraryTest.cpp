/*
 * Runs the first-start installation of the pattern library against a local service and a temporary
 * data folder. ensureInstalled blocks while it downloads, so a Watcher created beforehand answers
 * boxes and presses Cancel from a timer in the meantime. The outcome is read from three places:
 * the returned bool, the request count of the service, and a listing of the folder tree. Failed
 * runs must leave that tree as SetUp made it, so that a later start can try again.
 */
#include "app/BasicLibrary.h"
#include "app/DataFolder.h"
#include "core/TykSettings.h"

#include "TestZip.h"
#include "support/WebServiceProcess.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace basiclibrarytest {

namespace {

// Path under which the service both counts the downloads and takes scripted replies.
const QString Archive = QStringLiteral("/downloads/basic-library-6.zip");

// Creates missing parent folders and an empty file. The assertion inside ends only this helper,
// not the test that called it.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Answers the information boxes (recording their texts), cancels the
// progress dialog when asked and notes every value the dialog showed.
class Watcher : public QObject {
public:
    // Has to be created before the blocking call, as its timer fires from the event loop that runs
    // inside that call.
    Watcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }

    QStringList boxes;
    // Holds samples taken every 10 ms at best, without order, so a value shown only briefly may be
    // missing.
    QSet<int> values;
    bool cancel = false;
    bool sawProgress = false;

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Closed dialogs can still exist as hidden widgets, and counting them would record a
            // box twice.
            if (!w->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                // The text is taken before accept(), which lets the code that waits on the box go
                // on.
                boxes.append(box->text());
                box->accept();
            } else if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                sawProgress = true;
                values.insert(progress->value());
                if (cancel)
                    for (QPushButton* button : progress->findChildren<QPushButton*>())
                        if (button->text() == QStringLiteral("Cancel"))
                            button->click();
            }
        }
    }

    QTimer m_timer;
};

class BasicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // These three files and their folders are the entire starting tree, which the failure
        // tests list again at the end.
        touch(root.path() + "/hbbits.xml");
        touch(root.path() + "/data/surfaces.mpn");
        touch(root.path() + "/woods1/Pine_Natural.jpg");
        // The working directory is put back after entering the data folder. The install target
        // thus has to come from DataFolder, and the process does not stay in a folder that is
        // deleted with the fixture.
        const QString cwd = QDir::currentPath();
        ASSERT_TRUE(DataFolder::enterDataFolder(root.path()));
        QDir::setCurrent(cwd);
        service = std::make_unique<WebServiceProcess>(QStringList{QStringLiteral("--test-control")});
        ASSERT_TRUE(service->start()) << service->error().toStdString();
        TykSettings().setValue(QLatin1String(BasicLibrary::BaseUrlKey), service->base().toString());
    }
    // Settings outlive the fixture, so the address of the stopped service is taken out again.
    void TearDown() override { TykSettings().remove(QLatin1String(BasicLibrary::BaseUrlKey)); }

    QString data() const { return root.path() + "/data"; }
    QString marker() const { return data() + "/.basic_library_installed"; }

    // Every path under the temporary root, relative.
    QStringList tree() const
    {
        // Hidden entries are included because the marker and the part file start with a dot.
        // Sorting makes the result independent of the order in which the disk lists them.
        QStringList paths;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(root.path()).relativeFilePath(it.next()));
        paths.sort();
        return paths;
    }

    QTemporaryDir root;
    std::unique_ptr<WebServiceProcess> service;
};

std::string text(const QStringList& list)
{
    return list.join(QLatin1Char('|')).toStdString();
}

// The two texts tell the failing stage apart: this one for a download that did not arrive, the
// next for an archive that arrived but could not be unpacked.
const QString CouldNotDownload = QStringLiteral(
    "The pattern library could not be downloaded right now.\n\nThe program will still run, and will try again the "
    "next time it starts.");
const QString CouldNotInstall = QStringLiteral(
    "The pattern library could not be installed.\n\nIt will be retried the next time the program starts.");

} // namespace

TEST_F(BasicLibraryTest, MarkerPresentAsksNothing)
{
    // There is no 01_Basic folder here, so the marker alone is enough to count as installed.
    touch(marker());
    Watcher watcher;
    EXPECT_TRUE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_EQ(service->count(Archive), 0);
    EXPECT_FALSE(watcher.sawProgress);
}

TEST_F(BasicLibraryTest, FirstCategoryCountsOnlyWithAnEntry)
{
    // An empty category folder is not an installation. Once it holds a file, isInstalled answers
    // true and also writes the marker, so the query has a side effect on disk.
    QDir().mkpath(data() + "/01_Basic");
    EXPECT_FALSE(BasicLibrary::isInstalled());
    EXPECT_FALSE(QFileInfo::exists(marker()));
    touch(data() + "/01_Basic/Dome.ptn");
    EXPECT_TRUE(BasicLibrary::isInstalled());
    EXPECT_TRUE(QFileInfo::exists(marker()));
}

TEST_F(BasicLibraryTest, InstallsFromTheStandInWhereTheDataFilesAre)
{
    EXPECT_EQ(BasicLibrary::dataFolder(), data());
    Watcher watcher;
    ASSERT_TRUE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_TRUE(watcher.boxes.isEmpty()) << watcher.boxes.join('\n').toStdString();
    EXPECT_EQ(service->count(Archive), 1);
    EXPECT_TRUE(QFileInfo::exists(marker()));
    EXPECT_FALSE(QFileInfo::exists(data() + "/.basic-library.zip.part"));
    QDirIterator patterns(data() + "/01_Basic", {"*.ptn"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    for (; patterns.hasNext(); patterns.next())
        ++count;
    EXPECT_GE(count, 10);
    EXPECT_TRUE(QFileInfo(data() + "/01_Basic/05_Text").isDir());

    // The next start asks nothing.
    EXPECT_TRUE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_EQ(service->count(Archive), 1);
}

TEST_F(BasicLibraryTest, NoTotalSizeKeepsTheValueAtZeroUntilTheEnd)
{
    // The reply leaves out its length and is held back a little, which gives the watcher time to
    // sample the dialog.
    ASSERT_TRUE(service->script(Archive, {QJsonObject{{"noLength", true}, {"delay", 300}}}));
    Watcher watcher;
    ASSERT_TRUE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_TRUE(watcher.values.contains(0));
    // Only 0 and 100 may appear; a value between them would be a percentage worked out without a
    // known total.
    QSet<int> others = watcher.values;
    others.subtract(QSet<int>{0, 100});
    EXPECT_TRUE(others.isEmpty()) << others.size();
}

TEST_F(BasicLibraryTest, CancelRemovesThePartFileAndShowsNoBox)
{
    // The long delay keeps the download open until the watcher has found the Cancel button.
    ASSERT_TRUE(service->script(Archive, {QJsonObject{{"delay", 5000}}}));
    Watcher watcher;
    watcher.cancel = true;
    EXPECT_FALSE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_TRUE(watcher.boxes.isEmpty());
    // Equal to the starting tree, so neither the part file, the marker nor a category folder was
    // left behind.
    EXPECT_EQ(text(tree()),
              text({"data", "data/surfaces.mpn", "hbbits.xml", "woods1", "woods1/Pine_Natural.jpg"}));
}

TEST_F(BasicLibraryTest, FailedDownloadIsReported)
{
    ASSERT_TRUE(service->script(Archive, {QJsonObject{{"status", 500}, {"body", "down"}}}));
    Watcher watcher;
    EXPECT_FALSE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_EQ(text(watcher.boxes), text({CouldNotDownload}));
    EXPECT_EQ(text(tree()),
              text({"data", "data/surfaces.mpn", "hbbits.xml", "woods1", "woods1/Pine_Natural.jpg"}));
}

TEST_F(BasicLibraryTest, PlainHttpToAnotherHostIsRefused)
{
    // The .invalid ending is reserved and never names a real host. The refusal shows the same box
    // as a failed download.
    TykSettings().setValue(QLatin1String(BasicLibrary::BaseUrlKey), QStringLiteral("http://downloads.invalid"));
    Watcher watcher;
    EXPECT_FALSE(BasicLibrary::ensureInstalled(nullptr));
    EXPECT_EQ(text(watcher.boxes), text({CouldNotDownload}));
}

TEST_F(BasicLibraryTest, BadArchiveInstallsNothing)
{
    const TestZipEntry folder{"01_Basic/"};
    // Sound and placed ahead of the bad entry, so unpacking straight into the data folder would
    // leave Dome.ptn behind and show up in the tree.
    const TestZipEntry good{"01_Basic/Dome.ptn", QByteArray(5000, 'd')};
    struct Case {
        TestZipEntry bad;
        const char* label;
    };
    // The first name, taken from the data folder, climbs to outside.ptn in the temporary root,
    // where tree() would list it. The absolute one would land outside that root, hence the
    // separate look at /tmp below.
    const Case cases[] = {
        {{"01_Basic/../../outside.ptn", "x"}, "climbs out"},
        {{"/tmp/outside.ptn", "x"}, "absolute"},
        {{"01_Basic/Crc.ptn", "twelve bytes", false, std::nullopt, 0x1234u}, "damaged CRC"},
        {{"01_Basic/Short.ptn", "short", false, 100u}, "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray zip = TestZip::bytes({folder, good, c.bad});
        ASSERT_FALSE(zip.isEmpty());
        // The archive travels as base64 because JSON cannot hold raw bytes. It is scripted anew
        // for each case, as each run downloads again.
        ASSERT_TRUE(service->script(
            Archive, {QJsonObject{{"status", 200}, {"contentType", "application/zip"},
                                  {"bodyBase64", QString::fromLatin1(zip.toBase64())}}}));
        Watcher watcher;
        EXPECT_FALSE(BasicLibrary::ensureInstalled(nullptr));
        EXPECT_EQ(text(watcher.boxes), text({CouldNotInstall}));
        // Also the precondition of the next case: a marker left here would make it return true
        // without a download.
        EXPECT_EQ(text(tree()),
                  text({"data", "data/surfaces.mpn", "hbbits.xml", "woods1", "woods1/Pine_Natural.jpg"}));
        EXPECT_FALSE(QFileInfo::exists("/tmp/outside.ptn"));
    }
}

} // namespace basiclibrarytest

// Opening what was downloaded: the installer through a fake launcher, store
// patterns into the user's patterns, store projects unpacked and opened
// through a fake window, names and kinds, and the desktop's file manager.
#include "DownloadFixture.h"

#include "LogCapture.h"
#include "TestZip.h"
#include "core/CrashReporter.h"
#include "core/TykSettings.h"
#include "patterns/Pattern.h"
#include "web/dialogs/FileRevealer.h"
#include "web/dialogs/InstallerLauncher.h"
#include "widgets/ProjectOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using D = DownloadManager;

// Stands in for starting an installer: it keeps each path it was asked for and answers with
// whatever outcome the test has set, Started unless changed.
class FakeLauncher : public InstallerLauncher {
public:
    Outcome launch(const QString& installer) override
    {
        launched << installer;
        return outcome;
    }
    Outcome outcome = Started;
    QStringList launched;
};

class FakeRevealer : public FileRevealer {
public:
    bool reveal(const QString& path) override
    {
        revealed << path;
        return true;
    }
    QStringList revealed;
};

// Records the local files the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // The handler lasts as long as this object, so a test that declares one catches "file" links
    // only from there to the end of its scope.
    UrlRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList urls;
public slots:
    // Only the file name is kept, so expectations do not depend on where the projects folder lies.
    void open(const QUrl& url) { urls << url.fileName(); }
};

class OpenDownloads : public DownloadTest {
protected:
    // The table tests call this again before each case to start from empty folders, without a
    // TearDown in between. Anything added here must therefore bear being run repeatedly.
    void SetUp() override
    {
        DownloadTest::SetUp();
        InstallerLauncher::setInstance(&launcher);
        FileRevealer::setInstance(&revealer);
        D::setProjectOpener([this] { return &opener; });
        for (const QString& folder : {TykSettings::myPatternsDir(), TykSettings::projectsDir()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
    }
    // The launcher, revealer and opener are members, so the global references to them are dropped
    // before the fixture goes. The base class is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        InstallerLauncher::setInstance(nullptr);
        FileRevealer::setInstance(nullptr);
        D::setProjectOpener({});
        DownloadTest::TearDown();
    }
    // Creates missing folders on the way. The file closes when the function returns, so the bytes
    // are written out before the code under test reads them. A failed assertion leaves only this
    // helper, not the calling test.
    static void put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker text keeps a missing file from comparing equal to an empty one.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QByteArray patternFile(const QString& name, float height = 0.5f)
    {
        // Twelve heights for a grid of 4 by 3. Changing only the height gives a file of the same
        // size with other bytes, which the duplicate check needs.
        std::vector<float> heights(12, height);
        Pattern pattern(name, 4, 3, heights.data(), 0, 0, 0, 0, 0);
        QTemporaryDir dir;
        EXPECT_TRUE(pattern.save(dir.filePath("p.ptn")));
        return read(dir.filePath("p.ptn"));
    }
    static QStringList tree(const QString& folder)
    {
        QStringList found;
        // Hidden files are listed too, so leftovers such as temporary files would be noticed.
        // Folders without files do not appear, and sorting makes the result independent of the
        // file system's order.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }
    // An installer of `size` bytes, listed and downloaded from the stand-in.
    QString fetchInstaller(const QString& version, qint64 size)
    {
        // Zeros, with the first byte of each 4096-byte block set to the block's number. At 1048576
        // bytes that is 256 blocks numbered 0 to 255, so no two blocks are alike.
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; i += 4096)
            bytes[i] = char(i >> 12);
        // The service's file name has underscores for the dots: version 6.012.00100 becomes
        // Plankwise_6_012_00100.dmg.
        serve("updates/Plankwise/Plankwise_" + QString(version).replace('.', '_') + ".dmg", bytes);
        QList<QString> newest;
        // The update check comes first because it makes the manager list the new version; the
        // download then asks for that listed version and returns its file name.
        manager()->checkForUpdate(D::Plankwise, 6, newest, false);
        return manager()->downloadFile(D::Plankwise, version, nullptr);
    }

    // The installer's life, from a missing file to the launch and the
    // request after it.
    void installerLife()
    {
        {
            LogCapture log;
            MessageWatcher messages;
            // The name lacks an extension and the file was never downloaded. The log line shows
            // both the ".dmg" that was added and a size of -1 for a missing file.
            EXPECT_FALSE(manager()->open("Plankwise_6_001_00012"));
            EXPECT_TRUE(log.contains("Plankwise_6_001_00012.dmg\" (-1 bytes)"));
        }
        // One byte short of 1 MiB. This is refused while the later file of exactly 1048576 bytes
        // is accepted, which pins the smallest size allowed.
        const QString small = fetchInstaller("6.012.00100", 1048575);
        ASSERT_EQ(small, "Plankwise_6_012_00100.dmg");
        {
            MessageWatcher messages;
            EXPECT_FALSE(manager()->open(D::Plankwise, small));
            EXPECT_EQ(messages.titles, QStringList{"Install Update"});
        }
        const QString changed = fetchInstaller("6.012.00101", 1048576);
        {
            // ReadWrite keeps the existing contents, where WriteOnly would empty the file. Offset
            // 5000 lies inside the second block, where the byte is zero, so writing "x" alters the
            // content and leaves the size alone. Only a check of the bytes can notice that.
            QFile file(manager()->path(D::Plankwise, changed));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(5000);
            file.write("x");
        }
        {
            MessageWatcher messages;
            EXPECT_FALSE(manager()->open(D::Plankwise, changed));
            EXPECT_EQ(messages.titles, QStringList{"Install Update"});
        }
        // Both refusals came before the launcher was asked, so neither file was ever handed over
        // to be run.
        EXPECT_TRUE(launcher.launched.isEmpty());

        // A desktop that cannot run it hands the user the download page instead.
        const QString exact = fetchInstaller("6.012.00102", 1048576);
        // With Handed the launcher has been called but nothing was started, so the flag stays
        // unset and the same file can be tried again below.
        launcher.outcome = InstallerLauncher::Handed;
        EXPECT_FALSE(manager()->open(D::Plankwise, exact));
        EXPECT_FALSE(D::installerLaunched());
        launcher.outcome = InstallerLauncher::Started;

        // A crash marker naming this process, with the current time. Launching the installer must
        // remove it, as the exit that follows is intended.
        put(CrashReporter::markerPath(), QByteArray::number(QDateTime::currentSecsSinceEpoch()) + ' ' +
                                             QByteArray::number(QCoreApplication::applicationPid()));
        QWidget window;
        window.show();
        // This call returns false although the installer starts; success shows in the flag and the
        // launcher's list. The list holds two entries because the Handed attempt was recorded as
        // well.
        EXPECT_FALSE(manager()->open(D::Plankwise, exact));
        ASSERT_EQ(launcher.launched.size(), 2);
        EXPECT_EQ(launcher.launched.last(), manager()->path(D::Plankwise, exact));
        EXPECT_TRUE(D::installerLaunched());
        EXPECT_FALSE(QFileInfo::exists(CrashReporter::markerPath()));
        {
            LogCapture log;
            // Once the flag is set a further request returns true without reaching the launcher,
            // so the count stays at two.
            EXPECT_TRUE(manager()->open(D::Plankwise, exact));
            EXPECT_TRUE(log.contains("update: installer already launched -- ignoring this Install"));
        }
        EXPECT_EQ(launcher.launched.size(), 2);
        // The window is closed from the event loop and not inside the call to open, so events need
        // time to run before the check.
        spin(50);
        EXPECT_FALSE(window.isVisible());
    }

    // In a child process: its failures written where the parent shows them
    // (the child's error output); the exit status, 1 after a failure.
    static int reportFailures()
    {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        // The parts include successes as well as failures, so each is tested before it is printed.
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.failed())
                std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?",
                             part.line_number(), part.message());
        }
        // The caller leaves through _Exit, which does not flush the C streams; without this,
        // buffered messages could be lost.
        std::fflush(nullptr);
        return result->Failed() ? 1 : 0;
    }

    FakeLauncher launcher;
    FakeRevealer revealer;
    RecordingOpener opener;
};

// The installer flag is the process's and never cleared: the test goes
// through the installer's life in a process of its own, so that the flag is
// unset at its start however often and in whatever order the tests run.
TEST_F(OpenDownloads, TheInstallerIsCheckedAgainAndStartedOnce)
{
    // Holds in the child too, because the child runs this test from the beginning before it
    // reaches the statement below.
    ASSERT_FALSE(D::installerLaunched()) << "only a process of its own starts the installer";
    // In this style the child starts the test program anew instead of going on from a fork, so it
    // has its own SetUp, its own service and an unset flag.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The service is stopped by hand because _Exit runs no destructors. Exit status 0 means that
    // no expectation failed in the child; the empty pattern accepts whatever it prints.
    EXPECT_EXIT(
        {
            installerLife();
            service.stop();
            std::_Exit(reportFailures());
        },
        ::testing::ExitedWithCode(0), "");
    // The flag was set in the child's memory only, so this process can still run the test again.
    EXPECT_FALSE(D::installerLaunched());
}

TEST_F(OpenDownloads, StorePatternsGoToMyPatterns)
{
    const QString mine = TykSettings::myPatternsDir();
    const QByteArray oak = patternFile("Oak Leaf");
    // "present" holds the files already in the user's folder, by name and content. Each row states
    // the single file that may be added, or none.
    struct Case {
        const char* label;
        QString download;
        QByteArray bytes;
        QMap<QString, QByteArray> present;
        bool result;
        QString installedAs; // empty: nothing new
    };
    // The name comes from inside the pattern, not from the download: with "Oak Leaf" and "Oak Leaf
    // (2)" taken by other contents, 11.ptn becomes "Oak Leaf (3)". Identical bytes count as
    // already installed, so that row succeeds and adds nothing.
    const QList<Case> cases = {
        {"beside two others", "11.ptn", oak, {{"Oak Leaf.ptn", "x"}, {"Oak Leaf (2).ptn", "yy"}}, true,
         "Oak Leaf (3).ptn"},
        {"same size, other bytes", "12.ptn", oak, {{"Oak Leaf.ptn", patternFile("Oak Leaf", 0.75f)}}, true,
         "Oak Leaf (2).ptn"},
        {"the same bytes are this pattern", "13.ptn", oak, {{"Oak Leaf.ptn", oak}}, true, QString()},
        {"a name cleaned", "14.ptn", patternFile("a/b:c"), {}, true, "a_b_c.ptn"},
        {"no name: the download's", "15.ptn", patternFile(""), {}, true, "15.ptn"},
        {"not a pattern", "16.ptn", "certainly not", {}, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        for (auto it = c.present.constBegin(); it != c.present.constEnd(); ++it)
            put(mine + "/" + it.key(), it.value());
        // Placed directly in the download folder, so opening is tested without a listing or a
        // transfer.
        put(manager()->path(D::Pattern, c.download), c.bytes);
        QStringList expected = c.present.keys();
        if (!c.installedAs.isEmpty())
            expected << c.installedAs;
        expected.sort();
        EXPECT_EQ(manager()->open(D::Pattern, c.download), c.result);
        EXPECT_EQ(tree(mine), expected);
        if (!c.installedAs.isEmpty()) {
            EXPECT_EQ(read(mine + "/" + c.installedAs), c.bytes);
        }
        // Files that were there before must keep their bytes, whether or not the new pattern
        // wanted the same name.
        for (auto it = c.present.constBegin(); it != c.present.constEnd(); ++it)
            EXPECT_EQ(read(mine + "/" + it.key()), it.value());
        // The download is removed once its pattern is in the user's folder, including when an
        // identical one was already there, and is kept when it was refused.
        EXPECT_EQ(QFileInfo::exists(manager()->path(D::Pattern, c.download)), !c.result);
    }
}

TEST_F(OpenDownloads, NamesAndKinds)
{
    // The rows show that letter case does not matter, that the kind's word may stand after other
    // text as in "my readme.txt", and that -1 means no kind was recognised.
    struct Kind {
        QString name;
        int kind;
    } kinds[] = {{"PATTERN_12", D::Pattern},   {"Firmware", D::Firmware},   {"firmware_4_012.pkg", D::Firmware},
                 {"Library", D::Library},      {"my readme.txt", D::Readme}, {"nothing of ours", -1},
                 {"Plankwise_6_001", D::Plankwise}};
    for (const Kind& k : kinds)
        EXPECT_EQ(manager()->nameToType(k.name), k.kind) << qPrintable(k.name);
    EXPECT_EQ(manager()->getTypeName(D::Project), "Project");
    // Values outside the kinds give an empty name, one past the upper end and one below zero, so a
    // cast from an unchecked number is not used as an index.
    EXPECT_EQ(manager()->getTypeName(D::DLTypeEnum(6)), QString());
    EXPECT_EQ(manager()->getTypeName(D::DLTypeEnum(-1)), QString());

    // Open by name builds the download's name; nothing is listed, so each is refused after that.
    struct Built {
        QString name;
        QString logged;
    } built[] = {{"Firmware_3_050", "\"Firmware_3_050.mwm\""},
                 {"Firmware_4_012", "\"Firmware_4_012.pkg\""},
                 {"Readme_6_002_00012", "\"Readme_6_002_00012.txt\""}};
    // Every call fails, so the log is what shows the name that was built. The firmware extension
    // follows the version: 3_050 gives .mwm and 4_012 gives .pkg.
    for (const Built& b : built) {
        LogCapture log;
        EXPECT_FALSE(manager()->open(b.name));
        EXPECT_TRUE(log.contains(b.logged)) << qPrintable(b.name);
    }
    for (const char* refused : {"Project_6_001", "Pattern_6_001", "Firmware", "nothing_6_001"})
        EXPECT_FALSE(manager()->open(QString::fromLatin1(refused))) << refused;
    EXPECT_FALSE(manager()->open(D::DLTypeEnum(7), "x"));

    put(manager()->path(D::Pattern, "gone.ptn"), "x");
    // The path would lead back to the existing file, yet a name containing folders is refused. The
    // next line succeeds only because the file is still there.
    EXPECT_FALSE(manager()->del(D::Pattern, "../Pattern/gone.ptn"));
    EXPECT_TRUE(manager()->del(D::Pattern, "gone.ptn"));
    EXPECT_FALSE(manager()->del(D::Pattern, "gone.ptn"));

    // The quotes must arrive at the revealer unchanged. No such file is created, since only the
    // path handed over matters here.
    const QString quoted = manager()->path(D::Readme, "say \"hello\".txt");
    EXPECT_TRUE(manager()->explore(quoted));
    EXPECT_EQ(revealer.revealed, QStringList{quoted});
}

TEST_F(OpenDownloads, ProjectsUnpackIntoTheirFolder)
{
    const QString projects = TykSettings::projectsDir();
    const QList<TestZipEntry> birdhouse = {{"Birdhouse.tvn", "board"}, {"parts/roof.ptn", "roof"}};
    // "asked" may differ from the archive's name, as extraction also finds Birdhouse.zip when
    // given the path without its extension.
    struct Case {
        const char* label;
        QString archive;  // in the Project download folder
        QString asked;    // the path given to extract
        QList<TestZipEntry> entries;
        bool result;
        QStringList tree; // of the projects folder
    };
    // The folder is named by the text before the first dot, so Birdhouse.old.zip unpacks into
    // Birdhouse and .zip, with no such text, is refused. The two entries of 3 GiB each are below 4
    // GiB alone and fail by their sum of 6 GiB, which would wrap round to 2 GiB in 32 bits.
    const QList<Case> cases = {
        {"a name without extension", "Birdhouse.zip", "Birdhouse", birdhouse, true,
         {"Birdhouse/Birdhouse.tvn", "Birdhouse/parts/roof.ptn"}},
        {"a name of two dots", "Birdhouse.old.zip", "Birdhouse.old.zip", birdhouse, true,
         {"Birdhouse/Birdhouse.tvn", "Birdhouse/parts/roof.ptn"}},
        {"no base name", ".zip", ".zip", birdhouse, false, {}},
        {"a damaged entry", "Shed.zip", "Shed.zip", {{"Shed.tvn", "board"}, {"b", "abc", false, 3u, 0u}}, false, {}},
        {"inflating past what it states", "Shed.zip", "Shed.zip", {{"a.tvn", QByteArray(5000, 'x'), false, 10u}},
         false, {}},
        {"stating more than 4 GiB", "Shed.zip", "Shed.zip",
         {{"a.tvn", "tiny", false, 3u << 30}, {"b.tvn", "tiny", false, 3u << 30}}, false, {}},
        {"a name that climbs out", "Shed.zip", "Shed.zip", {{"ok.tvn", "x"}, {"../out.tvn", "y"}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        ASSERT_TRUE(TestZip::write(manager()->path(D::Project, c.archive), c.entries));
        EXPECT_EQ(D::extract(manager()->path(D::Project, c.asked)), c.result);
        // A refused archive leaves no files at all, not even the good entry ahead of the bad one,
        // as with ok.tvn before ../out.tvn.
        EXPECT_EQ(tree(projects), c.tree);
        EXPECT_TRUE(filesOutsideDownloads().filter("out.tvn").isEmpty());
    }

    SetUp();
    QList<TestZipEntry> many;
    // The loop includes both ends, so it makes 10001 entries, one more than ten thousand. Each is
    // tiny, which leaves their number as the reason for the refusal.
    for (int i = 0; i <= 10000; ++i)
        many.append({QByteArray("f") + QByteArray::number(i), "x", false});
    ASSERT_TRUE(TestZip::write(manager()->path(D::Project, "Many.zip"), many));
    EXPECT_FALSE(D::extract(manager()->path(D::Project, "Many.zip")));
    EXPECT_TRUE(tree(projects).isEmpty());
}

TEST_F(OpenDownloads, OverwriteIsAskedAndCancelChangesNothing)
{
    const QString projects = TykSettings::projectsDir();
    ASSERT_TRUE(TestZip::write(manager()->path(D::Project, "Birdhouse.zip"), {{"Birdhouse.tvn", "new board"}}));
    // The folder already holds an older copy of the project file and a file that is not in the
    // archive, to tell overwriting from replacing the whole folder.
    put(projects + "/Birdhouse/Birdhouse.tvn", "old board");
    put(projects + "/Birdhouse/mine.txt", "mine");
    {
        MessageWatcher messages; // closes the question: not OK
        EXPECT_FALSE(manager()->open(D::Project, "Birdhouse.zip"));
        EXPECT_EQ(messages.titles, QStringList{"Overwrite?"});
    }
    EXPECT_EQ(read(projects + "/Birdhouse/Birdhouse.tvn"), "old board");
    EXPECT_TRUE(opener.opened.isEmpty());

    // The question blocks inside open while it runs its own event loop, so the answer has to come
    // from a timer. It repeats because the box does not exist yet when the timer starts.
    QTimer ok;
    ok.setInterval(20);
    QObject::connect(&ok, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->button(QMessageBox::Ok)->click();
    });
    ok.start();
    EXPECT_TRUE(manager()->open(D::Project, "Birdhouse.zip"));
    EXPECT_EQ(read(projects + "/Birdhouse/Birdhouse.tvn"), "new board");
    // Agreeing replaces the files that the archive contains and leaves the user's other files in
    // the folder.
    EXPECT_EQ(read(projects + "/Birdhouse/mine.txt"), "mine");
    EXPECT_EQ(opener.opened, QStringList{"Birdhouse.tvn"});
    // The download stays.
    EXPECT_TRUE(QFileInfo::exists(manager()->path(D::Project, "Birdhouse.zip")));
}

TEST_F(OpenDownloads, OpenProjectOpensProjectsAndOffersThePdf)
{
    const QString folder = TykSettings::projectsDir() + "/Shed";
    // Two files of kinds that open as projects, a PDF that is only offered, and a text file that
    // is neither opened nor offered.
    ASSERT_TRUE(TestZip::write(manager()->path(D::Project, "Shed.zip"),
                               {{"Shed.tvn", "a"}, {"Shed side.tbn", "b"}, {"Instructions.pdf", "%PDF-1.4"},
                                {"notes.txt", "n"}}));
    UrlRecorder desktop;
    // Not there yet: unpacked from the download first.
    EXPECT_TRUE(manager()->openProject(folder));
    // Sorted because the order of opening is not part of what is tested. The space in "Shed
    // side.tbn" sorts before the dot in "Shed.tvn".
    opener.opened.sort();
    EXPECT_EQ(opener.opened, (QStringList{"Shed side.tbn", "Shed.tvn"}));
    spin(50);
    EXPECT_TRUE(desktop.urls.isEmpty());
    // The offer is still on screen after openProject has returned, so it is searched for among the
    // top-level widgets and needs no timer to answer it.
    QMessageBox* offer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "projectInstructions" && widget->isVisible())
            offer = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(offer, nullptr);
    for (QAbstractButton* button : offer->buttons())
        if (button->text() == "Open Instructions")
            button->click();
    // Events run again before the check, so that a request to the desktop made after the click is
    // caught as well.
    spin(50);
    EXPECT_EQ(desktop.urls, QStringList{"Instructions.pdf"});

    // Neither a folder nor a download of that name exists, so there is nothing to unpack or open.
    EXPECT_FALSE(manager()->openProject(TykSettings::projectsDir() + "/Missing"));
}

} // namespace

#include "OpenDownloadsTest.moc"

/*
 * Tests how a crashed run is noticed at the next start and how files for its report are collected.
 * The marker file carries the state between runs: its second field is a process number, and
 * checkAndArm looks at that process before it reports a crash, a live instance or a clean start.
 * gatherLogFiles then copies logs and a project into a staging folder, and the list it returns is
 * what removeStagingFolder needs to delete that folder. Several tests write to the same library
 * folder, so leftovers matter.
 */
#include "ChildProcess.h"
#include "support/LogCapture.h"

#include "core/CrashReporter.h"
#include "core/Log.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace crashreportertest {

namespace {

// ASSERT_TRUE returns from the function it stands in, so this must stay void, and a failed open
// ends the helper but not the calling test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A missing file and an empty one both give an empty array, so callers that care about the
// difference use QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of `size` bytes whose content tells where each byte came from.
QByteArray patterned(qint64 size)
{
    QByteArray b(size, '\0');
    // The letter changes every 7 bytes and the pattern repeats after 7 * 26 = 182, so a tail cut
    // at a wrong offset shows up unless it is off by a multiple of 182.
    for (qint64 i = 0; i < size; ++i)
        b[i] = char('a' + (i / 7) % 26);
    return b;
}

} // namespace

TEST(CrashReporter, MarkerNumber)
{
    QTemporaryDir dir;
    // Extra blanks around the fields are skipped, and a second field that is absent or not a
    // number gives 0. The last number does not fit in 32 bits.
    const struct {
        QByteArray content;
        long long pid;
    } cases[] = {
        {"1700000000 4242", 4242},
        {"  1700000000   77 \n", 77},
        {"1700000000", 0},
        {"1700000000 abc", 0},
        {"", 0},
        {"1 99999999999", 99999999999LL},
    };
    for (const auto& c : cases) {
        writeFile(dir.path() + "/running.lock", c.content);
        EXPECT_EQ(CrashReporter::readMarkerNumber(dir.path() + "/running.lock"), c.pid)
            << c.content.toStdString();
    }
    EXPECT_EQ(CrashReporter::readMarkerNumber(dir.path() + "/missing"), 0);
}

TEST(CrashReporter, LiveInstancesAreThisProgramOnly)
{
    // Zero is what readMarkerNumber returns for an unusable marker, so it must not count as a live
    // instance.
    EXPECT_FALSE(CrashReporter::plankwiseAlive(0));
    EXPECT_FALSE(CrashReporter::plankwiseAlive(-5));
    // The system can reuse a number, so an old marker may name this very process; that is not
    // another instance.
    EXPECT_FALSE(CrashReporter::plankwiseAlive(::getpid()));

    QTemporaryDir root;
    QProcess* twin = startChild(root.path(), {"sleep", "10000"});
    // QProcess has no process number until the child has started.
    ASSERT_TRUE(twin->waitForStarted());
    QProcess other;
    other.start("sleep", {"10"});
    ASSERT_TRUE(other.waitForStarted());

    EXPECT_TRUE(CrashReporter::plankwiseAlive(twin->processId()));
    EXPECT_FALSE(CrashReporter::plankwiseAlive(other.processId()));

    const QString marker = CrashReporter::markerPath();
    EXPECT_EQ(marker, TykSettings::libraryDir() + "/running.lock");

    // A marker naming another program's process means the last run crashed.
    writeFile(marker, "1700000000 " + QByteArray::number(other.processId()));
    // The -1 shows that checkAndArm stores the 0 itself when no live instance is found.
    long long live = -1;
    EXPECT_TRUE(CrashReporter::checkAndArm(&live, false));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(CrashReporter::readMarkerNumber(marker), ::getpid());

    // A marker of one field or of text is a crash too.
    for (const QByteArray& bad : {QByteArray("1700000000"), QByteArray("x y")}) {
        // Written anew in each round, because the call before has replaced the marker with this
        // process's own.
        writeFile(marker, bad);
        EXPECT_TRUE(CrashReporter::checkAndArm(nullptr, false));
    }

    // A live first instance keeps its marker unless it is taken over.
    const QByteArray twinMarker = "1700000000 " + QByteArray::number(twin->processId());
    writeFile(marker, twinMarker);
    EXPECT_FALSE(CrashReporter::checkAndArm(&live, false));
    EXPECT_EQ(live, twin->processId());
    EXPECT_EQ(readFile(marker), twinMarker);
    // The marker still names the twin, so a clean exit of this second instance must leave it in
    // place.
    CrashReporter::markCleanExit();
    EXPECT_TRUE(QFile::exists(marker));
    // Taking over rewrites the marker but is still no crash, hence false.
    EXPECT_FALSE(CrashReporter::checkAndArm(&live, true));
    EXPECT_EQ(CrashReporter::readMarkerNumber(marker), ::getpid());

    // No marker: a clean start that writes its own, removed at a clean exit.
    QFile::remove(marker);
    EXPECT_FALSE(CrashReporter::checkAndArm(&live, false));
    EXPECT_TRUE(readFile(marker).endsWith(" " + QByteArray::number(::getpid())));
    CrashReporter::markCleanExit();
    EXPECT_FALSE(QFile::exists(marker));

    twin->kill();
    twin->waitForFinished();
    delete twin;
    other.kill();
    other.waitForFinished();
}

TEST(CrashReporter, GatheredLogsAreTailsInAPrivateFolder)
{
    const QString lib = TykSettings::libraryDir();
    writeFile(lib + "/hblog_old.txt", patterned(10 * 1024 * 1024));
    writeFile(lib + "/hblog.txt", patterned(100));
    // An empty log adds no entry: five sources exist here, yet four files are expected.
    writeFile(earlyLogPath(), "");
    writeFile(QDir::homePath() + "/Library/Logs/DiagnosticReports/Plankwise-2026.ips", "report");

    QTemporaryDir projects;
    const QString fits = projects.path() + "/fits.tvn";
    const QString tooBig = projects.path() + "/big.tvn";
    {
        QFile f(fits);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize sets the length without writing data. The limit is inclusive: a project of
        // exactly MaxProjectBytes is taken, one byte more is not.
        f.resize(CrashReporter::MaxProjectBytes);
        QFile g(tooBig);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.resize(CrashReporter::MaxProjectBytes + 1);
    }

    const QList<QString> files = CrashReporter::gatherLogFiles(fits);
    // Must be an ASSERT, since the lines below index up to files[3].
    ASSERT_EQ(files.size(), 4);
    const QString staging = QFileInfo(files[0]).absolutePath();
    EXPECT_TRUE(QFileInfo(staging).fileName().startsWith("hbcrash_"));
    EXPECT_TRUE(staging.startsWith(QDir::tempPath() + "/"));
    EXPECT_EQ(QFile::permissions(staging) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    // The order is part of the expectation, and the checks below use it: files[0] comes from
    // hblog_old.txt, files[1] from hblog.txt.
    EXPECT_EQ(names, (QStringList{"hblog_crashed_run.txt", "hblog_this_run.txt", "macos_crash_report.txt",
                                  "fits.tvn"}));
    const QByteArray big = patterned(10 * 1024 * 1024);
    // right() returns the whole array when asked for more than it holds, so this shows a cut only
    // while LogTailBytes is below 10 MiB.
    EXPECT_EQ(readFile(files[0]), big.right(CrashReporter::LogTailBytes));
    EXPECT_EQ(readFile(files[1]), patterned(100));
    EXPECT_EQ(QFileInfo(files[3]).size(), CrashReporter::MaxProjectBytes);

    EXPECT_TRUE(CrashReporter::removeStagingFolder(files));
    EXPECT_FALSE(QFileInfo::exists(staging));

    // A project over the limit is dropped alone; the three logs are still gathered.
    const QList<QString> noProject = CrashReporter::gatherLogFiles(tooBig);
    EXPECT_EQ(noProject.size(), 3);
    CrashReporter::removeStagingFolder(noProject);
}

TEST(CrashReporter, OnlyItsOwnStagingFolderIsRemoved)
{
    QTemporaryDir precious;
    writeFile(precious.path() + "/project.tvn", "years of work");
    // The folder is derived from the paths in the list, so a list that points elsewhere must be
    // refused with the file left intact.
    EXPECT_FALSE(CrashReporter::removeStagingFolder({precious.path() + "/project.tvn"}));
    EXPECT_FALSE(CrashReporter::removeStagingFolder({}));
    EXPECT_EQ(readFile(precious.path() + "/project.tvn"), "years of work");

    // With nothing to send no folder is left behind.
    const QString lib = TykSettings::libraryDir();
    QFile::remove(lib + "/hblog_old.txt");
    QFile::remove(lib + "/hblog.txt");
    QFile::remove(earlyLogPath());
    QDir(QDir::homePath() + "/Library").removeRecursively();
    EXPECT_TRUE(CrashReporter::gatherLogFiles(QString()).isEmpty());
    // This looks through the shared temporary folder, so a gathering test that skips
    // removeStagingFolder makes it fail.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"hbcrash_*"}, QDir::Dirs).isEmpty());
}

TEST(CrashReporter, UploadForm)
{
    const CrashUploadForm form = CrashReporter::uploadForm("C-17", "tok", {"/a", "/b"});
    ASSERT_EQ(form.fields.size(), 3);
    EXPECT_EQ(form.fields[0], qMakePair(QString("cid"), QString("C-17")));
    EXPECT_EQ(form.fields[1], qMakePair(QString("token"), QString("tok")));
    EXPECT_EQ(form.fields[2].first, "description");
    // The version is spelled out here and has to follow the program's; the text after the last
    // dashes is left open.
    EXPECT_TRUE(form.fields[2].second.startsWith("Automatic crash report -- Plankwise 6.000.00055 -- "));
    EXPECT_EQ(form.files, (QList<QString>{"/a", "/b"}));
}

} // namespace crashreportertest

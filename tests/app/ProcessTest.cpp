// The program as a process: signed in at the web services' stand-in by a
// stored token, in this test's private HOME and XDG folders, on a private Xvfb.
#include "app/RunProfile.h"
#include "core/CrashReporter.h"
#include "core/TykSettings.h"

#include "support/WebServiceProcess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Starts the private X server on the first call: why it did not start, empty when it runs.
QString programDisplayError();

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDisplayError().isEmpty()) << programDisplayError().toStdString();
        ASSERT_TRUE(service.start()) << service.error().toStdString();
        RunProfile profile(QDir::tempPath());
        profile.setServiceBase(service.base());
        ASSERT_TRUE(profile.writeSettings());
        ASSERT_TRUE(profile.signInDemo()) << profile.error().toStdString();
        logPath = TykSettings::libraryDir() + "/hblog.txt";
        QFile::remove(logPath);
        QFile::remove(CrashReporter::markerPath());
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment(int waitMs = -1) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (waitMs >= 0)
            env.insert("HB_INSTANCE_WAIT_MS", QString::number(waitMs));
        return env;
    }

    void startFirst(int waitMs = -1)
    {
        first.setProcessEnvironment(environment(waitMs));
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(HB_PROGRAM, {});
        ASSERT_TRUE(first.waitForStarted(10000));
    }
    QString log() const { return readAll(logPath); }
    bool logHas(const QString& text, int ms = 60000) const
    {
        return waitFor([&] { return log().contains(text); }, ms);
    }

    WebServiceProcess service;
    QString logPath;
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(ProgramTest, SignedInStartShowsTheWindowAndHandsOverASecondStart)
{
    startFirst();
    ASSERT_TRUE(logHas("startup: main window shown")) << log().toStdString();
    // The banner begins a line: the first, now that the start-up's debug
    // lines stay in their categories, or one after the early messages.
    EXPECT_TRUE(log().contains(QRegularExpression("(^|\\n)Hobbelstane Version "))) << log().toStdString();
    // The crash marker names this run.
    EXPECT_EQ(CrashReporter::readMarkerNumber(CrashReporter::markerPath()), first.processId());

    QTemporaryDir launch;
    QDir(launch.path()).mkpath("rel");
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setWorkingDirectory(launch.path());
    second.start(HB_PROGRAM, {"-t", "rel/board.hbp"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const QString expected =
        "ipc: open request mode 5: " + QDir(launch.path()).canonicalPath() + "/rel/board.hbp";
    EXPECT_TRUE(logHas(expected, 15000)) << log().toStdString();
    // The second start left the first's marker alone.
    EXPECT_EQ(CrashReporter::readMarkerNumber(CrashReporter::markerPath()), first.processId());
}

// A board named on the command line opens once the window is up, so that a
// big one does not keep the window from showing for as long as it reads.
TEST_F(ProgramTest, AFileNamedAtTheStartOpensAfterTheWindowIsShown)
{
    QTemporaryDir launch;
    const QString path = QDir(launch.path()).canonicalPath() + QStringLiteral("/board.hbp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // empty: refused with a message, which is enough here
    file.close();
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(HB_PROGRAM, {path});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(logHas("startup: opening " + path)) << log().toStdString();
    const QString text = log();
    const qsizetype shown = text.indexOf(QLatin1String("startup: main window shown"));
    ASSERT_GE(shown, 0) << text.toStdString();
    EXPECT_LT(shown, text.indexOf(QLatin1String("startup: opening "))) << text.toStdString();
}

TEST_F(ProgramTest, LiveSilentInstanceInTheMarkerIsWaitedForThenTakenOver)
{
    // A live process with the program's file name that never answers.
    QTemporaryDir bin;
    const QString silent = bin.path() + "/hobbelstane";
    ASSERT_TRUE(QFile::copy("/bin/sleep", silent));
    QFile::setPermissions(silent, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    second.start(silent, {"60"});
    ASSERT_TRUE(second.waitForStarted(5000));
    {
        QFile marker(CrashReporter::markerPath());
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write(QByteArray::number(QDateTime::currentSecsSinceEpoch()) + ' ' +
                     QByteArray::number(second.processId()));
    }

    QElapsedTimer clock;
    clock.start();
    startFirst(1500);
    ASSERT_TRUE(logHas("startup: main window shown")) << log().toStdString();
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(CrashReporter::readMarkerNumber(CrashReporter::markerPath()), first.processId());
}

// The program in a folder of its own that lacks the stock bit library: it
// says so (the box's text goes to standard error too) and waits on the box,
// alive, without starting the rest.
TEST_F(ProgramTest, AFolderWithoutARequiredFileGetsTheInstallErrorAndNoCrash)
{
    QTemporaryDir folder;
    const QString built = QFileInfo(HB_PROGRAM).absolutePath();
    const QString program = folder.path() + "/hobbelstane";
    ASSERT_TRUE(QFile::copy(HB_PROGRAM, program));
    ASSERT_TRUE(QDir(folder.path()).mkpath("data"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("woods1"));
    for (const char* file : {"data/surfaces.mpn", "woods1/Pine_Natural.jpg"})
        ASSERT_TRUE(QFile::copy(built + "/" + file, folder.path() + "/" + file)) << file;

    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QString errors;
    const bool told = waitFor(
        [&] {
            first.waitForReadyRead(50);
            errors += QString::fromLocal8Bit(first.readAllStandardError());
            return errors.contains("hbbits.xml");
        },
        60000);
    ASSERT_TRUE(told) << errors.toStdString();
    EXPECT_TRUE(errors.contains("have been moved or are missing.  Please re-install."))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("Missing from " + QDir(folder.path()).absolutePath()))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("data/surfaces.mpn")) << errors.toStdString();
    // Still showing the box a moment later: no crash, and no main window.
    EXPECT_FALSE(first.waitForFinished(1500));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(log().contains("startup: main window shown"));
}

// "cmake --install" into a fresh prefix gives a program that finds its data
// there: the window opens, and the data folder is the installed one.
TEST_F(ProgramTest, AnInstalledCopyRunsFromItsPrefix)
{
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(HB_CMAKE, {"--install", HB_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString folder = prefix.path() + "/lib/hobbelstane";
    for (const char* file :
         {"hobbelstane", "hb_occt.so", "hbbits.xml", "data/surfaces.mpn", "data/materials.src",
          "woods1/Pine_Natural.jpg", "data/Generic_Inch_G-code.pp", "data/LinuxCNC.pp", "data/GRBL_1.1.pp",
          "data/01_Basic/03_Stars/01_Five Point Star.ptn"})
        EXPECT_TRUE(QFileInfo(folder + "/" + file).isFile()) << file;
    EXPECT_FALSE(QDir(folder + "/fonts").isEmpty());
    EXPECT_EQ(QFileInfo(prefix.path() + "/bin/hobbelstane").canonicalFilePath(),
              QFileInfo(folder + "/hobbelstane").canonicalFilePath());

    // Every file of the program's folder, hidden ones too.
    const auto filesOf = [](const QString& root) {
        QStringList files;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList installed = filesOf(folder);

    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(prefix.path() + "/bin/hobbelstane", {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(logHas("startup: main window shown")) << log().toStdString();
    // The library browser lists the shipped patterns from the working
    // folder, which start-up set to the installed program's folder.
    EXPECT_TRUE(logHas("cwd=\"" + QDir(folder).canonicalPath() + "\"", 30000)) << log().toStdString();
    // The program writes nothing into its own folder: a package manager
    // owns it, and would leave such a file behind on removal.
    const QStringList after = filesOf(folder);
    QStringList added;
    for (const QString& file : after)
        if (!installed.contains(file))
            added << file;
    EXPECT_EQ(added, QStringList());
    EXPECT_EQ(after.size(), installed.size());
}

namespace {

// The program as "make run" starts it, in a profile folder of its own.
class ProfileRun {
public:
    explicit ProfileRun(const QString& folder) : m_folder(folder) {}
    ~ProfileRun() { stop(); }

    void start(const QStringList& programArgs = {}, const QString& workingFolder = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_launcher.setProcessEnvironment(env);
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingFolder.isEmpty())
            m_launcher.setWorkingDirectory(workingFolder);
        QStringList args{"--profile", m_folder};
        if (!programArgs.isEmpty())
            args << "--" << programArgs;
        m_launcher.start(HB_RUN_PROGRAM, args);
        m_launcher.waitForStarted(10000);
    }
    QProcess& launcher() { return m_launcher; }
    QString log() const { return readAll(m_folder + "/home/Hobbelstane6/hblog.txt"); }
    bool logHas(const QString& text, int ms = 60000) const
    {
        return waitFor([&] { return log().contains(text); }, ms);
    }

    // Ends the launcher's children (the program and the stand-in) by their
    // ids; the launcher then ends by itself.
    void stop()
    {
        if (m_launcher.state() == QProcess::NotRunning)
            return;
        const QString pid = QString::number(m_launcher.processId());
        const QStringList children =
            readAll("/proc/" + pid + "/task/" + pid + "/children").split(' ', Qt::SkipEmptyParts);
        for (const QString& child : children)
            ::kill(pid_t(child.toLongLong()), SIGKILL);
        if (!m_launcher.waitForFinished(10000)) {
            m_launcher.kill();
            m_launcher.waitForFinished(5000);
        }
    }

private:
    QString m_folder;
    QProcess m_launcher;
};

} // namespace

// Two profiles on one machine (two users, or a user's two profiles): each
// start becomes the single instance of its own profile, and a later start in
// the first profile hands its files to the first alone.
TEST(TwoProfiles, EachIsItsOwnSingleInstanceAndAHandOverReachesItsOwn)
{
    ASSERT_TRUE(programDisplayError().isEmpty()) << programDisplayError().toStdString();
    QTemporaryDir folders;
    ProfileRun first(folders.path() + "/first"), second(folders.path() + "/second");
    first.start();
    ASSERT_TRUE(first.logHas("startup: main window shown")) << first.log().toStdString();
    second.start();
    ASSERT_TRUE(second.logHas("startup: main window shown")) << second.log().toStdString();
    // Both are still running: neither took the other for its instance.
    EXPECT_FALSE(first.launcher().waitForFinished(500));
    EXPECT_FALSE(second.launcher().waitForFinished(500));

    QTemporaryDir launch;
    QDir(launch.path()).mkpath("rel");
    ProfileRun again(folders.path() + "/first");
    again.start({"-t", "rel/board.hbp"}, launch.path());
    ASSERT_TRUE(again.launcher().waitForFinished(60000));
    EXPECT_EQ(again.launcher().exitCode(), 0);

    const QString expected =
        "ipc: open request mode 5: " + QDir(launch.path()).canonicalPath() + "/rel/board.hbp";
    EXPECT_TRUE(first.logHas(expected, 15000)) << first.log().toStdString();
    EXPECT_FALSE(second.log().contains("ipc: open request")) << second.log().toStdString();
    EXPECT_FALSE(second.log().contains("ipcServer: received request"));
}

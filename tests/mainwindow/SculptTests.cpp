// Handing patterns to the sculpting program and taking them back: the job
// files and numbers, the limits, the watch (its tick called directly), the
// import through the library's save dialog and the end of jobs at shutdown.
// The program is a small fake started through a wrapper script that names
// its behaviour.
#include "MainFormFixture.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/SculptingController.h"
#include "ScriptedPrompts.h"

#include "library/dialogs/LibraryPrompts.h"
#include "library/dialogs/SaveItemDialog.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

namespace sculpttests {

namespace {

// Collects the log lines while it lives.
class LogLines {
public:
    // Qt's message handler is a bare function with no object behind it, so the living collector is
    // reached through the static s_lines. That allows one collector at a time: a second would
    // store handle() itself as the previous handler and take over s_lines.
    LogLines() { s_lines = &lines; s_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines()
    {
        // The old handler goes back in before the pointer is cleared, so a later message goes
        // there and not to a list that is being destroyed.
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    bool has(const QString& text) const
    {
        // A part of a line is enough, so a test can look for "killing" without spelling out the
        // whole message.
        for (const QString& line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        // Messages are not passed on to the previous handler, so they are not printed while a
        // collector lives.
        if (s_lines)
            s_lines->append(text);
    }
    static inline QStringList* s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// The library's own questions (a name in use) all answered "replace".
struct Replace : LibraryPrompts {
    // Registered for as long as the object lives. As a member of the fixture it covers a whole
    // test, window and teardown included, and the destructor leaves no pointer to a dead object.
    Replace() { LibraryPrompts::setInstance(this); }
    ~Replace() override { LibraryPrompts::setInstance(nullptr); }
    int confirm(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return 1;
    }
};

// Each height is x + y, from 0 in one corner to 6 in the opposite one, and 6 is also the number
// passed after the heights.
Pattern ramp(const QString& name)
{
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    return Pattern(name, 4, 4, heights, 6, 0, 0, 4, 16);
}

// A bigger relief, so that a growing result takes several pieces.
Pattern hill(const QString& name)
{
    // Heights run from 1 to 1 + 63 + 63 = 127, just under the 2 * 64 = 128 passed with them.
    const int side = 64;
    std::vector<float> heights(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            heights[size_t(y * side + x)] = float(1 + x + y);
    return Pattern(name, side, side, heights.data(), 2 * side, 0, 0, side, side * side);
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends this helper and marks the test failed, but the caller goes on.
void writePtr(const QString& path, const Pattern& pattern)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    pattern.toPtr(stream, QString(), false);
}

// Reads the first number of a hand-off file. A file that cannot be opened gives -1, which equals
// neither of the forms 1 and 2 the tests expect.
qint32 ptrVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDataStream stream(&file);
    qint32 version = -1;
    stream >> version;
    return version;
}

// Waits (without running the event loop) until `done` holds; false after
// `ms` milliseconds.
bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once. As no
    // events are handled while sleeping, the watch's timer does not fire and no finished signal
    // arrives: a test decides itself when a tick or the end of a program is seen.
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The sculpting programs this process started that still exist, running or
// ended but never waited for, as "pid name (state)"; `names` are the file
// names they were started under. None may outlive the window that started
// them: a job left running, or a child never reaped, would still be there
// while the process ends.
QStringList leftoverPrograms(const QStringList& names)
{
    // The kernel keeps the first 15 bytes of a program's name: the wrapper
    // script's file name until it hands over to the fake, then the fake's.
    QList<QByteArray> programs = {QFileInfo(QStringLiteral(FAKE_SCULPTOR)).fileName().toLocal8Bit().left(15)};
    for (const QString& name : names)
        programs.append(name.toLocal8Bit().left(15));
    QStringList left;
    // Kept as bytes so that it compares directly with the parent field cut out of the stat line.
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    // The list also holds folders that are not processes, and a process may be gone before its
    // file is read. Both are passed over below when the open fails or the parent does not match.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        // Taking the first opening and the last closing bracket keeps a name with brackets whole.
        // From "412 (sculptor) S 400 ..." come the name "sculptor" and, two characters after the
        // bracket, "S" and "400" as rest[0] and rest[1].
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // The parent must be this process, so a program of the same name started by somebody else
        // is not counted. An ended child that was not waited for still has its entry here, with
        // state Z.
        if (rest.size() >= 2 && rest[1] == self && programs.contains(name))
            left.append(QStringLiteral("%1 %2 (%3)").arg(pid, QString::fromLocal8Bit(name), QString::fromLatin1(rest[0])));
    }
    return left;
}

// Makes the step that a scripted answer runs on the open dialog: it copies the proposed name out.
// The cast is unchecked, so use it just where the next dialog is the library's save dialog, and
// keep the string alive until then.
auto readName(QString* into)
{
    return [into](QDialog* dialog) { *into = static_cast<SaveItemDialog*>(dialog)->file_textbox->text(); };
}

// Gives each test an empty set of job files, a job counter at its start and a folder of its own
// for the fake program. Tests usually call start(), launch a pattern, then either finish() the
// program or call the watch's tick by hand. The end of each test also checks that no program was
// left behind.
class SculptTest : public MainFormTest {
protected:
    ScriptedPrompts prompts;
    Replace replace;
    QTemporaryDir programs;
    QTemporaryDir apps;
    QString library;
    // The file names the fake was installed under.
    QStringList installed;

    void SetUp() override
    {
        MainFormTest::SetUp();
        // The counter belongs to the process and not to a window, so it would carry on from the
        // test before. The tests count on the first launch being job 1.
        SculptingController::resetFennimoldJobCounter();
        library = TykSettings::libraryDir() + QLatin1Char('/');
        QDir().mkpath(library);
        // This has to come before a window is built: a result left in the library would be offered
        // as a kept one and would push the job numbers up.
        removeJobFiles();
        QDir(TykSettings::myPatternsDir()).removeRecursively();
        // An empty folder, so that a sculpting program installed on the machine is not found by
        // accident.
        setSetting("/settings/applicationsFolder", apps.path());
        // The fake inherits the environment when it is started, so this must be set before the
        // first launch.
        qputenv("FAKE_SCULPTOR_LOG", programs.filePath(QStringLiteral("args.log")).toLocal8Bit());
    }
    void TearDown() override
    {
        // Tests that destroy their window themselves leave m_form null here.
        if (m_form)
            m_form->sculpting().endFennimoldJobs();
        MainFormTest::TearDown();
        // Looked at after the base class has taken its turn, when the jobs must have been ended
        // and waited for.
        const QStringList left = leftoverPrograms(installed);
        EXPECT_TRUE(left.isEmpty()) << "still there: " << left.join(QStringLiteral(", ")).toStdString();
        removeJobFiles();
        QDir(TykSettings::myPatternsDir()).removeRecursively();
        qunsetenv("FAKE_SCULPTOR_LOG");
    }
    void removeJobFiles()
    {
        QDir dir(library);
        // The leading star takes in both toFennimold_ and fromFennimold_ files.
        for (const QString& name : dir.entryList({QStringLiteral("*Fennimold_*.ptr")}, QDir::Files))
            dir.remove(name);
    }

    // Installs the fake under `fileName`, behaving as `mode`, as the
    // configured program.
    QString install(const QString& mode, const QString& fileName = QStringLiteral("sculptor"))
    {
        const QString path = programs.filePath(fileName);
        installed.append(fileName);
        QFile script(path);
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With exec the fake takes over the shell's process, so the process id, the close request
        // and the kill all reach the fake itself. The mode comes after the window's own arguments,
        // which makes it the last one in the log.
        script.write(QStringLiteral("#!/bin/sh\nexec '%1' \"$@\" %2\n").arg(QStringLiteral(FAKE_SCULPTOR), mode).toUtf8());
        // Closed before anything starts it, so that the text is written out and the file is no
        // longer open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This just stores the path. A window that already exists takes it up at its next
        // findPatternFennimold2().
        setSetting("/sculpting/program", path);
        return path;
    }
    MainForm& start(const QString& mode, const QString& fileName = QStringLiteral("sculptor"))
    {
        // The program has to be installed and set before the window looks for it.
        install(mode, fileName);
        MainForm& form = build();
        EXPECT_TRUE(form.sculpting().findPatternFennimold2());
        return form;
    }
    // The window writes handOff() for the program to read, and the program writes its answer to
    // result(). Both carry the job's number, which is how the two are matched.
    QString handOff(int job) const { return library + QStringLiteral("toFennimold_%1.ptr").arg(job); }
    QString result(int job) const { return library + QStringLiteral("fromFennimold_%1.ptr").arg(job); }
    QStringList loggedArguments() const
    {
        QFile log(programs.filePath(QStringLiteral("args.log")));
        // Before the fake has started there is no log. An empty list then lets waitUntil() simply
        // ask again.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits for the job's program to end; its finished signal imports it.
    static bool finish(MainForm& form, const QString& key, int ms = 10000)
    {
        // waitForFinished() emits the finished signal before it returns, so the import and its
        // dialog run inside this call without an event loop. Answers must be scripted beforehand.
        // An unknown key gives false.
        QProcess* process = form.sculpting().fennimoldJobs().value(key);
        return process && process->waitForFinished(ms);
    }
    QString saved(const QString& name) const { return TykSettings::myPatternsDir() + QLatin1Char('/') + name + QStringLiteral(".ptn"); }
};

} // namespace

TEST_F(SculptTest, TheSettingOrABundleEnablesTheLaunch)
{
    MainForm& form = build();
    QAction* launch = form.commands().action(QStringLiteral("Launch Pattern Fennimold"));
    // No program is set and the applications folder is empty, so there is nothing to find.
    EXPECT_FALSE(form.sculpting().findPatternFennimold2());
    EXPECT_FALSE(launch->isEnabled());
    // No program: a launch does nothing and shows nothing.
    EXPECT_FALSE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));

    // The Importing page's button follows the action.
    auto* button = form.findChild<QToolButton*>(QStringLiteral("Launch Pattern Fennimold"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());

    // The folders of the bundle are enough; no program file is put into them.
    ASSERT_TRUE(QDir(apps.path()).mkpath(QStringLiteral("fennimold2.app/Contents/MacOS")));
    EXPECT_TRUE(form.sculpting().findPatternFennimold2());
    EXPECT_TRUE(launch->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(form.sculpting().fennimoldProgram(), QStringLiteral("./fennimold2"));

    // The bundle is still there, so this also shows that the program from the settings goes before
    // it.
    install(QStringLiteral("copy"));
    EXPECT_TRUE(form.sculpting().findPatternFennimold2());
    EXPECT_EQ(form.sculpting().fennimoldFolder(), programs.path());
    // The program is named relative to its own folder, which is also the working directory of the
    // jobs.
    EXPECT_EQ(form.sculpting().fennimoldProgram(), QStringLiteral("./sculptor"));
}

TEST_F(SculptTest, TheFirstLaunchIsJobOneWithTheThreeArguments)
{
    // In this mode the fake writes its result and then keeps running, so the job is still there to
    // be looked at.
    MainForm& form = start(QStringLiteral("stay"));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    EXPECT_EQ(form.sculpting().fennimoldJobNumber(QStringLiteral("Ramp")), 1);
    EXPECT_TRUE(QFileInfo::exists(handOff(1)));
    ASSERT_TRUE(form.sculpting().fennimoldWatch());
    EXPECT_TRUE(form.sculpting().fennimoldWatch()->isActive());
    // One tick a second. The timer does not fire in these tests unless events are handled, which
    // is why they call checkFennimoldReturns() themselves.
    EXPECT_EQ(form.sculpting().fennimoldWatch()->interval(), 1000);
    // The program runs alongside the test, so its log is waited for. Four lines are three
    // arguments from the window and the mode added by the wrapper script.
    ASSERT_TRUE(waitUntil([&] { return loggedArguments().size() == 4; }));
    EXPECT_EQ(loggedArguments(), (QStringList{handOff(1), result(1), QStringLiteral("Ramp"), QStringLiteral("stay")}));
    EXPECT_EQ(form.sculpting().fennimoldJobs().value(QStringLiteral("Ramp"))->workingDirectory(), programs.path());
}

// A probe scan read while the sculpting program is there goes to it: no
// wizard, no library save.
TEST_F(SculptTest, AScanGoesToTheSculptingProgramWithoutTheWizard)
{
    struct Scans : ModelImportProvider {
        // Takes the place of the import provider until the end of the test. Its readScan() pays no
        // heed to the path, so the scan file named below need not exist.
        Scans() { setInstance(this); }
        ~Scans() override { setInstance(nullptr); }
        std::unique_ptr<Session> openModelImport(QWidget*) override { return nullptr; }
        bool readScan(const QString&, Pattern* out, bool*) override
        {
            *out = ramp(QStringLiteral("Bowl"));
            return true;
        }
    } scans;
    struct Wizard : ImageImportProvider {
        Wizard() { setInstance(this); }
        ~Wizard() override { setInstance(nullptr); }
        bool runImageWizard(QWidget*, bool, Pattern*) override { return false; }
        bool runPatternWizard(QWidget*, const Pattern&, Pattern*) override
        {
            // Counted, because a wizard that was opened and gave nothing back could otherwise pass
            // unnoticed.
            ++runs;
            return false;
        }
        int runs = 0;
    } wizard;
    MainForm& form = start(QStringLiteral("stay"));
    form.imports().scanDownload(QStringLiteral("/card/SCANS/bowl.tvs"));
    EXPECT_EQ(wizard.runs, 0);
    EXPECT_TRUE(prompts.asked.isEmpty());
    // The job goes under the name of the pattern, "Bowl", and not under the file name "bowl.tvs".
    EXPECT_EQ(form.sculpting().fennimoldJobNumber(QStringLiteral("Bowl")), 1);
    EXPECT_TRUE(QFileInfo::exists(handOff(1)));
}

// The blank pattern of the importing page's action.
TEST_F(SculptTest, TheActionHandsOverABlankPattern)
{
    MainForm& form = start(QStringLiteral("stay"));
    form.sculpting().launchPatternFennimold();
    ASSERT_TRUE(form.sculpting().fennimoldJobs().contains(QStringLiteral("newPat")));
    QFile file(handOff(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDataStream stream(&file);
    qint32 version = 0, w = 0, h = 0;
    // The file begins with the version, the width and the height, in that order.
    stream >> version >> w >> h;
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 300);
}

TEST_F(SculptTest, TheHeightFormFollowsTheProgramsName)
{
    const struct {
        const char* fileName;
        bool real;
    } cases[] = {{"fennimold3-fake", true}, {"fennimold2", true}, {"sculptor", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Each round installs the same fake under another file name, so the name is the one thing
        // that can make the difference.
        MainForm& form = start(QStringLiteral("stay"), QLatin1String(c.fileName));
        EXPECT_EQ(form.sculpting().hasFennimold2(), c.real);
        ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
        // Asked for and not taken as 1, since the counter goes on from window to window within a
        // test.
        const int job = form.sculpting().fennimoldJobNumber(QStringLiteral("Ramp"));
        EXPECT_EQ(ptrVersion(handOff(job)), c.real ? 2 : 1);
        // Destroying the window ends its job, so the next round starts without one.
        m_form.reset();
    }
}

TEST_F(SculptTest, RefusedAndFailedLaunchesStillUseUpANumber)
{
    MainForm& form = start(QStringLiteral("stay"));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    // The same name again: message 58, number 2 used up.
    EXPECT_FALSE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 58);
    // The refusal comes before the hand-off is written, so number 2 leaves no file.
    EXPECT_FALSE(QFileInfo::exists(handOff(2)));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Other"))));
    // "Ramp" took 1 and the refused launch 2, so "Other" gets 3.
    EXPECT_EQ(form.sculpting().fennimoldJobNumber(QStringLiteral("Other")), 3);
}

// A program file that cannot be run stands for a program that does not start.
TEST_F(SculptTest, AProgramThatDoesNotStartGives57AndKeepsTheHandOff)
{
    MainForm& form = start(QStringLiteral("copy"));
    // The right to run is taken away after start() has found the program, so it is the launch
    // itself that fails.
    QFile::setPermissions(form.sculpting().fennimoldFolder() + QStringLiteral("/sculptor"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 57);
    // The hand-off is written before the program is started, and a failed start leaves it in
    // place.
    EXPECT_TRUE(QFileInfo::exists(handOff(1)));
    EXPECT_TRUE(form.sculpting().fennimoldJobs().isEmpty());
    // Number 1 is used up although no job was entered.
    EXPECT_EQ(SculptingController::nextFennimoldJob(), 2);
}

TEST_F(SculptTest, FiveJobsRefuseASixthEvenWhenSomeHaveEnded)
{
    MainForm& form = start(QStringLiteral("nothing"));
    const QStringList keys = {"A", "B", "C", "D", "E"};
    for (const QString& key : keys)
        ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(key)));
    // Two programs end without their end being handled yet.
    for (const QString& key : {QStringLiteral("B"), QStringLiteral("D")}) {
        QProcess* process = form.sculpting().fennimoldJobs().value(key);
        // Without this, waitForFinished() would emit finished and the job would be dropped at
        // once. Now the program has ended while its job is still listed. The signal is not sent
        // again after unblocking, so it is left to the tick to notice.
        process->blockSignals(true);
        ASSERT_TRUE(process->waitForFinished(10000));
        process->blockSignals(false);
    }
    // The limit counts listed jobs, not running programs: B and D have ended, but five entries are
    // still there, so the sixth launch gets message 59.
    EXPECT_FALSE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("F"))));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 59);
    EXPECT_EQ(form.sculpting().fennimoldJobs().size(), 5);

    // The next tick forgets them, without a message.
    form.sculpting().checkFennimoldReturns();
    // The programs of A, C and E may have ended too, but no events were handled for them, so their
    // QProcess objects still count as running.
    EXPECT_EQ(form.sculpting().fennimoldJobs().keys(), (QList<QString>{"A", "C", "E"}));
    // B and D were launched second and fourth, hence the numbers 2 and 4.
    EXPECT_FALSE(QFileInfo::exists(handOff(2)));
    EXPECT_FALSE(QFileInfo::exists(handOff(4)));
    EXPECT_TRUE(QFileInfo::exists(handOff(1)));
    EXPECT_EQ(prompts.asked.size(), 1);
}

TEST_F(SculptTest, AWrittenResultIsImportedAtFullScale)
{
    MainForm& form = start(QStringLiteral("copy"));
    QString proposed;
    // Set up before finish(), as the save dialog opens while that call waits for the program.
    prompts.answer(int(QDialog::Accepted), readName(&proposed));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    ASSERT_TRUE(finish(form, QStringLiteral("Ramp")));

    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].what, QStringLiteral("dialog"));
    EXPECT_EQ(proposed, QStringLiteral("Ramp"));
    Pattern back;
    ASSERT_TRUE(back.load(saved(QStringLiteral("Ramp")), true));
    ASSERT_TRUE(back.body);
    // The heights sent out went no higher than 6; the pattern taken back has the full scale as its
    // depth.
    EXPECT_EQ(back.body->depth, int(Pattern::FullScale));
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));
    EXPECT_FALSE(QFileInfo::exists(result(1)));
    EXPECT_TRUE(form.sculpting().fennimoldJobs().isEmpty());
    // No job left: the next tick stops the watch.
    form.sculpting().checkFennimoldReturns();
    // The import itself leaves the timer running. It is the tick that finds the list empty and
    // stops it.
    EXPECT_FALSE(form.sculpting().fennimoldWatch()->isActive());
}

TEST_F(SculptTest, CancellingTheSaveStillRemovesBothFiles)
{
    MainForm& form = start(QStringLiteral("copy"));
    prompts.answer(int(QDialog::Rejected));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    ASSERT_TRUE(finish(form, QStringLiteral("Ramp")));
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(saved(QStringLiteral("Ramp"))));
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));
    // Declining here gives the result up for good, unlike a kept result from an earlier run, which
    // stays when it is declined.
    EXPECT_FALSE(QFileInfo::exists(result(1)));
}

TEST_F(SculptTest, AProgramEndingWithoutAResultIsForgottenQuietly)
{
    MainForm& form = start(QStringLiteral("nothing"));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    ASSERT_TRUE(finish(form, QStringLiteral("Ramp")));
    // No result is not treated as an error: the job and its hand-off go, and nothing is asked.
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(form.sculpting().fennimoldJobs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));
}

// The result comes from another program: one that is cut short or larger
// than any pattern is no pattern, removed without a word.
TEST_F(SculptTest, AResultThatHoldsNoPatternIsRemovedWithoutAMessage)
{
    // Each entry spoils a good result in its own way. Cut to 8 bytes, only the version and the
    // width remain; with 3 bytes off the end, just the last value is incomplete. The sparse file
    // is one byte longer than 16 bytes plus four for each of 16384 x 16384 cells, 1073741841 bytes
    // in all.
    const std::function<void(const QString&)> damage[] = {
        [](const QString& path) { QFile::resize(path, 8); },
        [](const QString& path) { QFile::resize(path, QFileInfo(path).size() - 3); },
        // A header promising 2^31 cells.
        [](const QString& path) {
            // Opening for writing empties the file, so the header is all there is. 65536 * 32768
            // is one more than a signed 32-bit number can hold, so a size worked out in 32 bits
            // would not be noticed as too large.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QDataStream stream(&file);
            stream << qint32(2) << qint32(65536) << qint32(32768) << qint32(0);
        },
        // A header promising more than the file holds.
        [](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QDataStream stream(&file);
            // 40000 * 40000 is 1600000000 and still fits into 32 bits, so here it is the length of
            // the file, 20 bytes, that gives it away.
            stream << qint32(2) << qint32(40000) << qint32(40000) << qint32(0) << qint32(1);
        },
        // Larger than any pattern taken back (a sparse file).
        [](const QString& path) { QFile::resize(path, 16 + 16384LL * 16384LL * 4 + 1); },
    };
    int round = 0;
    for (const auto& spoil : damage) {
        SCOPED_TRACE(round++);
        MainForm& form = start(QStringLiteral("nothing"));
        ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
        const int job = form.sculpting().fennimoldJobNumber(QStringLiteral("Ramp"));
        // The fake writes nothing in this mode, so the test puts the result there. It must be in
        // place and spoilt before finish(), because that is when the window looks at it.
        writePtr(result(job), ramp(QStringLiteral("Ramp")));
        spoil(result(job));
        ASSERT_TRUE(finish(form, QStringLiteral("Ramp")));
        EXPECT_TRUE(prompts.asked.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(result(job)));
        EXPECT_FALSE(QFileInfo::exists(handOff(job)));
        // The counter is not set back between rounds, so the files of each round have their own
        // number.
        m_form.reset();
    }
}

TEST_F(SculptTest, AProgramThatKeepsRunningIsAskedToCloseOneTickAfterItsResult)
{
    MainForm& form = start(QStringLiteral("stay"));
    prompts.answer(int(QDialog::Accepted));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    const qint64 size = QFileInfo(handOff(1)).size();
    // The fake sends back what it was given, so the result is complete when it is as large as the
    // hand-off. Waiting for that lets both ticks below see the same size.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() == size; }));
    QProcess* process = form.sculpting().fennimoldJobs().value(QStringLiteral("Ramp"));

    LogLines log;
    // The first tick can do no more than note the size; the second finds it unchanged and acts.
    form.sculpting().checkFennimoldReturns();
    // The wait gives a close request sent too early the time to show itself.
    EXPECT_FALSE(process->waitForFinished(300));
    EXPECT_FALSE(log.has(QStringLiteral("asking it to close")));
    form.sculpting().checkFennimoldReturns();
    EXPECT_TRUE(log.has(QStringLiteral("Fennimold pattern \"Ramp\" is back (%1 bytes) but Fennimold is still running; asking it to close").arg(size)));
    // The end of the program is handled inside this wait, so the dialog has been answered and the
    // pattern saved when it returns.
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("Ramp"))));
    EXPECT_FALSE(QFileInfo::exists(result(1)));
}

TEST_F(SculptTest, AProgramIgnoringTheCloseRequestIsKilledOneTickLater)
{
    MainForm& form = start(QStringLiteral("stubborn"));
    prompts.answer(int(QDialog::Accepted));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    const qint64 size = QFileInfo(handOff(1)).size();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() == size; }));
    QProcess* process = form.sculpting().fennimoldJobs().value(QStringLiteral("Ramp"));

    LogLines log;
    form.sculpting().checkFennimoldReturns();
    // The second tick sends the close request, which this mode ignores.
    form.sculpting().checkFennimoldReturns();
    EXPECT_FALSE(process->waitForFinished(500));
    EXPECT_FALSE(log.has(QStringLiteral("killing")));
    // The third tick finds the program still there after the request and kills it.
    form.sculpting().checkFennimoldReturns();
    EXPECT_TRUE(log.has(QStringLiteral("Fennimold \"Ramp\" did not close; killing it so the pattern can be imported")));
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_EQ(prompts.asked.size(), 1);
    // A program ended by force has its result imported like one that closed by itself.
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("Ramp"))));
}

TEST_F(SculptTest, AGrowingResultIsLeftAloneUntilTwoTicksSeeTheSameSize)
{
    MainForm& form = start(QStringLiteral("grow"));
    prompts.answer(int(QDialog::Accepted));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(hill(QStringLiteral("Hill"))));
    const qint64 full = QFileInfo(handOff(1)).size();
    QProcess* process = form.sculpting().fennimoldJobs().value(QStringLiteral("Hill"));

    LogLines log;
    // The first tick should already find a piece of the file, not an empty or missing one.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() > 0; }));
    // Each tick finds the file grown since the one before.
    int ticks = 0;
    while (QFileInfo(result(1)).size() < full) {
        const qint64 seen = QFileInfo(result(1)).size();
        form.sculpting().checkFennimoldReturns();
        ++ticks;
        // Holds the next tick back until the file has grown past the size read before this one.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() > seen; }));
    }
    // The full size has just been reached, so this tick sees it for the first time and must still
    // leave the program alone.
    form.sculpting().checkFennimoldReturns();
    // Guards the test itself: with fewer rounds the file would hardly have been watched while
    // growing.
    EXPECT_GE(ticks, 2);
    EXPECT_FALSE(log.has(QStringLiteral("asking it to close")));
    EXPECT_EQ(process->state(), QProcess::Running);

    // Two ticks see the full size.
    form.sculpting().checkFennimoldReturns();
    EXPECT_TRUE(log.has(QStringLiteral("asking it to close")));
    ASSERT_TRUE(process->waitForFinished(10000));
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("Hill"))));
}

// A result kept by an earlier run's shutdown is offered, and the next job
// takes a number above it, never touching it.
TEST_F(SculptTest, AKeptResultIsOfferedAndTheNextJobNumbersAboveIt)
{
    // Written before the window is built, the way an earlier run would have left it.
    writePtr(result(3), ramp(QStringLiteral("x")));
    MainForm& form = start(QStringLiteral("stay"));
    QString proposed;
    prompts.answer(int(QDialog::Accepted), readName(&proposed));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    // The highest number found on disk is 3, so the job gets 4 although the counter was set back.
    EXPECT_EQ(form.sculpting().fennimoldJobNumber(QStringLiteral("Ramp")), 4);
    EXPECT_TRUE(QFileInfo::exists(handOff(4)));
    ASSERT_EQ(prompts.asked.size(), 1);
    // No name was stored for this result, so the file's own name is proposed, not the "x" the
    // pattern was made with.
    EXPECT_EQ(proposed, QStringLiteral("fromFennimold_3"));
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("fromFennimold_3"))));
    EXPECT_FALSE(QFileInfo::exists(result(3)));
}

TEST_F(SculptTest, ADeclinedKeptResultStaysForTheNextRun)
{
    writePtr(result(3), ramp(QStringLiteral("x")));
    MainForm& form = start(QStringLiteral("stay"));
    prompts.answer(int(QDialog::Rejected));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    // The second launch would bring the question again if the declined result were not remembered.
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Other"))));
    // Offered once in this run.
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(result(3)));
    // "Ramp" took 4, the first number above the kept 3, and "Other" the one after it.
    EXPECT_EQ(form.sculpting().fennimoldJobNumber(QStringLiteral("Other")), 5);
}

TEST_F(SculptTest, ShutdownEndsTheJobsAndKeepsTheirResultsForTheNextRun)
{
    MainForm& form = start(QStringLiteral("stubborn"));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Keep"))));
    // A complete result must be there before the shutdown, or there would be nothing to keep.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() == QFileInfo(handOff(1)).size(); }));
    // Read now, because the job is gone from the list after the shutdown.
    const qint64 pid = form.sculpting().fennimoldJobs().value(QStringLiteral("Keep"))->processId();

    LogLines log;
    form.sculpting().endFennimoldJobs();
    EXPECT_TRUE(form.sculpting().fennimoldJobs().isEmpty());
    // Signal 0 sends nothing and just asks whether the process exists. A child that had ended but
    // was not waited for would still exist, so this shows that it was reaped as well.
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
    EXPECT_TRUE(log.has(QStringLiteral("Fennimold pattern \"Keep\" came back but was not imported; keeping %1").arg(result(1))));
    EXPECT_TRUE(QFileInfo::exists(result(1)));
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));
    EXPECT_TRUE(prompts.asked.isEmpty());
    m_form.reset();

    // The next run: the kept pattern is offered under its own name.
    SculptingController::resetFennimoldJobCounter();
    MainForm& next = start(QStringLiteral("stay"));
    QString proposed;
    prompts.answer(int(QDialog::Accepted), readName(&proposed));
    ASSERT_TRUE(next.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    EXPECT_EQ(next.sculpting().fennimoldJobNumber(QStringLiteral("Ramp")), 2);
    // The name outlived the first window, so it was stored along with the result and not just held
    // in memory.
    EXPECT_EQ(proposed, QStringLiteral("Keep"));
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("Keep"))));
    EXPECT_FALSE(QFileInfo::exists(result(1)));
}

// Without cleanup(), the window's end still ends its jobs before it is taken
// apart, and keeps their results.
TEST_F(SculptTest, AWindowDestroyedWithoutCleanupEndsItsJobs)
{
    MainForm& form = start(QStringLiteral("stay"));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Keep"))));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(result(1)).size() == QFileInfo(handOff(1)).size(); }));
    const qint64 pid = form.sculpting().fennimoldJobs().value(QStringLiteral("Keep"))->processId();
    // The window goes without endFennimoldJobs() being called by the test. TearDown() then finds
    // no window and cannot do it instead.
    m_form.reset();
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
    EXPECT_TRUE(QFileInfo::exists(result(1)));
    EXPECT_FALSE(QFileInfo::exists(handOff(1)));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// A kept result need not wait for the next launch: it is offered once the
// window's event loop runs after start-up, and only once.
TEST_F(SculptTest, AKeptResultIsOfferedSoonAfterStartUp)
{
    writePtr(result(2), ramp(QStringLiteral("x")));
    // The name of a kept result is stored under its job number, here 2.
    setSetting("/sculpting/kept/2", QStringLiteral("Owl"));
    MainForm& form = start(QStringLiteral("stay"));
    QString proposed;
    prompts.answer(int(QDialog::Accepted), readName(&proposed));
    // Building the window asks nothing yet; the offer waits for the events handled on the next
    // line.
    EXPECT_TRUE(prompts.asked.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(proposed, QStringLiteral("Owl"));
    EXPECT_TRUE(QFileInfo::exists(saved(QStringLiteral("Owl"))));
    EXPECT_FALSE(QFileInfo::exists(result(2)));
    // The stored name goes together with the file, so it cannot be given to a later result with
    // the same number.
    EXPECT_FALSE(TykSettings().contains(QStringLiteral("/sculpting/kept/2")));
    ASSERT_TRUE(form.sculpting().launchPatternFennimold(ramp(QStringLiteral("Ramp"))));
    // The launch looks for kept results as well, but this one has been dealt with.
    EXPECT_EQ(prompts.asked.size(), 1);
}

} // namespace sculpttests

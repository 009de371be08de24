/*
 * Checks how the start dialog handles backup files, crash reports and its own buttons, with a
 * recording host in place of the main window. Some tests call the static backup and report
 * functions on temporary folders; others build a wizard and let the event loop run. The backup
 * question is modal and blocks its caller, so a timer that answers it is set up before the call or
 * constructor that leads to it. Results are read from the host's fields and from the files left on
 * disk.
 */
#include "widgets/StartWizard.h"

#include "widgets/StartWizardHost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QPair>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace startwizardtest {

namespace {

// Records calls instead of acting on them, so a report is stored and not sent. Tests use the
// public fields directly, both to steer the answers and to read what the wizard did.
class FakeHost : public StartWizardHost {
public:
    QWidget* hostWindow() override { return window; }
    bool showOnStartup() const override { return show; }
    void setShowOnStartup(bool on) override { show = on; }
    void fileNew() override { ++news; }
    void fileOpen() override { ++opens; }
    bool fileOpen(const QString& path, bool remember, bool asTemplate, double w, double h) override
    {
        // Recorded before the result is decided, so opened counts attempts, including those that
        // fail.
        opened << path;
        EXPECT_FALSE(asTemplate);
        EXPECT_EQ(w, 0.0);
        EXPECT_EQ(h, 0.0);
        lastRemember = remember;
        return !failing.contains(QFileInfo(path).fileName());
    }
    QString accountEmail() const override { return QStringLiteral("maker@example.org"); }
    void sendReport(const QUrl& address, const QMap<QString, QVariant>& report) override
    {
        reports.append({address, report});
    }

    QWidget* window = nullptr;
    bool show = true;
    int news = 0;
    int opens = 0;
    bool lastRemember = true;
    QStringList opened;
    QStringList failing;
    QList<QPair<QUrl, QMap<QString, QVariant>>> reports;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A failed assertion returns from this helper only; the calling test goes on. The file closes
    // when f goes out of scope, so the content is written before the caller continues.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// One failure must not stop the rest: all three files are tried, and only backupFile1 is returned
// as left over.
TEST(StartWizard, RecoveryKeepsBackupsThatFailedToReopen)
{
    QTemporaryDir dir;
    for (const char* name : {"backupFile0", "backupFile1", "backupFile2"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "board");
    FakeHost host;
    host.failing << QStringLiteral("backupFile1");
    const QStringList left = StartWizard::handleBackups(&host, dir.path(), StartWizard::Recover);
    EXPECT_EQ(left, QStringList{"backupFile1"});
    EXPECT_EQ(host.opened.size(), 3);
    // The host is given canonical paths, which differ from dir.path() where the temporary folder
    // lies behind a symbolic link.
    EXPECT_TRUE(host.opened.contains(QDir(dir.path()).canonicalPath() + "/backupFile2"));
    EXPECT_FALSE(host.lastRemember);
}

TEST(StartWizard, DeleteRemovesAllAndDismissKeepsAll)
{
    const struct {
        StartWizard::BackupChoice choice;
        int left;
    } cases[] = {{StartWizard::Delete, 0}, {StartWizard::Dismissed, 2}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath("a"), "1");
        writeFile(dir.filePath("b"), "2");
        FakeHost host;
        EXPECT_EQ(StartWizard::handleBackups(&host, dir.path(), c.choice).size(), c.left);
        EXPECT_TRUE(host.opened.isEmpty());
    }
}

// The attachment is chosen by two rules: a file named backupFile0 wins over the others, and
// without it a backup is attached only if it is the only one.
TEST(StartWizard, ReportCarriesLogAndTheOneBackup)
{
    QTemporaryDir dir;
    const QString backups = dir.filePath("backups");
    QDir().mkpath(backups);
    const QString log = dir.filePath("hblog_old.txt");
    writeFile(log, "line 1\nline 2\n");
    writeFile(backups + "/x", "one");
    writeFile(backups + "/y", "two");

    auto report = StartWizard::buildReport(backups, log, "maker@example.org");
    EXPECT_EQ(report.value("email").toString(), "maker@example.org");
    EXPECT_EQ(report.value("log").toString(), "line 1\nline 2\n");
    EXPECT_FALSE(report.contains("file")); // two backups, none named backupFile0

    writeFile(backups + "/backupFile0", "board");
    report = StartWizard::buildReport(backups, log, QString());
    EXPECT_EQ(report.value("file").toString(), "Ym9hcmQ=");

    QFile::remove(backups + "/backupFile0");
    QFile::remove(backups + "/y");
    report = StartWizard::buildReport(backups, dir.filePath("missing.txt"), QString());
    // Only x remains, so its content "one" is attached in Base64 although its name is not
    // backupFile0. The missing log gives an empty text and does not stop the report.
    EXPECT_EQ(report.value("file").toString(), "b25l");
    EXPECT_EQ(report.value("log").toString(), "");
}

TEST(StartWizard, ReportIsSizeLimited)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("hblog_old.txt");
    QByteArray big(StartWizard::maxLogBytes + 10, 'a');
    // Marks the last three bytes, which shows where the log is cut: the 10 bytes over the limit
    // must go from the front.
    big.replace(big.size() - 3, 3, "end");
    writeFile(log, big);
    // One byte over the limit is enough to drop the backup's content altogether, whereas the log
    // is shortened.
    writeFile(dir.filePath("backupFile0"), QByteArray(StartWizard::maxBackupBytes + 1, 'b'));
    const auto report = StartWizard::buildReport(dir.path(), log, QString());
    const QString text = report.value("log").toString();
    EXPECT_EQ(text.size(), StartWizard::maxLogBytes);
    EXPECT_TRUE(text.endsWith("end")); // the newest part is kept
    EXPECT_EQ(report.value("file").toString(), "");
}

TEST(StartWizard, QuestionTellsDeleteFromDismiss)
{
    QWidget main;
    main.resize(800, 600);
    FakeHost host;
    host.window = &main;
    StartWizard wizard(&host, &main, "startWizard", Qt::FramelessWindowHint);
    EXPECT_EQ(wizard.objectName(), "startWizard");

    const struct {
        int answer; // 0 close control, 1 Delete button, 2 Recover button
        bool chooseSend;
        StartWizard::BackupChoice choice;
    } cases[] = {
        {0, false, StartWizard::Dismissed},
        {1, true, StartWizard::Delete},
        {2, false, StartWizard::Recover},
    };
    for (const auto& c : cases) {
        // Queued before askBackups() blocks in its modal loop, where the zero timer then fires.
        // Capturing c by reference works because the call does not return until the dialog is
        // answered.
        QTimer::singleShot(0, [&c]() {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            if (c.chooseSend)
                dialog->setTextValue("Send crash logs to Hobbelstane");
            auto* box = dialog->findChild<QDialogButtonBox*>();
            if (c.answer == 0)
                dialog->reject();
            else if (c.answer == 1)
                box->button(QDialogButtonBox::Cancel)->click();
            else
                box->button(QDialogButtonBox::Ok)->click();
        });
        // Starts as the opposite of the expected value, so the check fails unless askBackups()
        // writes its argument.
        bool send = !c.chooseSend;
        EXPECT_EQ(wizard.askBackups(send), c.choice);
        EXPECT_EQ(send, c.chooseSend);
    }
}

TEST(StartWizard, ButtonsWithAndWithoutMainWindow)
{
    QWidget main;
    main.show();
    StartWizard orphan(nullptr, &main, "startWizard", Qt::FramelessWindowHint);
    // With a null host there is nothing to start a new file with, and the click leaves the wizard
    // open.
    orphan.buttons()->button(1)->click();
    EXPECT_TRUE(orphan.isVisible());

    FakeHost host;
    host.window = &main;
    host.show = false;
    StartWizard wizard(&host, &main, "startWizard", Qt::FramelessWindowHint);
    EXPECT_FALSE(wizard.checkBox()->isChecked());
    wizard.checkBox()->setChecked(true);
    EXPECT_TRUE(host.show);
    wizard.buttons()->button(1)->click();
    EXPECT_EQ(host.news, 1);
    EXPECT_FALSE(wizard.isVisible());
    wizard.show();
    wizard.buttons()->button(2)->click();
    EXPECT_EQ(host.opens, 1);
    EXPECT_EQ(wizard.buttons()->button(3)->accessibleName(), "last");
}

TEST(StartWizard, BackupCheckAtStartKeepsWhatDidNotReopen)
{
    const QString folder = StartWizard::backupFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/backupFile0", "board 0");
    writeFile(folder + "/backupFile1", "board 1");
    QWidget main;
    main.show();
    FakeHost host;
    host.window = &main;
    host.failing << "backupFile0";
    bool asked = false;
    // Answers the question as soon as it is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&asked]() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    poll.start(5);
    StartWizard wizard(&host, &main, "startWizard", Qt::FramelessWindowHint);
    // Gives the event loop up to 200 turns of 5 ms, about a second, and stops early once both
    // files were tried.
    for (int i = 0; i < 200 && host.opened.size() < 2; ++i)
        QTest::qWait(5);
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.opened.size(), 2);
    // backupFile0 was made to fail, so it stays on disk, while the reopened backupFile1 is gone.
    EXPECT_EQ(StartWizard::backupFiles(folder), QStringList{"backupFile0"});
    QDir(folder).removeRecursively();
}

TEST(StartWizard, AReportTheUserAsksForIsSentThroughTheHost)
{
    const QString folder = StartWizard::backupFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/backupFile0", "board");
    QWidget main;
    main.show();
    FakeHost host;
    host.window = &main;
    // Answers "send the logs" and recovers.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, []() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setTextValue("Send crash logs to Hobbelstane");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    poll.start(5);
    StartWizard wizard(&host, &main, "startWizard", Qt::FramelessWindowHint);
    for (int i = 0; i < 200 && host.opened.isEmpty(); ++i)
        QTest::qWait(5);
    ASSERT_EQ(host.reports.size(), 1);
    EXPECT_EQ(host.reports[0].first, QUrl(StartWizard::reportAddress()));
    EXPECT_EQ(host.reports[0].second.value("email").toString(), "maker@example.org");
    // Recovering removes a reopened backup, so the attached "board" shows that the report was
    // built before that.
    EXPECT_EQ(host.reports[0].second.value("file").toString(), "Ym9hcmQ=");
    QDir(folder).removeRecursively();
}

} // namespace startwizardtest

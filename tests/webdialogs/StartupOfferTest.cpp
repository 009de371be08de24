// The start-up offer against the stand-in: older-line firmware installed
// only when newer, the installer offered on the status button, newer
// release notes fetched and not shown, and the running version's notes
// shown once.
#include "DownloadFixture.h"

#include "FirmwareImages.h"
#include "LogCapture.h"
#include "core/TykSettings.h"
#include "widgets/StatusButton.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMenu>
#include <QTextBrowser>
#include <QtEndian>

namespace {

using D = DownloadManager;

// Closes every text reader that opens while it lives, noting its text.
class ReaderWatcher {
public:
    ReaderWatcher()
    {
        // The timer fires only while an event loop runs, so a reader is caught either during a
        // test's spin() or inside the call that opens it. The watcher has to exist before that
        // call.
        m_timer.setInterval(20);
        // The timer is a member declared after `shown`, so it is destroyed first and the lambda
        // cannot run on a list that is already gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                auto* browser = dialog ? dialog->findChild<QTextBrowser*>() : nullptr;
                // Skipping hidden dialogs keeps a reader that was closed but not yet deleted from
                // being noted again at the next tick.
                if (!browser || !dialog->isVisible())
                    continue;
                shown << browser->toPlainText();
                dialog->done(0);
            }
        });
        m_timer.start();
    }
    QStringList shown;

private:
    QTimer m_timer;
};

class StartupOffer : public DownloadTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already ask manager() for its
        // folders.
        DownloadTest::SetUp();
        QDir(manager()->path(D::MWM)).removeRecursively();
        QDir().mkpath(manager()->path(D::MWM));
        // Each test starts from empty folders, so a file found later was fetched by that test, and
        // a version served now cannot be taken for one already downloaded.
        for (int kind : {D::Firmware, D::Plankwise, D::Readme}) {
            QDir(manager()->path(D::DLTypeEnum(kind))).removeRecursively();
            QDir().mkpath(manager()->path(D::DLTypeEnum(kind)));
            manager()->getFileList(D::DLTypeEnum(kind));
        }
    }
    void TearDown() override
    {
        // A test may have raised the update offer. It is withdrawn here while the base fixture is
        // still set up.
        manager()->_setUpdateAvailable(false);
        DownloadTest::TearDown();
    }
    void storeMwm(int major, int minor)
    {
        // The file is closed when the helper returns, so the whole image is on disk before
        // autoUpdate() looks at it. A failed ASSERT leaves this helper, not the calling test.
        QFile file(manager()->path(D::MWM, "firmware.mwm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mwmFile(major, minor));
    }
    // The stand-in's next release-notes check lists `texts` for the one
    // served file of 6.000.00055.
    void listNotesAs(const QStringList& texts)
    {
        serve("updates/Readme/Readme_6_000_00055.txt", "Notes of 6.000.00055\n");
        const QUrl check = manager()->checkUrl(D::Readme, 6);
        QJsonObject reply = WebServiceProcess::send("GET", check).json();
        const QJsonValue file = reply.value("files").toObject().value("6.000.00055");
        QJsonObject files;
        for (const QString& text : texts)
            files.insert(text, file);
        // Inserting under an existing key replaces its value. Both lists must name the same texts,
        // since `files` is keyed by what `version` lists.
        reply.insert("version", QJsonArray::fromStringList(texts));
        reply.insert("files", files);
        ASSERT_TRUE(
            script(check.path(), {{{"status", 200}, {"body", QString(QJsonDocument(reply).toJson())}}}));
    }
    // A key that was not written reads as an empty string, which the tests take as "not seen yet".
    static QString seen() { return TykSettings().value(QLatin1String(D::ReleaseNotesSeenKey)).toString(); }
};

TEST_F(StartupOffer, OlderLineFirmwareIsInstalledOnlyWhenNewer)
{
    // The served image is 3.106. A stored 105 becomes 106 with a message, 106 and 107 stay as they
    // are, and an empty library gets 106 without a message.
    struct Case {
        int storedMinor; // 0: none stored
        bool installed;
        bool told;
        const char* label;
    } cases[] = {{105, true, true, "older stored"},
                 {106, false, false, "equal stored"},
                 {107, false, false, "newer stored"},
                 {0, true, false, "none stored: filled quietly"}};
    serve("updates/Firmware/Firmware_3_106.mwm", mwmFile(3, 106));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one folder, so the last row has to remove the image left by the row
        // before it.
        if (c.storedMinor)
            storeMwm(3, c.storedMinor);
        else
            QFile::remove(manager()->path(D::MWM, "firmware.mwm"));
        // A fresh log and watcher for each row keep the message of the first row from satisfying
        // or failing a later one.
        LogCapture log;
        MessageWatcher watcher;
        manager()->autoUpdate();
        spin(50);
        // Element 1 is the minor version. Where nothing is installed it must still be the stored
        // one, for example 107 and not 106.
        EXPECT_EQ(manager()->getDefault(D::MWM).value(1).toInt(), c.installed ? 106 : c.storedMinor);
        EXPECT_EQ(watcher.titles.contains("Firmware Updated"), c.told);
        // No stored image is no fault to report.
        EXPECT_FALSE(log.contains("Unable to read MWM file"));
        // It says what was done, not that a machine has something new.
        if (c.told) {
            EXPECT_TRUE(watcher.texts.contains("Machine firmware 3.106 is now stored in the library. A "
                                               "machine gets it only when you update its "
                                               "firmware."));
        }
    }
}

TEST_F(StartupOffer, ANewerInstallerIsOfferedOnTheStatusButton)
{
    QMainWindow window;
    // The window is the button's parent and deletes it, so the button is not deleted here.
    auto* button = new StatusButton(&window);
    serve("updates/Plankwise/Plankwise_6_000_00055.dmg", "same as running");
    {
        MessageWatcher watcher;
        manager()->autoUpdate();
        spin(50);
        // Without an offer the menu or the action may be null, so both are tested before the
        // menu's list is read.
        EXPECT_FALSE(button->menu() && manager()->installUpdateAction() &&
                     button->menu()->actions().contains(manager()->installUpdateAction()));
        EXPECT_FALSE(watcher.titles.contains("Plankwise Update Available"));
    }
    // A newer installer made for another system is no offer here.
    const QString other = D::systemName() == QLatin1String("windows") ? "mac" : "windows";
    // This 6.002 stays served during the last step, where 6.001 is offered, so a newer file for
    // another system must not hide the older one for this system.
    serve("updates/Plankwise/" + other + "/Plankwise_6_002_00010.exe", "another system's");
    {
        MessageWatcher watcher;
        manager()->autoUpdate();
        spin(50);
        EXPECT_FALSE(watcher.titles.contains("Plankwise Update Available"));
    }
    serve("updates/Plankwise/" + D::systemName() + "/Plankwise_6_001_00010.dmg", "newer");
    MessageWatcher watcher;
    manager()->autoUpdate();
    spin(50);
    ASSERT_NE(manager()->installUpdateAction(), nullptr);
    ASSERT_NE(button->menu(), nullptr);
    // autoUpdate() has run three times by now, and the action must still be in the menu a single
    // time.
    EXPECT_EQ(button->menu()->actions().count(manager()->installUpdateAction()), 1);
    EXPECT_EQ(watcher.titles.count("Plankwise Update Available"), 1);
    EXPECT_TRUE(watcher.texts.contains("A new Plankwise release is available"));
    // The offer downloads nothing.
    EXPECT_TRUE(QDir(manager()->path(D::Plankwise)).isEmpty());
}

TEST_F(StartupOffer, NewerReleaseNotesAreFetchedAndNotShown)
{
    serve("updates/Readme/Readme_6_000_00060.txt", "Notes of 6.000.00060\n");
    ReaderWatcher reader;
    manager()->autoUpdate();
    // Five ticks of the reader's 20 ms timer fit in this wait, so a reader that opened would be
    // noted.
    spin(100);
    EXPECT_TRUE(reader.shown.isEmpty());
    EXPECT_TRUE(manager()->downloadedFiles(D::Readme).contains("Readme_6_000_00060.txt"));
}

TEST_F(StartupOffer, NotesAlreadySeenSendNoRequest)
{
    TykSettings().setValue(QLatin1String(D::ReleaseNotesSeenKey), "6.000.00055");
    const QString check = manager()->checkUrl(D::Readme, 6).path();
    // Requests are compared with the count before the call, so earlier ones to the same address do
    // not matter.
    const int before = service.count(check);
    manager()->showReleaseNotesOnce();
    EXPECT_EQ(service.count(check), before);
}

TEST_F(StartupOffer, TheRunningVersionsNotesAreShownOnceWhateverTheChannel)
{
    // The listed name carries a channel after the comma. It must still match the running
    // 6.000.00055, and the key is stored without the channel.
    listNotesAs({"6.000.00055,beta"});
    ReaderWatcher reader;
    manager()->showReleaseNotesOnce();
    EXPECT_EQ(reader.shown, QStringList{"Notes of 6.000.00055\n"});
    EXPECT_EQ(seen(), "6.000.00055");
    // The key written by the first call stops this one, so the list stays at one entry after the
    // timer has had time to run.
    manager()->showReleaseNotesOnce();
    spin(50);
    EXPECT_EQ(reader.shown.size(), 1);
}

TEST_F(StartupOffer, NotesWithoutTheBuildDoNotMatch)
{
    listNotesAs({"6.000"});
    LogCapture log;
    ReaderWatcher reader;
    manager()->showReleaseNotesOnce();
    // The build number is part of the match: 6.000 is not taken as a short form of 6.000.00055.
    EXPECT_TRUE(log.contains("release notes: no match for 6.000.00055 among 1 listed"));
    EXPECT_TRUE(reader.shown.isEmpty());
    EXPECT_TRUE(seen().isEmpty());
}

TEST_F(StartupOffer, AFailedDownloadLeavesTheKeyUnwritten)
{
    listNotesAs({"6.000.00055"});
    const QString path = manager()->checkUrl(D::Readme, 6).path();
    // The scripted check, then the download fails.
    ASSERT_TRUE(script(path, {QJsonObject{{"status", 500}, {"body", "{}"}}}));
    LogCapture log;
    manager()->showReleaseNotesOnce();
    EXPECT_TRUE(log.contains("release notes: download failed for 6.000.00055"));
    // A written key would suppress the next request, so after a failure it must stay empty for the
    // notes to be tried again.
    EXPECT_TRUE(seen().isEmpty());
}

} // namespace

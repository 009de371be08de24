// Program updates from the main window against the stand-in: Install Update
// opens a stored installer of the newest listed version or downloads it with
// progress on the status bar; only a complete, checked installer reaches the
// launcher; the offer comes from the check after start.
#include "WebServiceProcess.h"
#include "support/LogCapture.h"

#include "app/AppServices.h"
#include "mainwindow/StatusController.h"
#include "app/ProgramUpdatesAdapter.h"
#include "core/TykSettings.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MyProgressBar.h"
#include "mainwindow/PanelRegistry.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/InstallerLauncher.h"
#include "widgets/StatusButton.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Takes the place of the real launcher and only records each path it is handed, so nothing is run.
// It answers Handed every time, and tests read the list to learn whether a launch was reached,
// with which file and how often.
class FakeLauncher : public InstallerLauncher {
public:
    Outcome launch(const QString& installer) override
    {
        launched << installer;
        return Handed;
    }
    QStringList launched;
};

// An installer-sized body: the launcher refuses files under 1 MiB.
QByteArray installerBytes(char fill)
{
    // That is 1,048,576 + 512 = 1,049,088 bytes. The wrong checksum case below announces this same
    // size.
    return QByteArray((1 << 20) + 512, fill);
}

class ProgramUpdate : public ::testing::Test {
protected:
    // The folder's path is passed to the service here, so files must stay declared before service:
    // members are built in declaration order.
    ProgramUpdate()
        : service({QStringLiteral("--test-control"), QStringLiteral("--downloads-folder"), files.path()})
    {}
    void SetUp() override
    {
        // If the start fails, the test body is skipped but TearDown still runs, with form and log
        // still null; resetting them is then harmless.
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        // The addresses go in after clear(), which would wipe them, and after start(), once the
        // service is up.
        settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), service.base().toString());
        settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
        settings.sync();
        // The store folder outlives a single test. An installer left by an earlier one could be
        // opened without a download and upset the request counts.
        QDir(DownloadManager::getInstance()->path(DownloadManager::Plankwise)).removeRecursively();
        QDir().mkpath(DownloadManager::getInstance()->path(DownloadManager::Plankwise));
        DownloadManager::getInstance()->getFileList(DownloadManager::Plankwise);
        // The launcher is a member of this fixture, so TearDown has to unset the pointer before
        // the fixture is destroyed.
        InstallerLauncher::setInstance(&launcher);
        PanelRegistry::clear();
        AppServices::installPanels();
        form = std::make_unique<MainForm>(false);
        ProgramUpdatesAdapter::install(form.get());
        // After the window, which installs its own log handler.
        log = std::make_unique<LogCapture>();
        // Message boxes are answered as they come.
        closer.setInterval(20);
        // A modal box runs its own event loop, in which this timer still fires; without it a box
        // would hold the test up for good. Text is noted before the box is closed, and the
        // visibility check keeps a closed box that still exists from being noted again.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    messages << box->text();
                    box->done(0);
                }
        });
        closer.start();
    }
    void TearDown() override
    {
        closer.stop();
        // Undone in the reverse of SetUp: the capture was installed over the window's log handler,
        // so it goes before the window.
        log.reset();
        // The manager is shared by the tests, so a flag left set would carry over into the next
        // one.
        DownloadManager::getInstance()->_setUpdateAvailable(false);
        form.reset();
        PanelRegistry::clear();
        InstallerLauncher::setInstance(nullptr);
        // Objects passed to deleteLater() wait for an event loop, and none runs between tests, so
        // their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
    }
    void serve(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath("updates/Plankwise/" + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed assertion here leaves only this helper, not the calling test. On success the
        // file is flushed and closed when it goes out of scope, before the caller goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void check()
    {
        QList<QString> newest;
        DownloadManager::getInstance()->checkForUpdate(DownloadManager::Plankwise, 6, newest, false);
    }
    // Counts the logged requests for one version's address since SetUp began capturing, so it
    // covers downloads started by any route.
    int downloads(const QString& version) const
    {
        return logged(
            "requesting " +
            DownloadManager::getInstance()->downloadUrl(DownloadManager::Plankwise, version).toString());
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int logged(const QString& text) const
    {
        const QStringList lines = log->lines();
        return int(
            std::count_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(text); }));
    }
    QString stored(const QString& name) const
    {
        return DownloadManager::getInstance()->path(DownloadManager::Plankwise, name);
    }

    QTemporaryDir files;
    WebServiceProcess service;
    FakeLauncher launcher;
    std::unique_ptr<MainForm> form;
    QTimer closer;
    QStringList messages;
    std::unique_ptr<LogCapture> log;
};

TEST_F(ProgramUpdate, AStoredInstallerOfTheNewestVersionOpensWithoutADownload)
{
    serve("Plankwise_6_001_00010.exe", installerBytes('a'));
    check();
    ASSERT_EQ(
        DownloadManager::getInstance()->downloadFile(DownloadManager::Plankwise, "6.001.00010", nullptr),
        "Plankwise_6_001_00010.exe");
    // Taken after the download above, which may itself have logged a request; only a further one
    // would change the count.
    const int before = downloads("6.001.00010");
    form->help().launchUpdate();
    EXPECT_EQ(launcher.launched, QStringList{stored("Plankwise_6_001_00010.exe")});
    EXPECT_EQ(downloads("6.001.00010"), before);
}

TEST_F(ProgramUpdate, OtherwiseItDownloadsWithProgressAndOpensTheStoredFile)
{
    serve("Plankwise_6_001_00010.exe", installerBytes('a'));
    // An older version whose last group is larger, 90 against 10, so picking by that group alone
    // would fetch the wrong file.
    serve("Plankwise_6_000_00090.exe", installerBytes('o'));
    check();
    form->help().launchUpdate();
    EXPECT_EQ(form->status().progressBar()->ownText(), "Downloading Plankwise");
    // A second press while the download runs starts nothing more.
    form->help().launchUpdate();
    // Runs the event loop so the download can proceed, and returns as soon as a launch is recorded
    // or after 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.launched.isEmpty(); }, 15000));
    EXPECT_EQ(launcher.launched, QStringList{stored("Plankwise_6_001_00010.exe")});
    EXPECT_EQ(downloads("6.001.00010"), 1) << log->lines().join('\n').toStdString();
    EXPECT_EQ(downloads("6.000.00090"), 0);
    EXPECT_EQ(form->status().progressBar()->ownText(), "");
    EXPECT_EQ(form->status().progressBar()->maximum(), 100);
    EXPECT_EQ(form->status().progressBar()->value(), 0);
}

// Only what the update list announced is stored and opened.
TEST_F(ProgramUpdate, AWrongChecksumOrACutShortDownloadIsNeverOpened)
{
    serve("Plankwise_6_001_00010.exe", installerBytes('a'));
    const QUrl checkUrl = DownloadManager::getInstance()->checkUrl(DownloadManager::Plankwise, 6);
    // The first case announces the true size with a checksum of 64 f characters, so a size check
    // alone would let the file through.
    const struct {
        const char* label;
        QList<QJsonObject> scripts;
    } cases[] = {
        {"wrong checksum",
         {QJsonObject{
             {"status", 200},
             {"body",
              QString(QJsonDocument(QJsonObject{
                                        {"status", "OK"},
                                        {"version", QJsonArray{"6.001.00010"}},
                                        {"files", QJsonObject{{"6.001.00010",
                                                               QJsonObject{{"size", (1 << 20) + 512},
                                                                           {"sha256", QString(64, 'f')}}}}},
                                    })
                          .toJson())}}}},
        {"cut short", {QJsonObject{{"status", 0}}, QJsonObject{{"status", 0}, {"cutShort", true}}}},
    };
    // The cases share one launcher and one store folder, so anything the first leaves behind also
    // fails the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(service.script(checkUrl.path(), c.scripts));
        check();
        form->help().launchUpdate();
        // No launch is expected, so the end of the attempt is read from the status bar text being
        // cleared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->status().progressBar()->ownText().isEmpty(); }, 15000));
        // Leaves time for a late launch to show up before its absence is checked.
        QTest::qWait(50);
        EXPECT_TRUE(launcher.launched.isEmpty());
        EXPECT_FALSE(QFile::exists(stored("Plankwise_6_001_00010.exe")));
    }
}

TEST_F(ProgramUpdate, NoListedUpdateDoesNothing)
{
    check();
    form->help().launchUpdate();
    QTest::qWait(100);
    EXPECT_TRUE(form->status().progressBar()->ownText().isEmpty());
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(ProgramUpdate, TheCheckOffersInstallUpdateWhichLaunchesOncePerPress)
{
    serve("Plankwise_6_001_00010.exe", installerBytes('a'));
    form->help().checkForUpdates();
    // The closing timer ticks every 20 ms, so 50 ms leaves room for it to note and close a box
    // still open.
    QTest::qWait(50);
    EXPECT_TRUE(messages.contains("A new Plankwise release is available"));
    QAction* install = DownloadManager::getInstance()->installUpdateAction();
    ASSERT_NE(install, nullptr);
    ASSERT_TRUE(StatusButton::_pInstance && StatusButton::_pInstance->menu());
    EXPECT_TRUE(StatusButton::_pInstance->menu()->actions().contains(install));
    // Connected once, however often the adapter is installed.
    ProgramUpdatesAdapter::install(form.get());
    const int before = logged("Launching Plankwise Update");
    install->trigger();
    // A second connection would log the line twice per trigger and give before + 2.
    EXPECT_EQ(logged("Launching Plankwise Update"), before + 1) << log->lines().join('\n').toStdString();
    // Lets the download finish before TearDown takes the window and launcher away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.launched.isEmpty(); }, 15000));
}

TEST_F(ProgramUpdate, TheCheckStaysSilentWhenTheServiceIsStopped)
{
    service.stop();
    DownloadManager::getInstance()->_setUpdateAvailable(false);
    form->help().checkForUpdates();
    QTest::qWait(100);
    EXPECT_TRUE(messages.isEmpty());
    const QAction* install = DownloadManager::getInstance()->installUpdateAction();
    // A missing action, button or menu also counts as no offer, and the chain stops before using a
    // null pointer.
    EXPECT_FALSE(install && StatusButton::_pInstance && StatusButton::_pInstance->menu() &&
                 StatusButton::_pInstance->menu()->actions().contains(install));
}

} // namespace

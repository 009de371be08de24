// The AI requests as start-up installs them, against the stand-in of the AI
// relief service: a job's result arrives from the event loop in the job's
// private folder and is read by the relief readers, a failure reply reaches
// the failure handler with the service's words, an address that may not
// carry the token gets nothing, and a new picture-carving plaque asks for
// its relief under the picture's name.
#include "WebServiceProcess.h"

#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AiGeneratePatternDialog.h"
#include "account/dialogs/AiPatternJob.h"
#include "account/dialogs/AiRelief.h"
#include "app/AiAdapters.h"
#include "board/Board.h"
#include "core/TykSettings.h"
#include "generators/PictureCarving.h"
#include "generators/dialogs/GeneratorDialogsProvider.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "patterns/Pattern.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared ground for the tests: a running service process, cleared settings that point at it, and a
// signed-in demo account. The handlers passed in start() only append to ready, subjects and
// failed, so a test starts a job, waits in done() and then checks which list grew.
class AiAdapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service has to run first, because the base address and the endpoint written below
        // are taken from it. A fatal failure here keeps the test body from running, while TearDown
        // still does.
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QLatin1String(AiRelief::EndpointKey), endpoint());
        settings.sync();
        QFile::remove(CredentialStore::privateFilePath());
        // registerLogin answers with an empty string on success; other text ends the set-up and is
        // printed by the comparison.
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
                  QString());
        // The timing is set through a static call and so outlives the fixture. TearDown puts a
        // default-constructed value back, or later tests would run with these numbers.
        AiPatternJob::setTiming({20, 20, {}});
        AiPatternAdapter::install();
    }
    void TearDown() override
    {
        AiPatternJob::setTiming({});
        AccountManager::destroyInstance();
        // Objects waiting on deleteLater are destroyed here, since no event loop runs between
        // tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    QString endpoint() const { return service.url(QStringLiteral("/genpattern_stl.php")).toString(); }
    AiRequest request(const QString& model, bool want3mf) const
    {
        AiRequest r;
        r.subject = QStringLiteral("an owl");
        r.endpoint = endpoint();
        r.model = model;
        r.want3mf = want3mf;
        return r;
    }
    // Starts a job; `inside` tells whether a result came inside the start.
    bool start(const AiRequest& r, bool* inside = nullptr)
    {
        // A member, not a local: the handlers run after this call has returned.
        starting = true;
        // The handlers hold this and a copy of the inside pointer, so the caller's bool must live
        // until the result has come in. The test that passes one keeps it as a local beyond
        // done().
        const bool started = AiPatternProvider::instance()->startJob(
            &window, r,
            [this, inside](QString path, QString subject, QString, QString) {
                // starting is true only while startJob is on the stack. A result delivered later
                // finds it false and leaves the caller's flag alone.
                if (inside && starting)
                    *inside = true;
                ready << path;
                subjects << subject;
            },
            [this](QString message) { failed << message; });
        starting = false;
        return started;
    }
    bool done(int timeoutMs = 15000)
    {
        // qWaitFor runs the event loop that delivers the result and stops at the first entry in
        // either list. A true answer therefore means finished, not succeeded, and the tests look
        // at ready and failed themselves.
        return QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, timeoutMs);
    }

    WebServiceProcess service;
    QWidget window;
    bool starting = false;
    QStringList ready, subjects, failed;
};

TEST_F(AiAdapters, AReliefArrivesInItsOwnFolderAndIsRead)
{
    bool inside = false;
    ASSERT_TRUE(start(request(QStringLiteral("hitem3d"), true), &inside));
    ASSERT_TRUE(done());
    // Still false after the result is in, which shows that the ready handler was not called from
    // within startJob.
    EXPECT_FALSE(inside);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
    const QString path = ready[0];
    EXPECT_TRUE(path.endsWith(QLatin1String(".3mf"), Qt::CaseInsensitive)) << qPrintable(path);
    // Compares the folder holding the result with the temporary folder itself: a file lying
    // directly in the latter would fail, one in a folder below it passes.
    EXPECT_NE(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(subjects, QStringList{QStringLiteral("an owl")});

    AiResultProvider* results = AiResultProvider::instance();
    // The mesh is read before removeResultFolder is called, because that call takes the file away
    // with its folder.
    Pattern relief = results->loadReliefMesh(path, QStringLiteral("an owl"));
    ASSERT_TRUE(relief.body);
    EXPECT_GT(relief.width(), 0);

    // The folder goes once the result is in; nothing outside a job's folder.
    EXPECT_TRUE(AiPatternProvider::instance()->removeResultFolder(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    QTemporaryDir other;
    const QString outside = other.filePath(QStringLiteral("x.stl"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind. No
    // job made its folder, so the removal has to answer false and leave the file in place.
    QFile(outside).open(QIODevice::WriteOnly);
    EXPECT_FALSE(AiPatternProvider::instance()->removeResultFolder(outside));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(AiAdapters, AFailureReplyReachesTheFailureHandler)
{
    // The scripted reply has status 200 and carries its error in the body, so the failure can only
    // be recognised by reading the JSON, not from the HTTP status.
    ASSERT_TRUE(service.script(QStringLiteral("/genpattern_stl.php"),
                               {QJsonObject{{"status", 200},
                                            {"body", QJsonObject{{"error", "The queue is full."}}}}}));
    ASSERT_TRUE(start(request(QStringLiteral("hitem3d"), true)));
    ASSERT_TRUE(done());
    EXPECT_TRUE(ready.isEmpty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(QStringLiteral("The queue is full."))) << qPrintable(failed[0]);
}

TEST_F(AiAdapters, AnAddressThatMayNotCarryTheTokenGetsNothing)
{
    // The count is compared with its own earlier value, so requests made before this point do not
    // matter.
    const int before = service.count(QStringLiteral("/genpattern_stl.php"));
    AiRequest r = request(QStringLiteral("hitem3d"), true);
    r.endpoint = QStringLiteral("http://ai.example.test/genpattern_stl.php");
    // The return value is left unchecked; the outcome is judged by the message in failed and by
    // the unchanged request count.
    start(r);
    ASSERT_TRUE(done());
    EXPECT_EQ(failed, QStringList{AiRelief::NotSecure});
    EXPECT_EQ(service.count(QStringLiteral("/genpattern_stl.php")), before);
}

TEST_F(AiAdapters, TheDialogsBalanceReachesTheCreditBarWhileItRuns)
{
    AiCreditsBar bar;
    // The bar must have reached 40 before the dialog opens, so that the 39 seen later can only be
    // a change made during the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.label()->text() == QLatin1String("Credits = 40"); }, 10000))
        << qPrintable(bar.label()->text());
    // A preview costs a credit; the bar shows it before the dialog closes,
    // without a query of its own.
    QString shownWhileOpen;
    bool asked = false;
    QElapsedTimer clock;
    clock.start();
    // Polled, never waited on: the dialog serves events before it shows.
    QTimer poll;
    poll.setInterval(50);
    // runDialog blocks until the dialog closes, so this handler works from the event loop inside
    // that call. The first tick that finds a visible dialog fills it in and clicks; later ticks
    // watch the bar and finally close the dialog.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        AiGeneratePatternDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AiGeneratePatternDialog*>(w); d && d->isVisible())
                dialog = d;
        if (!dialog)
            return;
        // One click only: without the flag the button would be pressed again on later 50 ms ticks,
        // and further previews could take the balance below 39.
        if (!asked) {
            asked = true;
            dialog->descriptionEdit()->setText(QStringLiteral("a rose"));
            dialog->generateButton()->click();
            return;
        }
        // After 15 seconds the dialog is closed with whatever the bar shows, so a missing update
        // fails the last comparison instead of blocking the test.
        if (bar.label()->text() != QLatin1String("Credits = 39") && clock.elapsed() < 15000)
            return;
        shownWhileOpen = bar.label()->text();
        poll.stop();
        // Closed without the question a preview's loss asks.
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    AiRequest request;
    bool hasPicture = false;
    EXPECT_FALSE(AiPatternProvider::instance()->runDialog(nullptr, true, &bar, &request, &hasPicture));
    EXPECT_EQ(shownWhileOpen, QStringLiteral("Credits = 39"));
}

TEST_F(AiAdapters, ANewPlaqueAsksForItsReliefUnderThePicturesName)
{
    PanelRegistry::clear();
    MainForm form(false);
    QTemporaryDir folder;
    // The name has a space and two dots to pin how the subject is cut: only the last suffix goes,
    // so "Dog 2.final.jpg" gives "Dog 2.final" and not "Dog 2".
    const QString picture = folder.filePath(QStringLiteral("Dog 2.final.jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    ASSERT_TRUE(image.save(picture, "JPEG"));

    QDialog host(&form);
    auto* page = new PictureCarvingDialog(&host);
    ASSERT_TRUE(page->loadImageFile(picture));
    Board* board = PictureCarving::buildBoard(page->spec());
    ASSERT_TRUE(board);
    form.documentTabs().createWin(board, nullptr, false);
    const int before = service.count(QStringLiteral("/genpattern_stl.php"));
    GeneratorDialogsProvider provider;
    provider.startPictureRelief(&host, board);
    // The job asks the service; its progress window names the picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.count(QStringLiteral("/genpattern_stl.php")) > before; },
                                10000));
    QList<AiPatternJob*> jobs = form.findChildren<AiPatternJob*>();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0]->subject(), QStringLiteral("Dog 2.final"));
    // The job is cancelled and pending deletions are delivered while the form, which the job hangs
    // under, still exists.
    jobs[0]->onCancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelRegistry::clear();
}

} // namespace

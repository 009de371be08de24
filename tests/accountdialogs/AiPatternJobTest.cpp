// The background pattern job against the stand-in of the AI relief service:
// whole runs of every kind into private folders, the polls and their time
// limits on the job's clock, the refused token before and after a task id,
// one download per job, cancelling, and every failure ending in one `failed`.
#include "AiTestSupport.h"
#include "LogCapture.h"

#include "account/dialogs/AiPatternJob.h"
#include "account/dialogs/AiRelief.h"
#include "platform/webservice/GenPatternRoutes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Reports are kept as lists, not as flags, so a second report from the same job shows up as a
// second entry. A comparison with a one-element list therefore also proves that a failure came
// once. In a test with several runs, the outcome is reset before each new run.
struct Outcome {
    QStringList ready;
    QStringList failed;
    bool done() const { return !ready.isEmpty() || !failed.isEmpty(); }
};

// A file that can't be opened reads as empty, so a check for its first bytes fails on a missing
// file instead of needing a check of its own.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the shared temporary folder holds of AI results: nothing, ever.
QStringList sharedResults()
{
    // The filter takes plain files lying directly in the temporary folder. The jobs' private
    // folders and their contents don't match, so a result that has escaped its folder is what
    // makes this list non-empty.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("ai_*")}, QDir::Files);
}

// Fixture for the job tests. `window` is handed to each job as its first argument, `outcome`
// collects what the jobs report, and `now` is a clock in milliseconds that a test moves by hand.
// The clock function installed by a test captures the fixture, so it relies on AiTest::TearDown
// putting the default timing back before the fixture goes away.
class AiPatternJobTest : public AiTest {
protected:
    // Starts a job and records its reports. An empty `address` stands for the service's own
    // endpoint. The signals are connected after AiPatternJob::start() has returned, so a failure
    // reported from inside that call would be missed; the test with an insecure address depends on
    // the report coming later.
    AiPatternJob* start(const QString& model, bool want3mf = false, const QString& subject = QStringLiteral("an owl"),
                        const QString& image = QString(), const QString& handle = QString(),
                        const QString& address = QString())
    {
        AiPatternJob* job = AiPatternJob::start(&window, subject, image, handle,
                                                address.isEmpty() ? endpoint().toString() : address, model, 0, 0,
                                                want3mf);
        // The job itself is the context of both lambdas, so the connections end with it. They run
        // directly during the emit, which means `outcome` is filled by the time a hand-fed
        // netFinished() or netError() has reported.
        QObject::connect(job, &AiPatternJob::ready, job,
                         [this](QString path) { outcome.ready << path; });
        QObject::connect(job, &AiPatternJob::failed, job, [this](QString text) { outcome.failed << text; });
        // The deletion waits for the event loop. After a report the pointer stays valid until
        // events are next processed, which lets a test call the job twice in a row.
        QObject::connect(job, &AiPatternJob::ready, job, &QObject::deleteLater, Qt::QueuedConnection);
        QObject::connect(job, &AiPatternJob::failed, job, &QObject::deleteLater, Qt::QueuedConnection);
        return job;
    }
    // Replies that never come while the test feeds the job by hand.
    void holdReplies(int n)
    {
        // Each reply is held for 60 s, far longer than the 10 s that waitFor() allows, so the
        // requests are counted but their answers don't interfere. The ASSERT below leaves this
        // helper alone, not the test that called it.
        QList<QJsonObject> held;
        for (int k = 0; k < n; ++k)
            held << QJsonObject{{"delay", 60000}};
        ASSERT_TRUE(scriptAi(held));
    }

    QWidget window;
    Outcome outcome;
    // The starting value has no meaning; the tests use differences. Adding 2700 * 1000 moves the
    // job's clock on by 2700 s without any waiting.
    qint64 now = 1'000'000;
};

TEST_F(AiPatternJobTest, DefaultWaitsAreTheServicesOwn)
{
    // A freshly built Timing holds the defaults, whatever the fixture has set for running jobs;
    // the fixture shortens both waits to 20 ms.
    const AiPatternJob::Timing timing;
    EXPECT_EQ(timing.predictionPollMs, 8000);
    EXPECT_EQ(timing.taskPollMs, 10000);
}

// Takes each model through a whole run against the service: progress window, file name, first
// bytes, private folder, clean-up and the job's own end.
TEST_F(AiPatternJobTest, EveryKindRunsToItsFileInAPrivateFolder)
{
    struct Case {
        const char* model;
        bool want3mf;
        const char* file;
        // The first bytes tell the formats apart, so a file with the right name but the wrong
        // content fails. The last two 3MF cases differ in the model alone.
        QByteArray magic;
    };
    const Case cases[] = {
        {"hitem3d", false, "ai_pattern.stl", "hb-webservice relief"},
        {"hitem3d", true, "ai_pattern.3mf", "PK\x03\x04"},
        {"hitem3d_portrait", true, "ai_pattern.3mf", "PK\x03\x04"},
        {"lineart", false, "ai_lineart.svg", "<svg"},
    };
    for (const Case& c : cases) {
        outcome = {};
        // A QPointer turns null when the job is deleted, which is how the end of the loop sees
        // that the job is gone without touching a dangling pointer.
        QPointer<AiPatternJob> job = start(QLatin1String(c.model), c.want3mf, QStringLiteral("an owl"),
                                           QStringLiteral("aGVsbG8="));
        ASSERT_TRUE(job->progressWindow());
        EXPECT_TRUE(job->progressWindow()->isVisible());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); })) << c.model;
        // This has to stop the test, because the next lines read ready[0]. When nothing is ready,
        // the first failure text is printed; value(0) gives an empty string if there is none.
        ASSERT_EQ(outcome.ready.size(), 1) << c.model << " " << qPrintable(outcome.failed.value(0));
        EXPECT_TRUE(outcome.failed.isEmpty());
        const QString path = outcome.ready[0];
        const QFileInfo info(path);
        EXPECT_EQ(info.fileName(), QLatin1String(c.file));
        EXPECT_TRUE(fileBytes(path).startsWith(c.magic)) << c.model;
        const QFileInfo folder(info.absolutePath());
        // The folder sits directly in the temporary folder: for /tmp/x/ai_pattern.stl,
        // info.absolutePath() is /tmp/x and folder.absolutePath() is /tmp.
        EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else. Any of those
        // bits set means that another account could get at the result.
        EXPECT_EQ(QFile::permissions(folder.absoluteFilePath()).toInt() & 0x0077, 0) << "the folder is the user's alone";
        const bool lineArt = QLatin1String(c.model) == QLatin1String("lineart");
        // The source picture beside the result is expected for line art alone; for the relief
        // models the same derived path must lead nowhere.
        EXPECT_EQ(QFileInfo::exists(AiPatternJob::lineArtSourcePath(path)), lineArt);
        EXPECT_TRUE(sharedResults().isEmpty());
        // The receiver removes the folder after its import.
        EXPECT_TRUE(AiPatternJob::removeResultFolder(path));
        // QFileInfo remembers what it has read from the disk. `folder` is first asked whether it
        // exists here, after the removal, so the answer isn't an old one.
        EXPECT_FALSE(folder.exists());
        // The result is dropped on purpose: if the wait runs out, the check below fails with its
        // own message.
        waitFor([&] { return job.isNull(); });
        EXPECT_TRUE(job.isNull()) << "the job deletes itself after reporting";
    }
    // The file name is that of a result, but the folder isn't one that a job made here, so the
    // call has to answer false.
    EXPECT_FALSE(AiPatternJob::removeResultFolder(QDir::tempPath() + QStringLiteral("/elsewhere/ai_pattern.stl")));
}

// Both jobs produce a file of the same name, so the private folders are what keeps one result from
// overwriting the other. Both report into the same `outcome`, in whichever order they finish.
TEST_F(AiPatternJobTest, TwoJobsSideBySideKeepTheirOwnResults)
{
    start(QStringLiteral("hitem3d"));
    start(QStringLiteral("hitem3d"), false, QStringLiteral("a rose"));
    // Failures count as well, so a job that fails ends the wait at once instead of letting it run
    // into its time limit.
    ASSERT_TRUE(waitFor([&] { return outcome.ready.size() + outcome.failed.size() == 2; }));
    ASSERT_EQ(outcome.ready.size(), 2) << qPrintable(outcome.failed.join(", "));
    EXPECT_NE(QFileInfo(outcome.ready[0]).absolutePath(), QFileInfo(outcome.ready[1]).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(outcome.ready[0]));
    EXPECT_TRUE(QFileInfo::exists(outcome.ready[1]));
    EXPECT_TRUE(sharedResults().isEmpty());
    for (const QString& path : outcome.ready)
        AiPatternJob::removeResultFolder(path);
    // Each was charged once.
    EXPECT_DOUBLE_EQ(balance(), GenPatternRoutes::DemoBalance - 2 * GenPatternRoutes::Cost3d);
}

// The limit is inclusive: a reply at 2700 s still leads to another poll, one at 2701 s ends the
// job. The service's replies are held back and the test hands over the pending answers itself,
// moving the clock before each one.
TEST_F(AiPatternJobTest, ATaskPollsUntilItsQueueLimit)
{
    // Replaces the fixture's timing: polls still follow after 20 ms of real time, but the age of
    // the job is measured with `now`.
    AiPatternJob::setTiming({20, 20, [this] { return now; }});
    holdReplies(4);
    AiPatternJob* job = start(QStringLiteral("hitem3d"));
    // The submission has to be out before the first answer is handed over, so that the next
    // request counted is surely a poll.
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    // With a task id alone the job polls as a task, which has the longer of the two limits.
    const VariantMap pending{{"type", "pending"}, {"hitem_task", "t-1"}};
    now += 2700 * 1000;
    job->netFinished(endpoint(), pending);
    EXPECT_TRUE(job->progressWindow()->labelText().contains(QLatin1String("elapsed 2700s")));
    ASSERT_TRUE(waitFor([&] { return aiCount() == 2; })) << "a poll at 2700 s";
    now += 1000;
    job->netFinished(endpoint(), pending);
    // Five poll intervals of 20 ms, enough for a poll that was wrongly scheduled to reach the
    // service before the count is checked.
    spin(100);
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("Hitem3D timed out — the queue was too long.")});
    EXPECT_EQ(aiCount(), 2) << "no poll after the limit";
}

// The prediction's limit is inclusive too: 900 s still polls, 901 s fails. The first reply also
// carries a task id; had that decided the kind, the job would still be far below the 2700 s of a
// task.
TEST_F(AiPatternJobTest, APredictionFailsAfter901Seconds)
{
    AiPatternJob::setTiming({20, 20, [this] { return now; }});
    holdReplies(4);
    AiPatternJob* job = start(QStringLiteral("hitem3d_portrait"));
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    // Both ids: polled as a prediction.
    now += 900 * 1000;
    job->netFinished(endpoint(), {{"type", "pending"}, {"replicate_pred", "p-1"}, {"hitem_task", "t-1"}});
    // The text for a prediction has no elapsed seconds, unlike that of a queued task, so it also
    // shows which kind the job has taken the reply for.
    EXPECT_EQ(job->progressWindow()->labelText(), QStringLiteral("Building the 3D model…\nThis can take a few minutes."));
    ASSERT_TRUE(waitFor([&] { return aiCount() == 2; }));
    now += 1000;
    // This reply has just the prediction id, and the job goes on as a prediction with the time
    // running from its start: 900 s and 1 s more make 901 s.
    job->netFinished(endpoint(), {{"type", "pending"}, {"replicate_pred", "p-1"}});
    spin(100);
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("The 3D model timed out.")});
}

// Hands one finished reply at a time to a job and checks the exact contents of its folder. The
// model asked for is line art throughout, so the file written follows from the fields of the reply
// and not from the model.
TEST_F(AiPatternJobTest, ResultsAreReadAsTheRulesSay)
{
    const QByteArray stl = GenPatternRoutes::reliefStl();
    const QString stl64 = QString::fromLatin1(stl.toBase64());
    const QString svg64 = QString::fromLatin1(GenPatternRoutes::outlineSvg(1).toBase64());
    // One reply and what must come of it: either `file` is the name of the result, or it is empty
    // and `failure` is the whole text reported. `source` says whether the line art's source
    // picture is stored too.
    struct Case {
        VariantMap reply;
        const char* file;    // empty: fails
        const char* failure;
        bool source;
        const char* label;
    };
    const Case cases[] = {
        {{{"stl", stl64}, {"svg", svg64}}, "ai_pattern.stl", "", false, "stl with svg writes only the STL"},
        {{{"svg", svg64}}, "ai_lineart.svg", "", false, "svg without source leaves no source"},
        {{{"svg", svg64}, {"source", QString::fromLatin1(GenPatternRoutes::greyPng(8, 8, 1).toBase64())}},
         "ai_lineart.svg", "", true, "svg with its source"},
        {{{"heightmap", QString::fromLatin1(GenPatternRoutes::greyPng(8, 8, 1).toBase64())}}, "ai_pattern.png", "",
         false, "a height map"},
        {{{"stl", "not*base64"}}, "", "The generated pattern could not be saved.", false, "bad base64"},
        {{{"stl", ""}}, "", "The generated pattern could not be saved.", false, "empty"},
        {{{"error", "The queue is full."}}, "", "Error: The queue is full.", false, "the service's text"},
        {{}, "", "Sorry, no usable response — please try again.", false, "a failed transfer"},
        {{{"type", "3mf"}}, "", "Sorry, no usable response — please try again.", false, "nothing usable"},
    };
    for (const Case& c : cases) {
        outcome = {};
        holdReplies(1);
        AiPatternJob* job = start(QStringLiteral("lineart"), false, QString(), QStringLiteral("aGVsbG8="));
        // Read before the reply is handed over: the job deletes itself after reporting, and a
        // failure gives no path from which the folder could be worked out.
        const QString folder = job->resultFolder();
        ASSERT_TRUE(waitFor([&] { return aiCount() >= 1; }));
        job->netFinished(endpoint(), c.reply);
        ASSERT_TRUE(waitFor([&] { return outcome.done(); })) << c.label;
        if (*c.file) {
            ASSERT_EQ(outcome.ready.size(), 1) << c.label << " " << qPrintable(outcome.failed.value(0));
            EXPECT_EQ(QFileInfo(outcome.ready[0]).fileName(), QLatin1String(c.file)) << c.label;
            QStringList expected{QLatin1String(c.file)};
            if (c.source)
                expected << QStringLiteral("ai_lineart_src.png");
            // entryList() sorts by name, so the expected names are sorted as well. Comparing the
            // whole list also catches any extra file, such as an SVG written next to an STL.
            expected.sort();
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), expected) << c.label;
            AiPatternJob::removeResultFolder(outcome.ready[0]);
        } else {
            EXPECT_EQ(outcome.failed, QStringList{QString::fromUtf8(c.failure)}) << c.label;
            EXPECT_TRUE(outcome.ready.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(folder)) << c.label << ": nothing is left behind";
        }
        // Carries out deletions already posted before the next case starts, without waiting for an
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(sharedResults().isEmpty());
}

// The type is compared with its case: "3MF" doesn't count as "3mf", so the download is stored
// under the STL name although the caller asked for a 3MF. The bytes are kept as they came.
TEST_F(AiPatternJobTest, AnUpperCase3mfIsStoredAsStl)
{
    const QString path = QStringLiteral("/models/upper.bin");
    ASSERT_TRUE(scriptAi({replyOf({{"type", "3MF"}, {"stl_url", service.url(path).toString()}})}));
    ASSERT_TRUE(script(path, {{{"status", 200}, {"contentType", "application/octet-stream"},
                               {"bodyBase64", QString::fromLatin1(QByteArray("solid upper").toBase64())}}}));
    start(QStringLiteral("hitem3d"), true);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.ready.size(), 1) << qPrintable(outcome.failed.value(0));
    EXPECT_EQ(QFileInfo(outcome.ready[0]).fileName(), QStringLiteral("ai_pattern.stl"));
    EXPECT_EQ(fileBytes(outcome.ready[0]), QByteArray("solid upper"));
    AiPatternJob::removeResultFolder(outcome.ready[0]);
}

// A second reply with a model address while the first download is still running ends the job with
// a failure instead of fetching twice. The 3 s delay keeps the first download open long enough for
// the test to step in.
TEST_F(AiPatternJobTest, OneDownloadPerJob)
{
    const QString path = QStringLiteral("/models/slow.stl");
    const QString url = service.url(path).toString();
    ASSERT_TRUE(scriptAi({replyOf({{"stl_url", url}})}));
    ASSERT_TRUE(script(path, {{{"delay", 3000}, {"status", 200}, {"body", "solid slow"}}}));
    AiPatternJob* job = start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return service.count(path) == 1; }));
    job->netFinished(endpoint(), {{"stl_url", url}});
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("The 3D model could not be downloaded.")});
    spin(200);
    EXPECT_EQ(service.count(path), 1) << "no second download";
    EXPECT_TRUE(outcome.ready.isEmpty());
}

// Cancelling must end the transfer, remove the folder, delete the job and report nothing.
TEST_F(AiPatternJobTest, CancellingDuringTheDownloadAbortsIt)
{
    const QString path = QStringLiteral("/models/cancelled.stl");
    ASSERT_TRUE(scriptAi({replyOf({{"stl_url", service.url(path).toString()}})}));
    ASSERT_TRUE(script(path, {{{"delay", 1500}, {"status", 200}, {"body", "solid late"}}}));
    QPointer<AiPatternJob> job = start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return service.count(path) == 1; }));
    // Taken now because the job is gone by the time the folder is checked.
    const QString folder = job->resultFolder();
    // The progress window's Cancel button, as the user presses it.
    QPushButton* cancel = job->progressWindow()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    // Longer than the 1.5 s the download is delayed, so the moment of its answer passes while the
    // test would still notice a late report.
    spin(2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no report, the deleteLater connections made in start() don't fire, so the job has to
    // delete itself when it is cancelled.
    EXPECT_TRUE(job.isNull());
    EXPECT_FALSE(outcome.done()) << "a cancelled job reports nothing";
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The process is ended first so that its log is complete when it is read.
    service.stop();
    // The stand-in found the download's connection closed when it answered.
    EXPECT_TRUE(service.standardError().contains(("GET " + path + " -> 0").toUtf8()));
}

// A refused token may be renewed once in a job. Which request is repeated depends on whether a
// task id has arrived, and the counts of requests, token fetches and credits tell the two ways
// apart.
TEST_F(AiPatternJobTest, ARefusedTokenBeforeATaskResubmitsOnceAfterOneRepolls)
{
    // Before a task id: the request is repeated with a fresh token.
    ASSERT_TRUE(scriptAi({replyOf({{"error", "Please sign in again."}})}));
    int auths = authCount();
    start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.ready.size(), 1) << qPrintable(outcome.failed.value(0));
    AiPatternJob::removeResultFolder(outcome.ready[0]);
    EXPECT_EQ(authCount(), auths + 1);
    // Refused, submitted, polled twice.
    EXPECT_EQ(aiCount(), 1 + 1 + GenPatternRoutes::PendingPolls + 1);
    EXPECT_DOUBLE_EQ(balance(), GenPatternRoutes::DemoBalance - GenPatternRoutes::Cost3d);

    // After a task id: the poll is repeated, never the paid submission.
    outcome = {};
    // An entry with just a delay leaves the answer to the service itself, so the submission is
    // charged and gets a real task id. The refusal then meets the first poll.
    ASSERT_TRUE(service.script(QStringLiteral("/genpattern_stl.php"),
                               {{{"delay", 0}}, replyOf({{"error", "Please sign in again."}})}));
    auths = authCount();
    // balance() posts to this same address, so the count is taken after that call, and compared
    // below before the next one.
    const int before = aiCount();
    start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.ready.size(), 1) << qPrintable(outcome.failed.value(0));
    AiPatternJob::removeResultFolder(outcome.ready[0]);
    EXPECT_EQ(authCount(), auths + 1);
    // One submission, one refused poll, the pending polls and the one that brings the result. A
    // repeated submission would also show in the balance as a third charge.
    EXPECT_EQ(aiCount() - before, 1 + 1 + GenPatternRoutes::PendingPolls + 1);
    EXPECT_DOUBLE_EQ(balance(), GenPatternRoutes::DemoBalance - 2 * GenPatternRoutes::Cost3d) << "charged once";

    // A second refusal of the same job is its failure.
    outcome = {};
    // The submission passes, the first poll is refused and renews the token, and the repeated poll
    // is refused again. The service's text then reaches the user with "Error: " in front.
    ASSERT_TRUE(service.script(QStringLiteral("/genpattern_stl.php"),
                               {{{"delay", 0}}, replyOf({{"error", "Please sign in again."}}),
                                replyOf({{"error", "Please sign in again."}})}));
    start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("Error: Please sign in again.")});
}

// However the transfer breaks, the user sees one and the same text, once. The log is what sets the
// oversized reply apart from the others.
TEST_F(AiPatternJobTest, TransferFailuresEndInOneFailure)
{
    const QJsonObject cases[] = {
        {{"status", 401}, {"body", "no"}, {"contentType", "text/plain"}},
        {{"status", 429}, {"body", "slow down"}, {"contentType", "text/plain"}},
        {{"cutShort", true}},
        // Declares more than any result may hold: ended before it is received.
        {{"cutShort", true}, {"length", double(AiRelief::ResultCap + 1)}},
    };
    for (const QJsonObject& c : cases) {
        outcome = {};
        LogCapture log;
        ASSERT_TRUE(scriptAi({c}));
        start(QStringLiteral("hitem3d"));
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
        // Leaves time for a second report, which would make the list below two entries long.
        spin(100);
        EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("Sorry, no usable response — please try again.")})
            << qPrintable(QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(outcome.ready.isEmpty());
        if (c.contains(QStringLiteral("length"))) {
            EXPECT_TRUE(log.contains(QStringLiteral("past its cap")));
        }
    }
    // A time-out.
    outcome = {};
    holdReplies(1);
    AiPatternJob* job = start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return aiCount() >= 1; }));
    job->netError(endpoint(), QStringLiteral("request timed out"));
    // The job still exists here, since its deletion waits for the event loop. The second error
    // must not lead to a second report.
    job->netError(endpoint(), QStringLiteral("request timed out"));
    spin(50);
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("Network error: request timed out")});
}

// Credentials go over plain http to this computer at most. For a foreign service address neither
// the request nor a token fetch happens; for a foreign model address the job has been submitted,
// but the download is refused.
TEST_F(AiPatternJobTest, InsecureAddressesGetNothing)
{
    LogCapture log;
    const int auths = authCount();
    start(QStringLiteral("hitem3d"), false, QStringLiteral("an owl"), QString(), QString(),
          QStringLiteral("http://ai.example.test/genpattern_stl.php"));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failed, QStringList{AiRelief::NotSecure});
    EXPECT_EQ(aiCount(), 0);
    EXPECT_EQ(authCount(), auths);
    EXPECT_TRUE(log.contains(QStringLiteral("AiPatternJob: refusing to send credentials to host ai.example.test")));

    // A model address off the loopback over plain http is not fetched.
    outcome = {};
    ASSERT_TRUE(scriptAi({replyOf({{"stl_url", "http://models.example.test/m.stl?token=x"}})}));
    start(QStringLiteral("hitem3d"));
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("The 3D model could not be downloaded.")});
    EXPECT_TRUE(log.contains(QStringLiteral("refusing to send credentials to host models.example.test")));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QLatin1String("token=x"))) << qPrintable(line);
}

} // namespace

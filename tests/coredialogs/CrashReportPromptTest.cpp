/*
 * Runs CrashReportPrompt::maybePrompt() with its real message boxes, while fakes stand in for the
 * account and the uploader and a timer presses the buttons. The fixture installs the fakes, clears
 * the settings that earlier tests may have left and writes a log file into the library folder. A
 * test creates its BoxAnswerer before the prompt, because the box blocks the caller until it is
 * answered. Whatever follows later, such as the upload result, needs spin() to run the event loop
 * before the test looks at the boxes seen, the forms sent or the log.
 */
#include "core/dialogs/CrashReportPrompt.h"
#include "core/AccountService.h"
#include "core/CrashReporter.h"
#include "core/CrashUploader.h"
#include "core/Log.h"
#include "core/TykSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FakeAccount : AccountService {
    bool signedIn = true;
    QString token = "tok";
    bool isSignedIn() const override { return signedIn; }
    QString assistantToken() override { return token; }
    QString customerId() const override { return "C-1"; }
};

struct FakeUploader : CrashUploader {
    bool succeed = true;
    QList<CrashUploadForm> sent;
    // Answers from the event loop, after send() has returned, as a real upload would. The callback
    // and the current value of succeed are captured by copy, because the parameter is gone by the
    // time the timer fires.
    void send(const CrashUploadForm& form, QObject*, std::function<void(bool)> done) override
    {
        sent << form;
        QTimer::singleShot(0, [done, ok = succeed] { done(ok); });
    }
};

// At namespace scope because a Qt message handler is a plain function and cannot carry an object.
// Tests clear it before they install collect().
QStringList s_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& m)
{
    s_log << m;
}

// Answers every modal box that shows: records it and presses the button
// `choose` picks (or the first).
struct BoxAnswerer {
    struct Seen {
        QString title, text;
        bool hasCheck = false, checkEnabled = false;
        QString checkText;
    };
    QList<Seen> seen;
    // Gets what the box showed and returns the text of the button to press; an empty text, or no
    // function at all, means the first button.
    std::function<QString(const Seen&)> choose;
    bool tickCheck = false;
    QTimer timer;
    BoxAnswerer()
    {
        // The timer keeps firing inside the box's own event loop, which is what lets it press a
        // button while the test is blocked in maybePrompt().
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is up yet, or another kind of window is; the next tick looks again.
            if (!box)
                return;
            // Copied before the click, since the box may be gone afterwards.
            Seen s;
            s.title = box->windowTitle();
            s.text = box->text();
            if (QCheckBox* c = box->checkBox()) {
                s.hasCheck = true;
                s.checkEnabled = c->isEnabled();
                s.checkText = c->text();
                // A disabled check box stays unticked, as it would for a user.
                if (tickCheck && c->isEnabled())
                    c->setChecked(true);
            }
            seen << s;
            const QString want = choose ? choose(s) : QString();
            // If no button has the wanted text, the box stays open and the next tick records it
            // again, so seen grows by more than one entry for that box.
            for (QAbstractButton* b : box->buttons())
                if (want.isEmpty() || b->text() == want) {
                    b->click();
                    return;
                }
        });
        timer.start(5);
    }
};

// Returns as soon as done() is true, or after ms milliseconds; without done it waits the full
// time. The outcome is dropped, so callers must check the condition themselves afterwards.
void spin(int ms, const std::function<bool()>& done = {})
{
    (void)QTest::qWaitFor([&] { return done && done(); }, ms);
}

void writeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("log");
    // Brings the file to the wanted length without the test holding that many bytes: with size
    // 100, the three written bytes are followed by 97 more.
    f.resize(size);
}

struct PromptTest : ::testing::Test {
    FakeAccount account;
    FakeUploader uploader;
    void SetUp() override
    {
        AccountService::setInstance(&account);
        CrashUploader::setInstance(&uploader);
        // Settings outlive a test: a stored "Don't ask again" would suppress the box in the tests
        // after it, and a recent project would be offered again.
        TykSettings().remove("crashReport/dontAsk");
        TykSettings().remove("/files/recent");
        writeFile(TykSettings::libraryDir() + "/hblog_old.txt", 100);
    }
    void TearDown() override
    {
        // The fakes are members of the fixture, so the services must let go of them before they
        // are destroyed.
        AccountService::setInstance(nullptr);
        CrashUploader::setInstance(nullptr);
    }
};

} // namespace

TEST_F(PromptTest, DontAskAgainIsRemembered)
{
    BoxAnswerer answer;
    answer.choose = [](const BoxAnswerer::Seen&) { return QString("Don't ask again"); };
    CrashReportPrompt::maybePrompt(nullptr);
    // No spin() is needed: maybePrompt() returns after the box has been answered.
    ASSERT_EQ(answer.seen.size(), 1);
    EXPECT_EQ(answer.seen[0].title, "Hobbelstane Assistant");
    EXPECT_EQ(answer.seen[0].text, "It looks like Plankwise didn't shut down properly last time.");
    EXPECT_TRUE(TykSettings().value("crashReport/dontAsk").toBool());

    s_log.clear();
    auto previous = qInstallMessageHandler(collect);
    // The second call must show no box and log its reason instead. The handler is swapped just
    // around it, so that other messages keep their normal way.
    CrashReportPrompt::maybePrompt(nullptr);
    qInstallMessageHandler(previous);
    EXPECT_EQ(answer.seen.size(), 1);
    EXPECT_TRUE(s_log.contains("crash report: last run crashed, not offering -- \"Don't ask again\" is set"));
}

TEST_F(PromptTest, GivesUpWhenNobodySignsIn)
{
    account.signedIn = false;
    BoxAnswerer answer;
    s_log.clear();
    auto previous = qInstallMessageHandler(collect);
    // With 1 as second argument the 30 waits fit into the 3 seconds spin() allows; the logged text
    // still speaks of 60 s.
    CrashReportPrompt::maybePrompt(nullptr, 1);
    spin(3000, [] {
        return s_log.contains(
            "crash report: last run crashed, not offering -- still not signed in after 60 s");
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(CrashReportPrompt::signInWaits(), 30);
    EXPECT_TRUE(
        s_log.contains("crash report: last run crashed, not offering -- still not signed in after 60 s"));
    // Without a sign-in the user is never bothered with a box.
    EXPECT_TRUE(answer.seen.isEmpty());
}

TEST_F(PromptTest, SendWithTheProjectAndAFailedUpload)
{
    QTemporaryDir dir;
    const QString project = dir.path() + "/Sign.tvn";
    writeFile(project, 1000);
    // The project offered for attaching comes from the list of recent files.
    TykSettings().setValue("/files/recent", QStringList{project});
    uploader.succeed = false;
    BoxAnswerer answer;
    answer.tickCheck = true;
    // The check box tells the two boxes apart: the offer has one and gets "Send", the result box
    // has none and is closed with its first button.
    answer.choose = [](const BoxAnswerer::Seen& s) { return s.hasCheck ? QString("Send") : QString(); };
    CrashReportPrompt::maybePrompt(nullptr);
    // The second box appears after the uploader has answered through the event loop.
    spin(2000, [&] { return answer.seen.size() >= 2; });
    ASSERT_EQ(uploader.sent.size(), 1);
    const CrashUploadForm& form = uploader.sent[0];
    // The fields are checked by position: customer id first, then token.
    EXPECT_EQ(form.fields[0].second, "C-1");
    EXPECT_EQ(form.fields[1].second, "tok");
    QStringList names;
    for (const QString& f : form.files)
        names << QFileInfo(f).fileName();
    EXPECT_TRUE(names.contains("hblog_crashed_run.txt"));
    EXPECT_TRUE(names.contains("Sign.tvn"));
    ASSERT_EQ(answer.seen.size(), 2);
    EXPECT_EQ(answer.seen[0].checkText, "Also include “Sign.tvn” (helps us reproduce)");
    EXPECT_EQ(answer.seen[1].title, "Couldn't send logs");
    // The staging folder goes even though the upload failed; the project stays.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(form.files[0]).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(project));
}

TEST_F(PromptTest, TooLargeProjectCannotBeAttached)
{
    QTemporaryDir dir;
    const QString project = dir.path() + "/Huge.tvn";
    // One byte over the limit, the smallest size that must be refused.
    writeFile(project, CrashReporter::MaxProjectBytes + 1);
    TykSettings().setValue("/files/recent", QStringList{project});
    BoxAnswerer answer;
    // Asks for the tick even so; BoxAnswerer skips it because the check box is disabled.
    answer.tickCheck = true;
    answer.choose = [](const BoxAnswerer::Seen& s) { return s.hasCheck ? QString("Send") : QString(); };
    CrashReportPrompt::maybePrompt(nullptr);
    spin(2000, [&] { return answer.seen.size() >= 2; });
    // Stops the test here if the result box is missing, as seen[1] is read below.
    ASSERT_GE(answer.seen.size(), 2);
    EXPECT_FALSE(answer.seen[0].checkEnabled);
    EXPECT_EQ(answer.seen[0].checkText, "Project “Huge.tvn” is too large to attach (24 MB)");
    EXPECT_EQ(answer.seen[1].title, "Logs sent");
    // The size affects the project alone: the logs are still sent.
    ASSERT_EQ(uploader.sent.size(), 1);
    for (const QString& f : uploader.sent[0].files)
        EXPECT_NE(QFileInfo(f).fileName(), "Huge.tvn");
}

TEST_F(PromptTest, NotNowDoesNothing)
{
    BoxAnswerer answer;
    answer.choose = [](const BoxAnswerer::Seen&) { return QString("Not now"); };
    CrashReportPrompt::maybePrompt(nullptr);
    EXPECT_EQ(answer.seen.size(), 1);
    EXPECT_TRUE(uploader.sent.isEmpty());
    // "Not now" must not be stored as a lasting refusal.
    EXPECT_FALSE(TykSettings().value("crashReport/dontAsk", false).toBool());
}

// The credit box against the stand-in of the web services, signed in as its
// demo account: the balance shown, the cost, the one retry after a refused
// token, the buy link, and where the account token may go.
#include "generators/dialogs/PictureCarvingDialog.h"

#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "WebServiceProcess.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/GoogleSignIn.h"
#include "core/TykSettings.h"
#include "mainwindow/WebLinks.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Records what would have gone to the desktop's browser or file manager.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt finds this slot by its name, which is why the class needs Q_OBJECT and the moc include at
    // the end.
    void open(const QUrl& url) { opened.append(url); }
};

// One path serves as the dialog's endpoint, as the key for scripted replies and as the key for
// counting requests.
const QString AiPath = QStringLiteral("/genpattern_stl.php");

// Each test gets its own service process, settings and login. The dialog asks for the balance as
// soon as it is made, so SetUp has to finish all of this before a test creates one.
struct PictureBalance : ::testing::Test {
    void SetUp() override
    {
        CredentialStore::usePrivateFileOnly(true);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its service.
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        // Settings are cleared before the two addresses are written, so nothing from an earlier
        // test mixes in.
        settings.clear();
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QLatin1String(PictureCarvingDialog::EndpointKey), service.url(AiPath).toString());
        settings.sync();
        QFile::remove(CredentialStore::privateFilePath());
        // registerLogin() returns an error text, and an empty one means success.
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
                  QString());
        // Kept so that tests can search the log for it.
        token = AccountManager::getInstance()->assistantToken();
        ASSERT_FALSE(token.isEmpty());
        // All three schemes lead to the recorder, so even a wrongly opened file address is
        // recorded here and does not start a program on the desktop.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so the handlers must go before it is destroyed.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        AccountManager::destroyInstance();
        // No event loop runs between tests, so objects waiting on deleteLater() are freed by hand
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    // Builds one scripted answer: the HTTP status, the JSON body and a delay in milliseconds
    // before it is sent.
    static QJsonObject reply(const QJsonObject& body, int delayMs = 0)
    {
        return {{QStringLiteral("status"), 200}, {QStringLiteral("body"), body}, {QStringLiteral("delay"), delayMs}};
    }
    int requests() { return service.count(AiPath); }
    // A dialog whose first balance reply has come.
    std::unique_ptr<PictureCarvingDialog> opened(int expectedRequests = 1)
    {
        auto dialog = std::make_unique<PictureCarvingDialog>();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return requests() >= expectedRequests; }));
        // The service counts a request before the dialog has handled the reply, so the event loop
        // runs a little longer.
        spin(150);
        return dialog;
    }

    WebServiceProcess service;
    UrlRecorder recorder;
    QString token;
};

} // namespace

TEST_F(PictureBalance, TheStandInsOwnReply)
{
    // Nothing is scripted here, so the service answers with its built-in balance and cost.
    auto dialog = opened();
    ASSERT_TRUE(waitFor([&] { return !dialog->balanceLabel()->text().isEmpty(); }));
    EXPECT_EQ(dialog->balanceLabel()->text(), QStringLiteral("40 credits left"));
    EXPECT_EQ(dialog->cost(), 8);
    EXPECT_TRUE(QUrl(dialog->buyUrl()).isValid());
    dialog->getCredits();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl(dialog->buyUrl()));
    EXPECT_EQ(QUrl(dialog->buyUrl()).host(), service.base().host());
}

TEST_F(PictureBalance, NumbersAndCost)
{
    // One decimal is shown and a zero after the point is dropped: 7.0 reads "7" and 0.04 rounds to
    // "0".
    struct Case {
        double balance;
        const char* shown;
    } cases[] = {{3.5, "3.5 credits left"}, {7.0, "7 credits left"}, {0.04, "0 credits left"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 12}, {"balance", c.balance}, {"cost_3d", 8}})}));
        auto dialog = std::make_unique<PictureCarvingDialog>();
        // Attaching the spy after construction loses no signal, since the reply arrives through
        // the event loop, which first runs in waitFor().
        QSignalSpy changed(dialog.get(), &PictureCarvingDialog::costChanged);
        ASSERT_TRUE(waitFor([&] { return !dialog->balanceLabel()->text().isEmpty(); }));
        EXPECT_EQ(dialog->balanceLabel()->text(), QLatin1String(c.shown));
        // The reply's cost equals the 8 credits the dialog starts with, so there is no change to
        // announce.
        EXPECT_EQ(changed.count(), 0);
    }

    const QJsonObject dearer{{"uid", 12}, {"balance", 40}, {"cost_3d", 10}};
    ASSERT_TRUE(service.script(AiPath, {reply(dearer)}));
    auto dialog = std::make_unique<PictureCarvingDialog>();
    QSignalSpy changed(dialog.get(), &PictureCarvingDialog::costChanged);
    ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toInt(), 10);
    EXPECT_EQ(dialog->costLabel()->text(), QStringLiteral("Creating this carving uses 10 AI credits."));
    ASSERT_TRUE(service.script(AiPath, {reply(dearer)}));
    dialog->queryBalance();
    // Three requests from the loop, one from this dialog's creation and one from queryBalance()
    // make five.
    ASSERT_TRUE(waitFor([&] { return requests() == 5; }));
    spin(150);
    EXPECT_EQ(changed.count(), 1) << "an identical reply changes nothing";
}

TEST_F(PictureBalance, NobodySignedInIsRetriedOnce)
{
    // A uid of 0 means nobody is signed in. The first such reply leads to a new token and one more
    // request; the second ends in the sign-in text.
    ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 0}}), reply({{"uid", 0}})}));
    const int fetchesBefore = service.count(QStringLiteral("/api.php/auth"));
    auto dialog = opened(2);
    ASSERT_TRUE(waitFor([&] { return dialog->balanceLabel()->text() == QStringLiteral("Sign in to use"); }));
    // The extra wait gives an unwanted third request time to show up.
    spin(200);
    EXPECT_EQ(requests(), 2);
    EXPECT_GT(service.count(QStringLiteral("/api.php/auth")), fetchesBefore) << "the token was fetched anew";
}

TEST_F(PictureBalance, SignInErrorIsRetriedThenKeepsTheLabel)
{
    const QJsonObject refused{{"error", "PLEASE SIGN IN"}};
    ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 12}, {"balance", 5}}), reply(refused), reply(refused)}));
    auto dialog = opened();
    ASSERT_TRUE(waitFor([&] { return !dialog->balanceLabel()->text().isEmpty(); }));
    dialog->queryBalance();
    // The opening request, the query and its single retry make three. Unlike a uid of 0, this
    // refusal leaves the last known balance standing.
    ASSERT_TRUE(waitFor([&] { return requests() == 3; }));
    spin(200);
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(dialog->balanceLabel()->text(), QStringLiteral("5 credits left"));
}

TEST_F(PictureBalance, NetworkErrorEmptiesTheLabel)
{
    ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 12}, {"balance", 5}}),
                                        {{"status", 500}, {"body", QJsonObject{}}}}));
    // The label must show text first; otherwise the wait for an empty one would succeed before the
    // failing reply came.
    auto dialog = opened();
    ASSERT_TRUE(waitFor([&] { return !dialog->balanceLabel()->text().isEmpty(); }));
    dialog->queryBalance();
    ASSERT_TRUE(waitFor([&] { return dialog->balanceLabel()->text().isEmpty(); }));
}

TEST_F(PictureBalance, BuyAddressesThatAreNoWebPageOpenTheStore)
{
    for (const char* buy : {"file:///etc/passwd", "", "javascript:alert(1)"}) {
        ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 12}, {"balance", 5}, {"buy_url", buy}})}));
        auto dialog = std::make_unique<PictureCarvingDialog>();
        ASSERT_TRUE(waitFor([&] { return !dialog->balanceLabel()->text().isEmpty(); }));
        // The recorder lives as long as the test, so addresses from the previous round are dropped
        // before counting.
        recorder.opened.clear();
        dialog->getCredits();
        ASSERT_EQ(recorder.opened.size(), 1) << buy;
        EXPECT_EQ(recorder.opened[0], QUrl(PictureCarvingDialog::storeCreditPage())) << buy;
    }
}

TEST_F(PictureBalance, NoCredentialsToAPlainAddressElsewhere)
{
    LogCapture log;
    // Changed after the fixture's login, so an account token exists while the dialog is pointed at
    // another host over plain http.
    TykSettings().setValue(QLatin1String(PictureCarvingDialog::EndpointKey),
                           QStringLiteral("http://elsewhere.example/genpattern_stl.php"));
    const int before = requests();
    auto dialog = std::make_unique<PictureCarvingDialog>();
    // Nothing is expected to arrive, so there is no condition to wait for, only a fixed time in
    // which a request could have shown itself.
    spin(300);
    EXPECT_EQ(requests(), before);
    EXPECT_TRUE(dialog->balanceLabel()->text().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("elsewhere.example")));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(token));
}

TEST_F(PictureBalance, ClosedDialogHearsNothing)
{
    LogCapture log;
    // A request still pending.
    ASSERT_TRUE(service.script(AiPath, {reply({{"uid", 12}, {"balance", 5}}, 400)}));
    {
        PictureCarvingDialog dialog;
        ASSERT_TRUE(waitFor([&] { return requests() == 1; }));
    }
    spin(700);
    // A retry queued behind a refusal.
    {
        auto dialog = std::make_unique<PictureCarvingDialog>();
        ASSERT_TRUE(waitFor([&] { return requests() == 2; }));
        spin(150);
        // Called directly, a uid of 0 makes the dialog plan a retry. The dialog is gone before the
        // event loop runs again, so the count must stay at two.
        dialog->netFinished(QUrl(), {{QStringLiteral("uid"), 0}});
    }
    spin(300);
    EXPECT_EQ(requests(), 2);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(token));
}

#include "PictureCarvingBalanceTest.moc"

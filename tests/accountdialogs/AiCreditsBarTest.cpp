// The AI credit bar against the stand-in's AI relief service: the count, the
// sign-in and buy links, the one repeat after a refused token, balances
// handed over, where its clicks lead, its theme colours and its refreshes,
// which ask nothing once the account or the web client has gone.
#include "AiTestSupport.h"

#include "account/AccountManager.h"
#include "account/dialogs/AiCreditsBar.h"
#include "mainwindow/WebLinks.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "web/NetworkManager.h"
#include "widgets/HbTheme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

class AiCreditsBarTest : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        WebLinks::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        WebLinks::setOpener({});
        AiTest::TearDown();
    }
    static VariantMap balanceReply(double balance, int uid)
    {
        return {{QStringLiteral("type"), QStringLiteral("balance")},
                {QStringLiteral("balance"), balance},
                {QStringLiteral("uid"), uid}};
    }

    QList<QUrl> opened;
};

} // namespace

TEST_F(AiCreditsBarTest, TheDemoAccountsBalanceFromTheService)
{
    AiCreditsBar bar;
    ASSERT_TRUE(waitFor([&] { return bar.label()->text().startsWith(QStringLiteral("Credits = ")); }));
    EXPECT_EQ(bar.label()->text(), QStringLiteral("Credits = %1").arg(GenPatternRoutes::DemoBalance));
    EXPECT_EQ(bar.label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(aiCount(), 1);
    EXPECT_EQ(bar.refreshTimer()->interval(), 300000);
    EXPECT_TRUE(bar.refreshTimer()->isActive());
    // The timer asks again.
    bar.refreshTimer()->setInterval(30);
    ASSERT_TRUE(waitFor([&] { return aiCount() >= 2; }));
}

TEST_F(AiCreditsBarTest, BalancesShowAsCountsOrLinks)
{
    AiCreditsBar bar;
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    spin(100);
    const struct {
        double balance;
        int uid;
        const char* text;
    } counts[] = {{12.5, 7, "Credits = 12.5"}, {12, 7, "Credits = 12"}, {0.04, 7, "Credits = 0"}};
    for (const auto& c : counts) {
        bar.netFinished(endpoint(), balanceReply(c.balance, c.uid));
        EXPECT_EQ(bar.label()->text(), QLatin1String(c.text)) << c.balance;
        EXPECT_EQ(bar.label()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(bar.showsLink());
    }
    bar.netFinished(endpoint(), balanceReply(0, 7));
    EXPECT_TRUE(bar.label()->text().contains(QStringLiteral("'#buy'")));
    EXPECT_TRUE(bar.label()->text().contains(QStringLiteral(">Buy Credits</a>")));
    EXPECT_TRUE(bar.showsLink());
    // Not a balance reply: nothing changes.
    bar.netFinished(endpoint(), {});
    bar.netFinished(endpoint(), {{QStringLiteral("type"), QStringLiteral("image")}});
    EXPECT_TRUE(bar.label()->text().contains(QStringLiteral(">Buy Credits</a>")));
}

TEST_F(AiCreditsBarTest, AnUnknownAccountIsAskedAgainOnceThenOfferedSignIn)
{
    ASSERT_TRUE(scriptAi({replyOf({{"type", "balance"}, {"balance", 0}, {"uid", 0}}),
                          replyOf({{"type", "balance"}, {"balance", 0}, {"uid", 0}})}));
    AiCreditsBar bar;
    ASSERT_TRUE(waitFor([&] { return bar.label()->text().contains(QStringLiteral("#signin")); }));
    spin(150);
    EXPECT_EQ(aiCount(), 2);
    EXPECT_TRUE(bar.label()->text().contains(QStringLiteral(">Sign in</a>")));
    EXPECT_EQ(bar.label()->toolTip(), QStringLiteral("Sign in to your Hobbelstane account"));

    // Somebody else's balance after the sign-in state.
    bar.setBalance(0);
    EXPECT_TRUE(bar.label()->text().contains(QStringLiteral(">Sign in</a>")));
    bar.setBalance(3);
    EXPECT_EQ(bar.label()->text(), QStringLiteral("Credits = 3"));
}

TEST_F(AiCreditsBarTest, ARefusedTokenIsRepeatedExactlyOnce)
{
    ASSERT_TRUE(scriptAi({replyOf({{"error", "Please SIGN IN again"}}), replyOf({{"error", "Please SIGN IN again"}})}));
    AiCreditsBar bar;
    const QString before = bar.label()->text();
    ASSERT_TRUE(waitFor([&] { return aiCount() == 2; }));
    spin(200);
    EXPECT_EQ(aiCount(), 2);
    EXPECT_EQ(bar.label()->text(), before);
}

TEST_F(AiCreditsBarTest, ClicksLeadToTheStoreOrTheSignIn)
{
    AiCreditsBar bar;
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    spin(100);
    VariantMap reply = balanceReply(5, 7);
    reply.insert(QStringLiteral("buy_url"), QStringLiteral("https://pay.example.org/credits"));
    bar.netFinished(endpoint(), reply);

    // A click on the count: always the store's credit page.
    const QPointF inside(4, 4);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, bar.label()->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar.label(), &release);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(AiCreditsBar::creditPage()));
    EXPECT_TRUE(AiCreditsBar::creditPage().endsWith(QStringLiteral("/product/ai-design-credits/")));

    // The buy link: the service's https address; a plain one is not opened.
    reply = balanceReply(0, 7);
    reply.insert(QStringLiteral("buy_url"), QStringLiteral("https://pay.example.org/credits"));
    bar.netFinished(endpoint(), reply);
    QMetaObject::invokeMethod(bar.label(), "linkActivated", Q_ARG(QString, QStringLiteral("#buy")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://pay.example.org/credits")));
    reply.insert(QStringLiteral("buy_url"), QStringLiteral("http://pay.example.org/credits"));
    bar.netFinished(endpoint(), reply);
    bar.openBuyUrl();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QUrl(AiCreditsBar::creditPage()));

    // The sign-in link opens nothing and tells the window; the button asks
    // for a pattern.
    QSignalSpy signIn(&bar, &AiCreditsBar::signInClicked);
    QSignalSpy generate(&bar, &AiCreditsBar::generateClicked);
    QMetaObject::invokeMethod(bar.label(), "linkActivated", Q_ARG(QString, QStringLiteral("#signin")));
    bar.button()->click();
    EXPECT_EQ(signIn.size(), 1);
    EXPECT_EQ(generate.size(), 1);
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(AiCreditsBarTest, ColoursFollowTheTheme)
{
    AiCreditsBar bar;
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    spin(100);
    for (const HbTheme::Mode mode : {HbTheme::Dark, HbTheme::Light}) {
        HbTheme::apply(mode);
        const bool dark = mode == HbTheme::Dark;
        bar.netFinished(endpoint(), balanceReply(4, 7));
        EXPECT_TRUE(bar.label()->styleSheet().contains(dark ? QStringLiteral("#f0f0f0") : QStringLiteral("#000000")));
        EXPECT_EQ(bar.label()->palette().color(QPalette::WindowText), QColor(dark ? "#f0f0f0" : "#000000"));
        bar.netFinished(endpoint(), balanceReply(0, 7));
        EXPECT_TRUE(bar.label()->text().contains(dark ? QStringLiteral("color:#000000") : QStringLiteral("color:#2e8b3d")));
    }
}

namespace {

// What goes away between the bar's queued refresh and the event loop's turn.
struct Gone {
    const char* what;
    void (*destroy)();
};

class AiCreditsBarGone : public AiCreditsBarTest, public ::testing::WithParamInterface<Gone> {};

} // namespace

TEST_P(AiCreditsBarGone, AQueuedRefreshAsksNothing)
{
    // The request token is had again, so that a refresh would ask the
    // account service as well as the AI service.
    AccountManager::getInstance()->forgetAssistantToken();
    const int auths = authCount();
    AiCreditsBar bar;
    GetParam().destroy();
    spin(300);
    EXPECT_EQ(aiCount(), 0);
    EXPECT_EQ(authCount(), auths);
    // Nor does the timer ask later.
    EXPECT_FALSE(bar.refreshTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Rows, AiCreditsBarGone,
                         ::testing::Values(Gone{"Account", &AccountManager::destroyInstance},
                                           Gone{"WebClient", &NetworkManager::shutdown}),
                         [](const ::testing::TestParamInfo<Gone>& info) { return std::string(info.param.what); });

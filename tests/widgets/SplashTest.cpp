/*
 * Drives the splash window through signing in, creating an account, waiting and showing progress.
 * FakeAccount stands in for the account service: the tests set its answers, act on the window's
 * widgets, then read the recorded calls and the page shown. The SplashWindow fixture installs the
 * fake before building the window and removes it after the window is gone. A field's text counts
 * only once it has been committed, which is why tests type through enter(). Progress reaches the
 * window by way of static functions and the Splash::_pInstance pointer, and window placement is
 * checked as plain arithmetic.
 */
#include "widgets/Splash.h"
#include "widgets/AccountSignIn.h"
#include "widgets/SplashStatus.h"

#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records each call as its arguments joined by '|'. The two login functions return an error text,
// where an empty string means success, so a test picks the outcome by setting loginError or
// createError beforehand.
class FakeAccount : public AccountSignIn {
public:
    bool signInNeeded() const override { return needed; }
    bool signedIn() const override { return isSignedIn; }
    QString registerLogin(const QString& email, const QString& password) override
    {
        logins.append(email + QLatin1Char('|') + password);
        return loginError;
    }
    QString createLogin(const QString& name, const QString& email, const QString& password) override
    {
        creations.append(name + QLatin1Char('|') + email + QLatin1Char('|') + password);
        return createError;
    }
    void signInWithGoogle() override { ++google; }

    bool needed = true;
    bool isSignedIn = false;
    QString loginError, createError;
    QStringList logins, creations;
    int google = 0;
};

// QDesktopServices calls its handler by slot name, so this needs Q_OBJECT, and the moc output has
// to be included at the end of the file.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

void enter(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    // Return commits the field. Typing alone leaves the window without a kept value.
    QTest::keyClick(edit, Qt::Key_Return);
}

class SplashWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the window is built, so that the window never runs without an account
        // service.
        AccountSignIn::setInstance(&account);
        splash = std::make_unique<Splash>();
        ASSERT_NE(splash->LoginPushButton, nullptr) << "the form loads from the resources";
    }
    void TearDown() override
    {
        // The window goes first, while the fake account is still installed.
        splash.reset();
        AccountSignIn::setInstance(nullptr);
    }

    // Which of ErrorLabel, CreateAccountLabel, RecoverLabel and LoginErrorLabel show.
    QString labels() const
    {
        QString s;
        for (QLabel* l :
             {splash->ErrorLabel, splash->CreateAccountLabel, splash->RecoverLabel, splash->LoginErrorLabel})
            s += l->isHidden() ? QLatin1Char('-') : QLatin1Char('x');
        return s;
    }

    FakeAccount account;
    std::unique_ptr<Splash> splash;
};

} // namespace

TEST_F(SplashWindow, PagesSetStackAndLabels)
{
    // The strings are compared as prefixes of labels(). Where three characters are given, the
    // state of LoginErrorLabel is left open; "x-x" means error shown, create link hidden, recover
    // link shown.
    const struct {
        Splash::Page page;
        int stack;
        const char* shown; // Error, CreateAccount, Recover, LoginError
    } cases[] = {
        {Splash::LoginPage, 0, "-xx-"},        {Splash::LoginErrorPage, 0, "-xxx"},
        {Splash::CreateAccountPage, 1, "---"}, {Splash::CreateAccountErrorPage, 1, "x-x"},
        {Splash::LoadingPage, 2, "---"},
    };
    for (const auto& c : cases) {
        splash->showPage(c.page);
        EXPECT_EQ(splash->SplashStackedWidget->currentIndex(), c.stack) << c.page;
        EXPECT_TRUE(labels().startsWith(QLatin1String(c.shown))) << c.page << " " << labels().toStdString();
    }
}

TEST_F(SplashWindow, ShowPicksLoginOrLoading)
{
    splash->show();
    EXPECT_EQ(splash->page(), Splash::LoginPage);
    EXPECT_TRUE(splash->isVisible());
    account.needed = false;
    // A second show() asks signInNeeded() again, even though the window is already visible.
    splash->show();
    EXPECT_EQ(splash->page(), Splash::LoadingPage);
}

TEST_F(SplashWindow, GoogleButtonFollowsTheLoginButton)
{
    QPushButton* google = splash->GoogleLoginPushButton;
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(google->text(), "Sign in with Google");
    auto* box = qobject_cast<QBoxLayout*>(splash->LoginPushButton->parentWidget()->layout());
    ASSERT_NE(box, nullptr);
    // Neighbouring positions in the same layout put the Google button directly after the login
    // button.
    EXPECT_EQ(box->indexOf(google), box->indexOf(splash->LoginPushButton) + 1);
    google->click();
    // The loading page appears as soon as the button is clicked, without a result from the
    // service.
    EXPECT_EQ(splash->page(), Splash::LoadingPage);
    EXPECT_EQ(account.google, 1);
}

TEST_F(SplashWindow, PasswordCanBeShownAndHidden)
{
    QLineEdit* pw = splash->LoginPasswordLineEdit;
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The toggle is the field's single action, so first() below can't pick up another one.
    ASSERT_EQ(pw->actions().size(), 1);
    QAction* toggle = pw->actions().first();
    EXPECT_EQ(toggle->toolTip(), "Show password");
    toggle->trigger();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(toggle->toolTip(), "Hide password");
    toggle->trigger();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
}

TEST_F(SplashWindow, LoginWithoutAKeptEmailNeverCallsTheService)
{
    splash->show();
    splash->LoginPushButton->click();
    EXPECT_EQ(splash->page(), Splash::LoginErrorPage);
    // The domain has no dot, so the address isn't accepted and nothing is kept, although the text
    // stays visible in the field.
    enter(splash->LoginEmailLineEdit, QStringLiteral("someone@example"));
    splash->LoginPushButton->click();
    EXPECT_EQ(splash->page(), Splash::LoginErrorPage);
    EXPECT_TRUE(account.logins.isEmpty());
}

TEST_F(SplashWindow, LoginWithAnEmptyPasswordStillAsks)
{
    splash->show();
    enter(splash->LoginEmailLineEdit, QStringLiteral("maker@woodshop.photography"));
    account.loginError = QStringLiteral("Wrong password");
    splash->LoginPushButton->click();
    // The empty part after '|' shows that a missing password is left for the service to refuse,
    // unlike a missing e-mail.
    ASSERT_EQ(account.logins, QStringList{"maker@woodshop.photography|"});
    EXPECT_EQ(splash->page(), Splash::LoginErrorPage);

    enter(splash->LoginPasswordLineEdit, QStringLiteral("s3cret"));
    account.loginError.clear();
    splash->LoginPushButton->click();
    EXPECT_EQ(account.logins.last(), "maker@woodshop.photography|s3cret");
    EXPECT_EQ(splash->page(), Splash::LoadingPage) << "stays while the account manager finishes";

    // Typing in the e-mail field forgets the kept address.
    QTest::keyClick(splash->LoginEmailLineEdit, Qt::Key_A);
    splash->LoginPushButton->click();
    // Still 2: the third click didn't reach the service, although an accepted address had been
    // entered earlier.
    EXPECT_EQ(account.logins.size(), 2);
}

TEST(SplashEmail, AcceptsAnyValidDomain)
{
    // The table needs a dotted domain whose last part has at least two characters, or an address
    // in square brackets. Punycode names with digits and hyphens in the last part must pass too.
    const QRegularExpression re(Splash::emailPattern());
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"a@b.co", true},
        {"maker@woodshop.com", true},
        {"maker@woodshop.photography", true}, // longer than four letters
        {"first.last+tag@mail.example.museum", true},
        {"user@[10.0.0.1]", true},
        {"user@xn--80ak6aa92e.xn--p1ai", true},
        {"user@example", false},
        {"user@example.c", false},
        {"@example.com", false},
        {"user example@mail.com", false},
        {"user@exa mple.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(re.match(QString::fromLatin1(c.address)).hasMatch(), c.valid) << c.address;
}

TEST_F(SplashWindow, CreateAccountThenLogin)
{
    splash->showPage(Splash::CreateAccountPage);
    splash->CreateAccountPushButton->click();
    EXPECT_TRUE(account.creations.isEmpty()) << "nothing until all three are kept";

    enter(splash->NewEmailLineEdit, QStringLiteral("new@woodshop.com"));
    enter(splash->NewNameLineEdit, QStringLiteral("Ada Joiner"));
    enter(splash->NewPasswordLineEdit, QStringLiteral("pw"));
    account.createError = QStringLiteral("taken");
    splash->CreateAccountPushButton->click();
    // Exactly one call, with name before e-mail, although the fields were filled in the other
    // order.
    EXPECT_EQ(account.creations, QStringList{"Ada Joiner|new@woodshop.com|pw"});
    EXPECT_EQ(splash->page(), Splash::CreateAccountErrorPage);
    // A failed creation must not go on to a login attempt.
    EXPECT_TRUE(account.logins.isEmpty());

    account.createError.clear();
    splash->CreateAccountPushButton->click();
    // A successful creation logs in straight away with the same e-mail and password, so the user
    // isn't asked again.
    EXPECT_EQ(account.logins, QStringList{"new@woodshop.com|pw"});
    EXPECT_EQ(splash->page(), Splash::LoadingPage);

    // Emitting the signal stands in for a click on the link inside the label's text.
    emit splash->ErrorLabel->linkActivated(QStringLiteral("login"));
    EXPECT_EQ(splash->page(), Splash::LoginPage);
}

TEST_F(SplashWindow, AccountLinksOpenTheConfiguredPages)
{
    UrlCatcher catcher;
    // Catches https links so that no browser opens. The handler is process-wide and points at a
    // local object, so it has to be unset before the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    emit splash->CreateAccountLabel->linkActivated(QStringLiteral("create"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls.first().toString().contains(QLatin1String("my-account")));
    EXPECT_TRUE(splash->RecoverLabel->text().contains(QLatin1String("lost-password")));
}

TEST_F(SplashWindow, WaitForExit)
{
    account.isSignedIn = true;
    EXPECT_TRUE(splash->waitForExit());

    account.isSignedIn = false;
    // The flag changes from a timer, so waitForExit() must keep the event loop running and look at
    // signedIn() again while it waits.
    QTimer::singleShot(30, [this] { account.isSignedIn = true; });
    EXPECT_TRUE(splash->waitForExit());

    account.isSignedIn = false;
    splash->show();
    splash->showPage(Splash::LoadingPage);
    QTimer::singleShot(30, splash->ClosePushButton, &QPushButton::click);
    QElapsedTimer clock;
    clock.start();
    // The Close button ends the wait with false. The time limit below catches a wait that ends
    // long after the click at 30 ms.
    EXPECT_FALSE(splash->waitForExit());
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(SplashWindow, CheckpointsShowTheirTexts)
{
    splash->showPage(Splash::LoadingPage);
    SplashStatus::updateCheckpoint(SplashScanningPatterns, 40);
    EXPECT_EQ(splash->LoadingLabel->text(), "Scanning patterns...");
    EXPECT_EQ(splash->LoadingProgressBar->value(), 40);
    // A checkpoint without a text of its own falls back to the general "Loading..." message.
    SplashStatus::updateCheckpoint(SplashCheckpointEnum(1), 50);
    EXPECT_EQ(splash->LoadingLabel->text(), "Loading...");
    SplashStatus::updateCheckpoint(SplashLoginError, 0);
    EXPECT_EQ(splash->LoadingLabel->text(), "Login error...");
    // A login error also leaves the loading page, so the user can try again.
    EXPECT_EQ(splash->page(), Splash::LoginPage);
}

TEST(SplashStatus, NothingWithoutAWindow)
{
    ASSERT_EQ(Splash::_pInstance, nullptr);
    // Progress may be reported while no window exists, and the call must then do nothing. The
    // constructor sets _pInstance and the destructor clears it, as the block below checks.
    SplashStatus::updateCheckpoint(SplashConvertingPatterns, 5);
    {
        Splash splash;
        EXPECT_EQ(Splash::_pInstance, &splash);
    }
    EXPECT_EQ(Splash::_pInstance, nullptr);
    SplashStatus::updateCheckpoint(SplashLoginError, 0);
}

TEST(SplashPlacement, CentredOrInTheLeftHalfOfWideScreens)
{
    const QSize size(640, 480);
    // A 3840x1080 screen is treated as two 1920 halves and the window is centred in the left one,
    // at (640, 300). The 2560x1440 screen below is used whole, giving (960, 480).
    EXPECT_EQ(Splash::centredPosition(QRect(0, 0, 3840, 1080), size),
              QPoint((1920 - 640) / 2, (1080 - 480) / 2));
    EXPECT_EQ(Splash::centredPosition(QRect(0, 0, 2560, 1440), size),
              QPoint((2560 - 640) / 2, (1440 - 480) / 2));
    // The screen's own origin is added, giving (740, 350); without it the window would be
    // misplaced on a screen that doesn't start at (0, 0).
    EXPECT_EQ(Splash::centredPosition(QRect(100, 50, 1920, 1080), size), QPoint(100 + 640, 50 + 300));
}

#include "SplashTest.moc"

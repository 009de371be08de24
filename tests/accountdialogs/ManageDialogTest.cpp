#include "account/dialogs/ManageDialog.h"

#include "AccountStandIn.h"

#include "../link/CardVolumeWorld.h"
#include "WebServiceProcess.h"
#include "account/AccountDialogOpener.h"
#include "account/AccountManager.h"
#include "account/CredentialStore.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/FirstLoginAssistant.h"
#include "core/TykSettings.h"
#include "link/dialogs/FileDialog.h"
#include "mainwindow/WebLinks.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "LogCapture.h"
#include "widgets/PopupMessage.h"
#include "widgets/StatusButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

class ManageDialogTest : public AccountStandInTest {
protected:
    void SetUp() override
    {
        AccountStandInTest::SetUp();
        // Returning true reports the address as opened. The function holds a pointer to this
        // fixture, so it must not stay installed after the test.
        WebLinks::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // Drops the function that points to this fixture before the fixture goes away.
        WebLinks::setOpener({});
        AccountStandInTest::TearDown();
    }
    // Counts run from the start of the service, so tests compare them with a value taken just
    // before the step they check.
    int balanceCount() { return service.count(QStringLiteral("/genpattern_stl.php")); }
    int authCount() { return service.count(QStringLiteral("/api.php/auth")); }

    // Keeps the event loop running until the condition holds, so timers and replies get through.
    // Returns false on time-out, which the caller has to check.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    // The condition never holds, so this runs the event loop for the full time. It gives an
    // unwanted request or step the chance to show itself before a test claims that nothing
    // happened.
    static void spin(int ms)
    {
        waitFor([] { return false; }, ms);
    }
    // Types into a shown field as a user would.
    static void type(QLineEdit* field, const QString& text)
    {
        // Taking the focus also makes the field left behind finish its editing. The key presses
        // count as user edits, whereas setText() does not emit textEdited.
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // A balloon belongs to the widget it points at, so the search covers all widgets of the
    // application and keeps the visible balloons.
    static QList<PopupMessage*> balloons()
    {
        QList<PopupMessage*> found;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* balloon = qobject_cast<PopupMessage*>(widget); balloon && balloon->isVisible())
                found << balloon;
        return found;
    }

    // Addresses in the order they were asked for, so last() is the newest.
    QList<QUrl> opened;
};

TEST_F(ManageDialogTest, OpensOnTheSignInFormWithTheSignedOutTabsDisabled)
{
    ManageDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage Account"));
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::AccountIndex));
    EXPECT_EQ(dialog.accountStackedWidget->currentWidget(), dialog.accountLoginSWidget);
    EXPECT_TRUE(dialog.accountInfoButton->isChecked());
    EXPECT_FALSE(dialog.purchasesButton->isEnabled());
    EXPECT_FALSE(dialog.storageButton->isEnabled());
    EXPECT_TRUE(dialog.aboutButton->isEnabled());
    // The dialog is not shown in this test, and isVisible() would be false for every child.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(dialog.downloadsButton->isHidden());
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    EXPECT_EQ(dialog.versionLineEdit->text(), QStringLiteral("6.000"));
    EXPECT_EQ(dialog.buildLineEdit->text(), QStringLiteral("55"));
    ASSERT_NE(dialog.storageBrowser(), nullptr);
    EXPECT_TRUE(dialog.storageWidget->isAncestorOf(dialog.storageBrowser()));

    dialog.setStartPage(ManageDialog::PurchasesPage);
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::AccountIndex))
        << "a disabled purchases button ignores the click";
}

TEST_F(ManageDialogTest, StartPagesAsATable)
{
    struct Case {
        int page;
        int accountForm; // -1: unchanged from the new-customer form set before
        const char* label;
    };
    const Case cases[] = {{ManageDialog::DefaultPage, 0, "default"},
                          {ManageDialog::LoginPage, 0, "login"},
                          {ManageDialog::RegisterPage, 1, "register"},
                          {5, 1, "5 changes nothing"}};
    for (const Case& row : cases) {
        ManageDialog dialog;
        // Starts from the new-customer form and the About page, so a change of form can be told
        // from no change: the login page takes the form from 1 to 0, while 5 leaves it at 1.
        dialog.accountStackedWidget->setCurrentIndex(1);
        dialog.aboutButton->click();
        // The cast lets 5, a number without a start page, reach the switch: neither the form nor
        // the checked button may change.
        dialog.setStartPage(ManageDialog::StartPage(row.page));
        EXPECT_EQ(dialog.accountStackedWidget->currentIndex(), row.accountForm) << row.label;
        // Checking the account button is no click: the page shown stays.
        EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::AboutIndex)) << row.label;
        EXPECT_EQ(dialog.accountInfoButton->isChecked(), row.page != 5) << row.label;
    }
}

TEST_F(ManageDialogTest, CtrlUShowsTheUpdatesPageAndKeepsTheCheckedButton)
{
    ManageDialog dialog;
    dialog.show();
    // Qt matches shortcuts in the active window, so without this and the wait below Ctrl+U could
    // go unnoticed.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.aboutButton->click();
    QTest::keyClick(&dialog, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::UpdatesIndex));
    EXPECT_TRUE(dialog.aboutButton->isChecked());
    EXPECT_TRUE(dialog.channelLineEdit->isHidden());
    // About is still checked although the updates page shows, so this click changes no check
    // state. It must switch the page all the same, which a reaction to the toggling alone would
    // miss.
    dialog.aboutButton->click();
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::AboutIndex));
}

TEST_F(ManageDialogTest, EachPurchasesClickAsksTheBalanceOnce)
{
    // Signed in before the dialog is built, because the purchases and storage buttons are expected
    // to be enabled from the start.
    signIn();
    AccountManager::getInstance()->assistantToken();
    ManageDialog dialog;
    ASSERT_TRUE(dialog.purchasesButton->isEnabled());
    ASSERT_TRUE(dialog.storageButton->isEnabled());
    // Taken after the dialog is made, so requests sent up to here are not blamed on the clicks
    // that follow.
    const int before = balanceCount();
    dialog.aboutButton->click();
    dialog.storageButton->click();
    dialog.accountInfoButton->click();
    // The other three pages must not ask for the balance; the wait lets a stray request arrive
    // before the count is compared.
    spin(200);
    EXPECT_EQ(balanceCount(), before);
    dialog.purchasesButton->click();
    ASSERT_TRUE(waitFor([&] { return balanceCount() == before + 1; }));
    // The button is already checked, yet the second click must ask again, so the request hangs on
    // the click and not on a change of page.
    dialog.purchasesButton->click();
    ASSERT_TRUE(waitFor([&] { return balanceCount() == before + 2; }));
    // The demo account's credits arrive.
    ASSERT_TRUE(
        waitFor([&] { return dialog.creditsLabel()->text() != QStringLiteral("AI Credits: \u2014"); }));
    // The dash stood for an unknown balance until the reply came in; 40 is what the service gives
    // the demo account.
    EXPECT_EQ(dialog.creditsLabel()->text(), QStringLiteral("AI Credits: 40"));
}

TEST_F(ManageDialogTest, SignedInTheAccountPageShowsTheAccountAndSignsOut)
{
    signIn();
    AccountManager::getInstance()->assistantToken();
    ManageDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(dialog.signedInPage()->isVisible());
    EXPECT_FALSE(dialog.accountLoginSWidget->isVisible()) << "no sign-in form while signed in";
    EXPECT_EQ(dialog.accountNameLabel()->text(), IdentityRoutes::DemoName);
    EXPECT_EQ(dialog.accountEmailLabel()->text(), IdentityRoutes::DemoEmail);
    // The credits come with a reply from the service, so the label is awaited, whereas name and
    // e-mail were there at once. This label holds the bare number, without the "AI Credits:" of
    // the purchases page.
    dialog.refresh();
    ASSERT_TRUE(waitFor([&] { return dialog.accountCreditsLabel()->text() == QStringLiteral("40"); }))
        << qPrintable(dialog.accountCreditsLabel()->text());

    // Signing out works on the open dialog: the form comes back with the e-mail kept and the
    // password empty, and the two signed-in pages are closed off again.
    QTest::mouseClick(dialog.signOutButton(), Qt::LeftButton);
    EXPECT_FALSE(AccountManager::getInstance()->isSignedIn());
    EXPECT_TRUE(dialog.accountLoginSWidget->isVisible());
    EXPECT_FALSE(dialog.signedInPage()->isVisible());
    EXPECT_EQ(dialog.loginEmailLineEdit->text(), IdentityRoutes::DemoEmail);
    EXPECT_TRUE(dialog.loginPasswordLineEdit->text().isEmpty());
    EXPECT_FALSE(dialog.purchasesButton->isEnabled());
    EXPECT_FALSE(dialog.storageButton->isEnabled());

    // Signed out for good: the next start has no token to sign in with.
    AccountManager::destroyInstance();
    // Destroying the shared manager stands for a restart: the new one knows just what was stored.
    // With no token it must give up before asking the service, hence the unchanged count.
    const int before = authCount();
    EXPECT_FALSE(AccountManager::getInstance()->signInWithStored());
    EXPECT_EQ(authCount(), before);
    ManageDialog next;
    EXPECT_EQ(next.accountStackedWidget->currentWidget(), next.accountLoginSWidget);
}

TEST_F(ManageDialogTest, TheStartScreenBoxWritesTheSettingAtOnce)
{
    ManageDialog dialog;
    EXPECT_TRUE(dialog.startScreenBox()->isChecked());
    dialog.startScreenBox()->setChecked(false);
    // The default passed is the opposite of the expected value, here and below, so a setting that
    // was never written fails the check.
    EXPECT_FALSE(TykSettings().value(QStringLiteral("/startwizard/startup"), true).toBool());
    // Even after the dialog is rejected the box still writes, so the setting does not wait for the
    // dialog to be accepted.
    dialog.reject();
    dialog.startScreenBox()->setChecked(true);
    EXPECT_TRUE(TykSettings().value(QStringLiteral("/startwizard/startup"), false).toBool());
}

TEST_F(ManageDialogTest, AStoredLoginFillsTheEmailOnlyNeverAPassword)
{
    // Stored before the dialog is constructed, since the field is expected to be filled without
    // any further call.
    TykSettings().setValue(QLatin1String(AccountManager::EmailKey), IdentityRoutes::DemoEmail);
    ManageDialog dialog;
    EXPECT_EQ(dialog.loginEmailLineEdit->text(), IdentityRoutes::DemoEmail);
    EXPECT_TRUE(dialog.loginPasswordLineEdit->text().isEmpty());
    EXPECT_TRUE(dialog.confirmed());
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    // Typing the password enables Login, since the e-mail counts as confirmed.
    dialog.show();
    type(dialog.loginPasswordLineEdit, QStringLiteral("x"));
    EXPECT_TRUE(dialog.loginButton->isEnabled());
}

TEST_F(ManageDialogTest, ValidatorsAsATable)
{
    ManageDialog dialog;
    struct Case {
        QLineEdit* field;
        const char* text;
        QValidator::State state;
    };
    // Each row gives a field, a text and the expected verdict. The e-mail rows differ in the
    // ending: "org" is accepted, the five letters of "abcde" are not. The city takes a space but
    // neither a digit nor an underscore.
    const Case cases[] = {
        {dialog.addressLineEdit, "a", QValidator::Intermediate},
        {dialog.addressLineEdit, "1 Oa", QValidator::Acceptable},
        {dialog.cityLineEdit, "Montreal", QValidator::Acceptable},
        {dialog.cityLineEdit, "New York", QValidator::Acceptable},
        {dialog.cityLineEdit, "York1", QValidator::Invalid},
        {dialog.cityLineEdit, "New_York", QValidator::Invalid},
        {dialog.zipLineEdit, "12345", QValidator::Acceptable},
        {dialog.zipLineEdit, "12345-6789", QValidator::Acceptable},
        {dialog.zipLineEdit, "K1A 0B1", QValidator::Acceptable},
        {dialog.emailLineEdit, "carver@example.org", QValidator::Acceptable},
        {dialog.emailLineEdit, "carver@example.abcde", QValidator::Intermediate},
        {dialog.loginEmailLineEdit, "carver@example.abcde", QValidator::Intermediate},
        {dialog.firstNameLineEdit, "", QValidator::Intermediate},
        {dialog.countryLineEdit, "CA", QValidator::Acceptable},
    };
    for (const Case& row : cases) {
        ASSERT_NE(row.field->validator(), nullptr) << row.text;
        // validate() takes text and cursor position by reference and may change them, so both need
        // variables of their own for each row.
        QString text = QString::fromLatin1(row.text);
        int at = 0;
        const QValidator::State state = row.field->validator()->validate(text, at);
        // Acceptable and Invalid are checked exactly. A row marked Intermediate asks just that the
        // text is not accepted, so either of the other two verdicts passes.
        if (row.state == QValidator::Acceptable)
            EXPECT_EQ(state, QValidator::Acceptable) << row.text;
        else
            EXPECT_NE(state, QValidator::Acceptable) << row.text;
        if (row.state == QValidator::Invalid) {
            EXPECT_EQ(state, QValidator::Invalid) << row.text;
        }
    }
    // The password field has no validator, so no character is refused while typing.
    EXPECT_EQ(dialog.passwordLineEdit->validator(), nullptr);
}

TEST_F(ManageDialogTest, EachEyeUnmasksItsOwnFieldOnly)
{
    ManageDialog dialog;
    QLineEdit* fields[] = {dialog.loginPasswordLineEdit, dialog.passwordLineEdit, dialog.verifyLineEdit};
    for (QLineEdit* field : fields) {
        ASSERT_NE(dialog.showPasswordAction(field), nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    }
    // One eye is triggered and the other two fields are checked to stay masked. The second trigger
    // further down masks the field again, so the action works as a toggle.
    dialog.showPasswordAction(dialog.verifyLineEdit)->trigger();
    EXPECT_EQ(dialog.verifyLineEdit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.showPasswordAction(dialog.verifyLineEdit)->toolTip(), QStringLiteral("Hide password"));
    EXPECT_EQ(dialog.loginPasswordLineEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.passwordLineEdit->echoMode(), QLineEdit::Password);
    dialog.showPasswordAction(dialog.verifyLineEdit)->trigger();
    EXPECT_EQ(dialog.verifyLineEdit->echoMode(), QLineEdit::Password);
}

TEST_F(ManageDialogTest, AHintBalloonMovesOnAfterItsTimeOut)
{
    ManageDialog dialog;
    dialog.show();
    // Declared after the dialog, so the hints are destroyed first and do not outlive the three
    // widgets they point at.
    FirstLoginAssistant hints(dialog.loginEmailLineEdit, dialog.loginPasswordLineEdit, dialog.loginButton);
    hints.show(0);
    ASSERT_NE(hints.balloon(), nullptr);
    EXPECT_EQ(hints.balloon()->label()->text().contains(QStringLiteral("Register an account here")), true);
    // Still on step 0 after 4.5 seconds and on step 1 within 3 seconds more, so the time-out has
    // to lie between about 4.5 and 7.5 seconds.
    spin(4500);
    EXPECT_EQ(hints.step(), 0);
    ASSERT_TRUE(waitFor([&] { return hints.step() == 1; }, 3000));
    ASSERT_NE(hints.balloon(), nullptr);
    EXPECT_EQ(hints.balloon()->position(), PopupMessage::Above);
}

TEST_F(ManageDialogTest, TypingTheEmailDisablesLoginAndFinishingAnAcceptableOneEnablesIt)
{
    // With a stored e-mail the dialog starts with the address confirmed, so one typed password
    // character is enough to enable Login.
    TykSettings().setValue(QLatin1String(AccountManager::EmailKey), IdentityRoutes::DemoEmail);
    ManageDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    type(dialog.loginPasswordLineEdit, QStringLiteral("a"));
    ASSERT_TRUE(dialog.loginButton->isEnabled());
    // Any typing in the e-mail field takes the confirmation back, even though the address was
    // accepted before.
    type(dialog.loginEmailLineEdit, QStringLiteral("x"));
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    // Not an address: Return does not end editing.
    dialog.loginEmailLineEdit->setText(QStringLiteral("carver@"));
    // QLineEdit emits editingFinished on Return just when its validator accepts the text, and
    // "carver@" is incomplete, so the address stays unconfirmed.
    QTest::keyClick(dialog.loginEmailLineEdit, Qt::Key_Return);
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    // The password never disables Login, and cannot enable it before the
    // e-mail is confirmed.
    type(dialog.loginPasswordLineEdit, QStringLiteral("b"));
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    const int before = authCount();
    QTest::keyClick(dialog.loginPasswordLineEdit, Qt::Key_Return);
    EXPECT_EQ(authCount(), before) << "Return with Login disabled does nothing";
    dialog.loginEmailLineEdit->setText(QStringLiteral("carver@example.org"));
    // The field must have the focus before it can lose it. Leaving it with an acceptable address
    // ends editing, which confirms the address and enables Login.
    dialog.loginEmailLineEdit->setFocus();
    dialog.loginPasswordLineEdit->setFocus(); // leaving the field ends editing
    EXPECT_TRUE(dialog.loginButton->isEnabled());
    type(dialog.loginPasswordLineEdit, QStringLiteral("c"));
    EXPECT_TRUE(dialog.loginButton->isEnabled());
}

TEST_F(ManageDialogTest, TheFirstReturnEnablesTheSecondSignsIn)
{
    // Starts capturing before the sign-in, so the lines written during it are among those searched
    // at the end.
    LogCapture log;
    ManageDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The password goes in first and the e-mail last, which leaves the address unconfirmed and
    // Login disabled when the first Return is pressed.
    type(dialog.loginPasswordLineEdit, AccountRoutes::DemoPassword);
    type(dialog.loginEmailLineEdit, IdentityRoutes::DemoEmail);
    const int before = authCount();
    QTest::keyClick(dialog.loginEmailLineEdit, Qt::Key_Return);
    EXPECT_TRUE(dialog.loginButton->isEnabled());
    // The first Return just confirms the address and enables Login; it must not send the password
    // yet.
    EXPECT_EQ(authCount(), before);
    QTest::keyClick(dialog.loginEmailLineEdit, Qt::Key_Return);
    // The count and the status text are checked without waiting, so the sign-in has to be finished
    // when the key press returns. More than one request is allowed.
    EXPECT_GT(authCount(), before);
    EXPECT_EQ(dialog.statusLabel->text(), QStringLiteral("Logged in!"));
    // Signed in, the page shows the account instead of the form.
    EXPECT_TRUE(dialog.signedInPage()->isVisible());
    EXPECT_EQ(dialog.accountEmailLabel()->text(), IdentityRoutes::DemoEmail);
    EXPECT_TRUE(dialog.purchasesButton->isEnabled());
    // Several balloons may be open, so each is tested for parent, text and side together; one that
    // meets all three is enough.
    bool beside = false;
    for (PopupMessage* balloon : balloons())
        beside = beside || (balloon->parentWidget() == dialog.doneButton &&
                            balloon->label()->text().contains(QStringLiteral("start designing")) &&
                            balloon->position() == PopupMessage::Left);
    EXPECT_TRUE(beside) << "the balloon beside Done";
    // No password is kept anywhere.
    EXPECT_EQ(AccountManager::getInstance()->getLogin().value(1), QString());
    TykSettings settings;
    // Goes through every stored key rather than one known name, so a password saved under a new
    // key is caught too.
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(settings.value(key).toString().contains(AccountRoutes::DemoPassword)) << qPrintable(key);
    const QString token = AccountManager::getInstance()->assistantToken();
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(AccountRoutes::DemoPassword)) << qPrintable(line);
        // contains() is true for an empty string, so without the check for an empty token every
        // log line would fail.
        EXPECT_FALSE(!token.isEmpty() && line.contains(token)) << qPrintable(line);
    }
}

TEST_F(ManageDialogTest, AWrongPasswordShowsUnauthorizedWithLoginEnabled)
{
    ManageDialog dialog;
    dialog.show();
    dialog.loginEmailLineEdit->setText(IdentityRoutes::DemoEmail);
    dialog.loginPasswordLineEdit->setText(QStringLiteral("not-the-password"));
    // setText() counts as no typing and the address was not confirmed, so the button is enabled by
    // hand to reach the refusal itself.
    dialog.loginButton->setEnabled(true);
    dialog.loginButton->click();
    EXPECT_EQ(dialog.statusLabel->text(), QStringLiteral("Unauthorized. Retry login."));
    // Login stays usable after the refusal, so the user can correct the password and try again at
    // once.
    EXPECT_TRUE(dialog.loginButton->isEnabled());
    EXPECT_FALSE(dialog.purchasesButton->isEnabled());
}

TEST_F(ManageDialogTest, GoogleSignInDisablesBothButtons)
{
    struct Recorder : QObject {
        using QObject::QObject;
    } browser;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "deleteLater");
    ManageDialog dialog;
    dialog.show();
    // Login is enabled first, so that finding it disabled after the click shows the effect of the
    // Google sign-in and not the starting state.
    dialog.loginButton->setEnabled(true);
    dialog.googleButton()->click();
    EXPECT_FALSE(dialog.googleButton()->isEnabled());
    EXPECT_FALSE(dialog.loginButton->isEnabled());
    // Just the presence of a message is checked, so its wording may change freely.
    EXPECT_FALSE(dialog.statusLabel->text().isEmpty());
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(ManageDialogTest, ReadCurrentLogShowsALineWrittenJustBefore)
{
    const QString path = TykSettings::libraryDir() + QStringLiteral("/hblog.txt");
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("manage-dialog test line 7731\n");
    // The file stays open here, so the line has to leave QFile's buffer before the dialog reads
    // the same path.
    log.flush();
    ManageDialog dialog;
    QString shown;
    QString title;
    // Armed before the click, because the click opens a modal reader and returns once that is
    // closed. The timer fires inside the reader's event loop, while the captured strings still
    // exist.
    QTimer::singleShot(100, [&] {
        QWidget* reader = QApplication::activeModalWidget();
        if (!reader)
            return;
        title = reader->windowTitle();
        // QPlainTextEdit is not derived from QTextEdit, so both kinds are searched and the test
        // does not depend on which of them the reader uses.
        for (auto* browser : reader->findChildren<QTextEdit*>())
            shown += browser->toPlainText();
        for (auto* browser : reader->findChildren<QPlainTextEdit*>())
            shown += browser->toPlainText();
        // Ends the modal loop; without it the click further down would not return.
        reader->close();
    });
    dialog.readLogButton->click();
    EXPECT_EQ(title, QStringLiteral("Current Log"));
    EXPECT_TRUE(shown.contains(QStringLiteral("manage-dialog test line 7731")));
}

TEST_F(ManageDialogTest, CreditRowAsATable)
{
    struct Case {
        VariantMap reply;
        const char* credits;
        const char* account; // null: the account line hidden
        const char* label;
    };
    // The spaces around the address are deliberate: the account line must show it trimmed.
    const QString email = QStringLiteral("  demo@hobbelstane.test ");
    // A reply counts as a balance when it has a balance, even without a type. The account line
    // depends on the uid: none hides it, 0 reads "not signed in", and 42 gives the e-mail from the
    // login field followed by "(#42)". A null balance shows the dash like a missing one.
    const Case cases[] = {
        {{{"type", "balance"}, {"balance", 12}}, "AI Credits: 12", nullptr, "12"},
        {{{"type", "balance"}, {"balance", 7.5}, {"uid", 0}},
         "AI Credits: 7.5",
         "AI account: not signed in",
         "7.5"},
        {{{"balance", 0}, {"uid", 42}},
         "AI Credits: 0",
         "AI account: demo@hobbelstane.test (#42)",
         "no type"},
        {{{"type", "balance"}}, "AI Credits: \u2014", nullptr, "no balance"},
        {{{"type", "balance"}, {"balance", QVariant::fromValue(nullptr)}},
         "AI Credits: \u2014",
         nullptr,
         "null"},
    };
    for (const Case& row : cases) {
        // A new dialog for each row, so no credits or account line from the row before can pass
        // for a result.
        ManageDialog dialog;
        dialog.loginEmailLineEdit->setText(email);
        dialog.netFinished(QUrl(), row.reply);
        EXPECT_EQ(dialog.creditsLabel()->text(), QString::fromUtf8(row.credits)) << row.label;
        // isHidden() is used because the dialog is never shown here.
        EXPECT_EQ(!dialog.accountLabel()->isHidden(), row.account != nullptr) << row.label;
        if (row.account) {
            EXPECT_EQ(dialog.accountLabel()->text(), QString::fromUtf8(row.account)) << row.label;
        }
    }
    // Not a balance reply: nothing changes.
    ManageDialog dialog;
    dialog.netFinished(QUrl(), {{QStringLiteral("type"), QStringLiteral("image")}});
    EXPECT_EQ(dialog.creditsLabel()->text(), QStringLiteral("AI Credits: \u2014"));
}

TEST_F(ManageDialogTest, ASignInRefusalRepeatsOnceASecondChangesNothing)
{
    signIn();
    ManageDialog dialog;
    const int before = balanceCount();
    // The refusal is sent with status 200, so the dialog has to recognise it by the error text in
    // the body.
    const QJsonObject refusal{{QStringLiteral("error"), QStringLiteral("Please Sign In")}};
    // The repeat is refused again.
    ASSERT_TRUE(
        service.script(QStringLiteral("/genpattern_stl.php"),
                       {QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("body"), refusal}}}));
    // The first refusal is handed over directly, and the dialog answers it with one request. That
    // request gets the scripted refusal, which must end the matter; repeating again would loop for
    // as long as the service refuses.
    dialog.netFinished(QUrl(), refusal.toVariantMap());
    ASSERT_TRUE(waitFor([&] { return balanceCount() == before + 1; }));
    // Leaves time for an unwanted second repeat, since the wait above ends as soon as the first
    // one is counted.
    spin(400);
    EXPECT_EQ(balanceCount(), before + 1) << "a second refusal sends nothing";
    EXPECT_EQ(dialog.creditsLabel()->text(), QStringLiteral("AI Credits: \u2014"));
}

TEST_F(ManageDialogTest, TheBuyButtonOpensOnlyAnHttpsAddress)
{
    ManageDialog dialog;
    // An address that is not https is passed over, so the button falls back to the product page.
    dialog.netFinished(
        QUrl(), {{QStringLiteral("balance"), 1}, {QStringLiteral("buy_url"), QStringLiteral("file:///x")}});
    dialog.buyButton()->click();
    // Stops the test here if nothing was opened, because last() must not be called on an empty
    // list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.last().toString().endsWith(QStringLiteral("/product/ai-design-credits/")));
    dialog.netFinished(QUrl(), {{QStringLiteral("balance"), 1},
                                {QStringLiteral("buy_url"), QStringLiteral("https://pay.example.org/c")}});
    // The second reply reaches the same dialog, so the button has to use the newest address and
    // not the one from its first click.
    dialog.buyButton()->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://pay.example.org/c")));
}

TEST_F(ManageDialogTest, RegisterChecksTheFieldsAndMakesTheAccount)
{
    ManageDialog dialog;
    dialog.setStartPage(ManageDialog::RegisterPage);
    // With the form still empty the click reports the fields to check.
    dialog.registerButton->click();
    EXPECT_TRUE(dialog.registerTextBrowser->toPlainText().startsWith(QStringLiteral("Please check")));
    dialog.firstNameLineEdit->setText(QStringLiteral("Ada"));
    dialog.lastNameLineEdit->setText(QStringLiteral("Wood"));
    dialog.addressLineEdit->setText(QStringLiteral("1 Oak Lane"));
    dialog.countryLineEdit->setText(QStringLiteral("US"));
    dialog.cityLineEdit->setText(QStringLiteral("Boston"));
    dialog.stateLineEdit->setText(QStringLiteral("MA"));
    dialog.emailLineEdit->setText(QStringLiteral("ada@example.org"));
    dialog.zipLineEdit->setText(QStringLiteral("02110"));
    dialog.phoneLineEdit->setText(QStringLiteral("617 555 0100"));
    dialog.passwordLineEdit->setText(QStringLiteral("sawdust-42"));
    // Differs from the password in its last digit. The other fields are filled with acceptable
    // values, so the comparison of the two passwords is what has to stop the registration.
    dialog.verifyLineEdit->setText(QStringLiteral("sawdust-43"));
    const int accounts = service.count(QStringLiteral("/api.php/account"));
    dialog.registerButton->click();
    EXPECT_EQ(dialog.registerTextBrowser->toPlainText(), QStringLiteral("The two passwords differ."));
    // The mismatch is found in the dialog itself, before any request goes out.
    EXPECT_EQ(service.count(QStringLiteral("/api.php/account")), accounts);
    dialog.verifyLineEdit->setText(QStringLiteral("sawdust-42"));
    dialog.registerButton->click();
    // Correcting that one field is enough: the other entries are still there, and one click sends
    // one request.
    EXPECT_EQ(service.count(QStringLiteral("/api.php/account")), accounts + 1);
    EXPECT_TRUE(dialog.registerTextBrowser->toPlainText().contains(QStringLiteral("account is made")))
        << qPrintable(dialog.registerTextBrowser->toPlainText());
    // The new account signs in.
    EXPECT_EQ(AccountManager::getInstance()->registerLogin(QStringLiteral("ada@example.org"),
                                                           QStringLiteral("sawdust-42")),
              QString());
}

} // namespace

namespace {

// What the application installs, seen from the test: the dialog on its
// sign-in page, run with firstLogin.
struct SignInOpener : AccountDialogOpener {
    // A guarded pointer, which turns null if the parent is destroyed, so the comparison in the
    // test never uses a stale address.
    QPointer<QWidget> parentSeen;
    // The -1 means not seen. It stays if the timer below never runs, and then the checks in the
    // test fail.
    int accountForm = -1;
    int page = -1;
    int hintStep = -1;
    int opened = 0;
    bool openSignIn(QWidget* parent) override
    {
        ++opened;
        parentSeen = parent;
        ManageDialog dialog(parent);
        dialog.setStartPage(ManageDialog::LoginPage);
        // The hints start half a second in, for a user with no stored e-mail.
        QTimer::singleShot(900, &dialog, [&] {
            // Runs inside the event loop of firstLogin(), so the values describe the dialog while
            // it is open.
            page = dialog.stackedWidget->currentIndex();
            accountForm = dialog.accountStackedWidget->currentIndex();
            // hints() is null while no hint has been started, and that is recorded as -1 to keep
            // it apart from step 0.
            hintStep = dialog.hints() ? dialog.hints()->step() : -1;
            // Closes the dialog so that firstLogin() returns; otherwise the test would hang there.
            dialog.reject();
        });
        // Blocks until the timer rejects the dialog, so the timer has to be set before this call.
        return dialog.firstLogin();
    }
};

TEST_F(ManageDialogTest, InetLoginOpensTheSignInPageThroughTheInstalledOpener)
{
    SignInOpener opener;
    // The opener lives on the test's stack, so it is taken out again right after use, before it
    // goes out of scope.
    AccountDialogOpener::setInstance(&opener);
    QMainWindow window;
    // Owned by the window. It has to exist before the entry is added, since the manager is given
    // the window and not the button.
    auto* button = new StatusButton(&window);
    AccountManager* account = AccountManager::getInstance();
    account->setDialogParent(&window);
    account->addStatusEntry();
    // The second call is on purpose: adding the entry again must not give the menu a second Login.
    account->addStatusEntry();
    int entries = 0;
    for (QAction* action : button->menu()->actions())
        entries += action->text() == QStringLiteral("Login");
    EXPECT_EQ(entries, 1) << "the status button offers Login once";

    // Returns after the sign-in dialog has closed, so the recorded values can be read straight
    // away.
    account->loginAction()->trigger();
    AccountDialogOpener::setInstance(nullptr);
    EXPECT_EQ(opener.opened, 1);
    EXPECT_EQ(opener.parentSeen, &window);
    EXPECT_EQ(opener.page, int(ManageDialog::AccountIndex));
    EXPECT_EQ(opener.accountForm, 0);
    EXPECT_EQ(opener.hintStep, 0) << "the first hint shows";

    // Without an opener nothing opens.
    account->inetLogin();
    // The count still being 1 shows that the call neither reached the removed opener nor crashed
    // without one.
    EXPECT_EQ(opener.opened, 1);
}

} // namespace

namespace {

TEST_F(ManageDialogTest, TheStoragePageBrowsesTheCard)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString volume = world.folder(QStringLiteral("media/CARD"));
    // One line in the form of the system's mount table: device, mount folder, file system. The
    // folder belongs to the test's world, so no real card is needed.
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(volume)});
    // This state is shared by the whole process, so it is cleared before the test, to start
    // without leftovers, and again at the end for the tests that follow.
    FileDialog::clearProcessState();
    signIn();
    // Made after the disk, the mount and the sign-in, so that the storage button is enabled and
    // the card is there at the first poll.
    ManageDialog dialog;
    dialog.show();
    dialog.storageButton->click();
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), int(ManageDialog::StorageIndex));
    // Looked up by object name, so renaming the box in the file dialog breaks this test.
    auto* devices = dialog.storageBrowser()->findChild<QComboBox*>(QStringLiteral("deviceComboBox"));
    ASSERT_NE(devices, nullptr);
    // The page polls the volumes while it is shown.
    EXPECT_TRUE(waitFor([&] { return devices->findText(volume) >= 0; }, 5000));
    FileDialog::clearProcessState();
}

} // namespace

namespace {

TEST_F(ManageDialogTest, RecoverPasswordOpensTheConfiguredPage)
{
    // Set before the dialog is made, because the address is already expected in the label's text.
    TykSettings().setValue(QStringLiteral("account/lostPasswordUrl"),
                           QStringLiteral("https://example.org/lost/"));
    ManageDialog dialog;
    EXPECT_TRUE(dialog.loginRecoverLabel->text().contains(QStringLiteral("https://example.org/lost/")));
    // The signal is sent by hand, since finding the link's position inside the rich text would
    // depend on the font.
    emit dialog.loginRecoverLabel->linkActivated(QStringLiteral("https://example.org/lost/"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.org/lost/")));

    // With the setting gone a new dialog must fall back to the default address; the first one was
    // built with the configured page.
    TykSettings().remove(QStringLiteral("account/lostPasswordUrl"));
    ManageDialog plain;
    EXPECT_TRUE(plain.loginRecoverLabel->text().contains(QStringLiteral("/my-account/lost-password/")));
}

} // namespace

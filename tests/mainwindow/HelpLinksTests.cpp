// The Help menu's web pages, the browser failure message, the About box and
// the account dialog's provider; no browser is started.
#include "MainFormFixture.h"
#include "mainwindow/HelpController.h"
#include "ScriptedPrompts.h"

#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/WebLinks.h"
#include "widgets/Help.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QUrl>

namespace {

// Records the addresses in place of the desktop's browser.
struct RecordingBrowser {
    explicit RecordingBrowser(bool succeeds = true)
    {
        // The opener keeps a pointer to this object, so it may not stay installed after the object
        // is gone; the destructor puts an empty one in its place.
        WebLinks::setOpener([this, succeeds](const QUrl& url) {
            opened.append(url.toString());
            return succeeds;
        });
    }
    ~RecordingBrowser() { WebLinks::setOpener({}); }
    QStringList opened;
};

} // namespace

TEST_F(MainFormTest, EachWebLinkOpensItsPage)
{
    // The window comes from the fixture, while prompts and browser are locals: they record what
    // this test causes and nothing from before.
    MainForm& form = build();
    ScriptedPrompts prompts;
    RecordingBrowser browser;
    const QString home = QLatin1String(WebLinks::homeSite) + QLatin1Char('/');
    const QString account = QLatin1String(WebLinks::accountSite) + QLatin1Char('/');
    const struct {
        const char* name;
        QString page;
    } rows[] = {
        {"helpForumAction", QLatin1String(WebLinks::forumSite) + QLatin1Char('/')},
        {"patternStoreAction", QLatin1String(WebLinks::storeSite) + QLatin1String("/home.php?cat=295")},
        {"homepageAction", home},
        {"helpTutorialsAction", QLatin1String(WebLinks::homeSite) + QLatin1String("/support-page/getting-started/tutorials/")},
        {"helpWebLoginAction", account},
        {"manageAccountButton", account},
        {"someOtherAction", home},
        {"", home},
    };
    for (const auto& row : rows) {
        // The slot is given no address. It has to tell the page from the object name of the action
        // that triggered it, so each row builds an action bearing just that name. A name without a
        // page of its own, such as "someOtherAction" or the empty one, leads to the home page.
        QAction link(&form);
        link.setObjectName(QLatin1String(row.name));
        QObject::connect(&link, &QAction::triggered, &form.help(), &HelpController::helpOpenInBrowser);
        // Emptied for each row, so that the comparison below also catches a page opened twice.
        browser.opened.clear();
        link.trigger();
        EXPECT_EQ(browser.opened, QStringList{row.page}) << row.name;
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
    // Called directly, without a sender: the home page.
    browser.opened.clear();
    form.help().helpOpenInBrowser();
    EXPECT_EQ(browser.opened, QStringList{home});
}

TEST_F(MainFormTest, ABrowserThatFailsIsReported)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    RecordingBrowser browser(false);
    form.help().helpOpenInBrowser();
    EXPECT_EQ(browser.opened.size(), 1);
    // An assertion rather than an expectation, because first() below may not be called on an empty
    // list.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.first().what, QStringLiteral("message"));
    EXPECT_EQ(prompts.asked.first().id, 55);
    EXPECT_EQ(prompts.asked.first().title, QStringLiteral("Critical!"));
}

// Help... opens the getting-started page of the support site; where no
// browser starts, a box gives the page's address instead of nothing.
TEST_F(MainFormTest, HelpOpensTheSupportSiteOrSaysWhereItIs)
{
    MainForm& form = build();
    const QString page = Help::urlFor(Help::GettingStarted).toString();
    ASSERT_TRUE(page.endsWith(QLatin1String("/getting-started"))) << page.toStdString();
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "a browser" : "no browser");
        // Prompts and browser are made anew in each pass, so the second pass counts its box from
        // zero and its browser gives the other answer.
        ScriptedPrompts prompts;
        RecordingBrowser browser(starts);
        form.commands().action(QStringLiteral("Help..."))->trigger();
        QCoreApplication::processEvents(); // the action's slot is queued
        EXPECT_EQ(browser.opened, QStringList{page});
        if (starts) {
            EXPECT_TRUE(prompts.asked.isEmpty());
        } else {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Help"));
            EXPECT_TRUE(prompts.asked[0].text.endsWith(QLatin1Char('\n') + page)) << prompts.asked[0].text.toStdString();
        }
    }
}

TEST_F(MainFormTest, TheAboutBoxShowsTheVersion)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPixmap logo;
    QWidget* parent = nullptr;
    // The callback gets the box while it is up and copies what the checks need into the test's
    // locals, so nothing below touches the box after it has closed. The ASSERT inside leaves just
    // the callback; title and text then stay empty and the checks below fail.
    prompts.answer(QDialog::Accepted, [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        logo = box->iconPixmap();
        parent = box->parentWidget();
    });
    form.commands().action(QStringLiteral("About..."))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(title, QStringLiteral("About Hobbelstane Plankwise"));
    EXPECT_TRUE(text.contains(QStringLiteral("Version 6.000.00055"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Credits &amp; Acknowledgements</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("CC BY 3.0")));
    EXPECT_EQ(parent, &form);
    // The program's logo stands in the place of the standard icon.
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_FALSE(logo.isNull());
}

TEST_F(MainFormTest, ManageNeedsTheAccountDialogs)
{
    struct Accounts : AccountDialogProvider {
        void runManageDialog() override { ++runs; }
        int runs = 0;
    } accounts;
    MainForm& form = build();
    QAction* manage = form.commands().action(QStringLiteral("Manage ..."));
    // The same action is looked at before, during and after the provider's stay: its state has to
    // follow setInstance on a window that is already built.
    EXPECT_FALSE(manage->isEnabled());
    AccountDialogProvider::setInstance(&accounts);
    EXPECT_TRUE(manage->isEnabled());
    manage->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(accounts.runs, 1);
    // The provider is a local of this test, so it is taken out before it goes out of scope.
    AccountDialogProvider::setInstance(nullptr);
    EXPECT_FALSE(manage->isEnabled());
}

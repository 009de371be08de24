// The side dock as the program installs it: the "Gimbelot" tab holds the
// chat assistant, which sends the window's record with each question and
// points at the buttons its answers name; the AI credit bar sits above the
// tabs. The assistant is the stand-in's, the account its demo account.
#include "WebServiceProcess.h"
#include "support/LogCapture.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/CredentialStore.h"
#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AiRelief.h"
#include "account/dialogs/AssistantPanel.h"
#include "app/AppServices.h"
#include "board/Board.h"
#include "core/TykSettings.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/PanelRegistry.h"
#include "platform/webservice/AccountRoutes.h"
#include "platform/webservice/AssistantRoutes.h"
#include "platform/webservice/IdentityRoutes.h"
#include "views/BoardTool.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a main window with the installed panels around a signed-in demo account and keeps
// pointers to the dock and the assistant in it. Both pointers belong to the form's widgets and are
// not to be used once TearDown has reset it.
class AssistantTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << qPrintable(service.error());
        TykSettings settings;
        settings.clear();
        // The addresses are stored before the account manager signs in and before the form is
        // built, so that both meet the local service.
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), service.base().toString());
        settings.setValue(QLatin1String(AiRelief::EndpointKey), service.url(QStringLiteral("/genpattern_stl.php")).toString());
        settings.setValue(QLatin1String(AssistantPanel::EndpointKey), service.url(AssistantRoutes::Path).toString());
        settings.sync();
        QFile::remove(CredentialStore::privateFilePath());
        ASSERT_EQ(AccountManager::getInstance()->registerLogin(IdentityRoutes::DemoEmail, AccountRoutes::DemoPassword),
                  QString());
        // Registrations are static and may remain from another test. They are emptied and
        // installed anew before the form is constructed, since the tab is looked up in the form
        // right afterwards.
        PanelRegistry::clear();
        AppServices::installPanels();
        // Not shown: this process draws no GL window (the flash itself is
        // the window's own, tested with it).
        form = std::make_unique<MainForm>(false);
        // The tab is recognised by its tooltip, and the cast leaves panel null if the page is some
        // other widget; the assertion below then stops the test before the pointer is used.
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabToolTip(i) == QStringLiteral("Gimbelot")) {
                    dock = tabs;
                    panel = qobject_cast<AssistantPanel*>(tabs->widget(i));
                }
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The form goes first, while the registry and the account manager that its panels were set
        // up with still exist.
        form.reset();
        PanelRegistry::clear();
        AccountManager::destroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
        QFile::remove(CredentialStore::privateFilePath());
    }
    // Sends a question and returns true once its answer has been dealt with, or false after ten
    // seconds.
    bool ask(const QString& question)
    {
        const int before = service.count(AssistantRoutes::Path);
        panel->questionBox()->setText(question);
        panel->onSend();
        // Both conditions are needed: the count shows that a request really reached the service,
        // and isBusy that the panel has finished with the reply. The count alone could rise while
        // the answer is still on its way.
        return QTest::qWaitFor([&] { return !panel->isBusy() && service.count(AssistantRoutes::Path) > before; },
                               10000);
    }
    // With nothing shown the index is -1, for which value() returns an empty string instead of
    // reading outside the list.
    QString lastShown() const { return panel->shownTexts().value(panel->shownTexts().size() - 1); }

    WebServiceProcess service;
    std::unique_ptr<MainForm> form;
    QTabWidget* dock = nullptr;
    AssistantPanel* panel = nullptr;
};

} // namespace

TEST_F(AssistantTab, TheAssistantAndTheCreditBarReplaceThePlaceholders)
{
    EXPECT_TRUE(panel->shownTexts().value(0).startsWith(QStringLiteral("Hi, I'm Gimbelot!")));
    const auto bars = form->findChildren<AiCreditsBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bars[0]->label()->text() == QStringLiteral("Credits = 40"); }, 10000));
}

TEST_F(AssistantTab, EachQuestionCarriesTheWindowsRecord)
{
    // Capturing starts before the first question, so the token check at the end covers the log
    // lines of both.
    LogCapture log;
    ASSERT_TRUE(ask(QStringLiteral("where do I start?")));
    VariantMap sent = panel->lastSent();
    EXPECT_EQ(sent.value(QStringLiteral("board")).toString(), QStringLiteral("none"));
    EXPECT_EQ(sent.value(QStringLiteral("project_open")), QVariant(false));
    // Without a board the key is left out altogether; with a board and nothing selected it is
    // present with the value 0, as checked further down.
    EXPECT_FALSE(sent.contains(QStringLiteral("selected")));
    const QString token = sent.value(QStringLiteral("token")).toString();
    // Must hold before the log check below: every string contains the empty string, so an empty
    // token would make that check meaningless.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(token, AccountManager::getInstance()->assistantToken());
    EXPECT_EQ(sent.value(QStringLiteral("cid")).toString(), AccountManager::getInstance()->assistantCid());

    auto* board = new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                            false);
    // Both flags are set on purpose: the record names one kind of board, and laser is expected to
    // win over rotary.
    board->laser = true;
    board->rotary = true;
    form->documentTabs().createWin(board, nullptr, false);
    form->tools().setTool(MainForm::CircleTool);
    ASSERT_TRUE(ask(QStringLiteral("and now?")));
    sent = panel->lastSent();
    EXPECT_EQ(sent.value(QStringLiteral("board")).toString(), QStringLiteral("laser"));
    EXPECT_EQ(sent.value(QStringLiteral("project_open")), QVariant(true));
    EXPECT_EQ(sent.value(QStringLiteral("selected")), QVariant(0));
    EXPECT_EQ(sent.value(QStringLiteral("tool")).toString(), QStringLiteral("Draw circle/oval"));
    EXPECT_FALSE(sent.value(QStringLiteral("ribbon_tab")).toString().isEmpty());

    // The token is in no log line and nowhere in the tool catalogue.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(token)) << qPrintable(line);
    EXPECT_FALSE(form->assistant().toolCatalogJson().contains(token.toUtf8()));
}

TEST_F(AssistantTab, AnAnswersShowMeLinkReachesTheWindow)
{
    ASSERT_TRUE(ask(QStringLiteral("where is the drill")));
    // The link carries the button's name percent-encoded, so the space in "Drill Tool" appears as
    // %20.
    EXPECT_TRUE(lastShown().contains(QStringLiteral("hbshow:Drill%20Tool")));
    // The window flashes the Drill Tool's button: a colour effect, taken off
    // again once it has run.
    QAction* drill = form->commands().toolAction(BoardTool::DrillTool);
    ASSERT_NE(drill, nullptr);
    panel->onAnchor(QUrl(QStringLiteral("hbshow:Drill%20Tool")));
    QWidget* flashed = nullptr;
    // An action has no look of its own, so the effect is searched for on the widgets that show the
    // action.
    for (QObject* o : drill->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->graphicsEffect())
            flashed = w;
    ASSERT_NE(flashed, nullptr);
    // The effect has to be there first and vanish later; waiting for its absence alone would also
    // pass if nothing had flashed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return flashed->graphicsEffect() == nullptr; }, 5000));
    // A name that matches no button ends in a status bar message quoting it.
    panel->onAnchor(QUrl(QStringLiteral("hbshow:Frobnicator")));
    EXPECT_EQ(form->statusBar()->currentMessage(), QStringLiteral("Couldn't locate the \"Frobnicator\" button."));
}

TEST_F(AssistantTab, TheQuickAccessButtonBringsThePanelForward)
{
    QAction* gimbelot = nullptr;
    for (QAction* a : form->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Gimbelot"))
            gimbelot = a;
    ASSERT_NE(gimbelot, nullptr);
    // From a collapsed dock (its first tab folds it).
    dock->setCurrentIndex(0);
    // Confirms the starting point, as the check after the trigger would prove nothing if the dock
    // were already open.
    ASSERT_TRUE(form->sideDock().dockCollapsed());
    // The text is left unsent, so the test can see that the button selects it and does not clear
    // it.
    panel->questionBox()->setText(QStringLiteral("half a question"));
    gimbelot->trigger();
    EXPECT_FALSE(form->sideDock().dockCollapsed());
    EXPECT_EQ(dock->currentWidget(), panel);
    // The panel took the focus: its question selected for typing over.
    EXPECT_EQ(panel->questionBox()->selectedText(), QStringLiteral("half a question"));
}

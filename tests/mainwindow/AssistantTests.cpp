// The window's side of the assistant: the context sent with a question, the
// button an answer names, and the catalogue of actions.
#include "FilesFixture.h"
#include "mainwindow/ToolsController.h"

#include "core/AccountService.h"
#include "mainwindow/AssistantController.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsColorizeEffect>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Builds a real window for most tests, calls the assistant controller directly and compares its
// results with exact expectations. The account class returns fixed strings and logs each read in
// one shared list, so a test can check the order of the reads as well as their values. The fixture
// registers that account before a test builds its window and withdraws it once the base class has
// torn down. The two name tests use plain TEST because the functions they call are static and need
// neither window nor account.
struct Account : AccountService {
    QStringList calls;
    bool isSignedIn() const override { return true; }
    QString assistantToken() override
    {
        calls << QStringLiteral("token");
        return QStringLiteral("tok-1");
    }
    QString customerId() const override
    {
        // The interface declares this method const, so logging the read needs the cast. Writing
        // through it is well defined because the object itself, a member of the fixture, is not
        // const.
        const_cast<Account*>(this)->calls << QStringLiteral("cid");
        return QStringLiteral("cid-9");
    }
};

class Assistant : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        AccountService::setInstance(&m_account);
    }
    void TearDown() override
    {
        FilesTest::TearDown();
        // The account is a member of this fixture, so a pointer left registered would dangle once
        // the test object is destroyed. It goes last, so the base class still tears down with an
        // account in place.
        AccountService::setInstance(nullptr);
    }
    Account m_account;
};

} // namespace

TEST_F(Assistant, ContextWithoutABoard)
{
    MainForm& form = build();
    const QVariantMap context = form.assistant().buildAssistantContext();
    // The map is compared whole, so a surplus key fails just as a missing one does. In particular
    // there is no "selected" entry while no board is open.
    const QVariantMap expected{{"board", "none"},       {"project_open", false}, {"ribbon_tab", "Carving"},
                               {"tool", "Select"},      {"token", "tok-1"},      {"cid", "cid-9"}};
    EXPECT_EQ(context, expected);
    // The cid is read after the token, which may settle it.
    EXPECT_EQ(m_account.calls, (QStringList{"token", "cid"}));
}

TEST_F(Assistant, ContextNamesTheBoardKindAndSelection)
{
    struct Row {
        bool laser, rotary, fourthAxis;
        const char* kind;
    };
    // The first row sets laser and rotary together and expects "laser", so laser takes precedence.
    // The last row sets no flag and falls through to "standard".
    const Row rows[] = {
        {true, true, false, "laser"},
        {false, true, false, "rotary"},
        {false, false, true, "4th-axis"},
        {false, false, false, "standard"},
    };
    MainForm& form = build();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Board* board = newBoard();
        board->laser = row.laser;
        board->rotary = row.rotary;
        board->fourthAxis = row.fourthAxis;
        // The flags are set before the page is created, so the view never sees the board in
        // another state.
        form.documentTabs().createWin(board, nullptr, false);
        const QVariantMap context = form.assistant().buildAssistantContext();
        EXPECT_EQ(context.value("board").toString(), QLatin1String(row.kind));
        EXPECT_EQ(context.value("project_open"), QVariant(true));
        EXPECT_EQ(context.value("selected"), QVariant(0));
        // The new page is the current one here. Closing it keeps the boards of earlier rows out of
        // the next pass.
        closePage(form.documentTabs().tabWidget()->currentIndex());
    }
    // Without an account the token and cid are empty, still present.
    AccountService::setInstance(nullptr);
    // The tool name follows the window's current tool and needs no open board, since the loop has
    // closed its pages by now.
    form.tools().setTool(MainForm::CircleTool);
    const QVariantMap context = form.assistant().buildAssistantContext();
    EXPECT_EQ(context.value("token"), QVariant(QString()));
    EXPECT_EQ(context.value("cid"), QVariant(QString()));
    EXPECT_EQ(context.value("tool").toString(), QStringLiteral("Draw circle/oval"));
}

TEST(AssistantNames, ToolNames)
{
    // Several ids can share one name, as 6 and 10 do, or 49 and 52. An id without a name,
    // including the negative one, gives an empty string.
    const std::pair<int, const char*> rows[] = {
        {0, "Select"}, {1, "Rotate view"}, {6, "Draw curve/line"}, {10, "Draw curve/line"}, {12, "Draw rectangle"},
        {16, "Draw circle/oval"}, {22, "Carve Region / route"}, {41, "Vector Group"}, {46, "Edit Tabs"},
        {49, "Draw molding profile"}, {52, "Draw molding profile"}, {4, ""}, {7, ""}, {20, ""}, {53, ""},
        {60, ""}, {-1, ""},
    };
    for (const auto& [tool, name] : rows)
        EXPECT_EQ(AssistantController::assistantToolName(tool), QLatin1String(name)) << tool;
}

TEST(AssistantNames, CleaningForMatching)
{
    // Cleaning lowers the case, drops the mnemonic "&", collapses white space and removes filler
    // words such as "tool", "button" and "action". These go only as whole words: "Toolbar
    // Selector" loses "Selector" but keeps "toolbar". Other words and punctuation stay, hence "the
    // drill" and ": trim". A name made of fillers alone ends up empty.
    const std::pair<const char*, const char*> rows[] = {
        {"&Drill Tool", "drill"},
        {"the drill tool button", "the drill"},
        {"the tool", "the"},
        {"tool button", ""},
        {"  Make \t Group  ", "make group"},
        {"Toolbar Selector", "toolbar"},
        {"ACTION: Trim", ": trim"},
    };
    for (const auto& [name, cleaned] : rows)
        EXPECT_EQ(AssistantController::cleanActionName(QLatin1String(name)), QLatin1String(cleaned)) << name;
}

TEST_F(Assistant, AnswersFindTheirAction)
{
    MainForm& form = build();
    QAction* drill = form.commands().toolAction(MainForm::DrillTool);
    ASSERT_EQ(drill->text(), QStringLiteral("Drill Tool"));
    // Both sides are cleaned before they are compared: the request "drill tool button" and the
    // action text "Drill Tool" each become "drill".
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("drill tool button")), drill);
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("Drill")), drill);
    // Containment when nothing matches exactly.
    auto* spaced = new QAction(QStringLiteral("Quuxify the Plank"), &form);
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("quuxify")), spaced);
    // This name cleans to an empty string, which is contained in every text. Without a check for
    // it the search would return an arbitrary action.
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("tool button")), nullptr);
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("no such thing zz")), nullptr);
    // A one-letter action (a formatting bar's bold) is no near match of a
    // longer name, but its own letter still finds it.
    auto* bold = new QAction(QStringLiteral("B"), &form);
    // "Frobnicator" contains a "b", so a containment test without a length rule would pick the
    // bold action here.
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("Frobnicator")), nullptr);
    EXPECT_EQ(form.assistant().findNamedAction(QStringLiteral("b")), bold);
}

TEST_F(Assistant, HighlightingReportsWhatItCannotShow)
{
    MainForm& form = build();
    form.statusBar()->showMessage(QStringLiteral("before"));
    // Nothing is left of this name after cleaning, so the call ends without a message. The text
    // set beforehand tells silence apart from a cleared status bar.
    form.assistant().highlightAction(QStringLiteral("tool button"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("before"));

    form.assistant().highlightAction(QStringLiteral("Frobnicate Zz"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Couldn't locate the \"Frobnicate Zz\" button."));

    // The action belongs to the form, so the search finds it, but no widget shows it. That gives a
    // different message from an unknown name. Both messages quote the name as it was passed in,
    // not its cleaned form.
    new QAction(QStringLiteral("Zebra Quux"), &form);
    form.assistant().highlightAction(QStringLiteral("zebra quux button"));
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("The \"zebra quux button\" button isn't available right now."));
}

TEST_F(Assistant, HighlightingBringsTheButtonsPageForwardAndFlashes)
{
    MainForm& form = build();
    form.show();
    RibbonBar* bar = form.ribbonBar();
    // A button on a page that is not current, with an action no other widget shows.
    int other = -1;
    for (int index = 0; index < bar->pageCount(); ++index) {
        // The page must be visible and enabled, so that the call under test can bring it forward.
        if (index != bar->currentPageIndex() && bar->page(index)->isPageVisible() && bar->page(index)->isEnabled()) {
            other = index;
            break;
        }
    }
    ASSERT_GE(other, 0);
    auto* flashy = new QAction(QStringLiteral("Flashy Zork"), &form);
    auto* button = new QToolButton(bar->page(other));
    // The default action links the button to the action, which lets the button be reached from the
    // action that was found.
    button->setDefaultAction(flashy);
    form.assistant().highlightAction(QStringLiteral("Flashy Zork"));
    EXPECT_EQ(bar->currentPageIndex(), other);
    auto* effect = qobject_cast<QGraphicsColorizeEffect*>(button->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->color(), QColor(255, 140, 0));
    // The effect goes when the three flashes are over.
    QPointer<QGraphicsEffect> guard(effect);
    // Waiting runs the event loop, so the flash timers can fire. The guard turns null when the
    // effect is destroyed and ends the loop early; after about four seconds the loop gives up and
    // the next check fails.
    for (int waited = 0; guard && waited < 4000; waited += 50)
        QTest::qWait(50);
    EXPECT_EQ(button->graphicsEffect(), nullptr);
}

TEST_F(Assistant, CatalogueHasOneElementPerText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tools.json"));
    MainForm& form = build();
    // This text and the next one both reduce to "Zither Mode" once the mnemonic and the outer
    // spaces are gone. The action created first supplies the entry, so its trimmed tooltip and
    // object name appear and "Other" does not.
    auto* first = new QAction(QStringLiteral("&Zither Mode"), &form);
    first->setObjectName(QStringLiteral("zitherAction"));
    first->setToolTip(QStringLiteral("  Plays the zither  "));
    auto* second = new QAction(QStringLiteral("  Zither Mode "), &form);
    second->setToolTip(QStringLiteral("Other"));
    // The tooltip only repeats the text and there is no object name, so the entry carries neither
    // "tooltip" nor "id".
    auto* plain = new QAction(QStringLiteral("Yodel"), &form);
    plain->setToolTip(QStringLiteral("Yodel"));
    form.assistant().dumpToolCatalog(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray catalogue = QJsonDocument::fromJson(file.readAll()).array();
    QList<QJsonObject> zithers, yodels;
    QSet<QString> texts;
    for (const QJsonValue& value : catalogue) {
        const QJsonObject entry = value.toObject();
        const QString text = entry.value("tool").toString();
        // Uniqueness is checked over the whole catalogue, so two of the window's own actions with
        // the same text would fail here too.
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts.insert(text);
        if (text == QLatin1String("Zither Mode"))
            zithers << entry;
        if (text == QLatin1String("Yodel"))
            yodels << entry;
    }
    ASSERT_EQ(zithers.size(), 1);
    EXPECT_EQ(zithers[0], (QJsonObject{{"tool", "Zither Mode"}, {"tooltip", "Plays the zither"}, {"id", "zitherAction"}}));
    ASSERT_EQ(yodels.size(), 1);
    EXPECT_EQ(yodels[0], (QJsonObject{{"tool", "Yodel"}}));
    // The window's own actions are listed alongside the ones added above.
    EXPECT_TRUE(texts.contains(QStringLiteral("Rectangle Tool")));

    // A place that cannot be written leaves nothing behind and no crash.
    form.assistant().dumpToolCatalog(dir.filePath(QStringLiteral("missing/tools.json")));
    // The directory "missing" does not exist and opening a file does not create it, so the write
    // must fail.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/tools.json"))));
}

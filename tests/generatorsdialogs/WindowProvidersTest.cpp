// The main window with the real providers of this library: "Make a
// Lithophane" through the generator provider, and Board Setup > Tiling with
// the real panel in the window's tiling dialog.
#include "FilesFixture.h"

#include "DialogTestSupport.h"
#include "generators/dialogs/GeneratorDialogsProvider.h"
#include "generators/dialogs/LithophaneDialog.h"
#include "generators/dialogs/TilingPanel.h"
#include "generators/dialogs/TilingPanelHost.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/providers/TilingPanelProvider.h"
#include "support/NullRenderService.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>

namespace {

// The service registers itself for as long as it exists. Only one can be active at a time, since
// the destructor clears the instance whoever set it.
class NoRender : public NullRenderService {
public:
    NoRender() { setInstance(this); }
    ~NoRender() override { setInstance(nullptr); }
};

// Puts the providers behind the main window of the base fixture. The render service is a member,
// so it is registered before SetUp() runs and stays until after TearDown().
class WindowProviders : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        GeneratorDialogsProvider::install();
        TilingPanelHost::install();
    }
    void TearDown() override
    {
        // The base is torn down first, while the providers are still registered. They are then
        // cleared because the instances are global and would carry over into later tests.
        FilesTest::TearDown();
        GeneratorProvider::setInstance(nullptr);
        TilingPanelProvider::setInstance(nullptr);
    }
    // A Tarvish project 40 in long along Y.
    Board* longProject(MainForm& form)
    {
        // The tab gets the board, and the test keeps only a plain pointer, which must not be used
        // once the page is closed and its deletion has run.
        auto* board = new Board(128, 12 * 128, 40 * 128, 96, Board::Inches, QStringLiteral("Sign"), false, false,
                                false, false);
        board->machineTarget = QLatin1String(tarvishTargetName);
        form.documentTabs().createWin(board, nullptr, false);
        return board;
    }
    QDialog* tilingDialog() const { return m_form->findChild<QDialog*>(QStringLiteral("tilingDialog")); }
    NoRender m_render;
};

} // namespace

TEST_F(WindowProviders, MakeALithophaneOpensOneBoardWhenAccepted)
{
    MainForm& form = build();
    // The answer is set up before the call because newFromGenerator() returns only after its
    // dialog has been answered.
    prompts().answer(int(QDialog::Rejected));
    EXPECT_FALSE(form.files().newFromGenerator(QStringLiteral("lithophane")));
    EXPECT_EQ(tabs(), 0);

    // The callback acts as the user while the dialog is open: it loads a picture and presses
    // Create. A failed ASSERT in it leaves only the lambda.
    prompts().answer(int(QDialog::Accepted), [](QDialog* dialog) {
        auto* lithophane = qobject_cast<LithophaneDialog*>(dialog);
        ASSERT_TRUE(lithophane);
        ASSERT_TRUE(lithophane->loadImage(testsupport::solid(40, 50, Qt::gray), QStringLiteral("grey.png")));
        lithophane->createPressed();
    });
    EXPECT_TRUE(form.files().newFromGenerator(QStringLiteral("lithophane")));
    EXPECT_EQ(tabs(), 1);
}

TEST_F(WindowProviders, TheTilingDialogDividesAndCancelRestores)
{
    MainForm& form = build();
    Board* board = longProject(form);
    // The call returns with the dialog still open, and the panel has already written its split
    // into the board. With no support, 40 / 11.25 = 3.56 gives four boards.
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    auto* panel = dialog->findChild<TilingPanel*>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(board->tiled);
    EXPECT_EQ(board->tileLengths.size(), 4) << "40 in over boards of 11.25";
    for (int row = 0; row < panel->table()->rowCount(); ++row)
        EXPECT_LE(panel->table()->item(row, 0)->text().toDouble(), panel->machineMax()) << row;

    panel->supportEdit()->setText(QStringLiteral("1"));
    panel->addButton()->click();
    EXPECT_EQ(board->tileSupport, 128);
    // The edits above went straight into the board, so Cancel has to put back the state from
    // before the dialog opened: untiled, no lengths, no support. The button text may hold a
    // mnemonic mark, which is removed from a copy.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel"))
            button->click();
    EXPECT_FALSE(board->tiled);
    EXPECT_TRUE(board->tileLengths.isEmpty());
    EXPECT_EQ(board->tileSupport, 0);
}

TEST_F(WindowProviders, AClosedBoardTakesNoWriteFromItsPanel)
{
    MainForm& form = build();
    longProject(form);
    QWidget* page = form.documentTabs().tabWidget()->widget(0);
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    QPointer<TilingPanel> panel = dialog->findChild<TilingPanel*>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(form.documentTabs().closePage(page));
    // The closed page is deleted from the tabs' timer. Sending the timer event by hand, with that
    // timer's own id, runs the deletion now without waiting.
    QTimerEvent tick(form.documentTabs().deletionTimerId());
    QCoreApplication::sendEvent(&form.documentTabs(), &tick);
    EXPECT_EQ(tabs(), 0);
    // The panel may have gone with its dialog or may still exist. Both are accepted, but a
    // surviving panel must have lost its board.
    if (panel) {
        EXPECT_EQ(panel->board(), nullptr);
        // Edits after the board went reach nothing (the address run checks).
        panel->addButton()->click();
        panel->supportEdit()->setText(QStringLiteral("2"));
        panel->refresh();
    }
    // No event loop runs here, so objects marked with deleteLater() are deleted by this call,
    // while the fixture still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

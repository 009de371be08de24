// Tiling: making one project board per tile of a real tiled board, the first
// Save of such a board, and the tiling dialog with a panel that edits the
// division as the real one does: Return, Cancel, Escape, closing, OK, the
// width label, and a board closed under an open dialog.
#include "FilesFixture.h"

#include "board/ProjectFile.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/providers/TilingPanelProvider.h"
#include "support/NullRenderService.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// Edits a board's division like the real panel: every edit is written
// straight into the board and reported; without a board it does nothing.
class FakeTilingPanel : public QWidget {
public:
    FakeTilingPanel(Board* board, QWidget* parent, std::function<void()> changed)
        : QWidget(parent), board(board), m_changed(std::move(changed))
    {
        auto* layout = new QVBoxLayout(this);
        support = new QLineEdit(this);
        add = new QPushButton(QStringLiteral("Add board"), this);
        remove = new QPushButton(QStringLiteral("Remove board"), this);
        cutOff = new QCheckBox(QStringLiteral("Cut the support material off on the machine"), this);
        hideLines = new QCheckBox(QStringLiteral("Hide board lines"), this);
        // The casts give the list one element type; the mixed pointer types could not be deduced.
        for (QWidget* w : {static_cast<QWidget*>(support), static_cast<QWidget*>(add),
                           static_cast<QWidget*>(remove), static_cast<QWidget*>(cutOff),
                           static_cast<QWidget*>(hideLines)})
            layout->addWidget(w);
        // A board that is not tiled starts with no rows, even if it still carries old lengths.
        widths = board->tiled ? board->tileLengths : QList<int>{};
        // A negative support is shown as 0, so a board with -7 opens with "0" in the field.
        support->setText(QString::number(std::max(board->tileSupport, 0)));
        cutOff->setChecked(board->cutSupportOff);
        hideLines->setChecked(board->hideBoardLines);
        // Connected only after the starting values are set. Otherwise merely opening the panel
        // would write to the board and count as an edit.
        connect(support, &QLineEdit::textChanged, this, &FakeTilingPanel::refresh);
        connect(cutOff, &QCheckBox::toggled, this, &FakeTilingPanel::refresh);
        connect(add, &QPushButton::clicked, this, [this] {
            // A new row is 1000 units wide: {1100, 1200} becomes {1100, 1200, 1000}.
            widths.append(1000);
            refresh();
        });
        connect(remove, &QPushButton::clicked, this, [this] {
            // The last remaining row stays, but refresh still runs and reports an edit.
            if (widths.size() > 1)
                widths.removeLast();
            refresh();
        });
        // Goes round refresh: hiding the lines is reported, but it is not counted in writes and
        // leaves the tile layout valid.
        connect(hideLines, &QCheckBox::toggled, this, [this](bool on) {
            // Inside the constructor a plain "board" would mean the parameter, which the lambda
            // does not capture. The member is the one that releaseBoard clears.
            if (!this->board)
                return;
            this->board->hideBoardLines = on;
            m_changed();
        });
    }

    void refresh()
    {
        if (!board)
            return;
        // Text that is not a number converts to 0, and negative numbers are raised to 0.
        board->tileSupport = std::max(support->text().toInt(), 0);
        board->cutSupportOff = cutOff->isChecked();
        // Two rows or more make a tiled board; one row is the same as no division.
        board->tiled = widths.size() >= 2;
        board->tileLengths = widths;
        // Index of the last row, or -1 without rows: three widths give 2.
        board->calculatedTile = widths.isEmpty() ? -1 : int(widths.size()) - 1;
        board->tileLayoutValid = false;
        // Counted after the check for a board, so an unchanged count proves that a late edit wrote
        // nothing.
        ++writes;
        m_changed();
    }

    // Not owned, and null once the provider has been told to release the board.
    Board* board;
    QList<int> widths;
    QLineEdit* support;
    QPushButton* add;
    QPushButton* remove;
    QCheckBox* cutOff;
    QCheckBox* hideLines;
    int writes = 0;

private:
    std::function<void()> m_changed;
};

class FakeTilingProvider : public TilingPanelProvider {
public:
    // Registration lasts exactly as long as the object, so a test needs only to hold one as a
    // member.
    FakeTilingProvider() { setInstance(this); }
    ~FakeTilingProvider() override { setInstance(nullptr); }
    QWidget* makeTilingPanel(Board* board, QWidget* parent, std::function<void()> changed) override
    {
        panel = new FakeTilingPanel(board, parent, std::move(changed));
        return panel;
    }
    void releaseBoard(QWidget* released) override
    {
        ++releases;
        // The cast is valid because makeTilingPanel creates no other kind of widget.
        static_cast<FakeTilingPanel*>(released)->board = nullptr;
    }
    // Holds the latest panel only, and turns null by itself when that panel is deleted.
    QPointer<FakeTilingPanel> panel;
    int releases = 0;
};

// Installs a null render service for as long as the object lives.
class NoRender : public NullRenderService {
public:
    NoRender() { setInstance(this); }
    ~NoRender() override { setInstance(nullptr); }
};

// The division of a board, as the dialog snapshots it.
struct Division {
    bool tiled;
    bool hideBoardLines;
    QList<int> tileLengths;
    int tileSupport;
    bool cutSupportOff;
    int calculatedTile;
    // The validity of the tile layout is not a member, so tests that care about it check it
    // separately.
    bool operator==(const Division&) const = default;
};

Division divisionOf(const Board& b)
{
    // Filled by position, so the order must follow the struct. Two swapped integers would still
    // compile.
    return {b.tiled, b.hideBoardLines, b.tileLengths, b.tileSupport, b.cutSupportOff, b.calculatedTile};
}

// Supplies ready-divided boards, opens them in tabs and finds the dialog and its buttons. The
// helpers that use m_form need a form built first.
class Tiling : public FilesTest {
protected:
    // A Tarvish project 12 in long and `width` units wide (its Y), divided
    // into boards of the given widths without support.
    static Board* tiledBoard(QList<int> widths, int width = 3000, int upm = 128,
                             Board::MeasureSystem units = Board::Inches)
    {
        // The length scales with upm: 12 * 128 is 1536 units by default.
        auto* board = new Board(upm, 12 * upm, width, 96, units, QStringLiteral("Sign"), false, false, false, false);
        board->machineTarget = QLatin1String(tarvishTargetName);
        // One width is enough to set the flag here, unlike in the panel. That lets a test offer a
        // board marked as tiled that still has a single part.
        board->tiled = widths.size() > 0;
        board->tileLengths = widths;
        board->calculatedTile = int(widths.size()) - 1;
        return board;
    }
    Board* open(Board* board)
    {
        m_form->documentTabs().createWin(board, nullptr, false);
        return board;
    }
    // Picks the message boxes out of all recorded prompts, in order, so file dialogs do not upset
    // the counts.
    QList<ScriptedPrompts::Asked> boxes() const
    {
        QList<ScriptedPrompts::Asked> found;
        for (const auto& asked : m_prompts->asked)
            if (asked.what == QLatin1String("box"))
                found.append(asked);
        return found;
    }
    // Found by object name. The result is null when no such dialog exists, but a closed one is
    // still found until its deferred deletion has run.
    QDialog* tilingDialog() const { return m_form->findChild<QDialog*>(QStringLiteral("tilingDialog")); }
    QPushButton* dialogButton(QDialog* dialog, const QString& text) const
    {
        // Mnemonic ampersands are removed before comparing. text() returns a copy, so the button
        // keeps its own.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().remove(QLatin1Char('&')) == text)
                return button;
        return nullptr;
    }
    // Objects passed to deleteLater are not deleted while a test body runs without an event loop,
    // so the pending deletions are carried out here.
    static void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Both register themselves on construction, before a test body can build a form.
    NoRender m_render;
    FakeTilingProvider m_panels;
};

TEST_F(Tiling, TileBoardsAreNamedBesideTheProjectAndOpenUnsaved)
{
    struct Case {
        QString project; // empty: never saved
        int tiles;
        QStringList expected;
    };
    const QString folder = QFileInfo(m_dir.path()).absoluteFilePath();
    // Boards of a saved project get its folder and extension, with the number before the
    // extension. A project without a path gives bare names starting with "Untitled".
    const QList<Case> cases{
        {path(QStringLiteral("sign.tvn")), 3,
         {folder + QStringLiteral("/sign_board1of3.tvn"), folder + QStringLiteral("/sign_board2of3.tvn"),
          folder + QStringLiteral("/sign_board3of3.tvn")}},
        {QString(), 2, {QStringLiteral("Untitled_board1of2"), QStringLiteral("Untitled_board2of2")}},
    };
    for (const Case& c : cases) {
        MainForm& form = build();
        Board* source = open(tiledBoard(QList<int>(c.tiles, 1100)));
        // Only the path is set and no file is written, since the names depend on the path alone.
        source->setFilePath(c.project);
        const Division before = divisionOf(*source);

        ASSERT_TRUE(form.boardSetup().makeTileBoards()) << c.project.toStdString();
        EXPECT_TRUE(boxes().isEmpty());
        // The project keeps tab 0, so tile i sits in tab 1 + i.
        ASSERT_EQ(tabs(), 1 + c.tiles);
        for (int i = 0; i < c.tiles; ++i) {
            auto* area = static_cast<ViewArea*>(form.documentTabs().tabWidget()->widget(1 + i));
            Board* tile = qobject_cast<BoardWin*>(area->child())->board();
            EXPECT_EQ(tile->filePath(), c.expected[i]);
            EXPECT_EQ(form.documentTabs().tabWidget()->tabText(1 + i), QFileInfo(c.expected[i]).fileName());
            EXPECT_TRUE(modified(tile)) << i;
            // True although the board has a path: until the first save that path is only a
            // suggestion.
            EXPECT_TRUE(DocumentFilesController::neverSaved(tile)) << i;
            // Counted from 1, to match the "1of3" in the names.
            EXPECT_EQ(tile->bandTile, i + 1);
            EXPECT_EQ(tile->bandTileCount, c.tiles);
            EXPECT_FALSE(tile->tiled);
            EXPECT_FALSE(QFileInfo::exists(c.expected[i]));
        }
        // The project itself is left as it was.
        EXPECT_EQ(divisionOf(*source), before);
        EXPECT_EQ(source->filePath(), c.project);
        // Holds for the project with an empty path too, so neverSaved is not simply a check for a
        // missing path.
        EXPECT_FALSE(DocumentFilesController::neverSaved(source));
        // Drops the form with its tabs, so the next case counts from an empty window.
        m_form.reset();
    }
}

TEST_F(Tiling, TheFirstSaveOfATileBoardAsksBeforeReplacingAFile)
{
    MainForm& form = build();
    Board* source = open(tiledBoard({1100, 1100, 1100}));
    source->setFilePath(path(QStringLiteral("sign.tvn")));
    const QString existing = QFileInfo(path(QStringLiteral("sign_board1of3.tvn"))).absoluteFilePath();
    // The user's file has the very name that the first tile board will be given.
    ASSERT_TRUE(write(existing, "the user's own board"));
    ASSERT_TRUE(form.boardSetup().makeTileBoards());
    Board* first = qobject_cast<BoardWin*>(static_cast<ViewArea*>(form.documentTabs().tabWidget()->widget(1))->child())->board();
    // fileSave works on the active window, so the tile board has to be brought forward first.
    form.documentTabs().setActiveWin(form.documentTabs().winForBoard(first));
    ASSERT_EQ(form.activeWin()->board(), first);

    // Save goes through Save As, which proposes the suggested name; here the
    // user cancels and the file is untouched.
    form.files().fileSave();
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].what, QStringLiteral("save"));
    EXPECT_EQ(prompts().asked[0].text, existing);
    EXPECT_EQ(bytes(existing), QByteArray("the user's own board"));
    EXPECT_TRUE(modified(first));
    EXPECT_TRUE(DocumentFilesController::neverSaved(first));

    // Confirmed in the dialog: written there, and the next Save asks nothing.
    prompts().answer(existing);
    form.files().fileSave();
    EXPECT_NE(bytes(existing), QByteArray("the user's own board"));
    EXPECT_FALSE(DocumentFilesController::neverSaved(first));
    EXPECT_FALSE(modified(first));
    const qsizetype asked = prompts().asked.size();
    form.files().fileSave();
    EXPECT_EQ(prompts().asked.size(), asked);
}

TEST_F(Tiling, NothingIsMadeFromAProjectNotDividedIntoBoards)
{
    // No widths and a single width both fall short of the two boards needed, although the second
    // case is marked as tiled.
    for (const QList<int>& widths : {QList<int>{}, QList<int>{3000}}) {
        MainForm& form = build();
        open(tiledBoard(widths));
        EXPECT_FALSE(form.boardSetup().makeTileBoards());
        EXPECT_EQ(tabs(), 1);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].title, QStringLiteral("Make Boards"));
        EXPECT_EQ(boxes()[0].text, QStringLiteral("Divide the project into two or more boards first."));
        // Recorded prompts outlive the form, so they are cleared for the next round to count from
        // zero.
        prompts().asked.clear();
        m_form.reset();
    }
    // Without a board there is nothing to do and nothing to say.
    MainForm& form = build();
    EXPECT_FALSE(form.boardSetup().makeTileBoards());
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(Tiling, ATileThatFailsUndoesTheBoardsMadeAndLeavesTheDialogOpen)
{
    QList<QPointer<Board>> copies;
    int calls = 0;
    // Copies the first tile properly and fails on the second, leaving the error text empty. One
    // finished board then has to be undone.
    Board::setRecordCopier([&](const Board& source, QString& error) -> Board* {
        if (++calls == 2)
            return nullptr;
        Board* copy = ProjectFile::copy(source, &error);
        // The tracked pointer turns null when the copy is deleted, which is how the clean-up is
        // seen below.
        copies.append(copy);
        return copy;
    });
    MainForm& form = build();
    open(tiledBoard({1100, 1100, 1100}));
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    dialogButton(dialog, QStringLiteral("Make Boards"))->click();
    // Taken out before the checks, because the lambda refers to local variables and must not
    // outlive them.
    Board::setRecordCopier({});

    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].isNull());
    EXPECT_EQ(tabs(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Make Boards"));
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Could not copy the project."));
    // A wait cursor left behind by the failure would show up here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A dialog that had scheduled its own deletion would vanish now, so the check after this means
    // it really stays.
    flushDeletions();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(Tiling, MakeBoardsInTheDialogOpensTheBoardsAndClosesIt)
{
    MainForm& form = build();
    open(tiledBoard({1100, 1100}));
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    dialogButton(dialog, QStringLiteral("Make Boards"))->click();
    EXPECT_EQ(tabs(), 3);
    // Read before the pending deletion is flushed, while the dialog still exists.
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    flushDeletions();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(Tiling, ReturnInThePanelDoesNotCloseTheDialog)
{
    MainForm& form = build();
    open(tiledBoard({1100, 1100}));
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    // In a QDialog, Return presses the default button, so no button may be one or become one by
    // taking the focus.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
    QTest::keyClicks(m_panels.panel->support, QStringLiteral("5"));
    // Return and the keypad's Enter are different keys in Qt. Each is sent both to the edit field
    // and to the OK button.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(m_panels.panel->support, key);
        QTest::keyClick(dialogButton(dialog, QStringLiteral("OK")), key);
    }
    flushDeletions();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(Tiling, CancelEscapeAndClosingPutTheDivisionBackAndOkKeepsIt)
{
    enum Ending { Cancel, Escape, Close, Ok };
    for (Ending ending : {Cancel, Escape, Close, Ok}) {
        MainForm& form = build();
        Board* board = open(tiledBoard({1100, 1200}));
        // Starting values outside the normal range show what the restore makes of them.
        board->tileSupport = -7;
        board->calculatedTile = -3;
        board->cutSupportOff = true;
        board->hideBoardLines = true;
        form.boardSetup().editTiling();
        QPointer<QDialog> dialog = tilingDialog();
        ASSERT_TRUE(dialog);
        dialog->setFocus();

        FakeTilingPanel* panel = m_panels.panel;
        panel->add->click();
        panel->support->setText(QStringLiteral("40"));
        panel->cutOff->setChecked(false);
        panel->hideLines->setChecked(false);
        const Division edited = divisionOf(*board);
        // Confirms that the edits reached the board while the dialog was open. Otherwise putting
        // the division back would prove nothing.
        ASSERT_EQ(edited, (Division{true, false, {1100, 1200, 1000}, 40, false, 2}));
        // The panel's edits left this false. Setting it to true means that only the restore can
        // clear it.
        board->tileLayoutValid = true;

        switch (ending) {
        case Cancel:
            dialogButton(dialog, QStringLiteral("Cancel"))->click();
            break;
        case Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Close:
            dialog->close();
            break;
        case Ok:
            dialogButton(dialog, QStringLiteral("OK"))->click();
            break;
        }
        if (ending == Ok) {
            EXPECT_EQ(divisionOf(*board), edited);
        } else {
            // Negative support as 0, a negative calculated row as -1.
            EXPECT_EQ(divisionOf(*board), (Division{true, true, {1100, 1200}, 0, true, -1})) << int(ending);
            EXPECT_FALSE(board->tileLayoutValid) << int(ending);
        }
        flushDeletions();
        EXPECT_TRUE(dialog.isNull()) << int(ending);
        m_form.reset();
    }
}

TEST_F(Tiling, TheLabelShowsTheProjectWidthInTheBoardsUnit)
{
    struct Case {
        int upm;
        Board::MeasureSystem units;
        int width;
        const char* shown;
    };
    // The width is divided by upm and shown with three decimals: 1500 / 50 is 30.000 and 1600 /
    // 128 is 12.500.
    for (const Case& c : {Case{50, Board::Metric, 1500, "Project Width (Y): 30.000 cm\n"},
                          Case{128, Board::Inches, 1600, "Project Width (Y): 12.500 in\n"}}) {
        MainForm& form = build();
        open(tiledBoard({}, c.width, c.upm, c.units));
        form.boardSetup().editTiling();
        QDialog* dialog = tilingDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tiling \u2014 carve as separate boards"));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("tilingWidthLabel"));
        ASSERT_TRUE(label);
        // Only the beginning is compared, because the check covers just the first line of the
        // label.
        EXPECT_TRUE(label->text().startsWith(QLatin1String(c.shown))) << label->text().toStdString();
        m_form.reset();
    }
}

TEST_F(Tiling, ClosingTheBoardsTabClosesItsDialogWithoutTouchingTheBoard)
{
    MainForm& form = build();
    open(tiledBoard({1100, 1100}));
    QWidget* page = form.documentTabs().tabWidget()->widget(0);
    form.boardSetup().editTiling();
    QPointer<QDialog> dialog = tilingDialog();
    ASSERT_TRUE(dialog);
    QPointer<FakeTilingPanel> panel = m_panels.panel;

    ASSERT_TRUE(form.documentTabs().closePage(page));
    // The page's widgets go in the document tabs' deletion pass.
    QTimerEvent tick(form.documentTabs().deletionTimerId());
    QCoreApplication::sendEvent(&form.documentTabs(), &tick);
    EXPECT_EQ(tabs(), 0);
    EXPECT_EQ(m_panels.releases, 1);
    // The panel outlives its board until the deferred deletion, so it must have let go of the
    // board by now.
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->board, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    // A late edit of the panel reaches no board.
    const int writes = panel->writes;
    panel->refresh();
    EXPECT_EQ(panel->writes, writes);
    flushDeletions();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(Tiling, TheTilingButtonWaitsForThePanel)
{
    {
        MainForm& form = build();
        open(tiledBoard({1100, 1100}));
        EXPECT_TRUE(form.boardSetup().controls().tiling->isEnabled());
        m_form.reset();
    }
    // Unregisters the fixture's provider before the next form is built, so that form starts
    // without a panel.
    TilingPanelProvider::setInstance(nullptr);
    MainForm& form = build();
    open(tiledBoard({1100, 1100}));
    EXPECT_FALSE(form.boardSetup().controls().tiling->isEnabled());
    // Called past the disabled button; without a provider it must simply open nothing.
    form.boardSetup().editTiling();
    EXPECT_EQ(tilingDialog(), nullptr);
    // Make Boards still works on a division that came with the project.
    EXPECT_TRUE(form.boardSetup().makeTileBoards());
    EXPECT_EQ(tabs(), 3);
    // A panel installed later is taken up when a board page becomes current.
    TilingPanelProvider::setInstance(&m_panels);
    // Installing the provider is not enough by itself. Activating the project's page, in tab 0, is
    // what makes the button look again.
    form.documentTabs().setActiveWin(form.documentTabs().winForBoard(qobject_cast<BoardWin*>(
        static_cast<ViewArea*>(form.documentTabs().tabWidget()->widget(0))->child())->board()));
    EXPECT_TRUE(form.boardSetup().controls().tiling->isEnabled());
}

} // namespace

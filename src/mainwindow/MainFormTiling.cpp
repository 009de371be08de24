// Tiling: the dialog in which the user divides a wide project into boards,
// and "Make Boards", which turns each of those boards into a project of its
// own.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/providers/TilingPanelProvider.h"

#include "board/Board.h"
#include "core/Undo.h"
#include "views/BoardWin.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The board's dynamic property that marks a suggested, never written path.
constexpr char NeverSavedProperty[] = "neverSaved";

// A board's division as the tiling dialog found it; Cancel puts it back.
struct TilingSnapshot {
    bool tiled = false;
    bool hideBoardLines = false;
    QList<int> tileLengths;
    int tileSupport = 0;
    bool cutSupportOff = false;
    int calculatedTile = -1;

    explicit TilingSnapshot(const Board& board)
        : tiled(board.tiled), hideBoardLines(board.hideBoardLines), tileLengths(board.tileLengths),
          tileSupport(board.tileSupport), cutSupportOff(board.cutSupportOff), calculatedTile(board.calculatedTile)
    {
    }

    void restore(Board& board) const
    {
        board.tiled = tiled;
        board.hideBoardLines = hideBoardLines;
        board.tileLengths = tileLengths;
        board.tileSupport = std::max(tileSupport, 0);
        board.cutSupportOff = cutSupportOff;
        board.calculatedTile = calculatedTile < 0 ? -1 : calculatedTile;
        board.tileLayoutValid = false;
    }
};

// What the handlers of one tiling dialog share. The dialog is not modal, so
// the user may close the board's tab while it is open: view and board are
// guarded, and once either goes the dialog touches neither again.
struct TilingSession {
    explicit TilingSession(BoardWin* v, Board* b) : snapshot(*b), view(v), board(b) {}

    TilingSnapshot snapshot;
    QPointer<BoardWin> view;
    QPointer<Board> board;
    QPointer<QWidget> panel;
    bool boardGone = false;

    Board* liveBoard() const { return boardGone ? nullptr : board.data(); }
    BoardWin* liveView() const { return boardGone ? nullptr : view.data(); }
};

} // namespace

void MainForm::setNeverSaved(Board* board, bool on)
{
    if (board)
        board->setProperty(NeverSavedProperty, on ? QVariant(true) : QVariant());
}

bool MainForm::neverSaved(const Board* board)
{
    return board && board->property(NeverSavedProperty).toBool();
}

void MainForm::editTiling()
{
    // Return or Enter typed in the panel's entries would press the dialog's
    // default button and close it; the dialog swallows both keys instead.
    class EnterIsNotOk : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    return true;
            }
            return QObject::eventFilter(watched, event);
        }
    };

    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    TilingPanelProvider* provider = TilingPanelProvider::instance();
    if (!board || !provider)
        return;

    const bool metric = board->isMetric();
    const QString unit = metric ? tr("cm") : tr("in");
    const double perUnit = metric ? double(board->unitsPerCm()) : double(board->unitsPerInch());
    const double width = perUnit > 0 ? board->faceHeightUnits(0) / perUnit : 0.0;

    auto session = std::make_shared<TilingSession>(view, board);

    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("tilingDialog"));
    dialog->setWindowTitle(tr("Tiling \u2014 carve as separate boards"));
    auto* layout = new QVBoxLayout(dialog);

    auto* label = new QLabel(
        tr("Project Width (Y): %1 %2\n"
           "Enter the width of the MATERIAL you have for each board. The support material is\n"
           "taken out of that, so a board carries a little less design than its full width.\n"
           "(tick Calculated on the board that should absorb the remainder)")
            .arg(width, 0, 'f', 3)
            .arg(unit),
        dialog);
    label->setObjectName(QStringLiteral("tilingWidthLabel"));
    layout->addWidget(label);

    QWidget* panel = provider->makeTilingPanel(board, dialog, [session] {
        if (BoardWin* shown = session->liveView())
            shown->update(false);
    });
    session->panel = panel;
    layout->addWidget(panel, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* make = buttons->addButton(tr("Make Boards"), QDialogButtonBox::ActionRole);
    make->setToolTip(tr("Create one project per board, each the strip of the design plus its support material, "
                        "ready to compile and carve."));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(make, &QPushButton::clicked, dialog, [this, dialog] {
        if (makeTileBoards())
            dialog->accept();
    });

    dialog->installEventFilter(new EnterIsNotOk(dialog));

    // Cancel, Escape and closing the window put the division back.
    connect(dialog, &QDialog::rejected, dialog, [session] {
        Board* tiledBoard = session->liveBoard();
        if (!tiledBoard)
            return;
        session->snapshot.restore(*tiledBoard);
        if (BoardWin* shown = session->liveView())
            shown->update(false);
    });

    // The board's tab closed (or its view let the board go): the dialog
    // closes with it, restoring nothing, and its panel lets go of the board
    // before anything could make it write there.
    auto closeWithBoard = [session, dialog] {
        if (session->boardGone)
            return;
        session->boardGone = true;
        if (session->panel) {
            if (TilingPanelProvider* owner = TilingPanelProvider::instance())
                owner->releaseBoard(session->panel);
            session->panel->setEnabled(false);
        }
        dialog->close();
    };
    connect(view, &QObject::destroyed, dialog, closeWithBoard);
    connect(board, &QObject::destroyed, dialog, closeWithBoard);

    dialog->move(pos() + QPoint(30, 90));
    dialog->show();
    // No button of the dialog or of the panel presses itself on Return; the
    // button box makes OK the default as it is shown, so this comes after.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    dialog->raise();
}

bool MainForm::makeTileBoards()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return false;
    const int count = board->tileCount();
    if (!board->tiled || count <= 1) {
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Make Boards"),
                                tr("Divide the project into two or more boards first."), {tr("OK")});
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    board->render(false, true);
    board->waitTasks();

    QString base = tr("Untitled");
    QString folder;
    QString suffix;
    if (!board->filePath().isEmpty()) {
        const QFileInfo project(board->filePath());
        base = project.completeBaseName();
        folder = project.absolutePath();
        suffix = project.suffix();
    }

    // Every tile is made before any is opened: one that fails leaves no
    // half set of boards behind.
    std::vector<std::unique_ptr<Board>> made;
    for (int i = 0; i < count; ++i) {
        QString error;
        std::unique_ptr<Board> tile(board->makeTileBoard(i, error));
        if (!tile) {
            made.clear();
            QApplication::restoreOverrideCursor();
            Prompts::instance().box(Prompts::Kind::Warning, this, tr("Make Boards"),
                                    error.isEmpty() ? tr("Could not make board %1.").arg(i + 1) : error,
                                    {tr("OK")});
            return false;
        }
        QString name = QStringLiteral("%1_board%2of%3").arg(base, QString::number(i + 1), QString::number(count));
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        if (!folder.isEmpty())
            name = folder + QLatin1Char('/') + name;
        tile->setFilePath(name);
        tile->setDirty();
        made.push_back(std::move(tile));
    }

    // The names are only suggestions: a file of that name may already be
    // the user's, so the first Save of each asks where to write.
    for (std::unique_ptr<Board>& tile : made) {
        Board* opened = tile.release();
        opened->setFullResPreview(false, false);
        opened->setResolutionSubsampleFactor(opened->sizeBasedPreviewSsf(), false);
        setNeverSaved(opened, true);
        m_documentTabs->createWin(opened, nullptr, true);
        if (Undo* history = opened->undoHistory())
            history->setState(history->canUndoState, history->canRedoState, true);
    }
    QApplication::restoreOverrideCursor();
    return true;
}

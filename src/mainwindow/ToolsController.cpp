// Tool selection: the one current tool of all board views, the prompts some
// tools need before they start (polygon sides, star points, the gear dialog
// with its live preview), the drill and text tools' shortcuts to the
// selection, the drawing and utility tool bars' buttons, and the window
// state that follows a tool change (full-resolution preview, redraw, action
// states).
#include "mainwindow/ToolsController.h"

#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/GearDialog.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QActionGroup>
#include <QPointer>
#include <QToolBar>
#include <QtDebug>

#include <initializer_list>
#include <memory>

ToolsController::ToolsController(MainFormShell& window, CommandRegistry& commands, Peers peers)
    : m_window(window)
    , m_commands(commands)
    , m_peers(std::move(peers))
{
}

// ---- The tool bars' buttons ----

void ToolsController::buildDrawingBar(QToolBar* bar)
{
    bar->addAction(m_commands.action(QStringLiteral("#pointer")));
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu { font-size: 13pt; }"));

    Buttons& b = m_buttons;
    b.text = new ComboToolButton(m_commands.actions({"Text Tool", "Text Along Path", "Remove Text Along Path"}), nullptr);
    b.text->disableDefaultActions(m_commands.action(QStringLiteral("Text Tool"))->icon());
    b.text->setPopupMode(QToolButton::DelayedPopup);
    connect(b.text, &QToolButton::clicked, this, &ToolsController::textToolClicked);
    bar->addWidget(b.text);

    auto defaultButton = [this, bar](std::initializer_list<const char*> keys) {
        auto* button = new ComboToolButton(m_commands.actions(keys), nullptr);
        button->enableDefaultActions();
        return std::make_pair(button, bar->addWidget(button));
    };
    b.rectangle =
        defaultButton({"Rectangle Tool", "Square Tool", "Rounded Rectangle Tool", "Scalloped Rectangle Tool"}).first;
    b.circle = defaultButton({"Circle Tool", "Oval Tool", "Arc Tool"}).first;
    std::tie(b.polygon, b.polygonEntry) = defaultButton({"Polygon Tool", "Star Tool"});
    std::tie(b.profile, b.profileEntry) =
        defaultButton({"Cove Profile", "Classic Ogee Profile", "Roman Ogee Profile", "Cove and Bead Profile"});
    // Shown by their rules: the profile tools only for a profile editor.
    m_commands.adopt("#polygonEntry", b.polygonEntry);
    m_commands.adopt("#profileEntry", b.profileEntry);
    bar->addAction(m_commands.action(QStringLiteral("Round Corner Tool")));
    b.line = defaultButton({"Line Segment Tool", "Connected Lines Tool", "Bezier Tool"}).first;
}

void ToolsController::buildUtilityBar(QToolBar* bar)
{
    bar->setIconSize(QSize(32, 32));
    bar->setStyleSheet(QStringLiteral("QMenu { font-size: 13pt; }"));
    const std::initializer_list<const char*> families[] = {
        {"Smart Bezier Tool", "Add Vertex", "Remove Vertex"},
        {"Change to Line", "Change to Spline", "Change to Arc"},
        {"Toggle Tangent", "Make Horizontal", "Make Vertical", "Make Equal"},
        {"Break Figure", "Trim Tool"},
        {"Union", "Subtract", "Intersect", "Exclude"},
    };
    for (const auto& family : families) {
        auto* button = new ComboToolButton(m_commands.actions(family), nullptr);
        button->enableDefaultActions();
        bar->addWidget(button);
        m_buttons.utility.append(button);
    }
    bar->addActions(m_commands.actions({"Offset Path", "Simplify Path", "Copy Array"}));
}

void ToolsController::enableButtons(bool plain, bool drawing)
{
    auto enable = [](QWidget* button, bool on) {
        if (button)
            button->setEnabled(on);
    };
    // The booleans' family (the fifth) works on plain boards only.
    if (m_buttons.utility.size() > 4)
        enable(m_buttons.utility[4], plain);
    enable(m_buttons.rectangle, plain);
    enable(m_buttons.text, plain);
    enable(m_buttons.line, drawing);
    enable(m_buttons.circle, drawing);
}

void ToolsController::activeViewChanged()
{
    setTool(PointerTool);
}

void ToolsController::setAutoJoin(bool on)
{
    m_autoJoin = on;
    if (m_currentTool == TrimTool)
        m_window.refreshActions();
}

void ToolsController::textToolClicked()
{
    QAction* along = m_commands.action(QStringLiteral("Text Along Path"));
    QAction* text = m_commands.action(QStringLiteral("Text Tool"));
    if (along->isEnabled())
        along->trigger();
    else if (text->isEnabled())
        text->trigger();
}

void ToolsController::toolSelected()
{
    if (auto* chosen = qobject_cast<QAction*>(sender()))
        toolSelected(chosen);
}

void ToolsController::toolSelected(QAction* chosen)
{
    int tool = m_commands.toolOf(chosen);
    if (tool < 0)
        return;
    BoardWin* view = m_window.activeView();
    auto* editor = qobject_cast<BoardEditor*>(view);

    if (tool == EditTabsTool && m_currentTool == EditTabsTool) {
        // A second press leaves the tab editor.
        setTool(PointerTool);
        tool = PointerTool;
    }

    if (tool == PolygonTool || tool == StarTool) {
        const bool polygon = tool == PolygonTool;
        int value = polygon ? (view ? view->polygonSides : 6) : (view ? view->starPoints : 5);
        const bool accepted =
            polygon
                ? Prompts::instance().integer(m_window.ribbon(), tr("Polygon"), tr("Number of sides:"), value, 3, 100)
                : Prompts::instance().integer(m_window.ribbon(), tr("Star"), tr("Number of points:"), value, 3, 100);
        if (!accepted) {
            // The previous tool stays current; only its check mark comes back,
            // so the board views hear of no change.
            m_commands.markTool(m_currentTool, tool);
            return;
        }
        value = qBound(3, value, 100);
        if (editor) {
            if (polygon)
                editor->setPolygonSides(value);
            else
                editor->setStarPoints(value);
        } else if (view) {
            (polygon ? view->polygonSides : view->starPoints) = value;
        }
    }

    // Both acted on the selection at once: the pointer becomes current.
    if (tool == DrillTool && editor && editor->replaceSelectedCirclesWithHoles()) {
        m_commands.markTool(-1, tool);
        setTool(PointerTool);
        return;
    }
    if (tool == TextTool && editor && editor->editSelectedText()) {
        m_commands.markTool(-1, tool);
        setTool(PointerTool);
        return;
    }
    if (tool == GearTool) {
        openGearDialog();
        return;
    }

    // The new tool's action carries the mark, also outside the tool group.
    m_commands.markTool(tool, -1);

    // Board views read the new tool from the signal before it is stored.
    emit toolChanged(tool);

    bool redraw = false;
    bool recompute = false;
    if (tool != m_currentTool) {
        auto marksEdges = [](int t) { return t == RouteTool || t == EditTabsTool; };
        redraw = marksEdges(tool) || marksEdges(m_currentTool);
        recompute = tool == BoardTool::TrimTool || m_currentTool == BoardTool::TrimTool;
        m_currentTool = tool;
    }

    // Only Selection, Rotate and Pan keep the full-resolution preview.
    QAction* fullRes = m_commands.action(QStringLiteral("Preview Full Res"));
    if (fullRes && fullRes->isChecked() && m_currentTool >= MagnifyTool) {
        qDebug("Tool Change: Cancelling Full Res Preview");
        m_peers.setFullResPreview(false);
    }

    if (redraw) {
        if (BoardWin* active = m_window.activeView())
            active->update(false);
    }
    if (recompute)
        m_window.refreshActions();
}

void ToolsController::setTool(int tool)
{
    // Whatever is chosen, a half-made shape-builder pick and the Make Equal
    // reference of the active view end here.
    if (BoardWin* view = m_window.activeView()) {
        if (view->shapeBuilder.board) {
            view->shapeBuilder = BoardWin::ShapeBuilderRegions();
            view->update(false);
        }
        if (auto* editor = qobject_cast<BoardEditor*>(view)) {
            editor->clearEqualRef();
        } else {
            view->equalRefKind = 0;
            view->equalRefVertex = nullptr;
            view->equalRefVertex2 = nullptr;
        }
    }
    if (tool < 0 || tool > BoardTool::LastTool)
        return;
    QAction* target = m_commands.toolAction(tool);
    if (!target)
        return;
    if (target->isEnabled()) {
        target->activate(QAction::Trigger);
        return;
    }
    // A greyed-out action does not trigger (Selection without a board view,
    // after the last page closed); the window's own choice still counts,
    // and its mark with it.
    toolSelected(target);
}

namespace {

// The live preview of one gear dialog: the step "Add Gear" it opened on the
// view's history and where the history stood after its last preview. The
// board is only rolled back while that step is still the last one and
// nothing was recorded after the preview, so that no other edit is undone.
class GearPreview {
public:
    GearPreview(BoardEditor* view, Undo* history)
        : m_view(view)
        , m_history(history)
    {
        m_historyOwner = view ? view->board() : nullptr;
        if (!history)
            return;
        m_wasModified = history->modified;
        const int before = int(history->events.size());
        UndoEvent* last = history->position > 0 ? history->events[history->position - 1] : nullptr;
        if (last && history->isCheckPoint(last))
            m_oldLabel = static_cast<UndoEv1<QString>*>(last)->value1;
        m_step = history->checkPoint(GearDialog::tr("Add Gear"));
        m_created = int(history->events.size()) > before;
        m_end = history->position;
    }

    bool alive() const { return m_view && m_view->board() && m_view->board() == m_historyOwner; }
    BoardEditor* view() const { return m_view.data(); }
    Carving* gear() const { return m_gear; }

    // Whether the history is still where the last preview left it.
    bool untouched() const
    {
        if (!alive() || !m_step || m_history != m_view->board()->undoHistory())
            return false;
        const int at = int(m_history->events.indexOf(m_step));
        if (at < 0 || at >= m_history->position || m_history->position != m_end)
            return false;
        for (int i = at + 1; i < m_history->position; ++i) {
            if (m_history->isCheckPoint(m_history->events[i]))
                return false;
        }
        return true;
    }

    // Places a gear with the dialog's values in place of the previous one.
    void build(const GearDialog::Values& values)
    {
        if (m_building || !alive())
            return;
        if (m_step && !untouched())
            return; // Something else changed the board: leave it alone.
        m_building = true;
        if (m_step)
            m_history->undo(m_step, true);
        m_gear = nullptr;
        m_view->setGearParams(values.type, values.teeth, values.pitch, values.pressure, values.bore);
        Board* board = m_view->board();
        m_gear = m_view->placeGearAt(board, 0, board->faceWidthUnits(0) / 2, board->faceHeightUnits(0) / 2);
        m_view->update(true);
        if (m_history)
            m_end = m_history->position;
        m_building = false;
    }

    // Takes the preview back and the step with it, leaving the history as
    // the dialog found it.
    void rollBack()
    {
        if (!m_step || !untouched()) {
            m_step = nullptr;
            return;
        }
        m_history->undo(m_step, true);
        const int at = int(m_history->events.indexOf(m_step));
        if (m_created && at >= 0) {
            m_history->position = at;
            m_history->clearUndone();
        } else if (!m_oldLabel.isNull()) {
            static_cast<UndoEv1<QString>*>(m_step)->value1 = m_oldLabel;
        }
        m_history->setState(m_history->canUndo(nullptr), m_history->canRedo(nullptr), m_wasModified);
        m_step = nullptr;
        m_gear = nullptr;
        m_view->update(true);
    }

private:
    QPointer<BoardEditor> m_view;
    QPointer<QObject> m_historyOwner;
    Undo* m_history = nullptr;
    UndoEvent* m_step = nullptr;
    bool m_created = false;
    QString m_oldLabel;
    bool m_wasModified = false;
    int m_end = -1;
    bool m_building = false;
    Carving* m_gear = nullptr;
};

} // namespace

void ToolsController::openGearDialog()
{
    BoardWin* active = m_window.activeView();
    auto* editor = qobject_cast<BoardEditor*>(active);
    const int previousTool = m_currentTool;

    GearDialog::Values start;
    if (active) {
        start = {active->gearType, active->gearTeeth, active->gearPitch, active->gearPressureAngle, active->gearBore};
    }
    BitManager* bits = BitManager::getInstance();
    Bit* bit = bits ? bits->getBit(QStringLiteral("1/8\" Cutting")) : nullptr;

    GearDialog dialog(m_window.ribbon(), start, bit);
    // Window-modal: nothing else edits the board while the preview rolls back
    // and forth.
    dialog.setWindowModality(Qt::WindowModal);

    Board* board = editor ? editor->board() : nullptr;
    std::unique_ptr<GearPreview> preview;
    if (board)
        preview = std::make_unique<GearPreview>(editor, board->undoHistory());

    connect(&dialog, &GearDialog::gearChanged, &dialog, [&] {
        if (preview)
            preview->build(dialog.values());
    });
    connect(&dialog, &GearDialog::bitRequested, &dialog, [&] {
        BoardEditor* view = preview ? preview->view() : editor;
        Board* chooserBoard = view ? view->board() : nullptr;
        const int face =
            view && view->selFaceIndex >= 0 && view->selFaceIndex < Board::FaceCount ? view->selFaceIndex : 0;
        std::unique_ptr<BitSelect> chooser(BitSelect::create(chooserBoard, face, &dialog, QString()));
        if (!chooser)
            return;
        chooser->disableDepth();
        chooser->disableMaxPassDepth();
        chooser->disableInset();
        chooser->setBit(dialog.bit(), BitSelect::CutOutBit);
        if (chooser->exec() == 1)
            dialog.setBit(chooser->bit());
    });

    m_commands.markTool(-1, GearTool);
    setTool(PointerTool);
    if (preview)
        preview->build(dialog.values());
    dialog.move(m_window.ribbon()->pos() + QPoint(60, 130));

    const int result = Prompts::instance().dialog(&dialog, QStringLiteral("GearDialog"));
    if (result == QDialog::Accepted) {
        const GearDialog::Values values = dialog.values();
        QPointer<BoardEditor> view = preview ? preview->view() : editor;
        if (view) {
            view->setGearParams(values.type, values.teeth, values.pitch, values.pressure, values.bore);
            if (preview && preview->alive() && preview->gear())
                view->finishGear(preview->gear(), dialog.bit(), dialog.tabHeightIndex(), dialog.tabWidthIndex());
        }
        m_commands.markTool(-1, GearTool);
        setTool(PointerTool);
    } else {
        if (preview)
            preview->rollBack();
        m_commands.markTool(-1, GearTool);
        setTool(previousTool);
    }
}

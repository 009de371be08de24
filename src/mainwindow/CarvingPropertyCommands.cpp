// The carving-property commands: each change of the selection's properties
// from the ribbon, the input tool bar, the layout tool bar or a chooser
// dialog becomes one record sent through the window (one undo step "Edit
// Carving"), and the cut-out dialog, the bit and profile choosers, the path
// offset and simplify tries, auto-optimize and the design tips.
#include "mainwindow/CarvingPropertiesController.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "bits/dialogs/CarvingCutDialog.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "core/UndoEvent.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/CarvingPropertyParts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/dialogs/EntryDialog.h"
#include "widgets/FractionEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace CarvingProperties;
using BoardCarving::cutOf;

namespace {

// A click leaves a three-state box checked or unchecked, never partly.
void normalise(QCheckBox* box)
{
    if (box && box->checkState() == Qt::PartiallyChecked) {
        // Setting the check state by code would emit the box's change signals and run connected
        // handlers a second time. The blocking is put back to what it was before, not simply
        // switched off, so a caller that had already blocked the box keeps it blocked.
        const bool blocked = box->blockSignals(true);
        box->setCheckState(Qt::Checked);
        box->blockSignals(blocked);
    }
}

} // namespace

// One record with the flags `raise` sets; the window's send applies it.
template <typename Raise>
void CarvingPropertiesController::send(bool readControls, Raise raise)
{
    // The record begins without any request of its own, `raise` marks what is to change, and the
    // window gets a pointer to this local. The record ends with this call, and `readControls` is
    // passed on unchanged.
    CarvingInfo info;
    raise(info);
    m_window.sendSelectionRecord(&info, readControls);
}

// The handler puts no number into the record. It marks depth as wanted and passes true for
// `readControls`; the length, rise and angle handlers below follow the same pattern.
void CarvingPropertiesController::carvingDepthChanged()
{
    send(true, [](CarvingInfo& i) { i.depth.set = true; });
}

void CarvingPropertiesController::carvingLengthChanged()
{
    send(true, [](CarvingInfo& i) { i.length.set = true; });
}

void CarvingPropertiesController::carvingRiseChanged()
{
    send(true, [](CarvingInfo& i) { i.rise.set = true; });
}

void CarvingPropertiesController::carvingAngleChanged()
{
    send(true, [this](CarvingInfo& i) {
        // One control serves two properties, so the mode it shows at this moment decides which
        // flag is raised. In radius mode the record also says whether the number is a diameter,
        // because the number alone does not tell.
        if (angleShowsRadius) {
            i.radius.set = true;
            i.radiusIsDiameter = radiusShowsDiameter;
        } else {
            i.angle.set = true;
        }
    });
}

void CarvingPropertiesController::floorFeatherChanged()
{
    QAction* floor = action(QStringLiteral("Floor Feather"));
    send(true, [floor](CarvingInfo& i) {
        // A missing action counts as unchecked, so the record then switches the floor feather off.
        i.floorFeather.setTo(floor && floor->isChecked());
    });
}

// The argument is ignored: the record carries a bare request to invert and no target state.
void CarvingPropertiesController::carvingInvert(bool)
{
    send(true, [](CarvingInfo& i) { i.invert.set = true; });
}

void CarvingPropertiesController::carvingHideToggled(bool)
{
    send(true, [](CarvingInfo& i) { i.hide.set = true; });
}

void CarvingPropertiesController::featherFlip()
{
    send(true, [](CarvingInfo& i) { i.featherFlip.set = true; });
}

void CarvingPropertiesController::ReverseCutAction_activated()
{
    send(true, [](CarvingInfo& i) { i.reverseProfileToggle = true; });
}

void CarvingPropertiesController::CopyOffsetAction_activated()
{
    send(true, [](CarvingInfo& i) { i.copyOffset.set = true; });
}

void CarvingPropertiesController::convertToCLines()
{
    send(true, [](CarvingInfo& i) { i.convertToCLines.set = true; });
}

void CarvingPropertiesController::cutFlip()
{
    send(true, [](CarvingInfo& i) { i.cutFlip.set = true; });
    // The active view is looked up again after the send and redrawn if there is one.
    if (BoardWin* view = activeWin())
        view->update(false);
}

void CarvingPropertiesController::cutHide(bool on)
{
    // Unlike the plain flag requests, this one carries the wanted state, so sending the same value
    // twice asks for the same result.
    send(true, [on](CarvingInfo& i) {
        i.cutHidden.setTo(on);
    });
    if (BoardWin* view = activeWin())
        view->update(false);
}

// Extrude and revolve pass false for `readControls`, while the three sweeps pass true. Each of the
// five writes its own number to `surface.value`: 3 for extrude, 4 for revolve, 5, 6 and 8 for the
// sweeps.
void CarvingPropertiesController::extrude()
{
    send(false, [](CarvingInfo& i) {
        i.extrude.set = true;
        i.surface.value = 3;
    });
}

void CarvingPropertiesController::revolve()
{
    send(false, [](CarvingInfo& i) {
        i.revolve.set = true;
        i.surface.value = 4;
    });
}

void CarvingPropertiesController::sweepRound()
{
    // Rounded and corner sweeps share the `sweep` flag and are told apart by both the surface
    // value and `sweepVariant`: 6 with 0 here, 5 with 1 for the corner.
    send(true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 6;
        i.sweepVariant = 0;
    });
}

void CarvingPropertiesController::sweepCorner()
{
    send(true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 5;
        i.sweepVariant = 1;
    });
}

void CarvingPropertiesController::sweepRail()
{
    // The rail sweep is told apart by its surface value 8 and leaves `sweepVariant` as the record
    // was created.
    send(true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 8;
    });
}

// ---- Choices from an action group ----

void CarvingPropertiesController::bitOptSelected(QAction* triggered)
{
    const int level = valueOf(m_commands, triggered, optChoices);
    // A negative value means that the action gave no choice from the table. Leaving here keeps an
    // unknown action from sending a record and opening an undo step.
    if (level < 0)
        return;
    send(true, [level](CarvingInfo& i) {
        i.optLevel.setTo(level);
    });
}

void CarvingPropertiesController::clipSelected(QAction* triggered)
{
    const int type = valueOf(m_commands, triggered, clipChoices);
    if (type < 0)
        return;
    // The signal goes out before the record, so directly connected listeners learn of the new type
    // before the selection is changed. The merge handler keeps the same order.
    emit clipTypeChosen(type);
    send(true, [type](CarvingInfo& i) {
        i.clipType.setTo(type);
    });
}

void CarvingPropertiesController::mergeStyleSelected(QAction* triggered)
{
    const int type = valueOf(m_commands, triggered, mergeChoices);
    if (type < 0)
        return;
    emit mergeTypeChosen(type);
    send(true, [type](CarvingInfo& i) {
        i.mergeType.setTo(type);
    });
}

void CarvingPropertiesController::ditherSelected(QAction* triggered)
{
    const int mode = valueOf(m_commands, triggered, ditherChoices);
    if (mode < 0)
        return;
    send(true, [mode](CarvingInfo& i) {
        i.dither.setTo(mode);
    });
}

void CarvingPropertiesController::sweepClicked(QAction* triggered)
{
    // This is pure dispatch by action identity. An action that matches none of the three does
    // nothing.
    if (triggered == action(QStringLiteral("Sweep Rounded")))
        sweepRound();
    else if (triggered == action(QStringLiteral("Sweep Corner")))
        sweepCorner();
    else if (triggered == action(QStringLiteral("Sweep with Rails")))
        sweepRail();
}

void CarvingPropertiesController::featherSelected(QAction* triggered)
{
    // The -1 is a placeholder that is not sent: each branch below either assigns a real value or
    // returns.
    double inches = -1;
    // The test for a non-null `triggered` keeps a null action from matching a custom action that
    // was not found, which would be null as well.
    if (QAction* custom = action(QStringLiteral("#customFeather")); triggered && triggered == custom) {
        // The value stands between the text's first and last space.
        const QString text = custom->text();
        // For a text such as "A 0.125 B" the spaces are at 1 and 7, so five characters from index
        // 2 are taken, "0.125". With one space or none, or with text that is no number, the dialog
        // starts at 0.
        const qsizetype first = text.indexOf(QLatin1Char(' '));
        const qsizetype last = text.lastIndexOf(QLatin1Char(' '));
        double start = 0;
        if (first >= 0 && last > first) {
            bool ok = false;
            start = text.mid(first + 1, last - first - 1).toDouble(&ok);
            if (!ok || !std::isfinite(start))
                start = 0;
        }
        EntryDialog popup(m_window.ribbon(), QCursor::pos());
        popup.setValue(start, 3, 0, 1);
        if (Prompts::instance().dialog(&popup, QStringLiteral("EntryDialog")) != QDialog::Accepted)
            return;
        // The entry is limited here whatever the dialog let through: 1.7 becomes 1.0 and -0.2
        // becomes 0. The finite test comes first because clamping a NaN would leave it a NaN.
        const double typed = popup.getValue();
        inches = std::isfinite(typed) ? std::clamp(typed, 0.0, 1.0) : 0.0;
    } else {
        const int thousandths = valueOf(m_commands, triggered, featherChoices);
        if (thousandths < 0)
            return;
        // The table holds whole thousandths of an inch, so an entry of 125 becomes 0.125.
        inches = thousandths / 1000.0;
    }
    send(true, [inches](CarvingInfo& i) {
        i.feather.setTo(float(inches));
    });
}

void CarvingPropertiesController::draftSelected(QAction* triggered)
{
    // The draft value has two sources: a preset taken straight from the table, or a typed number
    // coded as 100 plus the number.
    int draft = -1;
    if (QAction* custom = action(QStringLiteral("Draft Custom")); triggered && triggered == custom) {
        // The whole number after the text's first space.
        const QString text = custom->text();
        // "A 12" gives 12. Everything after the first space must be a whole number, so "A 12 B"
        // fails to convert and the dialog starts at 0, as it does when the text has no space.
        const qsizetype first = text.indexOf(QLatin1Char(' '));
        bool ok = false;
        int start = first >= 0 ? text.mid(first + 1).trimmed().toInt(&ok) : 0;
        if (!ok)
            start = 0;
        EntryDialog popup(m_window.ribbon(), QCursor::pos());
        popup.setValue(start, 0, 1, 32);
        if (Prompts::instance().dialog(&popup, QStringLiteral("EntryDialog")) != QDialog::Accepted)
            return;
        const double typed = popup.getValue();
        // The clamp comes before the conversion because turning a double outside the range of int
        // into an int is undefined. The fraction is then cut off, so 0.6 counts as 0.
        const int v = std::isfinite(typed) ? int(std::clamp(typed, -1.0, 1000.0)) : 0;
        // Zero or less gives 0, the numbers 1 to 31 give 101 to 131, and 32 or more gives 132. So
        // 5 is sent as 105 and 500 as 132.
        draft = v <= 0 ? 0 : v < 32 ? 100 + v : 132;
    } else {
        draft = valueOf(m_commands, triggered, draftChoices);
        if (draft < 0)
            return;
    }
    send(true, [draft](CarvingInfo& i) {
        i.draft.setTo(draft);
    });
}

// ---- Layout ----

void CarvingPropertiesController::center(QAction* triggered)
{
    if (!triggered)
        return;
    // The group commands may arrive through this handler too, but `align` builds their record. Its
    // branches for these three names must stay in step with this test.
    if (triggered == action(QStringLiteral("Center Group Horizontally")) ||
        triggered == action(QStringLiteral("Center Group Vertically")) ||
        triggered == action(QStringLiteral("Center Group Both"))) {
        align(triggered);
        return;
    }
    QAction* h = action(QStringLiteral("Center Horizontally"));
    QAction* v = action(QStringLiteral("Center Vertically"));
    if (triggered == v) {
        send(true, [](CarvingInfo& i) { i.vCenter.set = true; });
    } else if (triggered == h) {
        send(true, [](CarvingInfo& i) { i.hCenter.set = true; });
    } else if (triggered == action(QStringLiteral("Center Both"))) {
        // The two check marks first show the selection.
        if (BoardWin* view = activeWin(); view && view->board())
            BoardCarving::updateCarvingInfo(view->board(), m_peers.boardHost());
        // The pair acts as one switch. With one mark on and the other off, both go on; with both
        // on, both go off. The marks are set before the send because the record itself has just
        // the two flags and not the new state.
        const bool both = h->isChecked() && v->isChecked();
        m_commands.markOption("Center Horizontally", !both);
        m_commands.markOption("Center Vertically", !both);
        send(true, [](CarvingInfo& i) {
            i.hCenter.set = true;
            i.vCenter.set = true;
        });
    }
}

void CarvingPropertiesController::align(QAction* triggered)
{
    if (!triggered)
        return;
    CarvingInfo info;
    // Actions are compared by identity after a lookup by name, so the names here must match the
    // registered ones exactly. The text shown to the user plays no part.
    auto is = [this, triggered](const char* name) { return triggered == action(QString::fromUtf8(name)); };
    if (is("Align Top"))
        info.alignTop.set = true;
    else if (is("Align Bottom"))
        info.alignBottom.set = true;
    else if (is("Align Left"))
        info.alignLeft.set = true;
    else if (is("Align Right"))
        info.alignRight.set = true;
    else if (is("Align Center Horizontally"))
        info.alignCentresH.set = true;
    else if (is("Align Center Vertically"))
        info.alignCentresV.set = true;
    else if (is("Center Group Horizontally"))
        info.centerGroupH.set = true;
    else if (is("Center Group Vertically"))
        info.centerGroupV.set = true;
    else if (is("Center Group Both"))
        info.centerGroupH.set = info.centerGroupV.set = true;
    else
        return;
    // This is reached when one of the names matched. An unknown action has already returned, so no
    // empty record is sent.
    m_window.sendSelectionRecord(&info, true);
}

void CarvingPropertiesController::mirror(QAction* triggered)
{
    if (!triggered)
        return;
    QAction* h = action(QStringLiteral("Mirror Horizontally"));
    QAction* v = action(QStringLiteral("Mirror Vertically"));
    QAction* d = action(QStringLiteral("Mirror Diagonally"));
    if (triggered == h) {
        send(true, [](CarvingInfo& i) { i.mirrorH.set = true; });
    } else if (triggered == v) {
        send(true, [](CarvingInfo& i) { i.mirrorV.set = true; });
    } else if (triggered == d) {
        send(true, [](CarvingInfo& i) { i.mirrorD.set = true; });
    } else if (triggered == action(QStringLiteral("Mirror All"))) {
        // With one or two of the marks on, all three go on; the marks are cleared only when all
        // three are on already. They change before the send, as the record holds no state of its
        // own.
        const bool state = !(h->isChecked() && v->isChecked() && d->isChecked());
        for (const char* each : {"Mirror Horizontally", "Mirror Vertically", "Mirror Diagonally"})
            m_commands.markOption(each, state);
        send(true, [](CarvingInfo& i) { i.mirrorH.set = i.mirrorV.set = i.mirrorD.set = true; });
    } else if (triggered == action(QStringLiteral("Mirror Across Line"))) {
        // The view's own tool: no record, the active view starts it.
        if (auto* view = qobject_cast<BoardEditor*>(activeWin()))
            view->startMirrorAcrossLine();
    }
}

void CarvingPropertiesController::flipRotate(QAction* triggered)
{
    if (!triggered)
        return;
    // The rotation names contain the degree sign, which is more than one byte in UTF-8. The lookup
    // therefore decodes the names as UTF-8, and this source must stay in that encoding.
    auto is = [this, triggered](const char* name) { return triggered == action(QString::fromUtf8(name)); };
    CarvingInfo info;
    if (is("Flip Horizontally")) {
        info.flipH.set = true;
    } else if (is("Flip Vertically")) {
        info.flipV.set = true;
    } else if (is("Rotate 180°")) {
        // The angle is in degrees and positive is counter-clockwise: the two quarter turns below
        // send 90 for CCW and -90 for CW.
        info.rotate.setTo(180);
    } else if (is("Rotate 90° CCW")) {
        info.rotate.setTo(90);
    } else if (is("Rotate 90° CW")) {
        info.rotate.setTo(-90);
    } else {
        return;
    }
    m_window.sendSelectionRecord(&info, true);
}

// ---- Three-state boxes ----

void CarvingPropertiesController::piercedChanged()
{
    // The box must be settled before it is read. A box that is partly checked becomes checked and
    // so sends true; read first, it would compare unequal to `Qt::Checked` and send false.
    normalise(ui().pierced);
    const bool on = ui().pierced->checkState() == Qt::Checked;
    send(true, [on](CarvingInfo& i) {
        i.pierce.setTo(on);
    });
}

void CarvingPropertiesController::flattenChanged()
{
    normalise(ui().flatten);
    const bool on = ui().flatten->checkState() == Qt::Checked;
    send(true, [on](CarvingInfo& i) {
        i.flatten.setTo(on);
    });
}

// The argument is not used, since the state is read from the box after it has been settled.
void CarvingPropertiesController::conformChanged(bool)
{
    // This box is found by its object name below the ribbon window, not through `ui()`. If none is
    // found, the record switches conform off.
    QCheckBox* box = m_window.ribbon()->findChild<QCheckBox*>(QStringLiteral("conformBox"));
    normalise(box);
    const bool on = box && box->checkState() == Qt::Checked;
    send(true, [on](CarvingInfo& i) {
        i.conform.setTo(on);
    });
}

// ---- Resizing the selection ----

bool CarvingPropertiesController::checkSize(Board* board, double newSize, double current, const QString& name)
{
    // Sizes are in board units, and the limit comes from face 0 whichever face is shown. On a
    // board 12 by 6, 48 still passes and anything larger is refused. This refusal opens a message,
    // while the two below are just logged.
    const double longest = std::max(board->faceWidth(0), board->faceHeight(0));
    if (newSize > 4 * longest) {
        qDebug("MainForm: refusing a %s of %d units -- more than 4x the board's longest side (%d)",
               qPrintable(name), int(newSize), int(longest));
        Prompts::instance().box(Prompts::Kind::Warning, m_window.ribbon(), tr("Size Too Large"),
                                tr("That %1 is more than four times the size of the board, so it was not "
                                   "applied.\n\nCheck the number and the units, and try again.")
                                    .arg(name),
                                {tr("OK")});
        return false;
    }
    if (Dim(newSize).isEqual(0) || newSize < 0) {
        qDebug("MainForm: ignoring a %s of %d units -- a resize may not collapse the selection", qPrintable(name),
               int(newSize));
        return false;
    }
    // The present size serves as a divisor when the proportions are kept in `resizeSelection`, so
    // a selection without extent in this direction has to be refused before that.
    if (Dim(current).isEqual(0) || current < 0) {
        qDebug("MainForm: ignoring a %s: the selection measures 0 units across, so there is no scale to apply",
               qPrintable(name));
        return false;
    }
    return true;
}

// Both size handlers end here, and `width` tells which control was edited. The method measures the
// selection, checks both sizes, scales about the centre in one undo step, and then shows the real
// size again.
void CarvingPropertiesController::resizeSelection(bool width)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const bool keep = ui().aspectLock && ui().aspectLock->isChecked();
    // On a trajectory board the resize goes through the ordinary record, with just the edited side
    // marked. The group box and the size checks below are not used.
    if (board->trajectoryBoard) {
        send(true, [width, keep](CarvingInfo& i) {
            (width ? i.width.set : i.height.set) = true;
            i.keepProportions = keep;
        });
        return;
    }

    // This is a reference to the view's own box, not a copy, so the anchors and bounds set below
    // stay with the view. The box is rebuilt first so that its edges describe the present
    // selection.
    BoardWin::GroupBox& box = view->groupBox;
    box.rebuild(board);
    const double startX = box.left, startY = box.top, endX = box.right, endY = box.bottom;
    qDebug("initial: startX = %d, startY = %d, endX = %d, endY = %d", int(startX), int(startY), int(endX),
           int(endY));
    // The controls' values are multiplied by `upm` to reach board units, the scale in which the
    // box is measured.
    double newW = ui().width->value() * board->upm;
    double newH = ui().height->value() * board->upm;
    const double curW = endX - startX, curH = endY - startY;
    const QString wName = QStringLiteral("width"), hName = QStringLiteral("height");
    // The empty selection is ruled out first, then the edited side is checked before the other.
    // The checks stop at the first refusal, so at most one message appears and it names the edited
    // side if that one is too large. A refusal still reaches the refresh at the end, which
    // replaces the refused number.
    const bool accepted = !box.carvings.isEmpty() &&
                          (width ? checkSize(board, newW, curW, wName) && checkSize(board, newH, curH, hName)
                                 : checkSize(board, newH, curH, hName) && checkSize(board, newW, curW, wName));
    if (accepted) {
        // The side that was not edited follows by the same factor. With a current width of 10, a
        // new width of 15 and a height control at 4, the new height is 4 * 15 / 10 = 6.
        if (keep) {
            if (width)
                newH = newH * newW / curW;
            else
                newW = newW * newH / curH;
        }
        if (width)
            qDebug("current width = %d, new width = %d", int(curW), int(newW));
        else
            qDebug("current height = %d, new height = %d", int(curH), int(newH));
        // The new corner is chosen so that the centre stays in place. Edges at 0 and 10 with a new
        // width of 6 give 5 - 3 = 2, so the selection then runs from 2 to 8.
        const double newX = (startX + endX) / 2 - newW / 2;
        const double newY = (startY + endY) / 2 - newH / 2;
        qDebug("newX = %d, newY = %d", int(newX), int(newY));
        // The check point comes before the scaling, so that the changes recorded by `scale` belong
        // to this step. A view without a history is scaled without one.
        Undo* undo = view->undoHistory;
        if (undo)
            undo->checkPoint(tr("Scale Figures"));
        // About the centre of the box.
        box.anchorX = (startX + endX) / 2;
        box.anchorY = (startY + endY) / 2;
        box.anchorXFixed = box.anchorYFixed = false;
        const bool done = box.scale(startX, startY, newX, newY, keep, undo, nullptr);
        qDebug("group scale success = %s", done ? "true" : "false");
        // Scaling moves the carvings, so the shared box measures them again.
        box.refreshBounds();
    }
    // The refresh shows the selection's real size again. It opens no step
    // of its own, so that the resize stays the last step, "Scale Figures".
    refreshFromActiveBoard();
}

void CarvingPropertiesController::carvingWidthChanged()
{
    resizeSelection(true);
}

void CarvingPropertiesController::carvingHeightChanged()
{
    resizeSelection(false);
}

// ---- Cut path and the cut-out dialog ----

void CarvingPropertiesController::cutPath(bool on)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (board) {
        // One selected carving with a cut-out is enough to take the dialog route, and this is
        // decided before `on` is looked at.
        bool hasCutout = false;
        for (Carving* c : selectedCarvings(board, viewFace(view)))
            hasCutout = hasCutout || c->cutOut;
        if (hasCutout) {
            // The click may have toggled the check mark although the cut-out is still there, so
            // the mark is put back on. Removing the cut-out is left to the dialog, which is opened
            // with its remove button.
            m_commands.markOption("Cut Path", true);
            editCutoutActionActivated(true);
            return;
        }
    }
    // This route is for a selection that can take no cut path itself but has outlines. Without a
    // view the call falls through to the plain record at the end.
    if (on && !cutPathAvailable && outlineAvailable && view) {
        // Cut paths round the selected patterns' outlines; a view that
        // cannot edit makes none.
        auto* editor = qobject_cast<BoardEditor*>(view);
        if (editor && editor->cutOutlinePatterns()) {
            // The hide box is cleared before the dialog opens for the new cut paths. The dialog
            // comes up without the remove button, and only if the editor reports that it made the
            // paths.
            if (auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(SideDockController::CutOutDialogKey))))
                dialog->setHideCutOutChecked(false);
            editCutoutActionActivated(false);
        }
        return;
    }
    send(true, [](CarvingInfo& i) { i.cutOut.set = true; });
}

void CarvingPropertiesController::editCutoutActionActivated(bool showRemove)
{
    // The panel is reached through its interface, so the cast gives null both for a missing panel
    // and for one that does not implement it. In either case nothing is opened.
    auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(SideDockController::CutOutDialogKey)));
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!dialog || !board)
        return;
    dialog->setRemoveButtonShown(showRemove);
    const int face = viewFace(view);
    // The dialog ends in one of three ways: remove, accept, or anything else, which changes
    // nothing.
    const int result = dialog->exec(board, face);
    if (result == CutOutDialogIF::RemoveCutout) {
        // The editing view removes the selection's cut-out as its own step; a
        // view that cannot edit switches it off through the record.
        if (auto* editor = qobject_cast<BoardEditor*>(view)) {
            editor->removeSelectedCutout();
            return;
        }
        send(false, [](CarvingInfo& i) {
            i.cutOut.setTo(false);
        });
        return;
    }
    if (result != QDialog::Accepted)
        return;

    // Values that were not changed in the dialog stay unmarked in the record. Carvings with
    // differing settings thus keep them, and just the edited settings are made alike.
    const CutOutDialogIF::Changes changes = dialog->changes();
    const double upm = board->upm;
    CarvingInfo info;
    if (changes.minTabsChanged) {
        info.minTabs.setTo(changes.minTabs);
    }
    // A spacing of zero or less is dropped even when it was edited.
    if (changes.tabSpacingChanged && changes.tabSpacing > 0) {
        info.tabSpacing.setTo(changes.tabSpacing);
    }
    if (changes.tabWidthChanged) {
        info.tabWidth.setTo(changes.tabWidth);
    }
    if (changes.tabHeightChanged) {
        info.tabHeight.setTo(changes.tabHeight);
    }
    if (changes.insetChanged) {
        // Inset and pass depth are scaled by `upm`, whereas the tab spacing, width and height
        // above go into the record exactly as the dialog gave them.
        info.cutInset.setTo(changes.inset * upm);
    }
    if (changes.maxPassDepthChanged) {
        info.cutMaxPassDepth.setTo(changes.maxPassDepth * upm);
        lastCutMaxPassDepth = info.cutMaxPassDepth.value;
    }
    if (changes.cleanPassChanged) {
        info.cleanPass.setTo(changes.cleanPass);
    }
    // A null bit means that none was chosen, so the carvings keep the bits they have.
    if (changes.bit) {
        info.cutBit.setTo(changes.bit);
    }

    // The tabs are placed again inside the same step, before the refresh
    // renders, so that one Undo takes the whole dialog result back.
    if (fillingControls)
        return;
    // This path applies the record to the board directly instead of through the window's send, so
    // it has to open the undo step itself, before the first change.
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Edit Carving"));
    const bool applied = BoardCarving::setCarvingInfo(board, &info);
    if (applied) {
        // A new tab count, spacing or width changes the layout, so every selected cut-out gets its
        // tabs placed again. Otherwise only cut-outs without tabs do: after a change of tab height
        // alone, a cut with four tabs keeps them where they are.
        const bool all = info.minTabs.set || info.tabSpacing.set || info.tabWidth.set;
        for (Carving* c : selectedCarvings(board, face)) {
            Cut* cut = cutOf(c);
            if (cut && c->cutOut && (all || cut->tabCount() == 0))
                BoardCarving::placeTabs(cut);
        }
    }
    refreshFromActiveBoard();
}

// ---- Choosing bits and profiles ----

void CarvingPropertiesController::selectGlobalCarvingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), m_window.ribbon(), QString()));
    // The chosen bit belongs to the board and not to the selection, so it is set on the board
    // directly and no record is sent. The chooser starts from the board's present bit.
    chooser->setBit(board->patternBit(), BitSelect::BoardBit);
    // The result 1 is `QDialog::Accepted`. The bit is read while the chooser still exists, as the
    // chooser is deleted on return.
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) == 1)
        board->setPatternBit(chooser->bit(), true);
}

void CarvingPropertiesController::selectGlobalRoughingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), m_window.ribbon(), QString()));
    // This works like the carving bit above, but reads and sets the board's roughing bit.
    chooser->setBit(board->roughBit(), BitSelect::BoardBit);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) == 1)
        board->setRoughBit(chooser->bit(), true);
}

void CarvingPropertiesController::selectIndividualCarvingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The common bit of the selected carvings, or none when they differ.
    Bit* common = nullptr;
    // `found` is kept apart from `common` because a null `common` can mean two things: no bit met
    // yet, or bits that differ. Bits A, A give A; A, B give null and end the search.
    bool found = false;
    for (Carving* c : selectedCarvings(board, viewFace(view))) {
        Cut* cut = cutOf(c);
        Bit* bit = cut ? cut->bit : nullptr;
        if (!found) {
            if (!bit)
                continue;
            found = true;
            common = bit;
            qDebug("found bit: %s", qPrintable(bit ? bit->description.name : QStringLiteral("None")));
        } else if (bit != common) {
            qDebug("mixed bit selection, resetting to NULL");
            common = nullptr;
            break;
        }
    }
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), m_window.ribbon(), QString()));
    // Only the bit is sent back from this chooser, so the entries for depth, pass depth and inset
    // are switched off.
    chooser->disableDepth();
    chooser->disableMaxPassDepth();
    chooser->disableInset();
    chooser->setBit(common, BitSelect::IndividualBit);
    chooser->setInset(0);
    chooser->setCleanPass(lastCleanPass);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
        return;
    Bit* chosen = chooser->bit();
    send(false, [chosen](CarvingInfo& i) {
        i.individualBit.setTo(chosen);
    });
}

void CarvingPropertiesController::selectBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The selection is sorted into three kinds, because these decide which bit is being chosen:
    // the board's pattern bit or the bit of the carvings themselves.
    bool vectors = false, rasters = false, shadedPatterns = false;
    for (Carving* c : selectedCarvings(board, viewFace(view))) {
        if (c->carvingType() != Carving::PatternCarving) {
            vectors = true;
            continue;
        }
        const Pattern::Data* body = c->pattern.body;
        const int mode = body ? int(body->renderMode) : 0;
        // A pattern without a body counts as raster, like render mode 0. Modes 1 and 2 are shaded,
        // and a higher mode sets none of the flags.
        if (!body || mode == 0)
            rasters = true;
        else if (mode == 1 || mode == 2)
            shadedPatterns = true;
    }

    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), m_window.ribbon(), QString()));
    // The chooser passes lengths in inches.
    const double perInch = board->unitsPerInch();
    // Raster patterns without vectors take the board's pattern bit, so the choice is stored on the
    // board and applies beyond the selection. One vector in the selection leads to the route
    // below.
    if (rasters && !vectors) {
        chooser->disableDepth();
        chooser->disableMaxPassDepth();
        chooser->disableInset();
        chooser->setBit(nullptr, BitSelect::BoardBit);
        if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
            return;
        board->setPatternBit(chooser->bit(), true);
        // The record has no flag set and so asks for no property change. It takes the usual path
        // through the window once the board's bit has changed.
        CarvingInfo refresh;
        m_window.sendSelectionRecord(&refresh, false);
        return;
    }
    // The last-used values are kept in board units and divided by `perInch` for the chooser; the
    // answers are multiplied by it again. With 1000 units to the inch, 250 is shown as 0.25.
    chooser->setDepth(lastDepth.isEqual(0) ? 0.0 : lastDepth / perInch);
    chooser->setInset(lastInset.isEqual(0) ? 0.0 : lastInset / perInch);
    chooser->setMaxPassDepth(lastRoutMaxPassDepth / perInch);
    chooser->setCleanPass(lastCleanPass);
    // Shaded patterns on their own are offered as a vector bit. As soon as a vector is selected,
    // or nothing is, the carving bit kind is used.
    chooser->setBit(lastBit, shadedPatterns && !vectors ? BitSelect::VectorBit : BitSelect::CarvingBit);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
        return;
    CarvingInfo info;
    // On acceptance all five values are marked, whether or not the user touched them, so the whole
    // selection gets the same bit, depth, inset, pass depth and clean pass.
    info.bit.setTo(chooser->bit());
    info.depth.setTo(chooser->depth() * perInch);
    info.inset.setTo(chooser->inset() * perInch);
    info.routMaxPassDepth.setTo(chooser->maxPassDepth() * perInch);
    info.cleanPass.setTo(chooser->cleanPass());
    m_window.sendSelectionRecord(&info, false);
}

void CarvingPropertiesController::editBit()
{
    // The chooser opens without a board and its result is not looked at, since no bit is being
    // chosen for a carving. The empty record follows however the dialog was closed.
    std::unique_ptr<BitSelect> chooser(BitSelect::create(nullptr, 0, m_window.ribbon(), QString()));
    Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect"));
    CarvingInfo refresh;
    m_window.sendSelectionRecord(&refresh, false);
}

void CarvingPropertiesController::selectProfile()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const float perInch = board->unitsPerInch();
    CarvingCutDialog chooser(board, viewFace(view), m_window.ribbon(), nullptr, true);
    // The dialog starts from the last-used bit, profile and depth, with the depth converted to
    // inches.
    chooser.setProfile(lastBit, CarvingCutDialog::Profile(lastProfile), float(lastDepth / perInch),
                       lastProfileReversed);
    if (Prompts::instance().dialog(&chooser, QStringLiteral("CarvingCutDialog")) != 1)
        return;
    // The accepted values are remembered before the record is built, and the record takes bit,
    // depth and profile from these members. The dialog's depth is in inches and becomes board
    // units here.
    lastBit = chooser._profileBit;
    lastDepth = double(chooser._depth) * perInch;
    lastProfile = int(chooser._profile);
    CarvingInfo info;
    info.bit.setTo(lastBit);
    info.depth.setTo(lastDepth);
    info.profile.setTo(lastProfile);
    info.reverseProfile.setTo(chooser._reversed);
    m_window.sendSelectionRecord(&info, false);
}

// ---- Path offset and simplify ----

void CarvingPropertiesController::pathOffset()
{
    // Without a provider, a view or a board no dialog is opened. The dialog is shown without
    // waiting for it, so the window stays usable while it is up; simplify does the same.
    BoardWin* view = activeWin();
    PathDialogProvider* provider = PathDialogProvider::instance();
    if (!provider || !view || !view->board())
        return;
    if (QWidget* dialog = provider->createPathOffsetDialog(*m_window.ribbon()))
        dialog->show();
}

void CarvingPropertiesController::pathSimplify()
{
    BoardWin* view = activeWin();
    PathDialogProvider* provider = PathDialogProvider::instance();
    if (!provider || !view || !view->board())
        return;
    if (QWidget* dialog = provider->createPathSimplifyDialog(*m_window.ribbon()))
        dialog->show();
}

// Sends a record for the path dialogs and remembers the undo step it opened, so that `undoPathTry`
// can take back exactly this try. Step, history, board and end position belong together and are
// replaced on every call.
void CarvingPropertiesController::sendTry(CarvingInfo& info)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    // The old step is forgotten first. If the send opens no step, nothing from an earlier try can
    // be undone in its place.
    m_pathTryStep = nullptr;
    m_pathTryHistory = board ? board->undoHistory() : nullptr;
    m_pathTryOwner = board;
    Undo* const history = m_pathTryHistory;
    // `position` counts the done events, so the last done one is at `position - 1`. The value from
    // before the send is kept to limit the search below.
    const int before = history ? history->position : 0;
    m_window.sendSelectionRecord(&info, false);
    // The step the send opened is the last check point of the history.
    m_pathTryEnd = history ? history->position : -1;
    // The search runs from the newest event backwards and stops at the first check point. If the
    // position went from 5 to 8, it looks at 7, 6, 5 and 4; the last of these is included because
    // a step that was open and still empty can be used again.
    if (history) {
        // Never a step from before this try (a send that was dropped opens none).
        for (int i = history->position - 1; i >= std::max(0, before - 1); --i) {
            if (history->isCheckPoint(history->events[i])) {
                m_pathTryStep = history->events[i];
                break;
            }
        }
    }
}

void CarvingPropertiesController::doPathOffset(float distance, int fillet)
{
    BoardWin* view = activeWin();
    if (!view || !view->board())
        return;
    CarvingInfo info;
    // The distance is scaled by `upm` to board units, while the fillet choice is passed on as it
    // is.
    info.pathOffset.setTo(double(distance) * view->board()->upm);
    info.filletType = fillet;
    sendTry(info);
}

void CarvingPropertiesController::doPathSimplify(float tolerance, float angle)
{
    BoardWin* view = activeWin();
    if (!view || !view->board())
        return;
    CarvingInfo info;
    info.pathSimplify.set = true;
    // The tolerance is a length and is scaled to board units; the corner angle is not a length and
    // goes through unscaled.
    info.simplifyTolerance = double(tolerance) * view->board()->upm;
    info.simplifyCornerAngle = angle;
    sendTry(info);
}

bool CarvingPropertiesController::undoPathTry()
{
    // The remembered try is used up by taking it, so a second call without a new try in between
    // returns false. The owner is tested before the history is touched.
    UndoEvent* step = std::exchange(m_pathTryStep, nullptr);
    Undo* history = std::exchange(m_pathTryHistory, nullptr);
    if (!step || !history || !m_pathTryOwner)
        return false;
    const int end = std::exchange(m_pathTryEnd, -1);
    // The step is looked up by its pointer alone, without reading through it. One that is no
    // longer in the history gives -1 and is refused below.
    const int at = int(history->events.indexOf(step));
    // Only a done step with nothing recorded after it: an edit made since
    // (even one that reused an empty step) moves the history on.
    if (at < 0 || at >= history->position || history->position != end)
        return false;
    // A later check point means that another step has begun, and undoing would take that one
    // along. With the step at 6 and the position at 9, events 7 and 8 are looked at.
    for (int i = at + 1; i < history->position; ++i)
        if (history->isCheckPoint(history->events[i]))
            return false;
    // Back to the event before the step, so that the step itself goes too.
    const bool undone = at > 0 ? history->undo(history->events[at - 1], true) : history->undo(step, true);
    // The controls, the rendering and the view are brought up to date even when `undo` reports
    // failure.
    if (BoardWin* view = activeWin(); view && view->board()) {
        BoardCarving::updateCarvingInfo(view->board(), m_peers.boardHost());
        view->board()->renderInBackground(true);
        view->update(false);
    }
    return undone;
}

void CarvingPropertiesController::autoOptimizeSelected()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // One check point stands before the loop over the faces, so a single undo takes back the
    // changes on all of them.
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Auto Optimize"));
    // The count is summed over every face of the board, not just the one shown, and picks the
    // message at the end.
    int changed = 0;
    for (int face = 0; face < Board::FaceCount; ++face)
        changed += BoardCarving::autoOptimize(board, face);
    BoardCarving::updateCarvingInfo(board, m_peers.boardHost());
    board->renderInBackground(true);
    // The focus goes back to the view, so that keys reach the board again and not the control that
    // started the command.
    view->setFocus(Qt::OtherFocusReason);
    view->update(false);
    // `tr` fills %n with the count and picks the plural form. The message disappears after 4000
    // milliseconds.
    m_window.ribbon()->statusBar()->showMessage(changed ? tr("Auto Optimize: updated %n carving(s).", nullptr, changed)
                                     : tr("Auto Optimize: nothing to change in the selection."),
                             4000);
}

void CarvingPropertiesController::designTipsSelected()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // Taking the focus from a text or number field makes it finish its editing, so a number still
    // being typed is handed over before the tips appear.
    if (QWidget* focus = QApplication::focusWidget();
        focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)))
        focus->clearFocus();
    // There is one tips window at a time. While it exists, the command brings it to the front
    // instead of creating another.
    if (designTipsWindow) {
        designTipsWindow->raise();
        designTipsWindow->activateWindow();
        return;
    }
    // If the panel cannot be created or is no widget, nothing is remembered, and the next call
    // tries again.
    auto* tips = qobject_cast<QWidget*>(m_peers.createPanel(QStringLiteral("DesignTipsDialog")));
    if (!tips)
        return;
    designTipsWindow = tips;
    tips->show();
}

void CarvingPropertiesController::hideTilt()
{
    // The tool watch is switched off first and without a condition, so it ends even if there is no
    // tilt panel or no active view.
    m_peers.watchToolForTilt(false);
    if (auto* tilt = qobject_cast<QWidget*>(panel(QLatin1String(SideDockController::CarvTiltDialogKey))))
        tilt->hide();
    if (BoardWin* view = activeWin()) {
        // The flag is cleared before the redraw, so that the view is already marked as not showing
        // the tilt when it is updated.
        view->tiltShown = false;
        view->update(false);
    }
}

// The workspace dialog's boards page: the six fields checked against the limits of a board
// (144 x 24 inches with its margins) and corrected in place, and adding, cloning, deleting and
// stepping through boards.
#include "dxf/dialogs/DXFWinDialog.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFModel.h"
#include "dxf/dialogs/DXFWin.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>

#include <cmath>

namespace {

// One field's reading while validateBoard works on it: the number, whether the text parsed, and
// whether the field is to be shown in yellow because its text was replaced.
struct Value {
    double v = 0;
    bool ok = false;
    bool marked = false;
};

Value read(const QLineEdit* e)
{
    Value r;
    r.v = e->text().toDouble(&r.ok);
    if (!std::isfinite(r.v))
        r.ok = false;
    r.marked = !r.ok;
    return r;
}

} // namespace

// Works in preview units: reads the six fields, clamps each one, reconciles side + 2 x margin with
// the total, then writes all six back. The sender decides which field gives way when the three
// disagree. Returns false when a total computed from side and margin had to be pulled into range;
// the editing slots below ignore that result and apply the corrected texts.
bool DXFWinDialog::validateBoard(QObject* sender)
{
    // The limits are given in inches and converted to the preview units. With a factor of 1 a side
    // may reach 144 by 24, and 0.25 is the smallest total.
    const double k = DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, _previewUnits);
    // The stored margins are in design units while the fields are in preview units: dividing by
    // this factor goes to the fields, multiplying comes back.
    const double m = _toDesign();
    const double minimum = 0.25 * k, lengthLimit = 144 * k, widthLimit = 24 * k;
    Value length = read(lengthLineEdit), width = read(widthLineEdit), hm = read(horizontalMarginLineEdit),
          vm = read(verticalMarginLineEdit), totalL = read(totalLengthLineEdit), totalW = read(totalWidthLineEdit);
    // The numbers the dialog wrote itself stand for the exact values behind their three decimals.
    if (length.ok && std::fabs(length.v - _displayedBoardSize.x) < 0.001)
        length.v = _displayedBoardSize.x;
    if (width.ok && std::fabs(width.v - _displayedBoardSize.y) < 0.001)
        width.v = _displayedBoardSize.y;
    if (hm.ok && std::fabs(hm.v - _newBoardMargins.x / m) < 0.001)
        hm.v = _newBoardMargins.x / m;
    if (vm.ok && std::fabs(vm.v - _newBoardMargins.y / m) < 0.001)
        vm.v = _newBoardMargins.y / m;

    // A positive side below the minimum passes here. It is caught later, if its total with the
    // margins is still under the minimum.
    const auto clampSide = [minimum](Value& side, double limit) {
        if (!side.ok || side.v <= 0) {
            side.v = minimum;
            side.marked = true;
        } else if (side.v > limit) {
            side.v = limit;
            side.marked = true;
        }
    };
    // A margin of half the limit or more would leave no room for the side, so it becomes what the
    // side leaves free. With a limit of 144, a side of 100 and a typed margin of 80, it becomes
    // (144 - 100) / 2 = 22.
    const auto clampMargin = [](Value& margin, double limit, double side) {
        if (!margin.ok || margin.v < 0) {
            margin.v = 0;
            margin.marked = true;
        } else if (margin.v >= limit / 2) {
            margin.v = (limit - side) / 2;
            margin.marked = true;
        }
    };
    const auto clampTotal = [minimum](Value& total, double limit) {
        if (!total.ok || total.v < minimum) {
            total.v = minimum;
            total.marked = true;
        } else if (total.v > limit) {
            total.v = limit;
            total.marked = true;
        }
    };
    // Sides go before margins, because clampMargin subtracts the side from the limit and needs it
    // already within that limit to stay at zero or above.
    clampSide(length, lengthLimit);
    clampSide(width, widthLimit);
    clampMargin(hm, lengthLimit, length.v);
    clampMargin(vm, widthLimit, width.v);
    clampTotal(totalL, lengthLimit);
    clampTotal(totalW, widthLimit);
    const bool totalSender = sender == totalLengthLineEdit || sender == totalWidthLineEdit;
    // Unless a total was edited, both totals follow from the sides and margins, and whatever stood
    // in their fields is discarded. An edited total is kept and the side is derived from it in
    // group.
    if (!totalSender) {
        totalL.v = 2 * hm.v + length.v;
        totalW.v = 2 * vm.v + width.v;
    }
    // A total that was itself edited has been through clampTotal already, so this can fail just
    // for computed totals.
    const auto inRange = [minimum](Value& total, double limit) {
        if (total.v < minimum) {
            total.v = minimum;
            return false;
        }
        if (total.v > limit) {
            total.v = limit;
            return false;
        }
        return true;
    };
    const bool lengthOk = inRange(totalL, lengthLimit);
    const bool widthOk = inRange(totalW, widthLimit);
    // Brings one direction into agreement. With an out-of-range total, the margin gives way if it
    // was the field edited, otherwise the side does. A length of 140 with margins of 5 makes 150,
    // cut to 144: editing the length leaves 134, editing the margin leaves margins of 2.
    const auto group = [&](bool ok, Value& side, Value& margin, Value& total, double* newMargin, QObject* totalField,
                           QObject* marginField) {
        if (ok) {
            *newMargin = margin.v * m;
            if (sender != totalField)
                return;
            // The usual case for an edited total: the margins stay and the side takes the rest, so
            // a total of 60 with margins of 5 gives a side of 50.
            if (2 * margin.v < total.v) {
                side.v = total.v - 2 * margin.v;
            } else if (side.v <= minimum) {
                margin.v = (total.v - side.v) / 2;
                margin.marked = true;
            } else {
                side.v = minimum;
                margin.v = 0;
                side.marked = margin.marked = true;
            }
        } else if (sender == marginField) {
            margin.v = (total.v - side.v) / 2;
            margin.marked = true;
        } else {
            side.v = total.v - 2 * margin.v;
            side.marked = true;
        }
    };
    group(lengthOk, length, hm, totalL, &_newBoardMargins.x, totalLengthLineEdit, horizontalMarginLineEdit);
    group(widthOk, width, vm, totalW, &_newBoardMargins.y, totalWidthLineEdit, verticalMarginLineEdit);

    const QColor yellow(Qt::yellow), base = QApplication::palette().color(QPalette::Base);
    // setText does not emit editingFinished, so writing the fields does not start another
    // validation. Unmarked fields get the palette's base colour, which clears a yellow left by an
    // earlier correction.
    const auto put = [&](QLineEdit* e, const Value& value) {
        e->setText(QString::number(value.v, 'f', 3));
        setEditColor(e, value.marked ? yellow : base);
    };
    put(lengthLineEdit, length);
    put(widthLineEdit, width);
    put(horizontalMarginLineEdit, hm);
    put(verticalMarginLineEdit, vm);
    put(totalLengthLineEdit, totalL);
    put(totalWidthLineEdit, totalW);
    return lengthOk && widthOk;
}

// Applies the fields to the current board, provided it is selected; otherwise the edited values
// stay in the fields, where the add button reads them. The texts are taken as they stand, so
// validateBoard has to run before this.
void DXFWinDialog::on_applyBoardButton_clicked()
{
    if (!_pModel)
        return;
    DXFBoard* board = _pModel->currentBoard();
    if (!board || !board->isSelected())
        return;
    const double m = _toDesign();
    double length = lengthLineEdit->text().toDouble(), width = widthLineEdit->text().toDouble();
    const DoubleRect r = board->getBoundingBox();
    const double exactL = (r.maxX - r.minX) / m, exactW = (r.maxY - r.minY) / m;
    // The fields hold three decimals. A board 10.12345 long shows 10.123, and without this step
    // editing just its margin would also shorten it by 0.00045.
    if (std::fabs(length - exactL) < 0.001)
        length = exactL;
    if (std::fabs(width - exactW) < 0.001)
        width = exactW;
    const double hm = horizontalMarginLineEdit->text().toDouble(), vm = verticalMarginLineEdit->text().toDouble();
    // The margins are set first, so the board already carries the new ones when the model resizes
    // it.
    board->setMargins(hm * m, vm * m);
    _pModel->resizeBoard(board, length * m, width * m);
}

// Validation must come first, since the apply step reads the rewritten texts. Passing the length
// field makes the length give way when the total is out of range.
void DXFWinDialog::on_lengthLineEdit_editingFinished()
{
    validateBoard(lengthLineEdit);
    on_applyBoardButton_clicked();
}

void DXFWinDialog::on_widthLineEdit_editingFinished()
{
    validateBoard(widthLineEdit);
    on_applyBoardButton_clicked();
}

// With a margin field as sender, an excessive total is corrected in the margin and the length is
// left alone.
void DXFWinDialog::on_horizontalMarginLineEdit_editingFinished()
{
    validateBoard(horizontalMarginLineEdit);
    on_applyBoardButton_clicked();
}

void DXFWinDialog::on_verticalMarginLineEdit_editingFinished()
{
    validateBoard(verticalMarginLineEdit);
    on_applyBoardButton_clicked();
}

// With a total as sender, the total is kept once clamped and the length is recomputed from it.
void DXFWinDialog::on_totalLengthLineEdit_editingFinished()
{
    validateBoard(totalLengthLineEdit);
    on_applyBoardButton_clicked();
}

void DXFWinDialog::on_totalWidthLineEdit_editingFinished()
{
    validateBoard(totalWidthLineEdit);
    on_applyBoardButton_clicked();
}

// Builds the new board from the fields, recovering the exact displayed size behind the rounded
// text, and asks the model to move items along with it.
void DXFWinDialog::on_addBoardButton_clicked()
{
    const double m = _toDesign();
    double length = lengthLineEdit->text().toDouble(), width = widthLineEdit->text().toDouble();
    if (std::fabs(length - _displayedBoardSize.x) < 0.001)
        length = _displayedBoardSize.x;
    if (std::fabs(width - _displayedBoardSize.y) < 0.001)
        width = _displayedBoardSize.y;
    addBoard(DoublePoint(length * m, width * m), horizontalMarginLineEdit->text().toDouble() * m,
             verticalMarginLineEdit->text().toDouble() * m, true);
}

// Size and margins are in design units. With moveItems the view goes to the board that is current
// after the add, margins included; without it, the view takes in all the items.
void DXFWinDialog::addBoard(DoublePoint boardSize, double horizontalMargin, double verticalMargin, bool moveItems)
{
    if (!_pModel)
        return;
    _pModel->addBoard(boardSize, moveItems, horizontalMargin, verticalMargin);
    if (moveItems) {
        if (DXFBoard* b = _pModel->currentBoard())
            zoomToBoundingBox(b->marginRect());
    } else {
        zoomToBoundingBox(_pModel->getAllItemsBoundingBox(true));
    }
    _updateOKButton();
}

// Copies size and margins straight from the current board in design units, so neither the fields
// nor their rounding come into it. Items are not moved.
void DXFWinDialog::on_cloneBoardButton_clicked()
{
    if (!_pModel)
        return;
    DXFBoard* b = _pModel->currentBoard();
    if (!b)
        return;
    const DoubleRect r = b->getBoundingBox();
    _pModel->addBoard(DoublePoint(r.maxX - r.minX, r.maxY - r.minY), false, b->horizontalMargin(), b->verticalMargin());
    zoomToBoundingBox(_pModel->getAllItemsBoundingBox(true));
    _updateOKButton();
}

void DXFWinDialog::on_deleteBoardButton_clicked()
{
    if (!_pModel)
        return;
    _pModel->deleteCurrentBoard();
    updateButtonsForSelectionChange();
}

// The index is passed on unclamped: on the first board selectBoard receives -1, and with no
// current board in the list indexOf gives -1, so it receives -2.
void DXFWinDialog::on_prevBoardButton_clicked()
{
    if (!_pModel)
        return;
    _pModel->selectBoard(int(_pModel->boards().indexOf(_pModel->currentBoard())) - 1);
    updateButtonsForSelectionChange();
}

// With no current board in the list, -1 + 1 asks for board 0. On the last board the index equals
// the number of boards.
void DXFWinDialog::on_nextBoardButton_clicked()
{
    if (!_pModel)
        return;
    _pModel->selectBoard(int(_pModel->boards().indexOf(_pModel->currentBoard())) + 1);
    updateButtonsForSelectionChange();
}

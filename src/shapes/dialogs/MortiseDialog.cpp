/*
 * Collects the bit, size, depth, pass depth and corner relief of a rectangular mortise, for
 * placing a new one or editing an existing one. The members hold inches and the fields hold the
 * board's unit; the _set methods give a field its range, write the value and read it back. Most
 * ranges come from the bit, so a change of bit has to be followed by those methods. The bit button
 * ends the dialog with ChooseBit, and exec() runs the chooser, fits the values to the new bit and
 * opens the dialog again.
 */
#include "shapes/dialogs/MortiseDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "shapes/dialogs/HoleLimits.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <QLabel>
#include <QSignalBlocker>

using namespace HoleLimits;

namespace {
// The depth shown when there is none above 0 to show again.
constexpr double startDepth = 0.25;
} // namespace

MortiseDialog::MortiseDialog(Board* board, int face, QWidget* parent, const char*, bool)
    : QDialog(parent), _board(board), _face(face >= 0 && face < 6 ? face : 0)
{
    // 1.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // 2. The fields show the unit of the board whose values they hold.
    const QString unit = Units::unitLabel(board && board->isMetric());
    for (QLabel* l : {WidthUnitLabel, HeightUnitLabel, DepthUnitLabel, PassDepthUnitLabel})
        l->setText(unit);
    WidthLineEdit->setFocus();
    // Keeps Return from pressing these buttons; setEditMode() decides whether it presses OK.
    ChooseBitPushButton->setAutoDefault(false);
    CancelPushButton->setAutoDefault(false);
    HelpPushButton->setAutoDefault(false);
    placeHintLabel = new QLabel(tr("To place, click Place, then click the location on the board."), this);
    placeHintLabel->setObjectName(QStringLiteral("PlaceHintLabel"));
    placeHintLabel->setWordWrap(true);
    // The button row goes to row 4 so that the hint can take row 3. removeItem() only detaches the
    // layout and does not delete it.
    gridLayout->removeItem(OkCancelHBoxLayout);
    gridLayout->addWidget(placeHintLabel, 3, 0);
    gridLayout->addLayout(OkCancelHBoxLayout, 4, 0);
    // Must come after placeHintLabel is created, as it sets the label's visibility.
    setEditMode(false);
    // 3.
    setCurrentBit(BitManager::getInstance()->getBit(QString::fromUtf8(cuttingBitName)));
    // 4.
    _setWidth(0.5);
    _setHeight(0.75);
    // 5.
    _thickness = float(thicknessOf(board, _face));
    // 6.
    _setDepth(startDepth);
    // 7.
    _setPassDepth(_bit ? _bit->description.maxPass : noBitStartPass);
}

double MortiseDialog::_scale() const
{
    return displayScale(_board);
}

double MortiseDialog::_read(const QLineEdit* edit) const
{
    return readField(edit, _scale());
}

void MortiseDialog::setEditMode(bool editing)
{
    OkPushButton->setText(editing ? tr("&OK") : tr("&Place"));
    // While editing, Return accepts the dialog; while placing, OK is not the default button, so
    // Return in a field does not start the placing.
    OkPushButton->setDefault(editing);
    OkPushButton->setAutoDefault(editing);
    placeHintLabel->setVisible(!editing);
}

// Leaves the field ranges as they are, so the _set methods have to run afterwards for the new bit
// to limit the values.
void MortiseDialog::setCurrentBit(Bit* bit)
{
    _bit = bit;
    ChooseBitPushButton->setText(bit ? bit->description.name : tr("Choose Bit"));
}

void MortiseDialog::_setWidth(double inches)
{
    const double s = _scale();
    // A mortise cannot be narrower than the bit that cuts it. On a metric board a 0.125 bit makes
    // the minimum 0.3175, and a width of 0.5 is shown as 1.27.
    _setDblRange(WidthLineEdit, (_bit ? _bit->width() : noBitWidth) * s, maxDiameter * s, 4, false);
    _setValidDbl(WidthLineEdit, inches * s);
    _width = float(_read(WidthLineEdit));
}

void MortiseDialog::_setHeight(double inches)
{
    const double s = _scale();
    _setDblRange(HeightLineEdit, (_bit ? _bit->width() : noBitWidth) * s, maxDiameter * s, 4, false);
    _setValidDbl(HeightLineEdit, inches * s);
    _height = float(_read(HeightLineEdit));
}

void MortiseDialog::_setDepth(double inches)
{
    const double s = _scale();
    _setDblRange(DepthLineEdit, 0, depthLimit(_bit, _thickness) * s, 4, true);
    _setValidDbl(DepthLineEdit, inches * s);
    _depth = float(_read(DepthLineEdit));
}

void MortiseDialog::_setPassDepth(double inches)
{
    const double s = _scale();
    // The lower bound lies above 0 because passes of no depth would never reach the bottom.
    _setDblRange(PassDepthLineEdit, minPass * s, (_bit ? _bit->description.maxPass : noBitMaxPass) * s, 4, true);
    _setValidDbl(PassDepthLineEdit, inches * s);
    _passDepth = float(_read(PassDepthLineEdit));
}

// The bit goes first because the ranges set in the later steps are taken from it.
void MortiseDialog::setValues(double width, double height, double depth, bool thru, double passDepth,
                              Relief relief, Bit* bit)
{
    // 1.
    if (bit)
        setCurrentBit(bit);
    // 2.
    _setWidth(width);
    _setHeight(height);
    // 3.
    {
        // The toggle slot would fill or clear the depth field from the old _depth; the lines below
        // do it from the new value.
        const QSignalBlocker quiet(ThruCheckBox);
        ThruCheckBox->setChecked(thru);
    }
    // Clearing the field leaves _depth alone, so there is still a depth to show when Through is
    // unchecked later.
    DepthLineEdit->setEnabled(!thru);
    if (thru)
        DepthLineEdit->clear();
    else
        _setDepth(depth > 0 ? depth : startDepth);
    // 4.
    if (passDepth > 0)
        _setPassDepth(passDepth);
    // 5.
    HTBoneRadioButton->setChecked(relief == HorizontalTBone);
    VTBoneRadioButton->setChecked(relief == VerticalTBone);
    // One of the three conditions is always true. A value outside the enum counts as Dogbone,
    // which is also what relief() returns when neither T-bone is checked.
    DogboneRadioButton->setChecked(relief != HorizontalTBone && relief != VerticalTBone);
}

double MortiseDialog::depth() const
{
    return thru() ? 0.0 : double(_depth);
}

bool MortiseDialog::thru() const
{
    return ThruCheckBox->isChecked();
}

MortiseDialog::Relief MortiseDialog::relief() const
{
    if (HTBoneRadioButton->isChecked())
        return HorizontalTBone;
    if (VTBoneRadioButton->isChecked())
        return VerticalTBone;
    return Dogbone;
}

int MortiseDialog::exec()
{
    int result = QDialog::exec();
    while (result != QDialog::Accepted && result != QDialog::Rejected) {
        BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
        if (chooser) {
            chooser->disableSettings();
            chooser->setBit(_bit, BitSelect::PocketBit);
            // The no-bit entry cannot take the bit away.
            if (chooser->exec() == 1) {
                if (Bit* chosen = chooser->bit()) {
                    setCurrentBit(chosen);
                    // The old values go through the new bit's ranges: a width of 0.125 is too
                    // narrow once a 0.25 bit is chosen and gets corrected. The depth is left out
                    // while Through is checked, since that would put a number into the emptied
                    // field.
                    _setWidth(_width);
                    _setHeight(_height);
                    _setPassDepth(_passDepth);
                    if (!thru())
                        _setDepth(_depth);
                }
            }
            delete chooser;
        }
        result = QDialog::exec();
    }
    return result;
}

void MortiseDialog::on_ChooseBitPushButton_clicked()
{
    // Ends the running QDialog::exec() with a result that the loop in exec() answers with the
    // chooser.
    done(ChooseBit);
}

void MortiseDialog::on_OkPushButton_clicked()
{
    // Return or a click may come before the fields' own editing end.
    on_WidthLineEdit_editingFinished();
    on_HeightLineEdit_editingFinished();
    // With Through checked the field is empty, and reading it would overwrite the remembered
    // depth.
    if (!thru())
        on_DepthLineEdit_editingFinished();
    on_PassDepthLineEdit_editingFinished();
    accept();
}

void MortiseDialog::on_CancelPushButton_clicked()
{
    reject();
}

void MortiseDialog::on_HelpPushButton_clicked()
{
    Help::showTopic(Help::DrillTool);
}

void MortiseDialog::on_ThruCheckBox_toggled(bool on)
{
    // With a depth of 0.375, checking Through empties the field and unchecking it shows 0.375
    // again; a remembered 0 gives 0.25 instead.
    DepthLineEdit->setEnabled(!on);
    if (on)
        DepthLineEdit->clear();
    else
        _setDepth(_depth > 0 ? _depth : startDepth);
}

void MortiseDialog::on_WidthLineEdit_editingFinished()
{
    _width = float(_read(WidthLineEdit));
}

void MortiseDialog::on_HeightLineEdit_editingFinished()
{
    _height = float(_read(HeightLineEdit));
}

void MortiseDialog::on_DepthLineEdit_editingFinished()
{
    _depth = float(_read(DepthLineEdit));
}

void MortiseDialog::on_PassDepthLineEdit_editingFinished()
{
    _passDepth = float(_read(PassDepthLineEdit));
}

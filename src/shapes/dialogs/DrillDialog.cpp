/*
 * Holds the settings of a drilled hole as text in the fields, in the board's unit, and for the
 * main hole also as inches in members. The setters for diameter, depth and pass depth set the
 * field's range, write the scaled value and read it back, so the member holds what the field reads
 * as. Those ranges depend on the drilling bit, so a newly chosen bit sends the stored values
 * through the same setters again. The bore and sink sizes have no member and are read from their
 * fields on request. A run alternates between this dialog and the bit chooser until it is accepted
 * or rejected.
 */
#include "shapes/dialogs/DrillDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "shapes/dialogs/HoleLimits.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

using namespace HoleLimits;

// The numbered steps depend on each other: the diameter and pass ranges need _bit, the depth range
// needs _bit and _thickness, and the type controls need _boreBit and _thickness for the bore depth
// range. A face outside 0 to 5 is taken as face 0, and a null board gets the label of the
// non-metric unit.
DrillDialog::DrillDialog(Board* board, int face, QWidget* parent, const char*, bool)
    : QDialog(parent), _board(board), _face(face >= 0 && face < 6 ? face : 0)
{
    // 1.
    setupUi(this);
    // The hidden pocket page takes no room.
    PocketPage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // 2. The unit of the board whose values the fields show.
    const QString unit = Units::unitLabel(board && board->isMetric());
    DiameterUnitLabel->setText(unit);
    DepthUnitLabel->setText(unit);
    PassDepthUnitLabel->setText(unit);
    DiameterLineEdit->setFocus();
    // 3.
    _bit = BitManager::getInstance()->getBit(QString::fromUtf8(cuttingBitName));
    _showBit(ChooseBitPushButton, _bit);
    // 4.
    _setDiameter(_bit ? _bit->width() : noBitWidth);
    // 5.
    _thickness = float(thicknessOf(board, _face));
    // 6.
    _setDepth(-1);
    // 7.
    _setPassDepth(_bit ? _bit->description.maxPass : noBitMaxPass);
    // 8.
    _boreBit = _bit;
    _buildTypeControls();
    // These starting values are inches and go in after _buildTypeControls() has made the fields
    // and set their ranges.
    setBoreDiameter(0.5);
    setSinkDiameter(0.5);
    setBoreDepth(0.125);
    angleComboBox->setCurrentIndex(0);
    typeComboBox->setCurrentIndex(0);
    // Called by hand because the signal is connected only below, and index 0 is already current,
    // so selecting it would emit nothing. Without this call the bore and sink rows would show for
    // a standard hole.
    onTypeChanged(0);
    connect(typeComboBox, &QComboBox::currentIndexChanged, this, &DrillDialog::onTypeChanged);
    connect(boreBitPushButton, &QPushButton::clicked, this, &DrillDialog::onChooseBoreBit);
    connect(sinkBitPushButton, &QPushButton::clicked, this, &DrillDialog::onChooseSinkBit);
    // Return in a field must not place a hole: only OK in edit mode is a default.
    ChooseBitPushButton->setAutoDefault(false);
    HelpPushButton->setAutoDefault(false);
    CancelPushButton->setAutoDefault(false);
    setEditMode(false);
    _updateOk();
}

double DrillDialog::_scale() const
{
    return displayScale(_board);
}

void DrillDialog::_buildTypeControls()
{
    const QString unit = Units::unitLabel(_board && _board->isMetric());
    auto* typeRow = new QHBoxLayout;
    typeRow->addStretch();
    typeLabel = new QLabel(tr("Type:"), this);
    typeRow->addWidget(typeLabel);
    typeComboBox = new QComboBox(this);
    typeComboBox->setObjectName(QStringLiteral("TypeComboBox"));
    typeComboBox->addItem(tr("Standard"), int(Standard));
    typeComboBox->addItem(tr("Counterbore"), int(Counterbore));
    typeComboBox->addItem(tr("Countersink"), int(Countersink));
    typeRow->addWidget(typeComboBox);
    typeRow->addStretch();
    gridLayout->addLayout(typeRow, 1, 0);
    gridLayout->setRowStretch(2, 1);

    placeHintLabel = new QLabel(tr("To place, click Place, then click the location on the board."), this);
    placeHintLabel->setObjectName(QStringLiteral("PlaceHintLabel"));
    placeHintLabel->setWordWrap(true);
    gridLayout->addWidget(placeHintLabel, 3, 0);

    // Both lambdas capture this counter by reference and advance it with the last cell of a row,
    // so the order of the calls is the layout: bore bit 3, bore diameter 4, bore depth 5, sink bit
    // 6, sink diameter 7, angle 8.
    int row = 3;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    // A row of its label and a "Choose Bit" button across the value and unit columns.
    auto bitRow = [&](const QString& text, QLabel** rowLabel, QPushButton** button) {
        *rowLabel = label(text);
        *button = new QPushButton(tr("Choose Bit"), this);
        (*button)->setAutoDefault(false);
        gridLayout_2->addWidget(*rowLabel, row, 0);
        gridLayout_2->addWidget(*button, row++, 1, 1, 2);
    };
    // A row of its label, a named entry and the unit.
    auto valueRow = [&](const QString& text, const char* name, QLabel** rowLabel, QLineEdit** entry,
                        QLabel** unitLabel) {
        *rowLabel = label(text);
        *entry = new QLineEdit(this);
        (*entry)->setObjectName(QLatin1String(name));
        *unitLabel = label(unit);
        gridLayout_2->addWidget(*rowLabel, row, 0);
        gridLayout_2->addWidget(*entry, row, 1);
        gridLayout_2->addWidget(*unitLabel, row++, 2);
    };
    bitRow(tr("Bore Bit:"), &boreBitLabel, &boreBitPushButton);
    valueRow(tr("Bore Dia:"), "BoreDiameterLineEdit", &boreDiameterLabel, &boreDiameterLineEdit,
             &boreDiameterUnitLabel);
    valueRow(tr("Bore Depth:"), "BoreDepthLineEdit", &boreDepthLabel, &boreDepthLineEdit, &boreDepthUnitLabel);
    bitRow(tr("Sink Bit:"), &sinkBitLabel, &sinkBitPushButton);
    valueRow(tr("Sink Dia:"), "SinkDiameterLineEdit", &sinkDiameterLabel, &sinkDiameterLineEdit,
             &sinkDiameterUnitLabel);
    angleLabel = label(tr("Angle:"));
    angleComboBox = new QComboBox(this);
    angleComboBox->setObjectName(QStringLiteral("AngleComboBox"));
    // The number is stored as item data beside the text; setSinkAngle() searches by it and
    // sinkAngle() returns it, so the degree sign never has to be parsed.
    for (double a : {82.0, 90.0, 100.0, 120.0})
        angleComboBox->addItem(QString::number(a, 'f', 0) + QChar(0x00B0), a);
    gridLayout_2->addWidget(angleLabel, row, 0);
    gridLayout_2->addWidget(angleComboBox, row++, 1, 1, 2);
    // At this point _boreBit is already the drilling bit, while _sinkBit is still null and its
    // button reads "Choose Bit".
    _showBit(boreBitPushButton, _boreBit);
    _showBit(sinkBitPushButton, _sinkBit);

    // A bore or cone of no or negative size is never handed on: diameters
    // from the smallest pass to the largest entry, the bore no deeper than a
    // hole may go.
    const double s = _scale();
    _setDblRange(boreDiameterLineEdit, minExtraDiameter * s, maxDiameter * s, 3, false);
    _setDblRange(sinkDiameterLineEdit, minExtraDiameter * s, maxDiameter * s, 3, false);
    _setBoreDepthRange();
}

void DrillDialog::_setBoreDepthRange()
{
    // The field is null until _buildTypeControls() has made it.
    if (!boreDepthLineEdit)
        return;
    // The limit comes from the bore bit, not the drilling bit, so setBoreBit() has to run this
    // again.
    const double limit = depthLimit(_boreBit, _thickness);
    const double s = _scale();
    _setDblRange(boreDepthLineEdit, 0, limit * s, 3, false);
}

void DrillDialog::_showBit(QPushButton* button, const Bit* bit)
{
    button->setText(bit ? bit->description.name : tr("Choose Bit"));
}

void DrillDialog::_updateOk()
{
    // Without a drilling bit there is nothing to cut the hole with.
    OkPushButton->setEnabled(_bit != nullptr);
}

// Both default flags change together, since QDialog can give Return to an auto-default button even
// when no button is marked as default. The constructor starts in placing mode; a caller that edits
// an existing hole switches afterwards.
void DrillDialog::setEditMode(bool editing)
{
    OkPushButton->setText(editing ? tr("&OK") : tr("&Place"));
    OkPushButton->setDefault(editing);
    OkPushButton->setAutoDefault(editing);
    placeHintLabel->setVisible(!editing);
}

// The lower end of the range is the bit's own width, because a bit cannot cut a hole narrower than
// itself. With a 0.25 inch bit on a metric board the range starts at 0.25 * 2.54 = 0.635.
void DrillDialog::_setDiameter(double inches)
{
    const double s = _scale();
    _setDblRange(DiameterLineEdit, (_bit ? _bit->width() : noBitWidth) * s, maxDiameter * s, 4, false);
    _setValidDbl(DiameterLineEdit, inches * s);
    _diameter = float(_read(DiameterLineEdit));
}

// Takes inches, or exactly -1 for a hole through the board, which is kept as an empty field. The
// range and the placeholder are set in both cases, so they follow the bit even when no number is
// shown.
void DrillDialog::_setDepth(double inches)
{
    const double s = _scale();
    const double limit = depthLimit(_bit, _thickness);
    _setDblRange(DepthLineEdit, 0, limit * s, 4, true);
    // The placeholder is what an empty field shows, so it tells the user whether the bit is long
    // enough to go through. Without a bit the hole counts as reaching.
    const bool reaches = !_bit || _bit->maxDepth() >= _thickness;
    DepthLineEdit->setPlaceholderText(reaches ? tr("Through the Board") : tr("Board too thick"));
    // The exact comparison holds because -1 has an exact float value, so a _depth of -1 handed
    // back by _applyLimits() still matches.
    if (inches == -1) {
        _depth = -1;
        DepthLineEdit->clear();
        return;
    }
    _setValidDbl(DepthLineEdit, inches * s);
    _depth = float(_read(DepthLineEdit));
}

// The upper end is the bit's largest pass, so this has to run again whenever the bit changes.
void DrillDialog::_setPassDepth(double inches)
{
    const double s = _scale();
    _setDblRange(PassDepthLineEdit, minPass * s, (_bit ? _bit->description.maxPass : noBitMaxPass) * s, 4, true);
    _setValidDbl(PassDepthLineEdit, inches * s);
    _passDepth = float(_read(PassDepthLineEdit));
}

// Sends the stored inches through the setters again, so that ranges, placeholder and members fit
// the bit now in _bit. Call it after _bit is assigned, not before.
void DrillDialog::_applyLimits()
{
    _setDiameter(_diameter);
    // A field the user emptied means through the board, like the −1 the
    // dialog itself stores.
    _setDepth(DepthLineEdit->text().trimmed().isEmpty() ? -1 : _depth);
    _setPassDepth(_passDepth);
    _setBoreDepthRange();
}

double DrillDialog::_read(const QLineEdit* edit) const
{
    return readField(edit, _scale());
}

// The Choose Bit button ends a run with ChooseBit, which is neither accepted nor rejected, so the
// loop opens the chooser and then runs the dialog again. The fields keep their contents, as it is
// the same object. If the chooser cannot be made, the dialog simply reopens.
int DrillDialog::exec()
{
    int result = QDialog::exec();
    while (result != QDialog::Accepted && result != QDialog::Rejected) {
        // The chooser gets this dialog's parent, because done() has hidden the dialog itself by
        // now. _chooseExtra() runs while the dialog is still open and passes the dialog instead.
        BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
        if (chooser) {
            chooser->disableSettings();
            chooser->setBit(_bit, BitSelect::DrillBit);
            if (chooser->exec() == 1) {
                // A null bit leaves the earlier choice in place.
                if (Bit* chosen = chooser->bit()) {
                    _bit = chosen;
                    _showBit(ChooseBitPushButton, _bit);
                    _applyLimits();
                    _updateOk();
                }
            }
            delete chooser;
        }
        result = QDialog::exec();
    }
    return result;
}

// A null bit resets the button's text and disables OK, but leaves the fields and their ranges as
// they were.
void DrillDialog::setCurrentBit(Bit* bit)
{
    _bit = bit;
    _showBit(ChooseBitPushButton, bit);
    if (bit)
        _applyLimits();
    _updateOk();
}

void DrillDialog::setDiameter(double inches)
{
    _setDiameter(inches);
}

void DrillDialog::setDepth(double inches)
{
    _setDepth(inches);
}

// A hole through the board gives 0, so callers need thruDrill() to tell what is meant. The text is
// checked first because a field just emptied may still have its old number in _depth until editing
// ends.
double DrillDialog::depth() const
{
    if (DepthLineEdit->text().trimmed().isEmpty())
        return 0;
    return _depth < 0 ? 0 : _depth;
}

// The last call wins: setDepth() after this puts a number back in the field, and this after
// setDepth() empties it.
void DrillDialog::setThruDrill(bool through)
{
    if (through)
        _setDepth(-1);
}

bool DrillDialog::thruDrill() const
{
    return DepthLineEdit->text().trimmed().isEmpty();
}

void DrillDialog::setPassDepth(double inches)
{
    _setPassDepth(inches);
}

// A change of index reaches onTypeChanged() through the signal, which shows the matching rows. A
// type that is not in the list leaves the selection alone.
void DrillDialog::setDrillType(DrillType type)
{
    const int index = typeComboBox->findData(int(type));
    if (index >= 0)
        typeComboBox->setCurrentIndex(index);
}

DrillDialog::DrillType DrillDialog::drillType() const
{
    return DrillType(typeComboBox->currentData().toInt());
}

void DrillDialog::setBoreBit(Bit* bit)
{
    _boreBit = bit;
    _showBit(boreBitPushButton, bit);
    _setBoreDepthRange();
}

void DrillDialog::setSinkBit(Bit* bit)
{
    _sinkBit = bit;
    _showBit(sinkBitPushButton, bit);
}

// Takes inches and writes the board's unit: the constructor's 0.5 appears as 0.5 * 2.54 = 1.27 on
// a metric board.
void DrillDialog::setBoreDiameter(double inches)
{
    _setValidDbl(boreDiameterLineEdit, inches * _scale());
}

double DrillDialog::boreDiameter() const
{
    return _read(boreDiameterLineEdit);
}

void DrillDialog::setBoreDepth(double inches)
{
    _setValidDbl(boreDepthLineEdit, inches * _scale());
}

double DrillDialog::boreDepth() const
{
    return _read(boreDepthLineEdit);
}

void DrillDialog::setSinkDiameter(double inches)
{
    _setValidDbl(sinkDiameterLineEdit, inches * _scale());
}

double DrillDialog::sinkDiameter() const
{
    return _read(sinkDiameterLineEdit);
}

// An angle of 60, say, is appended as a fifth entry after 82, 90, 100 and 120, and found there the
// next time. The text is rounded to whole degrees but the data is not, so 59.6 shows as 60 and is
// still returned as 59.6.
void DrillDialog::setSinkAngle(double degrees)
{
    int index = angleComboBox->findData(degrees);
    if (index < 0) {
        angleComboBox->addItem(QString::number(degrees, 'f', 0) + QChar(0x00B0), degrees);
        index = angleComboBox->count() - 1;
    }
    angleComboBox->setCurrentIndex(index);
}

double DrillDialog::sinkAngle() const
{
    return angleComboBox ? angleComboBox->currentData().toDouble() : 82.0;
}

// Slots named on_<object>_<signal> are connected by setupUi() through their names, so renaming a
// field in the form or a slot here breaks the link without a compile error. The type controls are
// made later and need the explicit connects in the constructor.
void DrillDialog::on_ChooseBitPushButton_clicked()
{
    done(ChooseBit);
}

void DrillDialog::on_OkPushButton_clicked()
{
    if (!_bit)
        return;
    // Return or a click may come before the field's own editing end.
    on_DiameterLineEdit_editingFinished();
    on_DepthLineEdit_editingFinished();
    on_PassDepthLineEdit_editingFinished();
    accept();
}

void DrillDialog::on_CancelPushButton_clicked()
{
    reject();
}

void DrillDialog::on_HelpPushButton_clicked()
{
    Help::showTopic(Help::DrillTool);
}

void DrillDialog::on_DiameterLineEdit_editingFinished()
{
    _diameter = float(_read(DiameterLineEdit));
}

void DrillDialog::on_DepthLineEdit_editingFinished()
{
    // Emptiness is tested before reading, since _read() would return a corrected number for an
    // empty field and lose the meaning "through the board".
    _depth = DepthLineEdit->text().trimmed().isEmpty() ? -1.0f : float(_read(DepthLineEdit));
}

void DrillDialog::on_PassDepthLineEdit_editingFinished()
{
    _passDepth = float(_read(PassDepthLineEdit));
}

// The type is read from the item data, so the index argument is not needed. Hidden fields keep
// their text, and switching back to a type brings its values back.
void DrillDialog::onTypeChanged(int)
{
    const DrillType type = drillType();
    const bool bore = type == Counterbore, sink = type == Countersink;
    for (QWidget* w : {static_cast<QWidget*>(boreBitLabel), static_cast<QWidget*>(boreBitPushButton),
                       static_cast<QWidget*>(boreDiameterLabel), static_cast<QWidget*>(boreDiameterLineEdit),
                       static_cast<QWidget*>(boreDiameterUnitLabel), static_cast<QWidget*>(boreDepthLabel),
                       static_cast<QWidget*>(boreDepthLineEdit), static_cast<QWidget*>(boreDepthUnitLabel)})
        w->setVisible(bore);
    for (QWidget* w : {static_cast<QWidget*>(sinkBitLabel), static_cast<QWidget*>(sinkBitPushButton),
                       static_cast<QWidget*>(sinkDiameterLabel), static_cast<QWidget*>(sinkDiameterLineEdit),
                       static_cast<QWidget*>(sinkDiameterUnitLabel), static_cast<QWidget*>(angleLabel),
                       static_cast<QWidget*>(angleComboBox)})
        w->setVisible(sink);
    DiameterLabel->setText(type == Standard ? tr("Diameter:") : tr("Pilot Dia:"));
    // Fits the window to the rows now visible.
    adjustSize();
}

// The operation is an int because the header does not declare BitSelect; it is cast back here.
// Null means that no chooser was made, it was cancelled, or no bit was picked, and the callers
// treat all three as no change. The bit is fetched before the chooser is deleted.
Bit* DrillDialog::_chooseExtra(int operation, Bit* current)
{
    BitSelect* chooser = BitSelect::create(_board, _face, this, QString());
    if (!chooser)
        return nullptr;
    chooser->disableSettings();
    chooser->setBit(current, BitSelect::BitOperation(operation));
    Bit* chosen = chooser->exec() == 1 ? chooser->bit() : nullptr;
    delete chooser;
    return chosen;
}

void DrillDialog::onChooseBoreBit()
{
    // The no-bit entry and Cancel both leave the bore bit as it was.
    if (Bit* bit = _chooseExtra(BitSelect::PocketBit, _boreBit))
        setBoreBit(bit);
}

void DrillDialog::onChooseSinkBit()
{
    if (Bit* bit = _chooseExtra(BitSelect::VectorBit, _sinkBit))
        setSinkBit(bit);
}

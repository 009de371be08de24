/*
 * Lets the user set the bit, depth, direction and length of a keyhole slot, and slotVector() turns
 * direction and length into a vector on the face. The fields hold display units while the members
 * hold inches; the depth and length setters write a field and read it back, so the member matches
 * what the field accepted. exec() runs in a loop: the bit button ends the dialog with ChooseBit,
 * the chooser runs, and the dialog opens again with its values kept.
 */
#include "shapes/dialogs/KeyholeDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "shapes/dialogs/HoleLimits.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <cmath>

using namespace HoleLimits;

namespace {

// The slot's unit vector on the face before the face-0 flip (face 0 is seen
// from above with y growing downwards on screen).
TykMath::Vector2d unitOf(KeyholeDialog::DirEnum d)
{
    switch (d) {
    case KeyholeDialog::Up: return {0, 1};
    case KeyholeDialog::Down: return {0, -1};
    case KeyholeDialog::Left: return {-1, 0};
    case KeyholeDialog::Right: return {1, 0};
    }
    // Reached only by a value outside the enum, which counts as Up.
    return {0, 1};
}

// The slot's length, inches.
constexpr double startLength = 0.75;
constexpr double maxLength = 1.0;
// How far from an axis a slot may lean and still count as along it, radians.
constexpr double axisSlack = 0.01;

} // namespace

const QMap<KeyholeDialog::DirEnum, QString>& KeyholeDialog::directionNames()
{
    static const QMap<DirEnum, QString> names{
        {Up, QStringLiteral("Up")}, {Down, QStringLiteral("Down")}, {Left, QStringLiteral("Left")},
        {Right, QStringLiteral("Right")}};
    return names;
}

KeyholeDialog::KeyholeDialog(Board* board, int face, QWidget* parent, const char* name, bool modal)
    : QDialog(parent), _board(board), _face(face >= 0 && face < 6 ? face : 0)
{
    // 1.
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // 2.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // 3.
    const QString unit = Units::unitLabel(board && board->isMetric());
    DepthUnitLabel->setText(unit);
    LengthUnitLabel->setText(unit);
    // 4.
    const QList<Bit*> bits = BitManager::getInstance()->getBitList(Bit::Keyhole);
    // Counted once here; the bit button uses it to decide whether there is a choice to offer.
    _keyholeBits = int(bits.size());
    setBit(bits.isEmpty() ? nullptr : bits.first());
    // 5.
    {
        // Filling the list changes its current index, which would run the direction slot too
        // early. The map is walked in key order, so an entry's row equals its enum value, and
        // setDirection() relies on that.
        const QSignalBlocker quiet(DirectionComboBox);
        for (auto it = directionNames().cbegin(); it != directionNames().cend(); ++it)
            DirectionComboBox->insertItem(int(it.key()), it.value());
        DirectionComboBox->setCurrentIndex(int(Up));
    }
    _direction = Up;
    // 6.
    _thickness = thicknessOf(board, _face);
    // 7.
    _setDepth(_bit ? _bit->maxDepth() : 0.0);
    // 8.
    _setLength(startLength);
}

double KeyholeDialog::_scale() const
{
    return displayScale(_board);
}

void KeyholeDialog::_updateOk()
{
    // A keyhole needs its bit: the neck of a missing bit cannot be cut.
    OkPushButton->setEnabled(_bit != nullptr);
}

void KeyholeDialog::_setDepth(double inches)
{
    const double s = _scale();
    // The top is the smaller of the board's thickness and the bit's reach: a 0.75 inch board and a
    // bit reaching 0.5 give 0.5, shown as 1.27 on a metric board. So _thickness must be set before
    // this runs.
    _setDblRange(DepthLineEdit, 0, depthLimit(_bit, _thickness) * s, 4, true);
    _setValidDbl(DepthLineEdit, inches * s);
    _depth = readField(DepthLineEdit, s);
}

void KeyholeDialog::_setLength(double inches)
{
    const double s = _scale();
    _setDblRange(LengthLineEdit, 0, maxLength * s, 4, false);
    _setValidDbl(LengthLineEdit, inches * s);
    _length = readField(LengthLineEdit, s);
}

void KeyholeDialog::setBit(Bit* bit)
{
    _bit = bit;
    BitSelectPushButton->setText(bit ? bit->description.name : tr("Choose Bit"));
    // At construction the depth field has no range yet: step 7 sets it.
    if (DepthLineEdit->validator())
        _setDepth(_depth);
    _updateOk();
}

void KeyholeDialog::setDepth(double inches)
{
    _setDepth(inches);
}

void KeyholeDialog::setLength(double inches)
{
    _setLength(inches);
}

void KeyholeDialog::setDirection(DirEnum direction)
{
    DirectionComboBox->setCurrentIndex(int(direction));
    _direction = direction;
}

void KeyholeDialog::setDirection(const TykMath::Vector2d& slot)
{
    // On face 0 the y axis runs against the direction names, so it is negated first: a slot of (0,
    // -2) becomes y = 2, angle pi/2, which is Up.
    const double y = _face == 0 ? -slot.y : slot.y;
    const double a = std::atan2(y, slot.x);
    const double quarter = M_PI / 2;
    // Left is what remains after the three tests, since its angle can come out as pi or as -pi. A
    // slot slanting by more than the slack also ends here, while a zero vector has angle 0 and
    // reads as Right.
    DirEnum d = Left;
    if (std::fabs(a) < axisSlack)
        d = Right;
    else if (a > quarter - axisSlack && a < quarter + axisSlack)
        d = Up;
    else if (a > -quarter - axisSlack && a < -quarter + axisSlack)
        d = Down;
    setDirection(d);
}

TykMath::Vector2d KeyholeDialog::slotVector() const
{
    // Without a board the factor is 0 and so is the vector. At 100 units per inch a 0.75 slot
    // going Up gives (0, 75), or (0, -75) on face 0.
    const double perInch = _board ? _board->unitsPerInch() : 0;
    const double l = _length * perInch;
    TykMath::Vector2d u = unitOf(_direction);
    if (_face == 0)
        u.y = -u.y;
    return {l * u.x, l * u.y};
}

int KeyholeDialog::exec()
{
    int result = QDialog::exec();
    while (result != QDialog::Accepted && result != QDialog::Rejected) {
        // The chooser gets this dialog's parent, because the dialog itself is hidden while the
        // chooser runs.
        BitSelect* chooser = BitSelect::create(_board, _face, parentWidget(), QString());
        if (chooser) {
            chooser->disableSettings();
            chooser->setBit(_bit, BitSelect::KeyholeBit);
            if (chooser->exec() == 1) {
                // A chooser accepted without a bit leaves the current one in place.
                if (Bit* chosen = chooser->bit())
                    setBit(chosen);
            }
            delete chooser;
        }
        result = QDialog::exec();
    }
    return result;
}

void KeyholeDialog::on_BitSelectPushButton_clicked()
{
    // With one keyhole bit there is nothing to choose, unless the dialog was
    // given none (a keyhole whose bit is gone): OK waits for one.
    if (_keyholeBits > 1 || (!_bit && _keyholeBits > 0))
        done(ChooseBit);
}

void KeyholeDialog::on_OkPushButton_clicked()
{
    if (!_bit)
        return;
    on_DepthLineEdit_editingFinished();
    on_LengthLineEdit_editingFinished();
    accept();
}

void KeyholeDialog::on_CancelPushButton_clicked()
{
    reject();
}

void KeyholeDialog::on_HelpPushButton_clicked()
{
    Help::showTopic(Help::Keyhole);
}

void KeyholeDialog::on_DepthLineEdit_editingFinished()
{
    _depth = readField(DepthLineEdit, _scale());
}

void KeyholeDialog::on_LengthLineEdit_editingFinished()
{
    _length = readField(LengthLineEdit, _scale());
}

void KeyholeDialog::on_DirectionComboBox_currentIndexChanged(int)
{
    const QString text = DirectionComboBox->currentText();
    // A text that names no direction reads as Up.
    _direction = directionNames().key(text, Up);
}

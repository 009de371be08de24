// How the model lies and how large it is in the slicing wizard: quarter
// turns, flips and the mirror, the reset of every turn, the scale factors and
// working sizes with the aspect lock, and the tilt and spin of the slicing
// plane for the current piece with the plane range they give.
#include "slicer/StlImportWizard.h"

#include "mesh/StlShape.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/SliceController.h"
#include "slicer/StlSliceItem.h"
#include "widgets/ViewArea.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool isRed(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base) == QColor(Qt::red);
}

// A matrix of turns and flips only keeps lengths: M·Mᵀ is the identity.
// Anything else has a scaling in it.
bool holdsScaling(const TransformMatrix& m)
{
    const double rows[3][3] = {{m.a11, m.a12, m.a13}, {m.a21, m.a22, m.a23}, {m.a31, m.a32, m.a33}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += rows[i][k] * rows[j][k];
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > 1e-9)
                return true;
        }
    return false;
}

// Two decimals, never "-0.00" for an angle of zero.
QString angleText(double degrees)
{
    return QString::number(degrees + 0.0, 'f', 2);
}

} // namespace

void StlImportWizard::_transformBoth(const TransformMatrix& m)
{
    currentSlice->data->shape->transform(m);
    workingModel.transform(m);
}

// The quarter turns, the half turn and the mirror. Each first finishes a
// pending plane-range recalculation, which reads the untransformed piece.
#define HB_TURN(slot, type)                                                                                  \
    void StlImportWizard::slot()                                                                             \
    {                                                                                                        \
        if (!modelLoaded())                                                                                  \
            return;                                                                                          \
        finishTimer();                                                                                       \
        TransformMatrix m;                                                                                   \
        m.factory(TransformMatrix::type);                                                                    \
        _transformBoth(m);                                                                                   \
        setupStl(false);                                                                                     \
    }

HB_TURN(rotateUp, RotXPos90)
HB_TURN(rotateDown, RotXNeg90)
HB_TURN(rotateLeft, RotYPos90)
HB_TURN(rotateRight, RotYNeg90)
HB_TURN(spinLeft, RotZPos90)
HB_TURN(spinRight, RotZNeg90)
HB_TURN(flip, FlipXZ)
HB_TURN(flipZ, FlipZ)
#undef HB_TURN

void StlImportWizard::resetAxes()
{
    if (!modelLoaded())
        return;
    finishTimer();
    StlSliceData* data = currentSlice->data;
    data->spin = 0;
    data->tilt = 0;
    const TransformMatrix undo = data->shape->matrix.inverse();
    const bool undoesScaling = holdsScaling(undo);
    _transformBoth(undo);
    // The recorded matrix holds the scaling too: once it is undone the
    // factors are 1 again, or typing the same factor would read as no change.
    if (undoesScaling) {
        scaleX = scaleY = scaleZ = 1.0;
        for (QLineEdit* edit : {ui.xScaleEdit, ui.yScaleEdit, ui.zScaleEdit})
            edit->setText(QString::number(1.0, 'f', 3));
    }
    updateTilt();
    planeController->setDefault();
    setupStl(true);
}

void StlImportWizard::on_xScaleEdit_editingFinished()
{
    scaleChanged(X, ui.xScaleEdit->text().toDouble());
}

void StlImportWizard::on_yScaleEdit_editingFinished()
{
    scaleChanged(Y, ui.yScaleEdit->text().toDouble());
}

void StlImportWizard::on_zScaleEdit_editingFinished()
{
    scaleChanged(Z, ui.zScaleEdit->text().toDouble());
}

void StlImportWizard::on_xSizeEdit_editingFinished()
{
    sizeChanged(X, ui.xSizeEdit->text().toDouble());
}

void StlImportWizard::on_ySizeEdit_editingFinished()
{
    sizeChanged(Y, ui.ySizeEdit->text().toDouble());
}

void StlImportWizard::on_zSizeEdit_editingFinished()
{
    sizeChanged(Z, ui.zSizeEdit->text().toDouble());
}

void StlImportWizard::scaleChanged(Axis axis, double value)
{
    if (revertPromptOpen || !modelLoaded())
        return;
    double* scales[3] = {&scaleX, &scaleY, &scaleZ};
    QLineEdit* scaleEdits[3] = {ui.xScaleEdit, ui.yScaleEdit, ui.zScaleEdit};
    QLineEdit* sizeEdits[3] = {ui.xSizeEdit, ui.ySizeEdit, ui.zSizeEdit};
    if (value == *scales[axis] && !isRed(scaleEdits[axis]) && !isRed(sizeEdits[axis]))
        return;
    if (sliced && !implicitRevert()) {
        updateScale(1, 1, 1);
        return;
    }
    const double old[3] = {scaleX, scaleY, scaleZ};
    // An infinite factor would turn every coordinate into infinity or NaN.
    if (!(value > 0) || !std::isfinite(value)) {
        setEditBackground(scaleEdits[axis], Qt::red);
        return;
    }
    double next[3] = {old[0], old[1], old[2]};
    if (aspectMode == AllLocked)
        next[0] = next[1] = next[2] = value;
    else if (aspectMode == XYLocked && axis != Z)
        next[0] = next[1] = value;
    else
        next[axis] = value;
    // A finite factor can still carry the mesh past the largest double.
    const double extents[3] = {extentX, extentY, extentZ};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(extents[i] * (next[i] / old[i]))) {
            setEditBackground(scaleEdits[axis], Qt::red);
            return;
        }
    setEditBackground(scaleEdits[axis], QGuiApplication::palette().color(QPalette::Base));
    scaleX = next[0];
    scaleY = next[1];
    scaleZ = next[2];
    const double maxOld = *std::max_element(old, old + 3), minOld = *std::min_element(old, old + 3);
    const double maxNew = *std::max_element(next, next + 3), minNew = *std::min_element(next, next + 3);
    // The zoom range follows the model's growth.
    ui.stlViewAreaImport->scaleZoomExtents(float(maxOld / maxNew), float(minOld / minNew));
    updateScale(next[0] / old[0], next[1] / old[1], next[2] / old[2]);
}

void StlImportWizard::sizeChanged(Axis axis, double size)
{
    if (!modelLoaded())
        return;
    QLineEdit* sizeEdits[3] = {ui.xSizeEdit, ui.ySizeEdit, ui.zSizeEdit};
    const double extents[3] = {extentX, extentY, extentZ};
    const double scales[3] = {scaleX, scaleY, scaleZ};
    QLineEdit* edit = sizeEdits[axis];
    if (size > 0) {
        // A flat plate has no extent to stretch: no factor gives it a size.
        const double scale = size / (extents[axis] * conversionFactor) * scales[axis];
        if (extents[axis] == 0 || !std::isfinite(scale)) {
            setEditBackground(edit, Qt::red);
            return;
        }
        setEditBackground(edit, QGuiApplication::palette().color(QPalette::Base));
        scaleChanged(axis, scale);
    } else {
        // An invalid size puts the axis (and those locked with it) back to scale 1.
        setEditBackground(edit, Qt::red);
        scaleChanged(axis, 1.0);
    }
}

void StlImportWizard::updateScale(double rx, double ry, double rz)
{
    if (!modelLoaded())
        return;
    finishTimer();
    if (rx != 1 || ry != 1 || rz != 1) {
        TransformMatrix m;
        m.scaleFactory(rx, ry, rz);
        _transformBoth(m);
    }
    setupStl(false);
    ui.xScaleEdit->setText(QString::number(scaleX, 'f', 3));
    ui.yScaleEdit->setText(QString::number(scaleY, 'f', 3));
    ui.zScaleEdit->setText(QString::number(scaleZ, 'f', 3));
    planeController->setDefault();
    showSize();
}

void StlImportWizard::setAspectRatio(AspectRatio aspect)
{
    aspectMode = aspect;
    static const char* const icons[3] = {":/All Locked", ":/XY Locked", ":/None Locked"};
    ui.lockAspectToolButton->setIcon(QIcon(QString::fromLatin1(icons[std::clamp(int(aspect), 0, 2)])));
    showSize();
}

void StlImportWizard::on_lockAspectToolButton_clicked()
{
    setAspectRatio(AspectRatio((aspectMode + 1) % 3));
}

void StlImportWizard::updateTilt()
{
    if (!modelLoaded())
        return;
    StlSliceData* data = currentSlice->data;
    const double spin = data->spin, tilt = data->tilt;
    {
        const QSignalBlocker quietSpin(ui.spinSlider), quietTilt(ui.tiltSlider);
        // The sliders and the spin edit show the negated angle: the tilt
        // slider's inverted look puts a larger tilt higher.
        adjustView->setSpin(spin);
        ui.spinSlider->setValue(int(-std::lround(spin)));
        ui.spinLineEdit->setText(angleText(-spin));
        adjustView->setTilt(tilt);
        ui.tiltSlider->setValue(int(-std::lround(tilt)));
        ui.tiltLineEdit->setText(angleText(tilt));
    }
    if (rotaryMode) {
        requestUpdateView();
        tiltTimer.start(16);
    } else if (std::trunc(spin) == 0 && std::trunc(tilt) == 0) {
        // Below one degree the untilted range serves.
        tiltTimer.stop();
        const StlShape* piece = data->shape;
        const double oldUpper = planeController->upperLimit;
        planeController->upperLimit = piece->maxZ;
        planeController->lowerLimit = piece->minZ;
        planeController->updatePlane(planeController->planeZ + planeController->upperLimit - oldUpper,
                                     SliceController::InputDirect);
    } else {
        // Bursts of slider moves within 16 ms cost one recalculation.
        tiltTimer.start(16);
    }
}

void StlImportWizard::tiltCalcTimeout()
{
    if (!modelLoaded())
        return;
    const StlSliceData* data = currentSlice->data;
    const double S = data->spin * std::numbers::pi / 180, T = data->tilt * std::numbers::pi / 180;
    StlShape copy(*data->shape);
    if (!rotaryMode) {
        // The cut frame Rx(T)·Ry(S): spin about +y first, then tilt.
        TransformMatrix c;
        c.factory(TransformMatrix::ThreeAngles, 0, S, 0);
        c *= TransformMatrix(T, std::cos(S), 0, std::sin(S));
        // Measured about the piece's centre and put back in the frame of its
        // untilted extents.
        const double cx = (copy.minX + copy.maxX) / 2, cy = (copy.minY + copy.maxY) / 2,
                     cz = (copy.minZ + copy.maxZ) / 2;
        copy.translate(-cx, -cy, -cz);
        copy.transform(c);
        const double oldUpper = planeController->upperLimit;
        planeController->upperLimit = copy.maxZ + cz;
        planeController->lowerLimit = copy.minZ + cz;
        planeController->updatePlane(planeController->planeZ + planeController->upperLimit - oldUpper,
                                     SliceController::InputDirect);
        return;
    }
    TransformMatrix r;
    r.factory(TransformMatrix::ThreeAngles, 0, -S, 0);
    r *= TransformMatrix(T, 1, 0, 0);
    copy.transform(r.inverse());
    copy.translate(0, 0, adjustView->planeHeight());
    const double radius = copy.getMaxRadius();
    // The rotary stock's limit in inches; the fourth axis's is not used here.
    const double perInch = getConversionFactor(QStringLiteral("inches"), designUnits);
    adjustView->setMinDiameter(2 * radius, StlShape::MAX_CYLINDER_RADIUS >= radius / perInch);
    requestUpdateView();
}

double StlImportWizard::_clampAngle(double value, bool isSpin)
{
    // The sliders hold the negated angle: clamp as they would.
    double v = -value;
    tiltRangeCheck(v, isSpin);
    return -v;
}

void StlImportWizard::tiltRangeCheck(double& value, bool isSpin)
{
    const QSlider* slider = isSpin ? ui.spinSlider : ui.tiltSlider;
    value = std::clamp(value, double(slider->minimum()), double(slider->maximum()));
}

void StlImportWizard::absTilt(double angle, bool isSpin)
{
    if (!modelLoaded())
        return;
    double v = angle;
    tiltRangeCheck(v, isSpin);
    (isSpin ? currentSlice->data->spin : currentSlice->data->tilt) = -v;
    updateTilt();
}

void StlImportWizard::relTilt(double delta, bool isSpin)
{
    if (!modelLoaded())
        return;
    double& angle = isSpin ? currentSlice->data->spin : currentSlice->data->tilt;
    double v = delta - angle;
    tiltRangeCheck(v, isSpin);
    angle = -v;
    updateTilt();
}

// Every tilt and spin control sets the current piece's angle, held to its
// slider's range, and refreshes.
#define HB_ANGLE(slot, isSpin, expr)                                                                         \
    void StlImportWizard::slot()                                                                             \
    {                                                                                                        \
        if (!modelLoaded())                                                                                  \
            return;                                                                                          \
        double& angle = isSpin ? currentSlice->data->spin : currentSlice->data->tilt;                        \
        angle = _clampAngle(expr, isSpin);                                                                   \
        updateTilt();                                                                                        \
    }

HB_ANGLE(on_tiltLineEdit_editingFinished, false, ui.tiltLineEdit->text().toDouble())
HB_ANGLE(on_tiltCenterBtn_clicked, false, 0.0)
HB_ANGLE(on_tiltRelUp1Btn_clicked, false, angle + 1)
HB_ANGLE(on_tiltRelDown1Btn_clicked, false, angle - 1)
HB_ANGLE(on_tiltRelUp7Btn_clicked, false, angle + 7)
HB_ANGLE(on_tiltRelDown7Btn_clicked, false, angle - 7)
HB_ANGLE(on_tiltAbsUp45Btn_clicked, false, 45.0)
HB_ANGLE(on_tiltAbsDown45Btn_clicked, false, -45.0)
HB_ANGLE(on_tiltAbsUp90Btn_clicked, false, 90.0)
HB_ANGLE(on_tiltAbsDown90Btn_clicked, false, -90.0)
// The spin edit shows the negated spin.
HB_ANGLE(on_spinLineEdit_editingFinished, true, -ui.spinLineEdit->text().toDouble())
HB_ANGLE(on_spinCenterBtn_clicked, true, 0.0)
HB_ANGLE(on_spinRelCW1Btn_clicked, true, angle + 1)
HB_ANGLE(on_spinRelCCW1Btn_clicked, true, angle - 1)
HB_ANGLE(on_spinRelCW7Btn_clicked, true, angle + 7)
HB_ANGLE(on_spinRelCCW7Btn_clicked, true, angle - 7)
HB_ANGLE(on_spinAbsCW45Btn_clicked, true, 45.0)
HB_ANGLE(on_spinAbsCCW45Btn_clicked, true, -45.0)
HB_ANGLE(on_spinAbsCW90Btn_clicked, true, 90.0)
HB_ANGLE(on_spinAbsCCW90Btn_clicked, true, -90.0)
HB_ANGLE(on_spinAbsCW180Btn_clicked, true, 180.0)
HB_ANGLE(on_spinAbsCCW180Btn_clicked, true, -180.0)
#undef HB_ANGLE

void StlImportWizard::on_tiltSlider_valueChanged(int value)
{
    if (!modelLoaded())
        return;
    currentSlice->data->tilt = _clampAngle(-value, false);
    updateTilt();
}

void StlImportWizard::on_spinSlider_valueChanged(int value)
{
    if (!modelLoaded())
        return;
    currentSlice->data->spin = _clampAngle(-value, true);
    updateTilt();
}

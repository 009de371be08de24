/*
 * Keeps two sliders, two text fields and a checkbox in step with the stored tilt. Slider moves go
 * through hSliderChanged() and vSliderChanged(), which store the value, rewrite the field and emit
 * tiltChanged(); typed text reaches the same sliders through eventFilter() and commit(). The
 * vertical slider runs opposite to the stored tilt, so every crossing between the two flips the
 * sign.
 */
#include "shapes/dialogs/CarvTiltDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

CarvTiltDialog::CarvTiltDialog(QWidget* parent)
    : VCarvTiltDialog(parent)
{
    connect(hSlider, &QSlider::valueChanged, this, &CarvTiltDialog::hSliderChanged);
    connect(vSlider, &QSlider::valueChanged, this, &CarvTiltDialog::vSliderChanged);
    // Bound to clicked, which setChecked() does not raise, so init() and clear() can set the box
    // without running tiltMaskChanged().
    connect(tiltMaskCheckBox, &QCheckBox::clicked, this, &CarvTiltDialog::tiltMaskChanged);
    connect(clearButton, &QPushButton::clicked, this, &CarvTiltDialog::clear);
    // Each change is applied as it is made: closing keeps them all. Close is
    // not the default button: Return and Enter in the fields commit the typed
    // tilt and must not shut the window.
    if (QPushButton* close = buttonBox->button(QDialogButtonBox::Close))
        close->setAutoDefault(false);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &CarvTiltDialog::reject);
    hLineEdit->installEventFilter(this);
    vLineEdit->installEventFilter(this);
}

void CarvTiltDialog::init(int h, int v, bool fallThrough)
{
    // A slider that moves runs its slot at once, which also fills the field and emits.
    if (h != _hTilt)
        hSlider->setValue(h);
    if (v != _vTilt)
        vSlider->setValue(-v);
    if (fallThrough != _fallThrough) {
        _fallThrough = fallThrough;
        tiltMaskCheckBox->setChecked(fallThrough);
    }
    // A value outside the sliders' range is still the selection's.
    _hTilt = h;
    _vTilt = v;
}

void CarvTiltDialog::hSliderChanged(int value)
{
    _hTilt = value;
    hLineEdit->setText(QString::number(value));
    emit tiltChanged();
}

void CarvTiltDialog::vSliderChanged(int value)
{
    // A slider at 10 stores and shows -10; init() with -10 puts the slider back at 10.
    _vTilt = -value;
    vLineEdit->setText(QString::number(_vTilt));
    emit tiltChanged();
}

void CarvTiltDialog::tiltMaskChanged()
{
    _fallThrough = tiltMaskCheckBox->isChecked();
    emit tiltChanged();
}

void CarvTiltDialog::clear()
{
    if (_hTilt != 0)
        hSlider->setValue(0);
    if (_vTilt != 0)
        vSlider->setValue(0);
    if (_fallThrough) {
        _fallThrough = false;
        tiltMaskCheckBox->setChecked(false);
    }
    // Sliders already at 0 and a box set from code stay silent, so this send covers those cases.
    emit tiltChanged();
}

int CarvTiltDialog::valueAsInt(QLineEdit* field) const
{
    bool ok = false;
    const int value = field ? field->text().toInt(&ok, 10) : 0;
    if (!ok)
        return 0;
    return std::clamp(value, hSlider->minimum(), hSlider->maximum());
}

void CarvTiltDialog::commit(QLineEdit* field)
{
    if (field == hLineEdit) {
        _hTilt = valueAsInt(hLineEdit);
        hSlider->setValue(_hTilt);
    } else {
        _vTilt = valueAsInt(vLineEdit);
        vSlider->setValue(-_vTilt);
    }
    // A slider already standing at the value emits nothing, so the commit is announced here as
    // well.
    emit tiltChanged();
}

bool CarvTiltDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == hLineEdit || field == vLineEdit)) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            commit(field);
            // Return is consumed, so the dialog's own key handling never sees it.
            return true;
        }
        // Losing focus commits too, but the event travels on because the field must still handle
        // it.
        if (event->type() == QEvent::FocusOut)
            commit(field);
    }
    return VCarvTiltDialog::eventFilter(watched, event);
}

void CarvTiltDialog::done(int result)
{
    // The window's close of a shown dialog rejects it and so comes here too.
    VCarvTiltDialog::done(result);
    emit aboutToClose();
}

// The puff dialog: the form's set-up, reading a puff in and making one out.
#include "shapes/dialogs/PuffDialog.h"

#include "carving/Carving.h"
#include "shapes/PuffSurface.h"
#include "widgets/Help.h"
#include "widgets/TYKValidatorHelper.h"
#include "widgets/Units.h"

#include <cmath>
#include <numbers>

// Q_INIT_RESOURCE must stand outside any namespace, hence a plain static function. The constructor
// calls it before setupUi(), so that the pictures are registered when the form is built.
static void initPuffPictures()
{
    Q_INIT_RESOURCE(puffpictures);
}

PuffDialog::PuffDialog(QWidget* parent, bool isMetric, const char* title, bool modal, Qt::WindowFlags)
    : QDialog(parent), metric(isMetric)
{
    initPuffPictures();
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (title && *title)
        setWindowTitle(QString::fromUtf8(title));
    setModal(modal);
    heightUnitLabel->setText(Units::unitLabel(metric));
    // Both units give the same limits: 12.7 / 2.54 is 5 inches, and the default 1.27 / 2.54 is
    // 0.5.
    TYKValidatorHelper::_setDblRange(heightEdit, 0, metric ? 12.7 : 5, 3, false);
    heightEdit->setText(QString::number(metric ? 1.27 : 0.5, 'g', 6));
    // The ids are the puff's mode values: setSurface() finds the button by mode and makeSurface()
    // stores the checked id as the mode. NoneId must therefore differ from every mode.
    profileButtonGroup->setId(noneButton, NoneId);
    profileButtonGroup->setId(curveButton, PuffSurface::Curve);
    profileButtonGroup->setId(bevelButton, PuffSurface::Bevel);
    profileButtonGroup->setId(flatButton, PuffSurface::Flat);
    profileButtonGroup->setId(bubbleButton, PuffSurface::Bubble);
    angleSlider->setValue(45);
    disableAngleSlider(false);
}

void PuffDialog::setSurface(TykPtrToConst<Surface> surface)
{
    const auto* puff = dynamic_cast<const PuffSurface*>(surface.get());
    if (!puff || puff->type == Surface::TypeNone)
        return;
    if (QAbstractButton* b = profileButtonGroup->button(puff->mode))
        b->click();
    angleSlider->setValue(int(double(float(puff->angle)) * 180 / std::numbers::pi));
    heightEdit->setText(QString::number(double(puff->height) * (metric ? 2.54 : 1.0), 'g', 6));
}

float PuffDialog::heightInches() const
{
    bool ok = false;
    const float v = heightEdit->text().toFloat(&ok);
    // toFloat() also accepts "inf" and "nan" with ok set, so the finite test is needed besides it.
    if (!ok || !std::isfinite(v))
        return 0;
    return metric ? float(double(v) / 2.54) : v;
}

double PuffDialog::angleRadians() const
{
    return double(float(angleSlider->value() * std::numbers::pi / 180));
}

TykPtr<Surface> PuffDialog::surface(Carving* carving) const
{
    return makeSurface(carving, checkedId(), angleRadians(), heightInches());
}

TykPtr<Surface> PuffDialog::makeSurface(Carving* carving, int id, double angle, float height)
{
    const auto* own = carving ? dynamic_cast<const PuffSurface*>(carving->surface.get()) : nullptr;
    // From or to Bubble the map is of another kind: the new puff starts without one.
    const bool fresh = !own || (id == PuffSurface::Bubble) != (own->mode == PuffSurface::Bubble);
    // Curve to Bubble and Bubble to Flat start fresh; Flat to Bevel and Bubble to Bubble copy the
    // old puff, whose mode, angle and height are then overwritten.
    auto* s = fresh ? new PuffSurface() : new PuffSurface(*own);
    s->setRegion(carving ? carving->surfaceCarving() : nullptr, true);
    // NoneId is stored like any other id. Nothing here turns it into an empty surface, so the
    // caller has to look at the id itself.
    s->mode = id;
    s->angle = angle;
    s->height = height;
    s->regionChanged = true;
    return TykPtr<Surface>(s);
}

void PuffDialog::disableAngleSlider(bool disable)
{
    angleSlider->setEnabled(!disable);
    shallowAnglePixmapLabel->setEnabled(!disable);
    steepAnglePixmapLabel->setEnabled(!disable);
}

// The signal comes for switching off too, so leaving Bevel enables the slider again.
void PuffDialog::on_bevelButton_toggled(bool checked)
{
    // Bevel does not use the angle.
    disableAngleSlider(checked);
}

void PuffDialog::on_buttonHelp_clicked()
{
    Help::showTopic(Help::Puff);
}

void PuffDialog::on_buttonOk_clicked()
{
    accept();
}

void PuffDialog::on_buttonCancel_clicked()
{
    reject();
}

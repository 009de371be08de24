#include "shapes/dialogs/TabDialog.h"

#include <QtGlobal>

namespace {

// The width and height lists' sizes, in step units; position 0 is empty.
constexpr int stepSizes[] = {16, 24, 32};

// Whether a length reaches a size: above it, or equal within Dim's tolerance.
bool reaches(Dim length, Dim size)
{
    return length > size || length.isEqual(size);
}

} // namespace

TabDialog::TabDialog(QWidget* parent, const char* name, bool modal) : VTabDialog(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Only a user's pick re-checks: activated, not currentIndexChanged.
    connect(tabStyleComboBox, &QComboBox::activated, this, &TabDialog::comboChanged);
    connect(tabWidthComboBox, &QComboBox::activated, this, &TabDialog::comboChanged);
    connect(tabHeightComboBox, &QComboBox::activated, this, &TabDialog::comboChanged);
    connect(tabDepthFractionEdit, &QLineEdit::textChanged, this, &TabDialog::comboChanged);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TabDialog::stepUnit() const
{
    // Boards finer than 128 units per inch (50 per centimetre) have a whole
    // step; coarser ones, which project records can hold, would otherwise
    // get a step of 0 and tabs of no size.
    const int divisor = metric ? 50 : 128;
    return qMax(1, unitsPerDisplayUnit / divisor);
}

int TabDialog::_sizeAt(int position) const
{
    if (position < 1 || position > 3)
        return 0;
    return stepSizes[position - 1] * stepUnit();
}

int TabDialog::_positionOf(Dim size) const
{
    int position = 0;
    for (int p = 1; p <= 3; ++p)
        if (reaches(size, Dim(_sizeAt(p))))
            position = p;
    return position;
}

Dim TabDialog::placeTabWidth() const
{
    return Dim(_sizeAt(tabWidthComboBox->currentIndex()));
}

Dim TabDialog::placeTabHeight() const
{
    return Dim(_sizeAt(tabHeightComboBox->currentIndex()));
}

double TabDialog::placeTabDepth() const
{
    return tabDepthFractionEdit->value();
}

int TabDialog::placeTabProfile() const
{
    const int position = tabStyleComboBox->currentIndex();
    return position < 0 ? 0 : position + 1;
}

void TabDialog::setPlaceTabProfile(int profile)
{
    tabStyleComboBox->setCurrentIndex(profile >= 1 && profile <= 4 ? profile - 1 : -1);
}

void TabDialog::setPlaceTabWidth(Dim width)
{
    tabWidthComboBox->setCurrentIndex(_positionOf(width));
}

void TabDialog::setPlaceTabHeight(Dim height)
{
    tabHeightComboBox->setCurrentIndex(_positionOf(height));
}

void TabDialog::setPlaceTabDepth(double depth)
{
    tabDepthFractionEdit->setValue(depth, 3);
}

bool TabDialog::validateDepth()
{
    // 1. Board units.
    const double d = tabDepthFractionEdit->value() * unitsPerDisplayUnit;
    // 2. No deeper than the board, no shallower than the tab stands; a text
    // that does not read as a length is no depth at all.
    const Dim height(_sizeAt(tabHeightComboBox->currentIndex()));
    const bool readable = !tabDepthFractionEdit->text().trimmed().isEmpty() && tabDepthFractionEdit->valid();
    _depthOk = readable && reaches(Dim(_thickness), Dim(d)) && reaches(Dim(d), height);
    // 3.
    tabDepthFractionEdit->setStyleSheet(_depthOk ? QString() : QStringLiteral("background-color: red"));
    return _depthOk;
}

void TabDialog::comboChanged()
{
    // 1. The style and width do not bear on the depth.
    QObject* from = sender();
    if (from == tabHeightComboBox || from == tabDepthFractionEdit)
        validateDepth();
    // 2.
    const int style = tabStyleComboBox->currentIndex();
    bool ok = false;
    if (style == 0)
        ok = true; // "None" removes tabs: nothing to check
    else if (style > 0)
        ok = tabWidthComboBox->currentIndex() > 0 && tabHeightComboBox->currentIndex() > 0 && _depthOk;
    buttonOk->setEnabled(ok);
}

int TabDialog::exec(bool isMetric, int upm, double thickness, bool reset)
{
    // 1.
    metric = isMetric;
    unitsPerDisplayUnit = upm;
    _thickness = thickness;
    // 2.
    if (reset) {
        tabStyleComboBox->setCurrentIndex(1);
        tabWidthComboBox->setCurrentIndex(1);
        tabHeightComboBox->setCurrentIndex(1);
        tabDepthFractionEdit->setValue(upm > 0 ? thickness / upm : 0.0, 3);
        // The whole thickness is good even where three decimals round it up.
        _depthOk = true;
        tabDepthFractionEdit->setStyleSheet(QString());
    } else {
        validateDepth();
    }
    // 3.
    tabUnitsTextLabel->setText(metric ? tr("cm.") : tr("in."));
    // 4.
    comboChanged();
    // 5.
    return QDialog::exec() == QDialog::Accepted ? 1 : 0;
}

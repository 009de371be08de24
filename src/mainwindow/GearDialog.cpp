/*
 * Builds a form whose fields feed each other, then reports edits through two signals. Teeth, pitch
 * and size are tied by size = factor × teeth / pitch, so the start values carry no size and it is
 * worked out when the form is built. An edit of one of the three goes through the recency list,
 * which picks the field to recompute; a change of type always recomputes the size. While the code
 * itself sets fields, m_updating is on, so those changes neither reorder the list nor emit
 * gearChanged.
 */
#include "mainwindow/GearDialog.h"

#include "bits/Bit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <utility>
#include <numbers>

namespace {

// Callers get the position in these lists, not the text, so inserting or reordering entries
// changes what a stored or compared index means.
const char* const tabHeights[] = {"1/16 in", "1/8 in", "3/16 in", "1/4 in"};
const char* const tabWidths[] = {"1/16 in", "1/8 in", "3/16 in", "1/4 in", "5/16 in", "3/8 in", "7/16 in", "1/2 in"};

// The decimals are set before the range because the box rounds its limits to the decimals in
// force.
QDoubleSpinBox* realBox(QWidget* parent, const QString& suffix, int decimals, double step, double minimum,
                        double maximum)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setSuffix(suffix);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setRange(minimum, maximum);
    return box;
}

} // namespace

GearDialog::GearDialog(QWidget* parent, const Values& start, Bit* bit)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GearDialog"));
    setWindowTitle(tr("Gear"));
    auto* form = new QFormLayout(this);

    typeBox = new QComboBox(this);
    typeBox->addItems({tr("Spur (external)"), tr("Internal ring"), tr("Rack (straight)")});
    // The index is used directly as a Type, so the three entries must stay in the order of that
    // enum. A start type outside 0 to 2 is clipped to the nearest end.
    typeBox->setCurrentIndex(qBound(0, start.type, 2));
    form->addRow(tr("Type:"), typeBox);

    teethBox = new QSpinBox(this);
    // The range comes before the value: a spin box starts with a maximum of 99 and would cut 120
    // teeth down to that. A start value outside the range is clipped, so 0 teeth shows as 3.
    teethBox->setRange(3, 120);
    teethBox->setValue(start.teeth);
    form->addRow(tr("Teeth:"), teethBox);

    sizeLabel = new QLabel(tr("Pitch diameter:"), this);
    // No value is set here; typeChanged fills it in from teeth and pitch once both boxes exist.
    sizeBox = realBox(this, QStringLiteral(" in"), 3, 0.1, 0.05, 240);
    form->addRow(sizeLabel, sizeBox);

    pitchBox = realBox(this, QStringLiteral(" teeth/in"), 2, 1, 0.5, 64);
    pitchBox->setValue(start.pitch);
    form->addRow(tr("Diametral pitch:"), pitchBox);

    pressureBox = realBox(this, QStringLiteral("°"), 1, 0.5, 10, 30);
    pressureBox->setValue(start.pressure);
    form->addRow(tr("Pressure angle:"), pressureBox);

    boreBox = realBox(this, QStringLiteral(" in"), 3, 0.05, 0, 24);
    boreBox->setValue(start.bore);
    form->addRow(tr("Bore diameter:"), boreBox);

    bitButton = new QPushButton(this);
    setBit(bit);
    form->addRow(tr("Cut bit:"), bitButton);

    tabHeightBox = new QComboBox(this);
    for (const char* text : tabHeights)
        tabHeightBox->addItem(QString::fromUtf8(text));
    // Entry 1 is 1/8 in, here and in the width list below.
    tabHeightBox->setCurrentIndex(1);
    form->addRow(tr("Tab height:"), tabHeightBox);

    tabWidthBox = new QComboBox(this);
    for (const char* text : tabWidths)
        tabWidthBox->addItem(QString::fromUtf8(text));
    tabWidthBox->setCurrentIndex(1);
    form->addRow(tr("Tab width:"), tabWidthBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The size row and the bore follow the type, once now.
    typeChanged();

    // The connections are made after the fields are filled, so the start values neither count as
    // edits nor emit gearChanged.
    connect(typeBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        typeChanged();
        changedByUser();
    });
    connect(teethBox, &QSpinBox::valueChanged, this, [this] { linkedChanged(Teeth); });
    connect(pitchBox, &QDoubleSpinBox::valueChanged, this, [this] { linkedChanged(Pitch); });
    connect(sizeBox, &QDoubleSpinBox::valueChanged, this, [this] { linkedChanged(Size); });
    for (QDoubleSpinBox* box : {pressureBox, boreBox}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                changedByUser();
        });
    }
    connect(bitButton, &QPushButton::clicked, this, &GearDialog::bitRequested);
}

GearDialog::Values GearDialog::values() const
{
    return {typeBox->currentIndex(), teethBox->value(), pitchBox->value(), pressureBox->value(), boreBox->value()};
}

double GearDialog::factor() const
{
    return typeBox->currentIndex() == Rack ? std::numbers::pi : 1.0;
}

// The pointer is kept as it is and never deleted here, so the bit must outlive its use through
// bit().
void GearDialog::setBit(Bit* bit)
{
    m_bit = bit;
    bitButton->setText(bit ? bit->description.name : tr("(default)"));
}

int GearDialog::tabHeightIndex() const
{
    return tabHeightBox->currentIndex();
}

int GearDialog::tabWidthIndex() const
{
    return tabWidthBox->currentIndex();
}

// Teeth and pitch are kept and the size follows, whatever was edited last; the recency order is
// untouched. With 18 teeth at pitch 8, a spur shows 2.25 in and a rack 18 × pi / 8 = 7.069 in.
void GearDialog::typeChanged()
{
    const bool rack = typeBox->currentIndex() == Rack;
    boreBox->setEnabled(!rack);
    sizeLabel->setText(rack ? tr("Length:") : tr("Pitch diameter:"));
    // The old flag is put back at the end rather than cleared, so a call made during another
    // update would not switch its guard off.
    const bool wasUpdating = std::exchange(m_updating, true);
    // The maximum is set before the value, or a long rack would be cut at 240. It matches the
    // extreme case: 120 teeth at pitch 0.5 is 240 in across, or about 753.98 in as a rack.
    sizeBox->setMaximum(240 * factor());
    if (pitchBox->value() > 0)
        sizeBox->setValue(factor() * teethBox->value() / pitchBox->value());
    m_updating = wasUpdating;
}

void GearDialog::linkedChanged(Linked changed)
{
    if (m_updating)
        return;
    // Removing before prepending keeps each of the three in the list exactly once, so the last one
    // is never the field just edited. From the initial order, editing the size gives Size, Teeth,
    // Pitch: 18 teeth at 3 in then sets the pitch to 6. Editing the pitch next makes Teeth the
    // stale one.
    m_recency.removeAll(changed);
    m_recency.prepend(changed);
    const Linked stale = m_recency.last();
    m_updating = true;
    const double k = factor();
    switch (stale) {
    case Size:
        if (pitchBox->value() > 0)
            sizeBox->setValue(k * teethBox->value() / pitchBox->value());
        break;
    case Pitch:
        if (sizeBox->value() > 0)
            pitchBox->setValue(k * teethBox->value() / sizeBox->value());
        break;
    case Teeth: {
        // std::lround rounds halves away from zero.
        const long teeth = std::lround(sizeBox->value() * pitchBox->value() / k);
        // Teeth are whole and stay within the box's range: 2.3 in at pitch 8 gives 18.4, set as
        // 18. The bounds are long because qBound needs one type for all three arguments.
        teethBox->setValue(int(qBound(3L, teeth, 120L)));
        break;
    }
    }
    // The guard is lifted before the signal, so a listener sees three settled values and can
    // itself edit a field.
    m_updating = false;
    changedByUser();
}

void GearDialog::changedByUser()
{
    emit gearChanged();
}

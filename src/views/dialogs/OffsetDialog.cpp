// The "Copy Array" dialog's offsets and the exclusive grid and ring modes.
#include "views/dialogs/OffsetDialog.h"

#include "board/Board.h"
#include "widgets/Cursors.h"
#include "widgets/FractionEdit.h"
#include "widgets/Help.h"
#include "widgets/Units.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Rounds halves upwards, also below zero: 2.5 gives 3 and -2.5 gives -2.
double nearest(double v) { return std::floor(v + 0.5); }

// Must hold before a double is converted to int, as the conversion is undefined outside int's
// range; NaN and infinities fail too.
bool fits(double v) { return std::isfinite(v) && v >= INT_MIN && v <= INT_MAX; }

} // namespace

OffsetDialog::OffsetDialog(Board* board, QWidget* parent, const char* name, bool modal)
    : VOffsetDialog(parent, name, modal)
{
    // Without a board the unit labels keep the text they were built with.
    if (board) {
        const QString units = Units::unitLabel(board->isMetric());
        for (QLabel* l : {hSpacingUnits, vSpacingUnits, vIndentUnits, cDiameterUnits})
            l->setText(units);
    }
    setWidgetCursors(this, myArrowCursor);
    connect(hCheckbox, &QCheckBox::toggled, this, &OffsetDialog::linearChecked);
    connect(vCheckbox, &QCheckBox::toggled, this, &OffsetDialog::linearChecked);
    connect(cCheckbox, &QCheckBox::toggled, this, &OffsetDialog::circleChecked);
    connect(vIndentCheckbox, &QCheckBox::toggled, this, &OffsetDialog::activate);
    for (QSpinBox* s : {hCountBox, vCountBox, cCountBox}) {
        connect(s, &QSpinBox::valueChanged, this, &OffsetDialog::drawPreview);
        connect(s, &QSpinBox::textChanged, this, &OffsetDialog::drawPreview);
    }
    for (FractionEdit* e : {hSpacingBox, vSpacingBox, vIndentBox, cDiameterBox})
        connect(e, &QLineEdit::textChanged, this, &OffsetDialog::drawPreview);
    connect(cIndentBox, &QDoubleSpinBox::valueChanged, this, &OffsetDialog::drawPreview);
    for (QCheckBox* c : {vIndentAltCheckbox, hReverseCheckbox, vReverseCheckbox})
        connect(c, &QCheckBox::toggled, this, &OffsetDialog::drawPreview);
    connect(buttonHelp, &QPushButton::clicked, this, &OffsetDialog::help);
    // Brings the enabled states and the OK button in line with the initial check boxes, which have
    // sent no signal yet.
    activate();
}

void OffsetDialog::setPreviewSize(int, int, int unitsPerInch)
{
    m_scale = unitsPerInch;
}

// Works in entered units: at 1000 board units per inch a 1500 x 800 object asks for spacings of at
// least 1.5 and 0.8 and a diameter of at least 4.5. Over several objects the largest demand wins,
// because a field is only changed when it is below the new value.
void OffsetDialog::addPreviewObject(int, int, int width, int height)
{
    if (!(m_scale > 0))
        return;
    auto raise = [](FractionEdit* e, double v) {
        if (e->value() < v)
            e->setValue(v, 3);
    };
    raise(hSpacingBox, width / m_scale);
    raise(vSpacingBox, height / m_scale);
    raise(cDiameterBox, 3.0 * std::max(width, height) / m_scale);
}

// A count of 0 unticks its group but leaves the number in the count box. The circle is set last,
// so if a grid count and a circle count are both positive, ticking the circle unticks the grid.
void OffsetDialog::setParams(int hCount, int vCount, double hSp, double vSp, double vInd, bool alternating,
                             bool hRev, bool vRev, int cCount, double cDia, double cInd)
{
    hCheckbox->setChecked(hCount > 0);
    if (hCount > 0)
        hCountBox->setValue(hCount);
    hSpacingBox->setValue(hSp, 3);
    hReverseCheckbox->setChecked(hRev);
    vCheckbox->setChecked(vCount > 0);
    if (vCount > 0)
        vCountBox->setValue(vCount);
    vSpacingBox->setValue(vSp, 3);
    vReverseCheckbox->setChecked(vRev);
    // An alternating indent of 0 still ticks the box, so the alternating choice stays visible and
    // editable; without rows there is nothing to indent.
    vIndentCheckbox->setChecked((alternating || vInd != 0) && vCount > 0);
    vIndentBox->setValue(vInd, 3);
    vIndentAltCheckbox->setChecked(alternating);
    cCheckbox->setChecked(cCount > 0);
    if (cCount > 0)
        cCountBox->setValue(cCount);
    if (cDia > 0)
        cDiameterBox->setValue(cDia, 3);
    cIndentBox->setValue(cInd);
    // Setting a field to the value it already has sends no signal, so the final state is refreshed
    // explicitly.
    activate();
}

// An unticked group reports 0 whatever its box holds, which is the same convention setParams reads
// back.
int OffsetDialog::hCopies() const { return hCheckbox->isChecked() ? hCountBox->value() : 0; }
int OffsetDialog::vCopies() const { return vCheckbox->isChecked() ? vCountBox->value() : 0; }
int OffsetDialog::cCopies() const { return cCheckbox->isChecked() ? cCountBox->value() : 0; }
double OffsetDialog::hSpacing() const { return hSpacingBox->value(); }
double OffsetDialog::vSpacing() const { return vSpacingBox->value(); }
double OffsetDialog::vIndent() const { return vIndentCheckbox->isChecked() ? vIndentBox->value() : 0; }
bool OffsetDialog::vIndentAlt() const { return vIndentAltCheckbox->isChecked(); }
bool OffsetDialog::hReverse() const { return hReverseCheckbox->isChecked(); }
bool OffsetDialog::vReverse() const { return vReverseCheckbox->isChecked(); }
double OffsetDialog::cDiameter() const { return cDiameterBox->value(); }
double OffsetDialog::cIndent() const { return cIndentBox->value(); }

// Fills the list with whole board units and stops at the first offset that does not fit an int.
// The list is then only partly filled, so callers must discard it on false.
bool OffsetDialog::offsets(QList<CopyInfo>* out) const
{
    const double s = m_scale;
    auto add = [&](double x, double y) {
        if (!fits(x) || !fits(y))
            return false;
        out->append({int(x), int(y)});
        return true;
    };
    if (cCheckbox->isChecked()) {
        const int n = cCountBox->value();
        const double r = cDiameter() * s / 2;
        if (n > 1 && r > 0) {
            const double step = 2 * std::numbers::pi / n, a0 = cIndent() * std::numbers::pi / 180;
            for (int k = 1; k < n; ++k) {
                const double a = a0 + k * step;
                // The carving itself sits on the ring at angle a0, so its own position is
                // subtracted from each copy's. With 4 copies, diameter 2, scale 1000 and no
                // indent, r is 1000 and the offsets are (1000, 1000), (0, 2000) and (-1000, 1000).
                if (!add(nearest(r * (std::sin(a) - std::sin(a0))), nearest(-r * (std::cos(a) - std::cos(a0)))))
                    return false;
            }
        }
        return true;
    }
    // The counts include the carving itself, and an unticked direction shrinks to its single row
    // or column 0.
    const int lastColumn = hCheckbox->isChecked() ? hCountBox->value() - 1 : 0;
    const int lastRow = vCheckbox->isChecked() ? vCountBox->value() - 1 : 0;
    const double hs = hSpacing(), vs = vSpacing(), indent = vIndent();
    // Reversing the columns mirrors the row indent as well, so the whole pattern flips.
    const double sx = hReverse() ? -1 : 1;
    const bool alternating = vIndentAlt();
    for (int j = 0; j <= lastRow; ++j) {
        // With an indent of 0.5, rows 0 to 3 shift by 0, 0.5, 0, 0.5 when alternating and by 0,
        // 0.5, 1, 1.5 otherwise.
        const double rowIndent = alternating ? (j % 2 ? indent : 0) : j * indent;
        const double rowY = vReverse() ? -j * vs : j * vs;
        // Row 0 starts at column 1 because offset (0, 0) is the carving: 3 columns and 2 rows give
        // 2 + 3 = 5 offsets.
        for (int i = j == 0 ? 1 : 0; i <= lastColumn; ++i)
            if (!add(nearest(s * (rowIndent * sx + i * hs * sx)), nearest(s * rowY)))
                return false;
    }
    return true;
}

QList<OffsetDialog::CopyInfo> OffsetDialog::copyList() const
{
    QList<CopyInfo> out;
    if (!offsets(&out))
        out.clear();
    return out;
}

void OffsetDialog::linearChecked()
{
    if ((hCheckbox->isChecked() || vCheckbox->isChecked()) && cCheckbox->isChecked()) {
        // Blocked so that unticking the circle does not run circleChecked and announce the offsets
        // an extra time.
        const QSignalBlocker block(cCheckbox);
        cCheckbox->setChecked(false);
    }
    activate();
}

void OffsetDialog::circleChecked()
{
    if (cCheckbox->isChecked()) {
        // Both must be blocked: with rows and columns ticked, unticking the columns would run
        // linearChecked while the rows are still ticked, and that would untick the circle just
        // chosen.
        const QSignalBlocker h(hCheckbox), v(vCheckbox);
        hCheckbox->setChecked(false);
        vCheckbox->setChecked(false);
    }
    activate();
}

// The common end of every edit: it enables the fields of the ticked groups, recomputes the
// offsets, decides whether OK is available and announces the result. It changes no value or tick,
// so it cannot set itself off again.
void OffsetDialog::activate()
{
    const bool h = hCheckbox->isChecked(), v = vCheckbox->isChecked(), c = cCheckbox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{hCountLabel, hCountBox, hSpacingLabel, hSpacingBox,
                                                      hSpacingUnits, hReverseCheckbox})
        w->setEnabled(h);
    for (QWidget* w : std::initializer_list<QWidget*>{vCountLabel, vCountBox, vSpacingLabel, vSpacingBox,
                                                      vSpacingUnits, vIndentCheckbox, vReverseCheckbox})
        w->setEnabled(v);
    // The indent fields need both their own tick and the rows' tick, as the indent box may stay
    // ticked while rows are off.
    for (QWidget* w : std::initializer_list<QWidget*>{vIndentBox, vIndentUnits, vIndentAltCheckbox})
        w->setEnabled(v && vIndentCheckbox->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{cCountLabel, cCountBox, cDiameterLabel, cDiameterBox,
                                                      cDiameterUnits, cIndentLabel, cIndentBox, cIndentUnits})
        w->setEnabled(c);
    // Offsets beyond the board's coordinate range are refused.
    QList<CopyInfo> list;
    const bool inRange = offsets(&list);
    buttonOk->setEnabled((h || v || c) && inRange);
    update();
    // Out of range, an empty list goes out, so listeners do not keep showing the offsets of the
    // previous values.
    emit paramsChanged(inRange ? list : QList<CopyInfo>());
}

void OffsetDialog::drawPreview()
{
    // A changed value can move an offset in or out of range, so the OK button needs the full
    // refresh too.
    activate();
}

void OffsetDialog::help()
{
    Help::showTopic(Help::Offset);
}

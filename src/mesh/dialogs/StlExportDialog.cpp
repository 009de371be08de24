/*
 * Keeps a target triangle count and a maximum error in step with two text edits and a slider.
 * Typed text counts only once it is committed, by Return, Enter or loss of focus, which the event
 * filter catches. A committed count moves the slider, and a moved slider writes its own value back
 * to the count and its edit.
 */
#include "mesh/dialogs/StlExportDialog.h"

#include <QKeyEvent>

#include <climits>
#include <cmath>

namespace {

// The slider counts in ints: a count above the largest int stands at its end.
int sliderValue(unsigned int count)
{
    // A plain cast would turn 3,000,000,000 negative; here it becomes 2,147,483,647.
    return count > unsigned(INT_MAX) ? INT_MAX : int(count);
}

} // namespace

StlExportDialog::StlExportDialog(unsigned int initialTriangles, unsigned int target, double error,
                                 QWidget* parent, const char*, bool modal, Qt::WindowFlags flags)
    : VStlExportDialog(parent, flags)
{
    setModal(modal);
    _initialTrianglesEdit->setText(QString::number(initialTriangles));
    _targetTrianglesEdit->setText(QString::number(target));
    // Six significant digits, and maxErrorChanged() reads this text back: 0.12345678 is held as
    // 0.123457.
    _maxErrorEdit->setText(QString::number(error, 'g', 6));
    _triangleSlider->setRange(1, sliderValue(initialTriangles));
    // Small counts move by nothing on the arrow keys (below 100) and the page
    // keys (below 10).
    _triangleSlider->setSingleStep(initialTriangles >= 100 ? 1 : 0);
    _triangleSlider->setPageStep(initialTriangles >= 10 ? 1 : 0);
    targetTrianglesChanged();
    maxErrorChanged();
    _targetTrianglesEdit->installEventFilter(this);
    _maxErrorEdit->installEventFilter(this);
    // Connected after the first targetTrianglesChanged(), whose setValue() would otherwise replace
    // the given target with the slider's bounded value.
    connect(_triangleSlider, &QSlider::valueChanged, this, &StlExportDialog::triangleSliderChanged);
}

void StlExportDialog::targetTrianglesChanged()
{
    bool ok = false;
    const unsigned int value = _targetTrianglesEdit->text().toUInt(&ok, 10);
    targetTriangles = ok ? value : 0;
    // If this moves the slider, triangleSliderChanged() runs before the call returns: with a range
    // of 1 to 2000 and the slider at 500, a typed 5000 ends as 2000.
    _triangleSlider->setValue(sliderValue(targetTriangles));
}

void StlExportDialog::triangleSliderChanged()
{
    targetTriangles = unsigned(_triangleSlider->value());
    // Setting the text commits nothing, so the two handlers do not call each other endlessly.
    _targetTrianglesEdit->setText(QString::number(targetTriangles));
}

void StlExportDialog::maxErrorChanged()
{
    // Text that is no number, empty included, gives 0 and stays in the edit.
    bool ok = false;
    const double value = _maxErrorEdit->text().toDouble(&ok);
    // "nan" reads as a double but is not a number.
    maxError = ok && !std::isnan(value) ? value : 0;
}

bool StlExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool target = watched == _targetTrianglesEdit;
    const bool error = watched == _maxErrorEdit;
    if (target || error) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                target ? targetTrianglesChanged() : maxErrorChanged();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            target ? targetTrianglesChanged() : maxErrorChanged();
        }
    }
    // Focus loss is passed on after the commit, as the edit needs that event itself.
    return VStlExportDialog::eventFilter(watched, event);
}

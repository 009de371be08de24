// The value entry popup.
#include "views/dialogs/EntryDialog.h"

#include "constraints/ConsValue.h"
#include "widgets/Cursors.h"
#include "widgets/FractionEdit.h"
#include "widgets/FractionValidator.h"

#include <algorithm>

const Qt::WindowFlags EntryDialog::wflags = Qt::Popup | Qt::FramelessWindowHint;

EntryDialog::EntryDialog(QWidget* parent, const QPoint& at) : VEntryDialog(parent, wflags)
{
    setModal(true);
    // The popup grows upwards from the point: at y 300 with a height of 40 its top is at 260,
    // while at y 25 it stops at 0 and so reaches below the point.
    move(at.x(), std::max(0, at.y() - height()));
    setWidgetCursors(this, myArrowCursor);
}

int EntryDialog::exec()
{
    // With everything selected, the first key typed replaces the old value.
    entryBox->selectAll();
    activateWindow();
    entryBox->setFocus();
    return QDialog::exec();
}

void EntryDialog::setLimits(double min, double max)
{
    entryBox->fractionValidator()->setMinLimit(min);
    entryBox->fractionValidator()->setMaxLimit(max);
}

void EntryDialog::setValue(double value, int decimals, double min, double max)
{
    entryBox->setValue(value, decimals);
    setLimits(min, max);
}

void EntryDialog::setValue(ConsValue* var, double value, int decimals, double min, double max)
{
    // A null variable takes the same path as a read-only one: the box gets the plain number and no
    // variable.
    if (var && !var->isReadOnly())
        entryBox->setValue(var, value, decimals);
    else
        entryBox->setValue(value, decimals);
    setLimits(min, max);
}

void EntryDialog::allowVars(bool allow)
{
    entryBox->fractionValidator()->setAllowVars(allow);
}

bool EntryDialog::isValid() const
{
    return entryBox->valid();
}

double EntryDialog::getValue() const
{
    return entryBox->value();
}

ConsValue* EntryDialog::getVar() const
{
    return entryBox->var();
}

// Unlike the overload without an argument, this one passes a dimension on to the box's own lookup.
ConsValue* EntryDialog::getVar(Dim value)
{
    return entryBox->var(value);
}

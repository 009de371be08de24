/*
 * Reads and writes the cut settings through widgets that belong to the chooser's form. The form
 * must call setCutFields before anything else here, since the other methods use the pointers
 * untested. Lengths pass through shownLength and storedLength on their way to and from the text,
 * so callers deal in inches.
 */
#include "bits/dialogs/BitCutFields.h"

#include "bits/dialogs/BitDialogResources.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

void disable(QWidget* control, const char* style)
{
    control->setEnabled(false);
    control->setStyleSheet(QLatin1String(style));
}

} // namespace

void BitCutFields::setCutFields(QLineEdit* depth, QLineEdit* passDepth, QLineEdit* inset, QCheckBox* cleanPass,
                                QGroupBox* settings)
{
    _depth = depth;
    _passDepth = passDepth;
    _inset = inset;
    _cleanPass = cleanPass;
    _settings = settings;
}

void BitCutFields::disableDepth()
{
    disable(_depth, BitDialogResources::DisabledEditStyle);
}

// Empty or unreadable text converts to 0.
double BitCutFields::depth() const
{
    return storedLength(_depth->text().toDouble());
}

// Setting a depth enables the field again, unlike the pass depth and inset setters, which skip a
// disabled field.
void BitCutFields::setDepth(double depth)
{
    _depth->setEnabled(true);
    _depth->setText(QString::number(shownLength(depth), 'g', 3));
}

void BitCutFields::disableMaxPassDepth()
{
    disable(_passDepth, BitDialogResources::DisabledEditStyle);
}

double BitCutFields::maxPassDepth() const
{
    return storedLength(_passDepth->text().toDouble());
}

void BitCutFields::setMaxPassDepth(double depth)
{
    if (_passDepth->isEnabled())
        _passDepth->setText(QString::number(shownLength(depth), 'g', 4));
}

void BitCutFields::disableInset()
{
    disable(_inset, BitDialogResources::DisabledEditStyle);
}

double BitCutFields::inset() const
{
    return storedLength(_inset->text().toDouble());
}

void BitCutFields::setInset(double inset)
{
    if (_inset->isEnabled())
        _inset->setText(QString::number(shownLength(inset), 'g', 3));
}

void BitCutFields::disableCleanPass()
{
    disable(_cleanPass, BitDialogResources::DisabledBoxStyle);
}

bool BitCutFields::cleanPass() const
{
    return _cleanPass->isChecked();
}

void BitCutFields::setCleanPass(bool on)
{
    _cleanPass->setChecked(on);
}

// The flag outlives the hiding: setBit tests it before it shows the group for an operation.
void BitCutFields::disableSettings()
{
    _settings->hide();
    _settingsDisabled = true;
}

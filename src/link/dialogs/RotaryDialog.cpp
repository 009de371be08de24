/*
 * Asks for a diameter and lets the user go on only while the text is a number within the limits.
 * Setting and editing the text run the same check, which switches the Next button; pressing Next
 * stores the value and marks the dialog accepted. Both limits start at 0, so set them before the
 * diameter.
 */
#include "link/dialogs/RotaryDialog.h"

#include "link/dialogs/FormPage.h"
#include "widgets/Help.h"

#include "ui_RotaryBoardWidget.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Diameters within this of a limit still count as inside it.
constexpr double kSlack = 0.01;

QString diameterText(double value)
{
    return QString::number(value, 'g', 3);
}

} // namespace

RotaryDialog::RotaryDialog(QWidget*, const char*, bool)
    : QDialog(nullptr, Qt::WindowFlags(formPageFlags()))
{
    Ui::RotaryBoardWidget ui;
    QWidget* form = buildFormPage(this, ui, true);
    // The form is a child widget here, so its modality must be copied to the window to take
    // effect.
    setWindowModality(form->windowModality());
    materialDiameterLineEdit = ui.materialDiameterLineEdit;
    nextPushButton = ui.nextPushButton;
    minDiaLabel = ui.minDiaLabel;
    maxDiaLabel = ui.maxDiaLabel;
}

void RotaryDialog::setMinDiaLabel(double value)
{
    if (minDiaLabel)
        minDiaLabel->setText(diameterText(value));
}

void RotaryDialog::setMaxDiaLabel(double value)
{
    if (maxDiaLabel)
        maxDiaLabel->setText(diameterText(value));
}

void RotaryDialog::setMaterialDiameter(double value)
{
    diameter = value;
    const QString text = diameterText(value);
    if (materialDiameterLineEdit)
        materialDiameterLineEdit->setText(text);
    // setText does not emit textEdited, so the check is run directly.
    _check(text);
}

void RotaryDialog::_check(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // With a maximum of 4, 4.005 still passes and 4.02 does not.
    const bool valid = ok && value >= minDiameter - kSlack && value <= maxDiameter + kSlack;
    if (nextPushButton)
        nextPushButton->setEnabled(valid);
}

void RotaryDialog::on_materialDiameterLineEdit_textEdited(const QString& text)
{
    _check(text);
}

void RotaryDialog::on_nextPushButton_clicked()
{
    qDebug("next clicked");
    // The value comes from the text, so an untouched 12.345, shown as "12.3", is returned as 12.3.
    diameter = materialDiameterLineEdit ? materialDiameterLineEdit->text().toDouble() : diameter;
    took = true;
    done(1);
}

void RotaryDialog::on_cancelPushButton_clicked()
{
    qDebug("cancel clicked");
    done(0);
}

void RotaryDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::RotaryBoard);
}

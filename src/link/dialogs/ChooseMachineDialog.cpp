/*
 * Offers a list of machines and remembers the chosen name. The list must be filled before a
 * machine is preselected, since preselection searches the items present.
 */
#include "link/dialogs/ChooseMachineDialog.h"

#include "link/dialogs/FormPage.h"
#include "widgets/Help.h"

#include "ui_ChooseMachineWidget.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>

ChooseMachineDialog::ChooseMachineDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::WindowFlags(formPageFlags()))
{
    Ui::ChooseMachineWidget ui;
    buildFormPage(this, ui, true);
    machineComboBox = ui.machineComboBox;
    nextPushButton = ui.nextPushButton;
}

void ChooseMachineDialog::setMachineList(const QList<QString>& names)
{
    if (!machineComboBox)
        return;
    machineComboBox->clear();
    machineComboBox->addItems(names);
    // An empty list gives an empty name here, as itemText() does for an index out of range.
    chosen = machineComboBox->itemText(0);
    on_machineComboBox_activated(0);
}

void ChooseMachineDialog::setMachine(const QString& name)
{
    if (!machineComboBox)
        return;
    const int index = machineComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    machineComboBox->setCurrentIndex(index);
    chosen = machineComboBox->itemText(index);
    // Setting the index from code does not emit activated(), so the slot is called directly to
    // enable the button.
    on_machineComboBox_activated(index);
}

void ChooseMachineDialog::on_machineComboBox_activated(int index)
{
    qDebug("activated %d", index);
    if (nextPushButton)
        nextPushButton->setEnabled(true);
}

void ChooseMachineDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::ChooseMachine);
}

void ChooseMachineDialog::on_cancelPushButton_clicked()
{
    qDebug("cancel clicked");
    done(0);
}

void ChooseMachineDialog::on_nextPushButton_clicked()
{
    qDebug("next clicked");
    // The activated slot does not record the name, so the user's pick is read here; cancelling
    // keeps the last name set from code.
    if (machineComboBox)
        chosen = machineComboBox->currentText();
    done(1);
}

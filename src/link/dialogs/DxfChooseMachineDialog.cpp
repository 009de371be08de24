/*
 * Lets the user pick the machine line for an import and turns the pick into a target name. A
 * caller may first hand propose() the board's own target, which preselects a row and is
 * remembered; generatedTarget() later combines the current row with that remembered text. The
 * combo box text itself carries the choice, so the row texts and the strings compared here must
 * agree.
 */
#include "link/dialogs/DxfChooseMachineDialog.h"

#include "link/dialogs/FormPage.h"

#include "core/TargetNames.h"

#include "ui_DxfChooseMachine.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

DxfChooseMachineDialog::DxfChooseMachineDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    Ui::DxfChooseMachine ui;
    buildFormPage(this, ui, true);
    chooseMachineComboBox = ui.chooseMachineComboBox;
    chooseResolutionComboBox = ui.chooseResolutionComboBox;
    okPushButton = ui.okPushButton;
    cancelPushButton = ui.cancelPushButton;
    // The import reads only the target; the resolution row never shows.
    chooseResolutionComboBox->hide();
    ui.label_2->hide();
    // Without that row the form's own size leaves half the window empty: the
    // window takes the size of what it shows, kept where it was centred.
    if (QLayout* own = layout())
        own->activate();
    const QPoint centre = geometry().center();
    // The width stays as it is and the height can only shrink: at 400x300 with a hint of 250x120
    // the result is 400x120, and a hint of 500x350 leaves 400x300.
    resize(minimumSizeHint().expandedTo(QSize(width(), 0)).boundedTo(QSize(width(), height())));
    move(centre - rect().center());
}

QString DxfChooseMachineDialog::getTarget() const
{
    return chooseMachineComboBox ? chooseMachineComboBox->currentText() : QString();
}

void DxfChooseMachineDialog::propose(const QString& boardTarget)
{
    // Kept even when no row matches, because generatedTarget() compares against it later.
    proposed = boardTarget;
    if (!chooseMachineComboBox)
        return;
    if (boardTarget == QLatin1String(tarvishTargetName) || boardTarget == QLatin1String(tarvish2TargetName))
        chooseMachineComboBox->setCurrentIndex(chooseMachineComboBox->findText(QStringLiteral("Tarvish")));
    else if (boardTarget == QLatin1String(klmTargetName))
        chooseMachineComboBox->setCurrentIndex(chooseMachineComboBox->findText(QStringLiteral("K/L/M series")));
}

QString DxfChooseMachineDialog::generatedTarget() const
{
    if (getTarget() != QLatin1String(tarvishTargetName))
        return QLatin1String(klmTargetName);
    // One row stands for both newer targets, so the remembered proposal decides: the second model
    // is returned if it was proposed, otherwise the first.
    return proposed == QLatin1String(tarvish2TargetName) ? proposed : QLatin1String(tarvishTargetName);
}

void DxfChooseMachineDialog::setupResolution(bool metric)
{
    if (!chooseResolutionComboBox)
        return;
    chooseResolutionComboBox->clear();
    if (metric)
        chooseResolutionComboBox->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                                            QStringLiteral("400")});
    else
        chooseResolutionComboBox->addItems({QStringLiteral("128"), QStringLiteral("256"), QStringLiteral("512"),
                                            QStringLiteral("1024")});
}

int DxfChooseMachineDialog::getResolution() const
{
    if (!chooseResolutionComboBox)
        return 0;
    bool ok = false;
    const int value = chooseResolutionComboBox->currentText().toInt(&ok, 10);
    // Text that is not a decimal number gives 0, the same answer as a missing combo box.
    return ok ? value : 0;
}

void DxfChooseMachineDialog::on_okPushButton_clicked()
{
    accept();
}

void DxfChooseMachineDialog::on_cancelPushButton_clicked()
{
    reject();
}

void DxfChooseMachineDialog::on_chooseMachineComboBox_activated(int)
{
    qDebug("choose machine %s", qPrintable(getTarget()));
    if (!chooseResolutionComboBox)
        return;
    if (getTarget() == QLatin1String("Tarvish")) {
        chooseResolutionComboBox->setEnabled(true);
    } else {
        // Other lines go back to the first resolution before the box is locked, so an earlier pick
        // cannot linger.
        chooseResolutionComboBox->setCurrentIndex(0);
        chooseResolutionComboBox->setEnabled(false);
    }
}

void DxfChooseMachineDialog::on_chooseResolutionComboBox_activated(int) {}

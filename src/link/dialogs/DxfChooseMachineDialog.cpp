#include "link/dialogs/DxfChooseMachineDialog.h"

#include "link/dialogs/CentreOnParentScreen.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUiLoader>
#include <QVBoxLayout>

static void initLinkDialogResources()
{
    Q_INIT_RESOURCE(linkdialogs);
}

DxfChooseMachineDialog::DxfChooseMachineDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    initLinkDialogResources();
    QFile file(QStringLiteral(":/dxfChooseMachine"));
    QWidget* form = nullptr;
    if (file.open(QIODevice::ReadOnly)) {
        QUiLoader loader;
        form = loader.load(&file, this);
    }
    if (!form) {
        qWarning("DxfChooseMachineDialog: the form cannot be loaded");
        return;
    }
    chooseMachineComboBox = form->findChild<QComboBox*>(QStringLiteral("chooseMachineComboBox"));
    chooseResolutionComboBox = form->findChild<QComboBox*>(QStringLiteral("chooseResolutionComboBox"));
    okPushButton = form->findChild<QPushButton*>(QStringLiteral("okPushButton"));
    cancelPushButton = form->findChild<QPushButton*>(QStringLiteral("cancelPushButton"));
    QMetaObject::connectSlotsByName(this);
    // The import reads only the target; the resolution row never shows.
    if (chooseResolutionComboBox)
        chooseResolutionComboBox->hide();
    if (QLabel* label = form->findChild<QLabel*>(QStringLiteral("label_2")))
        label->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    centreOnParentScreen(this, form->size());
    setWindowTitle(form->windowTitle());
}

QString DxfChooseMachineDialog::getTarget() const
{
    return chooseMachineComboBox ? chooseMachineComboBox->currentText() : QString();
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
        chooseResolutionComboBox->setCurrentIndex(0);
        chooseResolutionComboBox->setEnabled(false);
    }
}

void DxfChooseMachineDialog::on_chooseResolutionComboBox_activated(int) {}

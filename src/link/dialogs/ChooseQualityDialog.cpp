#include "link/dialogs/ChooseQualityDialog.h"

#include "link/dialogs/FormPage.h"
#include "link/dialogs/QualityNames.h"

#include "ui_ChooseQualityWidget.h"

#include <QComboBox>
#include <QLabel>

const QMap<unsigned char, QString>& ChooseQualityDialog::_qualityList = wizardQualityNames();

ChooseQualityDialog::ChooseQualityDialog(QWidget* parent, const char*, bool)
    : QDialog(parent)
{
    Ui::ChooseQualityWidget ui;
    buildFormPage(this, ui, false);
    qualityComboBox = ui.qualityComboBox;
    qualityLabel = ui.qualityLabel;
    qualityComboBox->clear();
}

void ChooseQualityDialog::setQuality(QList<int>* times, QualityEnum key)
{
    if (!qualityComboBox || !times)
        return;
    const QMap<unsigned char, QString>& names = wizardQualityNames();
    qualityComboBox->clear();
    if (!times[1].isEmpty()) {
        qualityComboBox->setEnabled(true);
        qualityComboBox->insertItem(0, qualityItemText(names, QUALITY_GOOD, times[0]));
        qualityComboBox->insertItem(1, qualityItemText(names, QUALITY_BEST, times[1]));
        qualityComboBox->setCurrentIndex(0);
        return;
    }
    qualityComboBox->insertItem(0, qualityItemText(names, key, times[0]));
    qualityComboBox->setCurrentIndex(0);
    qualityComboBox->setEnabled(false);
    if (qualityLabel)
        qualityLabel->setText(tr("Estimated carve time"));
}

int ChooseQualityDialog::quality() const
{
    if (!qualityComboBox || qualityComboBox->count() < 2)
        return QUALITY_GOOD;
    return qualityComboBox->currentIndex() + 1;
}

void ChooseQualityDialog::on_qualityComboBox_activated(int) {}

void ChooseQualityDialog::on_acceptPushButton_clicked()
{
    accept();
}

void ChooseQualityDialog::on_cancelPushButton_clicked()
{
    reject();
}

/*
 * Shows carve times in a combo box, as a choice of two qualities or as one fixed entry, with a
 * note about the files written. The number of combo entries is the state the methods share: it
 * decides the wording of the note and how the selection is read back. The times therefore have to
 * be set before the note.
 */
#include "link/dialogs/ChooseQualityDialog.h"

#include "link/dialogs/FormPage.h"
#include "link/dialogs/QualityNames.h"

#include "ui_ChooseQualityWidget.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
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
    // What the times are and which files the compile writes, above the buttons.
    filesLabel = new QLabel(this);
    filesLabel->setObjectName(QStringLiteral("filesLabel"));
    filesLabel->setWordWrap(true);
    filesLabel->hide();
    // Inserting at count - 1 puts the label just before the layout's last item.
    ui.pageLayout->insertWidget(ui.pageLayout->count() - 1, filesLabel);
}

QString ChooseQualityDialog::filesText(const QString& workFolder, const QString& baseName, const QString& extension,
                                       bool best)
{
    // Both values go into one arg() call, so a percent sign in a file name is not taken for a
    // placeholder. "sign" and ".nc" give "sign_Front_Good.nc and sign_Front_Best.nc".
    const QString files = best ? tr("%1_Front_Good%2 and %1_Front_Best%2").arg(baseName, extension)
                               : tr("%1_Front_Good%2").arg(baseName, extension);
    return tr("Each time is the whole carve at that quality, from the simulation just run (its \"Est. Time\" "
              "counted only the operation under way).\n\n"
              "The compile wrote the G-code of each quality with a simulator project beside it (%1, "
              "_Back files for a carved back, and their .camotics files) into its work folder %2, which the next "
              "compile empties. Accept copies the chosen quality's G-code and simulator files to the file you name "
              "next; nothing else is written there.")
        .arg(files, QDir::toNativeSeparators(workFolder));
}

void ChooseQualityDialog::setFilesNote(const QString& workFolder, const QString& baseName, const QString& extension)
{
    if (!filesLabel)
        return;
    filesLabel->setText(filesText(workFolder, baseName, extension, qualityComboBox && qualityComboBox->count() > 1));
    filesLabel->show();
}

void ChooseQualityDialog::setQuality(QList<int>* times, QualityEnum key)
{
    if (!qualityComboBox || !times)
        return;
    const QMap<unsigned char, QString>& names = wizardQualityNames();
    qualityComboBox->clear();
    // The second list is read in either case, so `times` must point to at least two lists, even
    // when the second is empty.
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
    // Entry 0 returns 1 and entry 1 returns 2. This ties the result to the order of insertion in
    // setQuality() and to the numbers of Good and Best in the enum.
    return qualityComboBox->currentIndex() + 1;
}

// Nothing to do on a pick: quality() reads the combo when asked.
void ChooseQualityDialog::on_qualityComboBox_activated(int) {}

void ChooseQualityDialog::on_acceptPushButton_clicked()
{
    accept();
}

void ChooseQualityDialog::on_cancelPushButton_clicked()
{
    reject();
}

/*
 * Three dialogs that put a question about the board's size and keep the answer for the caller.
 * Each builds its form in the constructor, takes any sizes through a setter before it is shown,
 * and closes through done(). In the first two, both answers close with 1, so the caller has to
 * read the stored flag; the jig page tells its answers apart by the result code alone.
 */
#include "link/dialogs/BoardSizePages.h"

#include "link/dialogs/FormPage.h"
#include "widgets/Help.h"

#include "ui_KeepUnderRollersWidget.h"
#include "ui_MarginRequiredWidget.h"
#include "ui_NeedJigWidget.h"

#include <QDebug>
#include <QLabel>

// Format 'g' drops trailing zeros: 12.5, 8 and 0.75 give "Length: 12.5 x Width: 8 x Depth: 0.75".
QString boardSizeText(double length, double width, double depth)
{
    return QStringLiteral("Length: ") + QString::number(length, 'g', 6) + QStringLiteral(" x Width: ")
        + QString::number(width, 'g', 6) + QStringLiteral(" x Depth: ") + QString::number(depth, 'g', 6);
}

KeepUnderRollersDialog::KeepUnderRollersDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::WindowFlags(formPageFlags()))
{
    Ui::KeepUnderRollersWidget ui;
    buildFormPage(this, ui, true);
    // The form object is local and ends with the constructor, so the labels needed later are kept
    // as members.
    oldProjectSizeLabel = ui.oldProjectSizeLabel;
    newProjectSizeLabel = ui.newProjectSizeLabel;
}

// Only the length differs between the two lines; width and depth are shown unchanged in both.
void KeepUnderRollersDialog::setProjectSize(double length, double width, double depth, double newLength)
{
    if (oldProjectSizeLabel)
        oldProjectSizeLabel->setText(QStringLiteral("<b>Original Size:</b> ") + boardSizeText(length, width, depth));
    if (newProjectSizeLabel)
        newProjectSizeLabel->setText(QStringLiteral("<b>New Size:</b> ") + boardSizeText(newLength, width, depth));
}

void KeepUnderRollersDialog::on_yesPushButton_clicked()
{
    qDebug("Yes clicked");
    keep = true;
    done(1);
}

void KeepUnderRollersDialog::on_noPushButton_clicked()
{
    qDebug("No clicked");
    // Written out even though false is the initial value, so a dialog shown again does not keep an
    // earlier yes.
    keep = false;
    done(1);
}

void KeepUnderRollersDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::KeepUnderRollers);
}

MarginRequiredDialog::MarginRequiredDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::WindowFlags(formPageFlags()))
{
    Ui::MarginRequiredWidget ui;
    buildFormPage(this, ui, true);
    minimumSizeLabel = ui.minimumSizeLabel;
}

void MarginRequiredDialog::setProjectSize(double length, double width, double depth)
{
    if (minimumSizeLabel)
        minimumSizeLabel->setText(QStringLiteral("<b>Minimum Size:</b> ") + boardSizeText(length, width, depth));
}

void MarginRequiredDialog::on_yesPushButton_clicked()
{
    qDebug("Yes clicked");
    took = true;
    done(1);
}

void MarginRequiredDialog::on_cancelPushButton_clicked()
{
    qDebug("Cancel clicked");
    took = false;
    done(1);
}

void MarginRequiredDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::MarginRequired);
}

NeedJigDialog::NeedJigDialog(QWidget* parent, const char*, bool)
    : QDialog(parent, Qt::WindowFlags(formPageFlags()))
{
    Ui::NeedJigWidget ui;
    // Takes over the modality of the widget that buildFormPage() returns.
    setWindowModality(buildFormPage(this, ui, true)->windowModality());
}

void NeedJigDialog::on_okPushButton_clicked()
{
    qDebug("ok clicked");
    done(1);
}

void NeedJigDialog::on_cancelPushButton_clicked()
{
    qDebug("cancel clicked");
    // Unlike the cancel button of the margin page, this one closes with 0, the value of
    // QDialog::Rejected.
    done(0);
}

void NeedJigDialog::on_helpPushButton_clicked()
{
    Help::showTopic(Help::NeedJig);
}

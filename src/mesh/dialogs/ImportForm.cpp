/*
 * Builds the wizard's shared widgets and converts sizes between stored inches and the unit on
 * show. Typed text becomes inches in sizeValue and returns through sizeText, and both read the
 * same centimetre button. applySide fills both edits before it calls its callback, so a check made
 * there can read them back and report through checkSize; only an accepted pair reaches the
 * caller's variables.
 */
#include "mesh/dialogs/ImportForm.h"

void ImportForm::setupUi(QWizard* wizard)
{
    Ui_AImportDialog::setupUi(wizard);
    wizard->setOption(QWizard::HaveHelpButton, true);
    // Explicit ids replace the negative ones QButtonGroup gives out by itself.
    QPushButton* faces[6] = {pushButton_1, pushButton_2, pushButton_3, pushButton_4, pushButton_5, pushButton_6};
    for (int i = 0; i < 6; ++i)
        orientationButtonGroup->setId(faces[i], i + 1);
}

void ImportForm::addToLeftColumn(QWidget* widget)
{
    int at = verticalLayout_8->count();
    // A trailing spacer stays last: with three items, the last a spacer, the widget goes in at
    // index 2.
    if (at > 0 && verticalLayout_8->itemAt(at - 1)->spacerItem())
        --at;
    verticalLayout_8->insertWidget(at, widget);
}

QString ImportForm::errorText(const char* text)
{
    return QStringLiteral("<font color=\"red\">%1</font>").arg(QString::fromLatin1(text));
}

QString ImportForm::sizeText(double inches, double cmPerInch) const
{
    return QString::number(cmRadioButton->isChecked() ? inches * cmPerInch : inches, 'g', 4);
}

double ImportForm::sizeValue(const QString& text, double cmPerInch) const
{
    // Text that is no number gives 0.
    const double value = text.trimmed().toDouble();
    return cmRadioButton->isChecked() ? value / cmPerInch : value;
}

void ImportForm::showSizes(double width, double height, double depth, double cmPerInch) const
{
    widthEdit->setText(sizeText(width, cmPerInch));
    heightEdit->setText(sizeText(height, cmPerInch));
    depthEdit->setText(sizeText(depth, cmPerInch));
}

void ImportForm::applySide(bool widthTyped, double* width, double* height, bool locked, double cmPerInch,
                           const std::function<bool()>& accept) const
{
    double w = *width, h = *height;
    if (widthTyped) {
        // With 4 x 2 inches locked and 6 typed, the height becomes 2 * 6 / 4 = 3.
        w = sizeValue(widthEdit->text(), cmPerInch);
        // Without a width the ratio is unknown: the other side keeps its value.
        h = locked && *width > 0 ? *height * w / *width : *height;
    } else {
        h = sizeValue(heightEdit->text(), cmPerInch);
        w = locked && *height > 0 ? *width * h / *height : *width;
    }
    widthEdit->setText(sizeText(w, cmPerInch));
    heightEdit->setText(sizeText(h, cmPerInch));
    if (accept()) {
        *width = w;
        *height = h;
    }
}

bool ImportForm::checkSize(bool tooLarge, double w, double h, double d, double u, double maxDepth) const
{
    // Negated tests: a NaN typed in fails them as well.
    const char* message = nullptr;
    // The first broken limit is the one shown. At u = 128 a side needs 1/128 inch, one cell; a
    // depth equal to maxDepth passes.
    if (tooLarge)
        message = "Pattern Too Large For Import";
    else if (!(h * u >= 1) || !(w * u >= 1))
        message = "Pattern Too Small For Import";
    else if (!(d > 0))
        message = "Pattern Too Shallow For Import";
    else if (!(d <= maxDepth))
        message = "Pattern Too Deep For Import";
    if (message) {
        errorTextLabel->setText(errorText(message));
        return false;
    }
    errorTextLabel->clear();
    return true;
}

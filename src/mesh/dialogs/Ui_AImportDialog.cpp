/*
 * Builds the widgets of a two-page import wizard and handles the text of its size edits. setupUi
 * creates the pages, then fills in the texts, then connects slots by object name; it has to run
 * before the methods that use the widgets, because they follow the pointers it sets. The size
 * helpers take lengths in inches from the caller and show them in the unit picked by the radio
 * buttons, so the selected button is state they share. The lengths themselves stay with the
 * caller: applySide writes them back when a callback accepts them, and checkSize reports its
 * verdict in the error label of the second page.
 */
#include "mesh/dialogs/Ui_AImportDialog.h"

#include "widgets/ImageEdit.h"
#include "widgets/ViewArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

namespace {

// The object name passed here is what connectSlotsByName later matches, so it has to equal the
// middle part of a slot's name. The parent owns the button.
QPushButton* squareButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(32, 32);
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    return b;
}

} // namespace

// The widgets hang on the wizard through Qt's parent chain, which deletes them; the member
// pointers are plain references into that tree. Names and starting values are set first, texts
// next, and slots are connected last.
void Ui_AImportDialog::setupUi(QWizard* wizard)
{
    // A name the caller has already given the wizard is kept.
    if (wizard->objectName().isEmpty())
        wizard->setObjectName(QStringLiteral("AImportDialog"));
    wizard->resize(866, 728);
    wizard->setMinimumSize(866, 728);
    wizard->setWizardStyle(QWizard::ClassicStyle);
    wizard->setOption(QWizard::HaveHelpButton, true);

    // Page 0: the source.
    TwoDPage = new QWizardPage(wizard);
    TwoDPage->setObjectName(QStringLiteral("TwoDPage"));
    auto* pageLayout = new QVBoxLayout(TwoDPage);
    subtitleLabel = new QLabel(TwoDPage);
    subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    subtitleLabel->setWordWrap(true);
    pageLayout->addWidget(subtitleLabel);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 15, 0, 0);
    // The row gets stretch 1, so it takes the spare height and the subtitle stays as tall as its
    // text. The page layout becomes the row's owner here.
    pageLayout->addLayout(row, 1);

    sourceGroupBox = new QGroupBox(TwoDPage);
    sourceGroupBox->setObjectName(QStringLiteral("sourceGroupBox"));
    auto* sourceLayout = new QVBoxLayout(sourceGroupBox);
    filePushButton = new QPushButton(sourceGroupBox);
    filePushButton->setObjectName(QStringLiteral("filePushButton"));
    filePushButton->setMinimumWidth(200);
    sourceLayout->addWidget(filePushButton);
    clipboardPushButton = new QPushButton(sourceGroupBox);
    clipboardPushButton->setObjectName(QStringLiteral("clipboardPushButton"));
    clipboardPushButton->setChecked(false);
    // Keeps this button from becoming the dialog's default when it has the focus, so Enter does
    // not press it.
    clipboardPushButton->setAutoDefault(false);
    sourceLayout->addWidget(clipboardPushButton);
    orientationGroupBox = new QGroupBox(sourceGroupBox);
    orientationGroupBox->setObjectName(QStringLiteral("orientationGroupBox"));
    auto* faces = new QGridLayout(orientationGroupBox);
    // A button group has no place in a layout. Making it a child of the wizard gives it an owner
    // and lets connectSlotsByName find it.
    orientationButtonGroup = new QButtonGroup(wizard);
    orientationButtonGroup->setObjectName(QStringLiteral("orientationButtonGroup"));
    // The icons and the member pointers below run in parallel, so their order has to match. Index
    // 3, for example, gives the bottom face, pushButton_4, group id 4 and grid cell row 1, column
    // 1.
    const char* icons[6] = {":/Front face",  ":/Top face",  ":/Back face",
                            ":/Bottom face", ":/Left face", ":/Right face"};
    QPushButton** buttons[6] = {&pushButton_1, &pushButton_2, &pushButton_3,
                                &pushButton_4, &pushButton_5, &pushButton_6};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(orientationGroupBox);
        b->setObjectName(QStringLiteral("pushButton_%1").arg(i + 1));
        b->setIcon(QIcon(QString::fromLatin1(icons[i])));
        b->setIconSize(QSize(42, 42));
        faces->addWidget(b, i / 2, i % 2);
        // The explicit ids run from 1 to 6. Without them Qt would hand out negative ids, and a
        // handler that takes the id as a face number would not recognise them.
        orientationButtonGroup->addButton(b, i + 1);
        *buttons[i] = b;
    }
    sourceLayout->addWidget(orientationGroupBox);
    // The expanding spacer takes up the leftover height and keeps the controls at the top of the
    // group.
    sourceLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addWidget(sourceGroupBox);

    selectStackedWidget = new QStackedWidget(TwoDPage);
    selectStackedWidget->setObjectName(QStringLiteral("selectStackedWidget"));
    selectStackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Created without a parent; addWidget below hands it to the stack. As the first page added it
    // has index 0 and is the one shown at the start, while stlPage gets index 1.
    imagePage = new QWidget();
    imagePage->setObjectName(QStringLiteral("imagePage"));
    auto* imageLayout = new QVBoxLayout(imagePage);
    _2dva = new ImageEdit(imagePage);
    _2dva->setObjectName(QStringLiteral("_2dva"));
    imageLayout->addWidget(_2dva);
    selectStackedWidget->addWidget(imagePage);
    stlPage = new QWidget();
    stlPage->setObjectName(QStringLiteral("stlPage"));
    auto* stlLayout = new QVBoxLayout(stlPage);
    StlPreview = new ViewArea(stlPage, "StlPreview");
    StlPreview->setObjectName(QStringLiteral("StlPreview"));
    StlPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stlLayout->addWidget(StlPreview);
    selectStackedWidget->addWidget(stlPage);
    row->addWidget(selectStackedWidget, 1);
    // The wizard numbers pages from 0 in the order they are added: this one is 0 and ThreeDPage is
    // 1. Swapping the two addPage calls would change the starting page and the ids passed to
    // initializePage.
    wizard->addPage(TwoDPage);

    // Page 1: the relief.
    ThreeDPage = new QWizardPage(wizard);
    ThreeDPage->setObjectName(QStringLiteral("ThreeDPage"));
    auto* reliefLayout = new QVBoxLayout(ThreeDPage);
    errorTextLabel = new QLabel(ThreeDPage);
    errorTextLabel->setObjectName(QStringLiteral("errorTextLabel"));
    reliefLayout->addWidget(errorTextLabel);
    auto* columns = new QHBoxLayout();
    reliefLayout->addLayout(columns, 1);
    // The column is also kept in a member because addToLeftColumn inserts into it after the form
    // is built.
    auto* left = verticalLayout_8 = new QVBoxLayout();
    left->setObjectName(QStringLiteral("verticalLayout_8"));
    columns->addLayout(left);

    sizeGroupBox = new QGroupBox(ThreeDPage);
    sizeGroupBox->setObjectName(QStringLiteral("sizeGroupBox"));
    sizeGroupBox->setMaximumWidth(240);
    auto* sizeGrid = new QGridLayout(sizeGroupBox);
    // Label and edit are taken as references to the member pointers, so a call both creates the
    // widgets and sets the members. Columns 0 and 1 are filled; column 2 stays free for the lock
    // button.
    const auto sizeRow = [&](int r, QLabel*& label, QLineEdit*& edit, const char* labelName,
                             const char* editName) {
        label = new QLabel(sizeGroupBox);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = new QLineEdit(sizeGroupBox);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(20);
        sizeGrid->addWidget(label, r, 0);
        sizeGrid->addWidget(edit, r, 1);
    };
    sizeRow(0, widthTextLabel, widthEdit, "widthTextLabel", "widthEdit");
    sizeRow(1, heightTextLabel, heightEdit, "heightTextLabel", "heightEdit");
    sizeRow(2, depthTextLabel, depthEdit, "depthTextLabel", "depthEdit");
    lockAspectButton = new QPushButton(sizeGroupBox);
    lockAspectButton->setObjectName(QStringLiteral("lockAspectButton"));
    lockAspectButton->setMinimumSize(28, 34);
    lockAspectButton->setIconSize(QSize(28, 34));
    lockAspectButton->setStyleSheet(QStringLiteral("border: none;"));
    lockAspectButton->setFlat(true);
    lockAspectButton->setCheckable(true);
    lockAspectButton->setChecked(true);
    QIcon lockIcon;
    // The icon follows the check state: Off shows the unlocked bracket, On the locked one. The
    // button starts checked, so the locked picture appears first.
    lockIcon.addFile(QStringLiteral(":/Unlock aspect ratio-bracket"), QSize(), QIcon::Normal, QIcon::Off);
    lockIcon.addFile(QStringLiteral(":/Lock aspect ratio-bracket"), QSize(), QIcon::Normal, QIcon::On);
    lockAspectButton->setIcon(lockIcon);
    // Starts at row 0, column 2 and spans two rows, which puts the bracket beside the width and
    // height edits. The depth in row 2 lies outside it, as the ratio does not involve depth.
    sizeGrid->addWidget(lockAspectButton, 0, 2, 2, 1);
    auto* units = new QHBoxLayout();
    inRadioButton = new QRadioButton(sizeGroupBox);
    inRadioButton->setObjectName(QStringLiteral("inRadioButton"));
    inRadioButton->setChecked(true);
    cmRadioButton = new QRadioButton(sizeGroupBox);
    cmRadioButton->setObjectName(QStringLiteral("cmRadioButton"));
    // Grouping the two units gives one signal source for a change of unit. As with the orientation
    // group, the wizard is the parent so that slots can be matched by name.
    unitsButtonGroup = new QButtonGroup(wizard);
    unitsButtonGroup->setObjectName(QStringLiteral("unitsButtonGroup"));
    unitsButtonGroup->addButton(inRadioButton);
    unitsButtonGroup->addButton(cmRadioButton);
    units->addWidget(inRadioButton);
    units->addWidget(cmRadioButton);
    sizeGrid->addLayout(units, 3, 0, 1, 3);
    left->addWidget(sizeGroupBox);

    optionsGroupBox = new QGroupBox(ThreeDPage);
    optionsGroupBox->setObjectName(QStringLiteral("optionsGroupBox"));
    optionsGroupBox->setMaximumWidth(240);
    auto* options = new QVBoxLayout(optionsGroupBox);
    raiseLowerTextLabel = new QLabel(optionsGroupBox);
    raiseLowerTextLabel->setObjectName(QStringLiteral("raiseLowerTextLabel"));
    raiseLowerTextLabel->setAlignment(Qt::AlignCenter);
    options->addWidget(raiseLowerTextLabel);
    auto* sliderRow = new QHBoxLayout();
    sliderRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    raiseLowerSlider = new QSlider(Qt::Vertical, optionsGroupBox);
    raiseLowerSlider->setObjectName(QStringLiteral("raiseLowerSlider"));
    // A vertical slider normally has its maximum at the top. Inverted, the minimum is there, so
    // moving the handle up makes the value smaller; code that turns the value into a height has to
    // allow for that direction.
    raiseLowerSlider->setInvertedAppearance(true);
    sliderRow->addWidget(raiseLowerSlider);
    auto* sliderButtons = new QVBoxLayout();
    raisePushButton = squareButton(optionsGroupBox, "raisePushButton", ":/Raise");
    // While the button is held it clicks again every 50 ms after the initial delay, so its handler
    // should be a small step that can run many times. The centre button does not repeat.
    raisePushButton->setAutoRepeat(true);
    raisePushButton->setAutoRepeatInterval(50);
    centerPushButton = squareButton(optionsGroupBox, "centerPushButton", ":/Set tilt to zero");
    lowerPushButton = squareButton(optionsGroupBox, "lowerPushButton", ":/Lower");
    lowerPushButton->setAutoRepeat(true);
    lowerPushButton->setAutoRepeatInterval(50);
    sliderButtons->addWidget(raisePushButton);
    sliderButtons->addWidget(centerPushButton);
    sliderButtons->addWidget(lowerPushButton);
    sliderRow->addLayout(sliderButtons);
    sliderRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    options->addLayout(sliderRow);
    invertPushButton = new QPushButton(optionsGroupBox);
    invertPushButton->setObjectName(QStringLiteral("invertPushButton"));
    // The button keeps no checked state, so whoever handles the click has to remember whether the
    // relief is inverted.
    invertPushButton->setCheckable(false);
    invertPushButton->setFlat(false);
    options->addWidget(invertPushButton);
    roundEdgesCheckBox = new QCheckBox(optionsGroupBox);
    roundEdgesCheckBox->setObjectName(QStringLiteral("roundEdgesCheckBox"));
    roundEdgesCheckBox->setChecked(true);
    options->addWidget(roundEdgesCheckBox);
    left->addWidget(optionsGroupBox);

    smoothingGroupBox = new QGroupBox(ThreeDPage);
    smoothingGroupBox->setObjectName(QStringLiteral("smoothingGroupBox"));
    smoothingGroupBox->setMaximumWidth(240);
    auto* smoothing = new QGridLayout(smoothingGroupBox);
    smoothStepsLabel = new QLabel(smoothingGroupBox);
    smoothStepsLabel->setObjectName(QStringLiteral("smoothStepsLabel"));
    smoothStepsSlider = new QSlider(Qt::Horizontal, smoothingGroupBox);
    smoothStepsSlider->setObjectName(QStringLiteral("smoothStepsSlider"));
    smoothStepsSlider->setRange(0, 15);
    // A page step of 1 makes a click in the groove or a page key move by one step; Qt's default of
    // 10 would cross most of the 0 to 15 range at once.
    smoothStepsSlider->setPageStep(1);
    kernelSizeLabel = new QLabel(smoothingGroupBox);
    kernelSizeLabel->setObjectName(QStringLiteral("kernelSizeLabel"));
    kernelSizeSlider = new QSlider(Qt::Horizontal, smoothingGroupBox);
    kernelSizeSlider->setObjectName(QStringLiteral("kernelSizeSlider"));
    // A new slider stands at 0, so setting this range also moves its value to 1.
    kernelSizeSlider->setRange(1, 3);
    kernelSizeSlider->setPageStep(1);
    smoothing->addWidget(smoothStepsLabel, 0, 0);
    smoothing->addWidget(smoothStepsSlider, 0, 1);
    smoothing->addWidget(kernelSizeLabel, 1, 0);
    smoothing->addWidget(kernelSizeSlider, 1, 1);
    left->addWidget(smoothingGroupBox);
    // This stretch has to stay the last item of the column: addToLeftColumn looks for it there and
    // inserts in front of it.
    left->addStretch(1);

    preview = new ViewArea(ThreeDPage, "preview");
    preview->setObjectName(QStringLiteral("preview"));
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    preview->setMinimumSize(200, 200);
    columns->addWidget(preview, 1);
    wizard->addPage(ThreeDPage);

    // Each call puts its second widget right after its first, so the calls form a chain and have
    // to stay in this order. A new control needs the pair around it split in two.
    QWidget::setTabOrder(filePushButton, clipboardPushButton);
    QWidget::setTabOrder(clipboardPushButton, widthEdit);
    QWidget::setTabOrder(widthEdit, heightEdit);
    QWidget::setTabOrder(heightEdit, depthEdit);
    QWidget::setTabOrder(depthEdit, lockAspectButton);
    QWidget::setTabOrder(lockAspectButton, inRadioButton);
    QWidget::setTabOrder(inRadioButton, cmRadioButton);
    QWidget::setTabOrder(cmRadioButton, raiseLowerSlider);
    QWidget::setTabOrder(raiseLowerSlider, raisePushButton);
    QWidget::setTabOrder(raisePushButton, centerPushButton);
    QWidget::setTabOrder(centerPushButton, lowerPushButton);
    QWidget::setTabOrder(lowerPushButton, invertPushButton);
    QWidget::setTabOrder(invertPushButton, roundEdgesCheckBox);
    QWidget::setTabOrder(roundEdgesCheckBox, smoothStepsSlider);
    QWidget::setTabOrder(smoothStepsSlider, kernelSizeSlider);

    retranslateUi(wizard);
    // Connects slots of the wizard named on_<object name>_<signal> to the children with that name,
    // for example on_widthEdit_editingFinished to widthEdit. Renaming a widget breaks such a
    // connection at run time, not at compile time. Because this comes last, the starting values
    // set above do not set off those slots.
    QMetaObject::connectSlotsByName(wizard);
}

// Sets texts and leaves values and check states alone, so it can run again after a change of
// language. It does empty the error label, so a message shown at that moment is lost until the
// next check.
void Ui_AImportDialog::retranslateUi(QWizard* wizard)
{
    // The context string is part of the lookup key and has to match the one in the translation
    // files; a text without a translation comes back unchanged.
    const auto tr = [](const char* text) { return QCoreApplication::translate("AImportDialog", text); };
    wizard->setWindowTitle(tr("Importer"));
    TwoDPage->setTitle(tr("Select Image"));
    subtitleLabel->setText(
        tr("Please select a file to import and drag yellow selection grid to choose the desired area."));
    sourceGroupBox->setTitle(tr("Source"));
    filePushButton->setText(tr("Choose File"));
    clipboardPushButton->setText(tr("From Clipboard"));
    orientationGroupBox->setTitle(tr("Orientation"));
    ThreeDPage->setTitle(tr("3D View"));
    errorTextLabel->setText(QString());
    sizeGroupBox->setTitle(tr("Size"));
    // The edit that the code calls width is labelled Length, and the one it calls height is
    // labelled Width. Keep this in mind when matching what is on screen with the parameters below.
    widthTextLabel->setText(tr("Length"));
    widthEdit->setToolTip(tr("Adjust pattern width"));
    widthEdit->setWhatsThis(tr("Use this control to enter the desired pattern width in inches."));
    heightTextLabel->setText(tr("Width"));
    heightEdit->setToolTip(tr("Adjust pattern height"));
    heightEdit->setWhatsThis(tr("Use this control to enter the desired pattern height in inches."));
    depthTextLabel->setText(tr("Depth"));
    depthEdit->setToolTip(tr("Adjust pattern depth"));
    depthEdit->setWhatsThis(
        tr("Use this control to enter the desired pattern depth in inches.\nThe depth must be a "
           "positive number less than 0.8 inches."));
    lockAspectButton->setToolTip(tr("Lock / Unlock aspect ratio"));
    lockAspectButton->setWhatsThis(tr(
        "This control determines whether width and height change together\nin such a way that the ratio of "
        "width to height remains constant (Locked),\nor if width and height can be changed independently "
        "(Unlocked)."));
    inRadioButton->setText(tr("in"));
    cmRadioButton->setText(tr("cm"));
    optionsGroupBox->setTitle(tr("Options"));
    raiseLowerTextLabel->setText(tr("Raise/Lower"));
    invertPushButton->setText(tr("Invert"));
    invertPushButton->setToolTip(tr("Invert pattern"));
    invertPushButton->setWhatsThis(tr("Use this control to invert the pattern."));
    roundEdgesCheckBox->setText(tr("Floor Edges"));
    roundEdgesCheckBox->setToolTip(tr("Force edges of pattern to a common height"));
    roundEdgesCheckBox->setWhatsThis(tr("Check this control to force edges of pattern to a common height."));
    smoothingGroupBox->setTitle(tr("Smoothing"));
    smoothStepsLabel->setText(tr("Smooth Steps"));
    kernelSizeLabel->setText(tr("Kernel Size"));
}

// Adds a widget below the existing groups but above the closing stretch. After setupUi the column
// holds three groups and the stretch: the count is 4, item 3 is the spacer, so the first widget
// goes in at 3 and the next at 4. Widgets therefore appear in the order of the calls.
void Ui_AImportDialog::addToLeftColumn(QWidget* widget)
{
    int at = verticalLayout_8->count();
    // The test for an empty column comes first, since itemAt(-1) returns null and must not be
    // followed.
    if (at > 0 && verticalLayout_8->itemAt(at - 1)->spacerItem())
        --at;
    verticalLayout_8->insertWidget(at, widget);
}

QString Ui_AImportDialog::errorText(const char* text)
{
    // The label's automatic format detection recognises the tag and draws the message as rich
    // text.
    return QStringLiteral("<font color=\"red\">%1</font>").arg(QString::fromLatin1(text));
}

// The 'g' format keeps four significant digits and drops trailing zeros: 3.14159 inches gives
// "3.142", or "7.98" in centimetres at 2.54. From 10000 upwards it changes to exponent form. The
// text is rounded, so reading it back with sizeValue need not return the same length.
QString Ui_AImportDialog::sizeText(double inches, double cmPerInch) const
{
    return QString::number(cmRadioButton->isChecked() ? inches * cmPerInch : inches, 'g', 4);
}

double Ui_AImportDialog::sizeValue(const QString& text, double cmPerInch) const
{
    const double value = text.trimmed().toDouble();
    return cmRadioButton->isChecked() ? value / cmPerInch : value;
}

// Takes inches and writes them in the unit selected now, so it has to be called again after a
// change of unit. Setting the text does not emit editingFinished, so handlers of that signal are
// not re-entered.
void Ui_AImportDialog::showSizes(double width, double height, double depth, double cmPerInch) const
{
    widthEdit->setText(sizeText(width, cmPerInch));
    heightEdit->setText(sizeText(height, cmPerInch));
    depthEdit->setText(sizeText(depth, cmPerInch));
}

// Takes over one typed side and, when locked, scales the other to keep the ratio of the stored
// sizes. With 4 by 2 stored and 6 typed as the width, the height becomes 2 * 6 / 4 = 3. If accept
// returns false the stored sizes stay as they were, while the edits go on showing the refused
// ones. The callback must not be empty, as calling an empty std::function throws.
void Ui_AImportDialog::applySide(bool widthTyped, double* width, double* height, bool locked, double cmPerInch,
                                 const std::function<bool()>& accept) const
{
    double w = *width, h = *height;
    if (widthTyped) {
        w = sizeValue(widthEdit->text(), cmPerInch);
        // Without a width the ratio is unknown: the other side keeps its value.
        h = locked && *width > 0 ? *height * w / *width : *height;
    } else {
        h = sizeValue(heightEdit->text(), cmPerInch);
        w = locked && *height > 0 ? *width * h / *height : *width;
    }
    // Both edits are rewritten before accept runs, so a callback that reads them sees the new
    // sizes. It sees them rounded: a typed 1.23456 shows as 1.235, while the value stored on
    // acceptance is the unrounded one.
    widthEdit->setText(sizeText(w, cmPerInch));
    heightEdit->setText(sizeText(h, cmPerInch));
    if (accept()) {
        *width = w;
        *height = h;
    }
}

// The tests run in order and the first that fails picks the message. A side times u has to reach
// 1: with u = 128, a side of 0.005 gives 0.64 and is too small, while 0.01 gives 1.28 and passes.
// A depth equal to maxDepth is accepted. The upper limit on width and height is the caller's to
// work out and pass as tooLarge.
bool Ui_AImportDialog::checkSize(bool tooLarge, double w, double h, double d, double u, double maxDepth) const
{
    // Negated tests: a NaN typed in fails them as well.
    const char* message = nullptr;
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
    // A passing check removes the message of an earlier failed one, so the label reflects the
    // latest call.
    errorTextLabel->clear();
    return true;
}

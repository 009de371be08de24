/*
 * Builds the text dialog's form in a single pass: three small helpers make the repeated kinds of
 * widget, and setupUi creates the rest, lays them out and stores the pointers in the Ui_TextDialog
 * fields. The font list stands in the left column; the right column stacks the text box, a row of
 * option groups, a row with size, arc or warp and the buttons, and the line that explains a
 * disabled OK. Widgets hang in the dialog's parent tree, which deletes them. Layouts and stack
 * pages made without a parent get one when they are added further on, and the tab order comes last
 * because it needs the widgets in one window. No signals are connected here.
 */
#include "text/TextDialogForm.h"

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QSpacerItem>

namespace {

// Makes an on/off button: being checkable, it keeps its state, which updatePreview reads with
// isChecked to choose weight and style. The parent owns the button.
QPushButton* iconButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    // This is an upper limit only, so a layout may still make the button smaller than 32 by 32.
    button->setMaximumSize(32, 32);
    button->setIcon(QIcon(icon));
    return button;
}

// Shows a resource picture stretched to the label's size. The proportions are not kept, so w and h
// should suit the picture; they limit the label, not the pixmap.
QLabel* pictureLabel(QWidget* parent, const char* name, const QString& picture, int w, int h)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMaximumSize(w, h);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(picture));
    return label;
}

// Leaves range and value at Qt's defaults, 0 to 99 starting at 0, so a control that needs other
// limits must have them set by its user, as _sizeToWidth does with the maximum point size.
QSpinBox* spinBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// Must run before any of the fields is used, and once per dialog, since each run creates a
// complete new set of widgets.
void Ui_TextDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("TextDialog"));
    dialog->resize(810, 320);
    dialog->setMinimumSize(810, 320);
    dialog->setWindowTitle(QStringLiteral("Text Tool"));
    dialog->setSizeGripEnabled(true);

    // Giving the dialog as parent installs this as its top-level layout; the columns added to it
    // are then resized with the window.
    gridLayout = new QGridLayout(dialog);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->setSpacing(6);

    fontGroupBox = new QGroupBox(QStringLiteral("Font"), dialog);
    fontGroupBox->setObjectName(QStringLiteral("fontGroupBox"));
    fontLayout = new QVBoxLayout(fontGroupBox);
    fontLayout->setContentsMargins(6, 0, 6, 6);
    fontLayout->setSpacing(6);
    // Has no parent yet; addLayout below hands it to fontLayout. Its two widgets are children of
    // the group box from the start.
    fontFilterRow = new QHBoxLayout;
    fontFilterRow->setSpacing(6);
    fontFilterLineEdit = new QLineEdit(fontGroupBox);
    fontFilterLineEdit->setObjectName(QStringLiteral("fontFilterLineEdit"));
    fontFilterButton = new QToolButton(fontGroupBox);
    fontFilterButton->setObjectName(QStringLiteral("fontFilterButton"));
    fontFilterButton->setText(QStringLiteral("Filters"));
    fontFilterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A press opens the button's menu at once instead of triggering an action; the menu itself has
    // to be attached by the user of the form.
    fontFilterButton->setPopupMode(QToolButton::InstantPopup);
    fontFilterRow->addWidget(fontFilterLineEdit);
    fontFilterRow->addWidget(fontFilterButton);
    fontLayout->addLayout(fontFilterRow);
    fontList = new QListWidget(fontGroupBox);
    fontList->setObjectName(QStringLiteral("fontList"));
    fontList->setMinimumWidth(200);
    // Items are kept in order as they are inserted, so a row number may change with a later
    // insertion and should not be stored as a font's identity.
    fontList->setSortingEnabled(true);
    fontLayout->addWidget(fontList);
    gridLayout->addWidget(fontGroupBox, 0, 0);

    controlVLayout = new QVBoxLayout;
    controlVLayout->setObjectName(QStringLiteral("controlVLayout"));
    textGroupBox = new QGroupBox(QStringLiteral("Text"), dialog);
    textGroupBox->setObjectName(QStringLiteral("textGroupBox"));
    auto* textLayout = new QVBoxLayout(textGroupBox);
    textBox = new QTextEdit(textGroupBox);
    textBox->setObjectName(QStringLiteral("textBox"));
    // Pasted text loses its formatting, which matches updatePreview reading the box with
    // toPlainText.
    textBox->setAcceptRichText(false);
    // Long lines scroll instead of wrapping, so the line breaks seen in the box are exactly those
    // in the text handed to the glyph generator.
    textBox->setLineWrapMode(QTextEdit::NoWrap);
    // The editing font starts out independent of the chosen one: the preview takes its family from
    // currentFont and its size from ptSizeSpinBox.
    QFont boxFont(QStringLiteral("sans-serif"));
    boxFont.setPointSize(18);
    textBox->setFont(boxFont);
    textLayout->addWidget(textBox);
    controlVLayout->addWidget(textGroupBox);

    boxRow = new QHBoxLayout;
    styleGroupBox = new QGroupBox(QStringLiteral("Style"), dialog);
    styleGroupBox->setObjectName(QStringLiteral("styleGroupBox"));
    styleGroupBox->setFocusPolicy(Qt::NoFocus);
    auto* styleLayout = new QHBoxLayout(styleGroupBox);
    boldStyleButton = iconButton(styleGroupBox, "boldStyleButton", QStringLiteral(":/Bold"));
    italicStyleButton = iconButton(styleGroupBox, "italicStyleButton", QStringLiteral(":/Italics"));
    styleLayout->addWidget(boldStyleButton);
    styleLayout->addWidget(italicStyleButton);
    boxRow->addWidget(styleGroupBox);

    alignGroupBox = new QGroupBox(QStringLiteral("Align"), dialog);
    alignGroupBox->setObjectName(QStringLiteral("alignGroupBox"));
    auto* alignLayout = new QHBoxLayout(alignGroupBox);
    justifyLeft = iconButton(alignGroupBox, "justifyLeft", QStringLiteral(":/Justify Left"));
    // Takes no keyboard focus, and so the tab chain at the end enters this group at justifyCenter.
    justifyLeft->setFocusPolicy(Qt::NoFocus);
    justifyCenter = iconButton(alignGroupBox, "justifyCenter", QStringLiteral(":/Justify Center"));
    justifyRight = iconButton(alignGroupBox, "justifyRight", QStringLiteral(":/Justify Right"));
    // Centred is the state the form starts in.
    justifyCenter->setChecked(true);
    alignLayout->addWidget(justifyLeft);
    alignLayout->addWidget(justifyCenter);
    alignLayout->addWidget(justifyRight);
    alignButtonGroup = new QButtonGroup(dialog);
    alignButtonGroup->setObjectName(QStringLiteral("alignButtonGroup"));
    alignButtonGroup->setExclusive(true);
    boxRow->addWidget(alignGroupBox);

    spacingGroupBox = new QGroupBox(QStringLiteral("Spacing"), dialog);
    spacingGroupBox->setObjectName(QStringLiteral("spacingGroupBox"));
    auto* spacingLayout = new QGridLayout(spacingGroupBox);
    charSpacingLabel = pictureLabel(spacingGroupBox, "charSpacingLabel", QStringLiteral(":/Letter Spacing"), 32, 32);
    lineSpacingLabel = pictureLabel(spacingGroupBox, "lineSpacingLabel", QStringLiteral(":/Line Spacing"), 31, 27);
    charSpacingSpinBox = spinBox(spacingGroupBox, "charSpacingSpinBox");
    lineSpacingSpinBox = spinBox(spacingGroupBox, "lineSpacingSpinBox");
    // A spin box shows its special text in place of its minimum. With the default minimum of 0
    // both boxes open showing "---" while value() returns 0; if the minimum is changed, the text
    // moves to the new one.
    for (QSpinBox* box : {charSpacingSpinBox, lineSpacingSpinBox})
        box->setSpecialValueText(QStringLiteral("---"));
    spacingLayout->addWidget(charSpacingLabel, 0, 0);
    spacingLayout->addWidget(charSpacingSpinBox, 0, 1);
    spacingLayout->addWidget(lineSpacingLabel, 1, 0);
    spacingLayout->addWidget(lineSpacingSpinBox, 1, 1);
    boxRow->addWidget(spacingGroupBox);

    RoutModeGroupBox = new QGroupBox(QStringLiteral("Rout Mode"), dialog);
    RoutModeGroupBox->setObjectName(QStringLiteral("RoutModeGroupBox"));
    auto* routLayout = new QVBoxLayout(RoutModeGroupBox);
    routModeComboBox = new QComboBox(RoutModeGroupBox);
    routModeComboBox->setObjectName(QStringLiteral("routModeComboBox"));
    // The order fixes the indices: Raster 0, Outline 1, Centerline 2. Raster is current at first,
    // because filling an empty combo box selects its first item.
    routModeComboBox->addItems({QStringLiteral("Raster"), QStringLiteral("Outline"), QStringLiteral("Centerline")});
    routLayout->addWidget(routModeComboBox);
    boxRow->addWidget(RoutModeGroupBox);
    controlVLayout->addLayout(boxRow);

    sizeRow = new QHBoxLayout;
    ptSizeGroupBox = new QGroupBox(QStringLiteral("Size"), dialog);
    ptSizeGroupBox->setObjectName(QStringLiteral("ptSizeGroupBox"));
    auto* sizeLayout = new QHBoxLayout(ptSizeGroupBox);
    ptSizeLabel = pictureLabel(ptSizeGroupBox, "ptSizeLabel", QStringLiteral(":/Text Size"), 27, 24);
    ptSizeSlider = new QSlider(Qt::Horizontal, ptSizeGroupBox);
    ptSizeSlider->setObjectName(QStringLiteral("ptSizeSlider"));
    // Two page steps make one tick interval: from 24, paging up gives 36 and then 48, one tick
    // further.
    ptSizeSlider->setPageStep(12);
    ptSizeSlider->setTickPosition(QSlider::TicksBelow);
    ptSizeSlider->setTickInterval(24);
    ptSizeSpinBox = spinBox(ptSizeGroupBox, "ptSizeSpinBox");
    sizeLayout->addWidget(ptSizeLabel);
    sizeLayout->addWidget(ptSizeSlider);
    sizeLayout->addWidget(ptSizeSpinBox);
    sizeRow->addWidget(ptSizeGroupBox);

    arcWarpStack = new QStackedWidget(dialog);
    arcWarpStack->setObjectName(QStringLiteral("arcWarpStack"));
    // Created without a parent; adding it to arcWarpStack below makes the stack its owner. The
    // same holds for warpWidget.
    arcWidget = new QWidget;
    arcWidget->setObjectName(QStringLiteral("arcWidget"));
    auto* arcPage = new QVBoxLayout(arcWidget);
    arcPage->setContentsMargins(0, 0, 0, 0);
    arcGroupBox = new QGroupBox(QStringLiteral("Arc"), arcWidget);
    arcGroupBox->setObjectName(QStringLiteral("arcGroupBox"));
    auto* arcLayout = new QHBoxLayout(arcGroupBox);
    arcLabel = pictureLabel(arcGroupBox, "arcLabel", QStringLiteral(":/Text Arc"), 27, 24);
    arcSlider = new QSlider(Qt::Horizontal, arcGroupBox);
    arcSlider->setObjectName(QStringLiteral("arcSlider"));
    // One page step equals one tick interval, so paging from 0 lands on the marks 15, 30 and so on
    // up to 180.
    arcSlider->setRange(0, 180);
    arcSlider->setPageStep(15);
    arcSlider->setTickPosition(QSlider::TicksBelow);
    arcSlider->setTickInterval(15);
    arcSpinBox = spinBox(arcGroupBox, "arcSpinBox");
    arcLayout->addWidget(arcLabel);
    arcLayout->addWidget(arcSlider);
    arcLayout->addWidget(arcSpinBox);
    arcPage->addWidget(arcGroupBox);
    warpWidget = new QWidget;
    warpWidget->setObjectName(QStringLiteral("warpWidget"));
    auto* warpPage = new QVBoxLayout(warpWidget);
    warpPage->setContentsMargins(0, 0, 0, 0);
    warpGroupBox = new QGroupBox(QStringLiteral("Warp"), warpWidget);
    warpGroupBox->setObjectName(QStringLiteral("warpGroupBox"));
    auto* warpLayout = new QHBoxLayout(warpGroupBox);
    warpToFitCheckBox = new QCheckBox(QStringLiteral("Warp To Fit"), warpGroupBox);
    warpToFitCheckBox->setObjectName(QStringLiteral("warpToFitCheckBox"));
    warpLayout->addWidget(warpToFitCheckBox);
    warpPage->addWidget(warpGroupBox);
    // The order of these two calls gives the page numbers, arc 0 and warp 1, which code that
    // switches the stack depends on.
    arcWarpStack->addWidget(arcWidget);
    arcWarpStack->addWidget(warpWidget);
    arcWarpStack->setCurrentIndex(0);
    sizeRow->addWidget(arcWarpStack);
    // Takes up the spare width of the row and so pushes Cancel and OK to the right edge. The
    // layout owns the item.
    sizeRow->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    buttonCancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    // With autoDefault on, Enter presses Cancel while it has the focus; otherwise Enter goes to
    // OK, the default button.
    buttonCancel->setAutoDefault(true);
    buttonCancel->setShortcut(QKeySequence());
    buttonOk = new QPushButton(QStringLiteral("OK"), dialog);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    // OK can be reached with Tab, but clicking it leaves the keyboard focus in the control that
    // had it.
    buttonOk->setFocusPolicy(Qt::TabFocus);
    buttonOk->setShortcut(QKeySequence());
    // OK starts out disabled, so Enter does not accept the dialog until other code enables the
    // button.
    buttonOk->setEnabled(false);
    okReasonLabel = new QLabel(dialog);
    okReasonLabel->setObjectName(QStringLiteral("okReasonLabel"));
    okReasonLabel->setWordWrap(true);
    okReasonLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    // The reason has a row of its own below the buttons, two lines high
    // whether shown or not, so that the dialog does not move when a mode
    // change shows it.
    QSizePolicy keep(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A layout normally gives up the space of a hidden widget; this flag makes it hold the row.
    keep.setRetainSizeWhenHidden(true);
    okReasonLabel->setSizePolicy(keep);
    // Fixed from the font in force now: a line spacing of 17 pixels gives 34. A later change of
    // font would need the height set again.
    okReasonLabel->setFixedHeight(2 * okReasonLabel->fontMetrics().lineSpacing());
    // Hidden explicitly, so that showing the dialog does not bring the label up with it.
    okReasonLabel->setVisible(false);
    sizeRow->addWidget(buttonCancel);
    sizeRow->addWidget(buttonOk);
    controlVLayout->addLayout(sizeRow);
    controlVLayout->addWidget(okReasonLabel);
    gridLayout->addLayout(controlVLayout, 0, 1);
    // Column 0 keeps stretch 0, so extra width goes to the controls and the font list stays near
    // its preferred width.
    gridLayout->setColumnStretch(1, 2);

    // Each call places its second widget right after its first, so the calls form one chain and a
    // new control must be linked in on both sides. Both widgets of a pair must already share a
    // window, which is why this follows the filling of arcWarpStack. Controls on the stack's
    // hidden page are skipped when tabbing.
    QWidget::setTabOrder(fontList, textBox);
    QWidget::setTabOrder(textBox, boldStyleButton);
    QWidget::setTabOrder(boldStyleButton, italicStyleButton);
    QWidget::setTabOrder(italicStyleButton, justifyCenter);
    QWidget::setTabOrder(justifyCenter, justifyRight);
    QWidget::setTabOrder(justifyRight, routModeComboBox);
    QWidget::setTabOrder(routModeComboBox, charSpacingSpinBox);
    QWidget::setTabOrder(charSpacingSpinBox, lineSpacingSpinBox);
    QWidget::setTabOrder(lineSpacingSpinBox, ptSizeSlider);
    QWidget::setTabOrder(ptSizeSlider, ptSizeSpinBox);
    QWidget::setTabOrder(ptSizeSpinBox, arcSlider);
    QWidget::setTabOrder(arcSlider, arcSpinBox);
    QWidget::setTabOrder(arcSpinBox, warpToFitCheckBox);
    QWidget::setTabOrder(warpToFitCheckBox, buttonCancel);
    QWidget::setTabOrder(buttonCancel, buttonOk);
}

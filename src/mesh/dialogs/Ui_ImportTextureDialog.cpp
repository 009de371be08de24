// The tracing picture import's widgets and texts.
#include "mesh/dialogs/Ui_ImportTextureDialog.h"

#include "widgets/ImageEdit.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Creates the dialog's widgets top to bottom, keeps them in the members and gives each an object
// name. Those names matter beyond labelling, because the last step wires the dialog's slots by
// matching them. retranslateUi supplies the visible texts and dereferences the same members, so it
// can run only once the widgets exist.
void Ui_ImportTextureDialog::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ImportTextureDialog"));
    // The dialog opens at its minimum size, so the user can enlarge it but not shrink it.
    dialog->resize(866, 728);
    dialog->setMinimumSize(866, 728);

    dialogLayout = new QVBoxLayout(dialog);
    dialogLayout->setObjectName(QStringLiteral("dialogLayout"));
    dialogLayout->setSpacing(6);
    dialogLayout->setContentsMargins(11, 11, 11, 11);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    // Starting from the label's own font keeps its family; only size and weight change.
    QFont heading = label->font();
    heading.setPointSize(16);
    heading.setWeight(QFont::Bold);
    label->setFont(heading);
    dialogLayout->addWidget(label);
    msgTextLabel = new QLabel(dialog);
    msgTextLabel->setObjectName(QStringLiteral("msgTextLabel"));
    msgTextLabel->setWordWrap(true);
    dialogLayout->addWidget(msgTextLabel);

    // Made without a parent because the dialog already has its top-level layout; addLayout below
    // hands over ownership.
    mainHLayout = new QHBoxLayout();
    mainHLayout->setObjectName(QStringLiteral("mainHLayout"));
    mainHLayout->setContentsMargins(0, 15, 0, 15);
    sourceGroupBox = new QGroupBox(dialog);
    sourceGroupBox->setObjectName(QStringLiteral("sourceGroupBox"));
    // Maximum makes the size hint the widest this column gets, so extra width goes to the picture.
    sourceGroupBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    // Stacks vertically, despite the H in its name.
    sourceHLayout = new QVBoxLayout(sourceGroupBox);
    sourceHLayout->setObjectName(QStringLiteral("sourceHLayout"));
    sourceHLayout->setContentsMargins(11, 11, 11, 11);
    filePushButton = new QPushButton(sourceGroupBox);
    filePushButton->setObjectName(QStringLiteral("filePushButton"));
    // Push buttons in a dialog are auto-default unless told otherwise. Turning it off here, and on
    // the other secondary buttons, leaves Enter to OK.
    filePushButton->setAutoDefault(false);
    sourceHLayout->addWidget(filePushButton);
    clipboardPushButton = new QPushButton(sourceGroupBox);
    clipboardPushButton->setObjectName(QStringLiteral("clipboardPushButton"));
    clipboardPushButton->setAutoDefault(false);
    sourceHLayout->addWidget(clipboardPushButton);
    // Takes the spare height, which keeps the two buttons at the top and pushes the scale and size
    // groups to the bottom.
    sourceHLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    scaleGroupBox = new QGroupBox(sourceGroupBox);
    scaleGroupBox->setObjectName(QStringLiteral("scaleGroupBox"));
    verticalLayout_2 = new QVBoxLayout(scaleGroupBox);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    scaleEdit = new QLineEdit(scaleGroupBox);
    scaleEdit->setObjectName(QStringLiteral("scaleEdit"));
    verticalLayout_2->addWidget(scaleEdit);
    sourceHLayout->addWidget(scaleGroupBox);

    sizeGroupBox = new QGroupBox(sourceGroupBox);
    sizeGroupBox->setObjectName(QStringLiteral("sizeGroupBox"));
    verticalLayout = new QVBoxLayout(sizeGroupBox);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setSpacing(6);
    // The pointers are taken by reference so that each call fills the members themselves. It needs
    // sizeGroupBox and formLayout to exist already.
    const auto row = [this](int at, QLabel*& name, QLineEdit*& edit, const char* labelName,
                            const char* editName) {
        name = new QLabel(sizeGroupBox);
        name->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(sizeGroupBox);
        edit->setObjectName(QString::fromLatin1(editName));
        formLayout->setWidget(at, QFormLayout::LabelRole, name);
        formLayout->setWidget(at, QFormLayout::FieldRole, edit);
    };
    row(0, widthLabel, widthLineEdit, "widthLabel", "widthLineEdit");
    row(1, heightLabel, heightLineEdit, "heightLabel", "heightLineEdit");
    row(2, depthLabel, depthLineEdit, "depthLabel", "depthLineEdit");
    verticalLayout->addLayout(formLayout);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    inRadioButton = new QRadioButton(sizeGroupBox);
    inRadioButton->setObjectName(QStringLiteral("inRadioButton"));
    // Inches are the initial unit. Checking it here, before the slots are connected, means no slot
    // connected by name reacts to it.
    inRadioButton->setChecked(true);
    cmRadioButton = new QRadioButton(sizeGroupBox);
    cmRadioButton->setObjectName(QStringLiteral("cmRadioButton"));
    // The group is no widget and takes no part in the layout; it makes the two units exclusive and
    // is owned by the dialog.
    unitsButtonGroup = new QButtonGroup(dialog);
    unitsButtonGroup->setObjectName(QStringLiteral("unitsButtonGroup"));
    unitsButtonGroup->addButton(inRadioButton);
    unitsButtonGroup->addButton(cmRadioButton);
    horizontalLayout->addWidget(inRadioButton);
    horizontalLayout->addWidget(cmRadioButton);
    verticalLayout->addLayout(horizontalLayout);
    sourceHLayout->addWidget(sizeGroupBox);
    mainHLayout->addWidget(sourceGroupBox);

    _2dva = new ImageEdit(dialog);
    _2dva->setObjectName(QStringLiteral("_2dva"));
    // The picture takes the keyboard on a click but is skipped by Tab.
    _2dva->setFocusPolicy(Qt::ClickFocus);
    _2dva->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainHLayout->addWidget(_2dva, 1);
    // The stretch of 1 gives this row the spare height, while heading and buttons keep theirs.
    dialogLayout->addLayout(mainHLayout, 1);

    okHLayout = new QHBoxLayout();
    okHLayout->setObjectName(QStringLiteral("okHLayout"));
    helpPushButton = new QPushButton(dialog);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    helpPushButton->setAutoDefault(false);
    okHLayout->addWidget(helpPushButton);
    // Keeps Help at the left edge and moves OK and Cancel to the right.
    okHLayout->addStretch(1);
    okPushButton = new QPushButton(dialog);
    okPushButton->setObjectName(QStringLiteral("okPushButton"));
    okPushButton->setDefault(true);
    okHLayout->addWidget(okPushButton);
    cancelPushButton = new QPushButton(dialog);
    cancelPushButton->setObjectName(QStringLiteral("cancelPushButton"));
    cancelPushButton->setAutoDefault(false);
    okHLayout->addWidget(cancelPushButton);
    dialogLayout->addLayout(okHLayout);

    retranslateUi(dialog);
    // Connects slots of the dialog named on_<object name>_<signal>, such as
    // on_filePushButton_clicked. It searches the existing children, so it must follow their
    // creation and naming; renaming a widget drops its connection without a compile error.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts only, so it can be called again after a language change without touching what the
// user entered.
void Ui_ImportTextureDialog::retranslateUi(QDialog* dialog)
{
    // The context string is part of the lookup key in the translation files; a text with no
    // translation comes back unchanged.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ImportTextureDialog", text); };
    dialog->setWindowTitle(tr("Import Tracing Image"));
    label->setText(tr("Select Tracing Image"));
    msgTextLabel->setText(
        tr("Please select a file to import and drag yellow selection grid to choose the desired area."));
    sourceGroupBox->setTitle(tr("Source"));
    filePushButton->setText(tr("Choose File"));
    clipboardPushButton->setText(tr("From Clipboard"));
    scaleGroupBox->setTitle(tr("Scale"));
    sizeGroupBox->setTitle(tr("Size"));
    // The shown words differ from the member names: the width edit is labelled Length and the
    // height edit Width.
    widthLabel->setText(tr("Length"));
    heightLabel->setText(tr("Width"));
    depthLabel->setText(tr("Depth"));
    inRadioButton->setText(tr("in"));
    cmRadioButton->setText(tr("cm"));
    // The ampersand makes the next letter the button's Alt shortcut, here Alt+H.
    helpPushButton->setText(tr("&Help"));
    okPushButton->setText(tr("&OK"));
    cancelPushButton->setText(tr("&Cancel"));
}

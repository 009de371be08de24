// The name question.
#include "widgets/GetNameDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GetNameDialog::GetNameDialog(const QString& title, bool modal) : QDialog(nullptr)
{
    setupUi(nullptr);
    // Must follow setupUi(), whose retranslateUi() sets the title to "Input Name".
    setWindowTitle(title);
    setModal(modal);
    name_textbox->setFocus();
}

GetNameDialog::GetNameDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The title stays "Input Name" here until the caller sets another.
    setupUi(name);
    setModal(modal);
}

void GetNameDialog::setupUi(const char* name)
{
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("GetNameDialog"));
    resize(250, 120);
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    setMinimumSize(250, 120);
    setMaximumSize(250, 120);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    // This stretch and the one after the row share the spare height, which centres the row above
    // the buttons.
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    name_textbox = new QLineEdit(this);
    name_textbox->setObjectName(QStringLiteral("name_textbox"));
    row->addWidget(textLabel1);
    row->addWidget(name_textbox);
    // The outer layout takes ownership of the row; the widgets in it already belong to the dialog.
    outer->addLayout(row);
    outer->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Pushes both buttons to the right edge.
    buttons->addStretch();
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    // Enter in the name field presses OK. Cancel is auto-default as well, so Enter presses it
    // while it has the focus.
    buttonOk->setDefault(true);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonCancel);
    outer->addLayout(buttons);

    // Needs the label and both buttons to exist, since it sets their texts through the member
    // pointers.
    retranslateUi();
    // OK accepts whatever the field holds, an empty name included; nothing is checked here.
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(name_textbox, buttonOk);
    setTabOrder(buttonOk, buttonCancel);
}

void GetNameDialog::retranslateUi()
{
    // The context string is the lookup key of the translations, so changing it loses them. Running
    // this again also replaces a title given to the constructor.
    setWindowTitle(QCoreApplication::translate("vgetnamedialog", "Input Name"));
    textLabel1->setText(QCoreApplication::translate("vgetnamedialog", "Name:"));
    // The shortcuts are cleared before the texts so that the ampersands give
    // the mnemonics.
    buttonOk->setShortcut(QKeySequence());
    buttonOk->setText(QCoreApplication::translate("vgetnamedialog", "&OK"));
    buttonCancel->setShortcut(QKeySequence());
    buttonCancel->setText(QCoreApplication::translate("vgetnamedialog", "&Cancel"));
}

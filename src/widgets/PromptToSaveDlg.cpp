// The save-before-closing question.
#include "widgets/PromptToSaveDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PromptToSaveDlg::PromptToSaveDlg(const QString& message, const QString& title, QWidget* parent,
                                 const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(name, modal);
    save_label->setText(QStringLiteral("<p align=\"center\">%1</p>").arg(message));
    setWindowTitle(title);
}

PromptToSaveDlg::PromptToSaveDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(name, modal);
}

void PromptToSaveDlg::setupUi(const char* name, bool modal)
{
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("PromptToSaveDlg"));
    setModal(modal);
    resize(284, 126);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->addStretch();
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(6);
    labelRow->addStretch();
    save_label = new QLabel(this);
    save_label->setObjectName(QStringLiteral("save_label"));
    save_label->setAlignment(Qt::AlignCenter);
    save_label->setWordWrap(false);
    labelRow->addWidget(save_label);
    labelRow->addStretch();
    outer->addLayout(labelRow);
    outer->addStretch();

    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    buttonNo = new QPushButton(this);
    buttonNo->setObjectName(QStringLiteral("buttonNo"));
    buttonNo->setAutoDefault(true);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    buttons->addWidget(buttonOk, 0, 0);
    buttons->addWidget(buttonNo, 0, 1);
    buttons->addWidget(buttonCancel, 0, 2);
    outer->addLayout(buttons);

    retranslateUi();
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonNo, &QPushButton::clicked, this, &PromptToSaveDlg::doNotSave);
    setTabOrder(buttonOk, buttonNo);
    setTabOrder(buttonNo, buttonCancel);
}

void PromptToSaveDlg::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("VPromptToSaveDlg", "Save Progress"));
    buttonOk->setText(QCoreApplication::translate("VPromptToSaveDlg", "Save"));
    buttonNo->setText(QCoreApplication::translate("VPromptToSaveDlg", "Don't Save"));
    buttonCancel->setText(QCoreApplication::translate("VPromptToSaveDlg", "Cancel"));
}

void PromptToSaveDlg::doNotSave()
{
    done(DontSave);
}

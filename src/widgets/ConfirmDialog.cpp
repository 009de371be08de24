// The confirmation question with caller-labelled buttons.
#include "widgets/ConfirmDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& message, const QString& okText, const QString& discardText,
                             const QString& cancelText, QWidget* parent, const char* name, bool modal)
    : QDialog(parent)
{
    setupUi(name, modal);
    m_text->setText(message);
    m_ok->setText(okText);
    if (cancelText.isEmpty())
        m_cancel->hide();
    else
        m_cancel->setText(cancelText);
    if (discardText.isEmpty())
        m_discard->hide();
    else
        m_discard->setText(discardText);
}

ConfirmDialog::ConfirmDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(name, modal);
}

void ConfirmDialog::setupUi(const char* name, bool modal)
{
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("ConfirmDialog"));
    setModal(modal);
    resize(371, 238);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->addStretch();
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("m_text"));
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setWordWrap(false);
    outer->addWidget(m_text);
    outer->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("m_ok"));
    m_ok->setAutoDefault(true);
    m_ok->setDefault(true);
    m_discard = new QPushButton(this);
    m_discard->setObjectName(QStringLiteral("m_discard"));
    m_discard->setAutoDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("m_cancel"));
    m_cancel->setAutoDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);

    retranslateUi();
    // The form's own accept and reject come first; discard accepts by itself.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &ConfirmDialog::ok);
    connect(m_discard, &QPushButton::clicked, this, &ConfirmDialog::discard);
    connect(m_cancel, &QPushButton::clicked, this, &ConfirmDialog::cancel);

    // Not resizable.
    setMinimumSize(size());
    setMaximumSize(size());
}

void ConfirmDialog::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("vconfirmdialog", "Confirm Dialog"));
    m_text->setText(QCoreApplication::translate("vconfirmdialog", "TextLabel1"));
    m_ok->setText(QCoreApplication::translate("vconfirmdialog", "OK"));
    m_discard->setText(QCoreApplication::translate("vconfirmdialog", "Discard"));
    m_cancel->setText(QCoreApplication::translate("vconfirmdialog", "Cancel"));
}

void ConfirmDialog::ok()
{
    m_result = Ok;
}

void ConfirmDialog::discard()
{
    m_result = Discard;
    accept();
}

void ConfirmDialog::cancel()
{
    m_result = Cancel;
}

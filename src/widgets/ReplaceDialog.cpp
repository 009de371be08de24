// The same-name question of the library's save and the import wizard.
#include "widgets/ReplaceDialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReplaceDialog::ReplaceDialog(const QString& itemName, const QString& categoryName, bool showReplaceAll,
                             const QPixmap& oldPicture, const QPixmap& newPicture, QWidget* parent,
                             const char* name, bool modal)
    : QDialog(parent)
{
    setupUi(name, modal);
    // The names are the user's own: shown as written, never as markup.
    messageLabel->setText(
        QStringLiteral("<p>There is already an item named <b>") + itemName.toHtmlEscaped() +
        QStringLiteral("</b> in category <b>") + categoryName.toHtmlEscaped() +
        QStringLiteral("</b>.</p>Would you like to replace the old item with the new item?"));
    oldPixmap->setPixmap(oldPicture);
    newPixmap->setPixmap(newPicture);
    replaceAllBtn->setVisible(showReplaceAll);
}

ReplaceDialog::ReplaceDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(name, modal);
}

void ReplaceDialog::setupUi(const char* name, bool modal)
{
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("ReplaceDialog"));
    setModal(modal);
    resize(317, 289);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    messageLabel->setWordWrap(false);
    outer->addWidget(messageLabel);

    pixmapFrame = new QFrame(this);
    pixmapFrame->setObjectName(QStringLiteral("pixmapFrame"));
    pixmapFrame->setFrameShape(QFrame::StyledPanel);
    pixmapFrame->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(pixmapFrame);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    oldLabel = new QLabel(pixmapFrame);
    oldLabel->setObjectName(QStringLiteral("oldLabel"));
    oldLabel->setAlignment(Qt::AlignCenter);
    newLabel = new QLabel(pixmapFrame);
    newLabel->setObjectName(QStringLiteral("newLabel"));
    newLabel->setAlignment(Qt::AlignCenter);
    oldPixmap = new QLabel(pixmapFrame);
    oldPixmap->setObjectName(QStringLiteral("oldPixmap"));
    oldPixmap->setFixedSize(128, 128);
    oldPixmap->setScaledContents(true);
    newPixmap = new QLabel(pixmapFrame);
    newPixmap->setObjectName(QStringLiteral("newPixmap"));
    newPixmap->setFixedSize(128, 128);
    newPixmap->setScaledContents(true);
    pixmapSeperator = new QFrame(pixmapFrame);
    pixmapSeperator->setObjectName(QStringLiteral("pixmapSeperator"));
    pixmapSeperator->setFrameShape(QFrame::VLine);
    pixmapSeperator->setFrameShadow(QFrame::Sunken);
    grid->addWidget(oldLabel, 0, 0);
    grid->addWidget(pixmapSeperator, 0, 1, 2, 1);
    grid->addWidget(newLabel, 0, 2);
    grid->addWidget(oldPixmap, 1, 0);
    grid->addWidget(newPixmap, 1, 2);
    outer->addWidget(pixmapFrame);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    replaceBtn = new QPushButton(this);
    replaceBtn->setObjectName(QStringLiteral("replaceBtn"));
    replaceAllBtn = new QPushButton(this);
    replaceAllBtn->setObjectName(QStringLiteral("replaceAllBtn"));
    cancelBtn = new QPushButton(this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    buttons->addWidget(replaceBtn);
    buttons->addWidget(replaceAllBtn);
    buttons->addWidget(cancelBtn);
    outer->addLayout(buttons);

    retranslateUi();
    connect(replaceBtn, &QPushButton::clicked, this, &ReplaceDialog::replace);
    connect(replaceAllBtn, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
    connect(cancelBtn, &QPushButton::clicked, this, &ReplaceDialog::cancel);
}

void ReplaceDialog::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("vreplacedialog", "Confirm Overwrite Item"));
    messageLabel->setText(QCoreApplication::translate("vreplacedialog", "There is already an item named..."));
    oldLabel->setText(QCoreApplication::translate("vreplacedialog", "Old Item:"));
    newLabel->setText(QCoreApplication::translate("vreplacedialog", "New Item:"));
    oldPixmap->setToolTip(QCoreApplication::translate("vreplacedialog", "Old pattern"));
    replaceBtn->setText(QCoreApplication::translate("vreplacedialog", "Replace"));
    replaceBtn->setToolTip(
        QCoreApplication::translate("vreplacedialog", "Replace the old pattern with the new one."));
    replaceAllBtn->setText(QCoreApplication::translate("vreplacedialog", "Replace All"));
    replaceAllBtn->setToolTip(QCoreApplication::translate(
        "vreplacedialog", "Replace all old patterns with the new version, if ine exists."));
    cancelBtn->setText(QCoreApplication::translate("vreplacedialog", "Cancel"));
    cancelBtn->setToolTip(QCoreApplication::translate(
        "vreplacedialog", "Cancel the Save operation here and return to the Wizard."));
}

void ReplaceDialog::replace()
{
    m_result = Replace;
    accept();
}

void ReplaceDialog::replaceAll()
{
    m_result = ReplaceAll;
    accept();
}

void ReplaceDialog::cancel()
{
    m_result = Cancel;
    accept();
}

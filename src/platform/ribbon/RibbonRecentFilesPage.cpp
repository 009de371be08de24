// One flat button per recent file, numbered for the keyboard.
#include "platform/ribbon/RibbonRecentFilesPage.h"

#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RibbonRecentFilesPage::RibbonRecentFilesPage(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(6, 4, 6, 4);
    m_column->setSpacing(1);
    m_caption = new QLabel(caption, this);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_column->addWidget(m_caption);
}

void RibbonRecentFilesPage::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString RibbonRecentFilesPage::caption() const
{
    return m_caption->text();
}

void RibbonRecentFilesPage::setSize(int size)
{
    m_size = qMax(1, size);
    rebuild();
}

void RibbonRecentFilesPage::updateRecentFileActions(const QStringList& files)
{
    m_all = files;
    rebuild();
}

void RibbonRecentFilesPage::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_files = m_all.mid(0, m_size);
    for (int i = 0; i < m_files.size(); ++i) {
        const QString path = m_files.at(i);
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        button->setToolTip(path);
        connect(button, &QToolButton::clicked, this, [this, path] { emit openRecentFile(path); });
        m_column->addWidget(button);
        m_buttons.append(button);
    }
}

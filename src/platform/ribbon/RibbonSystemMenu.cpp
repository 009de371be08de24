// The recent-files page hangs at the end of the system menu.
#include "platform/ribbon/RibbonSystemMenu.h"

#include "platform/ribbon/RibbonRecentFilesPage.h"

#include <QWidgetAction>

RibbonSystemMenu::RibbonSystemMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("ribbonSystemMenu"));
}

RibbonRecentFilesPage* RibbonSystemMenu::addPageRecentFile(const QString& caption)
{
    if (!m_recent) {
        m_recent = new RibbonRecentFilesPage(caption, this);
        addSeparator();
        auto* holder = new QWidgetAction(this);
        holder->setDefaultWidget(m_recent);
        addAction(holder);
        // A file chosen on the page closes the menu like any command.
        connect(m_recent, &RibbonRecentFilesPage::openRecentFile, this, [this] { close(); });
    }
    m_recent->setCaption(caption);
    return m_recent;
}

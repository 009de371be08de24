// The ribbon main window: the ribbon bar takes the menu bar's place.
#include "platform/ribbon/RibbonMainWindow.h"

#include "platform/ribbon/RibbonBar.h"

RibbonMainWindow::RibbonMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
}

RibbonMainWindow::~RibbonMainWindow() = default;

RibbonBar* RibbonMainWindow::ribbonBar()
{
    if (!m_ribbonBar) {
        m_ribbonBar = new RibbonBar(this);
        m_ribbonBar->setObjectName(QStringLiteral("ribbonBar"));
        setMenuWidget(m_ribbonBar);
    }
    return m_ribbonBar;
}

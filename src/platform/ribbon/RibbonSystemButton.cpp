// The system button owns its menu and opens it on a click.
#include "platform/ribbon/RibbonSystemButton.h"

#include "platform/ribbon/RibbonSystemMenu.h"

RibbonSystemButton::RibbonSystemButton(QWidget* parent)
    : QToolButton(parent)
    , m_menu(new RibbonSystemMenu(this))
{
    setObjectName(QStringLiteral("ribbonSystemButton"));
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
}

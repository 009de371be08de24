// The customize button stays last: actions added later go before it.
#include "platform/ribbon/RibbonQuickAccessBar.h"

#include <QActionEvent>
#include <QMenu>
#include <QToolButton>

RibbonQuickAccessBar::RibbonQuickAccessBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ribbonQuickAccessBar"));
    setIconSize(QSize(16, 16));
    setMovable(false);
    m_menu = new QMenu(this);
    m_customize = new QToolButton(this);
    m_customize->setArrowType(Qt::DownArrow);
    m_customize->setAutoRaise(true);
    m_customize->setPopupMode(QToolButton::InstantPopup);
    m_customize->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &RibbonQuickAccessBar::fillCustomizeMenu);
    m_customizeHolder = addWidget(m_customize);
}

void RibbonQuickAccessBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    // Keep the customize button at the end.
    if (event->type() == QEvent::ActionAdded && event->action() != m_customizeHolder
        && m_customizeHolder && actions().last() != m_customizeHolder) {
        QAction* holder = m_customizeHolder;
        m_customizeHolder = nullptr; // no recursion while it moves
        removeAction(holder);
        addAction(holder);
        m_customizeHolder = holder;
    }
}

void RibbonQuickAccessBar::fillCustomizeMenu()
{
    m_menu->clear();
    for (QAction* action : actions()) {
        if (action == m_customizeHolder || action->isSeparator())
            continue;
        QAction* entry = m_menu->addAction(action->text().isEmpty() ? action->toolTip() : action->text());
        entry->setCheckable(true);
        entry->setChecked(action->isVisible());
        connect(entry, &QAction::toggled, action, &QAction::setVisible);
    }
}

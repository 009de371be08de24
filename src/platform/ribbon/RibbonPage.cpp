// A ribbon page lays its groups out left to right.
#include "platform/ribbon/RibbonPage.h"

#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>

RibbonPage::RibbonPage(RibbonBar* bar, const QString& title)
    : QWidget(nullptr)
    , m_bar(bar)
    , m_title(title)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(2);
    m_row->addStretch(1);
}

void RibbonPage::setTitle(const QString& title)
{
    m_title = title;
    m_bar->pageChanged(this);
}

RibbonGroup* RibbonPage::addGroup(const QString& title)
{
    auto* group = new RibbonGroup(title, this);
    if (!m_groups.isEmpty()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_row->insertWidget(m_row->count() - 1, line);
    }
    m_groups.append(group);
    m_row->insertWidget(m_row->count() - 1, group);
    return group;
}

void RibbonPage::setPageVisible(bool visible)
{
    if (visible == m_pageVisible)
        return;
    m_pageVisible = visible;
    m_bar->pageChanged(this);
}

void RibbonPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        m_bar->pageChanged(this);
    QWidget::changeEvent(event);
}

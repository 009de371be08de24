// A ribbon page lays its groups out left to right.
#include "platform/ribbon/RibbonPage.h"

#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHashFunctions>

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

// Nested layouts pass a changed size hint upwards only as their layout
// requests are handled: to measure the row at once, every widget of the
// groups drops its cached hints, from the deepest up.
int RibbonPage::rowWidth()
{
    for (RibbonGroup* group : m_groups) {
        QList<QWidget*> widgets = group->findChildren<QWidget*>();
        for (qsizetype i = widgets.size() - 1; i >= 0; --i) {
            if (QLayout* layout = widgets.at(i)->layout())
                layout->invalidate();
            widgets.at(i)->updateGeometry();
        }
        if (group->layout())
            group->layout()->invalidate();
        group->updateGeometry();
    }
    m_row->invalidate();
    return m_row->minimumSize().width();
}

// The page's width and, for every group, whether it is shown, compact or
// collapsed and each of its widgets' visibility and size hint: read without
// touching a layout, so reading it asks for no layout.
size_t RibbonPage::rowState() const
{
    size_t seed = qHash(width());
    for (RibbonGroup* group : m_groups) {
        seed = qHashMulti(seed, group->isVisibleTo(this), group->isCollapsed(), group->isCompact());
        for (QWidget* w : group->findChildren<QWidget*>()) {
            const QSize hint = w->sizeHint();
            seed = qHashMulti(seed, w->isVisibleTo(group), hint.width(), hint.height());
        }
    }
    return seed;
}

// Each step is kept only where it makes the row narrower: a group of one
// short button is no narrower compact or collapsed.
void RibbonPage::fitGroups()
{
    if (m_fitting || m_groups.isEmpty() || width() == m_fittedWidth)
        return;
    m_fitting = true;
    if (m_leastWidth < 0) {
        for (RibbonGroup* group : m_groups)
            group->setCollapsed(true);
        m_leastWidth = rowWidth();
        setMinimumWidth(m_leastWidth);
    }
    m_fittedWidth = width();
    for (RibbonGroup* group : m_groups) {
        group->setCollapsed(false);
        group->setCompact(false);
    }
    using Step = void (RibbonGroup::*)(bool);
    for (Step step : {Step(&RibbonGroup::setCompact), Step(&RibbonGroup::setCollapsed)}) {
        for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
            const int before = rowWidth();
            if (before <= width())
                break;
            RibbonGroup* group = m_groups.at(i);
            (group->*step)(true);
            if (rowWidth() >= before)
                (group->*step)(false);
        }
    }
    // Shrinking from the right may have gone further than needed: groups
    // from the left take back what still fits.
    for (RibbonGroup* group : m_groups) {
        for (Step step : {Step(&RibbonGroup::setCollapsed), Step(&RibbonGroup::setCompact)}) {
            const bool was = step == Step(&RibbonGroup::setCollapsed) ? group->isCollapsed() : group->isCompact();
            if (!was)
                continue;
            (group->*step)(false);
            if (rowWidth() > width()) {
                (group->*step)(true);
                break;
            }
        }
    }
    m_fitting = false;
}

// A group's content changes (a button shown, a field widened) reach the page
// as a layout request: a row that no longer fits is fitted again.
bool RibbonPage::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && !m_fitting && isVisible()) {
        if (m_measuredState == rowState())
            return handled;
        if (rowWidth() > width()) {
            m_fittedWidth = -1;
            fitGroups();
        }
        m_measuredState = rowState();
    }
    return handled;
}

void RibbonPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitGroups();
}

// A change that came while the page was hidden (a button shown, then another
// page made current before the layout request was handled) was not measured:
// it is now, or the row would squeeze its buttons and cut their labels.
void RibbonPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_measuredState != rowState() && rowWidth() > width())
        m_fittedWidth = -1;
    fitGroups();
    m_measuredState = rowState();
}

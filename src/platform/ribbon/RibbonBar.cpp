// The ribbon's tab row and page stack.
#include "platform/ribbon/RibbonBar.h"

#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonQuickAccessBar.h"
#include "platform/ribbon/RibbonSystemButton.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

// Keeps three lists in step by index: page i of the ribbon is entry i of m_pages, widget i of the
// stack and tab i of the tab bar. The tab bar holds the current index. A change there reaches the
// handler connected here, which moves the stack and then emits the bar's own signal, so a click
// and setCurrentPageIndex take the same path. News from a page comes the other way, through
// pageChanged, which copies its state onto its tab.
RibbonBar::RibbonBar(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_quickAccessBar = new RibbonQuickAccessBar(this);
    m_quickAccessBar->hide();
    column->addWidget(m_quickAccessBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    row->addWidget(m_tabs);
    row->addStretch(1);
    column->addLayout(row);

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when no tab is current, and that must not reach the stack or the
        // listeners.
        if (index < 0 || index >= m_pages.size())
            return;
        m_stack->setCurrentIndex(index);
        emit currentPageIndexChanged(index);
    });
}

RibbonBar::~RibbonBar() = default;

RibbonPage* RibbonBar::addPage(const QString& title)
{
    auto* page = new RibbonPage(this, title);
    // The list and the stack must hold the page before its tab is added: the first addTab emits
    // currentChanged(0) at once, and the handler drops an index that m_pages does not cover.
    m_pages.append(page);
    m_stack->addWidget(page);
    // The first tab becomes current by itself; the page signal follows.
    m_tabs->addTab(title);
    return page;
}

RibbonPage* RibbonBar::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int RibbonBar::pageCount() const
{
    return int(m_pages.size());
}

int RibbonBar::currentPageIndex() const
{
    return m_pages.isEmpty() ? -1 : m_tabs->currentIndex();
}

void RibbonBar::setCurrentPageIndex(int index)
{
    RibbonPage* target = page(index);
    if (!target || !target->isPageVisible() || !target->isEnabled())
        return;
    // The stack follows through currentChanged; choosing the tab that is already current emits
    // nothing.
    m_tabs->setCurrentIndex(index);
}

RibbonSystemButton* RibbonBar::addSystemButton(const QIcon& icon, const QString& text)
{
    if (!m_systemButton) {
        m_systemButton = new RibbonSystemButton(this);
        // Item 1 of the column is the tab row, since the quick-access bar is item 0 even while
        // hidden. Changing the order in the constructor breaks these casts.
        static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout())
            ->insertWidget(0, m_systemButton);
    }
    m_systemButton->setIcon(icon);
    m_systemButton->setText(text);
    return m_systemButton;
}

void RibbonBar::setFrameThemeEnabled(bool enabled)
{
    m_frameTheme = enabled;
}

void RibbonBar::setSimplifiedMode(bool on)
{
    m_simplified = on;
}

void RibbonBar::pageChanged(RibbonPage* changed)
{
    const int index = int(m_pages.indexOf(changed));
    if (index < 0)
        return;
    m_tabs->setTabText(index, changed->title());
    // A hidden tab keeps its index, so the three lists stay aligned.
    m_tabs->setTabVisible(index, changed->isPageVisible());
    m_tabs->setTabEnabled(index, changed->isEnabled());
}

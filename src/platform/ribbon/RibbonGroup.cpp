// Placement of a ribbon group's buttons.
#include "platform/ribbon/RibbonGroup.h"

#include "platform/ribbon/RibbonButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

RibbonGroup::RibbonGroup(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(2, 2, 2, 2);
    m_stack->setSpacing(1);
    m_body = new QWidget(this);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(1);
    m_stack->addWidget(m_body, 1);
    m_collapsedButton = new RibbonButton(this);
    m_collapsedButton->setObjectName(QStringLiteral("collapsedGroupButton"));
    m_collapsedButton->setText(title);
    m_collapsedButton->setToolTip(title);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setIconSize(QSize(32, 32));
    m_collapsedButton->hide();
    connect(m_collapsedButton, &QToolButton::clicked, this, &RibbonGroup::showPopup);
    m_stack->addWidget(m_collapsedButton, 1, Qt::AlignCenter);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_title);
}

// A grid of nothing but ribbon buttons restacks them, in their order, three
// small buttons to a column; other grids keep their places and only their
// buttons shrink.
void RibbonGroup::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The search is recursive, so ribbon buttons nested inside added widgets shrink too. The
    // collapsed button is a child of the group, not of the body, and keeps its size.
    for (RibbonButton* button : m_body->findChildren<RibbonButton*>())
        button->setCompact(compact);
    for (QGridLayout* grid : m_body->findChildren<QGridLayout*>()) {
        using Cell = FullCell;
        QList<Cell> cells;
        bool onlyButtons = grid->count() > 0;
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem* item = grid->itemAt(i);
            // A spacer or nested layout has no widget; the null pointer then fails the cast below
            // and the grid counts as mixed.
            Cell cell{item->widget(), 0, 0, 1, 1, item->alignment()};
            grid->getItemPosition(i, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
            onlyButtons = onlyButtons && qobject_cast<RibbonButton*>(cell.widget);
            cells.append(cell);
        }
        if (compact && !onlyButtons)
            continue;
        // A grid that was not restacked gets an empty list here, which on expanding means there is
        // nothing to put back.
        QList<FullCell>& saved = m_fullCells[grid];
        if (compact) {
            // Grid items come in the order they were added, so they are sorted by column, then
            // row: cells (0,0), (0,1), (1,0), given as row and column, are taken as (0,0), (1,0),
            // (0,1).
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.column != b.column ? a.column < b.column : a.row < b.row;
            });
            saved = cells;
            for (const Cell& cell : cells)
                grid->removeWidget(cell.widget);
            int shown = 0;
            for (const Cell& cell : cells) {
                // With three rows, five shown buttons land at row and column (0,0), (1,0), (2,0),
                // (0,1), (1,1).
                grid->addWidget(cell.widget, shown % rows, shown / rows, Qt::AlignLeft | Qt::AlignVCenter);
                // A hidden button shares its cell with the next one and so leaves no gap. isHidden
                // looks at the button's own state, whereas isVisible would also be false whenever
                // the page is not on screen.
                if (!cell.widget->isHidden())
                    ++shown;
            }
        } else if (!saved.isEmpty()) {
            for (const Cell& cell : cells)
                grid->removeWidget(cell.widget);
            for (const FullCell& cell : saved)
                grid->addWidget(cell.widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.alignment);
            // An empty list marks the grid as standing in its full layout again.
            saved.clear();
        }
    }
    updateGeometry();
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    if (collapsed) {
        if (!m_popup) {
            // The popup flag makes this a window of its own, while the group as parent still owns
            // and deletes it.
            m_popup = new QFrame(this, Qt::Popup);
            m_popup->setFrameShape(QFrame::StyledPanel);
            auto* inside = new QVBoxLayout(m_popup);
            inside->setContentsMargins(4, 4, 4, 4);
        }
        // The button shows the picture of the group's first command.
        for (QToolButton* button : m_body->findChildren<QToolButton*>()) {
            if (!button->icon().isNull()) {
                m_collapsedButton->setIcon(button->icon());
                break;
            }
        }
        m_stack->removeWidget(m_body);
        m_popup->layout()->addWidget(m_body);
        // Changing a widget's parent hides it, so it must be shown again. It stays off screen
        // until the popup itself opens.
        m_body->show();
        m_title->hide();
        m_collapsedButton->show();
    } else {
        if (m_popup)
            m_popup->hide();
        m_popup->layout()->removeWidget(m_body);
        m_body->setParent(this);
        // Position 0 puts the body back above the collapsed button and the title, with the stretch
        // the constructor gave it.
        m_stack->insertWidget(0, m_body, 1);
        m_body->show();
        m_collapsedButton->hide();
        m_title->show();
    }
    updateGeometry();
}

QToolButton* RibbonGroup::soleButton() const
{
    const QList<QAbstractButton*> buttons = m_body->findChildren<QAbstractButton*>();
    auto* only = buttons.size() == 1 ? qobject_cast<QToolButton*>(buttons.first()) : nullptr;
    // A menu can hang on the button or on its default action; either one offers more than a single
    // command.
    if (!only || only->menu() || (only->defaultAction() && only->defaultAction()->menu()))
        return nullptr;
    // Another widget that accepts focus, such as a text field, is something to use and needs the
    // popup. Labels do not count, even when they can take focus.
    for (QWidget* w : m_body->findChildren<QWidget*>())
        if (w != only && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(w))
            return nullptr;
    return only;
}

void RibbonGroup::showPopup()
{
    // A popup holding one button would take a second click for the only
    // thing there is to do.
    if (QToolButton* only = soleButton()) {
        // click does nothing on a disabled button, so a disabled command stays disabled when the
        // group is collapsed.
        only->click();
        return;
    }
    if (!m_popup)
        return;
    // Sized on each opening, since the content may have changed since the last one. The position
    // is in global coordinates because the popup is a window, and it starts at the button's lower
    // left corner.
    m_popup->adjustSize();
    m_popup->move(m_collapsedButton->mapToGlobal(QPoint(0, m_collapsedButton->height())));
    m_popup->show();
}

QString RibbonGroup::title() const
{
    return m_title->text();
}

void RibbonGroup::setTitle(const QString& title)
{
    m_title->setText(title);
}

void RibbonGroup::setTitleWidth(int width)
{
    m_titleWidth = width;
    updateGeometry();
}

// A collapsed group shows no title below its button: the title's width no
// longer holds it open.
QSize RibbonGroup::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // With a content width of 48 and a title width of 70, the group asks for 70 while open and 48
    // when collapsed.
    return {std::max(hint.width(), m_collapsed ? 0 : m_titleWidth), hint.height()};
}

QSize RibbonGroup::minimumSizeHint() const
{
    const QSize hint = QWidget::minimumSizeHint();
    return {std::max(hint.width(), m_collapsed ? 0 : m_titleWidth), hint.height()};
}

QFont RibbonGroup::titleFont() const
{
    return m_title->font();
}

void RibbonGroup::setTitleFont(const QFont& font)
{
    m_title->setFont(font);
}

QToolButton* RibbonGroup::addAction(QAction* action, bool large, Qt::ToolButtonStyle style)
{
    auto* button = new RibbonButton(m_body);
    button->setDefaultAction(action);
    // The follow-style value serves as "not given" and is replaced by the default for the button's
    // size.
    if (style == Qt::ToolButtonFollowStyle)
        style = large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    button->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    place(button, large);
    return button;
}

void RibbonGroup::addWidget(QWidget* widget, bool large)
{
    widget->setParent(m_body);
    place(widget, large);
}

void RibbonGroup::addButton(QToolButton* button, bool large)
{
    addWidget(button, large);
}

void RibbonGroup::addSeparator()
{
    // Closes a partly filled column, so the line does not land in the one still holding small
    // items.
    if (m_row > 0) {
        ++m_column;
        m_row = 0;
    }
    auto* line = new QFrame(m_body);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_grid->addWidget(line, 0, m_column++, rows, 1);
}

// Small, small, large, small gives row 0 and row 1 of column 0, all of column 1, then row 0 of
// column 2. The large item leaves the third cell of column 0 empty, and later small items do not
// go back to fill it.
void RibbonGroup::place(QWidget* widget, bool large)
{
    if (large) {
        if (m_row > 0) {
            ++m_column;
            m_row = 0;
        }
        m_grid->addWidget(widget, 0, m_column++, rows, 1);
        return;
    }
    m_grid->addWidget(widget, m_row, m_column);
    // Wrapping here keeps m_row between 0 and 2, so a value above 0 means a column is still open.
    if (++m_row == rows) {
        m_row = 0;
        ++m_column;
    }
}

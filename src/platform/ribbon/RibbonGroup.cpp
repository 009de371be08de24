// Placement of a ribbon group's buttons.
#include "platform/ribbon/RibbonGroup.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RibbonGroup::RibbonGroup(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    m_grid = new QGridLayout;
    m_grid->setSpacing(1);
    column->addLayout(m_grid, 1);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
}

QString RibbonGroup::title() const
{
    return m_title->text();
}

void RibbonGroup::setTitle(const QString& title)
{
    m_title->setText(title);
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
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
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
    widget->setParent(this);
    place(widget, large);
}

void RibbonGroup::addButton(QToolButton* button, bool large)
{
    addWidget(button, large);
}

void RibbonGroup::addSeparator()
{
    if (m_row > 0) {
        ++m_column;
        m_row = 0;
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_grid->addWidget(line, 0, m_column++, rows, 1);
}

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
    if (++m_row == rows) {
        m_row = 0;
        ++m_column;
    }
}

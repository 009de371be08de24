// One ribbon group being filled: its controls are laid out in a grid (or a
// row) inside a plain container that the group takes when the builder goes.
// Internal to the window's library: the page builders and the controllers
// that build their own groups share it, so that every group has the same
// margins and spacing.
#pragma once

#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QWidget>

// The icon size of a ribbon's large buttons.
inline constexpr QSize ribbonLargeIcon(40, 40);

struct RibbonGroupBuilder {
    RibbonGroupBuilder(RibbonPage* page, const QString& title, bool row = false)
    {
        group = page->addGroup(title);
        holder = new QWidget(group);
        if (row) {
            box = new QHBoxLayout(holder);
            box->setContentsMargins(5, 2, 5, 0);
            box->setSpacing(10);
        } else {
            grid = new QGridLayout(holder);
            grid->setContentsMargins(5, 2, 5, 0);
            grid->setSpacing(0);
            grid->setHorizontalSpacing(10);
        }
    }
    ~RibbonGroupBuilder() { group->addWidget(holder); }
    RibbonGroupBuilder(const RibbonGroupBuilder&) = delete;
    RibbonGroupBuilder& operator=(const RibbonGroupBuilder&) = delete;

    QToolButton* button(QAction* action, int row, int column, int rowSpan = 1, int columnSpan = 1,
        Qt::Alignment align = {}, bool large = true)
    {
        auto* b = new RibbonButton(holder);
        if (large)
            b->setIconSize(ribbonLargeIcon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setDefaultAction(action);
        place(b, row, column, rowSpan, columnSpan, align);
        return b;
    }
    void place(QWidget* w, int row, int column, int rowSpan = 1, int columnSpan = 1, Qt::Alignment align = {})
    {
        if (grid)
            grid->addWidget(w, row, column, rowSpan, columnSpan, align);
        else
            box->addWidget(w, 0, Qt::AlignCenter);
    }

    RibbonGroup* group = nullptr;
    QWidget* holder = nullptr;
    QGridLayout* grid = nullptr;
    QHBoxLayout* box = nullptr;
};

// The combo tool button and the four tool bars.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"

#include "mainwindow/ComboToolButton.h"
#include "mainwindow/ToolsController.h"
#include "widgets/FractionEdit.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

namespace {

struct Family {
    QAction a{QStringLiteral("A")};
    QAction b{QStringLiteral("B")};
    QAction c{QStringLiteral("C")};
    QList<QAction*> list() { return {&a, &b, &c}; }
};

// What a tool bar entry is, for comparing the order of a bar.
QString describe(QToolBar* bar, QAction* entry)
{
    if (entry->isSeparator())
        return QStringLiteral("|");
    QWidget* widget = bar->widgetForAction(entry);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return QStringLiteral("label:") + label->text();
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return QStringLiteral("box:") + box->text();
    if (auto* field = qobject_cast<FractionEdit*>(widget))
        return QStringLiteral("field:") + field->toolTip();
    if (qobject_cast<QPushButton*>(widget))
        return QStringLiteral("lock");
    return QStringLiteral("action:") + entry->text();
}

} // namespace

TEST(ComboToolButton, DefaultActionLeavesADisabledAction)
{
    Family family;
    ComboToolButton button(family.list(), nullptr);
    button.enableDefaultActions();
    ASSERT_EQ(button.defaultAction(), &family.a);
    family.a.setEnabled(false);
    button.updateDefaultAction();
    EXPECT_EQ(button.defaultAction(), &family.b);
    family.b.setEnabled(false);
    family.c.setEnabled(false);
    button.updateDefaultAction();
    EXPECT_EQ(button.defaultAction(), &family.b);
    family.c.setEnabled(true);
    button.updateDefaultAction();
    EXPECT_EQ(button.defaultAction(), &family.c);
}

TEST(ComboToolButton, DefaultIsTheFirstCheckedAction)
{
    Family family;
    family.b.setCheckable(true);
    family.b.setChecked(true);
    ComboToolButton button(family.list(), nullptr);
    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    button.enableDefaultActions();
    EXPECT_EQ(button.defaultAction(), &family.b);
    emit button.triggered(&family.c);
    EXPECT_EQ(button.defaultAction(), &family.c);
}

TEST(ComboToolButton, FixedIconModes)
{
    Family family;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    family.c.setIcon(QIcon(red));
    {
        ComboToolButton follows(family.list(), nullptr);
        follows.disableDefaultActions(QIcon());
        EXPECT_TRUE(follows.followsChoice());
        EXPECT_EQ(follows.popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(follows.toolTip(), QStringLiteral("A"));
        emit follows.triggered(&family.c);
        EXPECT_EQ(follows.toolTip(), QStringLiteral("C"));
        EXPECT_EQ(follows.icon().cacheKey(), family.c.icon().cacheKey());
    }
    {
        QPixmap blue(16, 16);
        blue.fill(Qt::blue);
        const QIcon fixed(blue);
        ComboToolButton fixedTip(family.list(), nullptr);
        fixedTip.disableDefaultActions(fixed);
        fixedTip.setProperty("hbFixedTip", true);
        fixedTip.setToolTip(QStringLiteral("Mirror"));
        emit fixedTip.triggered(&family.c);
        EXPECT_EQ(fixedTip.toolTip(), QStringLiteral("Mirror"));
        fixedTip.setProperty("hbFixedTip", false);
        emit fixedTip.triggered(&family.c);
        EXPECT_EQ(fixedTip.toolTip(), QStringLiteral("C"));
        EXPECT_EQ(fixedTip.icon().cacheKey(), fixed.cacheKey());
    }
    // No actions: nothing set, nothing fails.
    ComboToolButton empty(QList<QAction*>(), nullptr);
    empty.enableDefaultActions();
    empty.disableDefaultActions(QIcon());
    EXPECT_EQ(empty.defaultAction(), nullptr);
    EXPECT_TRUE(empty.toolTip().isEmpty());
}

TEST(ComboToolButton, StyleSheetBySizeAndTheme)
{
    Family family;
    ComboToolButton large(family.list(), nullptr);
    large.setIconSize(QSize(40, 40));
    large.enableDefaultActions();
    EXPECT_EQ(large.styleSheet(), QStringLiteral("QToolButton::menu-button { border: none; }"));
    large.disableDefaultActions(QIcon());
    EXPECT_EQ(large.styleSheet(), QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    ComboToolButton compact(family.list(), nullptr);
    compact.setIconSize(QSize(32, 32));
    compact.enableDefaultActions();
    EXPECT_EQ(compact.styleSheet(), ComboToolButton::compactStyleSheet(HbTheme::currentMode()));

    const QString light = ComboToolButton::compactStyleSheet(0);
    const QString dark = ComboToolButton::compactStyleSheet(1);
    EXPECT_TRUE(light.contains(QStringLiteral("QToolButton:hover { background:#D6E4F5;")));
    EXPECT_TRUE(light.contains(QStringLiteral("QToolButton:checked { background:#C2D8F0;")));
    EXPECT_TRUE(dark.contains(QStringLiteral("QToolButton:hover { background:#4A4A4A;")));
    EXPECT_TRUE(dark.contains(QStringLiteral("QToolButton:checked:hover { background:#3A3A3A;")));
}

TEST_F(MainFormTest, InputToolbarItemsInOrder)
{
    MainForm& form = build();
    QToolBar* bar = form.builder().form().inputToolbar;
    QStringList items;
    for (QAction* entry : bar->actions())
        items << describe(bar, entry);
    EXPECT_EQ(items, QStringList({"label:Depth", "field:Set Carving Depth", "label:in", "label:   ", "box:Pierced",
                                  "box:Flatten", "action:Look At", "|", "label:Height", "field:Set Carving Height", "|",
                                  "label:Length", "field:Set Carving Length", "label:in", "|", "label:Angle",
                                  "field:Set Carving Angle", "|", "label:Size", "field:Set Carving Width", "lock",
                                  "field:Set Carving Height", "label:in"}));
    // The two "Set Carving Height" fields are the relief height and the board height.
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(9)), form.carvingProperties().controls().rise);
    EXPECT_EQ(bar->widgetForAction(bar->actions().at(21)), form.carvingProperties().controls().height);
    EXPECT_NE(form.carvingProperties().controls().rise, form.carvingProperties().controls().height);
    EXPECT_TRUE(form.carvingProperties().controls().aspectLock->isChecked());
    EXPECT_TRUE(form.carvingProperties().controls().pierced->isTristate());
    // Each box carries its own tool bar entry.
    EXPECT_TRUE(form.carvingProperties().controls().flatten->actions().contains(form.carvingProperties().controls().flattenAction));
    EXPECT_FALSE(form.carvingProperties().controls().flattenAction->isVisible());
    EXPECT_TRUE(form.carvingProperties().controls().piercedAction->isVisible());
}

TEST_F(MainFormTest, DrawingAndLayoutButtons)
{
    MainForm& form = build();
    EXPECT_FALSE(form.tools().buttons().profileEntry->isVisible());
    EXPECT_TRUE(form.tools().buttons().polygonEntry->isVisible());
    EXPECT_EQ(form.tools().buttons().text->popupMode(), QToolButton::DelayedPopup);
    EXPECT_EQ(form.tools().buttons().rectangle->defaultAction(), form.commands().action(QStringLiteral("Rectangle Tool")));
    ASSERT_EQ(form.tools().buttons().utility.size(), 5);
    EXPECT_EQ(form.tools().buttons().utility.at(4)->actions().size(), 4);

    for (QAction* act : form.commands().catalogue())
        act->setEnabled(true);
    form.carvingProperties().controls().mirror->helper(form.commands().action(QStringLiteral("Mirror All")));
    EXPECT_EQ(form.carvingProperties().controls().mirror->toolTip(), QStringLiteral("Mirror"));
    const qint64 alignIcon = form.carvingProperties().controls().align->icon().cacheKey();
    form.carvingProperties().controls().align->helper(form.commands().action(QStringLiteral("Align Top")));
    EXPECT_EQ(form.carvingProperties().controls().align->toolTip(), QStringLiteral("Align Top"));
    EXPECT_EQ(form.carvingProperties().controls().align->icon().cacheKey(), alignIcon);

    QAction* none = form.commands().action(QStringLiteral("No Texture"));
    form.viewSettings().controls().texture->helper(none);
    EXPECT_EQ(form.viewSettings().controls().texture->toolTip(), QStringLiteral("No Texture"));
    EXPECT_EQ(form.viewSettings().controls().texture->icon().cacheKey(), none->icon().cacheKey());
}

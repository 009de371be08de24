// Smaller parts of the window: the tool catalogue dump, the dock's icons, the
// ribbon groups' widths, the quick-access bar and the side dock's collapse.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"

#include "mainwindow/DockIcons.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonQuickAccessBar.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

// Asks for the dump through an environment variable, builds the window, then reads the JSON array
// back and compares one entry with the live action it describes.
TEST_F(MainFormTest, ToolCatalogueDumpedWhenAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tools.json"));
    qputenv("HB_DUMP_TOOL_CATALOG", QFile::encodeName(path));
    MainForm& form = build();
    // Cleared before the event loop runs, so the dump below can succeed only if the request was
    // picked up during build(). Clearing it also keeps windows built by later tests in this
    // process from inheriting the request.
    qunsetenv("HB_DUMP_TOOL_CATALOG");
    // Written from the event loop, after construction.
    EXPECT_FALSE(QFile::exists(path));
    QApplication::processEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray actions = QJsonDocument::fromJson(file.readAll()).array();
    // Every action of the window, by its text.
    QJsonObject rectangle;
    // Without a match, rectangle stays an empty object and its tooltip reads as an empty string,
    // so the tooltip check below fails.
    for (const QJsonValue& value : actions) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("tool")).toString() == QLatin1String("Rectangle Tool"))
            rectangle = entry;
    }
    EXPECT_GT(actions.size(), 54);
    EXPECT_EQ(rectangle.value(QStringLiteral("tooltip")).toString(), QStringLiteral("Rectangle Tool (R)"));
    // The expected id comes from the live action's object name, so renaming the object does not
    // break this check as long as the dump follows.
    EXPECT_EQ(rectangle.value(QStringLiteral("id")).toString(),
              form.commands().action(QStringLiteral("Rectangle Tool"))->objectName());
}

TEST(DockIcons, SquareOfFortyLogicalPixels)
{
    // Device pixel ratio and the expected side in device pixels, which is 40 times the ratio: 1.25
    // gives 50, 1.5 gives 60.
    const std::pair<qreal, int> rows[] = {{1.0, 40}, {1.25, 50}, {1.5, 60}, {2.0, 80}};
    for (const auto& [ratio, side] : rows) {
        for (const QIcon& icon : {DockIcons::toggleIcon(QStringLiteral(":/Minimize Library"), ratio),
                                  DockIcons::tabIcon(QStringLiteral(":/Libraries"), ratio)}) {
            const QList<QSize> sizes = icon.availableSizes();
            // Must be an ASSERT, because sizes.first() below needs a non-empty list. Exactly one
            // size means the pixmap is fetched at the size it was made in.
            ASSERT_EQ(sizes.size(), 1) << ratio;
            const QPixmap pixmap = icon.pixmap(sizes.first());
            EXPECT_EQ(pixmap.width(), side) << ratio;
            EXPECT_EQ(pixmap.height(), side) << ratio;
        }
    }
}

TEST(DockIcons, TabPictureIsTurnedClockwise)
{
    // A picture with its only dark pixels along the top turns to the right edge.
    QImage picture(28, 28, QImage::Format_ARGB32);
    // A QImage built from a size starts with undefined pixels, so it has to be cleared before the
    // dark row is drawn.
    picture.fill(Qt::transparent);
    for (int x = 0; x < 28; ++x)
        picture.setPixelColor(x, 0, Qt::black);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edge.png"));
    ASSERT_TRUE(picture.save(path));
    // A clockwise quarter turn of a 28-pixel square takes (x, y) to (27 - y, x), so the top row
    // lands in column 27, which is 6 + 27 = 33 in the 40-pixel square. A turn the other way would
    // put it in column 6.
    const QImage turned = DockIcons::tabIcon(path, 1).pixmap(40, 40).toImage();
    // Centred: the 28-pixel picture starts at 6.
    EXPECT_GT(qAlpha(turned.pixel(33, 20)), 128);
    // The middle of the top edge, which would be dark had the picture not been turned.
    EXPECT_EQ(qAlpha(turned.pixel(20, 6)), 0);
}

TEST(RibbonGroupWidth, NarrowTitlesGetTheMinimum)
{
    // The width is the text's width plus 16, but at least 75. The two rules meet at 59, where 59 +
    // 16 = 75, so 60 is the first width to give more.
    EXPECT_EQ(MainFormBuilder::groupMinimumWidth(0), 75);
    EXPECT_EQ(MainFormBuilder::groupMinimumWidth(59), 75);
    EXPECT_EQ(MainFormBuilder::groupMinimumWidth(60), 76);
    EXPECT_EQ(MainFormBuilder::groupMinimumWidth(120), 136);
}

TEST_F(MainFormTest, RibbonGroupsBoldTitlesAndWidths)
{
    MainForm& form = build();
    const QList<RibbonGroup*> groups = form.ribbonBar()->findChildren<RibbonGroup*>();
    // With no groups the loop would check nothing and the test would pass.
    ASSERT_FALSE(groups.isEmpty());
    for (RibbonGroup* group : groups) {
        const QFont font = group->titleFont();
        EXPECT_EQ(font.weight(), QFont::Bold);
        EXPECT_EQ(font.pointSize(), 11);
        // Measured with the group's own title font, since another weight or size would give a
        // different text width.
        EXPECT_EQ(group->titleWidth(),
                  MainFormBuilder::groupMinimumWidth(QFontMetrics(font).horizontalAdvance(group->title())));
        EXPECT_GE(group->minimumSizeHint().width(), group->titleWidth());
    }
}

TEST_F(MainFormTest, QuickAccessBarOrderAndThemeAction)
{
    MainForm& form = build();
    RibbonQuickAccessBar* bar = form.ribbonBar()->quickAccessBar();
    EXPECT_EQ(bar->customizeButton()->toolTip(), QStringLiteral("Customize Quick Access Bar"));
    QList<QAction*> expected;
    for (const char* name : {"Save Board", "Undo", "Redo", "Copy", "Cut", "Paste", "Delete"})
        expected << form.commands().action(QLatin1String(name));
    expected << form.builder().assistantAction() << form.builder().themeAction();
    QList<QAction*> actions = bar->actions();
    // The customize button sits in the bar as its last action and is not in the expected list.
    actions.removeLast(); // the customize button
    EXPECT_EQ(actions, expected);
    EXPECT_EQ(form.builder().assistantAction()->toolTip(), QStringLiteral("Ask the Plankwise Assistant for help"));

    // The mode is shared by the whole process, so the action is triggered twice to end where it
    // began. The checks between are EXPECTs, so a failure there does not skip the second trigger.
    const HbTheme::Mode start = HbTheme::currentMode();
    // The tooltip names the mode a trigger would switch to, not the current one.
    auto tipFor = [](HbTheme::Mode mode) {
        return mode == HbTheme::Dark ? QStringLiteral("Switch to Light Mode") : QStringLiteral("Switch to Dark Mode");
    };
    EXPECT_EQ(form.builder().themeAction()->toolTip(), tipFor(start));
    form.builder().themeAction()->trigger();
    EXPECT_NE(HbTheme::currentMode(), start);
    EXPECT_EQ(form.builder().themeAction()->toolTip(), tipFor(HbTheme::currentMode()));
    form.builder().themeAction()->trigger();
    EXPECT_EQ(HbTheme::currentMode(), start);
    EXPECT_EQ(form.builder().themeAction()->toolTip(), tipFor(start));
}

// Tab 0 acts as a toggle rather than a page: selecting it collapses or restores the dock, and the
// selection goes back to tab 1.
TEST_F(MainFormTest, DockTabZeroCollapsesAndRestores)
{
    MainForm& form = build();
    form.show();
    QDockWidget* dock = form.builder().form().dockWidget;
    QTabWidget* tabs = form.builder().form().dockTabWidget;
    // Taken before the collapse, which lowers the maximum to 36, so that the restore can be
    // compared with it.
    const int maximum = dock->maximumWidth();
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(form.sideDock().dockCollapsed());
    EXPECT_EQ(dock->maximumWidth(), 36);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Selects tab 0 afresh only because the selection went back to 1. QTabWidget reports no change
    // when the index is already current.
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(form.sideDock().dockCollapsed());
    EXPECT_EQ(dock->maximumWidth(), maximum);
    EXPECT_EQ(tabs->currentIndex(), 1);
    form.sideDock().locationDockTabWidget(Qt::LeftDockWidgetArea);
    EXPECT_TRUE(form.sideDock().dockOnLeft());
}

TEST_F(MainFormTest, AClickOnAPagesTabOpensACollapsedDock)
{
    MainForm& form = build();
    form.show();
    // The clicks below are aimed at tab rectangles, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QDockWidget* dock = form.builder().form().dockWidget;
    QTabWidget* tabs = form.builder().form().dockTabWidget;
    QTabBar* bar = tabs->tabBar();
    const int maximum = dock->maximumWidth();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(form.sideDock().dockCollapsed());
    // The carving list's tab is current already: clicking it changes no page.
    ASSERT_EQ(tabs->currentIndex(), 1);
    // As the current index does not change here, the dock has to react to the click itself and not
    // to a change of page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_FALSE(form.sideDock().dockCollapsed());
    EXPECT_EQ(dock->maximumWidth(), maximum);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Another page's tab opens it too, on that page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(form.sideDock().dockCollapsed());
    // The third tab is clicked only if there is one, so with fewer tabs this last step is skipped.
    if (tabs->count() > 2) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        EXPECT_FALSE(form.sideDock().dockCollapsed());
        EXPECT_EQ(tabs->currentIndex(), 2);
    }
}

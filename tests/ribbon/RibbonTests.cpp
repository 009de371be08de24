// The ribbon shell: pages and their tabs, the page signal, group placement,
// the recent-files page and the quick-access bar.
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonQuickAccessBar.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "platform/ribbon/RibbonSystemButton.h"
#include "platform/ribbon/RibbonSystemMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QTest>
#include <QTimer>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QStringList pageTitles(const RibbonBar& bar)
{
    QStringList titles;
    for (int i = 0; i < bar.pageCount(); ++i)
        titles << bar.page(i)->title();
    return titles;
}

} // namespace

TEST(Ribbon, PagesKeepTheirOrderAndTheWindowOwnsOneBar)
{
    RibbonMainWindow window;
    RibbonBar* bar = window.ribbonBar();
    ASSERT_EQ(bar, window.ribbonBar());
    EXPECT_EQ(window.menuWidget(), bar);
    for (const char* title : {"Board Setup", "Carving", "Vectoring", "Importing", "Laser"})
        bar->addPage(QString::fromLatin1(title));
    EXPECT_EQ(pageTitles(*bar), QStringList({"Board Setup", "Carving", "Vectoring", "Importing", "Laser"}));
    EXPECT_EQ(bar->currentPageIndex(), 0);
    EXPECT_EQ(bar->page(5), nullptr);
    EXPECT_EQ(bar->page(-1), nullptr);
}

TEST(Ribbon, CurrentPageSignalCarriesTheIndex)
{
    RibbonBar bar;
    EXPECT_EQ(bar.currentPageIndex(), -1);
    bar.addPage(QStringLiteral("A"));
    bar.addPage(QStringLiteral("B"));
    bar.addPage(QStringLiteral("C"));
    QSignalSpy spy(&bar, &RibbonBar::currentPageIndexChanged);
    bar.setCurrentPageIndex(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(bar.currentPageIndex(), 2);
    // Out of range: nothing happens.
    bar.setCurrentPageIndex(7);
    EXPECT_EQ(spy.count(), 1);
    // A click on a tab is the same change.
    bar.tabBar()->setCurrentIndex(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
}

TEST(Ribbon, HiddenAndDisabledPagesCannotBecomeCurrent)
{
    RibbonBar bar;
    RibbonPage* first = bar.addPage(QStringLiteral("Board Setup"));
    bar.addPage(QStringLiteral("Carving"));
    RibbonPage* laser = bar.addPage(QStringLiteral("Laser"));
    bar.setCurrentPageIndex(1);
    first->setEnabled(false);
    laser->setPageVisible(false);
    EXPECT_FALSE(bar.tabBar()->isTabEnabled(0));
    EXPECT_FALSE(bar.tabBar()->isTabVisible(2));
    bar.setCurrentPageIndex(0);
    bar.setCurrentPageIndex(2);
    EXPECT_EQ(bar.currentPageIndex(), 1);
    laser->setPageVisible(true);
    EXPECT_TRUE(bar.tabBar()->isTabVisible(2));
    bar.setCurrentPageIndex(2);
    EXPECT_EQ(bar.currentPageIndex(), 2);
}

TEST(Ribbon, LargeButtonsTakeAColumnSmallOnesStackThree)
{
    RibbonBar bar;
    RibbonGroup* group = bar.addPage(QStringLiteral("P"))->addGroup(QStringLiteral("Edit"));
    QAction big(QStringLiteral("Big"));
    QAction small[4];
    QToolButton* bigButton = group->addAction(&big, true);
    QToolButton* smallButtons[4];
    for (int i = 0; i < 4; ++i)
        smallButtons[i] = group->addAction(&small[i], false);
    QToolButton* second = group->addAction(&big, true);

    struct Cell {
        QWidget* widget;
        int row, column, rowSpan;
    };
    const Cell cells[] = {
        {bigButton, 0, 0, 3},       {smallButtons[0], 0, 1, 1}, {smallButtons[1], 1, 1, 1},
        {smallButtons[2], 2, 1, 1}, {smallButtons[3], 0, 2, 1}, {second, 0, 3, 3},
    };
    for (const Cell& cell : cells) {
        const int index = group->grid()->indexOf(cell.widget);
        ASSERT_GE(index, 0);
        int row, column, rowSpan, columnSpan;
        group->grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(rowSpan, cell.rowSpan);
    }
    EXPECT_EQ(bigButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(smallButtons[0]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(group->title(), QStringLiteral("Edit"));
}

TEST(Ribbon, RecentFilesPageListsAtMostItsSize)
{
    RibbonBar bar;
    RibbonSystemButton* button = bar.addSystemButton(QIcon(), QStringLiteral("&File"));
    ASSERT_EQ(bar.addSystemButton(QIcon(), QStringLiteral("File")), button);
    RibbonRecentFilesPage* page = button->systemMenu()->addPageRecentFile(QStringLiteral("Recent Documents"));
    ASSERT_EQ(button->systemMenu()->addPageRecentFile(QStringLiteral("Recent")), page);
    page->setSize(9);
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("/boards/b%1.hbp").arg(i);
    page->updateRecentFileActions(twelve);
    EXPECT_EQ(page->files(), twelve.mid(0, 9));
    EXPECT_EQ(page->fileButtons().size(), 9);
    page->setSize(3);
    EXPECT_EQ(page->files(), twelve.mid(0, 3));
    page->updateRecentFileActions({});
    EXPECT_TRUE(page->fileButtons().isEmpty());

    page->updateRecentFileActions({QStringLiteral("/boards/a.hbp"), QStringLiteral("/boards/b.hbp")});
    QSignalSpy spy(page, &RibbonRecentFilesPage::openRecentFile);
    page->fileButtons().at(1)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/boards/b.hbp"));
}

TEST(Ribbon, QuickAccessCustomizeButtonStaysLastAndTogglesEntries)
{
    RibbonBar bar;
    RibbonQuickAccessBar* quick = bar.quickAccessBar();
    ASSERT_NE(quick, nullptr);
    QAction save(QStringLiteral("Save Board"));
    QAction undo(QStringLiteral("Undo"));
    quick->addAction(&save);
    quick->addAction(&undo);
    const QList<QAction*> actions = quick->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.at(0), &save);
    EXPECT_EQ(actions.at(1), &undo);
    EXPECT_EQ(quick->widgetForAction(actions.at(2)), quick->customizeButton());

    QMenu* menu = quick->customizeButton()->menu();
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().at(1)->setChecked(false);
    EXPECT_FALSE(undo.isVisible());
}

namespace {

// Counts the layout requests a widget is sent.
class LayoutRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

// A page held narrower than its row can ever be (its window is fixed and
// small) settles: measuring the row must not ask for another measuring,
// which would keep the window's event loop busy for as long as it is shown.
TEST(Ribbon, APageThatCannotFitSettles)
{
    RibbonMainWindow window;
    RibbonBar* bar = window.ribbonBar();
    RibbonPage* page = bar->addPage(QStringLiteral("Carving"));
    std::vector<std::unique_ptr<QAction>> actions;
    for (int g = 0; g < 6; ++g) {
        RibbonGroup* group = page->addGroup(QStringLiteral("Group with a long title %1").arg(g));
        for (int b = 0; b < 5; ++b) {
            actions.push_back(std::make_unique<QAction>(QStringLiteral("Button with a long label %1").arg(b)));
            group->addAction(actions.back().get(), b % 2 == 0);
        }
    }
    window.setFixedSize(200, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    LayoutRequests requests;
    page->installEventFilter(&requests);
    // A group's content change still reaches the page once.
    actions.front()->setText(QStringLiteral("A far longer label than any of the others"));
    QElapsedTimer clock;
    clock.start();
    int timers = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&timers] { ++timers; });
    tick.start(10);
    // Events run for half a second, the wait sleeping between turns: a
    // layout that asks for the next one still shows as a run of requests
    // (each turn runs every event posted meanwhile).
    QTest::qWait(500 - int(clock.elapsed()));
    EXPECT_LT(requests.count, 10) << requests.count;
    // The window's timers keep running meanwhile.
    EXPECT_GT(timers, 10);
    page->removeEventFilter(&requests);
}

// A page like the program's own (large buttons, small ones and a check box in
// groups of different sizes) at every window width, fitting or not: once
// shown and laid out, an idle page is asked for no more layouts. Measuring
// the row after a layout must not itself ask for the next one.
TEST(Ribbon, AnIdlePageSettlesAtEveryWidth)
{
    for (int width = 200; width <= 1600; width += 100) {
        SCOPED_TRACE(width);
        RibbonMainWindow window;
        RibbonPage* page = window.ribbonBar()->addPage(QStringLiteral("Carving"));
        std::vector<std::unique_ptr<QAction>> actions;
        const int sizes[] = {1, 3, 1, 1, 2, 1, 1, 1};
        for (int g = 0; g < int(std::size(sizes)); ++g) {
            RibbonGroup* group = page->addGroup(QStringLiteral("Group %1").arg(g));
            for (int b = 0; b < sizes[g]; ++b) {
                actions.push_back(std::make_unique<QAction>(QStringLiteral("Carve %1 Region").arg(b)));
                group->addAction(actions.back().get(), b != 1);
            }
            if (g == 0)
                group->addWidget(new QCheckBox(QStringLiteral("Cleaning pass")));
        }
        window.setFixedSize(width, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        LayoutRequests requests;
        page->installEventFilter(&requests);
        QTest::qWait(300);
        page->removeEventFilter(&requests);
        EXPECT_LT(requests.count, 3) << requests.count;
    }
}


// A button shown on a page while another page is current (a board that
// brings its own bits shows theirs): the page had no size to measure its row
// by then, so it fits its groups when it is shown, and no label is cut.
TEST(Ribbon, AButtonShownOnAHiddenPageIsFittedWhenThePageComesBack)
{
    RibbonMainWindow window;
    RibbonBar* bar = window.ribbonBar();
    bar->addPage(QStringLiteral("Board Setup"));
    RibbonPage* page = bar->addPage(QStringLiteral("Carving"));
    std::vector<std::unique_ptr<QAction>> actions;
    QToolButton* late = nullptr;
    for (int g = 0; g < 5; ++g) {
        RibbonGroup* group = page->addGroup(QStringLiteral("Group %1").arg(g));
        for (int b = 0; b < 3; ++b) {
            actions.push_back(std::make_unique<QAction>(QStringLiteral("Carve %1 Region").arg(b)));
            QToolButton* button = group->addAction(actions.back().get(), b == 0);
            if (g == 0 && b == 2)
                late = button;
        }
    }
    late->setText(QStringLiteral("A late button with a long label"));
    late->hide();
    bar->setCurrentPageIndex(1);
    window.resize(1600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    // Just wide enough for the row without the late button.
    const int spare = page->width() - page->layout()->minimumSize().width();
    window.setFixedWidth(window.width() - spare + 4);
    QTest::qWait(50);
    const auto cut = [page] {
        QStringList found;
        for (QToolButton* button : page->findChildren<QToolButton*>())
            if (button->isVisibleTo(page) && button->width() < button->sizeHint().width())
                found << button->text();
        return found;
    };
    ASSERT_TRUE(cut().isEmpty()) << cut().join(", ").toStdString();

    late->show();
    bar->setCurrentPageIndex(0);
    QTest::qWait(50);
    bar->setCurrentPageIndex(1);
    QTest::qWait(50);
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(cut().isEmpty()) << cut().join(", ").toStdString();
}

// A collapsed group of one command runs it on the first click; a group of
// several opens its popup to choose from.
TEST(Ribbon, ACollapsedGroupOfOneCommandRunsIt)
{
    RibbonMainWindow window;
    RibbonPage* page = window.ribbonBar()->addPage(QStringLiteral("Importing"));
    RibbonGroup* single = page->addGroup(QStringLiteral("DXF Layout"));
    RibbonGroup* several = page->addGroup(QStringLiteral("Shapes"));
    QAction layout(QStringLiteral("DXF Layout")), circle(QStringLiteral("Circle")), square(QStringLiteral("Square"));
    single->addAction(&layout);
    several->addAction(&circle);
    several->addAction(&square);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    single->setCollapsed(true);
    several->setCollapsed(true);
    QSignalSpy ran(&layout, &QAction::triggered);
    QTest::mouseClick(single->collapsedButton(), Qt::LeftButton);
    EXPECT_EQ(ran.count(), 1);
    EXPECT_FALSE(single->popup()->isVisible());
    QSignalSpy circles(&circle, &QAction::triggered);
    QTest::mouseClick(several->collapsedButton(), Qt::LeftButton);
    EXPECT_TRUE(several->popup()->isVisible());
    EXPECT_EQ(circles.count(), 0);
    several->popup()->hide();
}

// The window's construction: the form, the bars and the dock, the order in
// which the window becomes reachable, the registered panels and their
// placeholders.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/StatusController.h"

#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"

#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/MainFormEditorHost.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "platform/ribbon/RibbonSystemButton.h"
#include "platform/ribbon/RibbonSystemMenu.h"
#include "views/ViewHost.h"
#include "widgets/MainWindowRef.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// Counts the children the window gained while `mainForm` was still null.
// (A child is announced from its base constructor, before it is an action.)
class ChildProbe : public QObject {
public:
    // Starts at zero and only grows, so one probe serves one build; the publishing test reads it
    // once the window is complete.
    int beforePublished = 0;

protected:
    // Works as an application-wide filter: installed on qApp, it sees the events of every object
    // in the main thread, so it needs no pointer to a window that does not exist yet.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ChildAdded is delivered synchronously, so mainForm is read at the very moment the child
        // is attached. The cast succeeds only once construction has gone past the QMainWindow
        // base, because until then the object's meta-object is still that of the base; children
        // made earlier are not counted.
        if (event->type() == QEvent::ChildAdded && qobject_cast<MainForm*>(watched) && !mainForm)
            ++beforePublished;
        // Returning false lets the event travel on; true would swallow it and change the
        // construction being observed.
        return false;
    }
};

} // namespace

TEST_F(MainFormTest, FormHasItsNamedWidgetsInTheirAreas)
{
    MainForm& form = build();
    EXPECT_EQ(form.objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Hobbelstane Plankwise 6"));
    EXPECT_EQ(form.centralWidget()->objectName(), QStringLiteral("centralWidget"));

    struct Bar {
        const char* name;
        Qt::ToolBarArea area;
        bool hidden;
        const char* label;
    };
    // One row per toolbar, looked up by object name. A bar that is renamed, moved to another area
    // or given another initial visibility needs its row changed here too.
    const Bar bars[] = {
        {"inputToolbar", Qt::TopToolBarArea, false, "Input Toolbar"},
        {"standardToolbar", Qt::TopToolBarArea, true, "Standard Toolbar"},
        {"drawingToolbar", Qt::LeftToolBarArea, false, "Drawing Toolbar"},
        {"carvingToolbar", Qt::TopToolBarArea, true, "Carving Toolbar"},
        {"viewToolbar", Qt::TopToolBarArea, true, "View Toolbar"},
        {"layoutToolbar", Qt::TopToolBarArea, false, "Layout Toolbar"},
        {"toolsToolbar", Qt::TopToolBarArea, true, "Tools Toolbar"},
        {"utilityToolbar", Qt::LeftToolBarArea, false, "Utility Toolbar"},
        {"threeDToolbar", Qt::TopToolBarArea, true, "3d Toolbar"},
    };
    for (const Bar& expected : bars) {
        // Adds the bar's name to any failure in this pass, since the checks below share the same
        // lines for all rows.
        SCOPED_TRACE(expected.name);
        auto* bar = form.findChild<QToolBar*>(QLatin1String(expected.name));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(form.toolBarArea(bar), expected.area);
        // isHidden() reports a bar's own hidden state. isVisible() would also depend on the window
        // being shown, so it could not tell the two kinds of row apart before that.
        EXPECT_EQ(bar->isHidden(), expected.hidden);
        EXPECT_EQ(bar->property("label").toString(), QLatin1String(expected.label));
    }

    auto* dock = form.findChild<QDockWidget*>(QStringLiteral("dockWidget"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(form.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // An exact match: the dock can be moved, but it can be neither closed nor floated.
    EXPECT_EQ(dock->features(), QDockWidget::DockWidgetMovable);
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_EQ(dock->widget()->objectName(), QStringLiteral("dockWidgetContents"));
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("dockTabWidget"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::West);
    EXPECT_EQ(tabs->count(), 5);
    // Indexes count from zero, so 2 is the third tab, whose tip is Libraries in the list below.
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(tabs->tabToolTip(tabs->currentIndex()), QStringLiteral("Libraries"));
    // One tip per tab, in tab order; the first tab has none. The loop indexes this list by tab
    // number, so it must stay as long as the tab count.
    const QStringList tips = {QString(), QStringLiteral("Carving List"), QStringLiteral("Libraries"),
                              QStringLiteral("Mallowyard"), QStringLiteral("Gimbelot")};
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabToolTip(i), tips.at(i));
    EXPECT_EQ(tabs->iconSize(), QSize(40, 40));
}

TEST_F(MainFormTest, DocumentAreaMenusAndStatus)
{
    MainForm& form = build();
    EXPECT_EQ(form.documentTabs().tabWidget()->parentWidget(), form.centralWidget());
    EXPECT_EQ(form.documentTabs().tabWidget()->cornerWidget(Qt::TopRightCorner), form.documentTabs().closeButton());
    EXPECT_EQ(form.documentTabs().closeButton()->toolTip(), QStringLiteral("Close Board"));
    EXPECT_TRUE(form.commands().boardMenu()->title().isEmpty());
    QStringList titles;
    for (QMenu* menu : form.commands().propertyMenus())
        titles << menu->title();
    // Compares order as well as content, so inserting or moving a property menu means editing this
    // list at the same position.
    EXPECT_EQ(titles, QStringList({"Center", "Align", "Mirror", "Feather", "Draft", "Dither", "Merge", "Flip",
                                   "Bit Optimization", "Cut Size", "Clip Carving", "Sweep", "Front", "Rear",
                                   "Texture"}));
    EXPECT_TRUE(form.commands().propertyMenu(QStringLiteral("Cut Size"))->icon().isNull());
    EXPECT_FALSE(form.commands().propertyMenu(QStringLiteral("Center"))->icon().isNull());
    EXPECT_EQ(form.status().statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(form.tools().currentTool(), MainForm::PointerTool);
    EXPECT_TRUE(form.commands().toolAction(MainForm::PointerTool)->isChecked());
    EXPECT_FALSE(form.commands().action(QStringLiteral("Look At"))->isVisible());
    EXPECT_NE(form.shell().machineTargets(), nullptr);
    // The separators between the docks are a clear gap of 6 pixels.
    EXPECT_EQ(form.styleSheet(), QStringLiteral("QMainWindow::separator { background: transparent; width: 6px; "
                                                "height: 6px; border: none; }"));
    // Asks the style for the effective width, with the form as the widget so that its own style
    // sheet is applied. The check above compares only the sheet's text; this one shows that the
    // text takes effect.
    EXPECT_EQ(form.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &form), 6);
}

TEST_F(MainFormTest, WindowIsPublishedOnlyAfterTheCatalogueAndRibbon)
{
    // A non-null marker that is compared but never dereferenced. If the page builder did not run,
    // the marker would survive and the null check below would fail, so null proves both that it
    // ran and that mainForm was unset then.
    MainForm* seenByBuilder = reinterpret_cast<MainForm*>(1);
    // Must be registered before build(), which is when the page builder is called. The lambda
    // reads the global mainForm and ignores the form it is handed.
    PanelRegistry::registerPageBuilder(QStringLiteral("Carving"),
                                       [&](MainForm&, RibbonPage*) { seenByBuilder = mainForm; });
    ChildProbe probe;
    // The filter is in place only around build(), so children added later do not enter the count.
    qApp->installEventFilter(&probe);
    MainForm& form = build();
    qApp->removeEventFilter(&probe);
    // Every action of the catalogue is a child made before the window was published.
    EXPECT_GE(probe.beforePublished, int(form.commands().catalogue().size()));
    EXPECT_EQ(seenByBuilder, nullptr);
    EXPECT_EQ(mainForm, &form);
    EXPECT_EQ(MainWindowRef::widget(), &form);
    // The cast gives the address of the ViewHost base within the editor host, the same pointer
    // type that instance() returns. The EditorHost check below finds the same object through its
    // other interface.
    EXPECT_EQ(ViewHost::instance(), static_cast<ViewHost*>(&form.editorHost()));
    EXPECT_EQ(BoardHost::instance(), static_cast<BoardHost*>(&form.boardHost()));
    // The board editor reaches the window through the same installed host.
    EXPECT_EQ(EditorHost::instance(), static_cast<EditorHost*>(&form.editorHost()));
    EXPECT_EQ(EditorHost::instance()->mainWindow(), &form);
    // Destroys the window, so the form reference must not be used from here on; only the globals
    // are examined, and they must have been cleared.
    m_form.reset();
    EXPECT_EQ(mainForm, nullptr);
    EXPECT_EQ(ViewHost::instance(), nullptr);
    EXPECT_EQ(BoardHost::instance(), nullptr);
}

TEST_F(MainFormTest, DoubleClickTrajectoryRouteOpensTheLaunchersPanel)
{
    MainForm& form = build();
    Carving carving(nullptr, 0, Carving::VectorOutline);
    QList<Carving*> opened;
    // The hook is static and outlives this test, while the lambda holds a reference to a local
    // list. It therefore has to be reset before the test returns.
    BoardEditorLauncher::trajectoryEditor = [&](Carving* c) {
        opened.append(c);
        return true;
    };
    static_cast<EditorHost&>(form.editorHost()).openTrajectoryPanel(&carving);
    static_cast<EditorHost&>(form.editorHost()).openTrajectoryPanel(nullptr);
    BoardEditorLauncher::trajectoryEditor = nullptr;
    static_cast<EditorHost&>(form.editorHost()).openTrajectoryPanel(&carving); // no panel installed: nothing
    // Three calls leave one entry: the first is recorded, the null carving is dropped before it
    // reaches the hook, and the last finds no hook. Had null been forwarded, the list would hold
    // two entries.
    EXPECT_EQ(opened, QList<Carving*>({&carving}));
}

TEST_F(MainFormTest, RegisteredPanelsReplacePlaceholders)
{
    QWidget* made = nullptr;
    // Registered ahead of build(), because the panels are created during construction. The factory
    // stores its widget in made, so the test can compare identity and not just type.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::MallowyardPanelKey), [&](MainForm&, QWidget* parent) {
            made = new QLabel(QStringLiteral("store"), parent);
            return made;
        });
    MainForm& form = build();
    QTabWidget* tabs = form.builder().form().dockTabWidget;
    // Stops here if the factory was never called; otherwise the comparisons below would be made
    // against null.
    ASSERT_NE(made, nullptr);
    // Tab 3 is Mallowyard in the dock's order, and it holds the factory's widget itself, not a
    // placeholder wrapped around it.
    EXPECT_EQ(tabs->widget(3), made);
    EXPECT_EQ(form.sideDock().panel(QLatin1String(SideDockController::MallowyardPanelKey)), made);
    // Unregistered tabs hold placeholders with their tab's tip.
    QWidget* assistant = tabs->widget(4);
    EXPECT_EQ(assistant->toolTip(), QStringLiteral("Gimbelot"));
    EXPECT_EQ(assistant->objectName(), QLatin1String(SideDockController::AssistantPanelKey));
    // Dialogs without a factory are simply absent.
    EXPECT_EQ(form.sideDock().panel(QLatin1String(SideDockController::TextDialogKey)), nullptr);
}

TEST_F(MainFormTest, RibbonPagesAndFileMenu)
{
    MainForm& form = build();
    RibbonBar* bar = form.ribbonBar();
    // An assertion, since the pages are indexed afterwards. The count includes hidden pages: page
    // 4 is not visible, yet the bar still reports five.
    ASSERT_EQ(bar->pageCount(), 5);
    // Index 1 is Carving in the title list below; page 0 is disabled at this point.
    EXPECT_EQ(bar->currentPageIndex(), 1);
    EXPECT_FALSE(form.builder().ribbonPage(0)->isEnabled());
    EXPECT_FALSE(form.builder().ribbonPage(4)->isPageVisible());
    EXPECT_TRUE(bar->isFrameThemeEnabled());
    EXPECT_FALSE(bar->simplifiedMode());
    QStringList titles;
    for (int i = 0; i < bar->pageCount(); ++i)
        titles << bar->page(i)->title();
    EXPECT_EQ(titles, QStringList({"Board Setup", "Carving", "Vectoring", "Importing", "Laser"}));
    EXPECT_EQ(form.files().recentFilesPage()->sizeLimit(), 9);
    EXPECT_EQ(form.files().recentFilesPage()->caption(), QStringLiteral("Recent Documents"));
    ASSERT_NE(bar->systemButton(), nullptr);
    // The ampersand marks F as the keyboard mnemonic and remains part of the text that is
    // returned.
    EXPECT_EQ(bar->systemButton()->text(), QStringLiteral("&File"));
    QStringList entries;
    for (QAction* entry : bar->systemButton()->systemMenu()->actions()) {
        // Separators and entries without text are skipped, so the list below fixes the labelled
        // entries and their order but not the grouping between them.
        if (!entry->isSeparator() && !entry->text().isEmpty())
            entries << entry->text();
    }
    EXPECT_EQ(entries, QStringList({"New Project", "New from Gallery…", "Sign Maker…", "Open Board", "Save Board",
                                    "Save Board As", "Save as Template",
                                    "Share Project on Mallowyard...", "Compile Board", "Manage ...", "Help...",
                                    "Exit"}));
    // The window's announcement reaches the page.
    emit form.files().updateRecentFileActions({QStringLiteral("/boards/a.hbp")});
    // Read straight after the signal with no event loop run in between, so the page has to be
    // updated within the emit itself.
    EXPECT_EQ(form.files().recentFilesPage()->files(), QStringList({QStringLiteral("/boards/a.hbp")}));
}

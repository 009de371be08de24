// The window's own building, step by step (see the header).
#include "mainwindow/MainFormBuilder.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/ViewSettingsController.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonQuickAccessBar.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QDockWidget>
#include <QFontMetrics>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

MainFormBuilder::MainFormBuilder(MainForm& window, CommandRegistry& commands)
    : m_window(window)
    , m_commands(commands)
{
}

// Builds from the outside in: the central widget, the bars, the dock with its tab widget, then the
// texts and the connections by name. It must run before anything reads the pointers in form(),
// which are null until then.
void MainFormBuilder::buildForm()
{
    MainForm& w = m_window;
    // A name given to the window beforehand is kept; only an unnamed window gets this one.
    if (w.objectName().isEmpty())
        w.setObjectName(QStringLiteral("MainForm"));
    w.resize(1024, 768);
    w.setWindowIcon(ActionIcons::icon(QStringLiteral(":/Project File")));

    m_form.centralWidget = new QWidget(&w);
    m_form.centralWidget->setObjectName(QStringLiteral("centralWidget"));
    w.setCentralWidget(m_form.centralWidget);

    // QMainWindow saves and restores its layout by object name, so a renamed bar loses its place
    // in a layout saved earlier. Bars sharing an area are placed in the order they are added,
    // which makes the order of the calls below the default arrangement.
    auto makeBar = [&w](const char* name, Qt::ToolBarArea area) {
        auto* bar = new QToolBar(&w);
        bar->setObjectName(QLatin1String(name));
        w.addToolBar(area, bar);
        return bar;
    };
    m_form.inputToolbar = makeBar("inputToolbar", Qt::TopToolBarArea);
    m_form.standardToolbar = makeBar("standardToolbar", Qt::TopToolBarArea);
    m_form.drawingToolbar = makeBar("drawingToolbar", Qt::LeftToolBarArea);
    m_form.carvingToolbar = makeBar("carvingToolbar", Qt::TopToolBarArea);
    m_form.viewToolbar = makeBar("viewToolbar", Qt::TopToolBarArea);
    m_form.layoutToolbar = makeBar("layoutToolbar", Qt::TopToolBarArea);
    m_form.toolsToolbar = makeBar("toolsToolbar", Qt::TopToolBarArea);
    m_form.utilityToolbar = makeBar("utilityToolbar", Qt::LeftToolBarArea);
    m_form.threeDToolbar = makeBar("threeDToolbar", Qt::TopToolBarArea);

    m_form.dockWidget = new QDockWidget(&w);
    m_form.dockWidget->setObjectName(QStringLiteral("dockWidget"));
    // Movable alone leaves out the closable and floatable features: the user can drag the dock
    // between the left and right sides, but can neither close it nor tear it off.
    m_form.dockWidget->setFeatures(QDockWidget::DockWidgetMovable);
    m_form.dockWidget->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Made without a parent, because setWidget below hands it to the dock, which owns it from then
    // on.
    m_form.dockWidgetContents = new QWidget;
    m_form.dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    m_form.verticalLayout = new QVBoxLayout(m_form.dockWidgetContents);
    m_form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_form.dockTabWidget = new QTabWidget(m_form.dockWidgetContents);
    m_form.dockTabWidget->setObjectName(QStringLiteral("dockTabWidget"));
    m_form.dockTabWidget->setTabPosition(QTabWidget::West);
    m_form.verticalLayout->addWidget(m_form.dockTabWidget);
    m_form.dockWidget->setWidget(m_form.dockWidgetContents);
    w.addDockWidget(Qt::RightDockWidgetArea, m_form.dockWidget);
    m_form.dockTabWidget->setCurrentIndex(0);

    // Has to follow the bars, as it uses all nine pointers without a null check.
    retranslate();
    // Qt pairs slots named on_object_signal with the window's children by object name. It
    // therefore runs last, once the children above exist and are named; objects made later are not
    // connected by this call.
    QMetaObject::connectSlotsByName(&w);
}

void MainFormBuilder::retranslate()
{
    m_window.setWindowTitle(MainForm::tr("Hobbelstane Plankwise 6"));
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the English
    // literal in the table. The lookup happens in the loop below, so running this method again
    // picks up the translator installed by then.
    const std::pair<QToolBar*, const char*> labels[] = {
        {m_form.inputToolbar, QT_TRANSLATE_NOOP("MainForm", "Input Toolbar")},
        {m_form.standardToolbar, QT_TRANSLATE_NOOP("MainForm", "Standard Toolbar")},
        {m_form.drawingToolbar, QT_TRANSLATE_NOOP("MainForm", "Drawing Toolbar")},
        {m_form.carvingToolbar, QT_TRANSLATE_NOOP("MainForm", "Carving Toolbar")},
        {m_form.viewToolbar, QT_TRANSLATE_NOOP("MainForm", "View Toolbar")},
        {m_form.layoutToolbar, QT_TRANSLATE_NOOP("MainForm", "Layout Toolbar")},
        {m_form.toolsToolbar, QT_TRANSLATE_NOOP("MainForm", "Tools Toolbar")},
        {m_form.utilityToolbar, QT_TRANSLATE_NOOP("MainForm", "Utility Toolbar")},
        {m_form.threeDToolbar, QT_TRANSLATE_NOOP("MainForm", "3d Toolbar")},
    };
    for (const auto& [bar, label] : labels) {
        bar->setProperty("label", MainForm::tr(label));
        bar->setWindowTitle(MainForm::tr(label));
    }
}

int MainFormBuilder::groupMinimumWidth(int titleAdvance)
{
    // Short titles share one width and longer ones get 16 pixels of room. The two branches meet
    // without a drop: an advance of 59 gives 75, 60 gives 76 and 100 gives 116.
    return titleAdvance < 60 ? 75 : titleAdvance + 16;
}

void MainFormBuilder::createRibbon()
{
    MainForm& w = m_window;
    RibbonBar* bar = w.ribbonBar();
    // These titles, the builders below and m_pages are tied together by index. A page added or
    // moved must change in all three, in the loop's bound and in the fixed indexes 0, 1 and 4 used
    // further down.
    static const char* const titles[] = {"Board Setup", "Carving", "Vectoring", "Importing", "Laser"};
    const std::function<void(RibbonPage*)> builders[] = {
        [this](RibbonPage* page) { createBoardSetupControls(page); },
        [&w](RibbonPage* page) { w.createCarvingControls(page); },
        [&w](RibbonPage* page) { w.createVectoringControls(page); },
        [&w](RibbonPage* page) { w.createImportingControls(page); },
        [&w](RibbonPage* page) { w.laserPage().createLaserControls(page); }};
    const QString sheet = QStringLiteral(
        "QLabel, QCheckBox, QPushButton, QRadioButton, QLineEdit, QComboBox { font-family: \"Helvetica\"; "
        "font-size: 11pt; }");
    for (int i = 0; i < 5; ++i) {
        // Connected just before the last page is added, so the laser controller is already
        // listening when the current page is chosen below. Index changes while the first four
        // pages are added do not reach it.
        if (i == 4)
            QObject::connect(bar, &RibbonBar::currentPageIndexChanged, &w.laserPage(),
                             &LaserPageController::ribbonPageChanged);
        const QString title = MainForm::tr(titles[i]);
        RibbonPage* page = bar->addPage(title);
        // A page that could not be made is stored as null too; its builder is skipped, and the
        // checks after the loop allow for it.
        m_pages[size_t(i)] = page;
        if (!page)
            continue;
        page->setStyleSheet(sheet);
        builders[i](page);
        // The key is the English title and not the translated one, so groups registered for a page
        // are found in every language.
        PanelRegistry::buildPage(QLatin1String(titles[i]), w, page);
    }
    if (m_pages[0])
        m_pages[0]->setEnabled(false);
    if (m_pages[4])
        m_pages[4]->setPageVisible(false);
    bar->setCurrentPageIndex(1);

    // Runs after all the builders, because findChildren sees only what exists by now. It reaches
    // nested grids as well, and a grid added later keeps its own spacing. Only the left and right
    // margins change; top and bottom stay as the builder set them.
    for (QGridLayout* grid : bar->findChildren<QGridLayout*>()) {
        grid->setHorizontalSpacing(5);
        QMargins margins = grid->contentsMargins();
        margins.setLeft(5);
        margins.setRight(5);
        grid->setContentsMargins(margins);
    }
    // The bold font is set before the title is measured, since bold text is wider and a width
    // taken from the old font could cut it off.
    for (RibbonGroup* group : bar->findChildren<RibbonGroup*>()) {
        QFont font = group->titleFont();
        font.setWeight(QFont::Bold);
        font.setPointSize(11);
        group->setTitleFont(font);
        // The page's style sheet picks the labels' family when they are
        // polished: measure the title in the font it will be drawn in.
        group->ensurePolished();
        group->setTitleWidth(
            groupMinimumWidth(QFontMetrics(group->titleFont()).horizontalAdvance(group->title())));
    }
    bar->setSimplifiedMode(false);
}

RibbonPage* MainFormBuilder::ribbonPage(int index) const
{
    // With five pages, -1 and 5 both give null, as does a valid index whose page has not been made
    // yet.
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

void MainFormBuilder::createQuickAccessBar()
{
    MainForm& w = m_window;
    RibbonQuickAccessBar* bar = w.ribbonBar()->quickAccessBar();
    // Without a bar nothing below is made, so assistantAction() and themeAction() stay null.
    if (!bar)
        return;
    bar->customizeButton()->setToolTip(MainForm::tr("Customize Quick Access Bar"));
    bar->addAction(m_commands.action(QStringLiteral("Save Board")));
    using Edits = EditCommandsController;
    const std::pair<const char*, void (Edits::*)()> edits[] = {
        {"Undo", &Edits::editUndo}, {"Redo", &Edits::editRedo}, {"Copy", &Edits::editCopy},
        {"Cut", &Edits::editCut},   {"Paste", &Edits::editPaste},
    };
    for (const auto& [name, slot] : edits) {
        QAction* edit = m_commands.action(QLatin1String(name));
        QObject::connect(edit, &QAction::triggered, &w.editCommands(), slot);
        m_commands.handled(edit);
        bar->addAction(edit);
    }
    bar->addAction(m_commands.action(QStringLiteral("Delete")));

    // The window is the parent and deletes this action, as it does the theme action; the builder
    // only keeps the pointers.
    m_assistantAction = new QAction(ActionIcons::icon(QStringLiteral(":/Gimbelot")), MainForm::tr("Gimbelot"), &w);
    m_assistantAction->setToolTip(MainForm::tr("Ask the Plankwise Assistant for help"));
    // The assistant is looked up at the click and not here, so building the bar does not need it.
    QObject::connect(m_assistantAction, &QAction::triggered, &w, [&w] { w.assistant().showAssistant(); });
    bar->addAction(m_assistantAction);

    // Its icon and tip always name the theme a click switches to.
    QAction* theme = new QAction(&w);
    m_themeAction = theme;
    // The action is created blank, so this first call gives it its icon and tip before it is
    // shown.
    w.viewSettings().refreshThemeAction(theme);
    // The toggle comes first: refreshed before it, the button would go on describing the theme
    // that was left.
    QObject::connect(theme, &QAction::triggered, &w, [&w, theme] {
        HbTheme::toggle();
        w.viewSettings().refreshThemeAction(theme);
    });
    bar->addAction(theme);
    bar->setVisible(true);
}

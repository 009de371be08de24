/*
 * Builds the side dock, keeps its panels in a hash by key, and moves the dock between open,
 * collapsed and hidden. buildSideDock() runs first: it makes the panels through makePanel(), and
 * the other methods look them up by key and do little or nothing when one is absent. Tab 0 is a
 * switch and not a page, so collapsing and opening both run through dockTabWidgetChanged(), which
 * ends on tab 1. Code that wants another page in front must therefore open the dock first and
 * select its tab afterwards.
 */
#include "mainwindow/SideDockController.h"

#include "editor/CarvList.h"
#include "editor/CarvListWin.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/DockIcons.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/PatternToolsPreview.h"
#include "mainwindow/SquareTabStyle.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "widgets/HbTheme.h"

#include <QAction>
#include <QColor>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The text counts and not the pointer: makePanel() compares and stores the keys as strings, and
// gives the key as object name to a panel that has none.
const char* const SideDockController::CutOutDialogKey = "CutOutDialog";
const char* const SideDockController::TabDialogKey = "TabDialog";
const char* const SideDockController::CarvTiltDialogKey = "CarvTiltDialog";
const char* const SideDockController::TextDialogKey = "TextDialog";
const char* const SideDockController::CarvListWinKey = "CarvListWin";
const char* const SideDockController::PatternToolsKey = "PatternTools";
const char* const SideDockController::SvgLibraryKey = "SvgLibrary";
const char* const SideDockController::ProjectToolsKey = "ProjectToolsUI";
const char* const SideDockController::LibrariesPanelKey = "LibrariesPanel";
const char* const SideDockController::MallowyardPanelKey = "MallowyardPanel";
const char* const SideDockController::AssistantPanelKey = "AssistantPanel";
const char* const SideDockController::AiCreditsBarKey = "AiCreditsBar";
const char* const SideDockController::MediaManagerKey = "MediaManager";

namespace {

// The collapsed dock keeps only its tab strip, this wide.
constexpr int CollapsedWidth = 36;

// The page of the Libraries tab that holds the tool window, and that tab's
// own page switcher; null when the tool window is not embedded there.
QTabWidget* librariesPages(QWidget* libraries, PatternTools* tools)
{
    // isAncestorOf() also asks that both widgets share a window, so a tool window standing on its
    // own yields null here.
    if (!libraries || !tools || !libraries->isAncestorOf(tools))
        return nullptr;
    for (auto* pages : libraries->findChildren<QTabWidget*>()) {
        // indexOf() finds direct pages only; a switcher that holds the tool window deeper inside
        // one of its pages does not match.
        if (pages->indexOf(tools) >= 0)
            return pages;
    }
    return nullptr;
}

} // namespace

// Of the peers only `registered` may be left empty. The other three are called without a test, and
// calling an empty std::function throws.
SideDockController::SideDockController(MainFormShell& window, CommandRegistry& commands, Parts parts, Peers peers)
    : m_window(window)
    , m_commands(commands)
    , m_parts(parts)
    , m_peers(std::move(peers))
{
}

// Tries the registered factory, then the window's own maker, then a placeholder. Call it once per
// key: it does not look for an earlier panel, and a second one would replace the first in the
// hash.
QObject* SideDockController::makePanel(const char* key, QWidget* parent, const QString& icon, const QString& tip)
{
    const QString name = QLatin1String(key);
    QObject* made = m_peers.registered ? m_peers.registered(name, parent) : nullptr;
    if (!made && name == QLatin1String(CarvListWinKey))
        made = makeCarvListWin(parent);
    if (!made && name == QLatin1String(PatternToolsKey))
        made = makePatternTools();
    // An empty icon means no placeholder, so a key without factory or own maker stays out of the
    // hash and panel() returns null for it.
    if (!made && !icon.isEmpty()) {
        // Until the panel's library registers it: an empty page that still
        // tells what it will hold.
        auto* placeholder = new QWidget(parent);
        placeholder->setWindowIcon(ActionIcons::icon(icon));
        placeholder->setToolTip(tip);
        made = placeholder;
    }
    if (made) {
        // A name set by the factory is kept.
        if (made->objectName().isEmpty())
            made->setObjectName(name);
        m_panels.insert(name, made);
    }
    return made;
}

QObject* SideDockController::makeCarvListWin(QWidget* parent)
{
    auto* win = new CarvListWin(parent);
    auto actions = [this](std::initializer_list<const char*> keys) {
        QList<QAction*> found;
        for (const char* key : keys)
            found.append(m_commands.action(QString::fromUtf8(key)));
        return found;
    };
    win->list()->setTypeActions(actions({"Merge None", "Merge Additive", "Merge Subtractive", "Merge Additive (Abs)"}),
        actions({"Clip None", "Clip Inclusive", "Clip Exclusive"}));
    // The buttons are the commands' second face: enabled with them, and
    // running them.
    auto follow = [](QAction* command, QPushButton* button) {
        // Without the command the button stays as it was made, connected to nothing.
        if (!command)
            return;
        // changed() tells only of later changes, so the present state is copied once by hand.
        button->setEnabled(command->isEnabled());
        // The button is the connection's context: when it is destroyed, the connection ends and
        // the command no longer reaches it.
        connect(command, &QAction::changed, button, [command, button]() { button->setEnabled(command->isEnabled()); });
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
    };
    follow(m_commands.action(QStringLiteral("Make Group")), win->groupButton());
    follow(m_commands.action(QStringLiteral("Ungroup")), win->ungroupButton());
    return win;
}

QObject* SideDockController::makePatternTools()
{
    PatternToolsPreview::install();
    auto* tools = new PatternTools(nullptr);
    // Stays hidden until it is asked for; showPatternLibrary() shows it, either in its page or as
    // a window.
    tools->hide();
    return tools;
}

void SideDockController::buildSideDock()
{
    const qreal ratio = DockIcons::appRatio();
    m_minimizeIcon = DockIcons::toggleIcon(QStringLiteral(":/Minimize Library"), ratio);
    m_maximizeIcon = DockIcons::toggleIcon(QStringLiteral(":/Maximize Library"), ratio);

    // No title: a transparent sliver in the title bar's place.
    auto* title = new QLabel;
    QPixmap sliver(1, 3);
    sliver.fill(QColor(0, 0, 0, 0));
    title->setPixmap(sliver);
    new QHBoxLayout(title);
    m_parts.dock->setTitleBarWidget(title);
    m_dockCollapsed = false;
    connect(m_parts.dock, &QDockWidget::dockLocationChanged, this, &SideDockController::locationDockTabWidget);

    // Negative margins let the contents reach 10 pixels past the left edge and 14 past the top.
    m_parts.contents->setContentsMargins(-10, -14, 0, 0);
    QTabWidget* tabs = m_parts.tabs;

    // Tab 0 collapses and expands the dock.
    tabs->addTab(new QWidget, m_minimizeIcon, QString());
    // Connected after tab 0 was added: the first tab of an empty tab widget becomes current and
    // sends currentChanged(0), which would collapse the dock at once.
    connect(tabs, &QTabWidget::currentChanged, this, &SideDockController::dockTabWidgetChanged);
    // A collapsed dock opens again at a click on any page's tab: the tab it
    // leaves current after collapsing (the carving list) sends no change.
    connect(tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        // Tab 0 is left out because its click already arrives as a change of the current tab;
        // handling it here too would toggle the dock twice.
        if (index > 0 && m_dockCollapsed)
            dockTabWidgetChanged(0);
    });
    tabs->setIconSize(QSize(40, 40));

    auto addTab = [&](const char* key, const QString& icon, const QString& tip) {
        // A panel that is not a widget gets no tab but stays in the hash. Tab numbers can shift
        // for that reason, so pages are found with indexOf().
        auto* page = qobject_cast<QWidget*>(makePanel(key, nullptr, icon, tip));
        if (!page)
            return static_cast<QWidget*>(nullptr);
        const int index = tabs->addTab(page, DockIcons::tabIcon(icon, ratio), QString());
        tabs->setTabToolTip(index, tip);
        return page;
    };

    // Must be the first page added, because dockTabWidgetChanged() selects index 1 after each
    // toggle.
    QWidget* list = addTab(CarvListWinKey, carvingListIconName(), tr("Carving List"));
    if (list) {
        // hideCarvList() and toggleCarvList() read this hidden state; a toggle called next would
        // show the list.
        list->hide();
        list->installEventFilter(this);
        m_peers.carvingListMade(list);
    }

    // These three get no tab here. With empty icons the SVG library and project tools exist only
    // if a factory makes them.
    makePanel(PatternToolsKey, nullptr, QString(), QString());
    makePanel(SvgLibraryKey, nullptr, QString(), QString());
    makePanel(ProjectToolsKey, nullptr, QString(), QString());
    addTab(LibrariesPanelKey, QStringLiteral(":/Libraries"), tr("Libraries"));
    addTab(MallowyardPanelKey, QStringLiteral(":/Mallowyard"), tr("Mallowyard"));
    addTab(AssistantPanelKey, QStringLiteral(":/Gimbelot"), tr("Gimbelot"));

    if (QTabBar* bar = tabs->tabBar()) {
        bar->setExpanding(false);
        // A click on a tab leaves the keyboard focus where it was.
        bar->setFocusPolicy(Qt::NoFocus);
        // Owned by the window: the tab bar uses it until the window's
        // children are gone, after this controller.
        auto* style = new SquareTabStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        style->setParent(m_window.ribbon());
        bar->setStyle(style);
    }
}

QString SideDockController::carvingListIconName()
{
    return HbTheme::currentMode() == HbTheme::Dark ? QStringLiteral(":/Carving List Dark")
                                                   : QStringLiteral(":/Carving List");
}

// Drawn anew from the current theme at each call; a tab that already has its icon is not touched.
QIcon SideDockController::carvingListTabIcon() const
{
    return DockIcons::tabIcon(carvingListIconName(), DockIcons::appRatio());
}

QWidget* SideDockController::bringForward(const char* key)
{
    auto* page = qobject_cast<QWidget*>(panel(QLatin1String(key)));
    if (!page)
        return nullptr;
    // Opening selects tab 1, so it has to come before the wanted page is selected.
    if (m_dockCollapsed)
        dockTabWidgetChanged(0);
    m_parts.dock->show();
    m_parts.dock->raise();
    // A panel without a tab of its own gives -1: the dock is still shown, but its current tab
    // stays.
    const int index = m_parts.tabs->indexOf(page);
    if (index >= 0)
        m_parts.tabs->setCurrentIndex(index);
    return page;
}

void SideDockController::locationDockTabWidget(Qt::DockWidgetArea area)
{
    m_dockLeft = area == Qt::LeftDockWidgetArea;
    // The picture depends on side and state together: open on the right or collapsed on the left
    // gives the minimize icon, the other two cases the maximize icon.
    m_parts.tabs->setTabIcon(0, m_dockCollapsed == m_dockLeft ? m_minimizeIcon : m_maximizeIcon);
}

void SideDockController::dockTabWidgetChanged(int index)
{
    // Also stops the nested call that setCurrentIndex(1) below causes through currentChanged.
    if (index != 0)
        return;
    QDockWidget* dock = m_parts.dock;
    // Recorded once, at the first toggle, while the dock is still open; -1 means not yet recorded.
    // Later the maximum could be the collapsed 36.
    if (m_openMaximumWidth < 0)
        m_openMaximumWidth = dock->maximumWidth();
    m_dockCollapsed = !m_dockCollapsed;
    if (!m_dockCollapsed) {
        // The limit is raised before the resize, since a widget cannot grow past its maximum
        // width.
        dock->setMaximumWidth(m_openMaximumWidth);
        dock->resize(m_openSize);
    } else {
        // Taken before the limit shrinks the dock. A dock 300 wide is stored as 300, narrowed to
        // 36, and asked to be 300 again on opening.
        m_openSize = dock->size();
        dock->setMaximumWidth(CollapsedWidth);
    }
    m_parts.tabs->setTabIcon(0, m_dockCollapsed == m_dockLeft ? m_minimizeIcon : m_maximizeIcon);
    // Leaves tab 0, so that the next click on it is a change again and toggles the dock back.
    m_parts.tabs->setCurrentIndex(1);
}

PatternTools* SideDockController::patternTools() const
{
    return qobject_cast<PatternTools*>(panel(QLatin1String(PatternToolsKey)));
}

bool SideDockController::patternLibraryShown() const
{
    auto* tools = qobject_cast<PatternTools*>(panel(QLatin1String(PatternToolsKey)));
    // isVisible() is false when a parent is hidden or another page is in front. A collapsed dock
    // still counts as visible to Qt, hence the extra test.
    return tools && tools->isVisible() && !m_dockCollapsed;
}

SideDockController::DockFront SideDockController::showPatternLibrary()
{
    DockFront front;
    PatternTools* tools = patternTools();
    if (!tools)
        return front;
    auto* libraries = qobject_cast<QWidget*>(panel(QLatin1String(LibrariesPanelKey)));
    QTabWidget* dockTabs = m_parts.tabs;
    QTabWidget* pages = librariesPages(libraries, tools);
    if (!pages || !dockTabs || dockTabs->indexOf(libraries) < 0) {
        // Not embedded in the dock: the tool window shows on its own.
        tools->show();
        // The default front, with tab -1, tells restoreDockFront() that no dock state was
        // recorded.
        return front;
    }
    // All four values are read before anything moves, because opening the dock already changes the
    // current tab.
    front.dockShown = !m_parts.dock->isHidden();
    front.collapsed = m_dockCollapsed;
    front.tab = dockTabs->currentIndex();
    front.librariesPage = pages->currentIndex();
    if (m_dockCollapsed)
        dockTabWidgetChanged(0);
    m_parts.dock->show();
    dockTabs->setCurrentWidget(libraries);
    pages->setCurrentWidget(tools);
    // The tool window may have been hidden by hand; its page shows it again.
    tools->show();
    return front;
}

void SideDockController::restoreDockFront(const DockFront& front)
{
    PatternTools* tools = patternTools();
    if (!tools)
        return;
    auto* libraries = qobject_cast<QWidget*>(panel(QLatin1String(LibrariesPanelKey)));
    QTabWidget* dockTabs = m_parts.tabs;
    QTabWidget* pages = librariesPages(libraries, tools);
    // With nothing recorded, only a tool window outside the dock is hidden again; an embedded one
    // is left as it is.
    if (!pages || !dockTabs || front.tab < 0) {
        if (!pages)
            tools->hide();
        return;
    }
    // Collapsing brings the first page forward: done before the tabs.
    if (front.collapsed && !m_dockCollapsed)
        dockTabWidgetChanged(0);
    // Pages may have gone since the front was recorded, so both indexes are checked against the
    // present counts.
    if (front.librariesPage >= 0 && front.librariesPage < pages->count())
        pages->setCurrentIndex(front.librariesPage);
    // Tab 0 is the collapse switch, never a page to go back to.
    if (front.tab > 0 && front.tab < dockTabs->count())
        dockTabs->setCurrentIndex(front.tab);
    if (!front.dockShown)
        m_parts.dock->hide();
}

void SideDockController::showPatternTab()
{
    auto* page = qobject_cast<QWidget*>(panel(QLatin1String(LibrariesPanelKey)));
    if (!page)
        return;
    const int index = m_parts.tabs->indexOf(page);
    if (index >= 0)
        m_parts.tabs->setCurrentIndex(index);
    // Sent even when the panel has no tab. A collapsed or hidden dock is not opened here, unlike
    // in bringForward().
    emit patternsPageAsked();
}

void SideDockController::showCarvList(bool shown)
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return;
    list->setVisible(shown);
    if (shown && m_parts.tabs && m_parts.tabs->indexOf(list) >= 0)
        m_parts.tabs->setCurrentWidget(list);
}

bool SideDockController::hideCarvList()
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return false;
    // isHidden() reads the list's own state, so a list in a hidden dock can still count as shown.
    const bool wasShown = !list->isHidden();
    list->hide();
    return wasShown;
}

void SideDockController::toggleCarvList()
{
    // A page behind another tab is hidden too, so toggling then brings the list forward.
    if (auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey))))
        showCarvList(list->isHidden());
}

// Shows the widget and hides the document tabs. Only the latest widget is remembered, so
// showWindow() belongs between two calls.
void SideDockController::hideWindow(QWidget* widget)
{
    if (!widget)
        return;
    m_fullAreaWidget = widget;
    m_parts.central->layout()->addWidget(widget);
    m_peers.documentTabs()->hide();
    widget->show();
}

void SideDockController::showWindow()
{
    // The pointer clears itself if the widget was destroyed meanwhile. A living widget only leaves
    // the layout: it stays a child of the central area, and hiding or deleting it is up to the
    // caller.
    if (m_fullAreaWidget) {
        m_parts.central->layout()->removeWidget(m_fullAreaWidget);
        m_fullAreaWidget = nullptr;
    }
    m_peers.documentTabs()->show();
}

bool SideDockController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it tries shortcuts. Accepting it keeps a Delete shortcut
    // from running as well, so the deletion is done right here. Delete with a modifier, such as
    // Shift, passes on.
    if (event->type() == QEvent::ShortcutOverride && watched == panel(QLatin1String(CarvListWinKey))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            m_peers.deleteSelection();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The pattern tool window of the side dock: made with the window, without a
// parent (the libraries panel embeds it), and reached by the board editor's
// pattern tool and drops.
#include "mainwindow/MainForm.h"

#include "library/dialogs/PatternTools.h"
#include "mainwindow/SideDockController.h"

#include <QDockWidget>
#include <QTabWidget>

PatternTools* MainForm::patternTools()
{
    return qobject_cast<PatternTools*>(m_sideDock->panel(QLatin1String(SideDockController::PatternToolsKey)));
}

namespace {

// The page of the Libraries tab that holds the tool window, and that tab's
// own page switcher; null when the tool window is not embedded there.
QTabWidget* librariesPages(QWidget* libraries, PatternTools* tools)
{
    if (!libraries || !tools || !libraries->isAncestorOf(tools))
        return nullptr;
    for (auto* pages : libraries->findChildren<QTabWidget*>()) {
        if (pages->indexOf(tools) >= 0)
            return pages;
    }
    return nullptr;
}

} // namespace

bool MainForm::patternLibraryShown() const
{
    auto* tools = qobject_cast<PatternTools*>(m_sideDock->panel(QLatin1String(SideDockController::PatternToolsKey)));
    return tools && tools->isVisible() && !m_sideDock->dockCollapsed();
}

MainForm::DockFront MainForm::showPatternLibrary()
{
    DockFront front;
    PatternTools* tools = patternTools();
    if (!tools)
        return front;
    auto* libraries = qobject_cast<QWidget*>(m_sideDock->panel(QLatin1String(SideDockController::LibrariesPanelKey)));
    QTabWidget* dockTabs = m_form.dockTabWidget;
    QTabWidget* pages = librariesPages(libraries, tools);
    if (!pages || !dockTabs || dockTabs->indexOf(libraries) < 0) {
        // Not embedded in the dock: the tool window shows on its own.
        tools->show();
        return front;
    }
    front.dockShown = !m_form.dockWidget->isHidden();
    front.collapsed = m_sideDock->dockCollapsed();
    front.tab = dockTabs->currentIndex();
    front.librariesPage = pages->currentIndex();
    if (m_sideDock->dockCollapsed())
        m_sideDock->dockTabWidgetChanged(0);
    m_form.dockWidget->show();
    dockTabs->setCurrentWidget(libraries);
    pages->setCurrentWidget(tools);
    // The tool window may have been hidden by hand; its page shows it again.
    tools->show();
    return front;
}

void MainForm::restoreDockFront(const DockFront& front)
{
    PatternTools* tools = patternTools();
    if (!tools)
        return;
    auto* libraries = qobject_cast<QWidget*>(m_sideDock->panel(QLatin1String(SideDockController::LibrariesPanelKey)));
    QTabWidget* dockTabs = m_form.dockTabWidget;
    QTabWidget* pages = librariesPages(libraries, tools);
    if (!pages || !dockTabs || front.tab < 0) {
        if (!pages)
            tools->hide();
        return;
    }
    // Collapsing brings the first page forward: done before the tabs.
    if (front.collapsed && !m_sideDock->dockCollapsed())
        m_sideDock->dockTabWidgetChanged(0);
    if (front.librariesPage >= 0 && front.librariesPage < pages->count())
        pages->setCurrentIndex(front.librariesPage);
    // Tab 0 is the collapse switch, never a page to go back to.
    if (front.tab > 0 && front.tab < dockTabs->count())
        dockTabs->setCurrentIndex(front.tab);
    if (!front.dockShown)
        m_form.dockWidget->hide();
}

// The window's own commands around the carving commands: the history's Undo
// and Redo states, the carving list and the full-area widget.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/ToolsController.h"

#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "patterns/Surface.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

// ---- Undo and Redo states ----

void MainForm::setUndoState(Undo* history)
{
    // The states are for the history that changed; Undo and Redo follow it
    // only while it is the active view's.
    BoardWin* view = activeWin();
    CommandRegistry::Context context = commandContext(view);
    context.history = history;
    context.activeHistory = view ? view->undoHistory : nullptr;
    m_commands->refresh(CommandRegistry::History, context);
}

// ---- Carving list and the full-area widget ----

void MainForm::showCarvList()
{
    showCarvList(true);
}

void MainForm::showCarvList(bool shown)
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return;
    list->setVisible(shown);
    if (shown && m_form.dockTabWidget && m_form.dockTabWidget->indexOf(list) >= 0)
        m_form.dockTabWidget->setCurrentWidget(list);
}

bool MainForm::hideCarvList()
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return false;
    const bool wasShown = !list->isHidden();
    list->hide();
    return wasShown;
}

void MainForm::carvListAction_activated()
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (list)
        showCarvList(list->isHidden());
}

void MainForm::hideWindow(QWidget* widget)
{
    if (!widget)
        return;
    m_fullAreaWidget = widget;
    m_form.centralWidget->layout()->addWidget(widget);
    m_documentTabs->tabWidget()->hide();
    widget->show();
}

void MainForm::showWindow()
{
    if (m_fullAreaWidget) {
        m_form.centralWidget->layout()->removeWidget(m_fullAreaWidget);
        m_fullAreaWidget = nullptr;
    }
    m_documentTabs->tabWidget()->show();
}

void MainForm::openPdf(const QString& location)
{
    const QUrl url = QUrl::fromUserInput(location);
    QDesktopServices::openUrl(url);
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    if (m_startWizard) {
        const QSize picture = m_startWizard->pictureSize();
        m_startWizard->setGeometry((width() - picture.width()) / 2, (height() - picture.height()) / 2,
                                   picture.width() + 10, picture.height() + 40);
    }
    RibbonMainWindow::resizeEvent(event);
}

void MainForm::polish() {}

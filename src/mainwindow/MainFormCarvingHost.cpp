/*
 * Answers the carving code from the window's present state: the current tool, a command's icon,
 * the active editor and the carving list. Views and panels are looked up on each call, and a
 * request whose editor or list is absent does nothing. Scaling is the exception to plain
 * forwarding, as it takes this host out of service for the length of the call.
 */
#include "mainwindow/MainFormCarvingHost.h"

#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "editor/CarvList.h"
#include "editor/CarvListWin.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "views/ViewHost.h"

#include <QAction>
#include <QCoreApplication>

#include <utility>

MainFormCarvingHost::MainFormCarvingHost(MainFormShell& window, const ViewHost& tools,
                                         const CommandRegistry& commands)
    : m_window(window)
    , m_tools(tools)
    , m_commands(commands)
{
}

int MainFormCarvingHost::currentTool() const
{
    return m_tools.currentTool();
}

QImage MainFormCarvingHost::actionIcon(const QString& name, int width, int height) const
{
    const QAction* found = m_commands.action(name);
    // An unknown command and one without an icon both give a null image.
    if (!found || found->icon().isNull())
        return QImage();
    return found->icon().pixmap(QSize(width, height)).toImage();
}

void MainFormCarvingHost::information(int messageId)
{
    Prompts::instance().message(Prompts::Kind::Information, m_window.ribbon(), messageId, QString(),
                                {QCoreApplication::translate("MainForm", "OK")});
}

void MainFormCarvingHost::editText()
{
    if (auto* editor = qobject_cast<BoardEditor*>(m_window.activeView()))
        editor->editText();
}

bool MainFormCarvingHost::scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* history)
{
    // Until the editor's constraint-aware scaling is wired: the model's own.
    CarvingHost::setInstance(nullptr);
    const bool done = CarvingHost::scale(carvings, factor, history);
    // Needed on every way out: a return added above it would leave no host installed.
    CarvingHost::setInstance(this);
    return done;
}

void MainFormCarvingHost::refreshCarvingList()
{
    if (auto* list = qobject_cast<CarvListWin*>(m_window.panel(QLatin1String(SideDockController::CarvListWinKey))))
        list->list()->repopulate();
}

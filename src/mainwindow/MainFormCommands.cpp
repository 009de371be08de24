// The window's command slots and what it answers the lower layers. Commands
// that work on the active board view's selection, documents, compiles and
// carving properties hand over to the board editor and the document code;
// until those are wired here, a command with nothing to act on does nothing.
#include "mainwindow/MainForm.h"

#include "core/AccountService.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "web/NetworkManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>

// ---- Documents ----


// ---- Board view commands ----





// ---- Board host ----


// ---- View host ----

bool MainForm::isMainWindow(const QWidget* window) const
{
    return window == this;
}

bool MainForm::viewLabelsChecked() const
{
    const QAction* labels = action(QStringLiteral("Toggle Constraint Labels"));
    return labels && labels->isChecked();
}


// ---- Carving host ----

QImage MainForm::actionIcon(const QString& name, int width, int height) const
{
    const QAction* found = action(name);
    if (!found || found->icon().isNull())
        return QImage();
    return found->icon().pixmap(QSize(width, height)).toImage();
}

void MainForm::information(int messageId)
{
    Prompts::instance().message(Prompts::Kind::Information, this, messageId, QString(), {tr("OK")});
}

bool MainForm::scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* history)
{
    // Until the editor's constraint-aware scaling is wired: the model's own.
    CarvingHost::setInstance(nullptr);
    const bool done = CarvingHost::scale(carvings, factor, history);
    CarvingHost::setInstance(this);
    return done;
}


// ---- Tool bar commands ----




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






// ---- Tool bar commands ----




// The window's own commands around the carving commands: opening a document
// in the desktop's viewer, and the start screen kept centred.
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
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

void MainForm::resizeEvent(QResizeEvent* event)
{
    if (m_startWizard) {
        const QSize picture = m_startWizard->pictureSize();
        // Centres the picture, not the whole widget: the extra 10 and 40 pixels extend to the
        // right and downwards only. In a 1024 by 768 window a 600 by 400 picture gives position
        // 212, 184 and size 610 by 440. A picture larger than the window gets a negative position
        // and overhangs on both sides.
        m_startWizard->setGeometry((width() - picture.width()) / 2, (height() - picture.height()) / 2,
                                   picture.width() + 10, picture.height() + 40);
    }
    // Runs with or without a start screen.
    RibbonMainWindow::resizeEvent(event);
}

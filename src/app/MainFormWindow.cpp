#include "app/MainFormWindow.h"

#include "app/MeshDocumentAdapter.h"
#include "app/ProgramUpdatesAdapter.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/SculptingController.h"

MainFormWindow::MainFormWindow(bool startedWithoutFiles)
    : m_form(new MainForm(startedWithoutFiles))
    , m_requests(m_form->shell(), &DocumentFilesController::importCollection)
{
    // The wrapped projects a model makes open in this window's tabs.
    static MeshDocumentAdapter meshDocuments(m_form);
    MeshDocumentHost::setInstance(&meshDocuments);
    // Program updates through the download manager; "Install Update" launches one.
    ProgramUpdatesAdapter::install(m_form);
}

void MainFormWindow::install()
{
    AppWindow::setFactory([](bool noFiles) -> AppWindow* { return new MainFormWindow(noFiles); });
}

QWidget* MainFormWindow::widget()
{
    return m_form;
}

void MainFormWindow::cleanup()
{
    // The sculpting program's jobs still running end; their results are
    // kept for the next run.
    m_form->sculpting().endFennimoldJobs();
    qDebug("mainwindow: cleanup");
}

bool MainFormWindow::fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width,
                              double height)
{
    const bool opened = m_form->fileOpen(path, rememberFolder, asTemplate, width, height);
    qDebug("mainwindow: %s %s", opened ? "opened" : "could not open", qPrintable(path));
    return opened;
}

void MainFormWindow::processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths)
{
    qDebug("ipc: open request mode %u: %s", mode, qPrintable(paths.join(QLatin1Char('|'))));
    m_requests.processIpcOpenRequest(mode, paths);
}

void MainFormWindow::checkForUpdates()
{
    m_form->help().checkForUpdates();
}

void MainFormWindow::userNotify()
{
    qDebug("ipc: notify");
    m_requests.userNotify();
}

// The project groups panel's way to the main window.
#include "app/ProjectGroupsAdapter.h"

#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "panels/ProjectToolsUI.h"

ProjectGroupsAdapter::ProjectGroupsAdapter(MainForm* window) : m_window(window) {}

bool ProjectGroupsAdapter::openProject(const QString& path)
{
    return m_window && m_window->fileOpen(path, true, false, 0, 0);
}

void ProjectGroupsAdapter::saveProjectTo(const QString& folder)
{
    if (m_window)
        m_window->files().fileSaveTo(folder);
}

QWidget* ProjectGroupsAdapter::hostWindow()
{
    return m_window;
}

void ProjectGroupsAdapter::install()
{
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::ProjectToolsKey), [](MainForm& window, QWidget* parent) -> QObject* {
            // One window per process: its adapter lives as long as the program.
            static ProjectGroupsAdapter* adapter = nullptr;
            delete adapter;
            adapter = new ProjectGroupsAdapter(&window);
            ProjectGroupsHost::setInstance(adapter);
            return new ProjectToolsUI(parent);
        });
}

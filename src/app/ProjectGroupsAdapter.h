// The project groups panel's way to the main window: opening a group's
// project and saving the active project into a group, and the panel's
// factory under the window's key.
#pragma once

#include "panels/ProjectGroupsHost.h"

#include <QPointer>

class MainForm;

class ProjectGroupsAdapter : public ProjectGroupsHost {
public:
    explicit ProjectGroupsAdapter(MainForm* window);

    bool openProject(const QString& path) override;
    void saveProjectTo(const QString& folder) override;
    QWidget* hostWindow() override;

    // Registers the panel's factory; each window made installs its adapter.
    static void install();

private:
    QPointer<MainForm> m_window;
};

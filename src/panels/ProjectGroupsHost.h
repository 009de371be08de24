// What the project groups panel needs of the main window: opening a project
// file and saving the active project into a group's folder. The application
// installs the window's; tests install a fake.
#pragma once

#include <QString>

class QWidget;

class ProjectGroupsHost {
public:
    virtual ~ProjectGroupsHost() = default;

    // Opens the project, recording it as the last one and in the recent
    // files (not as a template, no sizes).
    virtual bool openProject(const QString& path) = 0;
    // Saves the active project into `folder` under its own name (asking for
    // one when it has none, and before replacing a file).
    virtual void saveProjectTo(const QString& folder) = 0;
    // The parent of the windows the panel opens.
    virtual QWidget* hostWindow() = 0;

    static ProjectGroupsHost* instance() { return s_instance; }
    static void setInstance(ProjectGroupsHost* host) { s_instance = host; }

private:
    static inline ProjectGroupsHost* s_instance = nullptr;
};

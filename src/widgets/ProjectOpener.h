// What the windows that open projects need of the main window: opening a
// project file in a new document window. The main window implements it.
#pragma once

#include <QString>

class ProjectOpener {
public:
    virtual ~ProjectOpener() = default;
    // Opens a project file; false when it could not be opened (the main
    // window has told the user why).
    virtual bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width,
                          double height) = 0;
};

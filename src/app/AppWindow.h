// The main window as start-up, the application object and shutdown see it:
// built once, shown, asked to open files and to carry out a second start's
// requests, and cleaned up at exit. The application's main window
// implements it; start-up builds it through the installed factory.
#pragma once

#include "core/IpcRequestHandler.h"
#include "widgets/ProjectOpener.h"

#include <QString>

#include <functional>

class QWidget;

class AppWindow : public ProjectOpener, public IpcRequestHandler {
public:
    ~AppWindow() override = default;

    virtual QWidget* widget() = 0;
    // Tasks, windows and background jobs go; the window object stays.
    virtual void cleanup() = 0;
    // What start-up brings up to date once the window shows: the news in its
    // check mode, firmware and the offer of a newer program. Returns when
    // its messages are answered.
    virtual void checkForUpdates() {}

    // The process's main window once it is built; null before.
    static AppWindow* instance();
    static void setInstance(AppWindow* window);

    // Builds the main window; `noFiles` is true when no file waits to be
    // opened.
    using Factory = std::function<AppWindow*(bool noFiles)>;
    static void setFactory(Factory factory);
    static AppWindow* create(bool noFiles);

    // Imports a pattern collection file into the library without a main
    // window (install mode); false when it could not be imported.
    using Importer = std::function<bool(const QString& path)>;
    static void setImporter(Importer importer);
    static bool importCollection(const QString& path);
};

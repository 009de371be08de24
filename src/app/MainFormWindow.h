// Start-up's view of the program's main window (MainForm): built through
// AppWindow's factory, it forwards the opening of files and a second start's
// requests (to the window's request handler, made here), and logs what it was
// handed.
#pragma once

#include "app/AppWindow.h"
#include "mainwindow/MainFormRequestHandler.h"

class MainForm;

class MainFormWindow : public AppWindow {
public:
    explicit MainFormWindow(bool startedWithoutFiles);

    // Makes start-up build the main window.
    static void install();

    MainForm* form() const { return m_form; }

    QWidget* widget() override;
    void cleanup() override;
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height) override;
    void processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths) override;
    void userNotify() override;
    void checkForUpdates() override;

private:
    MainForm* m_form; // lives until the process ends
    // A second start's requests, carried out on the window.
    MainFormRequestHandler m_requests;
};

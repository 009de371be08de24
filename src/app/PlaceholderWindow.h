// The window start-up shows while no main window is installed: it tells the
// user so, opens nothing, and logs what a second start hands over.
#pragma once

#include "app/AppWindow.h"

#include <QMainWindow>

class QLabel;

class PlaceholderWindow : public QMainWindow, public AppWindow {
    Q_OBJECT
public:
    explicit PlaceholderWindow(bool noFiles);

    // Makes start-up build this window.
    static void install();

    QWidget* widget() override { return this; }
    void cleanup() override;
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height) override;
    void processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths) override;
    void userNotify() override;

    QStringList opened() const { return m_opened; }

private:
    QLabel* m_label;
    QStringList m_opened;
};

// The main window's part of the start screen: its show-on-startup flag (read
// from and written to the window's settings), New and Open as the File menu
// runs them, opening a chosen project, the signed-in account's e-mail and the
// posting of the crash-log report. The window makes it before the start
// screen, which it then makes over the window, as the host of it, and keeps
// centred in the window; it also opens the samples' projects.
#pragma once

#include "widgets/StartWizardHost.h"

#include <QPointer>

#include <functional>

class MainFormShell;
class StartWizard;

class MainFormStartWizardHost : public StartWizardHost {
public:
    // The File menu's New and Open, which the start screen's buttons run.
    struct FileCommands {
        std::function<void()> newBoard;
        std::function<void()> open;
    };

    MainFormStartWizardHost(MainFormShell& window, FileCommands commands);

    // The start screen over the window, kept centred in it as it is resized
    // (the screen shows with the window).
    void makeStartScreen();
    // The start screen, or null when none was made.
    StartWizard* startWizard() const;

    QWidget* hostWindow() override;
    bool showOnStartup() const override { return m_showOnStartup; }
    void setShowOnStartup(bool show) override { m_showOnStartup = show; }
    void fileNew() override;
    void fileOpen() override;
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height) override;
    QString accountEmail() const override;
    void sendReport(const QUrl& address, const QMap<QString, QVariant>& report) override;

private:
    MainFormShell& m_window;
    FileCommands m_commands;
    bool m_showOnStartup = true;
    QPointer<StartWizard> m_startWizard;
};

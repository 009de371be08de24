// The main window's answer to what its host objects ask of it (MainFormShell):
// each call is the window's own command; the machine targets, which no window
// part owns, are the shell's own.
#pragma once

#include "mainwindow/MainFormShell.h"

class MainForm;

class MainFormShellAdapter : public MainFormShell {
public:
    explicit MainFormShellAdapter(MainForm& window);

    RibbonMainWindow* ribbon() const override;
    BoardWin* activeView() const override;
    void openBoard(Board* board) override;
    bool openFile(const QString& path, bool rememberFolder, bool asTemplate, double width, double height) override;
    void sendSelectionRecord(CarvingInfo* info, bool readControls) override;
    QObject* panel(const QString& key) const override;
    void refreshActions() override;
    void setStatus(const QString& text) override;
    MachineTargets* machineTargets() const override;

private:
    MainForm& m_window;
    // The window's child, made with the shell.
    MachineTargets* m_machineTargets = nullptr;
};

// The main window's answers to what carvings ask of it: the current drawing
// tool, the pictures of its actions (appended to a carving's row), the
// catalogue's information boxes, Edit Text on the active board view, the
// model's scaling and the carving list's refresh. The window makes it and
// installs it while it lives.
#pragma once

#include "carving/CarvingHost.h"

class CommandRegistry;
class MainFormShell;
class QAction;
class ViewHost;

class MainFormCarvingHost : public CarvingHost {
public:
    // `tools` holds the current tool (the window's view host); the commands
    // give the actions whose pictures a carving's row shows, by key ("Laser
    // Cut", "Select Bit", ...; made before the host, outliving it).
    MainFormCarvingHost(MainFormShell& window, const ViewHost& tools, const CommandRegistry& commands);

    int currentTool() const override;
    QImage actionIcon(const QString& action, int width, int height) const override;
    void information(int messageId) override;
    void editText() override;
    bool scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* history) override;
    void refreshCarvingList() override;

private:
    MainFormShell& m_window;
    const ViewHost& m_tools;
    const CommandRegistry& m_commands;
};

// What the main window keeps between runs: where it comes back on the screens
// (its rectangle, screen, maximized and full-screen flags, and the dock and
// tool bar layout), the start screen's show-on-startup flag, the view
// settings, the reset-tool option, the render cache's budget, the unit of a
// new board and the profile editor's dock preference. A reset asked for by
// the user makes the next start come up with the default size and layout.
// The window makes it after the controllers whose settings it reads, reads
// the settings once while it is built and writes them when it closes.
#pragma once

#include <functional>

class BoardSetupController;
class MainFormShell;
class MainFormStartWizardHost;
class QCheckBox;
class SideDockController;
class ViewSettingsController;

class WindowSettings {
public:
    // The parts whose settings are kept with the window's.
    struct Parts {
        ViewSettingsController& viewSettings;
        MainFormStartWizardHost& startScreen;
        BoardSetupController& boardSetup;
        // It keeps the profile editor's dock preference.
        SideDockController& sideDock;
        // The Board Setup page's reset-tool box; null before the page is built.
        std::function<QCheckBox*()> resetToolBox;
    };

    WindowSettings(MainFormShell& window, Parts parts);

    // Reads the dock and tool bar layout and every part's settings as the
    // last run left them.
    void restoreSettings();
    // Writes back what restoreSettings reads (the window's layout through
    // recordGeometry), the start screen's flag, the view settings and the
    // reset-tool option.
    void recordSettings();
    // Places the window from the saved rectangle, fitted to the screens; a
    // window closed maximized comes back maximized.
    void restoreGeometry();
    // The window's rectangle, screen, maximized and full-screen flags and
    // the dock and tool bar layout (the defaults after a reset request).
    void recordGeometry();

    // The reset command asked for the saved window geometry to be dropped.
    void requestReset() { m_resetRequested = true; }
    bool resetRequested() const { return m_resetRequested; }

    // A drawing tool gives way to the pointer after one use while this is on.
    bool resetToolAfterUse() const { return m_resetTool; }
    void setResetToolAfterUse(bool on) { m_resetTool = on; }

private:
    MainFormShell& m_window;
    Parts m_parts;
    bool m_resetRequested = false;
    bool m_resetTool = true;
};

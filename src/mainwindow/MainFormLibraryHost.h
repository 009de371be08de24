// The main window's answers to what the pattern library and the pattern tool
// window ask of it: the window that parents their dialogs, a text pattern's
// font check, the hand-off to the sculpting program, the tool switch and a
// store picture of a pattern. The window makes it and installs it while it
// lives.
#pragma once

#include "library/dialogs/LibraryHost.h"

#include <functional>

class BoardHost;
class EditorHost;
class MainFormShell;

class MainFormLibraryHost : public LibraryHost {
public:
    // The window's hand-off to the sculpting program.
    struct Sculpting {
        std::function<bool()> found;
        std::function<bool(const Pattern& pattern)> launch;
    };

    // `fonts` checks a pattern's font (the window's board host), `tools`
    // switches the tool (its editor host).
    MainFormLibraryHost(MainFormShell& window, BoardHost& fonts, EditorHost& tools, Sculpting sculpting);

    QWidget* mainWindow() const override;
    bool verifyFont(const QFont* font, const QString& patternName) override;
    bool sculptingProgramFound() const override;
    bool launchPatternFennimold(const Pattern& pattern) override;
    void setTool(int tool) override;
    // Drawn by a pattern view of its own.
    QImage renderStoreThumb(Pattern* pattern, int size) override;

private:
    MainFormShell& m_window;
    BoardHost& m_fonts;
    EditorHost& m_tools;
    Sculpting m_sculpting;
};

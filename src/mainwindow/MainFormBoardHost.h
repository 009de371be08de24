// The main window's answers to what the board and its renderer ask of it:
// the render tasks the status bar follows, the input block while a render
// runs, the full-resolution toggle, the selection's record shown on the
// ribbon and sent back from it, the laser settings, the pattern library and
// the font check. The window makes it and installs it while it lives; the
// calls reach the window's own commands until a controller owns each part.
#pragma once

#include "board/BoardHost.h"

class MainForm;
class MainFormShell;

class MainFormBoardHost : public BoardHost {
public:
    // `commands` is the window whose parts answer the calls the shell does not cover.
    MainFormBoardHost(MainFormShell& window, MainForm& commands);

    void trackTask(const OfflineTask* task) override;
    void untrackTask(const OfflineTask* task) override;
    void blockInput(bool block) override;
    void setFullResPreview(bool on) override;
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override;
    void setCarvingInfo(Board* board, CarvingInfo* info) override;
    void showLaserSettings(const CarvingInfo* info) override;
    void showPatternTab() override;
    // The library browser of the pattern tool window; null before it exists.
    ColWidget* colWidget() override;
    bool verifyFont(const QFont* font, const QString& patternName) override;

private:
    MainFormShell& m_window;
    MainForm& m_commands;
};

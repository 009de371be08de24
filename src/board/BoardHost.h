// What the board and its renderer ask of the main window: to follow the
// progress of a board's render tasks, to block user input while a render
// runs, to bring the full-resolution toggle in line, and to show and send the
// carving information of the selection. The main window implements it and
// installs it at start-up; without one there is no main window, and every
// call that would reach it does nothing.
#pragma once

class Board;
class ColWidget;
class OfflineTask;
class QFont;
class QString;
struct CarvingInfo;

class BoardHost {
public:
    virtual ~BoardHost();

    // Not owned; null removes the registration.
    static void setInstance(BoardHost* host);
    static BoardHost* instance();

    // Adds a task (a board's render task group) to the tracked tasks whose
    // progress the status bar shows, once; starts the progress timer.
    virtual void trackTask(const OfflineTask* task);
    // Stops following the task.
    virtual void untrackTask(const OfflineTask* task) = 0;
    // Blocks or unblocks user input on the active document.
    virtual void blockInput(bool block);
    // The full-resolution preview toggle: brings the toggle in line and, for
    // the active board when its switch differs, switches it.
    virtual void setFullResPreview(bool on);
    // Applies one edit to the selection of the active board view; with
    // readControls it first fills the flagged values from the ribbon.
    virtual void sendCarvingInfo(CarvingInfo* info, bool readControls);
    // Shows a selection summary in the ribbon; keeps none of it.
    virtual void setCarvingInfo(Board* board, CarvingInfo* info);
    // The laser panel for a summary (null: defaults, panel disabled).
    virtual void showLaserSettings(const CarvingInfo* info);
    // Brings the pattern library tab to the front.
    virtual void showPatternTab();
    // The pattern library widget, or null.
    virtual ColWidget* colWidget();
    // Whether a text pattern's font family is installed (or could be
    // fetched); otherwise the main window warns the user and answers false.
    // The default passes every font.
    virtual bool verifyFont(const QFont* font, const QString& patternName);
};

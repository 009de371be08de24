// The road from a board to the machine: the checks before compiling, the
// compile strip by strip, the carve-time emulation and the hand-off to the
// memory-card dialog; the G-code route with its machine definitions; the
// carve-time estimate of templates and the full-resolution preview guard.
//
// Every wait for the emulator processes events under a window-modal dialog,
// so the board's page cannot be closed from the window meanwhile; the board
// is still held by a guarded pointer, and a board that goes away anyway ends
// the command.
#pragma once

#include "bits/QualityEnum.h"
#include "board/Board.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MainFormShell;
class QCheckBox;
class QComboBox;
class QWidget;

class CompileController : public QObject {
    Q_OBJECT
public:
    // The compile options of the ribbon pages, shown for the board in
    // front; each is null until its page is built.
    struct OptionControls {
        QComboBox* machines = nullptr;
        QCheckBox* cleaningPass = nullptr;
        QCheckBox* skipRasters = nullptr;
    };

    CompileController(MainFormShell& window, std::function<OptionControls()> optionControls);

    // A new view in front: the machine list, the cleaning pass and the
    // skipped rasters follow its board (null: none; the skip box is then
    // off).
    void showCompileOptions(const Board* board);

    // The compile command on the active view's board.
    void fileCompileProject();
    // The compile command for a board (the slicing wizard's body board has
    // no view); every outcome is shown or logged.
    void fileCompileProject(Board* board);
    // The G-code route on the active view's board, the machine chosen by the user.
    void fileCompileGCode();
    // The G-code route for a board; an empty machine lets the user choose.
    void fileCompileGCode(Board* board, const QString& machine);
    // Only flat boards of the newer line compile to G-code.
    bool boardSupportsGCode(Board* board) const;
    // Applies the value still being typed in a focused line edit or spin box.
    static void commitPendingEdits();
    // Lists the carvings that the board edge will cut off; true to go on.
    bool confirmEdgeClipping(const QList<QString>& names);
    // The checks of the board before either compile, one message per kind of
    // problem: hidden carvings, carvings too deep, carvings off the board
    // (on the machine route only from target version 4) with those the edge
    // clips, and conforming carvings. The machine route also asks about
    // skipped rasters and checks conforming before the reach; G-code after.
    // False when one stopped the compile or the board went meanwhile.
    bool checkBoard(Board* board, const QPointer<Board>& guard, bool machineRoute, int version);
    // Whether the full-resolution preview may be turned on for the board,
    // asking when it would take much of the computer's memory.
    bool confirmFullResPreview(Board* board);
    // The physical memory in bytes the preview guard compares with (0
    // unknown); tests install their own, an empty function restores the
    // system's.
    static void setPhysicalMemoryQuery(std::function<unsigned long long()> query);
    // The length (inches) the rollers need for a board `length` long whose
    // compiled work spans xMin to xMax: work within 3.5 in of an end needs
    // the board to reach that far past it.
    static double rollerLength(double length, double xMax, double xMin);
    // The board of the compile command in progress, or null.
    Board* compileBoard() const { return m_compileBoard.data(); }
    // Four carve times (seconds, Draft to Optimal; -1 none) from the
    // emulated firmware; nothing is written.
    void estimateCarveTimes(Board* board, int* out);

public slots:
    // The card dialog's request for the final program of the chosen quality.
    void compile(unsigned int version, QByteArray& program, const QString& name, QList<int> carveTimes,
                 QualityEnum quality, QString& error);

private:
    // The window that parents the command's dialogs.
    QWidget* window() const;

    MainFormShell& m_window;
    std::function<OptionControls()> m_optionControls;
    // Guarded: closing the board's page during a compile deletes it.
    QPointer<Board> m_compileBoard;
};

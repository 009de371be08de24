// A board view for edit panels that need the board in 3-D: orthographic,
// without relief rendering, and with the main window's carving list hidden
// while it is shown.
#pragma once

#include "views/BoardWin.h"

class EditWin3d : public BoardWin {
    Q_OBJECT
public:
    EditWin3d(ViewArea* area, const char* name = nullptr, Qt::WindowFlags flags = {});
    // Puts the carving list back as it was when the view was made.
    ~EditWin3d() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    InputMode mousePress(QMouseEvent* event) override;
    // Announces the change, then hides the carving list while the view is
    // shown and restores it when the view is hidden.
    void setShown(bool shown) override;
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

    bool carvListWasShown = false;
};

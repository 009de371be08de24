// The trajectory editor's view: the trajectory's working board flat from
// above with the placed outlines of each bundle over it. The first copy of a
// bundle has a centre sphere to drag it along and across the path; the
// selected bundle also has a box with corner handles to size it and a knob to
// turn it. Patterns dropped from the library land in the first empty slot.
// Every edit goes through the panel.
#pragma once

#include "shapes/dialogs/EditWin2d.h"

#include "views/BoardPick.h"

#include <array>

class PatternBundle;
class PatternTrajectoryWidget;

class PatternTrajectoryWin : public EditWin2d {
    Q_OBJECT
public:
    PatternTrajectoryWin(ViewArea* area, PatternTrajectoryWidget* panel, const char* name = nullptr,
                         Qt::WindowFlags flags = {});

    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last) override;
    bool mouseRelease(QMouseEvent* event, InputMode mode) override;
    // A resize resets the area's zoom and pan; a context menu is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setShown(bool shown) override;

    // The pick record of a bundle: the editor reads the carving at its front.
    struct Pick {
        BundlePick base;
        PatternBundle* bundle = nullptr;
    };

    PatternBundle* selectedBundle = nullptr; // gets the handles; set by the panel
    bool dragging = false;
    // Whether the last drawing drew bundle outlines (not with the preview).
    bool drewOutlines() const { return outlinesDrawn; }

    // The angle a rotate drag from the press to (x, y) gives; the scale a
    // scale drag gives, as (width, height). Both start from the press state.
    int rotateAngleAt(double x, double y) const;
    bool scaleSizeAt(double x, double y, int* w, int* h) const;
    // Takes the press state of a rotate or scale drag of the bundle at the
    // board point (what a press on its knob or a corner handle records).
    bool beginBundleDrag(PatternBundle* bundle, double x, double y);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawBundle(PatternBundle* bundle, double* faceMatrix, Color colour);
    PatternBundle* pickedBundle() const;
    // One step of a drag: back to the press check point, then the whole change.
    void restartFromPress();

    PatternTrajectoryWidget* panel = nullptr;
    PatternBundle* pressedBundle = nullptr;
    double pressX = 0, pressY = 0;
    double pressPointerAngle = 0;
    int pressAngle = 0;
    double pressDistance = 0;
    int pressWidth = 0, pressHeight = 0;
    bool outlinesDrawn = false;
    // Pick records for the drawing in progress; stable between drawings.
    std::array<Pick, 3> picks{};
};

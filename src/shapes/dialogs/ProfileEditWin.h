// The profile editor's view: the profile board flat from above, drawn on
// with the ordinary tools, with the guide lines of the surface being edited
// (the centre and the extent on each side of it).
#pragma once

#include "shapes/dialogs/EditWin2d.h"

class ProfileEditWin : public EditWin2d {
    Q_OBJECT
public:
    enum GuideMode { NoGuides = 0, ExtrudeGuides = 1, RevolveGuides = 2, SweepGuides = 3, RailGuides = 4 };
    // One guide line: its x on the profile board and its colour.
    struct Guide {
        int x = 0;
        Color color = White;
    };

    ProfileEditWin(ViewArea* area, const char* name = nullptr, Qt::WindowFlags flags = {});

    // The guide lines of the mode on a board `width` units wide.
    QList<Guide> guides(int width) const;

    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

    // Profile-board units: the centre guide's x and the distances to the
    // left and the right guide.
    double centre = 0;
    double leftExtent = 0;
    double rightExtent = 0;
    int guideMode = NoGuides;
    // The sweep's path runs backwards (found while sizing a sweep).
    bool sweepReversed = false;
    // Whether the last drawing drew guides.
    bool drewGuides = false;
};

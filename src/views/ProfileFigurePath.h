// The segments of the four edge-profile figures (cove, classic ogee, Roman
// ogee, cove and bead) from a start point over an extent. The tool preview
// draws them and the editor builds the figure from them, so both agree.
#pragma once

#include <QList>

struct ProfileSegment {
    bool arc = false;
    double x0 = 0, y0 = 0; // start
    double x1 = 0, y1 = 0; // end
    double cx = 0, cy = 0; // centre of an arc
};

// Empty for other tools. An extent with no width (cove, classic ogee) or no
// height (Roman ogee) gives one straight segment from the start to the end.
QList<ProfileSegment> buildProfileFigurePath(int tool, double x, double y, double dx, double dy);

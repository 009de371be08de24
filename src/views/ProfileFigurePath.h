// The outlines of the edge-profile figures (cove, ogees, cove and bead) as
// lines and arcs: the board view previews them and the editor builds the
// figures from the same segments.
#pragma once

#include <QList>

struct ProfileSegment {
    bool arc = false;
    double startX = 0, startY = 0;
    double endX = 0, endY = 0;
    // Arcs only.
    double centreX = 0, centreY = 0;
};

// The profile of the tool (Cove, Classic Ogee, Roman Ogee, Cove and Bead)
// from (x, y) over the extent (dx, dy), in board units. An extent that leaves
// no room for the profile's arcs gives one straight segment to the end; any
// other tool gives no segments.
QList<ProfileSegment> buildProfileFigurePath(int tool, double x, double y, double dx, double dy);

// What carvings hand to the machine program builder while their board is
// compiled: vector cuts, through cuts with their tabs, drills, keyholes and
// the edge rout. The builder implements it; the board holds one only while
// compiling (CarvingBoard::script).
#pragma once

#include "geometry/Point2d.h"

#include <QList>

class Bit;
class Path;

class CarvingScript {
public:
    virtual ~CarvingScript() = default;

    // A vector cut with the bit, its flags and the deepest pass.
    virtual void vectorBegin(Bit* bit, unsigned short flags, double passDepth) = 0;
    // A point in board units; depth below the surface; ride the clearance of a
    // conforming cut, else 0.
    virtual void vectorOptimal(double x, double y, double depth, double ride) = 0;
    // A run of n points at one depth and ride, as n calls of vectorOptimal.
    virtual void vectorOptimalRun(const double* xs, const double* ys, int n, double depth, double ride)
    {
        for (int i = 0; i < n; ++i)
            vectorOptimal(xs[i], ys[i], depth, ride);
    }
    // At most this many more points of the current cut follow, to make room
    // for them at once.
    virtual void vectorExpect(qsizetype) {}
    virtual void vectorPoint(int x, int y, int depth) = 0;
    // Closes the current run of points.
    virtual void vectorFlush() = 0;
    virtual void vectorEnd() = 0;

    // A through cut: depth bounds under the path, the path's box, the tabs.
    virtual void cutBegin(unsigned short flags, int faceLow, int oppositeLow, int oppositeHigh, int xMin,
                          int xMax, int yMin, int yMax, unsigned short tabHeight, unsigned short minimumTabs,
                          unsigned short tabSpacing, unsigned short passDepth, Bit* cutOutBit,
                          Path* wideCutPath, unsigned short tabWidth) = 0;
    // The tab anchors of the current through cut (may be null).
    virtual void cutSetTabList(QList<TykMath::Point2d>* tabs) = 0;
    virtual void cutEnd() = 0;

    // A drill through the board, and one to a depth.
    virtual void drill(int face, Bit* cutOutBit, double diameter, double x, double y,
                       unsigned short passDepth) = 0;
    virtual void drill(int face, Bit* cutOutBit, double diameter, double x, double y, double depth,
                       unsigned short passDepth) = 0;
    virtual void keyhole(int x0, int y0, Bit* bit, int x1, int y1, int depth) = 0;
    virtual void edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth, bool cleanPass) = 0;
};

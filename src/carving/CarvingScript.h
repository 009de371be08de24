// What carvings hand to the machine program builder while their board is
// compiled: vector cuts, through cuts with their tabs, drills, keyholes and
// the edge rout. The builder implements it; the board holds one only while
// compiling (CarvingBoard::script).
#pragma once

#include "geometry/Point2d.h"

#include <QList>

#include <memory>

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
    // The face's outlines and pockets are walked: the builder may start on
    // the cut in hand as if the next had begun. A later call for that cut
    // still reaches it.
    virtual void vectorWalkDone() {}

    // A vector cut filled away from the builder, so that outlines can be
    // walked on helper threads while the carvings before them render. Made on
    // the render thread; then one thread at a time may call its functions,
    // which touch nothing the builder or the board share.
    class Section {
    public:
        virtual ~Section() = default;
        // As vectorExpect, vectorOptimalRun and vectorFlush.
        virtual void expect(qsizetype) {}
        virtual void run(const double* xs, const double* ys, int n, double depth, double ride) = 0;
        virtual void flush() = 0;
        // The last point is in: what vectorEnd does to the cut's own points.
        virtual void close() = 0;
    };
    // A detached vector cut as vectorBegin would start it; null where the
    // builder has none (its cuts are then walked in turn).
    virtual std::unique_ptr<Section> vectorSection(Bit*, unsigned short, double) { return nullptr; }
    // Takes a closed section in: exactly what vectorBegin, the section's calls
    // and vectorEnd would have done at this point.
    virtual void vectorCommit(std::unique_ptr<Section>) {}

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

// Turns the Voronoi centre-line chains of one group of outlines into the
// raster tool paths of a V-bit: chains cut where the stroke outgrows the bit,
// joined where they meet, given depths from the bit, doubled into offset
// passes where the stroke is wider than the bit, and walked in a cutting order
// that retraces short stretches instead of lifting the bit.
#pragma once

#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "geometry/Point3d.h"
#include "geometry/SegmentChain.h"

#include <QList>
#include <QMap>
#include <QString>

#include <map>

class Bit;
class Path;

class PathTools {
public:
    // A node of the chain graph: where chains meet.
    struct EndPoint {
        TykMath::Point3d position;            // x, y and depth
        bool leaf = true;                     // while exactly one chain meets here
        QList<Voronoi::SegmentChain*> chains; // not cut yet
        QList<Voronoi::SegmentChain*> done;
    };
    // The start and end node of one chain.
    struct Ends {
        EndPoint* start = nullptr;
        EndPoint* end = nullptr;
    };
    using EndsMap = QMap<Voronoi::SegmentChain*, Ends>;
    // Chain ends lying exactly at a point, by x then y.
    struct XyLess {
        bool operator()(const TykMath::Point2d& a, const TykMath::Point2d& b) const
        {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        }
    };
    using EndCounts = std::map<TykMath::Point2d, unsigned, XyLess>;

    // The whole pipeline. position is the tool's place before and after;
    // depthLimit is in inches, 0 for the bit's full depth. The chains passed
    // stay the caller's. No paths, with the reason in error, when the bit is
    // missing or has no depth for a width the strokes need.
    static PathList genPaths(const QList<Voronoi::SegmentChain*>& chains, int scale, Bit* bit,
                             double unitsPerInch, TykMath::Point3d* position, double depthLimit,
                             QString* error = nullptr);

    // Chain operations return new chains the caller owns.
    static QList<Voronoi::SegmentChain*> divideAtRadius(const QList<Voronoi::SegmentChain*>& chains,
                                                        double radius);
    static bool isCircle(const QList<Voronoi::SegmentChain*>& chains);
    static QList<Voronoi::SegmentChain*> genCircle(const QList<Voronoi::SegmentChain*>& chains, Bit* bit,
                                                   double unitsPerInch, double depthLimit,
                                                   QString* error = nullptr);
    // 1 take the candidate, 0 ignore it, -1 the choice is ambiguous.
    static int connectionTest(double best, double candidate, double scale);
    // Sets the skip flag of every input chain it uses.
    static QList<Voronoi::SegmentChain*> connectNearbyEndpoints(const QList<Voronoi::SegmentChain*>& chains);
    static QList<Voronoi::SegmentChain*> addPathDepth(const QList<Voronoi::SegmentChain*>& chains,
                                                      const EndCounts& endCounts, Bit* bit,
                                                      double unitsPerInch, double depthLimit,
                                                      QString* error = nullptr);
    static Voronoi::SegmentChain* genArc(const TykMath::Point3d& centre, const TykMath::Point3d& from,
                                         const TykMath::Point3d& to);
    static PathList outputPaths(const QList<Voronoi::SegmentChain*>& chains, int scale,
                                TykMath::Point3d* position);
    static void pathBackTrack(Path* path, const QList<EndPoint*>& route, const EndsMap& ends);
    static void rampZ(Path* path, double depth);
    static void pathMove(Path* path, const TykMath::Point3d& from, const TykMath::Point3d& to,
                         bool allowShallow);

    // The shallowest cutting depth and the depth of travel moves that retrace a groove.
    static constexpr double MinDepth = 0.5;
};

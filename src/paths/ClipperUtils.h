// Polygon booleans and offsets of raster outlines: union outlines of mirrored figures, cut
// paths the exact offset cannot make, vectorising, layer slices and composites of painted
// shapes. Raster paths become real-valued polygons (the cells that end their straight runs)
// and results come back as new raster paths the caller owns. Nothing here reports an error:
// input that is empty, too small, not finite or out of range gives the empty list or null.
#pragma once

#include "paths/Polygon.h"

#include <QList>

class Path;
class SmPath;

class ClipperUtils {
public:
    // Results at scale 1, whatever the scale of the inputs.
    static QList<Path*> pathUnion(const Path& a, const Path& b);
    static QList<Path*> pathIntersect(const Path& a, const Path& b);
    static QList<Path*> pathDifference(const Path& a, const Path& b);
    static QList<Path*> pathXor(const Path& a, const Path& b);
    // The union of the paths with themselves (null entries and paths of fewer than three
    // cells skipped).
    static QList<Path*> pathClean(const QList<Path*>& paths, bool evenOdd);
    // The visible painted area of a layer stack in paint order (later layers on top): a layer
    // paints when its flag is true or missing, else it only hides what lies under it.
    static QList<Path*> pathsComposite(const QList<QList<Path*>>& layers, const QList<bool>& painted,
                                       bool evenOdd);

    // One mitred offset outline at the given scale: the region's when closed, else the ring
    // of the band around the outline with more points. Null for fewer than three points.
    static Path* pathOffset(const Path& path, double distance, bool closed, int scale);
    // The united offsets of all paths.
    static QList<Path*> pathsOffset(const QList<Path*>& paths, double distance, int scale);
    // As pathOffset, on the smooth path sampled one unit apart.
    static Path* smPathOffset(SmPath* path, double distance, bool closed, int scale);

    // The conversions every operation uses: one point per grid cell (a closed path repeats
    // its start at the end), and back by putting every point and the first once more.
    static Polygon::Ring pathToPolygon(const Path& path);
    static Path* polygonToPath(const Polygon::Ring& ring, int scale);
    // The same outline as the polygon the operations feed the toolkit: only the cells that
    // end its straight runs (each dropped cell less than a cell from the edge that replaces
    // it), so that the toolkit's cost follows the outline's turns, not its cells (its joins
    // grow far faster than linearly with collinear points). A closed path does not repeat
    // its start.
    static Polygon::Ring pathToContour(const Path& path);

private:
    static QList<Path*> pathBoolean(Polygon::ClipType type, const Path& a, const Path& b);
    static Path* polygonOffset(Polygon::Ring ring, double distance, bool closed, int scale);
};

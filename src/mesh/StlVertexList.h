// The corners of a mesh under repair, sorted by x, then y, then z, with a
// used flag each so that merging takes every corner once.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <QList>

class StlVertexList {
public:
    StlVertexList() = default;
    ~StlVertexList();
    StlVertexList(const StlVertexList&) = delete;
    StlVertexList& operator=(const StlVertexList&) = delete;

    // Takes ownership; the new entry is not used.
    void append(Point3d<float>* p);
    qsizetype count() const { return items.size(); }
    Point3d<float>* at(qsizetype i) const { return items[i]; }
    bool isUsed(qsizetype i) const { return used[i] != 0; }
    void setUsed(qsizetype i) { used[i] = 1; }
    void sort();

    // x, then y, then z: -1, 0 or 1.
    static int compareItems(const Point3d<float>& a, const Point3d<float>& b);
    // Whether an unused entry lies within `radius` of p (the radius
    // included); *pos is where the scan starts (0: found by a binary search)
    // and becomes the found index, or where the scan stopped.
    bool findNear(const Point3d<float>& p, double radius, qsizetype* pos) const;

    double minEdgeLength = 0;

private:
    QList<Point3d<float>*> items;
    QList<char> used;
};

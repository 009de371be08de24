// The shape builder: overlapping closed carvings split into the elementary regions of their
// arrangement (each area covered by one fixed subset of the carvings), which the user picks to
// merge into new carvings or to erase. Every region not picked becomes a carving of its own, and
// the input carvings are removed. The new carvings keep the inputs' arcs and Bezier segments
// where their outlines still follow them.
#pragma once

#include <QList>
#include <QPointF>
#include <QSet>

class Carving;

class ShapeBuilderSession {
public:
    // A session without data: no regions, nothing to commit.
    ShapeBuilderSession();
    ~ShapeBuilderSession();
    ShapeBuilderSession(const ShapeBuilderSession&) = delete;
    ShapeBuilderSession& operator=(const ShapeBuilderSession&) = delete;

    // A snapshot of the carvings' arrangement, owned by the caller; null for fewer than two
    // carvings or when no region of at least 4 square units results. Regions come in the order
    // they were split off: for A then B, A and B, A - B, B - A.
    static ShapeBuilderSession* create(const QList<Carving*>& carvings);

    int regionCount() const;
    // The index of the first region that contains the point (strictly inside its outer ring and
    // outside its holes); -1 when none.
    int regionAt(double x, double y) const;
    // The region's outer ring followed by its holes; empty for an index out of range.
    QList<QList<QPointF>> regionOutlines(int index) const;
    // Merges the chosen regions into new carvings (or, erasing, drops them) and rebuilds every
    // other region as carvings of its own, holes left out; the first input carving styles them
    // all. True when a carving was made, and then the inputs were deselected and removed; the
    // caller wraps it in its undo step. Indices out of range are ignored; a session that has
    // made its carvings commits nothing more.
    bool commit(const QSet<int>& chosen, bool erase);

private:
    struct Data;
    Data* m_data = nullptr;
};

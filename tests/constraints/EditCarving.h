// A carving for the editing, dragging and joining tests: the test carving with
// working list edits (removing, deleting, moving vertices between carvings,
// adding midpoints, all with undo), its extent, a whole-figure offset, a
// recorded rotation and a straight outline along which points are measured.
#pragma once

#include "FakeCarving.h"

#include "constraints/MidpointCons.h"

#include "core/Undo.h"
#include "geometry/Path.h"

#include <cmath>

class EditCarving : public FakeCarving {
public:
    using FakeCarving::FakeCarving;

    Undo* undo() const { return boardPtr->undoHistory(); }

    void addMidpoint(Vertex* a, Vertex* b) override
    {
        auto* m = new Vertex(this, Vertex::MidPoint, (a->x() + b->x()) / 2, (a->y() + b->y()) / 2);
        m->prevLink = a;
        m->nextLink = b;
        a->midpoint = m;
        m->insert(-1, true, false, true);
        (new MidpointCons(m, a, b, undo()))->activate(SolveThorough, undo());
        ++midpointsAdded;
    }
    bool rmVertex(Vertex* v) override
    {
        if (v->prevLink && v->prevLink->midpoint == v)
            v->prevLink->midpoint = nullptr;
        return v->remove(true, true, true);
    }
    bool delVertex(Vertex* v) override { return v->remove(true, true, true); }
    bool mvVertex(Vertex* v, VertexCarving* target, Vertex* anchor) override
    {
        if (refuseMoves)
            return false;
        if (!v->remove(true, true, false))
            return false;
        if (!v->reparent(target))
            return false;
        const int at = anchor ? static_cast<int>(target->vertices().indexOf(anchor)) + 1 : -1;
        return v->insert(at, true, true, false);
    }
    bool remove(bool) override
    {
        removed = true;
        return true;
    }
    void dimensions(double* x, double* y, double* w, double* h) override
    {
        Vertex::dimensions(list, x, y, w, h);
    }
    D<double> offset(double dx, double dy, bool) override
    {
        QList<Vertex*> outline;
        for (Vertex* v : list)
            if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::ConstructionPoint)
                outline.append(v);
        return Vertex::offset(outline, D<double>(dx, dy), false, false);
    }
    bool setAngle(int degrees) override
    {
        angleSet = degrees;
        return true;
    }
    // The stand-in outline is the x axis: the distance is 10 times x.
    bool distanceAtPoint(double x, double, int* d) override
    {
        if (!hasOutline)
            return false;
        *d = static_cast<int>(std::lround(x * 10));
        return true;
    }
    bool closest(double x, double y, int* d) override { return distanceAtPoint(x, y, d); }

    bool refuseMoves = false;
    bool removed = false;
    int angleSet = -1;
    int midpointsAdded = 0;
};

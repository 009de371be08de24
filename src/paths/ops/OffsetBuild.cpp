// Building offset carvings.
#include "paths/ops/OffsetBuild.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace OffsetBuild {

// Makes the new vector outlines that offset results are drawn into, and reads existing outlines
// back as lists of points. New outlines take their cut settings from a source carving, and
// bezierOutline builds on that: it adds the vertices, updates them, writes the handles, closes the
// ring and writes the handles again. The second writing is what makes the given cubics win over
// handles worked out while closing.
Carving* newOutline(CarvingBoard* board, int face, const Carving* source)
{
    auto* c = new Carving(board, face, Carving::VectorOutline);
    if (const Cut* from = source ? source->currentCut : nullptr; from && c->currentCut) {
        if (from->bit)
            c->currentCut->setBit(from->bit);
        // A depth that Dim treats as equal to 0 is not copied, so the new cut keeps the depth it
        // was created with.
        if (!Dim(from->depth).isEqual(Dim(0)))
            c->currentCut->setDepth(from->depth);
    }
    return c;
}

Carving* newOutline(const Carving* source)
{
    return newOutline(source->board(), source->face(), source);
}

bool switchIs(const char* name, char value)
{
    // An unset variable gives false, and so does a longer value: "10" fails for '1' because its
    // second character is not the terminator.
    const char* v = std::getenv(name);
    return v && v[0] == value && v[1] == '\0';
}

QList<Vertex*> outlinePoints(const Carving* carving)
{
    QList<Vertex*> out;
    Vertex* start = carving->first(Vertex::OutlinePoint);
    // An open chain ends on null and a closed one on the first point again. The test follows the
    // step, so the first point is listed once; a carving without points gives an empty list.
    for (Vertex* v = start; v;) {
        out.append(v);
        v = v->next(Vertex::OutlinePoint);
        if (v == start)
            break;
    }
    return out;
}

bool isClosed(const Carving* carving)
{
    return carving->closed || carving->autoClose;
}

Carving* bezierOutline(CarvingBoard* board, int face, const Carving* source, const QList<QPointF>& chain,
                       bool smoothJoins)
{
    const int m = static_cast<int>(chain.size() / 4);
    if (m < 1)
        return nullptr;
    // Control point k of one cubic; with four points to a cubic, P(2, 1) is chain[9].
    auto P = [&chain](int cubic, int k) { return chain[cubic * 4 + k]; };

    Carving* c = newOutline(board, face, source);
    QList<Vertex*> made;
    for (int i = 0; i < m; ++i)
        made.append(c->addVertex(P(i, 0).x(), P(i, 0).y(), Vertex::OutlinePoint, Vertex::BezierForm,
                                 Vertex::PlainJoin, nullptr));
    c->updateVertices(false);

    auto setHandles = [&] {
        for (int i = 0; i < m; ++i) {
            Vertex* v = made[i];
            if (!v)
                continue;
            // The handle arriving at vertex i belongs to the cubic before it. With m = 4, vertex 0
            // takes it from cubic 3, the closing one.
            const int p = (i + m - 1) % m;
            v->autoHandles = false;
            // Handles are given as offsets from their vertex: a vertex at (10, 0) with its control
            // point at (12, 1) gets (2, 1).
            if (v->nextHandle)
                ConsPoint::moveToXY(v->nextHandle, P(i, 1).x() - P(i, 0).x(), P(i, 1).y() - P(i, 0).y(),
                                    SolveInteractive, nullptr);
            if (v->prevHandle)
                ConsPoint::moveToXY(v->prevHandle, P(p, 2).x() - P(i, 0).x(), P(p, 2).y() - P(i, 0).y(),
                                    SolveInteractive, nullptr);
        }
    };
    if (smoothJoins) {
        for (int i = 0; i < m; ++i) {
            const int p = (i + m - 1) % m;
            const QPointF u = P(i, 0) - P(p, 2);
            const QPointF w = P(i, 1) - P(i, 0);
            const double lu = std::hypot(u.x(), u.y()), lw = std::hypot(w.x(), w.y());
            // A cosine above 0.99 means the handles differ by less than about 8 degrees. Handles
            // shorter than 1e-6 have no usable direction and are tested first, which also keeps
            // the division away from zero.
            const bool smooth = lu > 1e-6 && lw > 1e-6 && (u.x() * w.x() + u.y() * w.y()) / (lu * lw) > 0.99;
            if (made[i])
                made[i]->_setIntersect(smooth ? Vertex::TangentJoin : Vertex::PlainJoin, true);
        }
    }
    setHandles();
    if (!c->setAutoClose(true))
        c->updateVertices(true);
    // Closing and the update may have re-derived handles; the fitted ones hold.
    setHandles();
    return c;
}

} // namespace OffsetBuild

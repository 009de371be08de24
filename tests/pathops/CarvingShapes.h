// Carvings for the outline operation tests on a test board: outlines of lines, circles of arcs
// or Beziers, ovals, and measures of the results (their polygon, area and distance from a
// source outline).
#pragma once

#include "carving/TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "paths/CarvingPolygon.h"
#include "paths/TypedOffset.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Builds carvings on a board and measures their outlines, so that a test can compare a result with
// its source. The circle and square builders all go through outline(), and the circles then change
// the vertex forms and update the carving again. The measures work on rings from polygonOf(),
// which flattens an outline to points; distanceRange() and allOnSide() test the points of the
// result against the ring of the source. The builders and keep() hand each carving to owned, so
// the pointers that tests hold are borrowed and last until TearDown().
class CarvingShapes : public ::testing::Test {
protected:
    Carving* outline(const std::vector<QPointF>& points, bool closed = true)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex goes straight into the list instead of through addVertex(), so its flag
            // is set by hand.
            v->inList = true;
        }
        c->autoClose = closed;
        c->updateVertices(false);
        return c;
    }
    Carving* square(double x, double y, double side, bool clockwise = false)
    {
        // The points run counter-clockwise with y up. Reversed, they also start at another corner:
        // square(100, 100, 100, true) begins at (100, 200) and ends at (100, 100).
        std::vector<QPointF> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        return outline(pts);
    }
    // A circle of n arc vertices, counter-clockwise unless clockwise.
    Carving* arcCircle(double cx, double cy, double r, int n = 4, bool clockwise = false)
    {
        std::vector<QPointF> pts;
        for (int i = 0; i < n; ++i) {
            // The sign turns the order of the points: with n = 4, the second point is (cx, cy +
            // r), or (cx, cy - r) when clockwise.
            const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        Carving* c = outline(pts);
        for (Vertex* v : c->vertices()) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            v->form = Vertex::ArcForm;
            v->setCenter(cx, cy, false, nullptr, true);
            // The direction of an arc is held in this flag, apart from the order of the points, so
            // a clockwise circle needs both.
            if (clockwise)
                v->flags |= Vertex::ArcReversed;
        }
        // outline() updated the vertices while they were still lines, so they need another update
        // after the change of form.
        c->updateVertices(false);
        return c;
    }
    // A circle of n Bezier vertices with circular handles, counter-clockwise unless clockwise.
    Carving* bezierCircle(double cx, double cy, double r, int n = 4, bool clockwise = false)
    {
        std::vector<QPointF> pts;
        const double step = (clockwise ? -1 : 1) * 2 * M_PI / n;
        for (int i = 0; i < n; ++i)
            pts.push_back({cx + r * std::cos(i * step), cy + r * std::sin(i * step)});
        Carving* c = outline(pts);
        // This handle length makes a cubic follow an arc of angle step closely: for n = 4 and r =
        // 40 it is 0.5523 * 40, about 22.09. Clockwise, step and so k are negative, which turns
        // the counter-clockwise tangent t round to the direction of travel.
        const double k = 4.0 / 3.0 * std::tan(step / 4) * r;
        int i = 0;
        for (Vertex* v : c->vertices()) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            // Counting only outline points keeps the angle in step with the one that placed the
            // vertex above.
            const double a = i++ * step;
            const QPointF t(-std::sin(a), std::cos(a));
            v->form = Vertex::BezierForm;
            v->autoHandles = false;
            // Handles are stored relative to their vertex, not as board positions; bezierRing()
            // adds the vertex back.
            v->nextHandle->x = t.x() * k;
            v->nextHandle->y = t.y() * k;
            v->prevHandle->x = -t.x() * k;
            v->prevHandle->y = -t.y() * k;
        }
        c->updateVertices(false);
        return c;
    }
    // An oval of the given half-axes: its centre point and four axis points.
    Carving* oval(double cx, double cy, double rx, double ry)
    {
        auto* c = new Carving(&board, 0, Carving::OvalOutline);
        owned.emplace_back(c);
        // Tests read the axis points by index, so this order matters: oval(200, 100, 10, 5) gives
        // (210, 100), (200, 105), (190, 100) and (200, 95) after the centre.
        c->addVertex(cx, cy, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(cx + rx, cy, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(cx, cy + ry, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(cx - rx, cy, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(cx, cy - ry, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->updateVertices(false);
        return c;
    }
    // Takes ownership and returns the same pointer; null passes through, so a test can still check
    // for it. A carving already in owned must not be given again, or it would be deleted twice.
    Carving* keep(Carving* c)
    {
        if (c)
            owned.emplace_back(c);
        return c;
    }
    static QList<Vertex*> outlineOf(Carving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }
    static QList<int> formsOf(Carving* c)
    {
        QList<int> out;
        for (Vertex* v : outlineOf(c))
            out.append(v->form);
        return out;
    }
    static Polygon::Ring polygonOf(Carving* c)
    {
        PointKeySet arcs;
        QList<CarvingBezier> beziers;
        BezierPointMap samples;
        return carvingToPolygon(c, arcs, beziers, samples);
    }
    static QList<QPointF> pointsOf(const Polygon::Ring& ring)
    {
        QList<QPointF> out;
        for (const Polygon::Point& p : ring)
            out.append(QPointF(p.x, p.y));
        return out;
    }
    // A closed outline of Bezier vertices sampled from its handles, 32 points a segment (the
    // polygon conversion wants three vertices or more).
    static Polygon::Ring bezierRing(Carving* c)
    {
        const QList<Vertex*> vs = outlineOf(c);
        Polygon::Ring out;
        for (qsizetype i = 0; i < vs.size(); ++i) {
            const Vertex* a = vs[i];
            // The index wraps, so the last vertex joins the first and closes the ring.
            const Vertex* b = vs[(i + 1) % vs.size()];
            const CarvingBezier bz{a->x(),
                                   a->y(),
                                   a->x() + a->nextHandle->x,
                                   a->y() + a->nextHandle->y,
                                   b->x() + b->prevHandle->x,
                                   b->y() + b->prevHandle->y,
                                   b->x(),
                                   b->y()};
            // Stops at t = 31/32, because the end of a segment is the first sample of the next;
            // two vertices give 64 points with none repeated.
            for (int k = 0; k < 32; ++k) {
                double x = 0, y = 0;
                bezierPoint(bz, k / 32.0, &x, &y);
                out.push_back({x, y});
            }
        }
        return out;
    }
    static double areaOf(Carving* c) { return Polygon::area(polygonOf(c)); }
    static double distanceToRing(const QPointF& q, const Polygon::Ring& ring)
    {
        double best = INFINITY;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Polygon::Point a = ring[i], b = ring[(i + 1) % ring.size()];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double len2 = ex * ex + ey * ey;
            // Projects the point on the edge, with t = 0 for an edge of no length to avoid
            // dividing by zero. The clamp keeps the foot on the edge: from (130, 40) to the edge
            // (0, 0)-(100, 0), t = 1.3 becomes 1 and the distance is 50.
            double t = len2 > 0 ? ((q.x() - a.x) * ex + (q.y() - a.y) * ey) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(q.x() - (a.x + t * ex), q.y() - (a.y + t * ey)));
        }
        return best;
    }
    // The least and the largest distance of the result's outline samples from the source's.
    static std::pair<double, double> distanceRange(Carving* result, Carving* source)
    {
        const Polygon::Ring from = polygonOf(source);
        // A result without points leaves these as they are, an infinite least and a zero largest
        // distance.
        double lo = INFINITY, hi = 0;
        for (const Polygon::Point& p : polygonOf(result)) {
            const double d = distanceToRing(QPointF(p.x, p.y), from);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        return {lo, hi};
    }
    static bool selfCrossing(Carving* c) { return polylineSelfIntersects(pointsOf(polygonOf(c)), true); }
    // Whether every sample of the result lies inside (inside true) or outside the source.
    static bool allOnSide(Carving* result, Carving* source, bool inside)
    {
        Polygon::Ring from = polygonOf(source);
        if (from.empty())
            from = bezierRing(source);
        // Whatever is not strictly Inside counts as outside, and a result without points passes,
        // so tests check the result by other means too.
        for (const Polygon::Point& p : polygonOf(result))
            if ((Polygon::pointInRing(p, from) == Polygon::Containment::Inside) != inside)
                return false;
        return true;
    }

    void TearDown() override { owned.clear(); }

    // Declared before owned, so it is destroyed after the carvings that point to it.
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

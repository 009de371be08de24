// The geometry of rounded and scalloped rectangles: closed figures of eight
// outline vertices (straight edges from L0, L2, L4, L6; corner arcs from L1,
// L3, L5, L7) and two construction vertices at opposite box corners. The
// solver does not know this shape; these functions lay it out exactly on a
// box, measure how far its corner radii disagree, and repair a bent figure.
#pragma once

#include <QList>

class Carving;
class Undo;
class Vertex;

// A local frame: origin o and the unit axes a1, a2.
struct RrFrame {
    double ox = 0, oy = 0;
    double a1x = 1, a1y = 0;
    double a2x = 0, a2y = 1;

    double u(double x, double y) const { return (x - ox) * a1x + (y - oy) * a1y; }
    double v(double x, double y) const { return (x - ox) * a2x + (y - oy) * a2y; }
    double x(double u, double v) const { return ox + u * a1x + v * a2x; }
    double y(double u, double v) const { return oy + u * a1y + v * a2y; }
};

// The frame of a figure from its construction and outline lists (2 and 8 long).
RrFrame rrFrame(const QList<Vertex*>& construction, const QList<Vertex*>& outline);
// Lays the eight outline vertices and the four arc centres out on the box.
void rrLayout(const QList<Vertex*>& outline, const RrFrame& frame, bool scalloped, Undo* undo, double umin,
              double vmin, double umax, double vmax, double r);
// How far the corner radii disagree, in board units; logs a new disagreement
// (and the return to agreement) when a label is given.
double rrRadiiDisagreement(Carving* carving, const char* label);
// Lays the figure out again on the box of its handles with the captured
// radius (or the default when none was captured), within the box.
bool rrRefit(Carving* carving, double capturedRadius, double defaultRadius);
// Whether the carving is closed with 8 outline and 2 construction vertices.
bool isRoundedRect(const Carving* carving);

// Sine and spiral segments: their amplitude (or pitch) and wavelength changed
// through the solver, and the conversion between a board point and the
// curve's phase angle.
#include "constraints/ConsMath.h"
#include "constraints/ConsValue.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"
#include "geometry/legacy/SpaceFunctions.h"

#include <cmath>
#include <limits>

namespace {

constexpr double TwoPi = 2 * Cons::Pi;

// The variable's value, or 1 where a zero would make the curve degenerate.
double valueOrOne(const ConsValue* v)
{
    const double d = v ? v->value : 0.0;
    return Cons::dimZero(d) ? 1.0 : d;
}

// The extent of a raster path named by which (1 largest y, 2 smallest y, 3
// largest x, 4 smallest x).
bool extentOf(Path* path, Vertex::MoveWhich which, double* out)
{
    if (!path || path->isEmpty())
        return false;
    switch (which) {
    case Vertex::KeepMaxY: *out = path->maxY(); return true;
    case Vertex::KeepMinY: *out = path->minY(); return true;
    case Vertex::KeepMaxX: *out = path->maxX(); return true;
    case Vertex::KeepMinX: *out = path->minX(); return true;
    default: return false;
    }
}

} // namespace

double Vertex::amplitude() const
{
    const Vertex* m = masterVertex();
    return valueOrOne(m ? m->amplitudeVar : nullptr);
}

double Vertex::wavelength() const
{
    const Vertex* m = masterVertex();
    return valueOrOne(m ? m->wavelengthVar : nullptr);
}

bool Vertex::setCurveParms(double a, double w)
{
    Vertex* m = masterVertex();
    if (!m)
        return false;
    if (m != this)
        return m->setCurveParms(a, w);
    const bool setA = !Cons::dimZero(a);
    const bool setW = !Cons::dimZero(w);
    if (setA && (!(form == SineForm || form == SpiralForm) || a < 0 || !amplitudeVar))
        return false;
    if (setW && (form != SineForm || w < 0 || !wavelengthVar))
        return false;
    if (!setA && !setW)
        return true;

    Solver solver;
    if (setA)
        solver.addVar(amplitudeVar);
    if (setW)
        solver.addVar(wavelengthVar);
    solver.reset();
    if (setA)
        solver.set(amplitudeVar, a);
    if (setW)
        solver.set(wavelengthVar, w);
    const bool ok = solver.solve(SolveInteractive);
    solver.finish(ok, history());
    if (ok && carving) {
        carving->setDirty();
        for (const VertexCarving::Sibling& s : carving->siblings())
            if (s.carving)
                s.carving->setDirty();
    }
    return ok;
}

bool Vertex::setCurveParms(double a, double w, MoveWhich which)
{
    Undo* h = history();
    EditCheckPoint cp(h);
    auto fail = [&] { return cp.rollBack(); };
    if (which == KeepNothing || which == KeepNone)
        return setCurveParms(a, w) ? true : fail();
    if (which < KeepNothing || which > KeepNone)
        return fail();
    if (!nextLink || !(form == SineForm || form == SpiralForm))
        return fail();

    double before = 0.0;
    if (!extentOf(path(), which, &before))
        return fail();
    Vertex* n = nextLink;
    const double t0 = pos2Theta(x(), y());
    const double t1 = pos2Theta(n->x(), n->y());
    if (!setCurveParms(a, w))
        return fail();

    // Each end keeps its phase on the new curve.
    auto place = [&](Vertex* v, double theta) {
        double tx = 0.0;
        double ty = 0.0;
        theta2Pos(theta, &tx, &ty);
        const double dx = tx - v->x();
        const double dy = ty - v->y();
        const D<double> got = v->ConsPoint::move(D<double>(dx, dy), SolveThorough, h);
        return Cons::dimEqual(got.dx, dx) && Cons::dimEqual(got.dy, dy);
    };
    if (!place(this, t0) || !place(n, t1))
        return fail();

    // The carving rebuilt the segment's path; shift the segment back so the
    // chosen side of its extent stays where it was.
    if (carving)
        carving->updateCarving(0);
    double after = 0.0;
    if (!extentOf(path(), which, &after))
        return fail();
    const int oldSide = TykMath::roundHalfAway(before);
    const int newSide = TykMath::roundHalfAway(after);
    if (oldSide == newSide)
        return true;
    const double shift = oldSide - newSide;
    QList<Vertex*> group{this};
    if (midpoint)
        group.append(midpoint);
    group.append(n);
    const bool alongY = which == KeepMaxY || which == KeepMinY;
    offset(group, D<double>(alongY ? 0.0 : shift, alongY ? shift : 0.0), false, false);
    return true;
}

bool Vertex::setAmplitude(double a, MoveWhich which)
{
    return setCurveParms(a, 0, which);
}

bool Vertex::setWavelength(double w, MoveWhich which)
{
    return setCurveParms(0, w, which);
}

double Vertex::pos2Theta(double px, double py) const
{
    const Vertex* o = midpoint;
    if (!o || !(form == SineForm || form == SpiralForm))
        return 0.0;
    const bool hf = carving && carving->hFlip();
    const bool vf = carving && carving->vFlip();
    const double dx = hf ? o->x() - px : px - o->x();
    if (form == SineForm)
        return dx * TwoPi / wavelength();
    const double dy = vf ? o->y() - py : py - o->y();
    const double k = amplitude() / TwoPi;
    const double phi = calcAngle(0, 0, dx, dy);
    double t;
    if (!Cons::dimZero(dx))
        t = dx / (k * std::cos(phi));
    else if (!Cons::dimZero(dy))
        t = dy / (-k * std::sin(phi));
    else
        return phi;
    // Whole turns before this one. A pitch a damaged record made too fine (or
    // not a number) gives no count an int holds: read as before the first
    // turn, as a count below zero is.
    const double turns = (t - phi) / TwoPi;
    if (!(turns > -0.5 && turns < double(std::numeric_limits<int>::max()) - 1))
        return 0.0;
    return TykMath::roundHalfAway(turns) * TwoPi + phi;
}

void Vertex::theta2Pos(double theta, double* px, double* py) const
{
    double dx = 0.0;
    double dy = 0.0;
    if (form == SineForm) {
        dx = wavelength() * theta / TwoPi;
        dy = -amplitude() * std::sin(theta);
    } else if (form == SpiralForm) {
        const double r = amplitude() * theta / TwoPi;
        dx = r * std::cos(theta);
        dy = -r * std::sin(theta);
    }
    // Without an origin (or for another form) the vertex stands in for it.
    const Vertex* o = (form == SineForm || form == SpiralForm) && midpoint ? midpoint : this;
    if (carving && carving->hFlip())
        dx = -dx;
    if (carving && carving->vFlip())
        dy = -dy;
    if (px)
        *px = o->x() + dx;
    if (py)
        *py = o->y() + dy;
}

double Vertex::endAngle(const Vertex* v, double* fullWidth) const
{
    const double here = pos2Theta(x(), y());
    const double there = nextLink ? pos2Theta(nextLink->x(), nextLink->y()) : 0.0;
    double a = v == this ? here : there;
    const double b = v == this ? there : here;
    if (form == SpiralForm) {
        a = a < b ? a - Cons::Pi / 2 : a + Cons::Pi / 2;
    } else if (form == SineForm) {
        const double d = std::cos(a) * Cons::Pi / 2;
        a = a < b ? Cons::Pi + d : d;
    }
    if ((form == SineForm || form == SpiralForm) && fullWidth)
        *fullWidth = 2 * amplitude();
    if (carving && carving->hFlip())
        a = Cons::Pi - a;
    if (carving && carving->vFlip())
        a = -a;
    return a;
}

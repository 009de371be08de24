// The small operations: a drilled hole (widened in a spiral when larger than
// the bit), a keyhole slot and a profile routed round the whole board.
#include "compiler/Piece.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "compiler/PieceLimits.h"
#include "geometry/Rounding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

using PieceLimits::AirVelocity;
using PieceLimits::ApproachHeight;
using PieceLimits::MaxOvercut;
using PieceLimits::RotaryCircumference;
using PieceLimits::TravelHeight;

constexpr double Pi = 3.14159265358979323846;
// More pecks or passes than this is a broken element or bit, not a cut.
constexpr double MaxSteps = 10000;

} // namespace

// Works in inches: element and board sizes are divided by the board's units per inch. Each peck
// starts at the hole's centre, drops to its depth, spirals outward if the hole is wider than the
// bit, and returns to the centre. A depth of zero or less lists no points, yet the operation is
// still added.
void Piece::generateDrill(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateDrill");
    if (!element || element->kind != CutElement::Drill)
        return;
    auto* e = static_cast<DrillElement*>(element);
    qDebug("generating CutHole");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    // The x extent grows before the checks below, so it also counts a hole that then turns out to
    // be uncuttable.
    updateMinMaxUPI(TykMath::roundHalfAway(e->x - e->diameter / 2), TykMath::roundHalfAway(e->x + e->diameter / 2));
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    // A null board gives zero here and leaves at the next check, so later uses of board need no
    // test of their own.
    const double u = board ? board->unitsPerInch() : 0;
    if (!bit || !(u > 0)) {
        _cannotCut(bit, QStringLiteral("cannot drill this hole"), error);
        return;
    }
    bit->init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    const double r = bit->width() / 2.0;
    // With no depth set, the hole goes through the board and past it by the bit's radius, capped
    // at MaxOvercut. A 0.75 board and a radius of 0.125 under the cap give 0.875.
    const double D = e->depth != 0 ? e->depth / u : std::min(r, MaxOvercut) + board->faceDepthUnits(0) / u;
    // Without a peck depth the whole hole is one peck.
    const double P = e->passDepth != 0 ? e->passDepth / u : D;
    const double R = e->diameter / 2 / u;
    const double x0 = e->x / u, y0 = e->y / u;
    // On a rotary board x is stretched so that the face width spans the full circumference; a face
    // half as wide as that doubles every x. y is never scaled.
    const double t = board->rotary && board->faceWidthUnits(0) > 0 ? RotaryCircumference / (board->faceWidthUnits(0) / u)
                                                                    : 1.0;
    // How far the bit's centre may stray from the hole's centre. Zero means the bit fills the hole
    // and no spiral is cut.
    const double o = std::max(0.0, R - r);
    if (!(r > 0) || !std::isfinite(D) || (D > 0 && !(P > 0)) || (D > 0 && D / P > MaxSteps)) {
        _cannotCut(bit, QStringLiteral("cannot drill this hole (width %1 in, peck %2 in)").arg(2 * r).arg(P), error);
        return;
    }
    // The spiral's radius grows by r per turn, so it reaches o after o / r turns; the extra turn
    // then circles at o to finish the wall. With R 0.25 and r 0.125 that is two turns.
    const double A = 2 * Pi * o / r + 2 * Pi;

    QList<VelPoint> list;
    double c = 0;
    while (D > c) {
        bit->setRelativeOrigin(true, float(c));
        const double vc = bit->velocity(float(c));
        list.append({x0 * t, y0, c, vc, -1});
        list.append({x0 * t, y0, c, vc, -1});
        // The last peck is cut short at D: depth 0.8 with pecks of 0.25 stops at 0.25, 0.5, 0.75
        // and 0.8.
        const double E = std::min(D, c + P);
        const double vE = bit->velocity(float(E));
        if (o > 0) {
            double a = 0, F = r;
            for (;;) {
                // F is the largest radius this turn can reach, so points lie at most about one
                // board unit apart along the arc.
                const int n = std::max(1, int(2 * F * Pi * u));
                const double da = 2 * Pi / n;
                for (int k = 0; k < n; ++k) {
                    a += da;
                    if (a >= A)
                        break;
                    const double s = std::min(o, r * a / (2 * Pi));
                    list.append({(x0 - s * std::cos(a)) * t, y0 + s * std::sin(a), E, vE, -1});
                }
                if (a >= A)
                    break;
                F += r;
            }
        }
        list.append({x0 * t, y0, E, vE, -1});
        list.append({x0 * t, y0, E, vE, -1});
        c = E;
    }
    lastPoints = list;
    const QByteArray block = _writePoints(list, false, false, false, 0, 0);
    e->points = _reducePoints(block, 1, 4, 3, 0.0);
    e->pointBytes = int(e->points.size());
    _addGCodeOp(GCODE_DRILL, chainBegin, chainEnd, false, false, false, e->points, error);
}

// Cuts one slot at full depth, out and back. The bit rises only where it entered, because the wide
// head of a keyhole bit cannot lift out through the narrower slot.
void Piece::generateKeyhole(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateKeyhole");
    if (!element || element->kind != CutElement::Keyhole)
        return;
    auto* e = static_cast<KeyholeElement*>(element);
    qDebug("generating CutKeyhole");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    if (!bit || upi <= 0) {
        _cannotCut(bit, QStringLiteral("cannot cut this keyhole"), error);
        return;
    }
    bit->init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    const CutPoint s = e->startPoint(), f = e->endPoint();
    const double sx = double(s.x) / upi, sy = double(s.y) / upi;
    const double ex = double(f.x) / upi, ey = double(f.y) / upi;
    const double d = double(e->depth) / upi;
    qDebug("depth = %f, start:(%f, %f), end(%f, %f)", d, sx, sy, ex, ey);
    const double v = bit->velocity(float(d));
    const VelPoint path[] = {{sx, sy, TravelHeight, AirVelocity, -1},
                             {sx, sy, ApproachHeight, AirVelocity, -1},
                             {sx, sy, d, bit->description.plungeVel, -1},
                             {ex, ey, d, v, -1},
                             {sx, sy, d, v, -1},
                             {sx, sy, TravelHeight, AirVelocity, -1}};
    QList<VelPoint> list;
    for (const VelPoint& p : path) {
        list.append(p);
        list.append(p);
    }
    _writeFirstFormatOp(list, GCODE_KEYHOLE, chainBegin, chainEnd, e->points, error);
}

// Runs the bit round the board's rectangle once per pass, each pass deeper, starting and ending at
// the same corner so the next plunge needs no travel.
void Piece::generateEdgeRout(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateEdgeRout");
    if (!element || element->kind != CutElement::EdgeRout)
        return;
    auto* e = static_cast<EdgeroutElement*>(element);
    qDebug("generating CutEdgeRout");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    if (!bit || upi <= 0 || !board) {
        _cannotCut(bit, QStringLiteral("cannot rout this edge"), error);
        return;
    }
    const Bit::Description& bd = bit->description;
    bit->init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    const double P = e->passDepth != 0 ? double(e->passDepth) / upi : double(bd.maxPass);
    if (!(P > 0) || !std::isfinite(P)) {
        _cannotCut(bit, QStringLiteral("has no depth per pass (maximum pass %1 in)").arg(bd.maxPass), error);
        return;
    }
    const double c = e->clean ? double(bd.cleanDepth) : 0.0;
    // The cut never goes deeper than the board is thick.
    const double D = std::min(board->faceDepthUnits(0), e->depth) / double(upi);
    // Positive values put the path outside the board: a fillet depth of 0.25 less an inset of 0.1
    // runs it 0.15 beyond each edge.
    const double off = bit->filletDepth() - double(e->inset) / upi;
    const double W = double(board->faceWidthUnits(0)) / upi;
    const double L = double(board->faceHeightUnits(0)) / upi;
    // A depth within the clean depth is one pass straight to D; so is a
    // clean pass alone.
    if (std::ceil((D - c) / P) > MaxSteps) {
        _cannotCut(bit, QStringLiteral("would need %1 passes for this edge").arg(std::ceil((D - c) / P)), error);
        return;
    }
    // D 0.75, clean depth 0.05 and P 0.25 give 0.7 / 0.25 = 2.8, so three equal passes down to
    // 0.7, then the clean pass to 0.75.
    const int cutting = int(std::max(0.0, std::ceil((D - c) / P)));
    int passes = cutting + (e->clean ? 1 : 0);
    // Without this, the clean flag alone would leave one pass on an edge with no depth.
    if (D <= 0)
        passes = 0;
    qDebug("passes = %d, passDepth = %f, doClean = %d, cleanDepth = %f, offset = %f", passes, P, int(e->clean),
           double(bd.cleanDepth), off);

    QList<VelPoint> list;
    auto twice = [&](const VelPoint& p) {
        list.append(p);
        list.append(p);
    };
    twice({-off, -off, TravelHeight, AirVelocity, -1});
    if (passes > 0) {
        const double step = cutting > 0 ? (D - c) / cutting : D;
        double z = 0;
        for (int p = 0; p < passes; ++p) {
            z = std::min(D, z + step);
            const double v = bit->velocity(float(z));
            twice({-off, -off, z, bd.plungeVel, -1});
            twice({W + off, -off, z, v, -1});
            twice({W + off, L + off, z, v, -1});
            twice({-off, L + off, z, v, -1});
            twice({-off, -off, z, v, -1});
        }
    }
    twice({-off, -off, TravelHeight, AirVelocity, -1});
    // The operation is marked as both start and end of a chain whatever the caller passed; the
    // arguments only reach _takeBitEntries.
    _writeFirstFormatOp(list, GCODE_EDGEROUT, true, true, e->points, error);
}

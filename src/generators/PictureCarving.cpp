// The picture-carving plaque: profile cross-sections, plaque geometry and the
// builder of its board.
#include "generators/PictureCarving.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Vertex.h"
#include "core/TykPtr.h"
#include "generators/EdgeProfileMaker.h"
#include "generators/Lithophane.h"
#include "patterns/Surface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// Turns the plaque's settings into a board with its edge profiles and optional cut-out. The size
// functions work in inches from one Spec and build on each other: the outer profile takes its
// share of the border first, and the inner profile and relief margin follow from what is left.
// buildBoard converts to board units, draws each outline with makeShapeCarving and passes the two
// profiles through applyEdgeProfile, which sets their cut depth. The cut-out comes last because it
// is applied through the board's selection, which is emptied before and after. profileDrop stands
// apart as pure arithmetic on fractions.
double root(double v)
{
    // Rounding can leave an arc's 1 - x * x a hair below zero at its end; the clamp gives 0 there
    // instead of NaN.
    return std::sqrt(std::max(v, 0.0));
}

int toUnits(double inches, double upi)
{
    // Adding a half before truncating rounds to the nearest unit for lengths of zero or more;
    // 0.125 inch at 100 units per inch is 12.5 and becomes 13.
    return static_cast<int>(inches * upi + 0.5);
}

// The compound profiles with a real aspect: two quarter circles of radius r
// widths joined by a flat at height r, then a straight step to a - r.
double compoundDrop(bool coveFirst, double u, double a)
{
    // Working in profile widths, r stays below 0.5 so the two arcs never overlap across the width,
    // and at most 0.45 a so a step remains between them. For a = 0.5, r is 0.225: the flat lies at
    // drop 0.225 / 0.5 = 0.45, and the second arc starts at 0.275 / 0.5 = 0.55 and ends at 1.
    const double r = std::max(0.000001, std::min(0.45 * a, 0.425));
    double h;
    if (u < r) {
        h = coveFirst ? r * root(1 - (1 - u / r) * (1 - u / r)) : r * (1 - root(1 - (u / r) * (u / r)));
    } else if (u < 1 - r) {
        h = r;
    } else {
        const double s = std::min(1.0, (u - (1 - r)) / r);
        h = coveFirst ? (a - r) + r * (1 - root(1 - s * s)) : (a - r) + r * root(1 - (1 - s) * (1 - s));
    }
    return std::clamp(h / a, 0.0, 1.0);
}

// Recurses into groups, since deselecting a group node here is not relied on to reach its
// children.
void deselectAll(const QList<CarvingNode*>& nodes)
{
    for (CarvingNode* n : nodes) {
        n->setSelected(false, false);
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            deselectAll(g->children);
    }
}

bool activate(Constraint* c)
{
    return c->activate(SolveThorough, nullptr);
}

} // namespace

double PictureCarving::profileDrop(Profile profile, double t, double aspect)
{
    // The clamp keeps the arc formulas within their domain. Halfway across, a cove has already
    // dropped 0.866 while a bead has dropped only 0.134.
    const double u = std::clamp(t, 0.0, 1.0);
    switch (profile) {
    case Cove: return root(1 - (1 - u) * (1 - u));
    case Bead: return 1 - root(1 - u * u);
    case Ogee:
        return u < 0.5 ? 0.5 * root(1 - (1 - 2 * u) * (1 - 2 * u))
                       : 0.5 + 0.5 * (1 - root(1 - (2 * u - 1) * (2 * u - 1)));
    case CoveAndBead:
        // Without a positive aspect the arcs cannot be true circles, so fixed proportions apply:
        // an arc down to 0.35, a flat up to the middle, then a jump to 0.45 from which the second
        // arc reaches 1.
        if (aspect > 0)
            return compoundDrop(true, u, aspect);
        if (u < 0.35)
            return 0.35 * root(1 - (1 - u / 0.35) * (1 - u / 0.35));
        if (u < 0.5)
            return 0.35;
        return 0.45 + 0.55 * (1 - root(1 - (2 * u - 1) * (2 * u - 1)));
    case BeadAndCove:
        if (aspect > 0)
            return compoundDrop(false, u, aspect);
        if (u < 0.35)
            return 0.35 * (1 - root(1 - (u / 0.35) * (u / 0.35)));
        if (u < 0.5)
            return 0.35;
        return 0.45 + 0.55 * root(1 - (2 - 2 * u) * (2 - 2 * u));
    case InsetBead:
        // A straight ramp reaches full depth at 0.12; the bead then rises to a drop of 0.1 at u =
        // 0.56 and falls back to 1 at the line.
        if (u < 0.12)
            return u / 0.12;
        return 1 - 0.9 * root(1 - ((u - 0.56) / 0.44) * ((u - 0.56) / 0.44));
    case RomanOgee:
        return u < 0.5 ? 0.5 * (1 - root(1 - (2 * u) * (2 * u)))
                       : 0.5 + 0.5 * root(1 - (2 - 2 * u) * (2 - 2 * u));
    case Bevel:
    default: return u;
    }
}

QString PictureCarving::profileName(Profile profile)
{
    // Indexed by the enum's value, so the order must match Profile and not the menu order of
    // allProfiles.
    static const char* const names[] = {"Bevel",       "Cove",        "Bead",       "Ogee",
                                        "Cove & Bead", "Bead & Cove", "Inset Bead", "Roman Ogee"};
    const int i = static_cast<int>(profile);
    if (i < 0 || i > 7)
        return QString();
    return QCoreApplication::translate("QObject", names[i]);
}

QList<PictureCarving::Profile> PictureCarving::allProfiles()
{
    // InsetBead is not offered, though profileDrop and profileName handle it. RomanOgee follows
    // Ogee, so a position in this list is not the enum value.
    return {Bevel, Cove, Bead, Ogee, RomanOgee, CoveAndBead, BeadAndCove};
}

PictureCarving::Shape PictureCarving::outerShape(const Spec& spec)
{
    return spec.outerFollowsInner ? spec.innerShape : Rectangle;
}

double PictureCarving::supportIn(const Spec& spec)
{
    // A strip on every side, present if either option is on: an 8 x 10 plaque then needs an 8.5 x
    // 10.5 board.
    return spec.outerEdge || spec.cutOut ? 0.25 : 0;
}

double PictureCarving::boardWidthIn(const Spec& spec)
{
    return spec.widthIn + 2 * supportIn(spec);
}

double PictureCarving::boardHeightIn(const Spec& spec)
{
    return spec.heightIn + 2 * supportIn(spec);
}

double PictureCarving::outerProfileDepthIn(const Spec& spec)
{
    return 0.75 * spec.thicknessIn;
}

double PictureCarving::outerProfileWidthIn(const Spec& spec)
{
    // Capped at half the border so the inner profile keeps room. With 0.75 stock and a 1 inch
    // border, min(0.5625, 0.5) gives 0.5.
    return spec.outerEdge ? std::min(0.75 * spec.thicknessIn, 0.5 * spec.borderIn) : 0;
}

double PictureCarving::innerProfileWidthIn(const Spec& spec)
{
    // With an outer edge the inner profile may use only what that edge leaves, so the two widths
    // never add up to more than the border.
    const double b = spec.outerEdge ? spec.borderIn - outerProfileWidthIn(spec) : 0.8 * spec.borderIn;
    return std::min(0.375, b);
}

double PictureCarving::reliefMarginIn(const Spec& spec)
{
    return 0.75 * innerProfileWidthIn(spec);
}

QRectF PictureCarving::pictureRectIn(const Spec& spec)
{
    // The support strip shifts the picture on the board but does not change its size. A border of
    // half the plaque or more gives an empty rectangle, never a negative one.
    const double at = spec.borderIn + supportIn(spec);
    return QRectF(at, at, std::max(0.0, spec.widthIn - 2 * spec.borderIn),
                  std::max(0.0, spec.heightIn - 2 * spec.borderIn));
}

Carving* PictureCarving::makeShapeCarving(Board* board, Shape shape, double x0, double y0, double rx,
                                          double ry)
{
    auto* c = new Carving(board, Board::Face0, Carving::VectorOutline);
    if (shape == Rectangle) {
        const QPointF corners[] = {
            {x0 - rx, y0 - ry}, {x0 - rx, y0 + ry}, {x0 + rx, y0 + ry}, {x0 + rx, y0 - ry}};
        for (const QPointF& p : corners)
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->updateVertices(false);
        c->setAutoClose(true);
        c->updateVertices(true);
        c->iconImage = QImage(QStringLiteral(":/Rectangle Tool"));
    } else {
        // The oval is snapped to whole board units, with radii of at least 1 so that it cannot
        // collapse to a point; the rectangle keeps its fractional corners.
        const double cx = std::round(x0);
        const double cy = std::round(y0);
        const double a = std::max(1.0, std::round(rx));
        const double b = std::max(1.0, std::round(ry));
        const double ha = std::round(a * Vertex::Kappa);
        const double hb = std::round(b * Vertex::Kappa);
        Vertex* centre =
            c->addVertex(cx, cy, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // The fifth point repeats the first, so the four curves close on themselves; the first has
        // only an outgoing handle and the last only an incoming one.
        const double px[5] = {cx + a, cx, cx - a, cx, cx + a};
        const double py[5] = {cy, cy + b, cy, cy - b, cy};
        Vertex* q[5];
        for (int i = 0; i < 5; ++i)
            q[i] = c->addVertex(px[i], py[i], Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin,
                                nullptr);
        c->updateVertices(false);
        if (centre && q[0] && q[1] && q[2] && q[3] && q[4]) {
            // Handles are given as offsets from their vertex.
            const auto out = [](Vertex* v, double x, double y) {
                v->setNextBezierControlPoint(v->x() + x, v->y() + y, nullptr);
            };
            const auto in = [](Vertex* v, double x, double y) {
                v->setPrevBezierControlPoint(v->x() + x, v->y() + y, nullptr);
            };
            out(q[0], 0, hb);
            in(q[1], ha, 0);
            out(q[1], -ha, 0);
            in(q[2], 0, hb);
            out(q[2], 0, -hb);
            in(q[3], -ha, 0);
            out(q[3], ha, 0);
            in(q[4], 0, -hb);
            c->updateVertices(true);
            centre->setSticky(true, nullptr);
            // These constraints tie the centre to the midpoint of both axes and hold the first and
            // last points together, so a later edit does not open the oval or lose its centre.
            activate(new MidpointCons(centre, q[2], q[0], nullptr));
            activate(new MidpointCons(centre, q[3], q[1], nullptr));
            activate(new DistanceCons(q[0], q[4], ConsValue::zero(), 0, nullptr));
            q[4]->allowMotion(false, false, true);
        }
        c->iconImage = QImage(QStringLiteral(":/Oval Tool"));
    }
    c->closed = true;
    c->updateCarving(0);
    return c;
}

void PictureCarving::applyEdgeProfile(Carving* carving, Surface* surface, double upi, double depthIn)
{
    // The carving takes its own reference; a surface it refuses goes with
    // the local one.
    TykPtr<Surface> held(surface);
    if (carving->setRegion(true)) {
        // A null surface still gets the depth, as a plain region; if a given surface is refused,
        // the cut depth is left as it was.
        if (!surface || carving->setSurface(held))
            carving->currentCut->setDepth(upi * depthIn);
    }
    carving->setOptLevel(100);
    carving->updateCarving(0);
}

Board* PictureCarving::buildBoard(const Spec& spec)
{
    const double wb = boardWidthIn(spec);
    const double hb = boardHeightIn(spec);
    const double S = supportIn(spec);
    const int upi = Lithophane::upmFor(spec.machine, false, wb, hb);
    auto* board = new Board(upi, toUnits(wb, upi), toUnits(hb, upi), toUnits(spec.thicknessIn, upi),
                            Board::Inches, QString(), false, false, false, false);
    if (!spec.machine.isEmpty())
        board->machineTarget = spec.machine;
    // The plaque's centre, support included; both profiles share it and so stay concentric.
    const double x0 = (spec.widthIn / 2 + S) * upi;
    const double y0 = (spec.heightIn / 2 + S) * upi;

    EdgeProfileMaker* maker = EdgeProfileMaker::instance();
    // Static, so the message appears once per run and not for every profile or board.
    static bool toldPlain = false;
    const auto surface = [&](Profile p, EdgeProfileMaker::SideEnum side, double depth, double width,
                             double clear) -> Surface* {
        if (maker)
            return maker->makeEdgeProfile(p, side, depth, width, clear, 0);
        if (!toldPlain) {
            toldPlain = true;
            qDebug() << "Picture carving: no edge-profile maker installed; the profiles are plain regions";
        }
        return nullptr;
    };

    if (spec.outerEdge) {
        Carving* outer = makeShapeCarving(board, outerShape(spec), x0, y0, spec.widthIn / 2 * upi,
                                          spec.heightIn / 2 * upi);
        applyEdgeProfile(outer,
                         surface(spec.outerProfile, EdgeProfileMaker::InsideTheLine,
                                 outerProfileDepthIn(spec), outerProfileWidthIn(spec), 0.125),
                         upi, outerProfileDepthIn(spec));
        outer->setName(QCoreApplication::translate("QObject", "Outer Profile"));
        // The same 0.125 inch that was passed to the maker as clearance; change the two together.
        outer->setFeather(toUnits(0.125, upi));
    }
    const double irx = spec.widthIn / 2 - spec.borderIn;
    const double iry = spec.heightIn / 2 - spec.borderIn;
    // A border that reaches the middle leaves no opening: an 8 inch width with a 4 inch border
    // gives irx = 0, and the inner profile is left out.
    if (irx > 0 && iry > 0) {
        Carving* inner = makeShapeCarving(board, spec.innerShape, x0, y0, irx * upi, iry * upi);
        applyEdgeProfile(inner,
                         surface(spec.innerProfile, EdgeProfileMaker::OutsideTheLine, spec.carveDepthIn,
                                 innerProfileWidthIn(spec), 0),
                         upi, spec.carveDepthIn);
        inner->setName(QCoreApplication::translate("QObject", "Inner Profile"));
    }
    if (spec.cutOut) {
        // The literal 0.25 equals supportIn here because cutOut is set; if that strip changes,
        // this centre must follow or the cut drifts off the outer profile.
        Carving* cut = makeShapeCarving(board, outerShape(spec), (spec.widthIn / 2 + 0.25) * upi,
                                        (spec.heightIn / 2 + 0.25) * upi, spec.widthIn / 2 * upi,
                                        spec.heightIn / 2 * upi);
        // setCarvingInfo is given the board and no carving, so the cut-out must be the sole
        // selected node or the profiles could be changed with it.
        for (int face = 0; face < Board::FaceCount; ++face)
            deselectAll(board->rootList(face));
        cut->setName(QStringLiteral("Cutout"));
        cut->setSelected(true, false);
        CarvingInfo on;
        on.cutOut.set = on.cutOut.value = true;
        BoardCarving::setCarvingInfo(board, &on);
        // Flipped only once the cut-out has really taken effect on the carving, while it is still
        // selected.
        if (cut->cutOut) {
            // A new carving cuts on its inner side; the plaque is cut around
            // its outside.
            CarvingInfo flip;
            flip.cutFlip.set = true;
            BoardCarving::setCarvingInfo(board, &flip);
        }
        cut->setSelected(false, false);
    }
    return board;
}

// The constraints that hold a figure's shape, shown on the board view:
// attachments as dimension spans with arrows and value labels, the nearest
// board reference of each selected figure, the equal-reference marker and
// the chevrons around the point under the pointer.
#include "views/BoardWin.h"

#include "views/BoardTool.h"
#include "views/BoardWinUtil.h"
#include "views/GLFont.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "geometry/Rounding.h"

#include <QFontMetrics>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

// The vertex a constraint point stands for: itself, or the vertex that owns
// an arc centre; null for any other point.
Vertex* vertexOf(ConsPoint* p)
{
    if (!p || !p->className)
        return nullptr;
    // The className string decides which static_cast is valid, so it has to match the object's
    // real type. An arc centre resolves to its owner, which lets a constraint on the centre count
    // for the figure that has the arc.
    if (std::strcmp(p->className, "Vertex") == 0)
        return static_cast<Vertex*>(p);
    if (std::strcmp(p->className, "CenterPt") == 0)
        return static_cast<Vertex::CenterPt*>(p)->owner;
    return nullptr;
}

// Null when the point is no vertex or arc centre, when its vertex has no carving, or when the
// carving lies on something other than a Board.
Board* boardOf(ConsPoint* p)
{
    Vertex* v = vertexOf(p);
    return v && v->carving ? dynamic_cast<Board*>(v->carving->board()) : nullptr;
}

// Falls back to 1 for a null board or a scale that is not positive, so callers can divide by the
// result without a check.
double upmOf(const Board* board) { return board && board->upm > 0 ? board->upm : 1.0; }

// Values that Dim counts as equal are not smaller, so rounding noise cannot displace a candidate
// found earlier.
bool smaller(double a, double b) { return a < b && !Dim(a).isEqual(b); }

} // namespace

// True for an active distance constraint whose value is read-only or named, and which ties a
// read-only point to another point or joins vertices of two different carvings. A distance within
// one figure fails unless one of its points is read-only.
bool BoardWin::isVertexAttachment(Constraint* c)
{
    // Members 0 and 1 are read as the points and member 2 as the value, so a count below 3 is
    // turned away before any of them is touched.
    if (!c || !c->isActive() || c->kind != Constraint::Distance || c->count < 3)
        return false;
    ConsValue* value = c->value(2);
    if (!value || !(value->isReadOnly() || !value->name.isEmpty()))
        return false;
    ConsPoint* a = c->point(0);
    ConsPoint* b = c->point(1);
    if (!a || !b)
        return false;
    if (a->isReadOnly() || b->isReadOnly())
        return true;
    Vertex* va = vertexOf(a);
    Vertex* vb = vertexOf(b);
    return va && vb && va->carving != vb->carving;
}

// Clears *xFree or *yFree for each axis an attachment holds and never sets them. The caller starts
// both at true and passes the same pair for several points to gather the result. Either pointer
// may be null.
void BoardWin::drawAttachments(Board* board, ConsPoint* point, bool* xFree, bool* yFree)
{
    if (!point)
        return;
    const double upm = upmOf(board);
    for (int i = 0; i < point->constraints.count; ++i) {
        Constraint* c = point->constraints.at(i);
        if (!c || c->kind != Constraint::Distance || !isVertexAttachment(c))
            continue;
        const int axis = static_cast<DistanceCons*>(c)->axis;
        if (axis == 1 && xFree)
            *xFree = false;
        if (axis == 2 && yFree)
            *yFree = false;
        // Tested only after the flags are cleared: an axis stays marked as held even while labels
        // are hidden.
        if (!options.viewLabels)
            continue;
        ConsPoint* other = c->point(0) == point ? c->point(1) : c->point(0);
        ConsValue* value = c->value(2);
        // An axis distance is drawn parallel to its axis, starting from this point. From (100, 50)
        // to (400, 90), axis 1 ends at (400, 50) and axis 2 at (100, 90); any other axis runs
        // straight to (400, 90).
        const double ex = axis == 2 ? point->x : other->x;
        const double ey = axis == 1 ? point->y : other->y;
        drawSpan(point->x, point->y, ex, ey, value->isReadOnly() ? Yellow : Green,
                 BoardWinUtil::fmtLabel(value, value->value / upm, 3), AlignSecond, 3, c);
    }
}

// Draws a span along x for direction 1 and along y otherwise. An empty text is replaced by the
// distance measured between the two points.
void BoardWin::drawAttachment(ConsPoint* a, ConsPoint* b, int direction, int pickType, void* data, Color colour,
                              const QString& text)
{
    if (!a || !b)
        return;
    QString label = text;
    if (label.isEmpty()) {
        // Either point may be a board reference with no vertex behind it, so both are asked for
        // their board before the window's own is used.
        Board* board = boardOf(a);
        if (!board)
            board = boardOf(b);
        if (!board)
            board = m_board;
        // Pick type 3 keeps the sign, the others show the size alone. With 1000 units to the inch,
        // a at x 1500 and b at x 500 give -1 for type 3 and 1 otherwise.
        double d = (direction == 1 ? b->x - a->x : b->y - a->y) / upmOf(board);
        if (pickType != 3)
            d = std::fabs(d);
        label = BoardWinUtil::fmtFloat(d, 3);
    }
    const double ex = direction == 1 ? b->x : a->x;
    const double ey = direction == 1 ? a->y : b->y;
    drawSpan(a->x, a->y, ex, ey, colour, label, AlignSecond, pickType, data);
}

// Direction 1 compares x distances, 2 compares y, and 0 compares both. Direction 3 measures y from
// the origin alone. With x = 700 and anchors at 0, 500 and 1000, direction 1 weighs 700, then 300,
// then 200, and picks the centre.
Dim BoardWin::closestEdge(Board* board, int face, Dim x, Dim y, int direction, ConsPoint** point, Dim* distance)
{
    // The out parameters are left untouched here, so a caller must set them beforehand, as
    // advAttach does.
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    ConsPoint* p1 = board->anchorPoint(Board::AnchorOrigin, face);
    ConsPoint* p2 = board->anchorPoint(Board::AnchorCentre, face);
    ConsPoint* p3 = board->anchorPoint(Board::AnchorFarCorner, face);
    ConsPoint* best = p1;
    double d = 0;
    // Reads and updates the running best, so the order of calls settles ties: origin first, then
    // far corner, then centre.
    auto take = [&](ConsPoint* p, double candidate) {
        if (smaller(candidate, d)) {
            best = p;
            d = candidate;
        }
    };
    if (direction == 0 || direction == 1) {
        d = std::fabs(x);
        if (direction == 0 && std::fabs(y) < d)
            d = std::fabs(y);
        take(p3, std::fabs(p3->x - x));
    }
    if (direction == 2 || direction == 3) {
        best = p1;
        d = std::fabs(y);
    }
    if (direction == 0 || direction == 2)
        take(p3, std::fabs(p3->y - y));
    if (direction == 0 || direction == 1)
        take(p2, std::fabs(p2->x - x));
    if (direction == 0 || direction == 2)
        take(p2, std::fabs(p2->y - y));
    if (point)
        *point = best;
    if (distance)
        *distance = d;
    return d;
}

// Offers a vertex to the slot, which keeps the one nearest a board reference over repeated calls.
// Returns true only when the slot was changed.
bool BoardWin::advAttach(Vertex* vertex, int direction, AdvCons* slot)
{
    if (!vertex || !slot || !vertex->carving)
        return false;
    Board* board = dynamic_cast<Board*>(vertex->carving->board());
    if (!board)
        return false;
    ConsPoint* ref = nullptr;
    Dim d = 0;
    closestEdge(board, vertex->carving->face(), vertex->x(), vertex->y(), direction, &ref, &d);
    if (slot->vertex) {
        const double now = std::fabs(d), old = std::fabs(slot->dist);
        if (now > old && !Dim(now).isEqual(old))
            return false;
        if (Dim(now).isEqual(old)) {
            // At equal distance the vertex already held stays, except that a mid or construction
            // point replaces an outline point.
            const bool auxiliary =
                vertex->vertexType == Vertex::MidPoint || vertex->vertexType == Vertex::ConstructionPoint;
            if (!(auxiliary && slot->vertex->vertexType == Vertex::OutlinePoint))
                return false;
        }
    }
    slot->vertex = vertex;
    slot->point = ref;
    slot->dist = d;
    return true;
}

// Rebuilds the advCons entries for the carvings of selected operation groups, then draws the
// nearest reference on each axis that no attachment holds. The range test must precede the
// faceVisible lookup, whose flags drawSurfaces sets.
void BoardWin::drawGroupAttachments(Board* board, int face)
{
    if (!board || face < 0 || face > 5 || !faceVisible[face])
        return;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::GroupsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* group = static_cast<CarvingGroup*>(node);
        if (!group->selected || !group->operationGroup)
            continue;
        // A mortise group handles its carvings that are not drills; a group of any other kind
        // handles only its drills.
        const bool drills = group->operationKind != CarvingGroup::Mortise;
        for (Carving* c : group->leafCarvings()) {
            if ((c->carvingType() == Carving::Drill) != drills)
                continue;
            std::array<AdvCons, 2>& refs = advCons[c];
            // The entry outlives the draw, so it is emptied first; otherwise a vertex from the
            // last frame would compete with the present ones.
            refs = {};
            bool xFree = true, yFree = true;
            for (Vertex* v : std::as_const(c->vertices())) {
                drawAttachments(board, v, &xFree, &yFree);
                if (v->centerPt)
                    drawAttachments(board, v->centerPt, &xFree, &yFree);
                const int t = v->vertexType;
                if (t == Vertex::OutlinePoint || t == Vertex::MidPoint || t == Vertex::ConstructionPoint) {
                    if (xFree)
                        advAttach(v, 1, &refs[0]);
                    if (yFree)
                        advAttach(v, 2, &refs[1]);
                }
            }
            const bool none = c->vertices().isEmpty();
            // The flag is tested again because a later vertex may have cleared it after an earlier
            // one filled the slot. Pick types 6 and 7 tell the x span from the y span, as both
            // carry the same carving.
            if ((none || xFree) && refs[0].point && options.viewLabels)
                drawAttachment(refs[0].vertex, refs[0].point, 1, 6, c, Green);
            if ((none || yFree) && refs[1].point && options.viewLabels)
                drawAttachment(refs[1].vertex, refs[1].point, 2, 7, c, Green);
        }
    }
}

// Searches only a's constraints and returns the first match, with b at either end. VCBoth wants
// axis 0 at whatever value; the other types want an axis distance of zero.
Constraint* BoardWin::distConstraint(ConsPoint* a, ConsPoint* b, VCType type)
{
    if (!a || !b)
        return nullptr;
    for (int i = 0; i < a->constraints.count; ++i) {
        Constraint* c = a->constraints.at(i);
        if (!c || !c->isActive() || c->kind != Constraint::Distance || c->count < 3)
            continue;
        const int axis = static_cast<DistanceCons*>(c)->axis;
        const bool zero = c->value(2) && Dim(c->value(2)->value).isEqual(0);
        bool match = false;
        switch (type) {
        case VCBoth: match = axis == 0; break;
        case VCZeroY: match = axis == 2 && zero; break;
        case VCZeroX: match = axis == 1 && zero; break;
        case VCZeroXY: match = (axis == 1 || axis == 2) && zero; break;
        }
        if (match && (c->point(0) == b || c->point(1) == b))
            return c;
    }
    return nullptr;
}

// The angle's corner b must be point 1, while a and c may stand in either order.
Constraint* BoardWin::angleConstraint(ConsPoint* a, ConsPoint* b, ConsPoint* c)
{
    if (!a || !b || !c)
        return nullptr;
    for (int i = 0; i < b->constraints.count; ++i) {
        Constraint* k = b->constraints.at(i);
        if (!k || !k->isActive() || k->kind != Constraint::Angle || k->count < 4 || k->point(1) != b)
            continue;
        if ((k->point(0) == a && k->point(2) == c) || (k->point(0) == c && k->point(2) == a))
            return k;
    }
    return nullptr;
}

void BoardWin::drawChevrons(int x, int y)
{
    setColor(White);
    // Dividing by the scale keeps the size at about 7 pixels at any zoom: a scale of 2 gives 4
    // units, a scale of 0.5 gives 14. Each tip lies c from the point and its arms open outward to
    // 2c.
    const int c = int(7 / glScale() + 0.5);
    for (int s : {-1, 1}) {
        drawLine(2, x + 2 * c, y + s * c, 1, x + c, y, 1, Solid);
        drawLine(2, x - 2 * c, y + s * c, 1, x - c, y, 1, Solid);
        drawLine(2, x + s * c, y - 2 * c, 1, x, y - c, 1, Solid);
        drawLine(2, x + s * c, y + 2 * c, 1, x, y + c, 1, Solid);
    }
}

void BoardWin::drawEqualRefMarker(Board* board, int face, int tool)
{
    if (tool != BoardTool::MakeEqualTool || equalRefKind == 0 || !equalRefVertex || !equalRefVertex->carving)
        return;
    if (equalRefVertex->carving->board() != board || equalRefVertex->carving->face() != face)
        return;
    double x = equalRefVertex->x(), y = equalRefVertex->y();
    double mx = 0, my = 0;
    // A lone arc vertex is marked at the arc's midpoint, or at the vertex itself if no midpoint
    // can be had; a pair is marked halfway between the two.
    if (!equalRefVertex2 && equalRefVertex->form == Vertex::ArcForm && equalRefVertex->arcMidpoint(&mx, &my)) {
        x = mx;
        y = my;
    } else if (equalRefVertex2) {
        x = (x + equalRefVertex2->x()) / 2;
        y = (y + equalRefVertex2->y()) / 2;
    }
    const float r = 7 / glScale();
    setColor(LightBlue);
    drawSphere(r, float(x), float(y), 0);
    setColor(Red);
    drawSphere(0.45f * r, float(x), float(y), 0);
}

// Uses the current colour, so the caller has to set it first.
void BoardWin::drawAngleLabel(float x, float y, const QString& text, Vertex* vertex)
{
    drawLabel(QFont(tr("Arial"), 10), currentColor(), text, int(std::lround(x)), int(std::lround(y)), 1, 5, vertex,
              false);
}

void BoardWin::drawSpan(Dim x1, Dim y1, Dim x2, Dim y2, Color colour, const QString& text, TextAlign align,
                        int pickType, void* data)
{
    const float s = glScale();
    setColor(colour);
    drawLine(2, int(std::lround(x1)), int(std::lround(y1)), 1, int(std::lround(x2)), int(std::lround(y2)), 1, Solid);
    // The y difference is negated here and the sine negated again for the arrow strokes, which
    // brings them back to board coordinates.
    const double theta = std::atan2(-(y2 - y1), x2 - x1);
    int a = TykMath::roundHalfAway(5 / s);
    // A span too short for both heads gets them outside, pointing in. At scale 1, a is 5: a
    // 12-unit span is under 15, so a becomes -5 and the strokes leave the span's ends instead of
    // lying along it.
    if (std::lround(std::hypot(x2 - x1, y2 - y1)) < 3 * a)
        a = -a;
    const double q = std::numbers::pi / 4;
    for (double turn : {q, -q}) {
        const int ox = int(std::lround(a * std::cos(theta + turn)));
        const int oy = int(std::lround(-a * std::sin(theta + turn)));
        drawLine(2, int(std::lround(x1)), int(std::lround(y1)), 1, int(std::lround(x1)) + ox,
                 int(std::lround(y1)) + oy, 1, Solid);
        drawLine(2, int(std::lround(x2)), int(std::lround(y2)), 1, int(std::lround(x2)) - ox,
                 int(std::lround(y2)) - oy, 1, Solid);
    }
    endDraw();
    if (text.isEmpty())
        return;
    const QColor labelColour = colour == Green ? QColor(Qt::green) : QColor(Qt::yellow);
    const QFont font(QStringLiteral("Arial"), 10);
    double w, h;
    if (labelFont) {
        w = labelFont->width(text, 1.0f) / s;
        h = std::lround(labelFont->height() / s);
    } else {
        const QFontMetrics m(font);
        w = m.horizontalAdvance(text) / s;
        h = std::lround(m.height() / s);
    }
    const int rw = int(std::lround(w)), ih = int(h);
    // Undoes the sign flip for short spans, since a now serves as the label's margin.
    a = std::abs(a);
    int d = int(std::lround(theta * 180 / std::numbers::pi));
    // The remainder of a negative number is negative in C++, so -90 has to be lifted to 270 for
    // the range tests below.
    d = ((d % 360) + 360) % 360;
    double lx, ly;
    if (align == AlignMiddle) {
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        // A line's slope is the same in both directions, so half a turn is enough to choose
        // between a label above or below a flat span and one beside a steep span.
        const int m = d % 180;
        if (m < 45 || m > 135) {
            lx = mx - rw / 2;
            ly = my + ih + a;
        } else {
            ly = my + ih / 2;
            lx = m <= 90 ? mx + a : mx - rw - a;
        }
    } else {
        double ex = x2, ey = y2;
        if (align == AlignFirst) {
            ex = x1;
            ey = y1;
            // Turned round so that the direction points out of the span at its first end, and the
            // label lands beyond that end.
            d = (d + 180) % 360;
        }
        // The label goes past the end, on the side the span points to. With d = 0, end (400, 50),
        // a = 5 and height 14, it is placed at (405, 57).
        if (d <= 45 || d >= 316) {
            lx = ex + a;
            ly = ey + ih / 2;
        } else if (d <= 135) {
            lx = ex - rw / 2;
            ly = ey - a;
        } else if (d <= 225) {
            lx = ex - rw - a;
            ly = ey + ih / 2;
        } else {
            lx = ex - rw / 2;
            ly = ey + ih + a;
        }
    }
    drawLabel(font, labelColour, text, int(std::lround(lx)), int(std::lround(ly)), 1, pickType, data, false);
}

// The envelope modifier: the mapping through the four sides, the bent
// outline and relief, and the record inside the carving record.
#include "shapes/Envelope.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingPatternData.h"
#include "carving/CarvingRecordScope.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutline.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/MooreTrace.h"
#include "paths/SmPath.h"

#include <QLoggingCategory>

#include "core/RowThreads.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <memory>

namespace {

// Head expected in front of each corner reference; load checks both numbers before it reads the
// tag, once for each of the four corners.
constexpr unsigned short VertexMagic = 0x38E9;
constexpr unsigned short VertexVersion = 9;
// Caps the samples of one side: updateTransformData widens the step once a side is longer than
// this many units, so a side of 2^21 units is sampled every 2 units.
constexpr double MaxSideSamples = 1 << 20;
// A corner counts as near while both coordinates stay below this in magnitude; one corner past it
// leaves the envelope without sides.
constexpr double MaxCornerDistance = 1 << 22;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN, infinities and magnitudes from
// 2.0e9 up give 0, because the negated comparison also catches NaN. Callers depend on that 0:
// bendRasterInto refuses such a size, others raise it to 1.
int roundAway(double v)
{
    const double r = std::round(v); // halves away from zero
    if (!(std::fabs(r) < 2.0e9))
        return 0;
    return static_cast<int>(r);
}

// Nearest sample, without interpolation, at fraction t of a side. Samples lie as three numbers
// each, so axis 0 reads x and axis 1 reads y. With 5 samples and t = 0.4, p is 1.6 and sample 2
// answers. A null or unsampled side gives the fallback.
double sample(const SmPath* side, double t, double fallback, int axis)
{
    const long n = side ? side->sampleCount() : 0;
    if (n <= 0)
        return fallback;
    const double p = double(n - 1) * t;
    long i = static_cast<long>(p < 0 ? p - 0.5 : p + 0.5);
    i = std::clamp(i, 0L, n - 1);
    return side->samples()[static_cast<qsizetype>(i * 3 + axis)];
}

// Fraction of p between lo and hi, held to 0..1, so a point outside the box is treated as lying on
// its nearest edge. A zero, infinite or NaN span is caught before the division.
double unitPos(double p, double lo, double hi)
{
    const double span = hi - lo;
    if (!(span != 0) || !std::isfinite(span))
        return 0; // a degenerate axis maps to its low edge
    return std::clamp((p - lo) / span, 0.0, 1.0);
}

// Depth-first search that returns the first carving with the envelope's name. Group names are not
// compared, and a node that is not a group is taken to be a Carving.
Carving* findEnvelopeCarving(const QList<CarvingNode*>& nodes)
{
    for (CarvingNode* n : nodes) {
        if (n->type == CarvingNode::GroupNodeType) {
            if (Carving* c = findEnvelopeCarving(static_cast<CarvingGroup*>(n)->children))
                return c;
        } else if (auto* c = static_cast<Carving*>(n); c->name == Envelope::envelopeName()) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

// The constructor gives this name to the outline carving and load finds it again by the same name,
// so with a changed string load would no longer recognise outlines saved under the old one.
const QString& Envelope::envelopeName()
{
    static const QString name = QStringLiteral("Envelope");
    return name;
}

Envelope::Envelope() = default;

// Builds a private board twice the pattern's size, with the outline as a plain rectangle of the
// pattern's size in the middle. A 100 x 60 pattern gets a 200 x 120 board and corners (50,30),
// (150,30), (150,90), (50,90). The order top left, top right, bottom right, bottom left is what
// sides and fallbacks count on.
Envelope::Envelope(Carving* carving) : owner(carving)
{
    const double f = owner && owner->board() ? owner->board()->unitsPerInch() : 128.0;
    const int U = std::max(1, roundAway(f));
    // The private board has a whole number of units per inch, so the splines are scaled by the
    // rounding: 127.5 units become 128 and the scale is 128 / 127.5. This comes before the size
    // check, so the splines exist even when no board is made.
    buildSourceSplines(f > 0 ? U / f : 1.0);
    const int W = owner ? owner->pattern.width() : 0;
    const int H = owner ? owner->pattern.height() : 0;
    // The upper limit keeps 3 * BW, six times the pattern's size, inside an int.
    if (W <= 0 || H <= 0 || W > (1 << 28) || H > (1 << 28))
        return; // nothing to bend: no board, not valid
    const int BW = 2 * W, BH = 2 * H;
    board = new Board(U, BW, BH, 96, Board::Inches, QString(), false, false, true, false);
    envelopeCarving = new Carving(board, 0, Carving::VectorOutline);
    envelopeCarving->setName(envelopeName());
    // Integer division still keeps the width exact: W = 5 gives BW = 10 and edges at 2 and 7.
    const double xs[4] = {double(BW / 4), double(3 * BW / 4), double(3 * BW / 4), double(BW / 4)};
    const double ys[4] = {double(BH / 4), double(BH / 4), double(3 * BH / 4), double(3 * BH / 4)};
    for (int i = 0; i < 4; ++i)
        c[i] = envelopeCarving->addVertex(xs[i], ys[i], Vertex::OutlinePoint, Vertex::LineForm,
                                          Vertex::PlainJoin, nullptr);
    envelopeCarving->setAutoClose(true);
    envelopeCarving->updateVertices(false);
    envelopeCarving->outlineOfEnvelope = this;
    setPreviewSplines();
}

// Makes a board of its own, sized from the other outline's present extent rather than from its
// board. The bent results are not taken over; the preview is built anew from the copied source
// splines or the owner's pattern.
Envelope::Envelope(const Envelope& other) : owner(other.owner)
{
    if (other.sourceSplines)
        sourceSplines = other.sourceSplines->deepCopy();
    modified = true;
    if (!other.envelopeCarving)
        return;
    double x = 0, y = 0, w = 0, h = 0;
    other.envelopeCarving->dimensions(&x, &y, &w, &h);
    const int U = other.board ? other.board->upm : 128;
    const int BW = std::max(1, roundAway(2 * w)), BH = std::max(1, roundAway(2 * h));
    board = new Board(U, BW, BH, 96, Board::Inches, QString(), false, false, true, false);
    envelopeCarving = new Carving(other.envelopeCarving, 4, D<double>(), board, 0);
    envelopeCarving->updateVertices(false);
    envelopeCarving->outlineOfEnvelope = this;
    const QList<Vertex*>& from = other.envelopeCarving->vertices();
    const QList<Vertex*>& to = envelopeCarving->vertices();
    for (int i = 0; i < 4; ++i) {
        // Corners are matched by their position in the vertex list, so the copied carving must
        // list its vertices in the same order. A corner that is not found becomes null.
        const qsizetype at = from.indexOf(other.c[i]);
        c[i] = at >= 0 && at < to.size() ? to[at] : nullptr;
    }
    // Moves the centre of the copied outline to the centre of the new board, whose size may differ
    // from the old one.
    envelopeCarving->offset(double(BW / 2) - (x + w / 2), double(BH / 2) - (y + h / 2), false);
    setPreviewSplines();
}

// The outline's pointer back to this envelope is cleared before the board goes, since the outline
// must not be touched through envelopeCarving afterwards. The outline itself is not deleted here.
Envelope::~Envelope()
{
    if (envelopeCarving)
        envelopeCarving->outlineOfEnvelope = nullptr;
    delete board;
    for (SmPath* s : sides)
        delete s;
    for (SplineData* d : {sourceSplines, previewSplines, deformedSplines})
        if (d)
            SplineData::release(d);
}

// Leaves sourceSplines null when the owner or its pattern has no spline data. That null is the
// switch used elsewhere: with splines the envelope bends curves, without them it bends the height
// grid.
void Envelope::buildSourceSplines(double scale)
{
    if (sourceSplines)
        SplineData::release(sourceSplines);
    sourceSplines = nullptr;
    SplineData* data = owner ? CarvingPatternData::splineDataOf(owner->pattern) : nullptr;
    if (!data)
        return;
    // scaledData is an intermediate result; the deep copy is what the envelope keeps, so the
    // intermediate is released here.
    SplineData* scaledData = data->scaled(scale);
    sourceSplines = scaledData->deepCopyWithTransform();
    SplineData::release(scaledData);
}

// Chooses the outline to bend: a copy of the source splines, else a trace around the non-zero
// cells of the relief, else an empty set. The result is therefore never null, and
// getDeformedSplines walks it without asking.
void Envelope::setPreviewSplines()
{
    SplineData* next = nullptr;
    if (sourceSplines) {
        next = sourceSplines->deepCopy();
    } else if (owner && owner->pattern.body) {
        owner->pattern.body->ensureFullRes();
        const int W = owner->pattern.width(), H = owner->pattern.height();
        std::vector<float> mask(size_t(std::max(W, 0)) * size_t(std::max(H, 0)));
        const Pattern::Data* d = owner->pattern.body;
        // Indexing the stored grid with W is right only when it is unreduced and exactly W by H;
        // otherwise each cell goes through cell().
        const bool direct = d->grid && !d->isReduced() && d->storedWidth() == W && d->storedHeight() == H;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                mask[size_t(y) * W + x] =
                    (direct ? d->grid[size_t(y) * W + x] : d->cell(x, y)) != 0 ? 1.0f : 0.0f;
        PathList paths = mooreTrace(mask.data(), W, H, 0, 0, 0, -1);
        next = new SplineData(&paths);
    } else {
        next = new SplineData();
    }
    if (previewSplines)
        SplineData::release(previewSplines);
    previewSplines = next;
    previewStale = false;
}

// Puts a box of the source's size in the middle of the board; this is where the four sides lie
// when nothing is bent. A source of 0..100 on a board 200 wide rests at 50..150. transform
// measures the bend as the distance of the sides from this box.
void Envelope::centreRest()
{
    const double cx = (sourceRect.x1 + sourceRect.x2) / 2, cy = (sourceRect.y1 + sourceRect.y2) / 2;
    const double bx = board ? board->faceWidthUnits(0) / 2.0 : 0,
                 by = board ? board->faceHeightUnits(0) / 2.0 : 0;
    restRect = TykMath::Rect2d(sourceRect.x1 + bx - cx, sourceRect.y1 + by - cy, sourceRect.width(),
                               sourceRect.height());
}

// Rebuilds the sides from the present corners, then the source and rest boxes. The boxes come from
// previewSplines, so a stale preview has to be replaced before this runs.
void Envelope::updateTransformData()
{
    for (SmPath*& s : sides) {
        delete s;
        s = nullptr;
    }
    // Corners far beyond any board (from a crafted file) build no sides: the
    // mapping then answers the corners themselves.
    auto near = [](const Vertex* v) {
        const double x = double(v->ConsPoint::x), y = double(v->ConsPoint::y);
        return std::fabs(x) < MaxCornerDistance && std::fabs(y) < MaxCornerDistance;
    };
    if (envelopeCarving && isValid() && std::all_of(std::begin(c), std::end(c), near)) {
        sides[0] = new SmPath(envelopeCarving, c[0], c[1]);
        sides[1] = new SmPath(envelopeCarving, c[1], c[2]);
        sides[2] = new SmPath(envelopeCarving, c[2], c[3]);
        // The outline runs round the rectangle, so the bottom goes right to left and the left side
        // upwards. Reversed, they share the direction of the top and right sides, and one fraction
        // t means the same place on opposite sides.
        sides[2]->reverse();
        sides[3] = new SmPath(envelopeCarving, c[3], c[0]);
        sides[3]->reverse();
        // One sample per unit; a side longer than any board (corners from a
        // crafted file) is sampled coarser rather than exhausting memory.
        for (SmPath* s : sides) {
            const double length = s->length();
            // A length that is not finite gets a huge step instead of a division that yields no
            // usable one.
            s->evaluate(std::isfinite(length) ? std::max(1.0, length / MaxSideSamples) : 1.0e9);
        }
    }
    sourceRect = previewSplines ? previewSplines->getBoundingBox() : TykMath::Rect2d();
    // Must follow the new sourceRect, from which the rest box is derived.
    centreRest();
}

double Envelope::getX(const SmPath* side, double t, double fallback)
{
    return sample(side, t, fallback, 0);
}

double Envelope::getY(const SmPath* side, double t, double fallback)
{
    return sample(side, t, fallback, 1);
}

// Maps a point by blending how far opposite sides have moved from rest: the left and right sides
// move x, the top and bottom sides move y. The result counts from the source box's top left
// corner, not from the board's origin, and z is dropped.
TykMath::Point3d Envelope::transform(const TykMath::Point3d& p) const
{
    const TykMath::Rect2d& S = sourceRect;
    const TykMath::Rect2d& R = restRect;
    const double u = unitPos(p.x, S.x1, S.x2), v = unitPos(p.y, S.y1, S.y2);
    // A side without samples (its corners on one point) answers its start corner.
    auto cx = [this](int i, double d) { return c[i] ? double(c[i]->ConsPoint::x) : d; };
    auto cy = [this](int i, double d) { return c[i] ? double(c[i]->ConsPoint::y) : d; };
    // The vertical sides are looked up by v and the horizontal ones by u, so a curved left side
    // shifts each height by its own amount.
    const double L = getX(sides[3], v, cx(0, R.x1));
    const double Rx = getX(sides[1], v, cx(1, R.x2));
    const double T = getY(sides[0], u, cy(0, R.y1));
    const double B = getY(sides[2], u, cy(3, R.y2));
    // With a source 100 wide resting at 50..150 and the right side pulled out to 170, the middle
    // (u = 0.5) gives 50 + 0 + 0.5 * 20 = 60. With both sides at rest the last two terms vanish
    // and x is u * width.
    const double x = u * S.width() + (1 - u) * (L - R.x1) + u * (Rx - R.x2);
    const double y = v * S.height() + (1 - v) * (T - R.y1) + v * (B - R.y2);
    return {x, y, 0};
}

// Cached until splinesDirty is set. The envelope keeps ownership: the returned data is released at
// the next rebuild or in the destructor, so a caller must not hold it across a change.
SplineData* Envelope::getDeformedSplines()
{
    if (!splinesDirty)
        return deformedSplines;
    if (deformedSplines)
        SplineData::release(deformedSplines);
    deformedSplines = nullptr;
    // The source's outline is traced again only when the source changed:
    // tracing a large relief costs more than bending it.
    if (previewStale || !previewSplines)
        setPreviewSplines();
    // Comes after the preview step because sourceRect is the bounding box of previewSplines.
    updateTransformData();
    auto* out = new SplineData();
    for (const VSplineBase* item : previewSplines->splines->items) {
        const int kind = item->type();
        // A range test on the enum: it relies on Spacer being the lowest and Marker the highest of
        // the kinds handled in the switch below.
        if (kind < VSplineBase::Spacer || kind > VSplineBase::Marker) {
            // Spline data comes from project files: leave out what cannot be bent.
            qWarning("Unhandled spline type: %d", kind);
            continue;
        }
        TykMath::Point3d s, e;
        // A spacer carries no points worth mapping; it is replaced by a fresh one at the origin.
        if (kind > VSplineBase::Spacer) {
            s = transform(item->start);
            e = transform(item->end);
        }
        VSplineBase* bent = nullptr;
        switch (kind) {
        case VSplineBase::Spacer: bent = new VSpacerSpline(TykMath::Point3d(), TykMath::Point3d()); break;
        // Only end and control points are mapped, so a line stays straight between its bent ends
        // even where the side of the envelope is curved.
        case VSplineBase::Linear: bent = new VLinearSpline(s, e); break;
        case VSplineBase::Quadratic:
            bent = new VQuadraticSpline(s, transform(static_cast<const VQuadraticSpline*>(item)->control), e);
            break;
        case VSplineBase::Cubic: {
            const auto* cubic = static_cast<const VCubicSpline*>(item);
            bent = new VCubicSpline(s, transform(cubic->control1), transform(cubic->control2), e);
            break;
        }
        default: bent = new VMarkerSpline(s, e); break;
        }
        out->splines->append(bent);
    }
    deformedSplines = out;
    splinesDirty = false;
    return deformedSplines;
}

namespace {

// The mapping of whole cell corners: u and the top and bottom sides depend
// on the column only, v and the left and right sides on the row only, so
// they are looked up once per column and once per row.
struct EnvelopeMapping : Envelope::Mapping {
    // colX is u itself; colY0 and colY1 are how far the top and bottom sides stand from rest at
    // that column.
    std::vector<double> colX, colY0, colY1; // per column: u-terms of x', the blend ends of y'
    std::vector<double> rowV, rowX0, rowX1, rowY;
    // Takes a snapshot of the envelope's sides and boxes, so sourceRect, restRect and the sides
    // must be final before it is built. The fallbacks are the same corners that transform uses.
    EnvelopeMapping(const Envelope* e, int w, int h)
    {
        const TykMath::Rect2d& S = e->sourceRect;
        const TykMath::Rect2d& R = e->restRect;
        const double topFallback = e->c[0] ? double(e->c[0]->ConsPoint::y) : R.y1;
        const double bottomFallback = e->c[3] ? double(e->c[3]->ConsPoint::y) : R.y2;
        const double leftFallback = e->c[0] ? double(e->c[0]->ConsPoint::x) : R.x1;
        const double rightFallback = e->c[1] ? double(e->c[1]->ConsPoint::x) : R.x2;
        colX.resize(size_t(w));
        colY0.resize(size_t(w));
        colY1.resize(size_t(w));
        for (int c = 0; c < w; ++c) {
            // Cells run to w - 1 while the box set by updatePattern ends at w, so in a grid 100
            // wide the last column has u = 0.99 and, unbent, maps to x = 99.
            const double u = unitPos(c, S.x1, S.x2);
            colX[size_t(c)] = u;
            colY0[size_t(c)] = Envelope::getY(e->sides[0], u, topFallback) - R.y1;
            colY1[size_t(c)] = Envelope::getY(e->sides[2], u, bottomFallback) - R.y2;
        }
        rowV.resize(size_t(h));
        rowX0.resize(size_t(h));
        rowX1.resize(size_t(h));
        for (int r = 0; r < h; ++r) {
            const double v = unitPos(r, S.y1, S.y2);
            rowV[size_t(r)] = v;
            // Stored as the offset from rest, so that map and mapRow need no box edges.
            rowX0[size_t(r)] = Envelope::getX(e->sides[3], v, leftFallback) - R.x1;
            rowX1[size_t(r)] = Envelope::getX(e->sides[1], v, rightFallback) - R.x2;
        }
        sw = S.width();
        sh = S.height();
    }
    // Same formula as transform, but x and y are used as table indices: they must be whole cell
    // positions inside the w by h grid the tables were built for. There is no range check.
    TykMath::Point3d map(double x, double y) const override
    {
        const size_t c = size_t(x), r = size_t(y);
        const double u = colX[c], v = rowV[r];
        return {u * sw + (1 - u) * rowX0[r] + u * rowX1[r], v * sh + (1 - v) * colY0[c] + v * colY1[c], 0};
    }
    // Does the arithmetic of map for a whole row. The two must stay in step, since the box comes
    // from map and the cells from here, and a difference would shift cells against the box.
    void mapRow(int r, int w, double* xs, double* ys) const override
    {
        const double v = rowV[size_t(r)], a = rowX0[size_t(r)], b = rowX1[size_t(r)];
        const double* u = colX.data();
        const double* y0 = colY0.data();
        const double* y1 = colY1.data();
        for (int c = 0; c < w; ++c) {
            xs[c] = u[c] * sw + (1 - u[c]) * a + u[c] * b;
            ys[c] = v * sh + (1 - v) * y0[c] + v * y1[c];
        }
    }
    // y = y0 + v (sh + y1 - y0) down each column, v rising with the row.
    bool rowsDescend(int w, int h) const override
    {
        // The factor of v must be positive in each column. With sh = 60, a bottom offset of -20
        // and a top offset of 30 it is 10 and the column descends; a top offset of 50 makes it
        // -10, a fold. Written negated, the test also refuses NaN.
        for (int c = 0; c < w; ++c)
            if (!(sh + colY1[size_t(c)] - colY0[size_t(c)] > 0))
                return false;
        for (int r = 1; r < h; ++r)
            if (!(rowV[size_t(r)] >= rowV[size_t(r - 1)]))
                return false;
        return true;
    }
    // x is linear in u along a row and y linear in v down a column, so the
    // extremes lie on the grid's border.
    bool bounds(int w, int h, double* x0, double* y0, double* x1, double* y1) const override
    {
        // False tells bendRasterInto to walk the cells itself; the outputs are untouched then.
        if (w <= 0 || h <= 0)
            return false;
        const TykMath::Point3d first = map(0, 0);
        *x0 = *x1 = first.x;
        *y0 = *y1 = first.y;
        auto take = [&](int c, int r) {
            const TykMath::Point3d p = map(c, r);
            *x0 = std::min(*x0, p.x);
            *x1 = std::max(*x1, p.x);
            *y0 = std::min(*y0, p.y);
            *y1 = std::max(*y1, p.y);
        };
        for (int r = 0; r < h; ++r) {
            take(0, r);
            take(w - 1, r);
        }
        for (int c = 0; c < w; ++c) {
            take(c, 0);
            take(c, h - 1);
        }
        return true;
    }
    // Size of the source box, the unbent part of the formulas in map and mapRow.
    double sw = 0, sh = 0;
};

} // namespace

// Leaves the input grid alone and returns a filled copy.
std::vector<float> Envelope::fillHoles(const std::vector<float>& grid, int w, int h)
{
    std::vector<float> out = grid;
    fillHolesInPlace(out, w, h);
    return out;
}

void Envelope::fillHolesInPlace(std::vector<float>& grid, int w, int h)
{
    fillHolesInPlace(grid.data(), w, h);
}

// One pass that gives a zero cell the truncated mean of its non-zero neighbours to the left,
// right, above and below. Neighbours 3.7, 5.2, 4.9 and 0 count as 3, 5 and 4, giving 4. A height
// under 1 truncates to 0 and does not count. The inner cells of a wide hole stay zero, and a
// shape's outer edge grows by one cell.
void Envelope::fillHolesInPlace(float* grid, int w, int h)
{
    // The fills are gathered first: every hole reads its neighbours unfilled.
    std::vector<std::pair<size_t, float>> fills;
    auto whole = [&](int x, int y) { return std::trunc(double(grid[size_t(y) * w + x])); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (grid[size_t(y) * w + x] != 0)
                continue;
            double sum = 0; // summed in doubles: huge heights cannot overflow
            int count = 0;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h)
                    continue;
                const double v = whole(nx[k], ny[k]);
                if (v != 0) {
                    sum += v;
                    ++count;
                }
            }
            if (count)
                fills.emplace_back(size_t(y) * w + x, float(std::trunc(sum / count)));
        }
    }
    // Written after the scan; filling at once would let one filled cell feed the next and spread
    // heights along the row.
    for (const auto& [at, value] : fills)
        grid[at] = value;
}

// Bends into a vector of its own. When nothing can be bent the vector is empty and both sizes are
// 0.
std::vector<float> Envelope::bendRaster(const float* heights, int w, int h, const Mapping& mapping, int* outW,
                                        int* outH)
{
    std::vector<float> out;
    const bool bent = bendRasterInto(heights, w, h, mapping, outW, outH, [&out](int W, int H) -> float* {
        out.assign(size_t(W) * size_t(H), 0.0f);
        return out.data();
    });
    if (!bent)
        out.clear();
    return out;
}

// Bends the grid into memory obtained from allocate, which must hand out W * H zeroed cells: cells
// that no source cell covers are not written, and the hole fill recognises them by their zero. On
// false both sizes stay 0, even if allocate was already called.
bool Envelope::bendRasterInto(const float* heights, int w, int h, const Mapping& mapping, int* outW, int* outH,
                              const std::function<float*(int, int)>& allocate)
{
    *outW = *outH = 0;
    if (w <= 0 || h <= 0)
        return false;
    // First the box of every mapped cell corner; then the cells row by row,
    // mapping two rows at a time instead of holding a point per cell.
    TykMath::Point3d first = mapping.map(0, 0);
    double x0 = first.x, y0 = first.y, x1 = first.x, y1 = first.y;
    // A mapping that cannot name its own box has every grid point mapped here just for the
    // extremes.
    if (!mapping.bounds(w, h, &x0, &y0, &x1, &y1)) {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const TykMath::Point3d p = mapping.map(c, r);
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
    }
    // Sizes count the distance between the outermost points, so an unbent 100 x 60 grid gives 99 x
    // 59. Extents that are NaN or too large for roundAway come back as 0 and are refused; the cell
    // count is multiplied in double so it cannot overflow.
    const int W = roundAway(x1 - x0), H = roundAway(y1 - y0);
    if (W <= 0 || H <= 0 || double(W) * H > double(1 << 28))
        return false;
    float* const out = allocate(W, H);
    if (!out)
        return false;
    // Shifts the mapped points so that the box starts at 0,0 of the output grid.
    auto mapRow = [&](int r, std::vector<double>& xs, std::vector<double>& ys) {
        mapping.mapRow(r, w, xs.data(), ys.data());
        for (int c = 0; c < w; ++c) {
            xs[size_t(c)] -= x0;
            ys[size_t(c)] -= y0;
        }
    };
    // The cells between source rows r - 1 and r for r in [from, to).
    auto band = [&](int from, int to) {
        // Strip r needs row r - 1, so row 0 starts none.
        from = std::max(from, 1);
        if (from >= to)
            return;
        // Buffers belong to the band, so bands on different threads share none of them.
        std::vector<double> prevY(static_cast<size_t>(w)), rowX(static_cast<size_t>(w)),
            rowY(static_cast<size_t>(w));
        // Just the y values are wanted from the row above; the x values put in rowX are
        // overwritten by the first row of the loop.
        mapRow(from - 1, rowX, prevY);
        for (int r = from; r < to; ++r) {
            mapRow(r, rowX, rowY);
            for (int c = 1; c < w; ++c) {
                // Each source cell is drawn as an upright rectangle, with y taken from its right
                // column and x from its lower row, rather than as a true slanted quadrilateral.
                const double yA = prevY[size_t(c)], yB = rowY[size_t(c)];
                const double xA = rowX[size_t(c - 1)], xB = rowX[size_t(c)];
                // Rounding both edges up gives half-open ranges: yA = 2.3 and yB = 4.1 cover rows
                // 3 and 4, and the cell below starts at 5. Neighbours that share an edge leave no
                // gap and no overlap.
                const double jA = std::ceil(yA), jB = std::ceil(yB), kA = std::ceil(xA), kB = std::ceil(xB);
                // Drops cells that hold no whole output row or column, run backwards or contain
                // NaN. What passes has yB > yA and xB > xA, so the inverses below do not divide by
                // zero.
                if (!(jB > jA) || !(kB > kA))
                    continue;
                const float hTL = heights[size_t(r - 1) * w + c - 1], hTR = heights[size_t(r - 1) * w + c];
                const float hBL = heights[size_t(r) * w + c - 1], hBR = heights[size_t(r) * w + c];
                // Clipped as doubles before the cast, so a far-off edge does not overflow int.
                const int jEnd = int(std::min(jB, double(H))), kEnd = int(std::min(kB, double(W)));
                const double inverseY = 1.0 / (yB - yA), inverseX = 1.0 / (xB - xA);
                for (int j = std::max(0, int(jA)); j < jEnd; ++j) {
                    // For yA = 2.3 and yB = 4.1, output row 3 lies at t = 0.7 / 1.8, about 0.39 of
                    // the way from the upper heights to the lower ones.
                    const double t = (j - yA) * inverseY;
                    // The blend down the cell's two columns, then across.
                    const double left = (1 - t) * hTL + t * hBL, right = (1 - t) * hTR + t * hBR;
                    float* line = out + size_t(j) * W;
                    for (int k = std::max(0, int(kA)); k < kEnd; ++k) {
                        const double s = (k - xA) * inverseX;
                        line[k] = float(left + s * (right - left));
                    }
                }
            }
            // The y values of this row become the upper edge of the next strip, so each row is
            // mapped once within a band.
            std::swap(prevY, rowY);
        }
    };
    // Bands of source rows write disjoint output rows only when every column
    // runs downwards; a folded envelope is bent on one thread, later rows
    // covering earlier ones as always.
    if (mapping.rowsDescend(w, h))
        RowThreads::run(h, (long long)w * h, band);
    else
        band(1, h);
    *outW = W;
    *outH = H;
    fillHolesInPlace(out, W, H);
    return true;
}

// Rebuilds the bent pattern along one of two ways, curves or height grid. Without an owner it
// returns with patternDirty still set, so the next call to pattern tries again.
void Envelope::updatePattern()
{
    // Needed for a relief too: when the splines are dirty, this call is what rebuilds the sides
    // that EnvelopeMapping reads.
    SplineData* bent = getDeformedSplines();
    if (!bent || !owner)
        return;
    const Pattern& src = owner->pattern;
    if (sourceSplines) {
        deformed = Pattern(src, true);
        const TykMath::Rect2d box = bent->getBoundingBox();
        double x = 0, y = 0, w = 0, h = 0;
        owner->dimensions(&x, &y, &w, &h);
        // Bent splines count from their own box, so they are moved until the box's centre lies on
        // the owner's centre. For an owner at x = 10 and 100 wide the target is 60; a bent box of
        // 0..120 is already centred there and needs no shift in x.
        SplineData* moved = bent->translated(
            TykMath::Vector3d(x + w / 2 - (box.x1 + box.x2) / 2, y + h / 2 - (box.y1 + box.y2) / 2, 0));
        if (src.body && src.body->renderMode == Pattern::Centerline)
            moved->centerline = 1;
        moved->bit = sourceSplines->bit;
        moved->setDirty();
        deformed.setVdata(new SplineOutline(moved));
        patternDirty = false;
        return;
    }
    const int W = src.width(), H = src.height();
    // The full-resolution grid is read in place; any other body is sampled into a copy.
    std::vector<float> sampled;
    const float* heights = nullptr;
    if (src.body) {
        src.body->ensureFullRes();
        const Pattern::Data* d = src.body;
        if (d->grid && !d->isReduced() && d->storedWidth() == W && d->storedHeight() == H) {
            heights = d->grid;
        } else {
            sampled.resize(size_t(std::max(W, 0)) * size_t(std::max(H, 0)));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    sampled[size_t(y) * W + x] = d->cell(x, y);
            heights = sampled.data();
        }
    }
    // The preview's box covers just the traced cells, but here the whole grid is bent, empty
    // margins included. The box is therefore widened to the grid, and the rest box must follow
    // before the mapping is built.
    sourceRect = TykMath::Rect2d(0, 0, W, H);
    centreRest();
    int outW = 0, outH = 0;
    // Bent straight into the new relief's own zeroed grid.
    Pattern::Data* made = nullptr;
    const bool rastered = heights && bendRasterInto(heights, W, H, EnvelopeMapping(this, W, H), &outW, &outH,
                                                    [&made](int w, int h) -> float* {
                                                        made = new Pattern::Data(w, h, nullptr, true);
                                                        return made->grid;
                                                    });
    // Too few rows or columns fill nothing: an empty relief.
    deformed = Pattern(src.name);
    if (rastered) {
        // The new pattern takes over the body made by the allocation callback; if the bend fails,
        // the other branch deletes it instead.
        deformed.body = made;
    } else {
        delete made;
    }
    if (deformed.body) {
        deformed.body->fix(false);
        // The rise is carried over from the source; bending moves heights sideways without scaling
        // them.
        deformed.body->rise = src.body ? src.body->rise : 0;
    }
    patternDirty = false;
}

// Rebuilds on demand, so setDirty can be called often at little cost.
Pattern Envelope::pattern()
{
    if (patternDirty)
        updatePattern();
    return deformed;
}

namespace {

// Flattens the tree, in order, into a separate list. genPreview can then remove carvings without
// disturbing the lists being walked.
void collectCarvings(const QList<CarvingNode*>& nodes, QList<Carving*>* out)
{
    for (CarvingNode* n : nodes) {
        if (n->type == CarvingNode::GroupNodeType)
            collectCarvings(static_cast<CarvingGroup*>(n)->children, out);
        else
            out->append(static_cast<Carving*>(n));
    }
}

} // namespace

// Replaces the preview relief on the envelope's board. The old one is removed first, so a null
// return for an empty pattern also leaves the board without a preview.
Carving* Envelope::genPreview()
{
    if (!board || !envelopeCarving)
        return nullptr;
    // An earlier preview goes: every carving of face 0 but the envelope's own.
    QList<Carving*> carvings;
    collectCarvings(board->rootList(0), &carvings);
    for (Carving* c : std::as_const(carvings))
        if (c != envelopeCarving)
            c->remove(false);
    const Pattern bent = pattern();
    if (!bent.body || bent.width() <= 0 || bent.height() <= 0)
        return nullptr;
    int x = 0, y = 0;
    // The preview starts at the outline's rounded top left corner and takes its size from the bent
    // pattern, not from the outline.
    envelopeCarving->dimensionsRounded(&x, &y, nullptr, nullptr);
    auto* preview = new Carving(board, 0, bent, x, y, bent.width(), bent.height(), 0);
    preview->selectable = false;
    // A centreline pattern gets the V bit if the manager, the cut and a bit of that name all
    // exist; otherwise the cut keeps the bit it has.
    if (bent.body->renderMode == Pattern::Centerline && preview->currentCut)
        if (BitManager* bits = BitManager::getInstance())
            if (Bit* v = bits->getBit(QStringLiteral("90 Degree V")))
                preview->currentCut->setBit(v);
    board->previewChanged = true;
    board->render(false, true);
    return preview;
}

// To be called when the owner's pattern has changed. The corners stay where they are, so the new
// source is bent by the old envelope.
void Envelope::sourcePatternChanged()
{
    if (!owner)
        return;
    const double f = owner->board() ? owner->board()->unitsPerInch() : 128.0;
    // An existing board keeps its units per inch, and the splines are scaled to it; rounding anew
    // could disagree with the board the corners live on.
    const double U = board ? board->upm : roundAway(f);
    buildSourceSplines(f > 0 ? U / f : 1.0);
    previewStale = true;
    setPreviewSplines();
    setDirty();
}

// Returns to an unbent rectangle of the preview's size, centred on a board twice as large, laid
// out as in the constructor. The checkpoint is taken before the first change, so the steps that
// follow come after it.
void Envelope::reset()
{
    if (!isValid())
        return;
    const TykMath::Rect2d box = previewSplines ? previewSplines->getBoundingBox() : TykMath::Rect2d();
    const int BW = std::max(1, roundAway(2 * box.width())), BH = std::max(1, roundAway(2 * box.height()));
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(QStringLiteral("Reset"));
    board->resize(board->measureSystem, board->upm, BW, BH, 96, true);
    // Held as a separate list because the second loop removes vertices from the carving's own.
    const QList<Vertex*> all = envelopeCarving->vertices();
    for (Vertex* v : all) {
        v->removeConstraints(true);
        if (v->hasCenter())
            v->clrCenter(true);
    }
    // Runs as a second pass so that constraints and centres are gone from all vertices before the
    // first one is removed. The four corners survive as plain line joints, because c must go on
    // pointing at them.
    for (Vertex* v : all) {
        if (vertexRequired(v)) {
            v->_setForm(Vertex::LineForm, true);
            v->_setIntersect(Vertex::PlainJoin, true);
        } else {
            v->remove(true, false, false);
        }
    }
    envelopeCarving->updateVertices(true);
    const double xs[4] = {double(BW / 4), double(3 * BW / 4), double(3 * BW / 4), double(BW / 4)};
    const double ys[4] = {double(BH / 4), double(BH / 4), double(3 * BH / 4), double(3 * BH / 4)};
    for (int i = 0; i < 4; ++i)
        ConsPoint::moveToXY(c[i], xs[i], ys[i], SolveThorough, history);
    envelopeCarving->updateVertices(true);
    patternDirty = true;
}

// Marks both cached results as outdated. previewStale is left alone, so moving a corner does not
// trace the relief again.
void Envelope::setDirty()
{
    patternDirty = splinesDirty = modified = true;
}

// Vector from the bent image of the source's origin to the top left corner of the outline. For an
// unbent 100 x 60 source the image is (0,0) and the answer is (50,30). It uses the sides and boxes
// as last built and does not refresh them, so bring the pattern up to date first.
TykMath::Vector3d Envelope::originToCorner()
{
    const TykMath::Point3d o =
        sourceSplines ? TykMath::Point3d(sourceRect.x1, sourceRect.y1, 0) : TykMath::Point3d();
    const TykMath::Point3d image = transform(o);
    if (!c[0])
        return {};
    return {double(c[0]->ConsPoint::x) - image.x, double(c[0]->ConsPoint::y) - image.y, 0};
}

// Compares by identity: true for the four corners and false for null. reset uses it to tell
// corners from vertices added later.
bool Envelope::vertexRequired(const Vertex* v) const
{
    return v && std::find(std::begin(c), std::end(c), v) != std::end(c);
}

// The board must go first: it carries the vertices, and the corners after it are then read back as
// references to them. load expects this order and corner 0 to 3.
bool Envelope::save(Fio* fio) const
{
    if (!board || !isValid()) {
        fio->setError(QStringLiteral("An envelope without its board cannot be saved"));
        return false;
    }
    if (!board->save(fio))
        return false;
    for (const Vertex* v : c)
        if (!v->save(fio))
            return false;
    return true;
}

// Three outcomes. An envelope is returned with broken false. Null with broken false means the
// record was read to its end but its outline or corners did not fit, so reading can go on after
// it. Null with broken true means the stream can no longer be followed.
Envelope* Envelope::load(Fio* fio, Carving* carving, bool* broken)
{
    *broken = true;
    auto* e = new Envelope();
    e->owner = carving;
    // The board owns the nodes its record makes: out of the carving reader's
    // bookkeeping, a failing carving record around this one cannot free them.
    const int madeBefore = CarvingRecordScope::madeCount();
    e->board = Board::load(fio);
    CarvingRecordScope::takeMadeSince(madeBefore);
    if (!e->board) {
        delete e;
        return nullptr;
    }
    // A refused envelope's board lives on with the stream: its vertices and
    // variables are registered under ids a later record may still name.
    auto drop = [fio](Envelope* gone) {
        // Both pointers are cleared before the delete so that the destructor touches neither the
        // outline nor the board, which the stream now keeps.
        gone->envelopeCarving = nullptr;
        fio->keepTagObject(
            std::shared_ptr<void>(gone->board, [](void* b) { delete static_cast<Board*>(b); }));
        gone->board = nullptr;
        delete gone;
    };
    const double f = carving && carving->board() ? carving->board()->unitsPerInch() : 0;
    // Scaled to the loaded board's own units per inch, since the saved corners are in those units.
    // Without a carving on a board, f is 0 and the scale is 1.
    e->buildSourceSplines(f > 0 ? e->board->upm / f : 1.0);
    e->board->envelopeBoard = true;
    e->envelopeCarving = findEnvelopeCarving(e->board->rootList(0));
    // The four corners are read whatever is found, so that what follows the
    // record reads right; only a damaged head or tag breaks the carving.
    bool resolved = e->envelopeCarving != nullptr;
    for (Vertex*& v : e->c) {
        void* known = nullptr;
        if (!fio->readVerifyMagic(VertexMagic, VertexVersion)) {
            drop(e);
            return nullptr;
        }
        // Remembered so that an unknown id can be forgiven without hiding an earlier error: the
        // text is put back only if it was empty before this tag and the new message is the missing
        // reference one.
        const QString before = fio->errorText;
        if (!fio->readTag(VertexMagic, &known)) {
            // An id of no vertex read so far: unresolved, the record itself is whole.
            if (!before.isEmpty() || fio->errorText != QLatin1String("internal error: missing reference")) {
                drop(e);
                return nullptr;
            }
            fio->errorText = before;
        } else if (!known) {
            // The writer names corners already written; a whole vertex here is not ours.
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            drop(e);
            return nullptr;
        }
        v = static_cast<Vertex*>(known);
        // A vertex from some other carving is also refused. The pointer is merely compared with
        // the outline's list here, and the loop goes on so that the remaining corners are still
        // read.
        if (!v || !e->envelopeCarving || !e->envelopeCarving->vertices().contains(v))
            resolved = false;
    }
    *broken = false;
    if (!resolved) {
        drop(e);
        return nullptr;
    }
    // Linked only now, when no path leads to drop any more, so a refused outline does not point at
    // a deleted envelope.
    e->envelopeCarving->outlineOfEnvelope = e;
    e->setPreviewSplines();
    // Nothing has been bent yet; the first request for the pattern builds it. modified is cleared
    // last because the envelope still equals its record.
    e->patternDirty = e->splinesDirty = true;
    e->modified = false;
    return e;
}

// The older line's pieces and cuts: raster sampling, vector and cut-through
// points, drills, keyholes and edge routs, their order and their commands.
#include "compiler/Script3.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "geometry/CurveFit.h"
#include "geometry/Rounding.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using TykMath::roundHalfAway;

namespace {

// Maps a face index to its bit in the board header flags. The bits don't follow the index order,
// and an index outside 0 to 5 gives 0.
int faceBit(int face)
{
    static constexpr int bits[6] = {0x01, 0x04, 0x10, 0x02, 0x08, 0x20};
    return face >= 0 && face < 6 ? bits[face] : 0;
}

// Weighted Manhattan distance used only to rank cuts: one unit in x costs as much as 100 in y, so
// a step of (0, 99) counts as nearer than (1, 0). z is ignored. The cast widens before
// subtracting, so far-apart coordinates don't overflow an int.
long long distance(const Script3::Point& a, const Script3::Point& b)
{
    return std::llabs((long long)a.x - b.x) * 100 + std::llabs((long long)a.y - b.y);
}

// Where a cut is taken to finish when the next one is chosen. A raster ends at the corner opposite
// its origin. Drills, keyholes and edge routs count as ending where they start, so a keyhole's far
// end in last plays no part here.
Script3::Point endOf(const Script3::Cut* c)
{
    switch (c->kind) {
    case Script3::CutRaster: return {c->first.x + c->size1, c->first.y + c->size2, 0};
    case Script3::CutVector:
    case Script3::CutThru: return c->last;
    default: return c->first;
    }
}

} // namespace

Script3::~Script3()
{
    // Cuts only point at their bit entries. Several cuts can share one, so the entries are freed
    // through the piece's own list and not through the cuts.
    for (Piece* p : _pieces) {
        qDeleteAll(p->cuts);
        delete p->open;
        qDeleteAll(p->bits);
        delete p;
    }
    for (ScriptData* d : _dataList)
        delete d;
}

// Turns a requested pass depth into the 16-bit field. 0xFFFF stands for no limit, so real values
// stop at 0xFFFE. The floor is a sixteenth of an inch: at 1000 units per inch that is 62.5,
// rounded to 63, and a request for 20 becomes 63.
uint16_t Script3::passDepthFor(int passDepth, int upi)
{
    if (passDepth <= 0)
        return 0xFFFF;
    const int least = roundHalfAway(upi / 16.0);
    if (passDepth < least) {
        qDebug("Script3: maximum pass of %d units raised to %d (1/16 in)", passDepth, least);
        passDepth = least;
    }
    return uint16_t(std::min(passDepth, 0xFFFE));
}

// Both comparisons are exact, so a slot must share x or y to the unit to get codes 0 to 2.
// Identical end points also fall through to 3.
int Script3::keyholeDirection(int x1, int y1, int x2, int y2)
{
    // The firmware's codes: 0 +Y, 1 -Y, 2 -X, 3 +X; a slanted slot counts as +X.
    if (x2 == x1 && y2 > y1)
        return 0;
    if (x2 == x1 && y2 < y1)
        return 1;
    if (y2 == y1 && x2 < x1)
        return 2;
    return 3;
}

// ---- Pieces ----

void Script3::loadPiece(Board* board, int face, int boardFlags)
{
    // The previous piece is written out before anything is checked, and that clears _piece. After
    // a rejected board or face there is therefore no current piece, and the cut methods return
    // without effect until a later load succeeds.
    endPiece();
    if (!board || face < 0 || face >= Board::FaceCount)
        return;
    auto* p = new Piece;
    p->board = board;
    p->face = face;
    // Only 0x20 changes behaviour in the code below: it swaps the axes of rasters and drills,
    // drops some bit entries and replaces the board's name.
    static constexpr uint8_t kinds[4] = {0x00, 0x20, 0x40, 0x80};
    p->flagsByte = boardFlags >= 0 && boardFlags <= 3 ? kinds[boardFlags] : 0;
    p->upi = roundHalfAway(board->unitsPerInch());
    p->name = board->name().isEmpty() ? QStringLiteral("Board") : board->name();
    if (p->flagsByte == 0x20)
        p->name = face == 0 ? QStringLiteral("CO2 Car Left Side") : QStringLiteral("CO2 Car Right Side");
    else if (face == 3)
        p->name += QStringLiteral(" (BACK)");
    p->width = board->faceWidthUnits(face);
    p->length = board->faceHeightUnits(face);
    p->thickness = board->faceDepthUnits(face);
    // Sets the limits clampPoint applies. At 1000 units per inch a rotary piece loses 600 units at
    // the low y end and 400 at the high end, while a flat piece may be overrun by 300 on every
    // side. The fields not set here keep their defaults.
    if (board->isRotary()) {
        p->rotaryKeepOutSouth = int(float(p->upi) * 0.6f);
        p->rotaryKeepOutNorth = int(float(p->upi) * 0.4f);
    } else {
        p->flatMargin = roundHalfAway(p->upi * 0.3);
    }
    // _pieces owns the piece until the destructor runs; _piece merely marks the one being filled.
    _pieces.append(p);
    _piece = p;
}

// Returns one shared entry per pair of bit and use. Joining, ordering and bit loading compare
// entries by pointer, so this uniqueness must hold. The same bit used for raster and for vector
// work gives two entries, and so two load commands.
Script3::BitEntry* Script3::makeBitEntry(Bit* bit, BitSubEnum sub)
{
    for (BitEntry* e : _piece->bits)
        if (e->bit == bit && e->sub == sub)
            return e;
    auto* e = new BitEntry;
    e->bit = bit;
    e->sub = sub;
    if (!bit) {
        e->code = 0;
    } else {
        e->width = bit->width();
        if (sub == SubRaster) {
            e->code = 1;
            e->depth = bit->maxDepth() > 1 ? bit->maxDepth() : 0;
        } else if (sub == SubCutThru) {
            e->code = 16;
        } else {
            // The code depends on the bit type, and for type 2 also on the angle: 75 gives 2, 76
            // gives 4. An unknown type records an error but still yields an entry, so callers get
            // a usable pointer.
            switch (int(bit->type())) {
            case 0: e->code = 8192; break;
            case 1: e->code = 8; break;
            case 2: e->code = bit->description.angle < 76 ? 2 : 4; break;
            case 5: e->code = 1024; break;
            case 7: e->code = 2048; break;
            case 9: e->code = 4096; break;
            case 13: e->code = 16384; break;
            default:
                e->code = -1;
                recordError(QStringLiteral("Unsupported bit type used"));
                break;
            }
        }
    }
    _piece->bits.append(e);
    return e;
}

// ---- Raster ----

void Script3::carveRaster(Board* board, int, int x0, int y0, int columns, int rows, Bit* bit, int referenceDepth,
                          unsigned short flags)
{
    if (!_piece || !board || columns <= 0 || rows <= 0)
        return;
    // Bounds the work and memory before any cell is read. The product is formed in 64 bits, so it
    // can't wrap; 16384 by 16384 is exactly the limit and still passes.
    if (qint64(columns) * rows > (qint64(1) << 28)) {
        recordError(QStringLiteral("Data overflow"));
        return;
    }
    const FaceGrid& grid = board->grids[size_t(_piece->face)];
    const int s = board->resolutionShift;
    // Heights off the face read 0.
    auto height = [&](int x, int y) -> int {
        if (!grid.z || x < 0 || y < 0)
            return 0;
        // Unit coordinates are shifted down to grid cells. With a shift of 1, units 6 and 7 both
        // read column 3. Negative values are turned away above, before the shift.
        const int c = x >> s, r = y >> s;
        if (c >= grid.columns() || r >= grid.rows())
            return 0;
        return int(grid.z[qsizetype(r) * grid.columns() + c]);
    };
    // lo and hi start at 0, so the span found always includes height 0 even when no cell has it.
    // Heights are in sixteenths of a unit, which is why the thickness is multiplied by 16.
    int lo = 0, hi = 0, above = _piece->thickness * 16;
    for (int y = y0; y < y0 + rows; ++y)
        for (int x = x0; x < x0 + columns; ++x) {
            const int h = height(x, y);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            if (h > referenceDepth)
                above = std::min(above, h);
        }
    // With flag 0x08 the base sits one step under the lowest height above the reference. For
    // reference 100 and heights 90, 130 and 200 in a thicker piece, above is 130 and base 129, so
    // 90 becomes level 0 and 130 becomes level 1. Without the flag the lowest height is the base.
    const int base = (flags & 0x08) ? above - 1 : lo;
    const int range = std::max(hi - base, 0);
    // Levels must fit 0 to 4095, so a larger range is scaled down: a range of 8190 gives a scale
    // of 0.5. Smaller ranges keep their exact steps.
    const double scale = range <= 4095 ? 1.0 : 4095.0 / range;
    auto level = [&](int h) {
        if (h <= base)
            return 0;
        // Level 0 is kept for cells at or under the base. With a range of 40950 a cell one step
        // above the base scales to 0.1 and rounds to 0, so it is raised to 1 to stay distinct.
        const int l = roundHalfAway((h - base) * scale);
        return l == 0 ? 1 : l;
    };
    const bool co2 = _piece->flagsByte == 0x20;
    std::vector<std::vector<int>> lines;
    Point origin{x0, y0, 0};
    // Ordinary pieces give one line for each x, running up in y. The lines' order and the origin
    // must agree, because size1 and size2 are later taken from the lines and endOf adds them to
    // the origin.
    if (!co2) {
        if (board->isRotary())
            flags |= 0x04;
        for (int x = x0; x < x0 + columns; ++x) {
            std::vector<int> line;
            for (int y = y0; y < y0 + rows; ++y)
                line.push_back(level(height(x, y)));
            lines.push_back(std::move(line));
        }
    } else if (_piece->face == 0) {
        // Here each line is a row of y, taken from the last row to the first, so the face's axes
        // are swapped and one is reversed. With a face height of 1000, y0 of 100 and 50 rows, the
        // origin's x is 849 and its y is x0.
        for (int y = y0 + rows - 1; y >= y0; --y) {
            std::vector<int> line;
            for (int x = x0; x < x0 + columns; ++x)
                line.push_back(level(height(x, y)));
            lines.push_back(std::move(line));
        }
        origin = {board->faceHeightUnits(0) - y0 - rows - 1, x0, 0};
    } else {
        // The other side is turned the opposite way: rows run upwards and each row is read from
        // high x to low x, so it is the face width that gets reversed in the origin.
        for (int y = y0; y < y0 + rows; ++y) {
            std::vector<int> line;
            for (int x = x0 + columns - 1; x >= x0; --x)
                line.push_back(level(height(x, y)));
            lines.push_back(std::move(line));
        }
        origin = {y0, board->faceWidthUnits(0) - x0 - columns - 1, 0};
    }
    bool overflow = false;
    // The second argument is the number of possible levels including 0, so a range of 10 passes 11
    // and a scaled one passes 4096.
    const QByteArray bytes = encodeRaster(lines, range <= 4095 ? range + 1 : 4096, &overflow);
    ScriptData* block = nullptr;
    // Equal patterns share one block, compared by their full encoded bytes. Several cuts may then
    // point at the same data, so no cut may change or free it.
    for (ScriptData* d : _dataList)
        if (d->name == QLatin1String("Pattern") && d->chunk.data() == bytes)
            block = d;
    if (!block) {
        block = new ScriptData;
        block->name = QStringLiteral("Pattern");
        block->chunk.appendRaw(bytes);
        if (overflow)
            block->chunk.append16u(0x10000); // carries the overflow into the block
        addData(block);
    }
    auto* cut = new Cut;
    cut->kind = CutRaster;
    cut->quality = uint8_t(_cutQuality);
    // A null entry means endPiece writes no bit table or load command for this cut.
    cut->entry = co2 && _piece->face == 3 ? nullptr : makeBitEntry(bit, SubRaster);
    cut->flags = flags;
    cut->first = origin;
    // Brings sixteenths back to whole units, measured from the reference; a base 32 sixteenths
    // below it gives -2. The range is rounded to nearest in integers: 24 gives 2 and 23 gives 1,
    // which works because it is never negative.
    cut->baseDepth = roundHalfAway((base - referenceDepth) / 16.0);
    cut->size1 = int(lines.size());
    cut->size2 = lines.empty() ? 0 : int(lines.front().size());
    cut->depthRange = (range + 8) / 16;
    cut->data = block;
    _piece->cuts.append(cut);
}

// ---- Vectors and cut-throughs ----

void Script3::clampPoint(const Piece* p, double& x, double& y) const
{
    // Rotary pieces have keep-outs and flat pieces have a margin, so one formula serves both. At
    // 1000 units per inch a rotary piece 5000 long allows y from 600 to 4600. The max keeps the
    // upper bound from falling under the lower one on a very short piece, where std::clamp would
    // be undefined.
    x = std::clamp(x, double(-p->flatMargin), double(p->flatMargin + p->width));
    y = std::clamp(y, double(-p->flatMargin + p->rotaryKeepOutSouth),
                   double(std::max(p->flatMargin + p->length - p->rotaryKeepOutNorth,
                                   -p->flatMargin + p->rotaryKeepOutSouth)));
}

// Stores a curve control point in sixteenths of a unit, cut toward zero, so 10.5 becomes 168. y
// comes before x, the reverse of a point record. The 0x80 in y's top byte still tells the two
// kinds apart after extractVector has dropped the leading tag.
void Script3::controlPoint(Cut* cut, double x, double y)
{
    const long long x16 = (long long)(x * 16);
    const long long y16 = (long long)(y * 16);
    if (std::llabs(y16) > 0x3FFFFF)
        recordError(QStringLiteral("Control point size overflow"));
    Chunk& c = cut->points;
    c.append8(1); // a control record follows
    c.append8(0x80 | (unsigned(y16 >> 16) & 0x3F));
    c.append8(unsigned(y16 >> 8));
    c.append8(unsigned(y16));
    c.append24(x16);
}

// Empties the fitting window so that no point, depth or tangent of one cut reaches the next. It
// runs both when a cut gets its first point and when a cut is closed.
void Script3::resetFeed()
{
    _buffered.clear();
    _bufferedD.clear();
    _pending.clear();
    _pendingD.clear();
    _tangent = {};
}

// Says whether a point should be recorded, and has a side effect: on a cut with no records yet it
// sets the start point and clears the fitting window. The start is what joinCuts and orderCuts
// later match against.
bool Script3::validatePoint(Cut* cut, int x, int y, int z, bool skipSame)
{
    if (cut->points.length() == 0) {
        cut->first = {x, y, z};
        resetFeed();
        return true;
    }
    return !(skipSame && cut->last.x == x && cut->last.y == y && cut->last.z == z);
}

// Appends a ten-byte record: tag, three bytes of x, then y, z - d and d in two bytes each. For z
// of -20 and d of 5 it holds -25 and 5, and extractVector gets z back by adding them. Any change
// to this layout must be made there as well.
void Script3::dataPoint(Cut* cut, int x, int y, int z, int d)
{
    if (std::abs(x) > 0x3FFFFF)
        recordError(QStringLiteral("Data point size overflow"));
    Chunk& c = cut->points;
    c.append8(0); // a point record follows
    c.append8(unsigned(x >> 16) & 0x3F);
    c.append8(unsigned(x >> 8));
    c.append8(unsigned(x));
    c.append16(y);
    c.append16(z - d);
    c.append16(d);
    cut->last = {x, y, z};
}

// If a cut is already open the call is ignored, and later points go on into that cut with its
// original bit and flags.
void Script3::vectorBegin(Bit* bit, unsigned short flags, unsigned short passDepth)
{
    if (_piece && !_piece->open)
        openCut(CutVector, bit, SubVector, flags, passDepth);
}

// Callers must have checked that there is a current piece and no open cut, since the open pointer
// is overwritten. The cut joins the piece's list only in vectorEnd.
void Script3::openCut(int kind, Bit* bit, BitSubEnum sub, unsigned short flags, unsigned short passDepth)
{
    auto* cut = new Cut;
    cut->kind = kind;
    cut->quality = uint8_t(_cutQuality);
    cut->entry = makeBitEntry(bit, sub);
    cut->flags = flags;
    cut->passDepth = passDepthFor(passDepth, _piece->upi);
    _piece->open = cut;
    // This is a squared length, compared with squared spans in vectorOptimal. At 1000 units per
    // inch it is 500000, a span of about 707 units.
    _fitDistance = (long long)_piece->upi * _piece->upi / 2;
}

// Records a point directly, without curve fitting, in whichever kind of cut is open. A point equal
// to the last one after clamping is dropped, so a path pressed against the limit doesn't pile up
// copies.
void Script3::vectorPoint(int x, int y, int z)
{
    if (!_piece || !_piece->open)
        return;
    double fx = x, fy = y;
    clampPoint(_piece, fx, fy);
    if (validatePoint(_piece->open, int(fx), int(fy), z, true))
        dataPoint(_piece->open, int(fx), int(fy), z, 0);
}

// Feeds the curve fitter. The first point is recorded at once and starts the window. Later ones
// wait in _pending, then move to _buffered, and are fitted whenever the window spans the fit
// distance. What is left over reaches the cut only through vectorFlush.
void Script3::vectorOptimal(double x, double y, double z, double d)
{
    if (!_piece || !_piece->open)
        return;
    Cut* cut = _piece->open;
    clampPoint(_piece, x, y);
    const Point3d<double> p(roundHalfAway(x), roundHalfAway(y), roundHalfAway(z));
    const bool first = cut->points.length() == 0;
    // With skipSame false this never rejects a point. The call is needed for what it does on the
    // first one: it stores the start and empties the window.
    if (!validatePoint(cut, int(p.x), int(p.y), int(p.z), false))
        return;
    if (first) {
        _buffered.append(p);
        _bufferedD.append(d);
        dataPoint(cut, int(p.x), int(p.y), int(p.z), roundHalfAway(d));
        return;
    }
    if (!_pending.isEmpty()) {
        const Point3d<double> q = p - _pending.first();
        // Points were rounded to whole units, so any change of position passes this test. The
        // pending group therefore holds repeats of one position, and averaging mainly merges their
        // d values: 2 and 4 become 3.
        if (q.x * q.x + q.y * q.y + q.z * q.z > 0.25) {
            // The pending points become their centroid.
            Point3d<double> centroid;
            double dSum = 0;
            for (int i = 0; i < _pending.size(); ++i) {
                centroid += _pending[i];
                dSum += _pendingD[i];
            }
            centroid = centroid / double(_pending.size());
            _buffered.append(centroid);
            _bufferedD.append(dSum / double(_pending.size()));
            _pending.clear();
            _pendingD.clear();
            auto spanned = [&] {
                const Point3d<double> r = centroid - _buffered.first();
                return r.x * r.x + r.y * r.y + r.z * r.z >= double(_fitDistance);
            };
            // Each fit removes at least one point from the front, so the loop ends once the rest
            // of the window is shorter than the fit distance or a single point is left.
            while (_buffered.size() > 1 && spanned())
                processOptimal(false);
        }
    }
    _pending.append(p);
    _pendingD.append(d);
    cut->last = {int(p.x), int(p.y), int(p.z)};
}

// One fit over the front of the window: a line becomes a point record, a
// cubic two control records and its end point.
void Script3::processOptimal(bool final)
{
    Cut* cut = _piece ? _piece->open : nullptr;
    const int n = int(_buffered.size());
    if (!cut || n < 2)
        return;
    // In mid-path a long window is fitted only over its front: 20 points give a count of 8,
    // leaving the rest as later context. Windows under 10 points, and the final flush, may use
    // everything up to the last point.
    const int count = final || n < 10 ? n - 1 : std::max((n - 4) / 2, 1);
    ErrorStruct error;
    int kind = 0;
    Point3d<double> out[4];
    // The tangent is handed to every fit of the cut and is cleared only by resetFeed or
    // vectorFlush, so it must not be reset between segments.
    int c = fitSpline(_buffered, count, &_tangent, 0.5, 0.1, &error, &kind, out);
    if (c < 1 || c > count)
        c = count; // a fit that covers nothing would never end
    const Point3d<double>& end = kind == FitCubic ? out[3] : out[1];
    const int d = roundHalfAway(_bufferedD[c]);
    // If a segment starts at most half a unit above 0 and ends at exactly 0, as from 0.4 to 0, its
    // start is first recorded at z 0.
    if (out[0].z > 0 && out[0].z <= 0.5 && end.z == 0)
        dataPoint(cut, roundHalfAway(out[0].x), roundHalfAway(out[0].y), 0, d);
    if (kind == FitCubic) {
        // Both control records must come before the end point, because extractVector closes them
        // with the check byte of the point that follows.
        controlPoint(cut, out[1].x, out[1].y);
        controlPoint(cut, out[2].x, out[2].y);
        dataPoint(cut, roundHalfAway(out[3].x), roundHalfAway(out[3].y), roundHalfAway(out[3].z), d);
    } else {
        dataPoint(cut, roundHalfAway(out[1].x), roundHalfAway(out[1].y), roundHalfAway(out[1].z), d);
    }
    // Point c stays as the new front, since the next segment starts where this one ended. A window
    // of 20 with 8 covered keeps 12. The depth list is cut alike so that the indexes still match.
    _buffered = _buffered.mid(c);
    _bufferedD = _bufferedD.mid(c);
}

// Fits everything still waiting. The last pending point is used as it is, not averaged, so the
// path finishes on the last point fed in. Clearing the tangent lets what follows start in a new
// direction.
void Script3::vectorFlush()
{
    if (!_piece || !_piece->open)
        return;
    if (!_pending.isEmpty()) {
        _buffered.append(_pending.last());
        _bufferedD.append(_pendingD.last());
        _pending.clear();
        _pendingD.clear();
    }
    while (_buffered.size() > 1)
        processOptimal(true);
    _tangent = {};
}

// Closes the open cut, whether vector or cut-through. The flush has to come before open is
// cleared, because processOptimal writes through that pointer. A cut that overflowed or received
// no points is deleted and never reaches the piece's list.
void Script3::vectorEnd()
{
    if (!_piece || !_piece->open)
        return;
    vectorFlush();
    Cut* cut = _piece->open;
    _piece->open = nullptr;
    resetFeed();
    if (cut->points.overflow()) {
        recordError(QStringLiteral("Data overflow"));
        delete cut;
        return;
    }
    if (cut->points.length() == 0) {
        delete cut;
        return;
    }
    _piece->cuts.append(cut);
}

void Script3::cutBegin(unsigned short flags, int length1, int length2, int length3, int xmin, int xmax, int ymin,
                       int ymax, unsigned short mode1, unsigned short mode2, unsigned short mode3,
                       unsigned short passDepth, Bit* bit)
{
    if (!_piece)
        return;
    // When a cut is already open, its bit, flags and pass depth stay as they were, but the
    // lengths, box and modes below are replaced by the new values.
    if (!_piece->open)
        openCut(CutThru, bit, SubCutThru, flags, passDepth);
    Cut* cut = _piece->open;
    cut->lengths[0] = length1;
    cut->lengths[1] = length2;
    cut->lengths[2] = length3;
    cut->xmin = xmin;
    cut->xmax = xmax;
    cut->ymin = ymin;
    cut->ymax = ymax;
    cut->modes[0] = mode1;
    cut->modes[1] = mode2;
    cut->modes[2] = mode3;
}

// Vector cuts and cut-throughs that continue one another (the next starts
// within a unit of where one ends, with the same bit, flags and quality)
// become one cut. Each cut is written exactly once: a chain that runs into a
// cut another chain took is cut short before it.
void Script3::joinCuts(Piece* p)
{
    QList<Cut*> vec;
    // Only cuts with raw points and no data block yet are taken; rasters, drills and the rest stay
    // in the piece's list untouched.
    for (Cut* c : p->cuts)
        if ((c->kind == CutVector || c->kind == CutThru) && !c->data && c->points.length() > 0)
            vec.append(c);
    const int n = int(vec.size());
    if (n == 0)
        return;
    // candidates[i] holds the cuts that may follow cut i. The relation has a direction: i's end
    // must meet j's start, and no cut is reversed to make it fit.
    QVector<QList<int>> candidates(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Cut* a = vec[i];
            const Cut* b = vec[j];
            if (i != j && a->kind == b->kind && a->quality == b->quality && a->entry == b->entry &&
                a->flags == b->flags && std::abs(b->first.x - a->last.x) <= 1 && std::abs(b->first.y - a->last.y) <= 1)
                candidates[i].append(j);
        }
    // length counts the cuts known to follow and next names the chosen successor. reaches guards
    // against rings: if A and B each start where the other ends, A links to B first, and B's link
    // back to A is refused because A already leads to B.
    QVector<int> length(n, 0), next(n, -1);
    auto reaches = [&](int from, int target) {
        for (int k = from, steps = 0; k >= 0 && steps <= n; k = next[k], ++steps)
            if (k == target)
                return true;
        return false;
    };
    QList<int> queue;
    for (int i = 0; i < n; ++i)
        queue.append(i);
    // A cut whose length grew is queued again, since its successor may grow later. For A, B, C in
    // a row, A first gets length 1, then B gets 1 through C, and A's second turn raises it to 2.
    while (!queue.isEmpty()) {
        const int i = queue.takeFirst();
        bool changed = false;
        for (int j : candidates[i])
            if (length[i] <= length[j] && !reaches(j, i)) {
                length[i] = length[j] + 1;
                next[i] = j;
                changed = true;
            }
        if (changed)
            queue.append(i);
    }
    QVector<bool> consumed(n, false);
    auto chainOf = [&](int from) {
        QList<int> chain;
        for (int k = from; k >= 0 && !consumed[k] && !chain.contains(k); k = next[k])
            chain.append(k);
        return chain;
    };
    QList<Cut*> joined;
    // Takes the longest remaining chain each round, the lowest index winning a tie. Lengths are
    // measured afresh because cuts already taken shorten other chains. Each round uses up at least
    // the starting cut, so the loop ends.
    while (true) {
        int best = -1;
        qsizetype bestLength = 0;
        for (int i = 0; i < n; ++i) {
            if (consumed[i])
                continue;
            const qsizetype l = chainOf(i).size();
            if (best < 0 || l > bestLength) {
                best = i;
                bestLength = l;
            }
        }
        if (best < 0)
            break;
        const QList<int> chainIdx = chainOf(best);
        QList<Cut*> chain;
        for (int k : chainIdx) {
            chain.append(vec[k]);
            consumed[k] = true;
        }
        joined.append(extractVector(chain));
    }
    // The originals can go only now, after every chain has been copied. Their bit entries live on
    // in the piece and are used by the joined cuts.
    for (Cut* c : vec) {
        p->cuts.removeOne(c);
        delete c;
    }
    p->cuts.append(joined);
}

// The chain's raw points become one new cut with its data block: a record
// count, then point records (each closed by its check byte), repeated points
// left out.
Script3::Cut* Script3::extractVector(const QList<Cut*>& chain)
{
    const Cut* head = chain.first();
    auto* cut = new Cut;
    cut->kind = head->kind;
    cut->quality = head->quality;
    cut->entry = head->entry;
    cut->flags = head->flags;
    cut->first = head->first;
    cut->xmin = head->xmin;
    cut->xmax = head->xmax;
    cut->ymin = head->ymin;
    cut->ymax = head->ymax;
    std::copy(std::begin(head->lengths), std::end(head->lengths), std::begin(cut->lengths));
    std::copy(std::begin(head->modes), std::end(head->modes), std::begin(cut->modes));
    cut->passDepth = head->passDepth;
    auto* block = new ScriptData;
    block->name = QStringLiteral("Vector Cut");
    Chunk& out = block->chunk;
    // Reserves the record count, which isn't known until all points are copied and is filled in at
    // the end.
    out.append16u(0);
    const bool withZ = cut->kind == CutVector;
    int px = -1, py = -1, pzd = -1;
    int count = 0;
    // Starts below any possible value so that the first point sets both maxima, even if all depths
    // are negative.
    cut->maxCut = INT_MIN;
    cut->maxZ = INT_MIN;
    // The previous point is kept across the whole chain, so the shared point where two cuts meet
    // is written once. The box grows to cover every cut; the first two lengths take the smallest
    // value and the third the largest.
    for (const Cut* c : chain) {
        cut->last = c->last;
        cut->xmin = std::min(cut->xmin, c->xmin);
        cut->xmax = std::max(cut->xmax, c->xmax);
        cut->ymin = std::min(cut->ymin, c->ymin);
        cut->ymax = std::max(cut->ymax, c->ymax);
        cut->lengths[0] = std::min(cut->lengths[0], c->lengths[0]);
        cut->lengths[1] = std::min(cut->lengths[1], c->lengths[1]);
        cut->lengths[2] = std::max(cut->lengths[2], c->lengths[2]);
        const QByteArray raw = c->points.data();
        uint8_t check = 0;
        int pendingControls = 0;
        qsizetype at = 0;
        while (at < raw.size()) {
            auto u = [&](int i) { return uint8_t(raw[at + i]); };
            if (u(0) == 1 && at + 7 <= raw.size()) {
                // A control record is copied whole and closed by the next point's check.
                for (int i = 1; i < 7; ++i) {
                    out.append8(u(i));
                    // The check byte rotates left by one bit and then adds the next byte, modulo
                    // 256: 0x81 followed by 0x05 gives 0x03 + 0x05 = 0x08. It isn't reset here, so
                    // it carries on into the following point.
                    check = uint8_t(((check << 1) | (check >> 7)) + u(i));
                }
                ++count;
                ++pendingControls;
                at += 7;
                continue;
            }
            // An unknown tag or a record cut short ends the copying for this cut, since the start
            // of the next record can't be found.
            if (u(0) != 0 || at + 10 > raw.size())
                break;
            int x = (u(1) << 16) | (u(2) << 8) | u(3);
            // Extends the sign of the 22-bit x: 0x3FFFFE becomes -2.
            if (x & 0x200000)
                x -= 0x400000;
            const int y = int16_t((u(4) << 8) | u(5));
            const int zd = int16_t((u(6) << 8) | u(7));
            const int d = int16_t((u(8) << 8) | u(9));
            at += 10;
            // maxCut follows the stored z - d, while maxZ adds d back to get the point's own z.
            // writeCut puts the first in the command and uses the second for the header depth.
            cut->maxCut = std::max(cut->maxCut, zd);
            cut->maxZ = std::max(cut->maxZ, zd + d);
            // A repeated position may be skipped only when no control records are waiting.
            // Otherwise it ends a curve that returns to its start, and its check byte is needed to
            // close the controls.
            if (x == px && y == py && zd == pzd && pendingControls == 0)
                continue;
            const int start = out.length();
            out.append8(unsigned(x >> 16) & 0x3F);
            out.append8(unsigned(x >> 8));
            out.append8(unsigned(x));
            out.append16(y);
            // Vector records take eight bytes with their check byte. Cut-throughs carry no depth
            // here and take six.
            if (withZ) {
                out.append8(unsigned(zd));
                out.append8(unsigned(d));
            }
            for (int i = start; i < out.length(); ++i)
                check = uint8_t(((check << 1) | (check >> 7)) + out.at(i));
            out.append8(check);
            check = 0;
            pendingControls = 0;
            ++count;
            px = x;
            py = y;
            pzd = zd;
        }
    }
    if (count > 0xFFFF)
        recordError(QStringLiteral("Data overflow"));
    out.put16(0, unsigned(count));
    addData(block);
    cut->data = block;
    return cut;
}

// ---- Drills, keyholes, edge routs ----

void Script3::drillCmd(int, Bit* bit, int flags, int diameter, int x, int y, int depth, unsigned short passDepth)
{
    // A hole centred off the piece is silently left out; one exactly on the far edge is kept.
    if (!_piece || x < 0 || y < 0 || x > _piece->width || y > _piece->length)
        return;
    const bool co2 = _piece->flagsByte == 0x20;
    auto* cut = new Cut;
    cut->kind = CutDrill;
    cut->quality = uint8_t(_cutQuality);
    cut->entry = co2 ? nullptr : makeBitEntry(bit, SubDrill);
    cut->flags = uint16_t(flags);
    cut->size1 = diameter;
    cut->first = {x, y, depth};
    // Applies the same turning of axes as carveRaster, so holes line up with the carved pattern.
    // On face 0 with a height of 1000, y of 100 becomes an x of 899.
    if (co2) {
        if (_piece->face == 3)
            cut->first = {y, _piece->board->faceWidthUnits(0) - x - 1, depth};
        else
            cut->first = {_piece->board->faceHeightUnits(0) - y - 1, x, depth};
    }
    cut->last = cut->first;
    cut->passDepth = passDepthFor(passDepth, _piece->upi);
    _piece->cuts.append(cut);
}

// A hole without a depth. Flag bit 0 makes writeCut leave the depth field out and mark the board
// header with 0x40, as a cut-through does.
void Script3::drill(int face, Bit* bit, double diameter, double x, double y, unsigned short passDepth)
{
    drillCmd(face, bit, 1, roundHalfAway(diameter), roundHalfAway(x), roundHalfAway(y), 0, passDepth);
}

void Script3::drill(int face, Bit* bit, double diameter, double x, double y, double depth, unsigned short passDepth)
{
    // The depth is rounded before the test, so 0.4 gives no hole at all and 0.5 gives one of depth
    // 1.
    const int d = roundHalfAway(depth);
    if (d <= 0)
        return;
    drillCmd(face, bit, 0, roundHalfAway(diameter), roundHalfAway(x), roundHalfAway(y), d, passDepth);
}

void Script3::keyhole(int x1, int y1, Bit* bit, int x2, int y2, int depth)
{
    // Only the starting point is tested against the piece; the far end is taken as given.
    if (!_piece || x1 < 0 || y1 < 0 || x1 > _piece->width || y1 > _piece->length)
        return;
    auto* cut = new Cut;
    cut->kind = CutKeyhole;
    cut->quality = uint8_t(_cutQuality);
    cut->entry = makeBitEntry(bit, SubKeyhole);
    // For keyholes the flags field holds the direction code, not option bits.
    cut->flags = uint16_t(keyholeDirection(x1, y1, x2, y2));
    cut->first = {x1, y1, depth};
    cut->last = {x2, y2, depth};
    cut->size1 = x2;
    cut->size2 = y2;
    _piece->cuts.append(cut);
}

void Script3::edgeRout(Bit* bit, int depth, int inset, unsigned short passDepth)
{
    if (!_piece)
        return;
    auto* cut = new Cut;
    cut->kind = CutEdgeRout;
    cut->quality = uint8_t(_cutQuality);
    cut->entry = makeBitEntry(bit, SubEdgeRout);
    // An edge rout has no position of its own, so ordering treats it as lying at the origin. Only
    // the z of this point, the depth, is written.
    cut->first = {0, 0, depth};
    cut->inset = inset;
    cut->passDepth = passDepthFor(passDepth, _piece->upi);
    _piece->cuts.append(cut);
}

// ---- Order ----

QList<Script3::Cut*> Script3::orderCuts(const QList<Cut*>& cuts, const Board& board)
{
    QList<Cut*> byKind[6];
    QList<Cut*> thru;
    // Besides sorting the cuts by kind, this pass widens _xMin and _xMax, which keep growing over
    // all pieces ordered by this object.
    for (Cut* c : cuts) {
        int lo = c->first.x, hi = c->first.x;
        if (c->kind == CutThru) {
            lo = c->xmin;
            hi = c->xmax;
        } else if (c->kind == CutRaster) {
            hi = c->first.x + c->size1;
        } else if (c->kind == CutVector) {
            lo = std::min(c->first.x, c->last.x);
            hi = std::max(c->first.x, c->last.x);
        }
        _xMin = std::min(_xMin, lo);
        _xMax = std::max(_xMax, hi);
        if (c->kind == CutThru)
            thru.append(c);
        else if (c->kind >= 0 && c->kind < 6)
            byKind[c->kind].append(c);
    }
    const bool rotary = board.isRotary();
    // On a rotary board the path is chained the other way round: it starts from the far x side,
    // and a candidate's end is measured against the previous cut's start.
    const Point start = rotary ? Point{board.faceWidthUnits(0), 0, 0} : Point{};
    QList<Cut*> result;
    Cut* previous = nullptr;
    auto refPoint = [&] { return !previous ? start : rotary ? previous->first : endOf(previous); };
    // Each kind is finished before the next begins, whatever the distances, so all drilling comes
    // before the first cut-through. previous carries over, so each group starts from where the
    // last one stopped.
    for (int kind : {int(CutRaster), int(CutVector), int(CutDrill), int(CutThru), int(CutEdgeRout),
                     int(CutKeyhole)}) {
        if (kind == CutThru) {
            // Inside first: a cut-through is free once nothing untaken lies
            // strictly inside it; the nearest free one goes next.
            auto inside = [](const Cut* o, const Cut* i) {
                // Strict on all four sides: boxes that are equal or share an edge don't contain
                // each other, so neither has to wait.
                return o->xmin < i->xmin && o->ymin < i->ymin && i->xmax < o->xmax && i->ymax < o->ymax;
            };
            QList<Cut*> left = thru;
            QList<Cut*> freeList;
            for (Cut* c : left) {
                bool hasInner = false;
                for (Cut* o : left)
                    if (o != c && inside(c, o))
                        hasInner = true;
                if (!hasInner)
                    freeList.append(c);
            }
            while (!freeList.isEmpty()) {
                const Point ref = previous ? endOf(previous) : Point{};
                Cut* best = nullptr;
                for (Cut* c : freeList)
                    if (!best || distance(c->first, ref) < distance(best->first, ref))
                        best = c;
                freeList.removeOne(best);
                left.removeOne(best);
                result.append(best);
                previous = best;
                // Only cuts around the one just taken can have become free. With A around B around
                // C, taking C frees B, while A still waits because B is left inside it.
                for (Cut* o : left) {
                    if (freeList.contains(o) || !inside(o, best))
                        continue;
                    bool hasInner = false;
                    for (Cut* i : left)
                        if (i != o && inside(o, i))
                            hasInner = true;
                    if (!hasInner)
                        freeList.append(o);
                }
            }
            continue;
        }
        QList<Cut*>& list = byKind[kind];
        while (!list.isEmpty()) {
            const Point ref = refPoint();
            const BitEntry* prevEntry = previous ? previous->entry : nullptr;
            Cut* choice = nullptr;
            long long choiceD = 0;
            for (Cut* c : list) {
                const long long d = distance(rotary ? endOf(c) : c->first, ref);
                if (!choice) {
                    choice = c;
                    choiceD = d;
                    continue;
                }
                // Staying on the loaded bit outranks distance: a cut with the same entry 500 away
                // beats one with another bit 10 away. Distance decides among equals, ties keep the
                // earlier cut, and the very first choice goes by distance alone.
                const bool cHas = previous && c->entry == prevEntry;
                const bool chHas = previous && choice->entry == prevEntry;
                bool replace;
                if (!previous)
                    replace = d < choiceD;
                else if (cHas)
                    replace = !chHas || d < choiceD;
                else
                    replace = !chHas && d < choiceD;
                if (replace) {
                    choice = c;
                    choiceD = d;
                }
            }
            list.removeOne(choice);
            result.append(choice);
            previous = choice;
        }
    }
    return result;
}

// ---- Writing ----

void Script3::updateMaxDepth(int face, int depth)
{
    // Collects the deepest cut of faces 0 and 3 for the open header; the other faces have no depth
    // field there. endBoard writes the result.
    if (!_headerOpen)
        return;
    if (face == 0)
        _header.frontDepth = std::max(_header.frontDepth, depth);
    else if (face == 3)
        _header.backDepth = std::max(_header.backDepth, depth);
}

void Script3::startBoard(Piece* p)
{
    if (!p)
        return;
    // The earlier board must be closed first, because its fields are patched from _header, which
    // is replaced on the next line.
    endBoard();
    _header = BoardHeader();
    _header.board = p->board;
    _header.backDepth = _backDepth;
    _headerOpen = true;
    _lastHeaderBoard = p->board;
    // Matches no face, so endPiece always writes a load command after a new board header.
    _lastLoadFace = -1;
    writeCommand(CmdBoardHeader);
    main.append16u(p->upi);
    main.append16u(p->thickness);
    // Across the board first, then along it: the reader's width and length.
    if (p->flagsByte == 0x20) {
        main.append24u(p->width);
        main.append24u(p->length);
    } else {
        main.append24u(p->length);
        main.append24u(p->width);
    }
    main.append16u(p->flagsByte);
    // Three 16-bit fields follow: flags, front depth and back depth. Their final values depend on
    // the cuts still to come, so endBoard overwrites them at this offset.
    _header.flagsAt = main.length();
    main.append16u(0);
    main.append16u(0);
    main.append16u(_backDepth);
    ++_boardCount;
}

void Script3::endBoard()
{
    if (!_headerOpen)
        return;
    // The face count goes into the top three bits, over the face bits already gathered: two faces
    // give 0x4000. Six distinct faces at most can be counted, which still fits.
    _header.flags = (_header.flags & ~0xE000u) | (uint32_t(_header.faces) << 13);
    main.put16(_header.flagsAt, _header.flags & 0xFFFF);
    main.put16(_header.flagsAt + 2, unsigned(std::clamp(_header.frontDepth, 0, 0xFFFF)));
    main.put16(_header.flagsAt + 4, unsigned(std::clamp(_header.backDepth, 0, 0xFFFF)));
    if (_header.frontDepth > 0xFFFF || _header.backDepth > 0xFFFF)
        recordError(QStringLiteral("Code overflow"));
    _headerOpen = false;
}

void Script3::loadWood(Piece* p)
{
    // The name field is always exactly 20 Latin-1 bytes: cut at 20, ended at an embedded NUL, then
    // filled with spaces.
    QByteArray name = p->name.toLatin1().left(20);
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    name = name.leftJustified(20, ' ');
    _lastLoadFace = p->face;
    // A sled has its own load command with three extra values, and it neither sets a face bit nor
    // adds to the face count.
    if (p->board->sled) {
        writeCommand(CmdSledLoadWood);
        main.appendRaw(name);
        main.append24u(p->board->sledValues[0]);
        main.append24u(p->board->sledValues[1]);
        main.append16u(p->board->sledValues[2]);
        return;
    }
    writeCommand(CmdLoadWood);
    main.appendRaw(name);
    const int bit = faceBit(p->face);
    // Each face counts once per board. Coming back to one, as in the order 0, 3, 0, writes 0 in
    // place of the face word so that the command keeps its size.
    if (_header.flags & uint32_t(bit)) {
        printf("Error %d in addFace()\n", -1);
        main.append16u(0);
        return;
    }
    // 0x8000 marks every face after the board's first, so the count must be raised only after this
    // word is written.
    main.append16u(unsigned(bit | (_header.faces > 0 ? 0x8000 : 0)));
    ++_header.faces;
    _header.flags |= uint32_t(bit);
}

// An entry's position in the list becomes its number in the load commands, so the list must not be
// reordered once this has run. Sizes are scaled to units: a width of 0.25 at 1000 units per inch
// is written as 250.
void Script3::writeBitTable(Piece* p)
{
    writeCommand(CmdBitHeader);
    main.append8(unsigned(p->bits.size()));
    if (p->bits.size() > 255)
        recordError(QStringLiteral("Code overflow"));
    for (int i = 0; i < p->bits.size(); ++i) {
        const BitEntry* e = p->bits[i];
        writeCommand(CmdBitEntry);
        main.append8(unsigned(i));
        main.append16u(roundHalfAway(double(p->upi) * e->width));
        main.append32(uint32_t(e->code));
        main.append16u(e->sub);
        main.append16u(roundHalfAway(double(e->spare) * p->upi));
        main.append16u(roundHalfAway(double(e->length) * p->upi));
        main.append16u(roundHalfAway(double(e->depth) * p->upi));
    }
}

void Script3::writeCut(Piece* p, Cut* c)
{
    switch (c->kind) {
    case CutRaster:
        writeCommand(CmdRasterCut);
        // Remembers where the four zero bytes for the data block stand in the command stream.
        // Vector cuts and cut-throughs do the same; the other kinds have no block.
        c->dataPosition = main.length();
        main.append32(0);
        main.append16u(c->flags);
        main.append24(c->first.x);
        main.append24(c->first.y);
        main.append16(c->baseDepth);
        main.append24(c->size1);
        main.append24(c->size2);
        main.append16(c->depthRange);
        updateMaxDepth(p->face, c->depthRange);
        break;
    case CutVector:
        writeCommand(CmdVectorCut);
        c->dataPosition = main.length();
        main.append32(0);
        main.append16u(c->flags + 0x600);
        main.append24u(0);
        main.append24u(0);
        main.append16(c->maxCut);
        main.append16u(c->passDepth);
        updateMaxDepth(p->face, c->maxZ);
        break;
    case CutThru: {
        unsigned flags2 = c->flags;
        // A length is announced by its flag and written below only if that flag is set, so the two
        // always agree. Lengths of 0, 300 and 0 set 0x20 and write one field.
        if (c->lengths[0] > 0)
            flags2 |= 0x10;
        if (c->lengths[1] > 0)
            flags2 |= 0x20;
        if (c->lengths[2] > 0)
            flags2 |= 0x40;
        writeCommand(CmdCutThru);
        c->dataPosition = main.length();
        main.append32(0);
        main.append8(((flags2 >> 8) & 0xFF) | 0x03);
        main.append8(flags2 & 0xFF);
        main.append24u(0);
        main.append24u(0);
        for (int i = 0; i < 3; ++i)
            if (flags2 & (0x10u << i))
                main.append16u(c->lengths[i]);
        main.append8(0);
        // Packs the three modes into one byte: the first from bit 6, the second in bits 0 to 2,
        // the third less one in bits 3 to 5. Modes 1, 2 and 3 give 0x40 + 0x02 + 0x10 = 0x52.
        main.append8(unsigned((c->modes[0] << 6) | (c->modes[1] & 7) | (((c->modes[2] - 1) << 3) & 0x38)));
        main.append16u(c->passDepth);
        _header.flags |= 0x40;
        break;
    }
    case CutDrill: {
        const unsigned flags = c->flags + 0x200u;
        writeCommand(CmdDrillHole);
        main.append16u(flags);
        main.append24(c->first.x);
        main.append24(c->first.y);
        // The depth field exists only when bit 0 is clear, so the command's length depends on this
        // flag.
        if (!(flags & 1)) {
            main.append16(c->first.z);
            updateMaxDepth(p->face, c->first.z);
        } else {
            _header.flags |= 0x40;
        }
        main.append16(c->size1);
        main.append16u(c->passDepth);
        break;
    }
    case CutEdgeRout:
        writeCommand(CmdEdgeRout);
        main.append16u(c->flags + 0x200u);
        main.append16(c->inset);
        main.append16(c->first.z);
        main.append16u(c->passDepth);
        updateMaxDepth(p->face, c->first.z);
        break;
    case CutKeyhole: {
        writeCommand(CmdKeyhole);
        main.append16u(c->flags);
        main.append24(c->first.x);
        main.append24(c->first.y);
        main.append16(c->first.z);
        // The slot is written as a start and a rounded straight length, with its direction in the
        // flags. An offset of 300 and 400 gives 500.
        const double dx = c->last.x - c->first.x, dy = c->last.y - c->first.y;
        main.append16(int(std::floor(std::sqrt(dx * dx + dy * dy) + 0.5)));
        updateMaxDepth(p->face, c->first.z);
        break;
    }
    default: break;
    }
}

void Script3::endPiece()
{
    Piece* p = _piece;
    if (!p)
        return;
    if (p->open) {
        // A cut never ended is finished as if it had been.
        vectorEnd();
    }
    // Joining comes before ordering, because the order depends on where the joined cuts start and
    // end.
    joinCuts(p);
    p->cuts = orderCuts(p->cuts, *p->board);
    // Moves the bit of the first cut that has one to the end of the list: A, B, C with B used
    // first becomes A, C, B. This has to happen before the table and any index are written.
    for (Cut* c : p->cuts)
        if (c->entry) {
            p->bits.removeOne(c->entry);
            p->bits.append(c->entry);
            break;
        }
    const BitEntry* prevEntry = nullptr;
    bool tableWritten = false;
    for (Cut* c : p->cuts) {
        // Headers are written only once a cut needs them, so a piece without cuts adds no
        // commands. Pieces in a row on the same board share one header, and each new face adds a
        // load command.
        if (!_headerOpen || p->board != _lastHeaderBoard)
            startBoard(p);
        if (p->face != _lastLoadFace)
            loadWood(p);
        // The table goes out once per piece, just before its first load command. prevEntry starts
        // as null, so each piece loads its bit again, as does a cut that follows one without an
        // entry.
        if (c->entry && c->entry != prevEntry) {
            if (!tableWritten) {
                writeBitTable(p);
                tableWritten = true;
            }
            writeCommand(CmdLoadBit);
            main.append8(unsigned(p->bits.indexOf(c->entry)));
        }
        prevEntry = c->entry;
        // The quality last written is remembered across pieces, so the command appears only on a
        // change.
        if (c->quality != _writtenQuality) {
            writeCommand(CmdSetQuality);
            main.append8(c->quality);
            _writtenQuality = c->quality;
        }
        writeCut(p, c);
    }
    // The piece stays in _pieces with its cuts, and the board header stays open so that another
    // face of the same board can follow.
    _piece = nullptr;
}

// The mesh sampled round its Y axis into a wrapped relief: the rotary jig's
// and the fourth axis's projects.
#include "mesh/StlShape.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "machine/firmware/Machine.h"
#include "mesh/MeshDocumentHost.h"
#include "mesh/MeshProgress.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

// Widened from the jig's floats before the margin is added.
const double StlShape::MAX_CYLINDER_RADIUS = double(Machine::ROTARY_DIA) * 0.5 + 1e-6;
const double StlShape::MAX_CYLINDER_LENGTH = double(Machine::ROTARY_LEN) + 1e-6;
// The margin also matters when these heights become board units further down. A sum of exactly
// 0.75 in times 128 should floor to 96, and the extra millionth keeps a rounding loss in the
// widened floats from making it 95.
const double StlShape::HEAD_KEEPOUT_REGION_HEIGHT = double(Machine::ROTARY_KO_S) + 1e-6;
const double StlShape::TAIL_KEEPOUT_REGION_HEIGHT = double(Machine::ROTARY_KO_N) + 1e-6;
const double StlShape::PARTING_REGION_HEIGHT = double(Machine::ROTARY_RAMP_LEN) + 1e-6;

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
// Grid rows, stored radii, board sizes and cut depths all use this one scale, so a radius of 1 in
// is 128 in each of them.
constexpr int UnitsPerInch = 128;
// The 320 is MAX_4TH_AXIS_RADIUS in board units, 2.5 x 128. It is also written out where the
// fourth-axis board and its depth are set, so a change of that radius has to reach all of these
// places.
constexpr int FourthAxisColumns = 2011; // ceil(2 pi x 320)

// The angle round the Y axis, 0 towards -z and a quarter turn towards -x. It must stay the inverse
// of the ray direction (-sin, 0, -cos) used in the sampling loop, or facets would be looked for in
// the wrong columns.
double angleOf(const Point3d<double>& p)
{
    const double a = std::atan2(-p.x, -p.z);
    return a < 0 ? a + TwoPi : a;
}

// Each edge's cross product with the hit point and with the opposite corner
// point the same way (zero counts as inside).
bool insideTriangle(const Point3d<double>* v, const double hit[3])
{
    for (int e = 0; e < 3; ++e) {
        const Point3d<double>& a = v[e];
        const Point3d<double>& b = v[(e + 1) % 3];
        const Point3d<double>& c = v[(e + 2) % 3];
        const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
        const double px = hit[0] - a.x, py = hit[1] - a.y, pz = hit[2] - a.z;
        const double qx = c.x - a.x, qy = c.y - a.y, qz = c.z - a.z;
        const double h[3] = {ey * pz - ez * py, ez * px - ex * pz, ex * py - ey * px};
        const double o[3] = {ey * qz - ez * qy, ez * qx - ex * qz, ex * qy - ey * qx};
        // Comparing with the opposite corner makes the test independent of winding. For the edge
        // (0,0,0) to (4,0,0) with opposite corner (0,4,0), a hit at (1,-1,0) gives h.z = -4 and
        // o.z = 16; the product -64 puts it outside.
        if (h[0] * o[0] + h[1] * o[1] + h[2] * o[2] < 0)
            return false;
    }
    return true;
}

// Four significant digits without trailing zeros, for the "actual:limit" texts of the host's
// warnings: 65.171875 becomes 65.17.
QString fourDigits(double value)
{
    return QString::number(value, 'g', 4);
}

} // namespace

// Corners are enough, because no point of a flat triangle lies farther from a line than its
// farthest corner. The y coordinate plays no part.
double StlShape::getMaxRadius() const
{
    double most = 0;
    for (const StlFile::Facet& f : facets)
        for (const Point3d<double>& v : f.vertex)
            most = std::max(most, std::sqrt(v.x * v.x + v.z * v.z));
    return most;
}

void StlShape::makeRotaryProject(double unitScale, double axisOffset, double tilt, double spin, MeshProgress* progress)
{
    makeWrappedProject(false, unitScale, axisOffset, tilt, spin, progress);
}

void StlShape::make4thAxisProject(double unitScale, double axisOffset, double tilt, double spin, MeshProgress* progress)
{
    makeWrappedProject(true, unitScale, axisOffset, tilt, spin, progress);
}

// Orients the mesh, checks it against the blank, casts one ray per cell from the Y axis, and turns
// the radii found into a pattern, a carving and a board. The board is created only after the last
// refusal, so the early returns have nothing to free.
void StlShape::makeWrappedProject(bool fourthAxis, double unitScale, double axisOffset, double tilt, double spin,
                                  MeshProgress* progress)
{
    // May be null, so each use is guarded. Without a host an oversize radius counts as cancelled
    // and the other refusals are silent.
    MeshDocumentHost* host = MeshDocumentHost::instance();
    // Tested before the mesh is touched: an unusable scale leaves the shape as it was, unlike the
    // later returns. A NaN fails the first comparison.
    if (!(unitScale > 0) || !std::isfinite(unitScale))
        return;

    // The view's orientation undone, then the model raised.
    TransformMatrix view;
    view.factory(10, 0, -spin * std::numbers::pi / 180, 0);
    const TransformMatrix tilted(tilt * std::numbers::pi / 180, 1, 0, 0);
    view *= tilted;
    transform(view.inverse());
    // Raising comes after turning, so the offset runs along the final z. The rotation axis stays
    // at x = z = 0, which is why the radius is measured only after this.
    translate(0, 0, axisOffset);

    const double limit = fourthAxis ? MAX_4TH_AXIS_RADIUS : MAX_CYLINDER_RADIUS;
    const double r = getMaxRadius() / unitScale;
    if (r > limit) {
        // The text gives diameters: a fourth-axis model of radius 3 in reads "6:5". Any answer but
        // 0 goes on with the oversize model.
        const int pressed = host ? host->warning(10, fourDigits(2 * r) + QLatin1Char(':') + fourDigits(2 * limit),
                                                 {QStringLiteral("Cancel"), QStringLiteral("Ignore")})
                                 : 0;
        if (pressed == 0)
            return;
    }

    const double R = fourthAxis ? MAX_4TH_AXIS_RADIUS : MAX_CYLINDER_RADIUS;
    // One column per 1/128 in of circumference at the blank's full radius, rounded up; nearer the
    // axis the same columns lie closer together.
    const int columns = fourthAxis ? FourthAxisColumns : int(std::ceil(TwoPi * R * UnitsPerInch));
    const double lengthIn = (maxY - minY) / unitScale;
    if (!std::isfinite(lengthIn) || lengthIn < 0)
        return;
    if (!fourthAxis) {
        const double total =
            2 * PARTING_REGION_HEIGHT + HEAD_KEEPOUT_REGION_HEIGHT + lengthIn + TAIL_KEEPOUT_REGION_HEIGHT;
        if (total > MAX_CYLINDER_LENGTH) {
            if (host)
                host->warning(11, fourDigits(total) + QLatin1Char(':') + fourDigits(MAX_CYLINDER_LENGTH), {});
            return;
        }
    }
    const double rowsExact = std::ceil(lengthIn * UnitsPerInch);
    // A model read in the wrong unit would want gigabytes: the fourth axis
    // has no length limit of its own, so the grid is bounded instead.
    if (fourthAxis && rowsExact * columns > Max4thAxisCells) {
        if (host)
            host->warning(11,
                          fourDigits(lengthIn) + QLatin1Char(':') +
                              fourDigits(std::floor(Max4thAxisCells / columns) / UnitsPerInch),
                          {});
        return;
    }
    // A model with no extent along the axis still gets one row, so the grid is never empty.
    const int rows = std::max(1, int(rowsExact));

    // Each cell holds the largest radius met so far, in 1/128 in; 0 means no surface was hit.
    std::vector<double> grid(size_t(rows) * size_t(columns), 0.0);
    const qsizetype count = facets.size();
    const qsizetype step = std::max<qsizetype>(1, count / 100);
    qsizetype pending = 0;
    if (progress)
        progress->setValue(0);
    double rmin = std::numeric_limits<double>::max(), rmax = 0;
    const double toUnits = double(UnitsPerInch) / unitScale;

    for (const StlFile::Facet& facet : std::as_const(facets)) {
        double a[3] = {angleOf(facet.vertex[0]), angleOf(facet.vertex[1]), angleOf(facet.vertex[2])};
        // Sorted angles show whether a facet crosses angle 0: it then seems to span more than half
        // a turn, and the end is carried past a full turn. Angles 10, 20 and 350 degrees give 350
        // to 380; 10, 340 and 350 give 340 to 370.
        std::sort(a, a + 3);
        double start = a[0], end = a[2];
        if (a[2] - a[0] > std::numbers::pi) {
            // Straddles angle 0.
            if (a[1] - a[0] > std::numbers::pi) {
                start = a[1];
                end = a[0] + TwoPi;
            } else {
                start = a[2];
                end = a[1] + TwoPi;
            }
        }
        double n[3] = {facet.normal.x, facet.normal.y, facet.normal.z};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A zero normal stays zero, so its facet fails the facing test below at every cell and
        // adds nothing.
        if (len > 0)
            for (double& c : n)
                c /= len;
        const double y0 = std::min({facet.vertex[0].y, facet.vertex[1].y, facet.vertex[2].y, maxY});
        const double y1 = std::max({facet.vertex[0].y, facet.vertex[1].y, facet.vertex[2].y, minY});
        // Rounded outwards, so the box may hold cells the facet misses; the triangle test decides.
        // Rows are sampled at their centres, half a cell above their lower edge.
        const double rowLow = std::floor((y0 - minY) * toUnits), rowHigh = std::ceil((y1 - minY) * toUnits);
        const double colLow = std::floor(start / TwoPi * columns), colHigh = std::ceil(end / TwoPi * columns);
        // Converting a NaN or an infinity to int is undefined, so such a facet is skipped whole.
        if (std::isfinite(rowLow) && std::isfinite(rowHigh) && std::isfinite(colLow) && std::isfinite(colHigh)) {
            const int j0 = std::max(0, int(rowLow)), j1 = std::min(rows - 1, int(std::min(rowHigh, double(rows))));
            // At most one turn is walked, however wide the angles come out.
            const int k0 = int(std::max(0.0, colLow)), k1 = int(std::min(colHigh, colLow + columns));
            for (int j = j0; j <= j1 && j < rows; ++j) {
                const double ys = (j + 0.5) * unitScale / UnitsPerInch + minY;
                for (int kk = k0; kk <= k1; ++kk) {
                    // Brings columns past the full turn back to the start: with 2011 columns, 2020
                    // becomes 9.
                    const int k = kk % columns;
                    const double theta = (k + 0.5) / columns * TwoPi;
                    const double d[3] = {-std::sin(theta), 0, -std::cos(theta)};
                    const double nd = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
                    // Keeps only facets whose normal points away from the axis along this ray.
                    // Near-parallel ones would make the division below blow up, and the negated
                    // form drops a NaN too. The result therefore depends on the facets' winding.
                    if (!(nd > 1e-6))
                        continue;
                    const Point3d<double>& p0 = facet.vertex[0];
                    // The ray starts on the axis at height ys and meets the facet's plane at t. As
                    // d has unit length, t is a distance in model units.
                    const double t = (n[0] * p0.x + n[1] * (p0.y - ys) + n[2] * p0.z) / nd;
                    const double hit[3] = {t * d[0], ys, t * d[2]};
                    if (!insideTriangle(facet.vertex, hit))
                        continue;
                    const double radius = std::abs(t) / unitScale * UnitsPerInch;
                    double& cell = grid[size_t(j) * columns + k];
                    if (radius > cell) {
                        cell = radius;
                        rmin = std::min(rmin, radius);
                        rmax = std::max(rmax, radius);
                    }
                }
            }
        }
        if (progress && ++pending >= step) {
            progress->setValue(progress->value() + 1);
            pending = 0;
            // Cancelling is noticed only at these steps, about once per hundredth of the facets.
            if (progress->wasCanceled())
                return;
        }
    }

    // This must come before the depths are worked out, since rmin still holds its huge starting
    // value when nothing was hit.
    if (rmax <= 0) {
        // No outward-facing surface seen from the axis: nothing to carve.
        if (host)
            host->warn(QCoreApplication::translate("StlShape", "No Surface Found"),
                       QCoreApplication::translate("StlShape",
                                                   "No outward-facing surface of this model was found around its "
                                                   "axis, so no project was made."));
        return;
    }

    // Empty cells lie at the depth of the cut; a model at one radius (a plain
    // dowel) has no height range: its cells stand at the top.
    const double span = rmax - rmin;
    const double empty = R * UnitsPerInch - rmin;
    std::vector<float> cells(grid.size());
    // Radii map linearly onto 1 .. 16384: with rmin 100 and rmax 200, a radius of 150 gives
    // 8192.5. A zero span would divide zero by zero, hence its own case.
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i] <= 0)
            cells[i] = float(empty);
        else
            cells[i] = span > 0 ? float((grid[i] - rmin) / span * 16383 + 1) : 16384.0f;
    }
    // Frees up to 128 MB of doubles before the turned copy and the pattern need room.
    grid = std::vector<double>();

    int patternWidth = columns, patternHeight = rows;
    if (fourthAxis) {
        // Along the axis across, round the blank down.
        std::vector<float> turned(cells.size());
        // A transpose: with 256 rows, the cell at row 3, column 10 moves to index 10 x 256 + 3 =
        // 2563.
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < columns; ++k)
                turned[size_t(k) * rows + j] = cells[size_t(j) * columns + k];
        cells.swap(turned);
        patternWidth = rows;
        patternHeight = columns;
    }
    Pattern pattern(fourthAxis ? QStringLiteral("4thAxis") : QStringLiteral("Rotary"), patternWidth, patternHeight,
                    cells.data(), 0, 0, 0, 0, 0);
    cells = std::vector<float>();
    if (!pattern.body)
        return;
    pattern.body->fix(false);
    // The rise is in inches: radii from 100 to 228 units give 1.
    pattern.setRise(float(span / UnitsPerInch));

    const int H = int(std::floor((HEAD_KEEPOUT_REGION_HEIGHT + PARTING_REGION_HEIGHT) * UnitsPerInch));
    const int T = int(std::floor((PARTING_REGION_HEIGHT + TAIL_KEEPOUT_REGION_HEIGHT) * UnitsPerInch));
    Board* board = nullptr;
    Carving* carving = nullptr;
    if (fourthAxis) {
        board = new Board(UnitsPerInch, rows, FourthAxisColumns, 320, Board::Inches, QString(), false, false, false,
                          false);
        board->fourthAxis = true;
        carving = new Carving(board, Board::Face0, pattern, 0, 0, rows, FourthAxisColumns, 0);
        carving->setOptLevel(100);
        carving->setFeather(0);
        carving->setFloorFeather(false);
        // The depth reaches from the blank's surface down to rmin: 256 leaves 64 units, half an
        // inch.
        carving->currentCut->setDepth(320 - rmin);
    } else {
        // The relief starts H units along the board and leaves T behind it; a short model still
        // gets 704 units, 5.5 in.
        board = new Board(UnitsPerInch, columns, std::max(704, H + rows + T), int(std::floor(R * UnitsPerInch + 0.5)),
                          Board::Inches, QString(), false, false, false, false);
        board->rotary = true;
        carving = new Carving(board, Board::Face0, pattern, 0, H, columns, rows, 0);
        carving->setOptLevel(100);
        carving->setFeather(0);
        carving->vFlip(true);
        carving->setFloorFeather(false);
        carving->currentCut->setDepth(R * UnitsPerInch - rmin);
    }

    Undo* undo = board->undoHistory();
    if (Bit* bit = BitManager::getInstance()->getBit(Bit::Carve, 0.125f, 0.125f, 1.25f))
        board->setPatternBit(bit, true);
    else
        qDebug("wrapped project: the bit library has no 1/8 in bit; the board keeps its own");

    // The seam: vertex 6 held at x 0 and vertex 8 at the board's width.
    const QList<Vertex*>& outline = carving->vertices();
    const double across[2] = {0.0, double(board->faceWidthUnits(0))};
    const int tied[2] = {6, 8};
    for (int i = 0; i < 2; ++i) {
        // An outline with too few vertices simply stays untied at that end.
        if (outline.size() <= tied[i])
            continue;
        auto* anchor = new ConsPoint(across[i], 0, true);
        anchor->setReadOnly(true, nullptr);
        auto* hold = new DistanceCons(outline[tied[i]], anchor, ConsValue::zero(), 1, undo);
        hold->activate(SolveThorough, undo);
    }

    board->setName(name);
    if (undo)
        undo->setState(undo->canUndo(nullptr), undo->canRedo(nullptr), true);
    // The host receives the finished board; without one nothing would hold it, so it is deleted
    // here.
    if (host)
        host->openBoard(board);
    else
        delete board;
}

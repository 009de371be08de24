/*
 * Builds raster outlines from points and curves, and turns them back into points, scan-line
 * crossings, clipped pieces or a picture. The curve methods sample their shape and pass world
 * coordinates to put, which updates the bounds and lets gridPut round to cells, fill gaps and
 * store one byte per step. The readers decode those bytes through gridPoints and divide by the
 * scale to get back to world units. Bounds and last point keep the unrounded input, while start,
 * current and steps hold grid cells, so both sets must change together.
 */
#include "geometry/Path.h"
#include "geometry/Rounding.h"

#include "geometry/PathIterator.h"
#include "geometry/PathList.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

int roundCell(double v)
{
    return TykMath::roundHalfAway(v);
}

// Direction code by dx + 4·dy + 5.
constexpr unsigned char CodeOf[11] = {0, 1, 2, 0, 3, 0, 4, 0, 5, 6, 7};
// The same rounded root of 2 as in the PathIterator tables, so m_length agrees with a sum of their
// step lengths.
constexpr double Diagonal = 1.4142;

} // namespace

Path& Path::operator=(const Path& other)
{
    // Without this test, clearing the steps below would also empty the source.
    if (this == &other)
        return *this;
    m_scale = other.m_scale;
    m_steps.clear();
    m_steps.shrink_to_fit();
    // The target capacity follows the source's step count, not its spare space, with room for 10
    // when there are no steps.
    m_steps.reserve(other.m_steps.empty() ? 10 : other.m_steps.size());
    m_steps = other.m_steps;
    m_marks = other.m_marks;
    m_marks.shrink_to_fit();
    std::copy(other.m_start, other.m_start + 3, m_start);
    std::copy(other.m_current, other.m_current + 3, m_current);
    std::copy(other.m_min, other.m_min + 3, m_min);
    std::copy(other.m_max, other.m_max + 3, m_max);
    std::copy(other.m_last, other.m_last + 3, m_last);
    m_length = other.m_length;
    m_empty = other.m_empty;
    return *this;
}

void Path::init(int scale)
{
    // The scale is the number of grid cells per world unit. The readers divide by it, so it must
    // not be 0.
    m_scale = scale;
    m_steps.clear();
    m_steps.shrink_to_fit();
    m_steps.reserve(10);
    m_marks.clear();
    clear();
}

// Drops the points and marks but keeps the scale, so the path can be filled again at the same
// resolution.
void Path::clear()
{
    m_steps.clear();
    m_marks.clear();
    m_empty = true;
    m_length = 0.0;
    for (int i = 0; i < 3; ++i) {
        m_start[i] = m_current[i] = 0;
        m_min[i] = m_max[i] = m_last[i] = 0.0;
    }
}

bool Path::isClosed() const
{
    // A path of a single point counts as closed, since its start is also its current cell.
    return !m_empty && m_start[0] == m_current[0] && m_start[1] == m_current[1];
}

void Path::put(double x, double y, double z)
{
    // A point that is not finite, or whose cell lies beyond what an int
    // holds, has no cell to round to; the gap fill toward it would walk for
    // ever. Project files can hold such reals, so the point is left out.
    const double limit = 1e9;
    // The test is written as a negation because every comparison with NaN is false; asking for >=
    // limit instead would let NaN through.
    if (!(std::fabs(x * m_scale) < limit && std::fabs(y * m_scale) < limit && std::fabs(z * m_scale) < limit))
        return;
    const double p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        // The first point sets the bounds instead of widening them, otherwise the zeros left by
        // clear would count as a point. This must come before gridPut, which resets m_empty.
        if (m_empty) {
            m_min[i] = m_max[i] = p[i];
        } else {
            m_min[i] = std::min(m_min[i], p[i]);
            m_max[i] = std::max(m_max[i], p[i]);
        }
    }
    // With scale 2, x = 1.3 becomes 2.6 and lands in cell 3, while m_last keeps 1.3 for a curve
    // that continues from here.
    gridPut(roundCell(x * m_scale), roundCell(y * m_scale), roundCell(z * m_scale));
    m_last[0] = x;
    m_last[1] = y;
    m_last[2] = z;
}

void Path::addStep(unsigned char step)
{
    if (m_steps.size() == m_steps.capacity())
        m_steps.reserve(std::max<size_t>(10, m_steps.capacity() * 2));
    m_steps.push_back(step);
}

// Moves the path to a cell, appending a step for each neighbour reached. Calls itself for the
// cells between, so m_current changes while a gap is being filled.
void Path::gridPut(int x, int y, int z)
{
    if (m_empty) {
        m_start[0] = m_current[0] = x;
        m_start[1] = m_current[1] = y;
        m_start[2] = m_current[2] = z;
        m_empty = false;
        return;
    }
    // Fill the gap with interpolated cells until the target is a neighbour.
    while (std::abs(x - m_current[0]) > 1 || std::abs(y - m_current[1]) > 1) {
        const double cx = m_current[0], cy = m_current[1], cz = m_current[2];
        const double dx = x - cx, dy = y - cy, dz = z - cz;
        // A gap is at least 2 long here, so n is at least 2 and the inner loop always puts
        // something. From (0,0) to (5,0), n is 5 and cells 1 to 4 are put, which leaves the target
        // as a neighbour. The interpolated spacing can exceed one cell, in which case the
        // recursive call fills in.
        const int n = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        for (int i = 1; i < n; ++i)
            gridPut(roundCell(cx + i * dx / n), roundCell(cy + i * dy / n), roundCell(cz + i * dz / n));
    }
    const int dx = x - m_current[0];
    const int dy = y - m_current[1];
    if (dx != 0 || dy != 0) {
        // A move of (1,0) gives index 6 and code 4, which the plain PathIterator table decodes to
        // (1,0) again. Index 5, no move at all, is excluded by the test above.
        addStep(CodeOf[dx + 4 * dy + 5]);
        m_current[0] = x;
        m_current[1] = y;
        m_length += (dx == 0 || dy == 0) ? 1.0 : Diagonal;
    }
    // Height has no step of its own: it is stored in the last step, so a change on the start cell
    // is not recorded until a step exists.
    if (z != m_current[2] && !m_steps.empty()) {
        unsigned char& last = m_steps.back();
        // The change is measured from the height before the last step, so putting the same cell
        // again replaces that step's change instead of adding to it.
        const int before = m_current[2] - stepDz(last);
        // Five signed bits hold -16 to 15. A rise from 0 to 20 is stored as 15, and since
        // m_current holds the height actually reached, the next step to height 20 adds the missing
        // 5.
        const int change = std::clamp(z - before, -16, 15);
        last = static_cast<unsigned char>((last & 7) | ((change << 3) & 0xF8));
        m_current[2] = before + change;
    }
}

void Path::putBezier(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                     double z3)
{
    // The curve starts at the last point put, or at the origin on a cleared path.
    const double p0[3] = {m_last[0], m_last[1], m_last[2]};
    const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
    auto dist = [](const double* a, const double* b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2]));
    };
    // The control polygon is at least as long as the curve, so its length gives enough points. It
    // is truncated before scaling: 2.9 at scale 4 gives 8 points, and a polygon shorter than 1
    // gives only the end point.
    const int n = static_cast<int>(dist(p0, p1) + dist(p1, p2) + dist(p2, p3)) * m_scale;
    if (n > 0) {
        // Forward differencing of the cubic with parameter step 1/n.
        double f[3], d1[3], d2[3], d3[3];
        const double h = 1.0 / n;
        for (int i = 0; i < 3; ++i) {
            const double a = -p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i];
            const double b = 3 * p0[i] - 6 * p1[i] + 3 * p2[i];
            const double c = -3 * p0[i] + 3 * p1[i];
            f[i] = p0[i];
            // These are the first, second and third differences of a·t³ + b·t² + c·t + p0 at t =
            // 0. The third is constant, so each further point costs only additions.
            d1[i] = a * h * h * h + b * h * h + c * h;
            d2[i] = 6 * a * h * h * h + 2 * b * h * h;
            d3[i] = 6 * a * h * h * h;
        }
        for (int k = 0; k < n; ++k) {
            put(f[0], f[1], f[2]);
            for (int i = 0; i < 3; ++i) {
                f[i] += d1[i];
                d1[i] += d2[i];
                d2[i] += d3[i];
            }
        }
    }
    // The loop stops one step short, and the end point is put exactly, free of the rounding error
    // the additions gather.
    put(x3, y3, z3);
}

void Path::putOval(double xc, double yc, double a, double b, double z, double angle)
{
    // The point count is an approximate perimeter in whole world units times the scale. For a = b
    // = 10 it is 62 at scale 1, giving 63 points around the oval.
    const int n =
        m_scale * static_cast<int>(std::numbers::pi * std::sqrt(2 * (a * a + b * b) - (a - b) * (a - b) / 2));
    if (n < 0)
        return;
    const double sa = std::sin(angle), ca = std::cos(angle);
    auto at = [&](double t) {
        // At angle 0, b is the half axis along x and a the one along y; t = 0 gives the point (xc
        // + b, yc).
        put(xc - a * std::sin(t) * sa + b * std::cos(t) * ca,
            yc - (b * std::cos(t) * sa + a * std::sin(t) * ca), z);
    };
    for (int k = 0; k <= n; ++k)
        at(k * 2 * std::numbers::pi / (n + 1));
    // Putting the first point again brings the path back to its start cell.
    at(0.0);
}

void Path::putLine(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double z = m_last[2];
    // Points lie one world unit apart, and put fills the cells between them at larger scales. The
    // end point itself is not put: a length of 3 gives the points at 0, 1 and 2, and a length of 0
    // gives none.
    for (int f = 0; f < len; ++f)
        put(x1 + f * dx / len, y1 + f * dy / len, z);
}

void Path::putArc(double xc, double yc, double r, double a0, double a1)
{
    // The arc runs towards growing angles. From 3π/2 to 0 the end becomes 2π, a quarter turn;
    // equal angles give no points. The end angle is excluded.
    if (a1 < a0)
        a1 += 2 * std::numbers::pi;
    const double z = m_last[2];
    // One world unit of arc per point; a radius that is not positive would
    // never advance, so it gives the first point only.
    if (!(r > 0.0)) {
        if (a0 < a1)
            put(xc + r * std::cos(a0), yc + r * std::sin(a0), z);
        return;
    }
    for (double t = a0; t < a1; t += 1.0 / r)
        put(xc + r * std::cos(t), yc + r * std::sin(t), z);
}

void Path::end()
{
    // Small slack is left alone. With 100 steps in a buffer of 1000, the copy keeps room for 150,
    // so a few more steps still fit.
    if (m_steps.capacity() - m_steps.size() > 100) {
        std::vector<unsigned char> trimmed;
        trimmed.reserve(m_steps.size() + 50);
        trimmed = m_steps;
        m_steps.swap(trimmed);
    }
}

void Path::setMark(int key, int value)
{
    // Replacing an existing value keeps each key unique, which getMark and clrMark rely on when
    // they stop at the first match.
    for (auto& m : m_marks) {
        if (m.first == key) {
            m.second = value;
            return;
        }
    }
    if (m_marks.size() == m_marks.capacity())
        m_marks.reserve(m_marks.capacity() + 8);
    m_marks.emplace_back(key, value);
}

int Path::getMark(int key) const
{
    for (const auto& m : m_marks)
        if (m.first == key)
            return m.second;
    return -1;
}

void Path::clrMark(int key, int value)
{
    for (auto it = m_marks.begin(); it != m_marks.end(); ++it) {
        // The value must match as well, so a mark that has since been set to something else stays.
        if (it->first == key && it->second == value) {
            m_marks.erase(it);
            return;
        }
    }
}

// Replays the steps from the start cell. The last point equals m_current, and a closed path
// therefore lists its start cell twice in x and y.
std::vector<Path::GridPoint> Path::gridPoints() const
{
    std::vector<GridPoint> points;
    if (m_empty)
        return points;
    points.reserve(m_steps.size() + 1);
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    GridPoint p{m_start[0], m_start[1], m_start[2]};
    points.push_back(p);
    for (unsigned char s : m_steps) {
        p.x += table[stepCode(s)].dx;
        p.y += table[stepCode(s)].dy;
        p.z += stepDz(s);
        points.push_back(p);
    }
    return points;
}

void Path::offset(int dx, int dy, int dz)
{
    if (m_scale != 1) {
        clear();
        return;
    }
    // The shifted points are collected in a second path because clear wipes this one. Putting them
    // back rebuilds the bounds and last point from whole cells, not from the original unrounded
    // input.
    Path moved(1);
    for (const GridPoint& p : gridPoints())
        moved.put(p.x + dx, p.y + dy, p.z + dz);
    clear();
    for (const GridPoint& p : moved.gridPoints())
        put(p.x, p.y, p.z);
}

void Path::append(const Path* other)
{
    if (!other || other->m_empty)
        return;
    const double s = other->m_scale;
    // Going through world units lets the scales differ: cell 6 at scale 2 is 3.0, which is cell 12
    // at scale 4. Since gridPoints returns its own list, a path can be appended to itself.
    for (const GridPoint& p : other->gridPoints())
        put(p.x / s, p.y / s, p.z / s);
}

// Counts a cell each time the outline enters a new scan line, and takes the count back where the
// outline turns around, so a peak that only touches a line adds no crossing. For the closed square
// (0,0), (2,0), (2,2), (0,2), scanned by rows, row 1 ends with one crossing at x = 0 and one at x
// = 2, and rows 0 and 2 with none.
void Path::crossGeneric(unsigned short* grid, bool columns, int x0, int y0, int w, int h) const
{
    if (m_empty)
        return;
    // "row" is the scan line (y for rows, x for columns), "along" the position on it.
    const int rowMin = columns ? x0 : y0, rowCount = columns ? w : h;
    const int alongMin = columns ? y0 : x0, alongCount = columns ? h : w;
    auto cellIndex = [&](int row, int along) -> int {
        if (row < rowMin || row >= rowMin + rowCount || alongCount <= 0)
            return -1;
        // Lines outside the window are dropped, but a position beside it is moved to the border
        // cell, so crossings to the left or right still count. With columns set, the grid is
        // stored column after column.
        along = std::clamp(along, alongMin, alongMin + alongCount - 1);
        return (row - rowMin) * alongCount + (along - alongMin);
    };
    auto takeBack = [&](int cell) {
        // The count goes down but the cell keeps the 0x80 flag, since the outline still passes it.
        if (cell >= 0)
            grid[cell] = static_cast<unsigned short>((grid[cell] - 1) | 0x80);
    };
    auto count = [&](int cell) {
        if (cell >= 0)
            ++grid[cell];
    };

    const double s = m_scale;
    const std::vector<GridPoint> points = gridPoints();
    int row = 0, rowAlong = 0, dir = 0, firstDir = 0, lastCrossing = -1;
    int prevX = 0, prevY = 0, startCell = -1;
    int startX = 0, startY = 0;
    bool first = true;
    for (const GridPoint& gp : points) {
        const int X = roundCell(gp.x / s), Y = roundCell(gp.y / s);
        // At scales above 1 several grid points can fall into one cell of the target grid; only
        // the first of a run counts.
        if (!first && X == prevX && Y == prevY)
            continue;
        prevX = X;
        prevY = Y;
        const int r = columns ? X : Y;
        const int a = columns ? Y : X;
        const int cell = cellIndex(r, a);
        if (first) {
            first = false;
            row = r;
            rowAlong = a;
            startCell = cell;
            startX = X;
            startY = Y;
            continue;
        }
        if (r != row) {
            const int newDir = r > row ? 1 : -1;
            // A reversal means the previous line was a turning line, so its crossing is withdrawn
            // before the new one is counted.
            if (newDir != dir && dir != 0)
                takeBack(lastCrossing);
            if (dir == 0)
                firstDir = newDir;
            count(cell);
            lastCrossing = cell;
            row = r;
            dir = newDir;
            rowAlong = a;
        } else {
            // Moving to a lower position along the line takes the crossing with it; any other move
            // only flags the cell.
            if (a < rowAlong && lastCrossing >= 0) {
                takeBack(lastCrossing);
                count(cell);
                lastCrossing = cell;
            } else if (cell >= 0) {
                grid[cell] |= 0x80;
            }
            rowAlong = a;
        }
    }
    const bool closed = prevX == startX && prevY == startY;
    if (!closed) {
        // The walk never counts the start cell on its own. An open path adds it here; a closed one
        // needs a correction only if it leaves and re-enters the start line in opposite
        // directions, which makes that line a turning line.
        count(startCell);
    } else if (dir != firstDir) {
        takeBack(lastCrossing);
    }
}

void Path::crossHoriz(unsigned short* grid, int x0, int y0, int w, int h) const
{
    crossGeneric(grid, false, x0, y0, w, h);
}

void Path::crossVert(unsigned short* grid, int x0, int y0, int w, int h) const
{
    crossGeneric(grid, true, x0, y0, w, h);
}

void Path::crossHoriz(float* grid, int x0, int y0, int w, int h) const
{
    if (w <= 0 || h <= 0)
        return;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<unsigned short> cells(n);
    for (size_t i = 0; i < n; ++i)
        cells[i] = static_cast<unsigned short>(static_cast<int>(grid[i]));
    crossHoriz(cells.data(), x0, y0, w, h);
    // The counts and flags go back as whole numbers, so fractions in the caller's grid are lost.
    for (size_t i = 0; i < n; ++i)
        grid[i] = cells[i];
}

PathList Path::trim(double x, double y, double w, double h) const
{
    PathList list;
    if (m_empty)
        return list;
    // The bounds cover every point put, so a path wholly inside is copied as it is, marks
    // included.
    if (m_min[0] >= x && m_max[0] <= x + w && m_min[1] >= y && m_max[1] <= y + h) {
        list.append(new Path(*this));
        return list;
    }
    const double s = m_scale;
    const std::vector<GridPoint> points = gridPoints();
    const int n = static_cast<int>(points.size());
    auto inside = [&](int i) {
        const double px = points[i].x / s, py = points[i].y / s;
        return px >= x && px <= x + w && py >= y && py <= y + h;
    };
    // The walk order: a closed path starts at its last outside point, so that
    // a run passing the start point stays one piece.
    std::vector<int> order;
    order.reserve(n + 1);
    if (isClosed()) {
        // With six points of which 2 and 3 are outside, k is 3 and the order is 3, 4, 5, 0, 1, 2.
        // The start cell then comes up twice in a row, which adds no step because put sees no
        // move.
        int k = 0;
        for (int i = n - 1; i >= 0; --i) {
            if (!inside(i)) {
                k = i;
                break;
            }
        }
        for (int i = k; i < n; ++i)
            order.push_back(i);
        for (int i = 0; i < k; ++i)
            order.push_back(i);
    } else {
        for (int i = 0; i < n; ++i)
            order.push_back(i);
    }
    Path* piece = nullptr;
    for (int i : order) {
        if (inside(i)) {
            if (!piece)
                piece = new Path(m_scale);
            piece->put(points[i].x / s, points[i].y / s, points[i].z / s);
        } else if (piece) {
            // An outside point ends the current piece and is not part of it; the next inside point
            // begins a new one.
            list.append(piece);
            piece = nullptr;
        }
    }
    if (piece)
        list.append(piece);
    return list;
}

QPixmap Path::toPixmap(int w, int h) const
{
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    image.fill(0x00FFFFFF);
    if (!m_empty && w > 0 && h > 0) {
        // The extra 0.01 keeps the divisions below defined for a single point or a straight
        // horizontal or vertical path. The smaller ratio is used for both axes to keep the
        // proportions, and the spare room is split evenly.
        const double ex = m_max[0] - m_min[0] + 0.01, ey = m_max[1] - m_min[1] + 0.01;
        const double s = std::min(w / ex, h / ey);
        const double ox = (w - ex * s) / 2, oy = (h - ey * s) / 2;
        for (const GridPoint& p : gridPoints()) {
            const int px = static_cast<int>((p.x / double(m_scale) - m_min[0]) * s + ox);
            const int py = static_cast<int>((p.y / double(m_scale) - m_min[1]) * s + oy);
            if (px >= 0 && px < w && py >= 0 && py < h)
                image.setPixel(px, py, 0xFF1090D0);
        }
        // Soften the outline: empty pixels next to drawn ones take their colour faintly.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (qAlpha(image.pixel(x, y)) != 0)
                    continue;
                int r = 0, g = 0, b = 0, c = 0;
                for (int j = -1; j <= 1; ++j) {
                    for (int i = -1; i <= 1; ++i) {
                        const int nx = x + i, ny = y + j;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const QRgb q = image.pixel(nx, ny);
                        // Only fully opaque pixels count as drawn. A softened pixel has at most
                        // eight such neighbours and so an alpha of at most 120, which stops the
                        // halo from spreading as the image is changed in place.
                        if (qAlpha(q) == 0xFF) {
                            r += qRed(q);
                            g += qGreen(q);
                            b += qBlue(q);
                            ++c;
                        }
                    }
                }
                if (c > 0)
                    image.setPixel(x, y, qRgba(r / c, g / c, b / c, 15 * c));
            }
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull() && w > 0 && h > 0) {
        pixmap = QPixmap(w, h);
        pixmap.fill(Qt::white);
    }
    return pixmap;
}

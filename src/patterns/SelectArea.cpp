// Selections of rectangles and free-form paths: outlines, painting into a
// mask, picking and dragging.
#include "patterns/SelectArea.h"

#include "geometry/Rounding.h"
#include "patterns/Mask.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Opposite corners share a diagonal, so they share a cursor. A miss has part 0 and ends in the
// default.
SelectArea::Hit::CursorShape SelectArea::Hit::cursor() const
{
    switch (part()) {
    case 1:
    case 3: return FDiag;
    case 2:
    case 4: return BDiag;
    case 5:
    case 6: return Horizontal;
    case 7:
    case 8: return Vertical;
    default: return Vertex;
    }
}

// Sets the type only; rectangles and paths already added remain. On a new selection the cached
// outline is empty, so paths() has nothing to build until something is added.
void SelectArea::init(Type type)
{
    m_type = type;
    m_outlineStale = false;
}

void SelectArea::addRect(const QRect& r)
{
    m_rects.append(r);
    m_outlineStale = true;
}

void SelectArea::addPath(const Path& path)
{
    m_paths.append(new Path(path));
    m_outlineStale = true;
}

void SelectArea::addPaths(const PathList& paths)
{
    for (int i = 0; i < paths.count(); ++i)
        m_paths.append(new Path(*paths.at(i)));
    m_outlineStale = true;
}

// Rebuilds the cached outline only after a change marked it stale: first the rectangles as closed
// paths, then the free-form paths, each group in the order it was added.
PathList SelectArea::paths()
{
    if (m_outlineStale) {
        m_outline = PathList();
        for (const QRect& r : std::as_const(m_rects)) {
            auto* p = new Path(1);
            p->put(r.left(), r.top(), 0);
            p->put(r.right(), r.top(), 0);
            p->put(r.right(), r.bottom(), 0);
            p->put(r.left(), r.bottom(), 0);
            // The first corner is put again to close the loop: five points for four sides.
            p->put(r.left(), r.top(), 0);
            p->end();
            m_outline.append(p);
        }
        for (int i = 0; i < m_paths.count(); ++i)
            m_outline.append(new Path(*m_paths.at(i)));
        m_outlineStale = false;
    }
    // A list of copies: the caller may keep it past the next change.
    PathList copy;
    for (int i = 0; i < m_outline.count(); ++i)
        copy.append(new Path(*m_outline.at(i)));
    return copy;
}

// Every covered cell is set to the same value, so overlapping shapes do not cancel each other. The
// mask's ox and oy shift selection coordinates into its data.
void SelectArea::updateMask(Mask& mask) const
{
    Mask::Data* data = mask.data;
    if (!data)
        return;
    const bool v = m_type == Add;
    for (const QRect& r : m_rects) {
        // move() can drag an edge past its opposite, so the ends are sorted first. Left 9 and
        // right 4 still paint columns 4 to 9, both included.
        const int x1 = std::min(r.left(), r.right()), x2 = std::max(r.left(), r.right());
        const int y1 = std::min(r.top(), r.bottom()), y2 = std::max(r.top(), r.bottom());
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x)
                data->set(x + mask.ox, y + mask.oy, v);
        }
    }
    for (int i = 0; i < m_paths.count(); ++i) {
        const Path* path = m_paths.at(i);
        if (path->isEmpty())
            continue;
        const int x0 = TykMath::roundHalfAway(path->minX());
        const int y0 = TykMath::roundHalfAway(path->minY());
        // The + 1 counts both end cells: bounds of 2.6 and 5.2 round to 3 and 5, a width of 3.
        const int w = TykMath::roundHalfAway(path->maxX()) - x0 + 1;
        const int h = TykMath::roundHalfAway(path->maxY()) - y0 + 1;
        if (w <= 0 || h <= 0)
            continue;
        std::vector<unsigned short> raster(static_cast<size_t>(w) * h, 0);
        path->crossHoriz(raster.data(), x0, y0, w, h);
        // Even-odd fill: a marked cell is on the outline; between marks the
        // count of crossings met so far says inside or out.
        for (int y = 0; y < h; ++y) {
            int crossings = 0;
            const unsigned short* row = raster.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                if (row[x]) {
                    // Only the low seven bits count as crossings. With marks 1, 0, 0, 1 in a row,
                    // the count is odd over the two middle cells, which are painted, and even
                    // again after the last mark.
                    crossings += row[x] & 0x7F;
                    data->set(x0 + x + mask.ox, y0 + y + mask.oy, v);
                } else if (crossings & 1) {
                    data->set(x0 + x + mask.ox, y0 + y + mask.oy, v);
                }
            }
        }
    }
}

// The limit starts at the tolerance and shrinks to each hit's distance, so a later rectangle wins
// only when it is strictly nearer. A tolerance of 0 picks nothing.
SelectArea::Hit SelectArea::pick(int x, int y, double tolerance) const
{
    Hit hit;
    double best = tolerance;
    for (int i = 0; i < m_rects.size() && best > 0; ++i) {
        const QRect& r = m_rects.at(i);
        const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
        auto dist = [&](int px, int py) { return std::hypot(double(x - px), double(y - py)); };
        struct Test {
            int part;
            double distance;
        };
        std::vector<Test> tests = {
            {1, dist(x1, y1)}, {2, dist(x2, y1)}, {3, dist(x2, y2)}, {4, dist(x1, y2)}};
        // An edge is tested only where the pointer lies at least 5 cells inside both ends of it,
        // which leaves the surroundings of the corners to the corner tests.
        if (y1 + 5 <= y && y <= y2 - 5) {
            tests.push_back({5, std::fabs(double(x - x1))});
            tests.push_back({6, std::fabs(double(x - x2))});
        } else if (x1 + 5 <= x && x <= x2 - 5) {
            tests.push_back({7, std::fabs(double(y - y1))});
            tests.push_back({8, std::fabs(double(y - y2))});
        }
        for (const Test& t : tests) {
            if (t.distance < best) {
                best = t.distance;
                hit.code = i * 10 + t.part;
                // The first test under the limit ends the search in this rectangle, so a corner
                // goes before an edge. With tolerance 8, a pointer 1 right of and 6 below the top
                // left corner takes that corner at about 6.1, though the left edge is only 1 away.
                break;
            }
        }
    }
    return hit;
}

// A miss has code 0, which also reads as rectangle 0, so the index test alone does not stop it;
// its part 0 does, in the default branch.
bool SelectArea::move(const Hit& hit, int x, int y)
{
    const int index = hit.rectIndex();
    if (index < 0 || index >= m_rects.size())
        return false;
    QRect& r = m_rects[index];
    switch (hit.part()) {
    // These setters move the named corner or edge and leave the opposite one in place, so the
    // rectangle is resized, not shifted.
    case 1: r.setTopLeft(QPoint(x, y)); break;
    case 2: r.setTopRight(QPoint(x, y)); break;
    case 3: r.setBottomRight(QPoint(x, y)); break;
    case 4: r.setBottomLeft(QPoint(x, y)); break;
    case 5: r.setLeft(x); break;
    case 6: r.setRight(x); break;
    case 7: r.setTop(y); break;
    case 8: r.setBottom(y); break;
    default: return false;
    }
    m_outlineStale = true;
    return true;
}

bool SelectArea::save(Fio*) const
{
    return false;
}

bool SelectArea::load(Fio*)
{
    return false;
}

/*
 * Turns pocket outlines into sorted crossings per board row and answers point queries against
 * them. build walks the faces, samples each outline and has floorFromOutline make one floor of the
 * points; the list stays on the board. floorZ reads that list and counts crossings to tell inside
 * from outside, so it gives 0 until build has found a pocket.
 */
#include "render/PocketFloors.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace PocketFloors {

// out is written only on success; after false it holds what it held before.
bool floorFromOutline(const QList<QPointF>& points, double z, int face, int faceHeight, PocketFloor* out)
{
    const qsizetype n = points.size();
    if (n < 3 || faceHeight <= 0)
        return false;
    double lo = points[0].y();
    double hi = lo;
    for (const QPointF& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    // Rows off the face are never asked for; clamping also keeps a damaged
    // outline from asking for millions of rows.
    const int first = static_cast<int>(std::max(0.0, std::floor(lo)));
    // With y from 2.3 to 5.7 on a face of 5 rows, first is 2 and last is min(4, 6) = 4.
    const int last = static_cast<int>(std::min(static_cast<double>(faceHeight - 1), std::ceil(hi)));
    if (first > last)
        return false;
    PocketFloor floor;
    floor.face = face;
    floor.firstRow = first;
    floor.lastRow = last;
    floor.z = z;
    floor.crossings.resize(static_cast<size_t>(last - first + 1));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % n];
        // A level edge crosses no row, and the division by its height below would be by zero.
        if (a.y() == b.y())
            continue;
        const QPointF& l = a.y() < b.y() ? a : b;
        const QPointF& h = a.y() < b.y() ? b : a;
        // A row at the edge's lower end counts, one at its upper end does not.
        const int r0 = static_cast<int>(std::max(std::ceil(l.y()), static_cast<double>(first)));
        // An edge from y 2 to 5 fills rows 2 to 4 and one from 5 to 8 starts at 5, so their shared
        // corner counts once and the row's crossings stay paired.
        const int r1 = static_cast<int>(std::min(std::ceil(h.y()) - 1, static_cast<double>(last)));
        for (int y = r0; y <= r1; ++y) {
            // From (10, 2) to (16, 5), row 3 is crossed at 1 / 3 * 6 + 10 = 12.
            const double x = (y - l.y()) / (h.y() - l.y()) * (h.x() - l.x()) + l.x();
            floor.crossings[static_cast<size_t>(y - first)].push_back(static_cast<float>(x));
        }
    }
    // floorZ searches a row by bisection, which needs ascending order.
    for (std::vector<float>& row : floor.crossings)
        std::sort(row.begin(), row.end());
    *out = std::move(floor);
    return true;
}

void build(Board& board)
{
    board.pocketFloors.reset();
    for (int face = 0; face < Board::FaceCount; ++face) {
        CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            if (!c->pocketData || c->hidden)
                continue;
            const double z = static_cast<double>(board.unitsPerInch()) * c->pocketData->cutDepth() * 16.0;
            SmPath* path = c->getSmPath();
            if (!path)
                continue;
            // Sampled finer than the window draws it. A preview's walk
            // samples a copy, as the window draws the carving's own samples
            // meanwhile; a compile's board is its own thread's alone.
            std::optional<SmPath> copy;
            if (!board.boardScript()) {
                copy.emplace(*path);
                path = &*copy;
            }
            path->evaluate(0.3);
            if (path->samples().size() < 9)
                continue;
            QList<QPointF> points;
            points.reserve(path->sampleCount());
            for (long i = 0; i < path->sampleCount(); ++i) {
                double x = 0, y = 0;
                path->getPoint(i, x, y);
                points.append(QPointF(x, y));
            }
            PocketFloor floor;
            if (!floorFromOutline(points, z, face, board.faceHeightUnits(face), &floor))
                continue;
            if (!board.pocketFloors)
                board.pocketFloors = std::make_unique<std::vector<PocketFloor>>();
            board.pocketFloors->push_back(std::move(floor));
        }
    }
    if (board.pocketFloors)
        qDebug("pocket floors: %d region(s) available to conforming vectors",
               static_cast<int>(board.pocketFloors->size()));
}

double floorZ(const Board& board, int face, int x, int y)
{
    if (!board.pocketFloors)
        return 0;
    double result = 0;
    const float fx = static_cast<float>(x);
    for (const PocketFloor& f : *board.pocketFloors) {
        // result only grows, so a floor no deeper than the best so far is passed over untested.
        // The row test also keeps the index below in range.
        if ((face >= 0 && f.face != face) || f.z <= result || y < f.firstRow || y > f.lastRow)
            continue;
        const std::vector<float>& c = f.crossings[static_cast<size_t>(y - f.firstRow)];
        if (c.empty())
            continue;
        // k counts the crossings at or left of x. With crossings 10 and 20, x = 10 gives 1 and is
        // inside, x = 20 gives 2 and is outside.
        const auto k = std::upper_bound(c.begin(), c.end(), fx) - c.begin();
        if (k % 2 == 1)
            result = f.z;
    }
    return result;
}

} // namespace PocketFloors

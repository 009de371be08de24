/*
 * Owns points with a parallel used flag each and finds unused ones near a given position. The
 * search relies on the order sort() makes, so points appended later need another sort first.
 */
#include "mesh/StlVertexList.h"

#include <algorithm>

StlVertexList::~StlVertexList()
{
    qDeleteAll(items);
}

void StlVertexList::append(Point3d<float>* p)
{
    items.append(p);
    used.append(0);
}

void StlVertexList::sort()
{
    std::sort(items.begin(), items.end(),
              [](const Point3d<float>* a, const Point3d<float>* b) { return compareItems(*a, *b) < 0; });
    // The flags do not move with their points, so old marks would now sit on other corners.
    used.fill(0);
}

int StlVertexList::compareItems(const Point3d<float>& a, const Point3d<float>& b)
{
    if (a.x != b.x)
        return a.x < b.x ? -1 : 1;
    if (a.y != b.y)
        return a.y < b.y ? -1 : 1;
    if (a.z != b.z)
        return a.z < b.z ? -1 : 1;
    return 0;
}

bool StlVertexList::findNear(const Point3d<float>& p, double radius, qsizetype* pos) const
{
    const qsizetype n = items.size();
    if (*pos == 0 && n > 0) {
        // The binary search ends at an exact match or at its last probe, which
        // lies next to where the key would go.
        const Point3d<float> key(float(p.x - radius), p.y, p.z);
        qsizetype lo = 0, hi = n - 1, mid = 0;
        while (lo <= hi) {
            mid = lo + (hi - lo) / 2;
            const int c = compareItems(*items[mid], key);
            if (c == 0)
                break;
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        *pos = mid;
    }
    const double r2 = radius * radius;
    qsizetype i = *pos;
    // Entries ascend in x, so the first one past p.x + radius ends the scan: for x = 2 and radius
    // 0.5, nothing beyond 2.5 can match.
    for (; i < n && double(items[i]->x) <= double(p.x) + radius; ++i) {
        if (used[i])
            continue;
        const double dx = double(items[i]->x) - p.x, dy = double(items[i]->y) - p.y,
                     dz = double(items[i]->z) - p.z;
        // Squares are compared, which needs no root.
        if (dx * dx + dy * dy + dz * dz <= r2) {
            *pos = i;
            return true;
        }
    }
    *pos = i;
    return false;
}

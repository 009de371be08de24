// The extrude surface: the profile laid across the region at an angle, and its
// part of the surface record.
#include "shapes/ExtrudeSurface.h"

#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "shapes/ProfileTable.h"
#include "shapes/ProfileWindow.h"
#include "shapes/ShapeLimits.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

ExtrudeSurface::ExtrudeSurface() : ProfileSurface(TypeExtrude)
{
    // A new extrude asks for its first fill.
    regionChanged = true;
}

ExtrudeSurface::ExtrudeSurface(const ExtrudeSurface& other) : ProfileSurface(other), _angle(other._angle)
{
    _patternX = 0;
    _patternY = 0;
}

ExtrudeSurface::~ExtrudeSurface() = default;

ExtrudeSurface& ExtrudeSurface::operator=(const ExtrudeSurface& other)
{
    if (this == &other)
        return *this;
    ProfileSurface::operator=(other);
    _angle = other._angle;
    return *this;
}

Surface& ExtrudeSurface::operator=(const Surface& other)
{
    if (const auto* o = dynamic_cast<const ExtrudeSurface*>(&other))
        return *this = *o;
    Surface::operator=(other);
    return *this;
}

Surface* ExtrudeSurface::clone(SurfaceCarving* carving) const
{
    auto* copy = new ExtrudeSurface(*this);
    copy->setRegion(carving, true);
    if (carving)
        carving->setDirty();
    return copy;
}

bool ExtrudeSurface::operator==(const Surface& other) const
{
    const auto* o = dynamic_cast<const ExtrudeSurface*>(&other);
    if (!o || !Surface::operator==(other))
        return false;
    return sameProfiles(*o) && _angle == o->_angle && _depth == o->_depth && sameBlob(*o);
}

bool ExtrudeSurface::save(Fio* header, Fio* detail) const
{
    return savePlainPart(header, detail, &_angle);
}

bool ExtrudeSurface::load(Fio* fio, bool header, bool detail, int version, int flags)
{
    const ExtrudeSurface before(*this);
    QList<CarvingNode*> taken;
    auto failed = [&]() {
        dropTaken(taken, fio);
        *this = before;
        regionChanged = !pattern->body;
        return false;
    };
    if (header && version == -1) {
        bool done = false;
        if (!readHead(fio, &version, &flags, &done))
            return failed();
        if (done)
            return true;
    }
    if (!Surface::load(fio, header, detail, version, flags))
        return failed();
    if (detail) {
        Pattern cached;
        PlainPart part;
        part.cached = &cached;
        if (!readPlainPart(fio, flags, true, &part, &taken))
            return failed();
        _angle = part.angle;
        _depth = part.depth;
        _patternRise = part.rise;
        _patternDepth = part.patternDepth;
        if (part.count != 0)
            _profiles = part.profiles;
        if (part.hasPattern)
            *pattern = cached;
        keepTaken(taken);
    }
    regionChanged = !pattern->body;
    return true;
}

Pattern* ExtrudeSurface::fill(float, int w, int h, int* x, int* y)
{
    perfPrintMillis("starting new fill: initial position (%d, %d)", *x, *y);
    const BoardFigures board = boardFigures();
    int u = board.step;
    if (!qEnvironmentVariableIsSet("HB_NO_DECOUPLE"))
        u = std::max(u, board.detailStep);
    const ProfileWindow win = ProfileWindow::of(*x, *y, w, h, u, board.width, board.height, true);
    *x = win.originX;
    *y = win.originY;
    Carving* region = regionCarvingObject();
    SmPath* path = region ? region->getSmPath() : nullptr;
    // A record may hold no profile; a region past the board's right or bottom
    // edge has no cells to fill.
    if (!path || !firstProfile() || win.isEmpty() || !ShapeLimits::fits(win.W, win.H))
        return emptyResult();
    const ProfileTable profile = ProfileTable::fromCarving(firstProfile(), board.k());
    if (profile.isEmpty())
        return emptyResult();
    const int W = win.W, H = win.H, p = win.margin;
    qDebug("startX = %d, startY = %d, w = %d, h = %d, size = %d", win.x, win.y, W, H, W * H);
    qDebug("minProfile = %f, maxProfile = %f", profile.rawMin, profile.rawMax);

    std::vector<unsigned short> mask;
    std::vector<double> grid;
    try {
        mask.assign(size_t(W) * size_t(H), 0);
        grid.assign(size_t(W) * size_t(H), -1.0);
    } catch (const std::bad_alloc&) {
        qWarning("ExtrudeSurface::fill: no memory for a %d x %d window", W, H);
        return emptyResult();
    }
    path->map(mask.data(), win.x, win.y, W, H);

    const double a = _angle * std::numbers::pi / 180;
    const double sa = std::sin(a), ca = std::cos(a);
    // t runs linearly along rows and columns, so its extremes over the region
    // lie at the first and last region cell of each row.
    double tmin = DBL_MAX, tmax = -DBL_MAX;
    for (int r = 0; r < H; ++r) {
        const unsigned short* m = mask.data() + size_t(r) * size_t(W);
        int first = -1, last = -1;
        for (int c = 0; c < W; ++c)
            if (m[c] != 2) {
                if (first < 0)
                    first = c;
                last = c;
            }
        if (first < 0)
            continue;
        for (int c : {first, last}) {
            const double t = (c + 0.5) * sa + (r + 0.5) * ca;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
    }
    qDebug("minXPrime = %f, maxXPrime = %f", tmin, tmax);
    if (tmin > tmax)
        return emptyResult();

    int wo = 0, ho = 0;
    if (std::unique_ptr<SmCurve> joined{path->join(false)}) {
        std::unique_ptr<nurbs::Spline> guide{
            joined->getOrientedWidthAndHeight(_angle, wo, ho, nullptr, nullptr, nullptr, nullptr)};
    }
    const double scale = tmax > tmin ? wo / (tmax - tmin) : 1;
    const double wt = wo > 0 ? wo : 1;
    qDebug("scaleFactor for profileX = %f, offset = %f", scale, tmin);

    constexpr int entries = 4096;
    std::vector<double> table(entries);
    for (int i = 0; i < entries; ++i)
        table[size_t(i)] = profile.depthAt(i * wt / (entries - 1));

    const double depth = _depth;
    double lo = depth, hi = 0;
    int processed = 0;
    const double k = scale / wt * (entries - 1);
    for (int r0 = 0; r0 < H; r0 += u) {
        const int r1 = std::min(H, r0 + u);
        for (int c0 = 0; c0 < W; c0 += u) {
            const int c1 = std::min(W, c0 + u);
            const double t = (c0 + 0.5) * sa + (r0 + 0.5) * ca;
            const double at = (t - tmin) * k + 0.5;
            const int index = at <= 0 ? 0 : at >= entries - 1 ? entries - 1 : int(at);
            const double v = std::clamp(depth - std::clamp(table[size_t(index)], 0.0, depth), 0.0, depth);
            const double stored = std::max(1.0, v);
            bool any = false;
            for (int r = r0; r < r1; ++r) {
                const unsigned short* m = mask.data() + size_t(r) * size_t(W);
                double* g = grid.data() + size_t(r) * size_t(W);
                for (int c = c0; c < c1; ++c)
                    if (m[c] != 2) {
                        g[c] = stored;
                        any = true;
                    }
            }
            if (any) {
                ++processed;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    qDebug("minDepth = %f, maxDepth = %f, points processed = %d", lo, hi, processed);
    mask = std::vector<unsigned short>();
    if (processed == 0)
        return emptyResult();
    return finishWindow(grid.data(), W, H, p, win.width, win.height, true, ShapeLimits::level(u),
                        QStringLiteral("Extrude"), lo, hi, board.upm);
}

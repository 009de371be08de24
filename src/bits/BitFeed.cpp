// The feed schedule of a bit: velocities by depth for raster carving at each
// quality and for vector carving, the stepovers, and the bit definition that
// the machine program receives.
#include "bits/Bit.h"

#include "bits/BitDefType.h"
#include "geometry/Fatal.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// The last velocity computed, whichever bit asked; depth 0 means empty. The
// compiler asks on one thread, one bit at a time between init calls.
struct VelCache {
    float depth = 0;
    float velocity = 0;
};

// Shared by every Bit, and a hit does not check which bit filled it. That is why init empties it
// before another bit or table is used.
VelCache _velStruct;

BitDefType::VelType toVelType(const Bit::VelTable& t)
{
    BitDefType::VelType v;
    v.depth0 = t.depth0;
    v.vel0 = t.vel0;
    v.depth1 = t.depth1;
    v.vel1 = t.vel1;
    v.depth2 = t.depth2;
    v.vel2 = t.vel2;
    return v;
}

} // namespace

void Bit::_resetVel()
{
    _velStruct = VelCache();
}

// Call this before setRelativeOrigin and overrideCleanPass, because it clears what both of them
// set. Any mode other than vector or raster leaves no work table, and _feedAt then falls back to a
// fixed velocity.
void Bit::init(BitCarveTypeEnum mode, double unitsPerInch, QualityEnum quality)
{
    _resetVel();
    cleanOverride = false;
    cleanOverrideVel = 0;
    relativeOrigin = 0;
    carveType = mode;
    if (mode == BIT_CARVE_VECTOR) {
        workVel.reset(new VelTable(description.vectorVel));
        return;
    }
    if (mode != BIT_CARVE_RASTER) {
        workVel.reset();
        return;
    }
    QStringList lines;
    // The limits go into a copy, so the description keeps its full velocities for the next init at
    // another resolution.
    workVel.reset(new VelTable(_rasterTable(description, unitsPerInch, quality, &lines)));
    for (const QString& line : std::as_const(lines))
        qDebug("%s", qUtf8Printable(line));
}

Bit::VelTable Bit::_rasterTable(const Description& d, double unitsPerInch, QualityEnum quality, QStringList* lines)
{
    const CarveData& carve = d.carve[BitDefType::carveIndex(quality)];
    VelTable table = carve.vel;
    // Zero means that no resolution is known: the table stays unlimited, for a laser too, and the
    // division below is avoided.
    if (unitsPerInch == 0)
        return table;
    // At 1024 units per inch the limit is 2.0, so a velocity of 3.0 becomes 2.0 and adds a line to
    // the list.
    double limit = 2048.0 / unitsPerInch;
    if (d.toolType == Laser) {
        // A laser moves one stepover per point; its limit follows the spot.
        const double step = double(d.diameter) * carve.stepover / 100.0;
        // With a diameter of 0.01 and a stepover of 50 the step is 0.005 and the limit 5. A zero
        // step would stop the laser altogether, so the general limit stays.
        if (step > 0)
            limit = 1000.0 * step;
    }
    for (float* v : {&table.vel0, &table.vel1, &table.vel2}) {
        if (*v > limit) {
            const float was = *v;
            *v = float(limit);
            lines->append(QString::asprintf("*** limited velocity: was %f, now %f", double(was), double(*v)));
        }
    }
    return table;
}

// Const, yet it writes the shared cache. The cached depth does not move on a hit: after 0.25, a
// request for 0.27 gets the velocity of 0.25, and 0.29 is computed anew.
float Bit::velocity(float depth) const
{
    if (_velStruct.depth > 0 && std::fabs(_velStruct.depth - depth) <= 0.03125f)
        return _velStruct.velocity;
    _velStruct.depth = depth;
    _velStruct.velocity = _calcVel(depth, 0);
    return _velStruct.velocity;
}

float Bit::_calcVel(float depth, float bottom) const
{
    return _feedAt(description, workVel.get(), relativeOrigin, carveType, cleanOverride, cleanOverrideVel, depth,
                   bottom);
}

// Takes all its state as arguments, so that Bit, VectorFeed and RasterFeed get the same velocity
// from the same inputs.
float Bit::_feedAt(const Description& d, const VelTable* work, float relativeOrigin, BitCarveTypeEnum mode,
                   bool cleanOverride, float cleanOverrideVel, float depth, float bottom)
{
    if (!work)
        return d.carve[QUALITY_BEST].vel.vel0 > 0 ? d.carve[QUALITY_BEST].vel.vel0 : d.plungeVel;

    const float M = d.maxDepth;
    // A depth that is not a number counts as the full depth. The clamp to M comes before the
    // origin is subtracted, and a depth above the origin counts as 0.
    float a = std::isnan(depth) ? M : std::min(depth, M);
    a = std::max(a - relativeOrigin, 0.0f);
    float e = M;
    if (bottom != 0)
        e = std::min(bottom, M);

    // The clean pass covers the last cleanDepth above the bottom: with e = 0.75 and cleanDepth =
    // 0.05, a depth of 0.72 lies in it and 0.70 does not. An override applies at any depth.
    if (e != 0 && d.cleanVel != 0 && d.cleanDepth != 0 && mode == BIT_CARVE_VECTOR &&
        (cleanOverride || a > e - d.cleanDepth))
        return cleanOverrideVel != 0 ? cleanOverrideVel : d.cleanVel;

    const VelTable& w = *work;
    // Find the two table points around a, trying the deepest first. A point with depth 0 is
    // unused, and below the last used point the maximum depth acts as the upper end.
    float upperDepth = M;
    float upperVel = w.vel2 != 0 ? w.vel2 : (w.vel1 != 0 ? w.vel1 : w.vel0);
    float lowerDepth = 0;
    float lowerVel = 0;
    if (w.depth2 != 0 && a >= w.depth2) {
        lowerDepth = w.depth2;
        lowerVel = w.vel2;
    } else {
        if (w.depth2 != 0) {
            upperDepth = w.depth2;
            upperVel = w.vel2;
        }
        if (w.depth1 != 0 && a >= w.depth1) {
            lowerDepth = w.depth1;
            lowerVel = w.vel1;
        } else {
            if (w.depth1 != 0) {
                upperDepth = w.depth1;
                upperVel = w.vel1;
            }
            // Above the first point the velocity is constant, not scaled down towards the surface.
            if (w.depth0 != 0 && a < w.depth0)
                return w.vel0;
            lowerDepth = w.depth0;
            lowerVel = w.vel0;
        }
    }
    // With 4 at depth 0.1 and 2 at depth 0.5, a depth of 0.3 gives 4 - 2 * 0.2 / 0.4 = 3. Equal
    // depths would divide by zero and take the lower velocity instead.
    if (upperDepth != lowerDepth)
        return lowerVel - (lowerVel - upperVel) * (a - lowerDepth) / (upperDepth - lowerDepth);
    return lowerVel;
}

void Bit::overrideCleanPass(bool on, float velocity)
{
    if (description.cleanDepth == 0)
        return;
    cleanOverrideVel = on ? velocity : 0;
    cleanOverride = on;
    // The cached velocity was computed under the old override and would otherwise be returned for
    // nearby depths.
    _resetVel();
}

void Bit::setRelativeOrigin(bool on, float depth)
{
    relativeOrigin = (description.velocityMode == 1 && on) ? depth : 0;
}

// Holds a pointer to the bit's description but its own copy of the vector table, so the bit must
// outlive the feed.
Bit::VectorFeed::VectorFeed(const Bit& bit) : _description(&bit.description), _table(bit.description.vectorVel) {}

float Bit::VectorFeed::_velocity(float depth)
{
    // The same nearness rule as Bit::velocity's shared cache.
    if (_cachedDepth > 0 && std::fabs(_cachedDepth - depth) <= 0.03125f) {
        // The cached depth has no velocity yet. Compute it with the origin saved for that depth,
        // since the current origin may have changed meanwhile.
        if (_skipped) {
            _cachedVelocity =
                _feedAt(*_description, &_table, _skippedOrigin, BIT_CARVE_VECTOR, false, 0, _cachedDepth, 0);
            _skipped = false;
        }
        return _cachedVelocity;
    }
    _cachedDepth = depth;
    _cachedVelocity = _feedAt(*_description, &_table, _relativeOrigin, BIT_CARVE_VECTOR, false, 0, depth, 0);
    _skipped = false;
    return _cachedVelocity;
}


void Bit::VectorFeed::setRelativeOrigin(bool on, float depth)
{
    _relativeOrigin = (_description->velocityMode == 1 && on) ? depth : 0;
}

Bit::RasterFeed::RasterFeed(const Bit& bit) : _description(&bit.description) {}

// Returns the limit messages instead of logging them as Bit::init does, and drops the cached
// velocity because it came from the previous table.
QStringList Bit::RasterFeed::init(double unitsPerInch, QualityEnum quality)
{
    QStringList lines;
    _table = _rasterTable(*_description, unitsPerInch, quality, &lines);
    _relativeOrigin = 0;
    _cachedDepth = _cachedVelocity = 0;
    return lines;
}

float Bit::RasterFeed::velocity(float depth)
{
    // The same nearness rule as Bit::velocity's shared cache.
    if (_cachedDepth > 0 && std::fabs(_cachedDepth - depth) <= 0.03125f)
        return _cachedVelocity;
    _cachedDepth = depth;
    _cachedVelocity = _feedAt(*_description, _table ? &*_table : nullptr, _relativeOrigin, BIT_CARVE_RASTER, false,
                              0, depth, 0);
    return _cachedVelocity;
}

void Bit::RasterFeed::setRelativeOrigin(bool on, float depth)
{
    _relativeOrigin = (_description->velocityMode == 1 && on) ? depth : 0;
}

// Leaves the bit as its own raster init and the same requests would, including the shared cache,
// so later calls to Bit::velocity carry on from here.
void Bit::RasterFeed::applyTo(Bit& bit) const
{
    bit.cleanOverride = false;
    bit.cleanOverrideVel = 0;
    bit.relativeOrigin = _relativeOrigin;
    bit.carveType = BIT_CARVE_RASTER;
    bit.workVel.reset(_table ? new VelTable(*_table) : nullptr);
    _velStruct = {_cachedDepth, _cachedVelocity};
}

// The stepover is a percentage of the diameter: 40 on a 0.25 bit gives 0.1.
float Bit::stepOver(QualityEnum quality) const
{
    return float(description.carve[BitDefType::carveIndex(quality)].stepover / 100.0 * description.diameter);
}

// The caller owns the result. Velocities come from the description, so the limits applied by init
// do not appear in it.
BitDefType* Bit::getBitDef() const
{
    const Description& d = description;
    // The temporary Latin-1 text lives until the end of this statement, which is enough because
    // the constructor copies the name.
    auto* def = new BitDefType(d.id, d.name.toLatin1().constData(), d.diameter, d.maxDepth);
    def->setTouchBoardSurface(d.surface == 1);
    def->setLaserSurfaceOffset(d.surfaceOffset == 1);
    def->setSearchExpanded(d.searchRange == 1);
    def->setRelativeVelocity(d.velocityMode == 1);
    def->setPlungeVelocity(d.plungeVel);
    def->setCleanVelocity(d.cleanVel);
    def->setCleanDepth(d.cleanDepth);
    def->setMaxPass(d.maxPass);
    def->setFillet(d.fillet);
    def->setRPM(d.rpm);
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        const BitDefType::VelType vel = toVelType(d.carve[q].vel);
        def->addCarveData(QualityEnum(q), &vel, d.carve[q].stepover);
    }
    const BitDefType::VelType vector = toVelType(d.vectorVel);
    def->addVectorData(&vector);
    return def;
}

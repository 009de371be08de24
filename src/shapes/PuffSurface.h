// The puff (surface type 7, "Puff"): a carving's region raised from 0 at its
// outline to a chosen height inside, as a flat plateau, a bevel, a cushion
// curve or a bubble. The region's distance map is cached by the region's
// digest, so a change of height, angle or profile (within Flat, Bevel and
// Curve) on an unchanged region does not measure it again.
#pragma once

#include "shapes/HeightSurface.h"
#include "shapes/Puffer.h"

#include <QString>

#include <memory>

class PuffSurface : public HeightSurface<PuffSurface> {
public:
    enum Mode { Flat = 0, Bevel = 1, Curve = 2, Bubble = 3 };
    // The most cells a cached map may have (a read map past it is refused):
    // far more than any board's padded region.
    static constexpr long long MaxMapCells = 1LL << 30;

    PuffSurface();
    PuffSurface(const PuffSurface& other);
    ~PuffSurface() override;
    PuffSurface& operator=(const PuffSurface& other);
    using HeightSurface::operator=;

    using Surface::fill;
    using Surface::load;
    using Surface::save;
    bool save(Fio* header, Fio* detail) const override;
    bool load(Fio* fio, bool header, bool detail, int version, int flags) override;
    bool operator==(const Surface& other) const override;
    // resolution: the board's units per inch; *x, *y: the carving's pattern
    // origin in, the puff pattern's origin out.
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;
    float getPatternRise() const override;
    void setRegion(SurfaceCarving* carving, bool keep) override;

    // The puff height in board units at a resolution: the product truncated
    // with a tolerance of 1/20 unit, so that a height set from a whole cut
    // depth gives that depth back (2.12f x 100 is 211.99999).
    static int depthUnits(float height, float resolution);
    // One axis of the pattern's origin (Algorithms of the fill): back by half
    // the size difference, then up to the next multiple of the subsample factor.
    static int placeOrigin(int origin, int patternSize, int carvingSize, int ssf);
    // The digest the map cache is keyed by: every byte of the padded region's
    // heights and its size.
    static QString regionKey(const Pattern& padded);

    // RegionSurface
    float surfaceHeight() const override { return height; }
    void setSurfaceHeight(float inches) override { height = inches; }

    bool hasMap() const { return map != nullptr; }
    const float* mapData() const { return map.get(); }

    int mode = Curve;
    float height = 0.5f;                    // inches
    double angle = 0.7853981633974483;      // radians
    int patternWidth = 0;
    int patternHeight = 0;
    QString mapKey;
    int mapWidth = 0;
    int mapHeight = 0;
    float mapMaxDistance = 0;
    int mapSubsample = 1;
    // The digest of the outline the map was last found or made for (not
    // stored): the same outline again finds the map without rastering its
    // region. A moved or loaded outline goes through the region's key once.
    QByteArray mapPrint;
    // The window of the map's cells above 0 (not stored): found by the
    // first fill from the map.
    Puffer::MapWindow mapWindow;
    // Not saved: how many maps this object computed (the cache's hits are
    // the fills that did not add one).
    int mapsComputed = 0;
    // Not saved: the relaxation sweeps of the last smooth map computed.
    int lastSweeps = 0;

private:
    friend HeightSurface;
    // A read pattern with its grid needs no fill.
    void markRefill() { regionChanged = !(pattern && pattern->body && pattern->body->grid); }
    void copyOwn(const PuffSurface& other);
    std::unique_ptr<float[]> map;
    // Whether the cached map is the smooth one (a Bubble's); a plain map is
    // never handed to a Bubble, nor a smooth one to the other profiles.
    bool mapSmooth = false;
};

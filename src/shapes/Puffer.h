// The puff height generator: a carving's region raster, padded, turned into a
// distance map (plain: how far each inside cell lies from the border; smooth:
// a relaxed membrane for the bubble) and then into a relief by one of the
// four profiles. One Puffer lives for one fill.
#pragma once

#include "patterns/Pattern.h"

#include <QQueue>

class Carving;
class PufferGenerator;
class TYKProgressDialog;

// From a cell towards its nearest border cell; x not >= 0 (negative or NaN) is unset.
struct PufferVect {
    double x = 0;
    double y = 0;
    bool isSet() const { return x >= 0; }
    double length2() const { return x * x + y * y; }
};
bool operator<(const PufferVect& a, const PufferVect& b);
bool operator>(const PufferVect& a, const PufferVect& b);
PufferVect operator+(const PufferVect& a, const PufferVect& b);

struct PufferMapItem {
    PufferVect v;
    unsigned char set = 0; // 1: inside the region, v valid
};

class Puffer {
public:
    // The zero border around the region, so that every region has outside
    // cells on all sides for the border test and the distance transform.
    static constexpr int Pad = 4;
    // The smooth map's border value; also its max distance.
    static constexpr float SmoothBorder = 10000.0f;
    static constexpr int MaxSweeps = 5000;

    Puffer(float resolution, Carving& carving);
    // A region given directly (cells > 0 inside), as the carving's region raster would be.
    Puffer(float resolution, const Pattern& region);
    virtual ~Puffer();
    Puffer(const Puffer&) = delete;
    Puffer& operator=(const Puffer&) = delete;

    void init();
    // The bytes that fix the region a carving puffs when it is rastered
    // from its outline (empty for a text relief, which puffs its glyphs).
    static QByteArray regionFingerprint(Carving& carving);
    static Pattern padPattern(const Pattern& region);
    bool prepMap(QQueue<PufferMapItem*>* queue, TYKProgressDialog* progress);
    // New arrays of width x height floats, owned by the caller (delete[]).
    float* processMap(TYKProgressDialog* progress);
    float* processMapSmooth(TYKProgressDialog* progress);

    Pattern genPattern(PufferGenerator* generator, float* map);
    template <class Generator> Pattern genWith(const Generator& generator, float* map);
    Pattern genFlatPattern(double angle, float height, float* map);
    Pattern genWedgePattern(float height, float* map);
    Pattern genCurvePattern(double angle, float height, float* map);
    Pattern genBubblePattern(double angle, float height, float* map);

    const Pattern& paddedRegion() const { return padded; }
    // A grid of `cells` floats (from malloc or calloc) that the next pattern
    // of that many cells is written into instead of a fresh one: the surface
    // hands over its previous relief's grid when nothing else holds it, which
    // spares the page faults of a fresh grid on every refill. Freed by the
    // Puffer when not used.
    void recycleGrid(float* grid, long long cells);
    const PufferMapItem* mapItems() const { return items; }

    // The smooth map's lattice stride for a padded grid of w x h cells, and
    // the over-relaxation factor of its lattice.
    static int latticeStride(float resolution, int w, int h);
    static double relaxationFactor(int w, int h, int stride);

    // The window of the map's cells above 0, which the profiles' patterns
    // cover: found by the first pattern made from a map, and handed back in
    // by the surface that caches the map.
    struct MapWindow {
        const float* of = nullptr; // the map it was found in
        bool known = false;
        int minX = 0, minY = 0, maxX = -1, maxY = -1;
    };
    MapWindow mapWindow;

    double maxDistance = 0;
    float resolution = 0;
    int width = 0;
    int height = 0;
    // Relaxation sweeps of the last smooth map.
    int sweeps = 0;

private:
    Pattern padded;
    PufferMapItem* items = nullptr;
    float* spare = nullptr;
    long long spareCells = 0;
};

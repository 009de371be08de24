// A decorative moulding along a carving's closed outline, as a router bit with
// a shaped profile would cut it (surface type 10, "EdgeProfile"): a band of the
// chosen profile inside or outside the line, an optional straight step and
// ledge before it, and a strip cleared at full depth on the other side.
#pragma once

#include "shapes/HeightSurface.h"

#include <QList>
#include <QPointF>

class Carving;

class EdgeProfileSurface : public HeightSurface<EdgeProfileSurface> {
public:
    // The most cells a fill's grid may have: about 0.9 GB of working grids at
    // 13 bytes a cell (mask, distances, heights). A region past it gets no
    // profile, never a render that runs out of memory.
    static constexpr long long MaxCells = 1LL << 26;

    // Copied and assigned member by member, the base with its surface and
    // placement first.
    EdgeProfileSurface();
    using HeightSurface::operator=;

    using Surface::fill;
    using Surface::load;
    using Surface::save;
    bool save(Fio* header, Fio* detail) const override;
    bool load(Fio* fio, bool header, bool detail, int version, int flags) override;
    bool operator==(const Surface& other) const override;
    // upi: the board's units per inch; *x, *y: the region's origin in, the
    // pattern's origin out. The size comes from the carving's region.
    Pattern* fill(float upi, int width, int height, int* x, int* y) override;
    float getPatternRise() const override;

    // The outline polygon the mitre correction works with (board units):
    // the carving's smooth path every 0.4 units without collinear or doubled
    // vertices, thinned to about 720 with every sharp corner kept.
    static QList<QPointF> outlinePolygon(Carving* carving);

    // RegionSurface
    float surfaceHeight() const override { return float(depth); }
    void setSurfaceHeight(float inches) override { depth = double(inches); }

    // A PictureCarving::Profile value.
    int profile = 1;
    // Inches: the full depth at the line, the band's width, the strip cleared
    // past the line, and the straight step down the profile starts at.
    double depth = 0.25;
    double width = 0.375;
    double clear = 0;
    double inset = 0;
    // 0: the profile runs inside the line; 1: outside.
    int side = 0;
    // Board units, not saved: the region's origin minus the pattern's origin
    // of the last fill.
    int regionOffsetX = 0;
    int regionOffsetY = 0;

protected:
    void followMirrorSource(const Surface& source, int* x, int* y) override;

private:
    friend HeightSurface;
    // A read edge profile always asks for a fill.
    void markRefill() { regionChanged = true; }
};

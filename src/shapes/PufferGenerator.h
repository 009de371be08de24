// The four puff profiles: each maps how deep inside its region a cell lies to
// a relief height on the scale 0 .. MAX_Z, MAX_Z being the full puff height.
#pragma once

#include <algorithm>
#include <cmath>

class PufferGenerator {
public:
    // Full puff height on the relief scale; the pattern's full scale is MAX_Z + 1.
    static constexpr float MAX_Z = 1048575.0f;

    virtual ~PufferGenerator() = default;
    virtual float heightAt(double distance) const = 0;

    // The relief cell of a map value: 0 outside the region (a map value not
    // above 0), and never NaN nor past the pattern's full scale, whatever a
    // damaged map holds.
    template <class Generator> static float reliefCell(const Generator& generator, float m)
    {
        if (!(m > 0))
            return 0.0f;
        const float v = generator.heightAt(double(m));
        return std::isfinite(v) ? std::clamp(v, 0.0f, MAX_Z + 1) : 0.0f;
    }

    // The map's largest distance when the generator was built, and the puff
    // height in cells (possibly lowered by the set-up); the pattern's rise is
    // h over the resolution.
    float D = 0;
    float h = 0;
};

// Flat: a slope of angle a up to a plateau; a vertical wall at 90 degrees.
class FlatGenerator final : public PufferGenerator {
public:
    FlatGenerator(float maxDistance, float heightCells, double angle);
    float heightAt(double distance) const override;
    double a = 0;
};

// Bevel: a straight ramp from the border to the deepest cell.
class WedgeGenerator final : public PufferGenerator {
public:
    WedgeGenerator(float maxDistance, float heightCells);
    float heightAt(double distance) const override;
};

// Curve: an elliptic arc, 0 at the border and h at the deepest cell, leaving
// the border at the given angle.
class CurveGenerator final : public PufferGenerator {
public:
    // The vector lanes a row of cells can be worked in.
    enum LanesEnum { PlainLanes, Sse2Lanes, AvxLanes };

    CurveGenerator(float maxDistance, float heightCells, double angle);
    float heightAt(double distance) const override;
    // reliefCell of n map cells side by side, in the widest lanes the
    // processor has; every cell comes out as it does alone.
    void reliefRow(const float* map, float* out, int n) const;
    // The same in the lanes given, which the processor must have.
    void reliefRow(LanesEnum lanes, const float* map, float* out, int n) const;
    static bool hasLanes(LanesEnum lanes);
    float e = 0; // vertical offset of the ellipse centre (negative)
    float A = 0; // squared horizontal semi-axis
    float B = 0; // squared vertical over squared horizontal semi-axis
    float centre = 0;
};

// Bubble: the smooth map's low interior becomes the top; the angle sets the
// exponent (1 at 0 degrees, 3 at 90).
class BubbleGenerator final : public PufferGenerator {
public:
    BubbleGenerator(float maxDistance, float heightCells, double angle);
    float heightAt(double distance) const override;
    double p = 1;
    double K = 1;
};

// What the surfaces whose height follows the cut depth (the puff, the edge
// profile) share, written once: the assignment from any surface (another of
// the kind whole, any other as a plain surface), the copy for a carving (its
// region, marked for its next render), the rise set on the pattern and the
// placement of the pattern last built.
#pragma once

#include "carving/RegionSurface.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "patterns/SurfaceCarving.h"

template <class Kind> class HeightSurface : public Surface, public RegionSurface {
public:
    explicit HeightSurface(Type type) : Surface(type) {}

    using Surface::fill;
    using Surface::load;
    using Surface::save;

    Surface& operator=(const Surface& other) override
    {
        if (const auto* o = dynamic_cast<const Kind*>(&other))
            return static_cast<Kind&>(*this) = *o;
        Surface::operator=(other);
        return *this;
    }
    Surface* clone(SurfaceCarving* carving) const override
    {
        auto* copy = new Kind(static_cast<const Kind&>(*this));
        copy->setRegion(carving, true);
        if (carving)
            carving->setDirty();
        return copy;
    }
    bool operator!=(const Surface& other) const override { return !(*this == other); }
    void setPatternRise(float rise) override
    {
        if (pattern && pattern->body)
            pattern->setRise(rise);
    }

    // RegionSurface
    void placement(int* x, int* y) const override
    {
        *x = placedX;
        *y = placedY;
    }
    void setPlacement(int x, int y) override
    {
        placedX = x;
        placedY = y;
    }
    bool hasSurfaceHeight() const override { return true; }

    // Board units, not saved: where the carving placed the last pattern.
    int placedX = 0;
    int placedY = 0;

protected:
    HeightSurface(const HeightSurface&) = default;
    HeightSurface& operator=(const HeightSurface&) = default;
};

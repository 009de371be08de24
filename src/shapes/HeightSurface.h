// What the surfaces whose height follows the cut depth (the puff, the edge
// profile) share, written once: the assignment from any surface (another of
// the kind whole, any other as a plain surface), the copy for a carving (its
// region, marked for its next render), the rise set on the pattern and the
// placement of the pattern last built, and the head of a record read. A kind
// gives markRefill (whether its next render fills again, after a read).
#pragma once

#include "carving/RegionSurface.h"
#include "core/Fio.h"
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

    // The head of a record a caller has not read yet (with the header at
    // version -1; otherwise nothing is read): magic, tag (a known one makes
    // this a copy of that surface, marked, and sets *known), flags and type,
    // which must be `expected`.
    bool readHead(Fio* fio, bool header, Type expected, int* version, int* flags, bool* known)
    {
        *known = false;
        if (!header || *version != -1)
            return true;
        const int v = fio->readVerifyMagic(RecordMagic, RecordVersion);
        if (v == 0)
            return false;
        void* tagged = nullptr;
        if (!fio->readTag(RecordMagic, &tagged))
            return false;
        if (tagged) {
            static_cast<Surface&>(*this) = *static_cast<Surface*>(tagged);
            static_cast<Kind&>(*this).markRefill();
            *known = true;
            return true;
        }
        unsigned int storedFlags = 0;
        unsigned char storedType = 0;
        if (v < 2 || !fio->readInt(&storedFlags) || !fio->readByte(&storedType))
            return false;
        if (storedType != expected) {
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return false;
        }
        *version = v;
        *flags = int(storedFlags);
        return true;
    }
};

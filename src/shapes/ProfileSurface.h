// What the profile surfaces (extrude, revolve, the sweeps, the two-rail sweep)
// share: the profile carvings drawn in the profile editor, the full depth, the
// placement of the relief they build, the board figures their fills read, the
// carvings of their record part and the conversion of a height grid into
// their pattern.
#pragma once

#include "carving/RegionSurface.h"
#include "patterns/Surface.h"
#include "patterns/SurfaceCarving.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Carving;
class CarvingNode;
class Fio;
class ShapeCarvings;

class ProfileSurface : public Surface, public RegionSurface {
public:
    // What a fill reads of the board holding the region carving.
    struct BoardFigures {
        // Units per inch as a real (upm, or upm x 2.54 on a metric board).
        double unitsPerInch = 0;
        int upm = 0;
        // The render step and the step surfaces are computed at for detail.
        int step = 1;
        int detailStep = 1;
        int width = 0;
        int height = 0;
        // k: the profile's own units per board unit.
        double k() const { return upm > 0 ? unitsPerInch / upm : 1; }
    };

    explicit ProfileSurface(Type type);
    ProfileSurface(const ProfileSurface& other);
    ProfileSurface& operator=(const ProfileSurface& other);
    // Assignment from any surface (each kind overrides it) beside the copy.
    using Surface::operator=;
    using Surface::fill;
    using Surface::save;
    using Surface::load;

    // The carving the surface fills (the first rail of a two-rail sweep).
    Carving* regionCarvingObject() const;
    BoardFigures boardFigures() const;

    // RegionSurface
    void placement(int* x, int* y) const override;
    void setPlacement(int x, int y) override;

    // The profile editor's carvings become the surface's: every copy shares
    // them and the last one frees them (they outlive the editor's board).
    void takeProfiles(const QList<Carving*>& carvings);

    // The profile carvings in the editor's order; copies share the carvings,
    // the surface never destroys the ones it was given.
    QList<Carving*> _profiles;
    // Board units: profile depths run downward from the top, clamped to 0.._depth.
    int _depth = 0;
    int _patternX = 0;
    int _patternY = 0;

protected:
    // A surface takes another of its own kind whole, any other as a plain surface.
    template <class Kind> Surface& assignFrom(const Surface& other)
    {
        if (const auto* o = dynamic_cast<const Kind*>(&other))
            return static_cast<Kind&>(*this) = *o;
        Surface::operator=(other);
        return *this;
    }
    // The copy for a carving, which is marked for its next render; `bind`
    // also makes it the copy's region (marked for refill).
    template <class Kind> Surface* cloneFor(SurfaceCarving* carving, bool bind) const
    {
        auto* copy = new Kind(static_cast<const Kind&>(*this));
        if (bind)
            copy->setRegion(carving, true);
        if (carving)
            carving->setDirty();
        return copy;
    }

    // The first profile carving, or null.
    Carving* firstProfile() const { return _profiles.isEmpty() ? nullptr : _profiles.first(); }
    bool sameProfiles(const ProfileSurface& other) const;
    bool sameBlob(const ProfileSurface& other) const;

    // ---- Record part ----
    // The head of a record a caller has not read yet (version -1): magic, tag
    // (a known one makes this a copy of that surface, and *done is set),
    // flags and type, which must be one of this kind's types.
    bool readHead(Fio* fio, int* version, int* flags, bool* done);
    // Writes the base part; *body tells whether the record's body follows
    // (false for a repeated occurrence, which is the head and tag alone).
    bool saveBase(Fio* header, Fio* detail, unsigned extraFlags, bool* body) const;
    static bool writeCarvings(Fio* fio, const QList<Carving*>& carvings);
    // Reads one carving record (no board, face 0); the carvings a read made
    // join `taken`, which the caller owns.
    static Carving* readCarving(Fio* fio, QList<CarvingNode*>* taken);
    // n carving records; a negative count is a damaged record.
    static bool readCarvings(Fio* fio, int n, QList<Carving*>* out, QList<CarvingNode*>* taken);
    // After a read: the taken carvings go to the surface's copies (success) or
    // are destroyed with their tags forgotten (failure).
    void keepTaken(const QList<CarvingNode*>& taken);
    static void dropTaken(const QList<CarvingNode*>& taken, Fio* fio);
    static bool corrupt(Fio* fio);

    // The extrude and revolve part: the angle (extrude only: `angle` not
    // null), the depth, the rise and depth of the last fill, the profile
    // carvings and the cached pattern (when flag 4 is clear). The read takes
    // what it read only when the whole part was read.
    bool savePlainPart(Fio* header, Fio* detail, const double* angle) const;
    bool readPlainPart(Fio* fio, int flags, double* angle, QList<CarvingNode*>* taken);
    // The read finished: the surface takes what it read.
    static bool readPattern(Fio* fio, Pattern* out);
    // The sweeps' part after their fields: n profile carvings, the region
    // carving and the cached pattern (when flag 4 is clear, else `cached` is
    // left as it is).
    static bool readSweepPart(Fio* fio, int n, int flags, QList<Carving*>* profiles, Carving** region,
                              Pattern* cached, QList<CarvingNode*>* taken);

    // ---- Fill results ----
    // Ends a fill that produced nothing: an empty pattern, no rise, no depth,
    // the refill mark cleared.
    Pattern* emptyResult();
    // The pattern Pattern::makeReducedFromFull builds of a w x h grid of
    // heights at the reduction level, without the grid: row(r, out) writes
    // row r's w heights, rows on threads (each call writes only its out).
    // Only the rows and columns the level keeps are stored.
    static Pattern patternOfRows(const QString& name, int w, int h, int level,
                                 const std::function<void(int row, float* out)>& row);

    std::shared_ptr<ShapeCarvings> _owned;
};

// What every kind of profile surface shares, written once: the assignment
// from any surface, the copy for a carving, the comparison of the common
// fields and the frame of a record read (the surface as it was again after a
// failed one). A kind gives sameOwn (its own fields compared) and readBody
// (its part of the record read and taken). It may say bindsOnClone = false
// (the owner, not the copy for a carving, sets the copy's region) and
// assignsPlacement = false (an assignment keeps the pattern's placement), and
// hook the read: readStarts (before the head is read), readFailed (after the
// surface is restored) and readEnds (after a read that went through).
template <class Kind> class ProfileKind : public ProfileSurface {
public:
    using ProfileSurface::ProfileSurface;
    using ProfileSurface::fill;
    using ProfileSurface::load;
    using ProfileSurface::save;

    Surface& operator=(const Surface& other) override { return assignFrom<Kind>(other); }
    Surface* clone(SurfaceCarving* carving) const override { return cloneFor<Kind>(carving, Kind::bindsOnClone); }
    bool operator==(const Surface& other) const override
    {
        const auto* o = dynamic_cast<const Kind*>(&other);
        if (!o || !Surface::operator==(other))
            return false;
        return sameProfiles(*o) && _depth == o->_depth && self().sameOwn(*o) && sameBlob(*o);
    }
    bool operator!=(const Surface& other) const override { return !(*this == other); }

    bool load(Fio* fio, bool header, bool detail, int version, int flags) override
    {
        Kind& me = self();
        const Kind before(me);
        QList<CarvingNode*> taken;
        auto failed = [&]() {
            dropTaken(taken, fio);
            me = before;
            me.readFailed(before);
            regionChanged = !pattern->body;
            return false;
        };
        if (header && version == -1) {
            me.readStarts();
            bool done = false;
            if (!readHead(fio, &version, &flags, &done))
                return failed();
            if (done)
                return true;
        }
        if (!Surface::load(fio, header, detail, version, flags))
            return failed();
        if (detail) {
            if (!me.readBody(fio, version, flags, &taken))
                return failed();
            keepTaken(taken);
        }
        me.readEnds();
        regionChanged = !pattern->body;
        return true;
    }

protected:
    static constexpr bool bindsOnClone = true;
    static constexpr bool assignsPlacement = true;

    ProfileKind(const ProfileKind&) = default;
    ProfileKind& operator=(const ProfileKind& other)
    {
        ProfileSurface::operator=(other);
        if (Kind::assignsPlacement) {
            _patternX = other._patternX;
            _patternY = other._patternY;
        }
        return *this;
    }

    void readStarts() {}
    void readFailed(const Kind&) {}
    void readEnds() {}

private:
    Kind& self() { return static_cast<Kind&>(*this); }
    const Kind& self() const { return static_cast<const Kind&>(*this); }
};

// Depth profiles and their mates: a V or leaf profile turns at a second
// marker on the outline, a distance point whose cut is this cut's mate.
#include "carving/Cut.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CutHistory.h"

#include "core/UndoEv.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>

namespace {

// The distance points of the pair and the one that ends the stretch.
struct Stretch {
    Vertex* own = nullptr;
    Vertex* mate = nullptr;
    Vertex* next = nullptr;
};

// One pass in the order of the vertex list. A foreign distance point counts as next only once own
// has been found, so points ahead of this cut are passed over. Fields stay null when nothing
// matches, and the callers then fall back on 0 and 10000.
Stretch findStretch(const Cut* cut)
{
    Stretch s;
    for (Vertex* v : cut->carving->vertices()) {
        if (v->vertexType != Vertex::DistancePoint)
            continue;
        if (v->cut == cut)
            s.own = v;
        else if (cut->mate && v->cut == cut->mate)
            s.mate = v;
        else if (s.own && !s.next)
            s.next = v;
    }
    return s;
}

} // namespace

bool Cut::setProfile(Profile p)
{
    if (p == profile)
        return true;
    const Profile old = profile;
    CutHistory::record(this, new UndoEv1<int>(this, ProfileEvent, int(p) - int(old)));
    profile = p;
    if (mate) {
        // The mate's event holds its own difference, since its old profile need not equal this
        // cut's.
        CutHistory::record(mate, new UndoEv1<int>(mate, ProfileEvent, int(p) - int(mate->profile)));
        mate->profile = p;
    }
    if ((CutProfile::needsMate(old) || CutProfile::needsMate(p)) && carving) {
        const Stretch s = findStretch(this);
        if (!CutProfile::needsMate(p) && mate) {
            // Here this cut is the follower, so its own point goes and the leading cut stays. The
            // link is cleared on the leader first, with an event that holds this cut as the old
            // value.
            if (mate->leadsPair) {
                Cut* m = mate;
                CutHistory::record(m, new UndoEv2<Cut*, Cut*>(m, MateEvent, nullptr, this));
                m->mate = nullptr;
                if (s.own)
                    carving->delVertex(s.own);
                // This cut went with its vertex; nothing more may touch it.
                if (m->carving && m->carving->board())
                    m->carving->board()->infoChanged(m->carving);
                return true;
            }
            if (s.mate)
                carving->delVertex(s.mate);
            setMate(nullptr);
        } else if (CutProfile::needsMate(p)) {
            // The stretch starts at the earlier of the pair's points, or at 0 when this cut has no
            // point or its mate's point was not found.
            int c = 0;
            if (s.own && !(mate && !s.mate))
                c = s.mate ? std::min(s.own->distance, s.mate->distance) : s.own->distance;
            const int d = s.next ? s.next->distance : 10000;
            int target;
            if (p == CutProfile::Leaf) {
                SmPath* path = carving->getSmPath();
                const double length = path ? path->length() : 0.0;
                // A path of no length counts as no path.
                // (A hair of rounding in the length does not cost a whole offset.)
                const int f =
                    length > 0 ? int(std::floor(std::trunc(depth * 4) * 10000 / length + 1e-9)) : 5000;
                // Half the stretch is the most a leaf may take. With c 0, d 10000, depth 100 and a
                // path of 4000, f is 400 * 10000 / 4000 = 1000, so the target is 9000, or 1000
                // when reversed.
                const int g = std::min(f, (d - c) / 2);
                target = profileReversed ? c + g : d - g;
            } else {
                target = (c + d) / 2;
            }
            // Only the follower's point moves; the leader's marks where the pair begins.
            if (mate && mate->leadsPair) {
                if (s.own && s.own->distance != target)
                    s.own->setOffset(target);
            } else if (mate) {
                if (s.mate && s.mate->distance != target)
                    s.mate->setOffset(target);
            } else if (Vertex* v = carving->addVertex(Vertex::DistancePoint, target)) {
                // The new vertex brings its own cut, which becomes the follower with this cut's
                // settings. Both directions of the link must be set, as setMate writes one side
                // only.
                if (Cut* other = v->cut) {
                    setMate(other);
                    other->setMate(this);
                    other->bit = bit;
                    other->bitReversed = bitReversed;
                    other->depth = depth;
                    other->rise = rise;
                    other->profile = profile;
                    other->profileReversed = profileReversed;
                    leadsPair = true;
                    other->leadsPair = false;
                }
            }
        }
    }
    CutHistory::announce(this);
    return true;
}

bool Cut::reverseProfile(bool r)
{
    if (profileReversed == r)
        return true;
    CutHistory::record(this, new UndoEvent(this, ReverseProfileEvent));
    profileReversed = r;
    // The event carries no value and undo just flips the flag, so it may be recorded only where
    // the flag really changes.
    if (mate && mate->profileReversed != r) {
        CutHistory::record(mate, new UndoEvent(mate, ReverseProfileEvent));
        mate->profileReversed = r;
    }
    if (!mate || !carving)
        return true;
    const Stretch s = findStretch(this);
    const int c = s.own && s.mate ? std::min(s.own->distance, s.mate->distance) : 0;
    const int d = s.next ? s.next->distance : 10000;
    Vertex* moving = leadsPair && s.mate ? s.mate : s.own;
    // Mirrors the follower's point within the stretch: with c 0 and d 10000, 9000 becomes 1000,
    // and a second reversal brings it back.
    if (moving)
        moving->setOffset(c + d - moving->distance);
    return true;
}

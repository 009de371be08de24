// The bundle's copy and its record inside the trajectory record.
#include "shapes/PatternBundle.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNode.h"
#include "core/Fio.h"
#include "curves/SplineData.h"

#include <memory>

// A copy takes the settings but not the placements: each bundle releases the placements in its own
// list, so the copy has to gather its own.
PatternBundle::PatternBundle(const PatternBundle& other)
    : Pattern(other), angle(other.angle), width(other.width), height(other.height), count(other.count),
      spacing(other.spacing), spacingSet(other.spacingSet), hTilt(other.hTilt), vTilt(other.vTilt),
      tangentOffset(other.tangentOffset), normalOffset(other.normalOffset), center(other.center),
      offsetCurve(other.offsetCurve), equalSpacing(other.equalSpacing)
{
    // The destructor releases the outline, so the copy needs one of its own rather than the same
    // pointer.
    if (other.outline)
        outline = other.outline->deepCopy();
}

PatternBundle::~PatternBundle()
{
    clearPlacements();
    if (outline)
        SplineData::release(outline);
}

void PatternBundle::clearPlacements()
{
    for (SplineData* p : std::as_const(placements))
        SplineData::release(p);
    // Emptied so that a later call, the destructor's included, does not release the same splines
    // again.
    placements.clear();
}

bool PatternBundle::saveBundle(Fio* fio) const
{
    // Tested before the first write, so a refused bundle leaves nothing half written in the
    // record.
    if (!outline || !carving) {
        fio->setError(QStringLiteral("A pattern along a path without its outline or carving cannot be saved"));
        return false;
    }
    // The order here is the record's format, and load() reads the fields back in the same order,
    // so a change to one needs the same change in the other. The chain stops at the first write
    // that fails.
    return Pattern::save(fio, nullptr) && outline->save(fio) && carving->save(fio) && fio->writeInt(angle) &&
           fio->writeInt(width) && fio->writeInt(height) && fio->writeInt(count) && fio->writeFloat(spacing) &&
           fio->writeInt(spacingSet) && fio->writeInt(hTilt) && fio->writeInt(vTilt) &&
           fio->writeFloat(tangentOffset) && fio->writeFloat(normalOffset) && fio->writeInt(center ? 1 : 0) &&
           fio->writeInt(offsetCurve ? 1 : 0);
}

PatternBundle* PatternBundle::load(Fio* fio, Board* board)
{
    // Held by a unique_ptr until the end: each early return destroys the partly read bundle, and
    // its destructor releases an outline already read.
    auto b = std::make_unique<PatternBundle>();
    // Success is judged by the error text, so an error already standing in fio also ends the load
    // here.
    Pattern::load(b.get(), fio, true, true);
    if (!fio->errorText.isEmpty())
        return nullptr;
    if (!b->body) {
        fio->setError(QStringLiteral("A pattern along a path has no pattern data"));
        return nullptr;
    }
    b->outline = SplineData::load(fio, board);
    if (!b->outline) {
        // A more exact message set by the outline's own load is kept; the general one only fills a
        // gap.
        if (fio->errorText.isEmpty())
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    CarvingNode* node = CarvingNode::load(fio, board, 0, false);
    if (!node)
        return nullptr;
    // Only a carving of this working board can hold a bundle's settings.
    auto* c = node->type == CarvingNode::GroupNodeType ? nullptr : static_cast<Carving*>(node);
    // A group node became null above, so it is refused here together with a carving of another
    // board.
    if (!c || c->board() != board) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    b->carving = c;
    // The record holds the two switches as ints, so they are read into locals first; any value but
    // 0 counts as true.
    int spacingSet = 0, center = 0, offsetCurve = 0;
    if (!fio->readInt(&b->angle) || !fio->readInt(&b->width) || !fio->readInt(&b->height) ||
        !fio->readInt(&b->count) || !fio->readFloat(&b->spacing) || !fio->readInt(&spacingSet) ||
        !fio->readInt(&b->hTilt) || !fio->readInt(&b->vTilt) || !fio->readFloat(&b->tangentOffset) ||
        !fio->readFloat(&b->normalOffset) || !fio->readInt(&center) || !fio->readInt(&offsetCurve))
        return nullptr;
    b->spacingSet = spacingSet;
    b->center = center != 0;
    b->offsetCurve = offsetCurve != 0;
    // Not part of the record: a loaded bundle has this on, even if it was off when saved.
    b->equalSpacing = true;
    // From here the caller owns the bundle.
    return b.release();
}

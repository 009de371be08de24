// The envelope and trajectory operations the carving calls through its
// interface.
#include "shapes/ShapeCarvingOps.h"

#include "core/Fio.h"
#include "curves/SplineData.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "shapes/Envelope.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"

#include <cstdlib>
#include <mutex>

namespace {

// An envelope builds its bent outline and relief when first asked after a
// change, and a render asks on its thread while the window draws the bent
// text's outline on its own: the rebuild releases the outline the other
// may be reading. One lock for every envelope's caches (a rebuild reads the
// outline it rebuilds, so the lock may be taken again on the same thread).
std::recursive_mutex& envelopeCaches()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

void ShapeCarvingOps::install()
{
    static ShapeCarvingOps ops;
    if (CarvingShapeOps::instance() != &ops)
        CarvingShapeOps::setInstance(&ops);
}

void ShapeCarvingOps::destroy(Envelope* envelope)
{
    delete envelope;
}

void ShapeCarvingOps::destroy(PatternTrajectory* trajectory)
{
    delete trajectory;
}

void ShapeCarvingOps::setTrajectoryDirty(PatternTrajectory* trajectory)
{
    trajectory->dirty = true;
}

Pattern ShapeCarvingOps::trajectoryPattern(PatternTrajectory* trajectory, int* x, int* y)
{
    trajectory->update(false);
    if (x)
        *x = trajectory->patternX;
    if (y)
        *y = trajectory->patternY;
    return trajectory->pattern;
}

void ShapeCarvingOps::refreshTrajectory(PatternTrajectory* trajectory)
{
    if (trajectory->dirty)
        trajectory->regenerate();
}

void ShapeCarvingOps::checkTrajectoryBoard(CarvingBoard* carvingBoard)
{
    auto* board = dynamic_cast<Board*>(carvingBoard);
    PatternTrajectory* t = board ? PatternTrajectory::ofBoard(board) : nullptr;
    if (!t)
        return;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node && !t->dirty; node = it.nav(true)) {
        auto* c = static_cast<Carving*>(node);
        const PatternBundle* b = t->getBundle(c);
        if (!b)
            continue;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        const bool changed = c->angle != b->angle || PatternTrajectory::wholeUnits(w) != std::abs(b->width) ||
                             PatternTrajectory::wholeUnits(h) != std::abs(b->height) || c->hFlipped != (b->width < 0) ||
                             c->vFlipped != (b->height < 0);
        if (changed || b->placements.isEmpty())
            t->dirty = true;
    }
}

void ShapeCarvingOps::setEnvelopeDirty(Envelope* envelope)
{
    const std::lock_guard lock(envelopeCaches());
    envelope->setDirty();
}

void ShapeCarvingOps::sourcePatternChanged(Envelope* envelope)
{
    const std::lock_guard lock(envelopeCaches());
    envelope->sourcePatternChanged();
}

Envelope* ShapeCarvingOps::loadEnvelope(Fio* fio, Carving* carving, bool* broken)
{
    return Envelope::load(fio, carving, broken);
}

bool ShapeCarvingOps::save(const Envelope* envelope, Fio* fio)
{
    return envelope->save(fio);
}

PatternTrajectory* ShapeCarvingOps::loadTrajectory(Fio* fio, Carving* carving)
{
    return PatternTrajectory::load(fio, carving);
}

bool ShapeCarvingOps::save(const PatternTrajectory* trajectory, Fio* fio)
{
    return trajectory->save(fio);
}

Pattern ShapeCarvingOps::envelopePattern(Envelope* envelope)
{
    const std::lock_guard lock(envelopeCaches());
    return envelope->pattern();
}

SplineData* ShapeCarvingOps::deformedSplines(Envelope* envelope)
{
    // Taken under the lock: a rebuild on another thread would release it.
    const std::lock_guard lock(envelopeCaches());
    SplineData* bent = envelope->getDeformedSplines();
    if (bent)
        bent->addRef(); // the caller releases its reference
    return bent;
}

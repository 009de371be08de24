#include "compiler/RasterAhead.h"

#include "core/QueuedCall.h"

#include <new>

RasterAhead::RasterAhead(Piece& piece, qsizetype budget) : _piece(piece), _budget(budget) {}

RasterAhead::~RasterAhead()
{
    finish();
}

bool RasterAhead::makePlan(Piece& piece, RasterElement& element, const Bit& bit, const Piece::RasterSetup& setup,
                           Piece::RasterPlan& plan)
{
    try {
        plan = Piece::RasterPlan();
        plan.feed.emplace(bit);
        plan.feed->init(setup.u, setup.bitQuality);
        Error ignored;
        if (!piece._rasterPasses(element, bit, setup, plan, ignored))
            return false;
        const int per = Piece::floatsPerPoint(setup.formatV2, setup.fourthAxis, setup.laser);
        plan.block = piece._packPointsCounted(piece._rasterBlock(setup, plan.points), "ras-raw", 4, per,
                                              setup.formatV2, setup.fourthAxis, setup.laser,
                                              piece._rasterTolerance(setup, bit), plan.merged, plan.slowed);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool RasterAhead::_makePlan(Entry& entry)
{
    return makePlan(_piece, *entry.job.element, *entry.job.bit, entry.job.setup, entry.plan);
}

bool RasterAhead::add(RasterElement* element, const Bit* bit, const Piece::RasterSetup& setup)
{
    const qsizetype cells = qsizetype(setup.cellsX) * setup.cellsY;
    const std::lock_guard<std::mutex> lock(_lock);
    if (_held + cells > _budget || _index.contains(element))
        return false;
    Entry* entry = &_enter(element, {element, bit, setup}, cells);
    RasterAhead* self = this;
    // One helper a raster; every helper has left before this goes (finish).
    if (!QueuedCall::startInPool([self, entry] {
            {
                const std::lock_guard<std::mutex> lock(self->_lock);
                if (entry->state != Free) {
                    // Taken by its turn, or dropped: the helper's last touch.
                    --self->_helpers;
                    self->_ended.notify_all();
                    return;
                }
                entry->state = Running;
            }
            self->_make(*entry);
            const std::lock_guard<std::mutex> lock(self->_lock);
            --self->_helpers;
            self->_ended.notify_all();
        })) {
        // No helper: its turn makes it.
        _forget(_index.find(element));
        return false;
    }
    ++_helpers;
    return true;
}

bool RasterAhead::take(const CutElement* element, Piece::RasterPlan& plan, Piece::RasterSetup& setup)
{
    RasterJob job;
    if (!HeldPlans::take(element, plan, &job))
        return false;
    setup = job.setup;
    return true;
}

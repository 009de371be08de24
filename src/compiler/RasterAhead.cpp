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

bool RasterAhead::add(RasterElement* element, const Bit* bit, const Piece::RasterSetup& setup)
{
    const qsizetype cells = qsizetype(setup.cellsX) * setup.cellsY;
    const std::lock_guard<std::mutex> lock(_lock);
    if (_held + cells > _budget || _index.contains(element))
        return false;
    Entry& entry = _entries.emplace_back();
    entry.element = element;
    entry.bit = bit;
    entry.setup = setup;
    entry.cells = cells;
    Entry* at = &entry;
    RasterAhead* self = this;
    // Every helper has left before this goes (finish).
    if (!QueuedCall::startInPool([self, at] {
            {
                const std::lock_guard<std::mutex> lock(self->_lock);
                if (at->state != Free) {
                    --self->_helpers;
                    self->_ended.notify_all();
                    return;
                }
                at->state = Running;
            }
            self->_make(*at);
            const std::lock_guard<std::mutex> lock(self->_lock);
            // The helper's last touch of this.
            --self->_helpers;
            self->_ended.notify_all();
        })) {
        _entries.pop_back();
        return false;
    }
    ++_helpers;
    _held += cells;
    _index.insert(element, at);
    return true;
}

void RasterAhead::_make(Entry& entry)
{
    const bool whole = makePlan(_piece, *entry.element, *entry.bit, entry.setup, entry.plan);
    {
        const std::lock_guard<std::mutex> lock(_lock);
        entry.whole = whole;
        entry.state = Done;
    }
    _ended.notify_all();
}

bool RasterAhead::take(const CutElement* element, Piece::RasterPlan& plan, Piece::RasterSetup& setup)
{
    std::unique_lock<std::mutex> lock(_lock);
    const auto at = _index.find(element);
    if (at == _index.end())
        return false;
    Entry* entry = *at;
    if (entry->state == Free) {
        // No helper got to it yet: made here, as a helper makes it.
        entry->state = Running;
        lock.unlock();
        _make(*entry);
        lock.lock();
    }
    _ended.wait(lock, [entry] { return entry->state != Running; });
    const bool made = entry->state == Done && entry->whole;
    if (made) {
        plan = std::move(entry->plan);
        setup = entry->setup;
    }
    entry->plan = Piece::RasterPlan();
    _held -= entry->cells;
    _index.erase(_index.find(element));
    return made;
}

void RasterAhead::finish()
{
    std::unique_lock<std::mutex> lock(_lock);
    for (Entry& entry : _entries)
        if (entry.state == Free)
            entry.state = Dropped;
    // A helper not yet run by the pool finds its entry dropped and leaves.
    _ended.wait(lock, [this] { return _helpers == 0; });
    _index.clear();
    _held = 0;
    _entries.clear();
}

#include "compiler/SealedVectorPlans.h"

#include "core/QueuedCall.h"

#include <algorithm>

namespace {

// Points (times passes) from which a plan is long: a few milliseconds' work.
constexpr qsizetype LongPlan = 8192;

} // namespace

SealedVectorPlans::SealedVectorPlans(Piece& piece, int helpers, qsizetype budget)
    : _piece(piece), _maxHelpers(helpers), _budget(budget)
{}

SealedVectorPlans::~SealedVectorPlans()
{
    finish();
}

bool SealedVectorPlans::add(const VectorStretch::Job& job, qsizetype points)
{
    const std::lock_guard<std::mutex> lock(_lock);
    if (_held + points > _budget || _index.contains(job.element))
        return false;
    Entry& entry = _enter(job.element, job, points);
    // A long plan goes ahead of the short ones queued before it (see
    // arrange).
    if (points >= LongPlan)
        _queue.push_front(&entry);
    else
        _queue.push_back(&entry);
    _startHelper();
    return true;
}

bool SealedVectorPlans::_startHelper()
{
    if (_helpers >= _maxHelpers || _helpers >= qsizetype(_queue.size()))
        return false;
    // Without a helper the element's turn makes its plan. Every helper has
    // left before this goes (finish), so that it goes on the builder's
    // thread, never on a helper's.
    SealedVectorPlans* self = this;
    if (!QueuedCall::startInPool([self] { self->_help(); }))
        return false;
    ++_helpers;
    return true;
}

void SealedVectorPlans::arrange(const QList<CutElement*>& turns, int helpers)
{
    const std::lock_guard<std::mutex> lock(_lock);
    QHash<const CutElement*, qsizetype> turnOf;
    turnOf.reserve(turns.size());
    for (qsizetype i = 0; i < turns.size(); ++i)
        turnOf.insert(turns[i], i);
    // A long plan goes first, wherever its turn: the short ones are made
    // meanwhile on the other helpers, and it would end last if it started
    // late.
    const qsizetype never = turns.size();
    auto rank = [&turnOf, never](const Entry* e) {
        return std::pair(e->cost < LongPlan, turnOf.value(e->job.element, never));
    };
    std::stable_sort(_queue.begin(), _queue.end(),
                     [&rank](const Entry* a, const Entry* b) { return rank(a) < rank(b); });
    _allowHelpers(helpers);
}

void SealedVectorPlans::widen(int helpers)
{
    const std::lock_guard<std::mutex> lock(_lock);
    _allowHelpers(helpers);
}

void SealedVectorPlans::_allowHelpers(int helpers)
{
    _maxHelpers = std::max(_maxHelpers, helpers);
    while (_startHelper()) {
    }
}

void SealedVectorPlans::_help()
{
    for (;;) {
        Entry* entry = nullptr;
        {
            const std::lock_guard<std::mutex> lock(_lock);
            while (!_queue.empty() && !entry) {
                entry = _queue.front();
                _queue.pop_front();
                if (entry->state != Free)
                    entry = nullptr;
            }
            if (!entry) {
                // The helper's last touch of this.
                --_helpers;
                _ended.notify_all();
                return;
            }
            // Taken under the lock: an entry's fields are the builder's until
            // it is marked here.
            entry->state = Running;
        }
        _make(*entry);
    }
}

bool SealedVectorPlans::_makePlan(Entry& entry)
{
    // A plan not made whole is made in the element's turn.
    return VectorStretch::makePlan(_piece, entry.job, entry.plan);
}

bool SealedVectorPlans::take(const CutElement* element, Piece::VectorPlan& plan)
{
    return HeldPlans::take(element, plan) && plan.packed;
}

/*
 * Works out plans for a list of jobs on pool threads and hands each one out at most once. A job's
 * atomic state decides who makes it: whoever moves it from Free to Running, a helper or the thread
 * in take, does the work, and the others wait on _ended. start needs the object to be owned by a
 * shared_ptr, and finish must run before the piece is destroyed.
 */
#include "compiler/VectorStretch.h"

#include "core/QueuedCall.h"

VectorStretch::VectorStretch(Piece& piece, std::vector<Job> jobs, qsizetype end)
    : _piece(piece)
    , _end(end)
    , _jobs(std::move(jobs))
    , _plans(_jobs.size())
    , _states(new std::atomic<int>[_jobs.size()])
    , _made(_jobs.size(), 0)
{
    for (size_t k = 0; k < _jobs.size(); ++k) {
        _states[k].store(Free);
        _index.insert(_jobs[k].element, int(k));
    }
}

void VectorStretch::start(int helpers)
{
    for (int h = 0; h < helpers && h < int(_jobs.size()); ++h) {
        // Each queued call holds its own reference, so the stretch outlives a helper that starts
        // late.
        std::shared_ptr<VectorStretch> self = shared_from_this();
        // Fewer helpers when the pool takes no more: the turns make the rest.
        if (!QueuedCall::startInPool([self] { self->_help(); }))
            break;
    }
}

void VectorStretch::_help()
{
    for (int k = _next.fetch_add(1); k < int(_jobs.size()); k = _next.fetch_add(1))
        _make(k);
}

bool VectorStretch::makePlan(Piece& piece, const Job& job, Piece::VectorPlan& plan)
{
    try {
        piece._planVector(*job.element, *job.bit, job.schedule, plan);
        return true;
    } catch (...) {
        // Out of memory, most likely.
        return false;
    }
}

bool VectorStretch::_make(int k)
{
    int expected = Free;
    if (!_states[size_t(k)].compare_exchange_strong(expected, Running))
        return false;
    const bool whole = makePlan(_piece, _jobs[size_t(k)], _plans[size_t(k)]);
    {
        // Storing Done under the lock keeps a waiter from testing the state, missing the notify
        // and sleeping on.
        const std::lock_guard<std::mutex> lock(_lock);
        _made[size_t(k)] = whole ? 1 : 0;
        _states[size_t(k)].store(Done);
    }
    _ended.notify_all();
    return true;
}

bool VectorStretch::take(const CutElement* element, Piece::VectorPlan& plan)
{
    const auto at = _index.constFind(element);
    if (at == _index.constEnd())
        return false;
    const int k = *at;
    _make(k);
    std::unique_lock<std::mutex> lock(_lock);
    _ended.wait(lock, [&] {
        const int state = _states[size_t(k)].load();
        return state == Done || state == Dropped;
    });
    if (!_made[size_t(k)])
        return false;
    plan = std::move(_plans[size_t(k)]);
    // The plan has been moved out, so a second take of the same element returns false.
    _made[size_t(k)] = 0;
    return plan.packed;
}

void VectorStretch::finish()
{
    for (size_t k = 0; k < _jobs.size(); ++k) {
        int expected = Free;
        // A helper that reaches a Dropped job fails its exchange in _make and never touches the
        // piece.
        _states[k].compare_exchange_strong(expected, Dropped);
    }
    std::unique_lock<std::mutex> lock(_lock);
    _ended.wait(lock, [&] {
        for (size_t k = 0; k < _jobs.size(); ++k)
            if (_states[k].load() == Running)
                return false;
        return true;
    });
}

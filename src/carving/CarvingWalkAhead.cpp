#include "carving/CarvingWalkAhead.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingWalk.h"
#include "carving/Cut.h"

#include "core/StandingThreads.h"
#include "core/RowThreads.h"

#include <algorithm>
#include <cmath>

bool CarvingWalkAhead::enabled = true;
bool CarvingWalkAhead::awaitHelpers = false;
int CarvingWalkAhead::taken = 0;

namespace {

// A detached cut and the list of routed cells as a constant-depth walk's sink.
struct AheadSink {
    CarvingScript::Section* section;
    double depth;
    double ride;
    std::vector<std::pair<int, int>>* routs;

    void run(const double* xs, const double* ys, int n) { section->run(xs, ys, n, depth, ride); }
    void flush() { section->flush(); }
    void rout(int u, int v) { routs->emplace_back(u, v); }
};

bool profiled(const Cut* cut)
{
    return cut->profile >= CutProfile::MidStraight && cut->profile <= CutProfile::Leaf;
}

} // namespace

bool CarvingWalkAhead::_qualifies(Carving& c, Walk& walk)
{
    CarvingBoard* board = c.board();
    if (!board || !board->script() || c.hidden || c.region || c.dirty || c.decorated || c.smPathStale ||
        !c.smPath)
        return false;
    if (c.carvingType() != Carving::VectorOutline && c.carvingType() != Carving::OvalOutline)
        return false;
    // The compile's path, as the turn finds it: one path at a power-of-two
    // scale without depths of its own.
    constexpr int scale = 32;
    if (!c._routPathKept(c.smPath, scale) || c.pathList.count() != 1)
        return false;
    const Path* path = c.pathList.at(0);
    int exponent = 0;
    if (!path || path->isEmpty() || std::frexp(double(path->scale()), &exponent) != 0.5 || path->minZ() != 0 ||
        path->maxZ() != 0)
        return false;
    // No cuts along the outline, no inset, not conforming, no profile.
    bool sectioned = false;
    const unsigned short flags = c.routFlags(&sectioned);
    Cut* cut = c.defaultCut;
    if (sectioned || !cut || !cut->bit || !cut->inset.isEqual(0) || cut->conform || profiled(cut))
        return false;
    walk.path = path;
    walk.cut = cut;
    walk.bit = cut->bit;
    walk.flags = flags;
    walk.sectionFlags = flags | (cut->cleanPassEnabled ? 0x800 : 0);
    walk.passDepth = cut->routMaxPassDepth;
    walk.cutDepth = double(cut->depth);
    walk.factor = std::max(1, board->cellFactor());
    walk.rotary = board->isRotary();
    walk.width0 = board->faceWidth(0);
    return true;
}

std::unique_ptr<CarvingWalkAhead> CarvingWalkAhead::start(const std::vector<Carving*>& carvings,
                                                          size_t fewest)
{
    if (!enabled)
        return nullptr;
    std::unique_ptr<CarvingWalkAhead> ahead(new CarvingWalkAhead);
    for (Carving* c : carvings) {
        Walk walk;
        if (!c || c->walkAhead || !_qualifies(*c, walk))
            continue;
        walk.section = c->board()->script()->vectorSection(walk.bit, walk.sectionFlags, walk.passDepth);
        if (!walk.section)
            return nullptr;
        Job job;
        job.carving = c;
        job.keep = c->pathList;
        job.cost = qsizetype(walk.path->stepCount()) + 1;
        job.walk = std::move(walk);
        ahead->_jobs.push_back(std::move(job));
    }
    if (ahead->_jobs.empty() || ahead->_jobs.size() < fewest)
        return nullptr;
    // The longest walk goes first when it is several times as long as the
    // average one: taken in its order, a long outline late in a face would
    // be the last walk to end, and its turn would wait for it.
    qsizetype total = 0;
    size_t longest = 0;
    for (size_t k = 0; k < ahead->_jobs.size(); ++k) {
        total += ahead->_jobs[k].cost;
        if (ahead->_jobs[k].cost > ahead->_jobs[longest].cost)
            longest = k;
    }
    if (ahead->_jobs[longest].cost * qsizetype(ahead->_jobs.size()) >= 4 * total)
        ahead->_early = longest;
    for (size_t k = 0; k < ahead->_jobs.size(); ++k) {
        ahead->_jobs[k].carving->walkAhead = ahead.get();
        ahead->_jobs[k].carving->walkAheadJob = int(k);
    }
    const unsigned threads = std::min<unsigned>(7, std::max(1u, RowThreads::hardwareThreads() - 1));
    const size_t helpers = std::min<size_t>(threads, ahead->_jobs.size());
    // Standing threads: threads started now, while the render's threads hold
    // every core, would each wait a slice or more before their first walk.
    CarvingWalkAhead* a = ahead.get();
    for (size_t k = 0; k < helpers; ++k) {
        {
            const std::lock_guard lock(a->_mutex);
            ++a->_helping;
        }
        if (!StandingThreads::start([a] {
                a->_help();
                const std::lock_guard lock(a->_mutex);
                --a->_helping;
                a->_changed.notify_all();
            })) {
            const std::lock_guard lock(a->_mutex);
            --a->_helping;
            break;
        }
    }
    return ahead;
}

CarvingWalkAhead::~CarvingWalkAhead()
{
    std::unique_lock lock(_mutex);
    _stop = true;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _helping == 0; });
    lock.unlock();
    for (Job& job : _jobs)
        if (job.carving->walkAhead == this) {
            job.carving->walkAhead = nullptr;
            job.carving->walkAheadJob = -1;
        }
}

void CarvingWalkAhead::_help()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        if (_stop)
            return;
        size_t k = _early;
        if (k >= _jobs.size() || _jobs[k].state != Waiting) {
            if (_next >= _jobs.size())
                return;
            Job& next = _jobs[_next];
            // Skipped, or the long walk taken first.
            if (next.state != Waiting) {
                ++_next;
                continue;
            }
            // The first job held always goes ahead, however long.
            if (_held > 0 && _held + next.cost > budget) {
                _changed.wait(lock);
                continue;
            }
            k = _next++;
        }
        Job& job = _jobs[k];
        job.state = Walking;
        _held += job.cost;
        lock.unlock();
        _walk(job.walk);
        lock.lock();
        job.state = Done;
        if (k < _turn) {
            // Its turn has passed without it.
            job.state = Taken;
            _held -= job.cost;
            job.walk.section.reset();
        }
        _changed.notify_all();
    }
}

std::unique_ptr<CarvingWalkAhead::Walk> CarvingWalkAhead::take(Carving* carving)
{
    if (!carving || carving->walkAhead != this)
        return nullptr;
    const size_t k = size_t(carving->walkAheadJob);
    carving->walkAhead = nullptr;
    carving->walkAheadJob = -1;
    if (k >= _jobs.size() || _jobs[k].carving != carving)
        return nullptr;
    Job& job = _jobs[k];
    std::unique_lock lock(_mutex);
    // Jobs before this one whose turn never asked for them give their room back.
    bool freed = false;
    for (; _turn < k; ++_turn) {
        Job& passed = _jobs[_turn];
        if (passed.state == Waiting)
            passed.state = Skipped;
        else if (passed.state == Done) {
            passed.state = Taken;
            _held -= passed.cost;
            passed.walk.section.reset();
            freed = true;
        }
    }
    if (job.state == Waiting && !awaitHelpers) {
        // The helpers are behind: the turn walks it, and they pass it by.
        job.state = Skipped;
        _turn = std::max(_turn, k + 1);
        lock.unlock();
        if (freed)
            _changed.notify_all();
        return nullptr;
    }
    // While it waits, its own walk is not passed by (k is not below _turn).
    _changed.wait(lock, [&job] { return job.state != Waiting && job.state != Walking; });
    _turn = std::max(_turn, k + 1);
    if (job.state != Done) {
        // Skipped or dropped: a turn out of the render order.
        lock.unlock();
        _changed.notify_all();
        return nullptr;
    }
    job.state = Taken;
    _held -= job.cost;
    auto walk = std::make_unique<Walk>(std::move(job.walk));
    lock.unlock();
    _changed.notify_all();
    ++taken;
    return walk;
}

void CarvingWalkAhead::_walk(Walk& walk)
{
    // The length scan of the turn, then its one section from the start to
    // the rounded length; a path of no length is the turn's plunge.
    Carving::SectionWalk scan(walk.path, nullptr, nullptr);
    scan.finish();
    walk.length = scan.distance;
    const int end = CarvingMeasure::roundHalf(walk.length);
    Carving::SectionWalk w(walk.path, nullptr, nullptr);
    if (end <= 0 || w.shift < 0 || w.hasDepth) {
        walk.section.reset();
        return;
    }
    const double depth = std::max(0.0, walk.cutDepth) + w.floor;
    walk.depth16 = CarvingMeasure::roundHalf(depth * 16);
    walk.section->expect(CarvingWalk::sectionRoom(w, end));
    AheadSink sink{walk.section.get(), depth, w.ride, &walk.routs};
    size_t corner = w.corner;
    const CarvingWalk::WalkPlace at =
        CarvingWalk::walkConstantSection(w, corner, walk.factor, end, walk.rotary, walk.width0, sink);
    if (at.held)
        walk.routs.emplace_back(at.hu, at.hv);
    walk.section->close();
    walk.end = end;
}

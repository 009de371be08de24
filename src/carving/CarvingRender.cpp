// A carving cut into its face's height field: routs along its paths with the
// depth profiles of its cuts and, on conforming cuts, riding the relief the
// face already holds; single plunges, drills, keyholes and edge routs. While
// the board is being compiled the same walk hands each tool motion to the
// program builder. It runs on the render thread under the node-tree read
// lock: it writes only the carving's own caches and the face's maps.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingPatternData.h"
#include "carving/CarvingScript.h"
#include "carving/CarvingWalk.h"
#include "carving/CarvingWalkAhead.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "constraints/Vertex.h"
#include "core/StandingThreads.h"
#include "curves/PointPath.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "geometry/Rounding.h"
#include "paths/SmPath.h"
#include "core/JobShare.h"
#include "core/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

using CarvingMeasure::roundHalf;

using CarvingPatternData::splineDataOf;
using CarvingPatternData::textPatternLike;

unsigned short passDepth16(Dim depth)
{
    const double d = std::trunc(double(depth));
    return static_cast<unsigned short>(std::clamp(d, 0.0, 65535.0));
}

bool fastBitScanOn()
{
    return qgetenv("HB_FAST_BITSCAN") == "1";
}

// The vector paths of a relief drawn as outline or centre line, and of a
// decorated outline whose art is bent along it.
void refreshVectorPaths(Carving& c)
{
    const Pattern::Data* body = c.pattern.body;
    CarvingBoard* board = c.board();
    CarvingScript* script = board ? board->script() : nullptr;
    if (!board || !body || body->renderMode == Pattern::Raster || !(c.vectorStale || script))
        return;
    c.pathList.clear();
    c.pathListKey = nullptr;
    SmPath* smooth = c.decorated ? c.getSmPath() : nullptr;
    if (smooth) {
        QList<TykMath::Point2d> polyline;
        polyline.reserve(smooth->sampleCount());
        for (long i = 0; i < smooth->sampleCount(); ++i) {
            double x = 0, y = 0;
            smooth->getPoint(i, x, y);
            polyline.append(TykMath::Point2d(x, y));
        }
        if (SplineData* data = splineDataOf(c.pattern)) {
            if (SplineData* laid = data->pathTransformed(polyline, body->align)) {
                c.renderPattern = textPatternLike(c.pattern, laid);
                SplineData::release(laid);
            }
        }
    }
    if (!splineDataOf(c.renderPattern))
        c.renderPattern = c.pattern;
    if (SplineData* data = splineDataOf(c.renderPattern)) {
        // A text's items stand where its layout put them, about the origin:
        // they are cut where the carving stands on the board (and as large),
        // as its outline is drawn. A text laid along a path is placed by the
        // path already.
        TykMath::Transform3d placement;
        SplineData* placed = smooth ? nullptr : c.textSplinesPlaced(placement);
        SplineData* source = data;
        if (placed) {
            placed->transform = placement;
            placed->centerline = data->centerline;
            placed->warpToFit = data->warpToFit;
            placed->setDirty();
            source = placed;
        }
        if (body->renderMode == Pattern::Centerline) {
            // The centre line is computed for the bit that cuts it.
            Bit* bit = c.defaultCut ? c.defaultCut->bit : nullptr;
            if (source->bit != bit) {
                source->bit = bit;
                source->setDirty();
            }
        }
        if (source->isDirty())
            source->update();
        if (const PointPath* points = source->getPointPath())
            c.pathList = points->getPaths(32, board->unitsPerInch(), false, false, false);
        if (placed)
            SplineData::release(placed);
    }
    c.vectorStale = script != nullptr;
}

// The next point along the outline (after index `from`) that carries a cut.
int nextCutPoint(const QList<Vertex*>& vertices, int from)
{
    for (int i = from + 1; i < vertices.size(); ++i)
        if (vertices[i]->vertexType == Vertex::DistancePoint && vertices[i]->cut)
            return i;
    return -1;
}

// The builder and the board as a constant-depth walk's sink.
struct BuilderSink {
    CarvingScript* script;
    CarvingBoard* board;
    Bit* bit;
    int id;
    int face;
    double depth;
    double ride;
    int depth16;

    void run(const double* xs, const double* ys, int n) { script->vectorOptimalRun(xs, ys, n, depth, ride); }
    void flush() { script->vectorFlush(); }
    void rout(int u, int v) { board->routScaled(u, v, depth16, id, bit, face); }
};

// Whether the walk done ahead is the section the turn walks now: the whole
// path from its start to `end` with this cut and flags, on the board as the
// walk saw it.
bool aheadFits(const CarvingWalkAhead::Walk& ahead, CarvingBoard* board, const Cut* cut,
               const Carving::SectionWalk& walk, int end, unsigned short flags)
{
    return ahead.section && cut && ahead.path == walk.path && ahead.cut == cut && ahead.bit == cut->bit &&
           ahead.end == end && ahead.flags == flags &&
           ahead.sectionFlags == (flags | (cut->cleanPassEnabled ? 0x800 : 0)) &&
           ahead.passDepth == double(cut->routMaxPassDepth) && ahead.cutDepth == double(cut->depth) &&
           !(cut->profile >= CutProfile::MidStraight && cut->profile <= CutProfile::Leaf) && walk.index == 0 &&
           walk.distance == 0 && !walk.floors && !walk.rides && board->script() &&
           ahead.factor == std::max(1, board->cellFactor()) && ahead.rotary == board->isRotary() &&
           ahead.width0 == board->faceWidth(0);
}

// The walk's cells in the order it left them, then its cut as the begin,
// points and end of a walk here would have made it: the face maps and the
// builder each see what that walk would have handed them.
void commitAhead(CarvingWalkAhead::Walk& ahead, CarvingBoard* board, int id, int face)
{
    for (const auto& [u, v] : ahead.routs)
        board->routScaled(u, v, ahead.depth16, id, ahead.bit, face);
    board->script()->vectorCommit(std::move(ahead.section));
}

} // namespace

// ---- Dispatch by type ----

void Carving::render()
{
    if (!_board)
        return;
    auto drawnByVectorGroup = [this] {
        const Pattern::Data* body = pattern.body;
        return body && body->text && body->vdata && enclosingVectorGroup();
    };
    switch (_carvingType) {
    case PatternCarving:
        if (drawnByVectorGroup())
            return;
        refreshVectorPaths(*this);
        break;
    case VectorOutline:
        if (decorated) {
            if (drawnByVectorGroup())
                return;
            refreshVectorPaths(*this);
        }
        break;
    case EdgeRout:
        renderEdgeRout();
        return;
    case Drill:
        if (hidden)
            return;
        for (Vertex* v : std::as_const(_vertices))
            if (v->vertexType == Vertex::OutlinePoint)
                renderDrill(defaultCut, v);
        return;
    case Keyhole:
        if (!hidden)
            renderKeyhole();
        return;
    default:
        if (decorated)
            refreshVectorPaths(*this);
        break;
    }
    if (!hidden)
        renderRouts();
}

// ---- Routs ----

unsigned short Carving::routFlags(bool* sectioned) const
{
    Bit* bit = defaultCut ? defaultCut->bit : nullptr;
    unsigned short flags = (closed || autoClose) && bit ? 3 : 0;
    bool withCuts = false;
    for (const Vertex* v : _vertices) {
        if (v->vertexType != Vertex::DistancePoint || !v->cut)
            continue;
        withCuts = true;
        if (v->cut->bit != bit)
            flags = 0;
    }
    if (_carvingType == VectorOutline && flags) {
        for (const Vertex* v : _vertices) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            if (v->join == Vertex::PlainJoin)
                flags &= ~2;
            break;
        }
    }
    if (sectioned)
        *sectioned = withCuts;
    return flags;
}

double Carving::profileDepth(const Cut* cut, int mirrorType, double t, double pathDepth, double upm)
{
    const double depth = cut->depth;
    // Of a pair of mate cuts the leading one runs reversed; a single cut
    // follows its own reversal.
    const bool reversed = cut->mate ? cut->leadsPair : cut->profileReversed;
    const bool mirrored = mirrorType == MirrorX || mirrorType == MirrorY;
    switch (cut->profile) {
    case CutProfile::EndStraight:
        if (mirrored)
            t = 1 - t;
        [[fallthrough]];
    case CutProfile::MidStraight:
        return (reversed ? t : 1 - t) * depth;
    case CutProfile::EndCurved:
        if (mirrored)
            t = 1 - t;
        [[fallthrough]];
    case CutProfile::MidCurved: {
        const double s = reversed ? 1 - t : t;
        return (1 - s * s) * depth;
    }
    case CutProfile::Leaf:
        if (mirrored != (cut->leadsPair != cut->profileReversed))
            return upm / 16;
        return (1 - (2 * t - 1) * (2 * t - 1)) * depth;
    default:
        return pathDepth;
    }
}

struct Carving::RoutPathJob {
    Carving* carving;
    const SmPath* smooth;
    std::unique_ptr<Path> path;
    // About how many points the path gets: its box's half perimeter.
    double size;
};

class Carving::RoutPathsAhead {
public:
    RoutPathsAhead(std::vector<RoutPathJob> jobs, int scale) : jobs(std::move(jobs)), scale(scale) {}
    ~RoutPathsAhead() { wait(); }
    void wait()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return built; });
    }
    // On the worker.
    void build()
    {
        // Out of memory: the paths not built are built in their turns.
        try {
            _buildRoutPaths(jobs, scale);
        } catch (const std::bad_alloc&) {
        }
        const std::lock_guard lock(mutex);
        built = true;
        ended.notify_all();
    }
    bool ready() const
    {
        const std::lock_guard lock(mutex);
        return built;
    }

    std::vector<RoutPathJob> jobs;
    const int scale;
    // Whether the build has ended (or never began).
    bool built = false;
    mutable std::mutex mutex;
    std::condition_variable ended;
};

std::vector<Carving::RoutPathJob> Carving::_routPathJobs(const std::vector<Carving*>& carvings, int scale)
{
    std::vector<RoutPathJob> jobs;
    for (Carving* c : carvings) {
        double size = 0;
        if (c && c->_routPathWanted(scale, &size))
            jobs.push_back({c, c->smPath, nullptr, size});
    }
    return jobs;
}

bool Carving::_routPathWanted(int scale, double* size) const
{
    if (!_board || dirty || smPathStale || !smPath || decorated ||
        !(_carvingType == VectorOutline || _carvingType == OvalOutline))
        return false;
    if (_routPathKept(smPath, scale))
        return false;
    // A curve that would warn while sampled is left to its turn, so that
    // the warning comes where it always came.
    bool sound = smPath->curveCount() > 0;
    for (const SmCurve* curve : smPath->curves())
        sound = sound && curve && curve->getCurve() && curve->startParam() <= curve->endParam();
    if (!sound)
        return false;
    const SmPath& p = *smPath;
    const double half = std::fabs(p.maxX() - p.minX()) + std::fabs(p.maxY() - p.minY());
    *size = std::isfinite(half) ? half : 0.0;
    return true;
}

void Carving::_buildRoutPaths(std::vector<RoutPathJob>& jobs, int scale)
{
    // The longest paths are built first: one built last would keep every
    // other thread waiting for it.
    std::vector<int> order(jobs.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    std::stable_sort(order.begin(), order.end(),
                     [&jobs](int a, int b) { return jobs[size_t(a)].size > jobs[size_t(b)].size; });
    const int threads = static_cast<int>(std::max(1u, RowThreads::hardwareThreads()));
    JobShare::run(static_cast<int>(jobs.size()), threads, JobShare::Helpers::Pool, [&](int k) {
        RoutPathJob& job = jobs[size_t(order[size_t(k)])];
        job.path.reset(_buildRoutPath(*job.smooth, scale));
    });
}

std::shared_ptr<Carving::RoutPathsAhead> Carving::startRoutPaths(const std::vector<Carving*>& carvings, int scale)
{
    // Even one outline's path is worth building while the caller goes on.
    std::vector<RoutPathJob> jobs = _routPathJobs(carvings, scale);
    if (jobs.empty())
        return nullptr;
    auto ahead = std::make_shared<RoutPathsAhead>(std::move(jobs), scale);
    RoutPathsAhead* a = ahead.get();
    // Built on a standing thread: one started now would wait for a core
    // while the render's threads hold them all, and the walk would wait for
    // its paths.
    if (!StandingThreads::start([a] { a->build(); })) {
        // Nothing for the owner to wait for as it goes.
        a->built = true;
        return nullptr;
    }
    return ahead;
}

void Carving::prepareRoutPaths(const std::vector<Carving*>& carvings, int scale, RoutPathsAhead* ahead)
{
    if (ahead && ahead->scale == scale) {
        ahead->wait();
        // Kept only where the outline is still as it was when taken.
        for (RoutPathJob& job : ahead->jobs) {
            Carving* c = job.carving;
            if (job.path && !c->dirty && !c->smPathStale && c->smPath == job.smooth &&
                !c->_routPathKept(c->smPath, scale))
                c->_keepRoutPath(job.path.release(), job.smooth, scale);
        }
        ahead->jobs.clear();
    }
    std::vector<RoutPathJob> jobs = _routPathJobs(carvings, scale);
    if (jobs.size() < 2)
        return;
    _buildRoutPaths(jobs, scale);
    for (RoutPathJob& job : jobs)
        if (job.path)
            job.carving->_keepRoutPath(job.path.release(), job.smooth, scale);
}

bool Carving::routPathsBuilt(const RoutPathsAhead* ahead)
{
    return !ahead || ahead->ready();
}

Path* Carving::_buildRoutPath(const SmPath& smooth, int scale)
{
    auto path = std::make_unique<Path>(scale);
    smooth.convertToOld(path.get());
    path->end();
    return path.release();
}

void Carving::_keepRoutPath(Path* path, const SmPath* smooth, int scale)
{
    pathList.clear();
    pathList.append(path);
    pathListKey = smooth;
    pathListScale = scale;
}

void Carving::renderRouts()
{
    // The walk done ahead, if any, is taken first: its helper has finished
    // with the path before anything here may replace it.
    std::unique_ptr<CarvingWalkAhead::Walk> ahead = walkAhead ? walkAhead->take(this) : nullptr;
    if (!_board)
        return;
    CarvingScript* script = _board->script();
    if (script)
        conformFailed = false;
    bool sectioned = false;
    const unsigned short flags = routFlags(&sectioned);
    if (dirty)
        updateCarving(0);
    const int scale = script ? 32 : 1;
    const Pattern::Data* body = pattern.body;
    const bool vectorRelief = _carvingType == PatternCarving && body && body->renderMode != Pattern::Raster;

    // The outline's raster path, cached by the smooth path and the scale.
    if (vectorRelief || !decorated) {
        if (SmPath* smooth = getSmPath()) {
            if (!_routPathKept(smooth, scale))
                _keepRoutPath(_buildRoutPath(*smooth, scale), smooth, scale);
        }
    }
    PathList list = pathList;
    Cut* cut = defaultCut;

    // The inset moves the whole outline sideways.
    if (!sectioned && cut && cut->bit && !cut->inset.isEqual(0) && (cutOut || (!region && _tabProfile < TabWedge))) {
        const double inset = cut->inset;
        if (_carvingType == VectorOutline || _carvingType == OvalOutline || _carvingType == Union) {
            if (SmPath* smooth = getSmPath()) {
                auto* path = new Path(scale);
                smooth->offset(std::fabs(inset), inset < 0, path, true, false);
                list = PathList();
                list.append(path);
            }
        } else if (_carvingType == PathCarving && !list.isEmpty() && !list.at(0)->isEmpty()) {
            const SmPath fitted(*list.at(0));
            auto* path = new Path(scale);
            fitted.offset(std::fabs(inset), inset >= 0, path, false, false);
            if (closed)
                closeCutPath(path);
            list = PathList();
            list.append(path);
        }
    }

    // Conforming cuts ride the relief the face already holds.
    const bool conforming =
        cut && cut->conform && !list.isEmpty() &&
        (((_carvingType == VectorOutline || _carvingType == OvalOutline || _carvingType == PathCarving ||
           _carvingType == Union) &&
          currentCut && currentCut->bit) ||
         vectorRelief);
    std::vector<std::vector<double>> floors, rides;
    if (conforming) {
        floors.resize(list.count());
        rides.resize(list.count());
        for (int k = 0; k < list.count(); ++k)
            if (list.at(k))
                conformValues(*list.at(k), &floors[k], &rides[k]);
    }

    // The walk, cut by cut: each point along the outline that carries a cut
    // ends the section before it and makes its cut the one in use.
    Cut* inUse = cut;
    int pending = sectioned ? nextCutPoint(_vertices, -1) : -1;
    bool sameList = routLengthList.count() == list.count();
    for (int k = 0; k < list.count() && sameList; ++k)
        sameList = routLengthList.at(k) == list.at(k);
    if (!sameList) {
        routLengthList = list;
        routLengths.assign(list.count(), -1.0);
        routLengthSteps.assign(list.count(), -1);
    }
    for (int k = 0; k < list.count(); ++k) {
        const Path* path = list.at(k);
        if (!path || path->isEmpty())
            continue;
        SectionWalk walk(path, conforming ? &floors[k] : nullptr, conforming ? &rides[k] : nullptr);
        // The last section runs to the path's end; a path of no length is one plunge.
        auto lastSection = [&](double length) {
            const int end = roundHalf(length);
            if (end != 0 && ahead && aheadFits(*ahead, _board, inUse, walk, end, flags)) {
                commitAhead(*ahead, _board, renderId, _face);
            } else if (end != 0) {
                render(inUse, inUse ? inUse->bit : nullptr, walk, end, 0, flags);
            } else if (inUse) {
                const double z = walk.hasDepth ? walk.z() : double(inUse->depth);
                renderPoint(inUse, inUse->bit, roundHalf(walk.x()), roundHalf(walk.y()),
                            roundHalf(roundHalf(z) + walk.floor));
            }
        };
        // Without a cut point ahead the scan would only add up the length.
        if (pending < 0 && routLengthSteps[k] == path->stepCount()) {
            lastSection(routLengths[k]);
            continue;
        }
        // The walk ahead scanned the same path as the scan below would.
        if (pending < 0 && ahead && ahead->path == path) {
            routLengths[k] = ahead->length;
            routLengthSteps[k] = path->stepCount();
            lastSection(ahead->length);
            continue;
        }
        SectionWalk scan(path, nullptr, nullptr);
        for (;;) {
            while (pending >= 0) {
                const Vertex* v = _vertices[pending];
                if (!(std::fabs(scan.x() - v->x()) < 0.7 && std::fabs(scan.y() - v->y()) < 0.7))
                    break;
                render(inUse, inUse ? inUse->bit : nullptr, walk, roundHalf(scan.distance), 0, flags);
                inUse = v->cut;
                pending = nextCutPoint(_vertices, pending);
            }
            if (scan.atEnd())
                break;
            if (pending < 0) {
                scan.finish();
                break;
            }
            scan.step();
        }
        routLengths[k] = scan.distance;
        routLengthSteps[k] = path->stepCount();
        lastSection(scan.distance);
    }
}

void Carving::conformValues(const Path& path, std::vector<double>* floors, std::vector<double>* rides)
{
    const int count = path.stepCount() + 1;
    floors->assign(count, 0.0);
    rides->assign(count, 0.0);
    CarvingScript* script = _board->script();
    const double upm = _board->unitsPerInch();
    const int f = std::max(1, _board->cellFactor());
    const int W = static_cast<int>(_board->faceWidth(_face));
    const int H = static_cast<int>(_board->faceHeight(_face));
    Bit* bit = defaultCut ? defaultCut->bit : nullptr;
    int r = -1;
    const float* foot = bit ? bit->getData(upm, &r, 16) : nullptr;
    const int side = 2 * r + 1;
    const double c = CarvingBoard::FEATHER_ABOVE * upm;
    const bool fast = fastBitScanOn();
    const double maxDepth = bit ? bit->maxDepth() * upm : std::numeric_limits<double>::infinity();
    const double thickness = _board->faceDepth(0);
    const bool hasDepth = path.minZ() != 0 || path.maxZ() != 0;
    const double cutDepth = defaultCut ? double(defaultCut->depth) : 0.0;

    SectionWalk walk(&path, nullptr, nullptr);
    int lastU = 0, lastV = 0;
    double ride = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            walk.step();
        const int u = walk.cellX(f);
        const int v = walk.cellY(f);
        const bool inside = u >= 0 && u < W && v >= 0 && v < H;
        const double h = inside ? _board->snapshotDepth(_face, u, v) : 0.0;
        const double P = inside ? _board->pocketFloorZ(u, v) : 0.0;
        const double g = (h + P) / 16;
        if (!script) {
            (*floors)[i] = g;
            (*rides)[i] = g;
            continue;
        }
        const double S = std::max(0.0, g - c);
        if (i == 0 || u != lastU || v != lastV) {
            double lowest = std::trunc(S * 16);
            bool scan = true;
            double bound = -std::numeric_limits<double>::infinity();
            if (fast) {
                const double F = _board->zDepthCacheFloor(u, v, r, _face);
                if (F < 1e9) {
                    bound = std::trunc(F - c);
                    scan = bound < lowest;
                }
            }
            if (scan && foot) {
                bool done = false;
                for (int a = -r; a <= r && !done; ++a) {
                    const int y = v + a;
                    if (y < 0 || y >= H)
                        continue;
                    const float* row = foot + static_cast<size_t>(a + r) * side;
                    for (int b = -r; b <= r; ++b) {
                        const int x = u + b;
                        if (row[b + r] == 0 || x < 0 || x >= W)
                            continue;
                        const double value = std::trunc(_board->snapshotDepth(_face, x, y) + P - c);
                        if (value < lowest) {
                            lowest = value;
                            if (fast && value <= bound) {
                                done = true;
                                break;
                            }
                        }
                    }
                }
            }
            ride = lowest;
            lastU = u;
            lastV = v;
        }
        (*floors)[i] = S;
        (*rides)[i] = ride / 16;
        const double depth = hasDepth ? walk.z() : cutDepth;
        const double clearance = static_cast<double>(static_cast<long long>(ride + 15) / 16);
        if (depth + S - clearance > maxDepth || depth + S > thickness)
            conformFailed = true;
    }
}

void Carving::render(Cut* cut, Bit* bit, SectionWalk& walk, int end, int zOffset, unsigned short flags)
{
    if (!cut || !bit || roundHalf(walk.distance) >= end) {
        while (roundHalf(walk.distance) < end && !walk.atEnd())
            walk.step();
        return;
    }
    CarvingBoard* board = _board;
    CarvingScript* script = board->script();
    if (script)
        script->vectorBegin(bit, flags | (cut->cleanPassEnabled ? 0x800 : 0), cut->routMaxPassDepth);
    const double upm = board->unitsPerInch();
    const bool rotary = board->isRotary();
    const double width0 = board->faceWidth(0);
    const int f = std::max(1, board->cellFactor());
    const int id = renderId;
    const int face = _face;
    const int mirror = _mirrorType;
    // The walk runs on a copy of its own: the calls out to the builder and
    // the board then leave its running values where they are.
    SectionWalk w = walk;
    // Whether step i is a corner; the steps asked about never go back.
    const int* cornerSteps = w.corners ? w.corners->data() : nullptr;
    const size_t cornerCount = w.corners ? w.corners->size() : 0;
    size_t nextCorner = w.corner;
    auto cornerAt = [&](int i) {
        while (nextCorner < cornerCount && cornerSteps[nextCorner] < i)
            ++nextCorner;
        return nextCorner < cornerCount && cornerSteps[nextCorner] == i;
    };
    const double d0 = w.distance;
    const bool profiled = cut->profile >= CutProfile::MidStraight && cut->profile <= CutProfile::Leaf;
    const double cutDepth = double(cut->depth);
    // One rout per stored cell: the deepest point of the cell is kept until
    // the walk leaves it.
    bool pending = false;
    int pu = 0, pv = 0, pd = 0;
    // The walk point by point, for any path and profile.
    auto walkSection = [&] {
        // round(distance) < end, for a distance that never falls below 0.
        while (w.distance + 0.5 < end) {
            const double pathDepth = w.hasDepth ? w.z() : cutDepth;
            const double depth =
                profiled ? profileDepth(cut, mirror, (w.distance - d0) / (end - d0), pathDepth, upm) : pathDepth;
            const double pointDepth = std::max(0.0, depth - zOffset) + w.floor;
            const int d16 = roundHalf(pointDepth * 16);
            if (script) {
                const double x = w.x();
                script->vectorOptimal(rotary ? width0 - x : x, w.y(), pointDepth, w.ride);
                // The outline marks the corners where the run breaks.
                if (cornerAt(w.index))
                    script->vectorFlush();
            }
            const int u = w.cellX(f);
            const int v = w.cellY(f);
            if (pending && (u != pu || v != pv)) {
                board->routScaled(pu, pv, pd, id, bit, face);
                pending = false;
            }
            pd = pending ? std::max(pd, d16) : d16;
            pu = u;
            pv = v;
            pending = true;
            if (w.atEnd())
                break;
            w.step();
        }
    };
    // The common case in a preview, the same walk for a constant depth (no
    // profile, no depths along the path, no floor or ride) on a path at a
    // power-of-two scale: the depth is worked out once and the running values
    // stay in plain variables. A path without depths has no height to follow.
    auto walkConstant = [&] {
        const double pointDepth = std::max(0.0, cutDepth - zOffset) + w.floor;
        const int d16 = roundHalf(pointDepth * 16);
        const unsigned char* bytes = w.bytes;
        const PathIterator::Delta* table = w.table;
        const int steps = w.steps;
        const double inverse = w.inverse;
        const int shift = w.shift;
        const long long half = (1LL << shift) >> 1;
        auto cell = [shift, half, f](long long g) {
            const int r = static_cast<int>(g >= 0 ? (g + half) >> shift : -((half - g) >> shift));
            if (f == 1)
                return r;
            const int q = r + f / 2;
            return q - q % f;
        };
        int gx = w.gx, gy = w.gy, index = w.index;
        double distance = w.distance;
        // The cell whose rout is pending; none before the first point.
        bool held = false;
        int hu = 0, hv = 0;
        while (distance + 0.5 < end) {
            const int u = cell(gx);
            const int v = cell(gy);
            if (held && (u != hu || v != hv))
                board->routScaled(hu, hv, d16, id, bit, face);
            hu = u;
            hv = v;
            held = true;
            if (index >= steps)
                break;
            const PathIterator::Delta& d = table[Path::stepCode(bytes[index])];
            gx += d.dx;
            gy += d.dy;
            distance += d.length * inverse;
            ++index;
        }
        if (held) {
            pending = true;
            pu = hu;
            pv = hv;
            pd = d16;
        }
        w.gx = gx;
        w.gy = gy;
        w.index = index;
        w.distance = distance;
    };
    if (script)
        script->vectorExpect(CarvingWalk::sectionRoom(w, end));
    if (profiled || w.hasDepth || w.floors || w.rides || w.shift < 0) {
        walkSection();
    } else if (script) {
        // The same constant-depth walk handing every point to the builder.
        const double pointDepth = std::max(0.0, cutDepth - zOffset) + w.floor;
        BuilderSink sink{script, board, bit, id, face, pointDepth, w.ride, roundHalf(pointDepth * 16)};
        const CarvingWalk::WalkPlace at = CarvingWalk::walkConstantSection(w, nextCorner, f, end, rotary, width0, sink);
        if (at.held) {
            pending = true;
            pu = at.hu;
            pv = at.hv;
            pd = sink.depth16;
        }
    } else {
        walkConstant();
    }
    w.corner = nextCorner;
    walk = w;
    if (pending)
        board->routScaled(pu, pv, pd, id, bit, face);
    if (script)
        script->vectorEnd();
}

void Carving::renderPoint(Cut* cut, Bit* bit, Dim x, Dim y, Dim z)
{
    if (!_board || !cut || !bit || z.isEqual(0) || z < 0)
        return;
    const int px = static_cast<int>(double(x));
    const int py = static_cast<int>(double(y));
    const int pz = static_cast<int>(double(z));
    if (CarvingScript* script = _board->script()) {
        const int sx = _board->isRotary() ? static_cast<int>(_board->faceWidth(0)) - px : px;
        script->vectorBegin(bit, 8, cut->cutMaxPassDepth);
        script->vectorPoint(sx, py, pz);
        script->vectorEnd();
    }
    _board->rout(px, py, pz, renderId, bit, _face);
}

// ---- Tools ----

void Carving::renderDrill(Cut* cut, Vertex* vertex)
{
    if (!_board || !cut || !vertex)
        return;
    const double x = vertex->x();
    const double y = vertex->y();
    // A drill without a depth goes through the board.
    const bool through = cut->depth.isEqual(0);
    const double depth = through ? _board->faceDepth(_face) : double(cut->depth);
    if (CarvingScript* script = _board->script()) {
        const unsigned short pass = passDepth16(cut->cutMaxPassDepth);
        if (through)
            script->drill(_face, cut->cutBit, cut->diameter, x, y, pass);
        else
            script->drill(_face, cut->cutBit, cut->diameter, x, y, depth, pass);
    }
    _board->drill(static_cast<int>(x), static_cast<int>(y), static_cast<int>(depth),
                  static_cast<int>(double(cut->diameter) / 2), renderId, _face);
}

void Carving::renderKeyhole()
{
    Cut* cut = defaultCut;
    if (!_board || !cut || !cut->bit || _vertices.size() < 2)
        return;
    const int ax = static_cast<int>(_vertices[0]->x());
    const int ay = static_cast<int>(_vertices[0]->y());
    const int bx = static_cast<int>(_vertices[1]->x());
    const int by = static_cast<int>(_vertices[1]->y());
    const int depth = static_cast<int>(double(cut->depth));
    if (CarvingScript* script = _board->script())
        script->keyhole(ax, ay, cut->bit, bx, by, depth);
    _board->keyhole(ax, ay, cut->bit, bx, by, cut->cutBit, depth, renderId, _face);
}

void Carving::renderEdgeRout()
{
    Cut* cut = defaultCut;
    if (!_board || !cut || !cut->bit)
        return;
    const int depth = static_cast<int>(double(cut->depth));
    const int inset = static_cast<int>(double(cut->inset));
    if (CarvingScript* script = _board->script()) {
        script->edgeRout(cut->bit, depth, inset, passDepth16(cut->routMaxPassDepth), cut->cleanPassEnabled);
        return;
    }
    const int width = static_cast<int>(_board->faceWidth(0));
    const int height = static_cast<int>(_board->faceHeight(0));
    _board->edgeRout(0, width, depth, cut->bit, 1, inset, renderId);
    _board->edgeRout(0, width, depth, cut->bit, 4, inset, renderId);
    _board->edgeRout(0, height, depth, cut->bit, 5, inset, renderId);
    _board->edgeRout(0, height, depth, cut->bit, 2, inset, renderId);
}

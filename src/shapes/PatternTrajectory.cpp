// Building and copying a trajectory's working board, its bundles, the
// outline tracing of a pattern and the trajectory record inside the carving
// record.
#include "shapes/PatternTrajectory.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNode.h"
#include "carving/CarvingRecordScope.h"
#include "carving/Cut.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "geometry/MooreTrace.h"
#include "paths/SmPath.h"
#include "shapes/PatternBundle.h"
#include "shapes/TrajectoryOffsetCache.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <memory>

const QString PatternTrajectory::TRAJECTORY_NAME = QStringLiteral("Trajectory");

int PatternTrajectory::wholeUnits(double v)
{
    const double r = std::round(v); // halves away from zero
    return std::fabs(r) < 2.0e9 ? static_cast<int>(r) : 0;
}

namespace {
QMutex registryLock;
QHash<const Board*, PatternTrajectory*>& registry()
{
    static QHash<const Board*, PatternTrajectory*> boards;
    return boards;
}

} // namespace

void PatternTrajectory::takeCarvingSettings(Carving* to, const Carving* from)
{
    if (to->currentCut && from->currentCut) {
        to->currentCut->setDepth(from->currentCut->depth);
        to->currentCut->setRise(from->currentCut->rise);
    }
    to->setInverted(from->inverted);
    to->setFeather(from->feather);
    to->setFloorFeather(from->floorFeather);
    to->setDraft(from->draft);
}

PatternTrajectory::PatternTrajectory() : offsetCache(new OffsetCache) {}

PatternTrajectory::PatternTrajectory(Carving* owner) : offsetCache(new OffsetCache)
{
    buildBoard(owner);
}

PatternTrajectory::PatternTrajectory(const PatternTrajectory& other)
    : offsetSide(other.offsetSide), offsetCache(new OffsetCache)
{
    buildBoard(other.carving);
    if (!board || !trajectoryCarving)
        return;
    Undo* history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    trajectoryCarving->smPathStale = true;
    double px = 0, py = 0;
    if (SmPath* path = trajectoryCarving->getSmPath(); path && path->sampleCount() > 0)
        path->getPoint(0, px, py);
    for (const PatternBundle* from : other.bundles) {
        const Pattern copy(*from, false);
        const int pw = copy.width(), ph = copy.height();
        auto* c = new Carving(board, 0, copy, px - pw * 0.5, py - ph * 0.5, pw, ph, 0);
        c->hide(true, false);
        c->setAngle(from->angle);
        // Both sizes exactly as the bundle has them (not kept in ratio).
        if (from->height != 0)
            c->setHeight(std::abs(from->height), false, Vertex::KeepNothing);
        if (from->width != 0)
            c->setWidth(std::abs(from->width), false, Vertex::KeepNothing);
        if (const Carving* src = from->carving) {
            takeCarvingSettings(c, src);
            c->hFlip(src->hFlipped);
            c->vFlip(src->vFlipped);
        }
        // Sizing and turning keep a corner: the copy goes back onto the
        // outline's first point.
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        c->offset(px - (x + w * 0.5), py - (y + h * 0.5), false);
        auto* bundle = new PatternBundle(*from);
        bundle->carving = c;
        bundles.append(bundle);
    }
    if (history)
        history->finalizeAfter(mark);
}

PatternTrajectory::~PatternTrajectory()
{
    unregisterBoard();
    delete board;
    qDeleteAll(bundles);
    delete offsetCache;
}

PatternTrajectory* PatternTrajectory::ofBoard(const Board* board)
{
    QMutexLocker lock(&registryLock);
    return registry().value(board, nullptr);
}

void PatternTrajectory::registerBoard()
{
    if (!board)
        return;
    QMutexLocker lock(&registryLock);
    registry().insert(board, this);
}

void PatternTrajectory::unregisterBoard()
{
    if (!board)
        return;
    QMutexLocker lock(&registryLock);
    if (registry().value(board, nullptr) == this)
        registry().remove(board);
}

void PatternTrajectory::buildBoard(Carving* owner)
{
    carving = owner;
    if (!owner)
        return;
    auto* home = dynamic_cast<Board*>(owner->board());
    double x = 0, y = 0, w = 0, h = 0;
    owner->dimensions(&x, &y, &w, &h);
    const int upm = home && home->upm > 0 ? home->upm : 128;
    const Board::MeasureSystem system = home ? home->measureSystem : Board::Inches;
    const int thickness = home ? std::max(1, home->faceDepthUnits(0)) : 96;
    // Twice the outline plus a margin, at least one measure unit each way;
    // an outline beyond any board (a crafted file) gets no board.
    const int W = std::max(wholeUnits(2 * w + 20), upm), H = std::max(wholeUnits(2 * h + 20), upm);
    if (!(W > 0 && H > 0 && W <= Board::MaxRecordUnits && H <= Board::MaxRecordUnits))
        return;
    board = new Board(upm, W, H, thickness, system, QString(), false, false, false, false);
    // A render worker rebuilds trajectories too: the board lives on with the
    // carving, which the window's thread owns.
    if (QCoreApplication* app = QCoreApplication::instance(); app && board->thread() != app->thread())
        board->moveToThread(app->thread());
    Undo* history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    board->trajectoryBoard = true;
    registerBoard();
    trajectoryCarving = new Carving(owner, 4, D<double>(), board, 0);
    trajectoryCarving->offset(W * 0.5 - double(int(w) / 2) - x, H * 0.5 - double(int(h) / 2) - y, false);
    trajectoryCarving->setName(TRAJECTORY_NAME);
    trajectoryCarving->selectable = false;
    trajectoryCarving->setPatternTrajectory(nullptr, true);
    board->fixConstraints();
    if (history)
        history->finalizeAfter(mark);
}

void PatternTrajectory::swapWith(PatternTrajectory& other)
{
    unregisterBoard();
    other.unregisterBoard();
    std::swap(board, other.board);
    std::swap(trajectoryCarving, other.trajectoryCarving);
    std::swap(bundles, other.bundles);
    std::swap(dirty, other.dirty);
    registerBoard();
    other.registerBoard();
}

void PatternTrajectory::regenerate()
{
    if (!carving)
        return;
    PatternTrajectory fresh(*this);
    if (!fresh.board)
        return; // the outline is beyond any board: keep what was made
    swapWith(fresh);
    genPreview(true);
}

PatternBundle* PatternTrajectory::addBundle(Carving* c)
{
    auto* b = new PatternBundle();
    if (c) {
        static_cast<Pattern&>(*b) = c->pattern;
        b->name = c->pattern.name;
    }
    b->outline = outlineSplines(*b);
    b->width = b->body ? b->Pattern::width() : 0;
    b->height = b->body ? b->Pattern::height() : 0;
    b->carving = c;
    bundles.append(b);
    return b;
}

void PatternTrajectory::removeBundle(PatternBundle* bundle)
{
    if (!bundle)
        return;
    if (bundle->carving)
        bundle->carving->remove(false);
    bundles.removeOne(bundle);
    delete bundle;
}

PatternBundle* PatternTrajectory::getBundle(Carving* c) const
{
    for (PatternBundle* b : bundles)
        if (b->carving == c)
            return b;
    return nullptr;
}

PatternBundle* PatternTrajectory::getWritableBundle(Carving* c)
{
    return getBundle(c);
}

SplineData* PatternTrajectory::outlineSplines(const Pattern& pattern)
{
    Pattern::Data* d = pattern.body;
    if (d)
        d->ensureFullRes();
    const int W = d ? std::max(d->width(), 0) : 0, H = d ? std::max(d->height(), 0) : 0;
    if (W == 0 || H == 0)
        return new SplineData();
    std::vector<float> mask(size_t(W) * size_t(H));
    const bool direct = d->grid && !d->isReduced() && d->storedWidth() == W && d->storedHeight() == H;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            mask[size_t(y) * W + x] = (direct ? d->grid[size_t(y) * W + x] : d->cell(x, y)) != 0 ? 1.0f : 0.0f;
    PathList paths = mooreTrace(mask.data(), W, H, 0, 0, 0, -1);
    return new SplineData(&paths);
}

// ---- Record ----

bool PatternTrajectory::save(Fio* fio) const
{
    if (!carving || !board || !trajectoryCarving) {
        fio->setError(QStringLiteral("A pattern along a path without its working board cannot be saved"));
        return false;
    }
    if (!carving->save(fio) || !board->save(fio) || !trajectoryCarving->save(fio))
        return false;
    // The reader needs pattern data: one blank cell stands for a pattern
    // not made yet.
    const float blank = 0;
    const Pattern written = pattern.body ? pattern : Pattern(TRAJECTORY_NAME, 1, 1, &blank, 1, 0, 0, 0, 0);
    if (!written.save(fio, nullptr)) {
        if (fio->errorText.isEmpty())
            fio->setError(QStringLiteral("The pattern along a path could not be written"));
        return false;
    }
    if (!fio->writeInt(patternX) || !fio->writeInt(patternY) || !fio->writeInt(depth) ||
        !fio->writeInt(dirty ? 1 : 0) || !fio->writeInt(int(bundles.size())))
        return false;
    for (const PatternBundle* b : bundles)
        if (!b->saveBundle(fio))
            return false;
    return true;
}

PatternTrajectory* PatternTrajectory::load(Fio* fio, Carving* enclosing)
{
    auto t = std::make_unique<PatternTrajectory>();
    CarvingNode* owner = CarvingNode::load(fio, nullptr, 0, false);
    if (!owner)
        return nullptr;
    // The stream names the carving whose record holds this one; anything
    // else is not a trajectory of ours.
    if (enclosing && owner != enclosing) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    t->carving = static_cast<Carving*>(owner);
    // The board owns the nodes its record makes: out of the carving reader's
    // bookkeeping, a failing carving record around this one cannot free them.
    const int madeBefore = CarvingRecordScope::madeCount();
    t->board = Board::load(fio);
    CarvingRecordScope::takeMadeSince(madeBefore);
    if (!t->board)
        return nullptr;
    // A refused record's board lives on with the stream: its nodes are
    // registered under ids a later record may still name.
    auto fail = [fio, &t]() -> PatternTrajectory* {
        if (fio->errorText.isEmpty())
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
        Board* kept = t->board;
        t->board = nullptr;
        fio->keepTagObject(std::shared_ptr<void>(kept, [](void* b) { delete static_cast<Board*>(b); }));
        return nullptr;
    };
    CarvingNode* outline = CarvingNode::load(fio, t->board, 0, false);
    if (!outline || outline->type == CarvingNode::GroupNodeType ||
        static_cast<Carving*>(outline)->board() != t->board)
        return fail();
    t->trajectoryCarving = static_cast<Carving*>(outline);
    Pattern::load(&t->pattern, fio, true, true);
    if (!fio->errorText.isEmpty() || !t->pattern.body)
        return fail();
    int dirty = 0, count = 0;
    if (!fio->readInt(&t->patternX) || !fio->readInt(&t->patternY) || !fio->readInt(&t->depth) ||
        !fio->readInt(&dirty) || !fio->readInt(&count))
        return fail();
    // Nothing is made from the count: a count beyond the bundles the record
    // holds fails at the first one missing.
    if (count < 0)
        return fail();
    for (int i = 0; i < count; ++i) {
        PatternBundle* b = PatternBundle::load(fio, t->board);
        if (!b)
            return fail();
        t->bundles.append(b);
    }
    t->dirty = dirty != 0;
    t->registerBoard();
    return t.release();
}

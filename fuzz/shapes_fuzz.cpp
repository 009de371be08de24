// Reads carving records holding an envelope (its board, carving and corners) or patterns along a path (the working board, the outline copy, the pattern and the bundles, each placed along the path itself as a render does), and the profile surfaces (extrude, revolve, the sweeps, the two-rail sweep, the edge profile, the puff with its cached pattern and distance map) with their profile carvings, region and rail copies and cached patterns: surface records in one stream, and carving records holding one as a project reads them; each surface read is filled on a small board.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNode.h"
#include "carving/CarvingRecordScope.h"
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "shapes/EdgeProfileSurface.h"
#include "shapes/Envelope.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/PuffSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace {

enum Reader : unsigned char { SurfaceReader, CarvingReader, ReaderCount };

// The small board the surfaces fill on: 2 x 2 inches at 64 units.
struct Bench {
    std::unique_ptr<Board> board;
    Carving* region = nullptr;
    Carving* rail = nullptr;
};

Carving* figure(Board* board, std::initializer_list<QPointF> points, bool closed)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : points)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (closed)
        c->setAutoClose(true);
    return c;
}

Bench& bench()
{
    static Bench b = [] {
        Bench made;
        made.board = std::make_unique<Board>(64, 128, 128, 32, Board::Inches, QStringLiteral("Fuzz"), false, false,
                                             false, false);
        made.region = figure(made.board.get(), {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        made.rail = figure(made.board.get(), {{16, 100}, {110, 110}}, false);
        return made;
    }();
    return b;
}

// A profile wider or deeper than this is no drawing of this board: the sweep
// would offset the outline by that much. It is read, not filled.
bool fillable(const ProfileSurface& s)
{
    for (Carving* c : s._profiles) {
        double x = 0, y = 0, w = 0, h = 0;
        if (!c)
            return false;
        c->dimensions(&x, &y, &w, &h);
        if (!(std::fabs(x) < 512 && std::fabs(y) < 512 && w < 512 && h < 512))
            return false;
    }
    return std::abs(s._depth) < 4096;
}

// An edge profile reaching farther than the board is read, not filled: its
// fill's grid grows with the reach (a fill past the cell budget refuses by
// itself, but slowly for a fuzzer).
bool fillable(const EdgeProfileSurface& s)
{
    for (double v : {s.depth, s.width, s.clear, s.inset})
        if (!(std::fabs(v) < 4))
            return false;
    return true;
}

// What a render does with a surface read: fill it for the board's region.
void use(const Surface& read)
{
    if (dynamic_cast<const PuffSurface*>(&read)) {
        // The region decides the fill's size; the height only its depth.
        std::unique_ptr<Surface> s(read.clone(nullptr));
        s->setRegion(bench().region->surfaceCarving(), true);
        int x = 16, y = 16;
        s->patternFill(64.0f, 80, 64, &x, &y);
        return;
    }
    if (const auto* edge = dynamic_cast<const EdgeProfileSurface*>(&read)) {
        if (!fillable(*edge))
            return;
        std::unique_ptr<Surface> s(read.clone(nullptr));
        s->setRegion(bench().region->surfaceCarving(), true);
        int x = 16, y = 16;
        s->patternFill(64.0f, 80, 64, &x, &y);
        return;
    }
    const auto* profile = dynamic_cast<const ProfileSurface*>(&read);
    if (!profile || !fillable(*profile))
        return;
    Bench& b = bench();
    std::unique_ptr<Surface> s(read.clone(nullptr));
    s->setRegion(b.region->surfaceCarving(), true);
    if (auto* rail = dynamic_cast<SweepRailSurface*>(s.get()))
        rail->setSweepMate(b.rail->surfaceCarving());
    if (auto* sweep = dynamic_cast<SweepSurface*>(s.get()))
        sweep->getPatternSize();
    int x = 16, y = 16;
    s->patternFill(64.0f, 80, 64, &x, &y);
}

// What a render does with a trajectory read: place its copies along its
// path. A path far beyond a board of this size is read, not placed.
void use(PatternTrajectory* t)
{
    if (!t->trajectoryCarving)
        return;
    double x = 0, y = 0, w = 0, h = 0;
    t->trajectoryCarving->dimensions(&x, &y, &w, &h);
    if (!(std::fabs(x) < 4096 && std::fabs(y) < 4096 && w < 4096 && h < 4096))
        return;
    for (const PatternBundle* b : std::as_const(t->bundles))
        if (!(std::abs(b->count) < 256 && std::abs(b->width) < 4096 && std::abs(b->height) < 4096))
            return;
    // The bundles go along the path itself: an offset curve is fitted to a
    // raster of the whole path, a tenth of a second or more under the
    // sanitizers even for a path of a quarter inch (the seeds' offsets made
    // the target place fewer than 200 inputs a second).
    for (PatternBundle* b : std::as_const(t->bundles))
        b->offsetCurve = false;
    int px = 0, py = 0;
    CarvingShapeOps::instance()->trajectoryPattern(t, &px, &py);
}

QByteArray record(const Surface& s)
{
    return FuzzSupport::written([&](Fio* fio) { return s.save(fio, fio); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    ShapeSurfaces::install();
    ShapeCarvingOps::install();
    if (size == 0)
        return 0;
    bench();
    FuzzSupport::Stream fio(FuzzSupport::bytes(data + 1, size - 1));
    switch (data[0] % ReaderCount) {
    case SurfaceReader: {
        // Records of a stream may refer back to earlier ones: all stay alive
        // until the stream is done.
        std::vector<TykPtrToConst<Surface>> read;
        for (int i = 0; i < 4; ++i) {
            TykPtrToConst<Surface> surface = Surface::load(fio.get(), true);
            if (!surface)
                break;
            use(*surface);
            read.push_back(surface);
        }
        break;
    }
    case CarvingReader: {
        QList<CarvingNode*> nodes;
        for (int i = 0; i < 4 && fio->errorText.isEmpty(); ++i) {
            CarvingNode* node = CarvingNode::load(fio.get(), nullptr, 0, true);
            if (!node)
                break;
            // The harness's list takes in what no list holds, as a paste
            // does: a carving a surface read earlier in the stream too.
            if (!nodes.contains(node) && !CarvingNode::isPlaced(node)) {
                CarvingRecordScope::place(node, nullptr);
                nodes.append(node);
            }
        }
        for (CarvingNode* node : std::as_const(nodes)) {
            if (node->type != CarvingNode::CarvingNodeType)
                continue;
            if (Surface* s = static_cast<Carving*>(node)->surface.get())
                use(*s);
            if (PatternTrajectory* t = static_cast<Carving*>(node)->trajectory)
                use(t);
        }
        CarvingNode::destroyNodes(nodes);
        break;
    }
    }
    Constraint::clearAll();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    ShapeSurfaces::install();
    Bench& b = bench();
    auto* drawn = figure(nullptr, {{0, 32}, {10, 0}, {20, 32}}, false);
    std::vector<float> cells(8 * 6, 5.0f);
    const Pattern cached(QStringLiteral("cached"), 8, 6, cells.data(), 5, 0, 0, 0, 0);
    const auto blob = TykPtrToConst<QByteArray>(new QByteArray("profile board", 13));

    ExtrudeSurface extrude;
    extrude._angle = 37;
    RevolveSurface revolve;
    SweepSurface corner;
    corner.type = Surface::TypeSweepCorner;
    corner._reference = 10;
    SweepSurface round(corner);
    round.type = Surface::TypeSweepRound;
    round._pathReverse = true;
    SweepRailSurface rail;
    rail.type = Surface::TypeSweepRail;
    rail._rail = b.rail;
    rail._scaleZ = true;
    rail._railSpan = 2;
    ProfileSurface* all[] = {&extrude, &revolve, &corner, &round, &rail};
    for (ProfileSurface* s : all) {
        s->_depth = 32;
        s->_profiles = {drawn};
        s->profileData = blob;
        s->setRegion(b.region->surfaceCarving(), false);
        *s->pattern = cached;
        seeds.add(QStringLiteral("%1").arg(QString::fromLatin1(Surface::typeName(s->type))), SurfaceReader,
                  record(*s));
    }
    // Without cached pattern (flag 4) and, for the rail, without second rail (flag 2).
    rail._rail = nullptr;
    *rail.pattern = Pattern();
    seeds.add(QStringLiteral("SweepRail-bare"), SurfaceReader, record(rail));
    *extrude.pattern = Pattern();
    seeds.add(QStringLiteral("Extrude-twice"), SurfaceReader, FuzzSupport::written([&](Fio* fio) {
                  return extrude.save(fio, fio) && extrude.save(fio, fio) && revolve.save(fio, fio);
              }));

    // Edge profiles: a default one, and one with an inset (a ledge).
    EdgeProfileSurface edge;
    seeds.add(QStringLiteral("EdgeProfile"), SurfaceReader, record(edge));
    EdgeProfileSurface ledge;
    ledge.profile = 0;
    ledge.inset = 0.1;
    ledge.clear = 0.125;
    ledge.side = 1;
    seeds.add(QStringLiteral("EdgeProfile-inset"), SurfaceReader, record(ledge));
    {
        auto* holder = figure(nullptr, {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        holder->region = true;
        std::unique_ptr<Surface> copy(ledge.clone(nullptr));
        copy->setRegion(holder->surfaceCarving(), false);
        holder->surface = TykPtr<Surface>(copy.release());
        seeds.add(QStringLiteral("carving-EdgeProfile"), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return holder->save(fio); }));
        delete holder;
    }

    // Puffs: a fresh one (no pattern, no map), a filled Curve with its
    // pattern and plain map, a filled Bubble with its smooth map, and a
    // carving holding a puff.
    PuffSurface puff;
    seeds.add(QStringLiteral("Puff"), SurfaceReader, record(puff));
    for (int mode : {PuffSurface::Curve, PuffSurface::Bubble}) {
        PuffSurface filled;
        filled.mode = mode;
        filled.height = 0.25f;
        filled.setRegion(b.region->surfaceCarving(), true);
        int x = 16, y = 16;
        filled.patternFill(64.0f, 80, 64, &x, &y);
        seeds.add(QStringLiteral("Puff-filled-%1").arg(mode), SurfaceReader, record(filled));
    }
    {
        auto* holder = figure(nullptr, {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        holder->region = true;
        std::unique_ptr<Surface> copy(puff.clone(nullptr));
        copy->setRegion(holder->surfaceCarving(), false);
        holder->surface = TykPtr<Surface>(copy.release());
        seeds.add(QStringLiteral("carving-Puff"), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return holder->save(fio); }));
        delete holder;
    }

    // Carving records holding each kind, as a project stores them.
    for (ProfileSurface* s : all) {
        auto* holder = figure(nullptr, {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        holder->region = true;
        std::unique_ptr<Surface> copy(s->clone(nullptr));
        copy->setRegion(holder->surfaceCarving(), false);
        holder->surface = TykPtr<Surface>(copy.release());
        seeds.add(QStringLiteral("carving-%1").arg(QString::fromLatin1(Surface::typeName(s->type))), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return holder->save(fio); }));
        delete holder;
    }
    delete drawn;

    // A carving whose extrude holds a profile, then records naming that
    // profile again: as a carving of its own, and as another carving's sweep
    // mate (the surface frees its profile; nothing else may).
    {
        auto* holder = figure(nullptr, {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        holder->region = true;
        auto* drawn = figure(nullptr, {{0, 32}, {10, 0}, {20, 32}}, false);
        auto* surface = new ExtrudeSurface;
        surface->_depth = 32;
        surface->_profiles = {drawn};
        surface->setRegion(holder->surfaceCarving(), false);
        holder->surface = TykPtr<Surface>(surface);
        auto* mate = figure(nullptr, {{8, 8}, {40, 8}, {40, 40}}, true);
        mate->sweepMate = drawn;
        seeds.add(QStringLiteral("carving-Extrude-profile-again"), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return holder->save(fio) && drawn->save(fio); }));
        seeds.add(QStringLiteral("carving-Extrude-profile-as-sweep-mate"), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return holder->save(fio) && mate->save(fio); }));
        mate->sweepMate = nullptr;
        delete mate;
        delete holder;
        delete drawn;
    }

    // A relief carving holding an envelope with one corner moved, as the carving writer stores it.
    {
        ShapeCarvingOps::install();
        Board board(64, 128, 128, 96, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
        std::vector<float> cells(12 * 8, 50.0f);
        const Pattern relief(QStringLiteral("Relief"), 12, 8, cells.data(), 0, 0, 0, 0, 0);
        auto* owner = new Carving(&board, 0, relief, 8, 8, 12, 8, 0);
        auto* e = new Envelope(owner);
        e->c[2]->ConsPoint::set(20, 14, nullptr);
        e->envelopeCarving->updateVertices(false);
        owner->setEnvelope(e);
        seeds.add(QStringLiteral("carving-Envelope"), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return owner->save(fio); }));
    }

    // An outline holding patterns along it with no, one and three bundles.
    for (int n : {0, 1, 3}) {
        ShapeCarvingOps::install();
        Board board(64, 256, 256, 96, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
        auto* owner = figure(&board, {{16, 16}, {96, 16}, {96, 80}, {16, 80}}, true);
        auto* t = new PatternTrajectory(owner);
        for (int i = 0; i < n; ++i) {
            std::vector<float> bead(size_t(6 + i) * 4, 40.0f);
            const Pattern relief(QStringLiteral("Bead"), 6 + i, 4, bead.data(), 0, 0, 0, 0, 0);
            auto* c = new Carving(t->board, 0, relief, 4, 4, 6 + i, 4, 0);
            c->hide(true, false);
            PatternBundle* b = t->addBundle(c);
            b->count = 2 + i;
            b->normalOffset = 0.0625 * i;
            b->spacingSet = i == 2 ? 1 : 0;
            b->spacing = 0.5;
            b->center = i == 1;
        }
        t->update(false);
        owner->setPatternTrajectory(t, false);
        seeds.add(QStringLiteral("carving-Trajectory-%1").arg(n), CarvingReader,
                  FuzzSupport::written([&](Fio* fio) { return owner->save(fio); }));
    }
}

// Board-wide upkeep: edge rout, centring, constraint census and re-attachment,
// old constraint records and the rebuilds after reading a project.
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/ConsVar.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "core/Fio.h"
#include "core/TargetNames.h"

#include <QDebug>
#include <QSet>

#include <memory>
#include <utility>

namespace {

// Besides heading each old constraint record, this number is the key under which convertConstraint
// looks up and registers the record's tag.
constexpr unsigned short OldConsMagic = 28387;
constexpr unsigned short OldConsVersion = 2;

// Collects the carvings of an inclusive range of faces into a list up front, so callers can
// offset, convert or rebuild carvings without a live tree iterator underneath them. The list does
// not own the pointers.
QList<Carving*> carvingsOf(const Board* board, int firstFace, int lastFace)
{
    QList<Carving*> out;
    for (int f = firstFace; f <= lastFace; ++f) {
        CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
    }
    return out;
}

bool noForceAttach()
{
    // Read once per process, on the first call, so changing the variable later has no effect. Any
    // non-empty value counts as set, even "0".
    static const bool set = !qEnvironmentVariableIsEmpty("HB_NO_FORCE_ATTACH");
    return set;
}

} // namespace

void Board::logConstraintCensus(const char* label)
{
    // Indexed by the constraint's kind, so the order must follow the kind values 0 to 6. A new
    // kind needs an entry here and a larger bound in the count array and both loops; until then it
    // is counted as "other".
    static const char* const names[] = {"Distance", "Angle", "Midpoint", "Spiral", "Sine", "Equal", "LineMirror"};
    int counts[7] = {};
    int other = 0;
    const DynList<Constraint>& list = Constraint::constraints();
    for (int i = 0; i < list.count; ++i) {
        const int kind = list.at(i)->kind;
        if (kind >= 0 && kind < 7)
            ++counts[kind];
        else
            ++other;
    }
    // Kinds that do not occur are left out: two of kind 0 and one of kind 2 give " Distance=2
    // Midpoint=1".
    QString suffix;
    for (int k = 0; k < 7; ++k)
        if (counts[k] > 0)
            suffix += QStringLiteral(" %1=%2").arg(QLatin1String(names[k])).arg(counts[k]);
    if (other > 0)
        suffix += QStringLiteral(" other=%1").arg(other);
    qDebug("constraint census %s: %d constraints%s, %d ConsVars", label, list.count, qPrintable(suffix),
           ConsVar::globals().count);
}

bool Board::isLaserOrTarvish2() const
{
    return laser || machineTarget == QLatin1String(tarvish2TargetName);
}

Carving* Board::getEdgeRout() const
{
    for (Carving* c : carvingsOf(this, 0, 0))
        if (c->carvingType() == Carving::EdgeRout)
            return c;
    return nullptr;
}

Bit* Board::edgeBit() const
{
    Carving* rout = getEdgeRout();
    return rout && rout->defaultCut ? rout->defaultCut->bit : nullptr;
}

CarvingNode* Board::setEdgeBit(Bit* bit)
{
    Carving* rout = getEdgeRout();
    if (rout) {
        if (bit)
            return rout->defaultCut && rout->defaultCut->setBit(bit) ? rout : nullptr;
        // The pointer returned here is the carving just removed, so a non-null result means that
        // something changed, not that the board has an edge rout.
        return rout->remove(true) ? rout : nullptr;
    }
    if (!bit)
        return nullptr;
    auto* made = new Carving(this, 0, Carving::EdgeRout);
    made->setName(QStringLiteral("EdgeRout"));
    if (!made->defaultCut || !made->defaultCut->setBit(bit))
        return nullptr;
    return made;
}

void Board::keepDesignCentred(int oldWidth, int oldHeight)
{
    // Must run once the board has its new size, since only the old one is passed in. A face
    // widened from 1000 to 1200 units gives a shift of 100.
    const double dx = (faceWidthUnits(0) - oldWidth) * 0.5;
    const double dy = (faceHeightUnits(0) - oldHeight) * 0.5;
    if (Dim(dx).isEqual(0.0) && Dim(dy).isEqual(0.0))
        return;
    int taken = 0, moved = 0;
    for (Carving* c : carvingsOf(this, 0, 0)) {
        // Line mirrors and unions are neither moved nor counted as taken; they depend on other
        // carvings, which this loop shifts itself.
        if (c->mirrorType() == Carving::LineMirror || c->carvingType() == Carving::Union)
            continue;
        ++taken;
        // A centred axis is left alone here; fixConstraints puts such carvings right through
        // recenter.
        const double mx = c->hCentered ? 0.0 : dx;
        const double my = c->vCentered ? 0.0 : dy;
        if (Dim(mx).isEqual(0.0) && Dim(my).isEqual(0.0))
            continue;
        c->offset(mx, my, false);
        c->setDirty();
        ++moved;
    }
    qDebug("Resize Board: kept the design centred, moved %d of %d carvings by (%.1f, %.1f)", moved, taken, dx, dy);
}

// Works in three passes: switch off the fixed distances to anchors, solve what remains, then shift
// each carving to close its gap and switch the distance on again. Centred carvings are re-centred
// last, after all other moves.
bool Board::fixConstraints()
{
    Undo* undo = undoHistory();
    const QList<Carving*> carvings = carvingsOf(this, 0, FaceCount - 1);
    // Only this board's constraints: those on its anchor points or on the
    // vertices of its carvings. Another open project is left alone.
    QSet<const ConsVar*> mine;
    for (int f = 0; f < FaceCount; ++f)
        for (int k = 0; k < AnchorKinds; ++k)
            mine.insert(&anchorPoints[k][f]);
    mine.insert(&boardOrigin);
    Solver solver;
    for (Carving* c : carvings)
        for (Vertex* v : c->vertices()) {
            // Each vertex goes both to the solver, which may move it, and into the set that tells
            // this board's constraints from those of other projects.
            solver.addVar(v);
            mine.insert(v);
        }
    QList<DistanceCons*> detached;
    const DynList<Constraint>& list = Constraint::constraints();
    for (int i = 0; i < list.count; ++i) {
        Constraint* c = list.at(i);
        if (c->kind != Constraint::Distance || !c->active)
            continue;
        auto* d = static_cast<DistanceCons*>(c);
        // Only distances along x (1) or y (2) can be restored by shifting along one axis; straight
        // ones stay active and are left to the solver.
        if (d->axis != 1 && d->axis != 2)
            continue;
        ConsPoint* a = d->a();
        ConsPoint* b = d->b();
        ConsValue* value = d->c();
        // Picks distances whose value is fixed and which have at least one fixed end, so that
        // moving the other end is the way to satisfy them.
        if (!a || !b || !value || !value->readOnly || !(a->readOnly || b->readOnly))
            continue;
        if (!mine.contains(a) && !mine.contains(b))
            continue;
        detached.append(d);
    }
    // Done after the search, so that the shared constraint list is not disturbed while it is being
    // walked by index.
    for (DistanceCons* d : std::as_const(detached))
        d->deactivate(undo);
    solver.reset();
    const bool solved = solver.solve(SolveThorough);
    // The outcome goes to finish only; an unsolved system does not by itself make this function
    // return false.
    solver.finish(solved, undo);

    bool result = true;
    for (DistanceCons* d : std::as_const(detached)) {
        ConsPoint* a = d->a();
        ConsPoint* b = d->b();
        const bool alongX = d->axis == 1;
        // The constraint means b - a = value, and error is the shift that a would need. With a at
        // 100, b at 350 and a value of 200 the error is 50: a free a moves to 150, while a fixed a
        // flips the sign and b moves to 300.
        double error = alongX ? b->x - d->c()->value - a->x : b->y - d->c()->value - a->y;
        ConsPoint* moving = a;
        if (a->readOnly) {
            moving = b;
            error = -error;
        }
        // The whole carving is shifted, not just the one vertex, so its shape is kept. An end that
        // is not a carving's vertex is not moved.
        if (!Dim(error).isEqual(0.0))
            if (auto* v = dynamic_cast<Vertex*>(moving))
                if (auto* c = dynamic_cast<Carving*>(v->carving))
                    c->offset(alongX ? error : 0.0, alongX ? 0.0 : error, !noForceAttach());
        // A distance that still cannot be met is dropped, and the loop goes on with the others.
        if (!d->activate(SolveThorough, undo)) {
            d->remove(undo);
            result = false;
        }
    }
    for (Carving* c : carvings) {
        if (c->mirrorSource() && c->mirrorSource()->mirrorType() == Carving::LineMirror &&
            c->mirrorType() == Carving::LinkedCopy)
            continue;
        if (!c->recenter())
            result = false;
    }
    return result;
}

// False means the record could not be read or names a face out of range. A readable record whose
// combination of fields is not handled makes no constraint and still returns true.
bool Board::convertConstraint(Fio* fio)
{
    const unsigned short version = fio->readVerifyMagic(OldConsMagic, OldConsVersion);
    if (!version)
        return false;
    void* known = nullptr;
    if (!fio->readTag(OldConsMagic, &known))
        return false;
    // The tag was met before, so this record's constraints have already been dealt with and no
    // body is read.
    if (known)
        return true;
    // The tag needs a distinct non-null address, but an old record has no single object to stand
    // for it. The one-byte object supplies that address, and handing it to the reader keeps it
    // alive.
    auto placeholder = std::make_shared<char>(0);
    fio->setTag(OldConsMagic, placeholder.get());
    fio->keepTagObject(placeholder);
    unsigned int flags = 0, axis = 0, reference = 0;
    if (!fio->readInt(&flags))
        return false;
    Vertex* a = Vertex::load(fio, nullptr);
    if (!a || !fio->readByte(&axis) || !fio->readByte(&reference))
        return false;
    double value = 0;
    // Version 1 stores the distance as a plain integer, version 2 as a Dim.
    if (version == 1) {
        int units = 0;
        if (!fio->readInt(&units))
            return false;
        value = units;
    } else {
        Dim dim;
        if (!dim.load(fio))
            return false;
        value = dim.value();
    }
    Vertex* extra[3] = {};
    // Bits 0 to 2 of the flags tell which optional vertices follow: flags of 5 load the first and
    // third. The third is not used below but must be read to keep the stream in step.
    for (int i = 0; i < 3; ++i)
        if (flags & (1u << i)) {
            extra[i] = Vertex::load(fio, nullptr);
            if (!extra[i])
                return false;
        }
    Vertex* b = extra[0];
    Vertex* c = extra[1];
    // A vertex without a carving is taken to lie on face 0. The range is checked before the face
    // is used to pick an anchor point.
    const int face = a->carving ? a->carving->face() : 0;
    if (face < 0 || face >= Board::FaceCount)
        return false;
    auto anchor = [&](int kind, int onFace) { return anchorPoint(kind, onFace); };
    // Makes q - p = v along the given direction. Zero distances share one common value, and
    // activation gets no undo history, so nothing is recorded there.
    auto make = [&](ConsPoint* p, ConsPoint* q, double v, int dir) {
        ConsValue* held = Dim(v).isEqual(0.0) ? ConsValue::zero() : ConsValue::global(v, true);
        auto* d = new DistanceCons(p, q, held, dir, nullptr);
        d->activate(SolveThorough, nullptr);
    };
    // Directions of the distance: 1 along x, 2 along y, 0 straight.
    switch (reference) {
    case 0:
    case 1:
    case 2: {
        if (axis > 1)
            break;
        const int kinds[3] = {Board::AnchorOrigin, Board::AnchorFarCorner, Board::AnchorCentre};
        ConsPoint* fixed = anchor(kinds[reference], face);
        // The origin comes first and the far corner or centre second, so a vertex inside the face
        // normally gives a positive distance.
        ConsPoint* p = reference == 0 ? fixed : static_cast<ConsPoint*>(a);
        ConsPoint* q = reference == 0 ? static_cast<ConsPoint*>(a) : fixed;
        // A negative distance is turned round instead of stored: a vertex with -30 to the centre
        // becomes centre to vertex with 30.
        if (value < 0) {
            std::swap(p, q);
            value = -value;
        }
        make(p, q, value, axis == 0 ? 1 : 2);
        break;
    }
    case 3:
        // The record's axis codes differ from the constraint's: 0 becomes 1 (x), 1 becomes 2 (y)
        // and 3 becomes 0 (straight).
        if (b && (axis == 0 || axis == 1 || axis == 3))
            make(a, b, value, axis == 3 ? 0 : axis == 1 ? 2 : 1);
        break;
    case 4:
        if (!b)
            break;
        // Only the sign of the value matters in this case. Zero or more freezes the present offset
        // between a and b; axis 2 means both directions.
        if (value >= 0) {
            if (axis == 0 || axis == 2)
                make(a, b, b->x() - a->x(), 1);
            if (axis == 1 || axis == 2)
                make(a, b, b->y() - a->y(), 2);
        } else {
            const int faceB = b->carving ? b->carving->face() : face;
            if (faceB < 0 || faceB >= Board::FaceCount)
                return false;
            // Keeps a and b symmetric: a is held at its present distance from the origin and b at
            // that same distance from the far corner. With a at x = 40 on a face 500 wide, b
            // belongs at 460.
            if (axis == 0 || axis == 2) {
                make(anchor(Board::AnchorOrigin, face), a, a->x(), 1);
                make(b, anchor(Board::AnchorFarCorner, faceB), a->x(), 1);
            }
            if (axis == 1 || axis == 2) {
                make(anchor(Board::AnchorOrigin, face), a, a->y(), 2);
                make(b, anchor(Board::AnchorFarCorner, faceB), a->y(), 2);
            }
        }
        break;
    case 5:
        if (b && c) {
            auto* m = new MidpointCons(a, b, c, nullptr);
            m->activate(SolveThorough, nullptr);
        }
        break;
    default: break;
    }
    return true;
}

// The steps share one list of carvings taken at the start, so carvings created along the way are
// not visited by the later loops.
void Board::upgradeAfterLoad(int version)
{
    const QList<Carving*> carvings = carvingsOf(this, 0, FaceCount - 1);
    // Copies of records before version 11 are set up again from their sources.
    if (version <= 10)
        for (Carving* c : carvings)
            c->refreshMirror();
    if (version < 20) {
        int moved = 0;
        for (Carving* c : carvings)
            if (c->defaultCut && c->defaultCut->adoptLegacyInset())
                ++moved;
        if (moved > 0)
            qDebug("load: board version %d predates the cut-out inset; moved %d cut-out offset(s) into it", version,
                   moved);
    }
    // Old-style circles (a centre and four points) become four arcs.
    for (Carving* c : carvings)
        if (c->carvingType() == Carving::OvalOutline && c->mirrorType() != Carving::LineMirror &&
            c->siblings().isEmpty())
            c->convertToArcCLines();
    // Only cut-outs without tabs get new ones, which leaves stored tabs as they were read.
    for (Carving* c : carvings)
        if (c->cutOut && c->defaultCut && c->defaultCut->tabCount() == 0) {
            // Called for its effect alone, ahead of the tab set-up; the result is dropped.
            if (c->carvingType() == Carving::PathCarving)
                c->paths();
            c->defaultCut->initTabs();
        }
    for (int f = 0; f < FaceCount; ++f)
        Carving::resolveCropSources(rootList(f));
    // Mirror unions are not stored: those the file marks are made again.
    for (Carving* c : carvings)
        if (c->hadDerivedUnion) {
            // The mark is cleared first, so each stored mark leads to one rebuild.
            c->hadDerivedUnion = false;
            c->manageMirrorUnion(false);
            c->updateCarving(0);
        }
    // Copies are skipped here because they are reached through the siblings of their source.
    for (Carving* c : carvings)
        if (c->cutOut && !c->mirrorSource()) {
            c->forceCutOut(true, false);
            for (const VertexCarving::Sibling& s : c->siblings())
                Carving::of(s)->forceCutOut(true, false);
        }
    for (Carving* c : carvings)
        Carving::rrRefitFromCorners(c, nullptr);
}

int Board::removeDuplicateVertices()
{
    int removed = 0;
    for (Vertex* vertex : std::as_const(duplicateVertices)) {
        auto* carving = vertex && vertex->carving ? dynamic_cast<Carving*>(vertex->carving) : nullptr;
        // A mirrored copy follows its source; its vertices are not its own.
        if (!carving || carving->mirrorSource())
            continue;
        // Counted afresh for each entry, since earlier removals shrink the same carving. A closed
        // outline of 6 vertices with 4 listed duplicates loses two and then stays at 4.
        const qsizetype count = carving->vertices().size();
        const qsizetype needed = (carving->closed || carving->autoClose) ? 4 : 3;
        if (count <= needed)
            continue;
        if (vertex->remove(true, true, true)) {
            carving->setDirty();
            ++removed;
        }
    }
    // Entries that were skipped are forgotten too, and no pointer to a removed vertex stays behind
    // in the list.
    duplicateVertices.clear();
    if (removed)
        setDirty();
    return removed;
}

// Carvings: construction, defaults, names, capabilities and destruction.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingMirrorTies.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingShapeOps.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "constraints/Constraint.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathSpline.h"
#include "paths/SmPath.h"
#include "patterns/Surface.h"

#include <QHash>

#include <functional>
#include <QPixmap>

#include <cmath>

Carving::Carving(CarvingBoard* board, int face, Type type)
    : CarvingNode(CarvingNodeType, board, face), surface(new Surface())
{
    init(type);
    if (board)
        defaultCut = new Cut(this, nullptr, 0, 0, 0, 0);
    currentCut = defaultCut;
    if (board)
        moveTo(nullptr, nullptr);
}

Carving::Carving(CarvingBoard* board, int face, const Path* path, double x, double y, double w, double h)
    : CarvingNode(CarvingNodeType, board, face), surface(new Surface())
{
    name = QStringLiteral("Path");
    init(PathCarving);
    if (path) {
        pathSpline = new PathSpline(PathIterator(path, PathIterator::Plain), 1.5, 32);
        closed = pathSpline->isClosed();
        iconImage = path->toPixmap(24, 24).toImage();
    }
    defaultCut = new Cut(this, nullptr, 0, 0, 0, 0);
    currentCut = defaultCut;
    const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (const auto& c : corners)
        appendVertex(new Vertex(this, Vertex::OutlinePoint, c[0], c[1]));
    updateVertices(false);
    if (board)
        moveTo(nullptr, nullptr);
}

void Carving::appendVertex(Vertex* v)
{
    _vertices.append(v);
    v->inList = true;
}

void Carving::init(Type type)
{
    _carvingType = type;
    renderId = 0;
    renderWidth = renderHeight = renderX = renderY = renderSurfaceHeight = 0;
    angle = 0;
    hFlipped = vFlipped = false;
    closed = type == OvalOutline;
    autoClose = arcOval = gearOutline = false;
    _tabProfile = TabNone;
    tabHeight = tabWidth = tabDepth = 0;
    region = inverted = false;
    _mirrorType = NotCopy;
    dirty = true;
    updating = false;
    vectorStale = true;
    pathListKey = nullptr;
    pathListScale = 0;
    feather = 0;
    featherFlip = false;
    floorFeather = true;
    draft = dither = 0;
    _aspectRatio = 0;
    smPathStale = true;
    optLevel = 0;
    vCentered = hCentered = false;
    cutOut = false;
    cutInner = true;
    cutHidden = false;
    cutSize = 0;
    obscured = obscuredSeen = conformFailed = false;
    hTiltAngle = vTiltAngle = 0;
    tiltMaskFallThrough = setRiseOnce = false;
    decorated = flattened = importedOutline = false;
    extentX = extentY = extentWidth = extentHeight = 0;
    cropGuard = hadDerivedUnion = cropPending = resizing = false;
}

bool Carving::ownsDefaultCut() const
{
    return defaultCut && !(_master && _master->defaultCut == defaultCut);
}

namespace {

// Points the cuts a family member shares with `from` at copies owned by `owner`.
void adoptSharedCuts(Carving* member, Carving* from, Carving* owner, QHash<Cut*, Cut*>& copies)
{
    auto copyOf = [&](Cut* cut) {
        Cut*& mine = copies[cut];
        if (!mine) {
            mine = new Cut(owner, cut->bit, cut->depth, cut->rise, cut->inset, cut->cutInset);
            mine->copySettingsFrom(cut);
        }
        return mine;
    };
    if (member->defaultCut && member->defaultCut == from->defaultCut)
        member->defaultCut = copyOf(from->defaultCut);
    if (member->currentCut && member->currentCut->carving == from)
        member->currentCut = copyOf(member->currentCut);
    else if (member->currentCut == from->defaultCut)
        member->currentCut = member->defaultCut;
    for (Vertex* v : member->vertices())
        if (v->cut && v->cut->carving == from) {
            v->cut = copyOf(v->cut);
            if (v->cut != owner->defaultCut)
                owner->ownCuts.insert(v->cut);
        }
    for (Carving* c : std::as_const(member->mirrorCopies))
        adoptSharedCuts(c, from, owner, copies);
}

} // namespace

void Carving::leaveFamily()
{
    if (_master)
        _master->mirrorCopies.removeAll(this);
    // Detached copies become family roots of their own; the cuts they shared
    // with this carving become theirs.
    const QList<Carving*> copies = mirrorCopies;
    mirrorCopies.clear();
    for (Carving* copy : copies) {
        QHash<Cut*, Cut*> made;
        adoptSharedCuts(copy, this, copy, made);
        copy->_master = nullptr;
        copy->_mirrorType = NotCopy;
    }
    _master = nullptr;
}

Carving::~Carving()
{
    // Leave the list while the carving is whole: the board marks what it
    // overlapped dirty and reads it for that.
    if (!profileSource)
        takeFromList(false);
    const bool ownCut = ownsDefaultCut();
    // A copy's ties on its source's side go with it, while it still knows
    // its source (those a history keeps for an undo are that history's to
    // free).
    for (Constraint* tie : CarvingMirrorTies::sourceTies(*this))
        if (Constraint::isRegistered(tie))
            delete tie;
    leaveFamily();
    forgetPendingWork();
    // The splines and pocket data replaced under undo live in the history's
    // events; release them now, as the history can no longer give them back.
    Undo::finalizeEvents(this, PathSplineEvent);
    Undo::finalizeEvents(this, PocketDataEvent);
    Undo::finalizeEvents(this, EnvelopeEvent);
    Undo::finalizeEvents(this, TrajectoryEvent);

    for (Vertex* v : std::as_const(_vertices))
        v->removeConstraints(false);
    // Each cut once: those kept for the points, and any other cut of this
    // carving a listed point holds (one handed to it directly).
    QSet<Cut*> cuts = ownCuts;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v->cut && v->cut->carving == this)
            cuts.insert(v->cut);
        delete v;
    }
    _vertices.clear();
    for (Cut* cut : std::as_const(cuts))
        if (cut != defaultCut)
            delete cut;
    ownCuts.clear();

    delete pathSpline;
    // A render may still read the smooth path.
    SmPath::retire(smPath);
    smPath = nullptr;
    if (ownCut)
        delete defaultCut;
    defaultCut = currentCut = nullptr;
    delete placedTabs;
    delete wideCutPath;
    delete arrayParams;

    for (Carving* s : std::as_const(derivedSources))
        s->removeDerivedDependent(this);
    for (Carving* s : std::as_const(cropSources))
        s->removeDerivedDependent(this);
    const QList<Carving*> dependents = derivedDependents;
    for (Carving* d : dependents)
        d->forgetDerivedSource(this);

    if (CarvingShapeOps* ops = CarvingShapeOps::instance()) {
        if (envelope)
            ops->destroy(envelope);
        if (trajectory)
            ops->destroy(trajectory);
    }
    delete pocketData;
    pathList.clear();
    cutPathList.clear();
}

// ---- Names ----

void Carving::setName(const QString& n)
{
    static const QStringList counted = {
        QStringLiteral("Line"),   QStringLiteral("Connected Lines"), QStringLiteral("Spline"),
        QStringLiteral("Rectangle"), QStringLiteral("Square"),      QStringLiteral("Circle"),
        QStringLiteral("Oval"),   QStringLiteral("Arc"),             QStringLiteral("Spiral"),
        QStringLiteral("Sine"),   QStringLiteral("Drill"),
    };
    static QHash<QString, int> counters;
    if (!counted.contains(n)) {
        name = n;
        return;
    }
    // Numbered past every carving of the board already named so ("Rectangle2"
    // after "Rectangle1", also one read from a file); a carving without a
    // board counts on from the last number given.
    if (_board) {
        int highest = 0;
        std::function<void(CarvingNode*)> visit = [&](CarvingNode* node) {
            if (node != this && node->name.startsWith(n)) {
                bool ok = false;
                const int k = node->name.mid(n.size()).toInt(&ok);
                if (ok && k > highest && node->name.mid(n.size()).at(0).isDigit())
                    highest = k;
            }
            if (auto* group = dynamic_cast<CarvingGroup*>(node))
                for (CarvingNode* child : std::as_const(group->children))
                    visit(child);
        };
        for (int face = 0; face < 6; ++face)
            for (int i = 0; CarvingNode* node = _board->nodeAt(face, i); ++i)
                visit(node);
        name = n + QString::number(highest + 1);
        return;
    }
    name = n + QString::number(++counters[n]);
}

// ---- Capabilities ----

bool Carving::canPlaceTabs() const
{
    return _carvingType == VectorOutline && _vertices.size() == 3 && !(currentCut && currentCut->bit);
}

bool Carving::canEnvelope() const
{
    return _carvingType == PatternCarving;
}

bool Carving::canPatternTrajectory() const
{
    return (_carvingType == VectorOutline || _carvingType == OvalOutline) && !region;
}

bool Carving::canDecorate() const
{
    return canPatternTrajectory();
}

bool Carving::canCut()
{
    if (shadowedByUnion() || !_board || _board->isRotary() || _face == 3)
        return false;
    if (_carvingType != VectorOutline && _carvingType != OvalOutline && _carvingType != PathCarving &&
        _carvingType != Union)
        return false;
    if (closed || autoClose)
        return _face == 0;
    // An open outline is cut out only when it runs from border to border:
    // both ends on or beyond the face border (within m), and some of it on
    // the face. The outline's ends and extent are those of its vertices.
    QList<Vertex*> outline;
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
    if (outline.size() < 2)
        return false;
    double x = 0, y = 0, w = 0, h = 0;
    Vertex::dimensions(outline, &x, &y, &w, &h);
    const double fw = _board->faceWidth(_face);
    const double fh = _board->faceHeight(_face);
    const long left = std::lround(x), top = std::lround(y);
    const long right = std::lround(x + w), bottom = std::lround(y + h);
    if (!(right > 0 && left < fw && bottom > 0 && top < fh))
        return false;
    const double m = std::max(1.0, _board->unitsPerInch() / 100.0);
    auto atBorder = [&](const Vertex* v) {
        const double px = v->ConsPoint::x, py = v->ConsPoint::y;
        return px <= m || py <= m || px >= fw - m || py >= fh - m;
    };
    return atBorder(outline.first()) && atBorder(outline.last());
}

int Carving::laserOp() const
{
    const int op = effectiveLaserSettings().op;
    if (op != LaserSettings::None)
        return op;
    Bit* bit = currentCut ? currentCut->bit : nullptr;
    if (!bit && _board)
        bit = _board->patternBit();
    if (!bit || bit->description.toolType != Bit::Laser)
        return LaserSettings::None;
    const QString& n = bit->description.name;
    if (n.startsWith(QLatin1String("Rastering")))
        return LaserSettings::Raster;
    if (n.startsWith(QLatin1String("Etching")))
        return LaserSettings::Etch;
    if (n.startsWith(QLatin1String("Cutting")))
        return LaserSettings::Cut;
    return LaserSettings::None;
}

CarvingVectorGroup* Carving::enclosingVectorGroup() const
{
    for (CarvingGroup* g = parent; g; g = g->parent)
        if (auto* vg = dynamic_cast<CarvingVectorGroup*>(g))
            return vg;
    return nullptr;
}

void Carving::removeConstraints(bool recordUndo)
{
    for (Vertex* v : std::as_const(_vertices))
        v->removeConstraints(recordUndo);
}

// ---- Undo of the family list (the other carving events come with their setters) ----

bool Carving::undo(UndoEvent* event, bool redo)
{
    if (event->code == EnteredTreeEvent) {
        // A copy whose entry is undone takes its ties on the source's side
        // out of play (out of the solve and the file) and brings them back
        // with its redo; they stay listed, so that they are found again.
        for (Constraint* tie : CarvingMirrorTies::sourceTies(*this))
            tie->active = redo;
    }
    if (event->code < 350 || event->code > 388)
        return CarvingNode::undo(event, redo);
    if (undoPlacement(event, redo) || undoModifier(event, redo) || undoPocketData(event, redo))
        return true;
    switch (event->code) {
    case CopyAddedEvent:
    case CopyRemovedEvent: {
        Carving* copy = static_cast<UndoEv1<Carving*>*>(event)->value1;
        const bool add = (event->code == CopyAddedEvent) == redo;
        if (add) {
            if (!mirrorCopies.contains(copy))
                mirrorCopies.append(copy);
        } else {
            mirrorCopies.removeAll(copy);
        }
        break;
    }
    case AutoCloseEvent:
        autoClose = !autoClose;
        updateVertices(false);
        break;
    case AngleEvent: {
        const int change = static_cast<UndoEv1<int>*>(event)->value1;
        angle = static_cast<short>(angle + (redo ? change : -change));
        break;
    }
    case AspectRatioEvent: {
        auto* e = static_cast<UndoEv2<double, double>*>(event);
        _aspectRatio = redo ? e->value1 : e->value2;
        break;
    }
    case OptLevelEvent: {
        const int change = static_cast<UndoEv1<int>*>(event)->value1;
        optLevel += redo ? change : -change;
        break;
    }
    case PathSplineEvent: {
        auto* e = static_cast<UndoEv2<PathSpline*, PathSpline*>*>(event);
        pathSpline = redo ? e->value1 : e->value2;
        closed = pathSpline && pathSpline->isClosed();
        break;
    }
    case TabProfileEvent:
    case TabHeightEvent:
    case TabWidthEvent:
    case TabDepthEvent: {
        auto* e = static_cast<UndoEv2<int, int>*>(event);
        const int value = redo ? e->value1 : e->value2;
        if (event->code == TabProfileEvent)
            _tabProfile = value;
        else
            (event->code == TabHeightEvent ? tabHeight : event->code == TabWidthEvent ? tabWidth : tabDepth) = value;
        break;
    }
    default:
        return undoProperty(event, redo);
    }
    setDirty();
    if (_board)
        _board->setNeedsRender();
    return true;
}

void Carving::finalize(UndoEvent* event, bool undone)
{
    if (event->code == PathSplineEvent) {
        // The spline that is no longer reachable: the old one once the
        // change is final, the new one once it was undone for good.
        auto* e = static_cast<UndoEv2<PathSpline*, PathSpline*>*>(event);
        PathSpline* dropped = undone ? e->value1 : e->value2;
        if (dropped != pathSpline)
            delete dropped;
        return;
    }
    if (event->code == PocketDataEvent) {
        finalizePocketData(event, undone);
        return;
    }
    if (event->code == EnvelopeEvent) {
        // The envelope no longer reachable through this event or the carving.
        auto* e = static_cast<UndoEv2<Envelope*, Envelope*>*>(event);
        Envelope* dropped = undone ? e->value1 : e->value2;
        if (dropped && dropped != envelope)
            if (CarvingShapeOps* ops = CarvingShapeOps::instance())
                ops->destroy(dropped);
        return;
    }
    if (event->code == TrajectoryEvent) {
        // The same for a trajectory the editor replaced.
        auto* e = static_cast<UndoEv2<PatternTrajectory*, PatternTrajectory*>*>(event);
        PatternTrajectory* dropped = undone ? e->value1 : e->value2;
        if (dropped && dropped != trajectory)
            if (CarvingShapeOps* ops = CarvingShapeOps::instance())
                ops->destroy(dropped);
        return;
    }
    CarvingNode::finalize(event, undone);
}

#include "dxf/DxfCreator.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFPolylineBuilder.h"
#include "dxf/DXFSpline.h"
#include "dxf/DxfPlacement.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cmath>

namespace {

constexpr double kFullTurn = 2.0 * M_PI;

// A length below a millionth of a drawing unit: the tolerance the entity checks use for
// points that coincide.
bool noExtent(double length)
{
    return std::fabs(length) < 1e-6;
}

bool usable(std::initializer_list<double> values)
{
    for (double v : values)
        if (!DXFEntity::inRange(v))
            return false;
    return true;
}

// An ellipse, or the Bezier pieces of an elliptic arc.
DXFEntity* newEllipse(const DxfEllipseData& data);

} // namespace

DxfCreator::DxfCreator(DXFEntityList* list, int* units) : _pDxfEntityList(list), _pUnits(units) {}

DxfCreator::~DxfCreator() = default;

void DxfCreator::_addCallback(const QString& name, bool implemented)
{
    QMap<QString, int>& map = implemented ? _implementedCallbacks : _unimplementedCallbacks;
    ++map[name];
}

void DxfCreator::unimplemented(const char* name)
{
    const QString key = QString::fromLatin1(name);
    _addCallback(key, false);
    if (!_pCurrentBlock) {
        ++_drawnUnread[key];
        return;
    }
    // Reported once an insert places a copy of the block: a definition nothing inserts (a
    // writer's arrow heads, say) draws nothing that is lost.
    if (!_pCurrentBlock->unread.contains(key))
        _pCurrentBlock->unread.append(key);
}

void DxfCreator::_passOver(NoExtent kind)
{
    if (_pCurrentBlock)
        ++_pCurrentBlock->noExtent[kind];
    else
        ++_noExtent[kind];
}

void DxfCreator::_append(DXFEntity* e)
{
    if (_pCurrentBlock) {
        Block::Item item;
        item.entity.reset(e);
        _pCurrentBlock->items.push_back(std::move(item));
        return;
    }
    _pDxfEntityList->append(e);
}

void DxfCreator::_countTilted(const char* name)
{
    const QString key = QString::fromLatin1(name);
    for (auto& entry : _tilted)
        if (entry.first == key) {
            ++entry.second;
            return;
        }
    _tilted.append({key, 1});
}

void DxfCreator::_appendTilted(DXFEntity* e, const DxfPlacement& plane, const char* name)
{
    _countTilted(name);
    DXFEntity* placed = plane.place(*e);
    delete e;
    if (placed)
        _append(placed);
}

bool DxfCreator::isSpaceName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('*')) && !name.startsWith(QLatin1Char('$')))
        return false;
    const QString rest = name.mid(1).toLower();
    if (rest == QLatin1String("model_space"))
        return true;
    if (!rest.startsWith(QLatin1String("paper_space")))
        return false;
    for (QChar c : QStringView(rest).mid(11))
        if (!c.isDigit())
            return false;
    return true;
}

void DxfCreator::addBlock(const DxfBlockData& data)
{
    _addCallback(QStringLiteral("addBlock"), true);
    const QString name = QString::fromStdString(data.name);
    _blockNames.append(name);
    if (_pPolylineBuilder)
        _finishPolyline(true);
    _pCurrentSpline = nullptr;
    if (isSpaceName(name)) {
        _pCurrentBlock = nullptr;
        return;
    }
    // A name defined twice: the later definition holds.
    auto block = std::make_unique<Block>();
    block->bx = data.bx;
    block->by = data.by;
    _pCurrentBlock = block.get();
    _blocks[name.toUpper()] = std::move(block);
}

void DxfCreator::endBlock()
{
    _addCallback(QStringLiteral("endBlock"), true);
    if (_pPolylineBuilder)
        _finishPolyline(true);
    _pCurrentSpline = nullptr;
    _pCurrentBlock = nullptr;
}

void DxfCreator::addInsert(const DxfInsertData& data)
{
    _addCallback(QStringLiteral("addInsert"), true);
    if (_pPolylineBuilder)
        _finishPolyline(true);
    _pCurrentSpline = nullptr;
    if (!DxfPlacement::facesAlongZ(data.extrusion))
        _countTilted("INSERT");
    if (_pCurrentBlock) {
        Block::Item item;
        item.insert = data;
        _pCurrentBlock->items.push_back(std::move(item));
        return;
    }
    // Placed once the file has ended: a block may be defined after the insert that names it.
    _inserts.push_back(PendingInsert{_pDxfEntityList->count(), data});
}

void DxfCreator::addLine(const DxfLineData& data)
{
    _addCallback(QStringLiteral("addLine"), true);
    // Seen from above, a line whose ends coincide in x and y is a point: it draws and cuts
    // nothing, and is passed over (not refused as invalid). Values validation refuses are
    // left to it.
    if (usable({data.x1, data.y1, data.z1, data.x2, data.y2, data.z2}) && noExtent(data.x2 - data.x1) &&
        noExtent(data.y2 - data.y1)) {
        _passOver(ZeroLengthLine);
        return;
    }
    _append(new DXFLine(data));
}

void DxfCreator::addArc(const DxfArcData& data)
{
    _addCallback(QStringLiteral("addArc"), true);
    if (usable({data.radius}) && noExtent(data.radius)) {
        _passOver(ZeroRadiusArc);
        return;
    }
    DxfArcData d = data;
    if (!DxfPlacement::facesAlongZ(data.extrusion)) {
        // Drawn in its plane's own coordinates, then laid into the drawing's.
        d.mirrored = false;
        _appendTilted(new DXFCircularArc(d), DxfPlacement::ocs(data.extrusion, data.cz), "ARC");
        return;
    }
    if (d.mirrored) {
        // Seen from below: x is mirrored, and the counter-clockwise sweep from a1 to a2 becomes
        // the one from 180 - a2 to 180 - a1.
        d.cx = -d.cx;
        d.angle1 = 180.0 - data.angle2;
        d.angle2 = 180.0 - data.angle1;
    }
    _append(new DXFCircularArc(d));
}

void DxfCreator::addCircle(const DxfCircleData& data)
{
    _addCallback(QStringLiteral("addCircle"), true);
    if (usable({data.radius}) && noExtent(data.radius)) {
        _passOver(ZeroRadiusCircle);
        return;
    }
    const bool tilted = !DxfPlacement::facesAlongZ(data.extrusion);
    const double cx = data.mirrored && !tilted ? -data.cx : data.cx;
    DxfEllipseData e;
    e.cx = cx;
    e.cy = data.cy;
    e.cz = data.cz;
    e.mx = cx + data.radius;
    e.my = data.cy;
    e.mz = data.cz;
    e.ratio = 1.0;
    e.angle1 = 0.0;
    e.angle2 = kFullTurn;
    if (tilted)
        _appendTilted(new DXFEllipse(e), DxfPlacement::ocs(data.extrusion, data.cz), "CIRCLE");
    else
        _append(new DXFEllipse(e));
}

void DxfCreator::addEllipse(const DxfEllipseData& data)
{
    _addCallback(QStringLiteral("addEllipse"), true);
    if (!DxfPlacement::facesAlongZ(data.extrusion) &&
        usable({data.cx, data.cy, data.cz, data.mx, data.my, data.mz, data.ratio})) {
        // Drawn about its own axes, then laid into the drawing.
        DxfEllipseData own = data;
        own.cx = own.cy = own.cz = 0;
        own.mx = std::sqrt(data.mx * data.mx + data.my * data.my + data.mz * data.mz);
        own.my = own.mz = 0;
        own.mirrored = false;
        own.extrusion = DxfExtrusion();
        _appendTilted(newEllipse(own), DxfPlacement::ellipseFrame(data), "ELLIPSE");
        return;
    }
    _append(newEllipse(data));
}

namespace {

DXFEntity* newEllipse(const DxfEllipseData& data)
{
    DXFArcRange range(data.angle1, data.angle2, true);
    const double span = range.range();
    // An elliptic arc would be drawn, split and carved whole as an ellipse: it comes in as one
    // open shape of Bezier pieces instead. Values validation would refuse stay an ellipse, so
    // that it reports them.
    if (span > 0.0 && span < kFullTurn - 1e-9 && data.ratio != 0.0 && (data.mx != 0.0 || data.my != 0.0) &&
        usable({data.cx, data.cy, data.cz, data.mx, data.my, data.mz, data.ratio, data.angle1, data.angle2}))
        return DxfPlacement::ellipticArc(data, range.start(), span);
    DxfEllipseData e = data;
    e.mx = data.cx - data.mx;
    e.my = data.cy - data.my;
    e.mz = data.cz - data.mz;
    return new DXFEllipse(e);
}

} // namespace

void DxfCreator::addPolyline(const DxfPolylineData& data)
{
    _addCallback(QStringLiteral("addPolyline"), true);
    if (_pPolylineBuilder)
        _finishPolyline(false);
    // The tokeniser's vertex count is stale for older polylines and can exceed a light-weight
    // polyline's vertices, so the polyline ends at the end of its entity or sequence only.
    // A 3-D polyline's and a mesh's vertices are in the drawing's coordinates already.
    const bool plane = (data.flags & (8 | 16 | 64)) == 0;
    if (plane && !DxfPlacement::facesAlongZ(data.extrusion)) {
        _pPolylinePlane = std::make_unique<DxfPlacement>(DxfPlacement::ocs(data.extrusion, data.elevation));
        _pPolylineBuilder = std::make_unique<DXFPolylineBuilder>(-1, (data.flags & 1) != 0, false);
        return;
    }
    _pPolylineBuilder = std::make_unique<DXFPolylineBuilder>(-1, (data.flags & 1) != 0, data.mirrored && plane);
}

void DxfCreator::addVertex(const DxfVertexData& data)
{
    _addCallback(QStringLiteral("addVertex"), true);
    if (!_pPolylineBuilder) {
        qWarning("Vertex seen outside of DXFPolyline definition in DXFCreator::addVertex().");
        return;
    }
    if (_pPolylineBuilder->addVertex(data))
        _finishPolyline(true);
}

void DxfCreator::addSpline(const DxfSplineData& data)
{
    _addCallback(QStringLiteral("addSpline"), true);
    if (data.nControl == 0 && data.nFit > 0) {
        // A curve through fit points whose control points the file leaves to its reader:
        // not read, and said so.
        ++_fitPointSplines;
        _pCurrentSpline = nullptr;
        return;
    }
    _pCurrentSpline = new DXFSpline(data);
    _append(_pCurrentSpline);
}

void DxfCreator::addControlPoint(const DxfControlPointData& data)
{
    if (_pCurrentSpline)
        _pCurrentSpline->addControlPoint(data);
}

void DxfCreator::addKnot(double k)
{
    if (_pCurrentSpline)
        _pCurrentSpline->addKnot(k);
}

void DxfCreator::setVariableInt(const std::string& name, int value)
{
    if (name == "$INSUNITS")
        *_pUnits = value >= 0 && value <= 20 ? value : 21;
}

void DxfCreator::endEntity()
{
    _addCallback(QStringLiteral("endEntity"), false);
    if (_pPolylineBuilder)
        _finishPolyline(true);
}

void DxfCreator::endSequence()
{
    if (_pPolylineBuilder)
        _finishPolyline(true);
}

void DxfCreator::endOfFile()
{
    _pPolylineBuilder.reset();
    _pPolylinePlane.reset();
    _pCurrentSpline = nullptr;
    _pCurrentBlock = nullptr;
    _placeInserts();
}

void DxfCreator::_placeInserts()
{
    if (_inserts.empty())
        return;
    QList<DXFEntity*> read;
    for (DXFEntity* e : *_pDxfEntityList)
        read.append(e);
    _pDxfEntityList->clear();
    qsizetype next = 0;
    for (const PendingInsert& pending : _inserts) {
        for (; next < pending.at && next < read.size(); ++next)
            _pDxfEntityList->append(read.at(next));
        QList<DXFEntity*> copies;
        QStringList open;
        _expand(pending.insert, DxfPlacement(), &open, &copies);
        for (DXFEntity* e : copies)
            _pDxfEntityList->append(e);
    }
    for (; next < read.size(); ++next)
        _pDxfEntityList->append(read.at(next));
    _inserts.clear();
}

void DxfCreator::_expand(const DxfInsertData& insert, const DxfPlacement& outer, QStringList* open,
                         QList<DXFEntity*>* out)
{
    const QString name = QString::fromStdString(insert.name);
    const auto found = _blocks.find(name.toUpper());
    if (found == _blocks.end()) {
        if (!_missingBlocks.contains(name))
            _missingBlocks.append(name);
        return;
    }
    if (open->contains(name.toUpper())) {
        if (!_selfInserting.contains(name))
            _selfInserting.append(name);
        return;
    }
    const Block& block = *found->second;
    open->append(name.toUpper());
    // Counts below 1 make one copy, as in the file's own programs.
    const int columns = std::max(1, insert.cols), rows = std::max(1, insert.rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Each copy counts, so that an array of empty blocks ends too.
            if (_placedCapped || ++_placed > kMaxPlaced) {
                _placedCapped = true;
                open->removeLast();
                return;
            }
            // What the copy would draw of the entities without extent and of the content not
            // read is the drawing's now.
            for (int kind = 0; kind < NoExtentKinds; ++kind)
                _noExtent[kind] += block.noExtent[kind];
            for (const QString& name : block.unread)
                ++_drawnUnread[name];
            const DxfPlacement here = DxfPlacement::insert(insert, block.bx, block.by, column, row).then(outer);
            for (const Block::Item& item : block.items) {
                if (!item.entity) {
                    _expand(item.insert, here, open, out);
                    continue;
                }
                if (_placedCapped || ++_placed > kMaxPlaced) {
                    _placedCapped = true;
                    open->removeLast();
                    return;
                }
                if (DXFEntity* copy = here.place(*item.entity))
                    out->append(copy);
            }
        }
    open->removeLast();
}

void DxfCreator::_finishPolyline(bool closing)
{
    if (closing)
        _pPolylineBuilder->close();
    const std::unique_ptr<DxfPlacement> plane = std::move(_pPolylinePlane);
    DXFPolyline* p = _pPolylineBuilder->take();
    if (p) {
        // Vertices that differ by less than the tolerance make segments of no extent.
        const DoubleRect box = p->getBoundingBox();
        if (noExtent(box.maxX - box.minX) && noExtent(box.maxY - box.minY)) {
            delete p;
            p = nullptr;
            _passOver(OnePointPolyline);
        }
    } else if (_pPolylineBuilder->_vertexCount > 0) {
        // One vertex, or every vertex at one point.
        _passOver(OnePointPolyline);
    } else {
        qWarning("Empty Polyline");
    }
    if (p) {
        if (plane)
            _appendTilted(p, *plane, "POLYLINE");
        else
            _append(p);
    }
    _pPolylineBuilder.reset();
}

bool DxfCreator::partialImport(QString* str)
{
    str->clear();
    const auto tr = [](const char* text) { return QCoreApplication::translate("DxfCreator", text); };
    QString messages;
    if (_incomplete)
        messages += tr("The file ends before its end marker: it is incomplete, and only what was read before the "
                       "cut was imported.\n");
    // What follows up to the flattened entities is content left out.
    const qsizetype before = messages.size();
    for (const QString& name : _missingBlocks)
        messages += tr("The block \"%1\" is inserted but not defined in the file, and was left out.\n").arg(name);
    for (const QString& name : _selfInserting)
        messages += tr("The block \"%1\" inserts itself, and its inner copies were left out.\n").arg(name);
    if (_placedCapped)
        messages += tr("The inserted blocks would place more than %L1 entities; the copies past that were left "
                       "out.\n")
                        .arg(kMaxPlaced);
    if (_fitPointSplines > 0)
        messages += QCoreApplication::translate("DxfCreator",
                                                "%n spline(s) given by fit points only (no control points) are "
                                                "not supported, and were not imported.\n",
                                                nullptr, _fitPointSplines);
    QString flattened;
    if (!_tilted.isEmpty()) {
        QStringList names;
        for (const auto& [name, count] : _tilted)
            names.append(count > 1 ? tr("%1 (%2 times)").arg(name).arg(count) : name);
        flattened = tr("Entities drawn in planes tilted against the drawing's XY plane were imported flattened, "
                       "as seen from above: %1.\n")
                        .arg(names.join(QStringLiteral(", ")));
    }
    bool hatching = false;
    for (auto it = _drawnUnread.cbegin(); it != _drawnUnread.cend(); ++it) {
        const QString& name = it.key();
        if (name.startsWith(QLatin1String("end")) || name.startsWith(QLatin1String("set")))
            continue;
        if (name == QLatin1String("linkImage")) {
            messages += tr("Linking images is not supported.\n");
            continue;
        }
        if (!name.startsWith(QLatin1String("add")) || name == QLatin1String("addLayer") ||
            name == QLatin1String("addComment"))
            continue;
        if (name.contains(QLatin1String("Hatch"))) {
            if (!hatching)
                messages += tr("Hatching (HATCH) is not supported.\n");
            hatching = true;
            continue;
        }
        if (name == QLatin1String("addImage")) {
            messages += tr("Adding images is not supported.\n");
            continue;
        }
        if (name.contains(QLatin1String("addDim")) || name.contains(QLatin1String("addLeader")))
            continue;
        messages += name.mid(3) + tr(" is not supported.\n");
    }
    _leftOutUnsupported = messages.size() > before;
    messages += flattened;
    if (messages.isEmpty())
        return false;
    *str = messages;
    return true;
}

QString DxfCreator::withoutExtentNote() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("DxfCreator", text); };
    // One text per kind for one entity and for several, so that each reads as English does.
    static const char* const one[NoExtentKinds] = {
        QT_TRANSLATE_NOOP("DxfCreator", "1 zero-length line"), QT_TRANSLATE_NOOP("DxfCreator", "1 one-point polyline"),
        QT_TRANSLATE_NOOP("DxfCreator", "1 zero-radius arc"), QT_TRANSLATE_NOOP("DxfCreator", "1 zero-radius circle")};
    static const char* const many[NoExtentKinds] = {
        QT_TRANSLATE_NOOP("DxfCreator", "%L1 zero-length lines"),
        QT_TRANSLATE_NOOP("DxfCreator", "%L1 one-point polylines"),
        QT_TRANSLATE_NOOP("DxfCreator", "%L1 zero-radius arcs"),
        QT_TRANSLATE_NOOP("DxfCreator", "%L1 zero-radius circles")};
    QStringList parts;
    qint64 total = 0;
    for (int kind = 0; kind < NoExtentKinds; ++kind) {
        const qint64 n = _noExtent[kind];
        if (n <= 0)
            continue;
        parts.append(n == 1 ? tr(one[kind]) : tr(many[kind]).arg(n));
        total += n;
    }
    if (parts.isEmpty())
        return QString();
    QString list = parts.takeLast();
    if (!parts.isEmpty())
        list = tr("%1 and %2").arg(parts.join(QStringLiteral(", ")), list);
    return (total == 1 ? tr("%1 was left out.\n") : tr("%1 were left out.\n")).arg(list);
}

void DxfCreator::_dump(QTextStream* out)
{
    const auto block = [out](const QMap<QString, int>& map, const char* title) {
        if (map.isEmpty())
            return;
        *out << "=============================================\n"
             << title << "\n=============================================\n";
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            *out << it.key() << " was called " << it.value() << (it.value() == 1 ? " time." : " times.") << "\n";
    };
    *out << "\n";
    block(_implementedCallbacks, "Implemented DXF callback function calls.");
    *out << "\n";
    block(_unimplementedCallbacks, "Unimplemented DXF callback function calls.");
    *out << "\n";
}

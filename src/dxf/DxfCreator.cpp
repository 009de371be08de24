#include "dxf/DxfCreator.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFPolylineBuilder.h"
#include "dxf/DXFSpline.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cmath>

namespace {

constexpr double kFullTurn = 2.0 * M_PI;

bool usable(std::initializer_list<double> values)
{
    for (double v : values)
        if (!DXFEntity::inRange(v))
            return false;
    return true;
}

// An elliptic arc as cubic Bezier pieces of at most a quarter turn of parameter each:
// E(t) = C + M cos t + V sin t, with the minor axis V a quarter turn from M about the extrusion.
DXFPolyline* ellipticArc(const DxfEllipseData& d, double start, double span)
{
    const double mx = d.mx, my = d.my;
    const double vx = d.mirrored ? d.ratio * my : -d.ratio * my;
    const double vy = d.mirrored ? -d.ratio * mx : d.ratio * mx;
    const auto point = [&](double t) {
        return DoublePoint(d.cx + mx * std::cos(t) + vx * std::sin(t), d.cy + my * std::cos(t) + vy * std::sin(t));
    };
    const auto tangent = [&](double t) {
        return DoublePoint(-mx * std::sin(t) + vx * std::cos(t), -my * std::sin(t) + vy * std::cos(t));
    };
    const int n = std::max(1, int(std::ceil(span / (M_PI / 2.0) - 1e-12)));
    const double dt = span / n;
    const double k = 4.0 / 3.0 * std::tan(dt / 4.0);
    auto* polyline = new DXFPolyline;
    for (int i = 0; i < n; ++i) {
        const double t0 = start + i * dt, t1 = t0 + dt;
        const DoublePoint p0 = point(t0), p3 = point(t1), d0 = tangent(t0), d1 = tangent(t1);
        polyline->append(new DXFBezierSpline(p0, DoublePoint(p0.x + k * d0.x, p0.y + k * d0.y),
                                             DoublePoint(p3.x - k * d1.x, p3.y - k * d1.y), p3));
    }
    return polyline;
}

} // namespace

DxfCreator::DxfCreator(DXFEntityList* list, int* units) : _pDxfEntityList(list), _pUnits(units) {}

DxfCreator::~DxfCreator() = default;

void DxfCreator::_addCallback(const QString& name, bool implemented)
{
    QMap<QString, int>& map = implemented ? _implementedCallbacks : _unimplementedCallbacks;
    ++map[name];
}

void DxfCreator::_append(DXFEntity* e)
{
    _pDxfEntityList->append(e);
}

void DxfCreator::addBlock(const std::string& name)
{
    _addCallback(QStringLiteral("addBlock"), false);
    _blockNames.append(QString::fromStdString(name));
}

void DxfCreator::addLine(const DxfLineData& data)
{
    _addCallback(QStringLiteral("addLine"), true);
    _append(new DXFLine(data));
}

void DxfCreator::addArc(const DxfArcData& data)
{
    _addCallback(QStringLiteral("addArc"), true);
    DxfArcData d = data;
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
    const double cx = data.mirrored ? -data.cx : data.cx;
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
    _append(new DXFEllipse(e));
}

void DxfCreator::addEllipse(const DxfEllipseData& data)
{
    _addCallback(QStringLiteral("addEllipse"), true);
    DXFArcRange range(data.angle1, data.angle2, true);
    const double span = range.range();
    // An elliptic arc would be drawn, split and carved whole as an ellipse: it comes in as one
    // open shape of Bezier pieces instead. Values validation would refuse stay an ellipse, so
    // that it reports them.
    if (span > 0.0 && span < kFullTurn - 1e-9 && data.ratio != 0.0 && (data.mx != 0.0 || data.my != 0.0) &&
        usable({data.cx, data.cy, data.cz, data.mx, data.my, data.mz, data.ratio, data.angle1, data.angle2})) {
        _append(ellipticArc(data, range.start(), span));
        return;
    }
    DxfEllipseData e = data;
    e.mx = data.cx - data.mx;
    e.my = data.cy - data.my;
    e.mz = data.cz - data.mz;
    _append(new DXFEllipse(e));
}

void DxfCreator::addPolyline(const DxfPolylineData& data)
{
    _addCallback(QStringLiteral("addPolyline"), true);
    if (_pPolylineBuilder)
        _finishPolyline(false);
    // The tokeniser's vertex count is stale for older polylines and can exceed a light-weight
    // polyline's vertices, so the polyline ends at the end of its entity or sequence only.
    _pPolylineBuilder = std::make_unique<DXFPolylineBuilder>(-1, (data.flags & 1) != 0, data.mirrored);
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
}

void DxfCreator::_finishPolyline(bool closing)
{
    if (closing)
        _pPolylineBuilder->close();
    if (DXFPolyline* p = _pPolylineBuilder->take())
        _append(p);
    else
        qWarning("Empty Polyline");
    _pPolylineBuilder.reset();
}

bool DxfCreator::partialImport(QString* str)
{
    str->clear();
    if (_unimplementedCallbacks.isEmpty())
        return false;
    QString messages;
    bool hatching = false;
    for (auto it = _unimplementedCallbacks.cbegin(); it != _unimplementedCallbacks.cend(); ++it) {
        const QString& name = it.key();
        if (name.startsWith(QLatin1String("end")) || name.startsWith(QLatin1String("set")))
            continue;
        if (name == QLatin1String("linkImage")) {
            messages += QCoreApplication::translate("DxfCreator", "Linking images is not supported.\n");
            continue;
        }
        if (!name.startsWith(QLatin1String("add")) || name == QLatin1String("addLayer") ||
            name == QLatin1String("addInsert") || name == QLatin1String("addComment"))
            continue;
        if (name == QLatin1String("addBlock")) {
            for (const QString& block : _blockNames)
                if (block != QLatin1String("*Model_Space") && block != QLatin1String("*Paper_Space") &&
                    block != QLatin1String("*Paper_Space0")) {
                    messages += QCoreApplication::translate("DxfCreator", "Blocks are not supported.\n");
                    break;
                }
            continue;
        }
        if (name.contains(QLatin1String("Hatch"))) {
            if (!hatching)
                messages += QCoreApplication::translate("DxfCreator", "Hatching is not supported.\n");
            hatching = true;
            continue;
        }
        if (name == QLatin1String("addImage")) {
            messages += QCoreApplication::translate("DxfCreator", "Adding images is not supported.\n");
            continue;
        }
        if (name.contains(QLatin1String("addDim")) || name.contains(QLatin1String("addLeader")))
            continue;
        messages += name.mid(3) + QCoreApplication::translate("DxfCreator", " is not supported.\n");
    }
    if (messages.isEmpty())
        return false;
    *str = messages;
    return true;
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

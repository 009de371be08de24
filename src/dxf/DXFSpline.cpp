#include "dxf/DXFSpline.h"

#include "core/Fio.h"
#include "curves/SmCurve.h"
#include "curves/SmPointArray.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFEntityStrings.h"
#include "geometry/Fatal.h"
#include "platform/nurbs/Spline.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {
// The chord tolerance of the approximation of rational and high-degree splines: 1e-4 drawing
// units, or 1e-7 of the control polygon's extent when that is larger, so that a spline that
// spans kilometres is not cut into millions of pieces (the samples grow with extent / tolerance).
constexpr double kApproximation = 1e-4;
constexpr double kRelativeApproximation = 1e-7;
} // namespace

void DXFSpline::DXFControlPoint::_dump(QTextStream* out) const
{
    *out << "(" << x << ", " << y << ", " << z << ")";
}

bool DXFSpline::DXFControlPoint::save(Fio* fio) const
{
    const bool weighted = w != 1.0;
    return fio->writeMagic(kMagic, weighted ? 2 : 1) && fio->writeFloat(x) && fio->writeFloat(y) &&
           fio->writeFloat(z) && (!weighted || fio->writeFloat(w));
}

DXFSpline::DXFControlPoint* DXFSpline::DXFControlPoint::load(Fio* fio)
{
    const unsigned short version = fio->readVerifyMagic(kMagic, kVersion);
    if (!version)
        return nullptr;
    double v[4] = {0, 0, 0, 1};
    for (int i = 0; i < (version >= 2 ? 4 : 3); ++i)
        if (!fio->readFloat(&v[i]))
            return nullptr;
    // The record layer reads "nan" and "inf" as numbers; no stored point is either.
    for (double x : v)
        if (!std::isfinite(x)) {
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return nullptr;
        }
    return new DXFControlPoint(v[0], v[1], v[2], v[3]);
}

DXFSpline::DXFSpline() : DXFEntity(E_DXF_ENTITY_TYPE_SPLINE) {}

DXFSpline::DXFSpline(DxfSplineData d)
    : DXFEntity(E_DXF_ENTITY_TYPE_SPLINE), _degree(d.degree), _flags(d.flags), _numKnots(d.nKnots),
      _numControlPoints(d.nControl)
{
}

nurbs::Spline DXFSpline::_kernelSpline() const
{
    if (_degree > unsigned(nurbs::MaxDegree))
        return nurbs::Spline();
    std::vector<nurbs::Vec3> points;
    std::vector<double> weights;
    points.reserve(size_t(_controlPointList.size()));
    bool rational = false;
    for (const DXFControlPoint& p : _controlPointList) {
        points.emplace_back(p.x, p.y, p.z);
        weights.push_back(p.w);
        rational = rational || p.w != 1.0;
    }
    if (!rational)
        weights.clear();
    std::vector<double> knots(_knotValueList.begin(), _knotValueList.end());
    return nurbs::Spline(int(_degree), std::move(points), std::move(knots), std::move(weights));
}

void DXFSpline::validateEntityData()
{
    const unsigned int held = unsigned(_controlPointList.size());
    if (_numControlPoints != held)
        addError(E_DXF_ERROR_SPLINE_CONTROL_POINT_COUNT_MISMATCH);
    if (qint64(_numControlPoints) < qint64(_degree) + 1)
        addError(E_DXF_ERROR_SPLINE_TOO_FEW_CONTROL_POINTS);
    if (_numKnots != unsigned(_knotValueList.size()))
        addError(E_DXF_ERROR_SPLINE_KNOT_COUNT_MISMATCH);
    if (qint64(_numKnots) != qint64(_degree) + qint64(_numControlPoints) + 1)
        addError(E_DXF_ERROR_SPLINE_INVALID_KNOT_COUNT);
    int run = 1;
    for (qsizetype i = 1; i < _knotValueList.size(); ++i) {
        const double k = _knotValueList[i], previous = _knotValueList[i - 1];
        if (previous > k)
            addError(E_DXF_ERROR_SPLINE_KNOTS_NOT_ASCENDING);
        if (k == 0.0 || k == 1.0 || k != previous) {
            run = 1;
        } else if (++run > int(std::min<unsigned>(_degree, 1u << 20)) + 1) {
            addError(E_DXF_ERROR_SPLINE_KNOT_MULTIPLICITY);
        }
    }
    bool usable = true;
    for (double k : _knotValueList)
        usable = usable && inRange(k);
    for (const DXFControlPoint& p : _controlPointList)
        usable = usable && inRange(p.x) && inRange(p.y) && inRange(p.z) && inRange(p.w);
    if (!usable) {
        addError(E_DXF_ERROR_NOT_FINITE);
        return;
    }
    // A spline that passed the checks above but that the curve kernel still refuses (a weight
    // of 0, an end knot repeated too often, an empty parameter range, a degree of 0 or above
    // the kernel's) would become an empty shape; it is reported here instead.
    if (_valid && !_kernelSpline().isValid())
        addError(E_DXF_ERROR_NOT_FINITE);
}

QList<DXFBezierSpline*> DXFSpline::convertToBeziers() const
{
    QList<DXFBezierSpline*> out;
    nurbs::Spline spline = _kernelSpline();
    if (!spline.isValid()) {
        qWarning("Error importing DXF spline. Failure creating an SmCurve.");
        return out;
    }
    const auto piece = [&](const nurbs::Vec3& a, const nurbs::Vec3& b, const nurbs::Vec3& c, const nurbs::Vec3& d) {
        out.append(new DXFBezierSpline(DoublePoint(a.x, a.y), DoublePoint(b.x, b.y), DoublePoint(c.x, c.y),
                                       DoublePoint(d.x, d.y)));
    };
    if (!spline.isRational() && spline.degree() <= 3) {
        // Exact: a line or parabola is a cubic with its degree raised, cut at its knots.
        if (spline.degree() < 3)
            spline.elevateDegree(3);
        for (const nurbs::BezierPiece& b : spline.bezierPieces())
            if (b.points.size() == 4)
                piece(b.points[0], b.points[1], b.points[2], b.points[3]);
        return out;
    }
    const DoubleRect box = _controlBox();
    const double extent = std::max(box.maxX - box.minX, box.maxY - box.minY);
    const double tolerance = std::max(kApproximation, kRelativeApproximation * extent);
    SmCurve curve;
    curve.setCurve(new nurbs::Spline(spline));
    SmPointArray points;
    curve.getBezierControlPoints(tolerance, std::max<long>(4, long(_controlPointList.size())), &points);
    const long n = points.getNumberOfPoints();
    if (n % 4 != 0) {
        qWarning("totalNumBezierControlPoints = %lu, is not a multiple of %lu.", (unsigned long)n, 4ul);
        return out;
    }
    const std::vector<nurbs::Vec3>& p = points.getArray();
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        piece(p[i], p[i + 1], p[i + 2], p[i + 3]);
    return out;
}

void DXFSpline::_dump(QTextStream* out)
{
    _dumpHead(out, "DXFSpline");
    *out << "\t_degree = " << _degree << "\n\t_flags = 0x" << Qt::hex << _flags << Qt::dec << "\n"
         << DXFEntityStrings::s_rInstance.getSplineFlagStr(_flags) << "\t_controlPointList:\n"
         << "\t\t#control points in _controlPointList = " << _controlPointList.size() << "\n";
    for (qsizetype i = 0; i < _controlPointList.size(); ++i) {
        *out << "\t\t_controlPointList[" << i << "] = ";
        _controlPointList[i]._dump(out);
        *out << "\n";
    }
    *out << "\t_knotValueList:\n\t\t#knots in _knotValueList = " << _knotValueList.size() << "\n";
    for (qsizetype i = 0; i < _knotValueList.size(); ++i)
        *out << "\t\t_knotValueList[" << i << "] = " << _knotValueList[i] << "\n";
    _dumpBox(out);
}

DoubleRect DXFSpline::getBoundingBox()
{
    // The curve's own box: a control polygon can reach far past the curve, and the drawing
    // is placed by its box.
    const QList<DXFBezierSpline*> pieces = convertToBeziers();
    if (pieces.isEmpty())
        return _controlBox();
    DoubleRect r = pieces.first()->getBoundingBox();
    for (DXFBezierSpline* piece : pieces) {
        const DoubleRect b = piece->getBoundingBox();
        r.minX = std::min(r.minX, b.minX);
        r.minY = std::min(r.minY, b.minY);
        r.maxX = std::max(r.maxX, b.maxX);
        r.maxY = std::max(r.maxY, b.maxY);
    }
    qDeleteAll(pieces);
    return r;
}

DoubleRect DXFSpline::_controlBox() const
{
    if (_controlPointList.isEmpty())
        return DoubleRect();
    DoubleRect r = _controlPointList.first().getBoundingBox();
    for (const DXFControlPoint& p : _controlPointList) {
        r.minX = std::min(r.minX, p.x);
        r.minY = std::min(r.minY, p.y);
        r.maxX = std::max(r.maxX, p.x);
        r.maxY = std::max(r.maxY, p.y);
    }
    return r;
}

void DXFSpline::flipY()
{
    for (DXFControlPoint& p : _controlPointList)
        p.flipY();
}

void DXFSpline::translate(double dx, double dy)
{
    for (DXFControlPoint& p : _controlPointList)
        p.translate(dx, dy);
}

void DXFSpline::rotate(const DoublePoint&, double)
{
    tykFatal("DXFSpline::rotate() Should not be called.");
}

void DXFSpline::flip(double, DoublePoint::Axis)
{
    tykFatal("DXFSpline::flip() Should not be called.");
}

void DXFSpline::scale(double, double)
{
    tykFatal("DXFSpline::scale() Should not be called.");
}

std::pair<DoublePoint, DoublePoint> DXFSpline::getEndPoints()
{
    qWarning("DXFSpline::getEndPoint() should never be called.");
    return {DoublePoint(), DoublePoint()};
}

void DXFSpline::setEndPoint(bool, DoublePoint)
{
    qWarning("DXFSpline::setEndPoint() should never be called.");
}

void DXFSpline::swapEndPoints()
{
    qWarning("DXFSpline::swapEndPoints() should never be called.");
}

bool DXFSpline::save(Fio* fio) const
{
    bool already = false;
    if (!DXFEntity::save(fio, kMagic, kVersion, &already))
        return false;
    if (already)
        return true;
    if (!fio->writeInt(int(_degree)) || !fio->writeInt(_flags) || !fio->writeInt(int(_numKnots)) ||
        !fio->writeInt(int(_numControlPoints)))
        return false;
    for (double k : _knotValueList)
        if (!fio->writeFloat(k))
            return false;
    for (const DXFControlPoint& p : _controlPointList)
        if (!p.save(fio))
            return false;
    return true;
}

bool DXFSpline::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion))
        return false;
    unsigned int degree = 0, knots = 0, points = 0;
    int flags = 0;
    if (!fio->readInt(&degree) || !fio->readInt(&flags) || !fio->readInt(&knots) || !fio->readInt(&points))
        return false;
    // The counts come from the record: the values are read one by one, so a count larger than
    // the stream fails at its end without reserving anything first.
    QList<double> knotList;
    for (unsigned int i = 0; i < knots; ++i) {
        double k;
        if (!_readFinite(fio, &k))
            return false;
        knotList.append(k);
    }
    QList<DXFControlPoint> pointList;
    for (unsigned int i = 0; i < points; ++i) {
        std::unique_ptr<DXFControlPoint> p(DXFControlPoint::load(fio));
        if (!p)
            return false;
        pointList.append(*p);
    }
    _degree = degree;
    _flags = flags;
    _numKnots = knots;
    _numControlPoints = points;
    _knotValueList = std::move(knotList);
    _controlPointList = std::move(pointList);
    return true;
}

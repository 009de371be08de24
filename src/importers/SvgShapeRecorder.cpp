// The recording paint device of the fill-resolving SVG reader.
#include "importers/SvgShapeRecorder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Conical gradients count as radial, and patterns and textures as solid.
int paintOf(const QBrush& brush)
{
    switch (brush.style()) {
    case Qt::NoBrush: return SvgShapeImage::NoPaint;
    case Qt::LinearGradientPattern: return SvgShapeImage::LinearPaint;
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern: return SvgShapeImage::RadialPaint;
    default: return SvgShapeImage::SolidPaint;
    }
}

unsigned colourOf(const QBrush& brush)
{
    const QColor c = brush.color().toRgb();
    // Alpha takes the top byte: opaque (255, 128, 0) becomes 0xFF0080FF.
    return unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16 | unsigned(c.alpha()) << 24;
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    // The tolerance grows with the coordinates, as rounding error does: about 1e-6 near x = 1000.
    const double tol = 1e-9 * (1 + std::abs(a.x()) + std::abs(a.y()));
    return std::abs(a.x() - b.x()) <= tol && std::abs(a.y() - b.y()) <= tol;
}

} // namespace

// Turns path, polygon and rectangle calls into paths for _record, which reads the pen and
// transform from the painter's state at that moment, as the callers do the brush; updateState
// therefore has nothing to store.
class SvgShapeRecorder::Engine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating some of them itself; paths arrive
    // untransformed and _record maps them.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}

    // Pictures and text are not geometry to carve.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}

    void drawPath(const QPainterPath& path) override
    {
        _record(path, path.fillRule() == Qt::OddEvenFill, state->brush());
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        // A polyline is stroked only, whatever the brush.
        _record(path, mode == OddEvenMode, mode == PolylineMode ? QBrush() : state->brush());
    }

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF f;
        for (int i = 0; i < count; ++i)
            f.append(QPointF(points[i]));
        drawPolygon(f.constData(), int(f.size()), mode);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            _record(path, false, state->brush());
        }
    }

    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    // The shapes gathered so far; record() moves them out once painting has ended.
    SvgShapeImage image;

private:
    bool _hasLast = false;
    QPainterPath _lastPath;
    QTransform _lastTransform;

    void _record(const QPainterPath& path, bool evenOdd, const QBrush& brush)
    {
        // Neither filled nor stroked: nothing shows (an icon's frame).
        if (brush.style() == Qt::NoBrush && state->pen().style() == Qt::NoPen)
            return;
        const QTransform t = state->transform();
        // The renderer paints an element's fill and then its stroke, the
        // same path twice: one shape, as the element is.
        const bool strokeOfLast = brush.style() == Qt::NoBrush && _hasLast && t == _lastTransform && path == _lastPath;
        // Cleared after a dropped stroke, so one fill absorbs one stroke only: fill, stroke,
        // stroke of the same path give two shapes.
        _hasLast = !strokeOfLast;
        _lastPath = path;
        _lastTransform = t;
        if (strokeOfLast)
            return;
        SvgShapeImage::Shape shape;
        shape.paint = paintOf(brush);
        shape.colour = colourOf(brush);
        shape.evenOdd = evenOdd;
        // Points into shape.paths, where an append may move the elements: it is set anew after
        // each append, and shape is moved away only after the last finish().
        SvgShapeImage::SubPath* sub = nullptr;
        QPointF start, last;
        auto put = [&](const QPointF& p) {
            const QPointF q = t.map(p);
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                image.finite = false;
            sub->xy.push_back(q.x());
            sub->xy.push_back(q.y());
        };
        auto finish = [&]() {
            if (sub && sub->xy.size() > 2)
                sub->closed = samePoint(start, last);
        };
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF p(e.x, e.y);
            // An element that is no move but has no subpath yet starts one at its own point, then
            // goes on below as a segment.
            if (e.isMoveTo() || !sub) {
                finish();
                shape.paths.append(SvgShapeImage::SubPath());
                sub = &shape.paths.last();
                start = last = p;
                put(p);
                if (e.isMoveTo())
                    continue;
            }
            if (e.isLineTo()) {
                // A line from (0, 0) to (9, 0) gets the controls (3, 0) and (6, 0).
                put(last + (p - last) / 3);
                put(last + (p - last) * 2 / 3);
                put(p);
                last = p;
            } else if (e.isCurveTo() && i + 2 < n) {
                // Qt stores a cubic as three elements: first control, second control and end. The
                // loop index then skips the two extra ones.
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                put(p);
                put(QPointF(c2.x, c2.y));
                last = QPointF(end.x, end.y);
                put(last);
                i += 2;
            }
        }
        finish();
        image.shapes.append(std::move(shape));
    }
};

SvgShapeRecorder::SvgShapeRecorder(QSize size) : _size(size), _engine(std::make_unique<Engine>()) {}

// Defined here because unique_ptr needs the complete Engine to delete it, and the header only
// declares that class.
SvgShapeRecorder::~SvgShapeRecorder() = default;

QPaintEngine* SvgShapeRecorder::paintEngine() const
{
    return _engine.get();
}

const SvgShapeImage& SvgShapeRecorder::image() const
{
    return _engine->image;
}

int SvgShapeRecorder::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return _size.width();
    case PdmHeight: return _size.height();
    // The millimetre sizes agree with the 96 dots per inch below: 480 pixels are 127 mm.
    case PdmWidthMM: return qRound(_size.width() * 25.4 / 96);
    case PdmHeightMM: return qRound(_size.height() * 25.4 / 96);
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

// On false, *image is left as it was; on success it is replaced, not added to.
bool SvgShapeRecorder::record(const QByteArray& svg, SvgShapeImage* image)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    // Each side is held between 1 and 1048576, so an empty or huge default size still gives the
    // device a bounded, non-empty size: 0 by 50 becomes 1 by 50.
    const QSize size = renderer.defaultSize().expandedTo(QSize(1, 1)).boundedTo(QSize(1 << 20, 1 << 20));
    SvgShapeRecorder device(size);
    {
        // The inner scope ends the painter before the image is moved out and the device is
        // destroyed.
        QPainter painter(&device);
        renderer.render(&painter);
    }
    *image = std::move(device._engine->image);
    return true;
}

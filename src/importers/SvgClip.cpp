// Clip paths and masks of both SVG readers.
#include "importers/SvgClip.h"

#include "importers/SvgGeometryAttributes.h"
#include "importers/SvgShapeImage.h"
#include "importers/SvgShapeRecorder.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace SvgClip {

namespace {

namespace G = SvgGeometryAttributes;

// Straight runs per cubic segment of a curved outline: a quarter circle of
// radius 100 stays within 0.03 of its arc.
constexpr int kRunsPerCurve = 32;
// The finest grid step of the booleans, as a share of the outlines' extent.
constexpr double kGridShare = 1.0 / (1 << 24);
// Clip paths and masks inside one another (through their shapes' uses)
// beyond which the rest is not followed.
constexpr int kMaxDepth = 16;

// A presentation attribute, or the same property in the element's style.
QString property(const QXmlStreamAttributes& a, QLatin1StringView name)
{
    const QStringView style = a.value(QLatin1StringView("style"));
    for (QStringView declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0 && declaration.left(colon).trimmed() == name)
            return declaration.mid(colon + 1).trimmed().toString();
    }
    return a.value(name).trimmed().toString();
}

// The id a "url(#id)" names, or empty.
QString urlTarget(const QString& value)
{
    QString v = value.trimmed();
    if (!v.startsWith(QLatin1String("url(")) || !v.endsWith(u')'))
        return QString();
    v = v.mid(4, v.size() - 5).trimmed();
    if (v.size() >= 2 && (v.front() == u'\'' || v.front() == u'"') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.startsWith(u'#') ? v.mid(1) : QString();
}

bool straight(const double* p)
{
    // A straight segment has its controls at a third and two thirds.
    const double dx = p[6] - p[0], dy = p[7] - p[1];
    const double tol = 1e-9 * (1 + std::abs(p[0]) + std::abs(p[1]) + std::abs(dx) + std::abs(dy));
    return std::abs(p[2] - (p[0] + dx / 3)) <= tol && std::abs(p[3] - (p[1] + dy / 3)) <= tol &&
           std::abs(p[4] - (p[0] + 2 * dx / 3)) <= tol && std::abs(p[5] - (p[1] + 2 * dy / 3)) <= tol;
}

Polygon::Ring flatten(const SvgShapeImage::SubPath& sub)
{
    Polygon::Ring ring;
    const std::vector<double>& xy = sub.xy;
    if (xy.size() < 2)
        return ring;
    ring.push_back({xy[0], xy[1]});
    for (size_t i = 0; i + 7 < xy.size(); i += 6) {
        const double* p = &xy[i];
        if (straight(p)) {
            ring.push_back({p[6], p[7]});
            continue;
        }
        for (int k = 1; k <= kRunsPerCurve; ++k) {
            const double t = double(k) / kRunsPerCurve, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            ring.push_back({a * p[0] + b * p[2] + c * p[4] + d * p[6], a * p[1] + b * p[3] + c * p[5] + d * p[7]});
        }
    }
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    return ring;
}

// The booleans on a grid fine for the outlines' own extent: the clipper's
// grid is fixed in units, the drawing's units are anything.
RingSet combine(Polygon::ClipType type, const RingSet& a, const RingSet& b, Polygon::FillRule fill)
{
    QRectF box = bounds(a);
    const QRectF other = bounds(b);
    box = box.isNull() ? other : other.isNull() ? box : box.united(other);
    const double extent = std::max({box.width(), box.height(), 1e-12});
    const double s = 1.0 / (extent * kGridShare * Polygon::BooleanScale);
    if (!std::isfinite(s) || !(s > 0))
        return RingSet();
    const QTransform up = QTransform::fromTranslate(-box.x(), -box.y()) * QTransform::fromScale(s, s);
    return map(Polygon::boolean(type, map(a, up), map(b, up), fill), up.inverted());
}

RingSet unite(const RingSet& a, const RingSet& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // Each side is already a clean set, for which both rules agree.
    return combine(Polygon::ClipType::Union, a, b, Polygon::FillRule::EvenOdd);
}

// A shape's region by its rule: overlapping subpaths resolved once.
RingSet filled(const RingSet& rings, bool evenOdd)
{
    return combine(Polygon::ClipType::Union, rings, RingSet(),
                   evenOdd ? Polygon::FillRule::EvenOdd : Polygon::FillRule::NonZero);
}

// The union of the regions of what a clip path or mask holds, in its own
// content coordinates.
RingSet content(const SvgTree& tree, int node, const QTransform& t, bool mask, const QString& inheritedRule,
                int depth, QString* unread)
{
    RingSet all;
    if (depth > kMaxDepth)
        return all;
    for (int c : tree.nodes[size_t(node)].children) {
        const SvgTree::Node& n = tree.nodes[size_t(c)];
        if (n.isText() || G::notDisplayed(n.attributes) || (!n.prefix.isEmpty() && n.prefix != u"svg"))
            continue;
        QTransform own;
        G::transformList(n.attributes.value(QLatin1StringView("transform")), &own);
        const QTransform here = own * t;
        QString rule = property(n.attributes, mask ? QLatin1StringView("fill-rule") : QLatin1StringView("clip-rule"));
        if (rule.isEmpty() || rule == u"inherit")
            rule = inheritedRule;
        if (isShape(n.name)) {
            bool open = false;
            all = unite(all, filled(map(outline(n, &open), here), rule == u"evenodd"));
        } else if (n.name == u"use") {
            const int target = tree.target(SvgTree::href(n.attributes));
            if (target < 0 || target == node)
                continue;
            double x = 0, y = 0;
            G::length(n.attributes.value(QLatin1StringView("x")), 0, &x);
            G::length(n.attributes.value(QLatin1StringView("y")), 0, &y);
            const QTransform placed = QTransform::fromTranslate(x, y) * here;
            const SvgTree::Node& s = tree.nodes[size_t(target)];
            if (isShape(s.name)) {
                QTransform sown;
                G::transformList(s.attributes.value(QLatin1StringView("transform")), &sown);
                bool open = false;
                all = unite(all, filled(map(outline(s, &open), sown * placed), rule == u"evenodd"));
            }
        } else if (mask && (n.name == u"g" || n.name == u"a" || n.name == u"switch")) {
            all = unite(all, content(tree, c, here, mask, rule, depth + 1, unread));
        } else if (n.name == u"text" || n.name == u"image" || n.name == u"foreignObject" || n.name == u"svg") {
            // Letters or a picture let through what only their pixels tell.
            if (unread->isEmpty())
                *unread = n.name == u"text" ? QStringLiteral("cut by text") : QStringLiteral("cut by a picture");
        }
    }
    return all;
}

} // namespace

bool isShape(QStringView name)
{
    return name == u"circle" || name == u"rect" || name == u"ellipse" || name == u"line" || name == u"polygon" ||
           name == u"polyline" || name == u"path";
}

RingSet outline(const SvgTree::Node& shape, bool* open)
{
    *open = false;
    RingSet rings;
    if (!isShape(shape.name))
        return rings;
    // The shape alone, filled, in a drawing whose user space is its own.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("svg"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    w.writeAttribute(QStringLiteral("width"), QStringLiteral("100"));
    w.writeAttribute(QStringLiteral("height"), QStringLiteral("100"));
    w.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 100 100"));
    w.writeStartElement(shape.name);
    static const char* const geometry[] = {"d",  "x",  "y",  "width", "height", "rx", "ry", "cx",
                                           "cy", "r",  "x1", "y1",    "x2",     "y2", "points"};
    for (const char* name : geometry) {
        const QStringView v = shape.attributes.value(QLatin1StringView(name));
        if (!v.isEmpty())
            w.writeAttribute(QString::fromLatin1(name), v.toString());
    }
    w.writeAttribute(QStringLiteral("fill"), QStringLiteral("black"));
    w.writeAttribute(QStringLiteral("stroke"), QStringLiteral("black"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    SvgShapeImage image;
    if (!SvgShapeRecorder::record(bytes, &image) || !image.finite)
        return rings;
    for (const SvgShapeImage::Shape& s : image.shapes)
        for (const SvgShapeImage::SubPath& sub : s.paths) {
            if (!sub.closed)
                *open = true;
            Polygon::Ring r = flatten(sub);
            if (r.size() >= 2)
                rings.push_back(std::move(r));
        }
    if (shape.name == u"line" || shape.name == u"polyline")
        *open = true;
    return rings;
}

bool evenOdd(const QXmlStreamAttributes& attributes)
{
    return property(attributes, QLatin1StringView("fill-rule")) == u"evenodd";
}

Effect region(const SvgTree& tree, const SvgTree::Node& element, const std::function<QRectF()>& box, RingSet* out,
              QString* why, bool* masked)
{
    Effect effect = Effect::None;
    RingSet result;
    for (const char* name : {"clip-path", "mask"}) {
        const bool mask = name[0] == 'm';
        const QString id = urlTarget(property(element.attributes, QLatin1StringView(name)));
        const int target = id.isEmpty() ? -1 : tree.ids.value(id, -1);
        if (target < 0)
            continue;
        const SvgTree::Node& c = tree.nodes[size_t(target)];
        if (c.name != (mask ? u"mask" : u"clipPath"))
            continue;
        const QStringView units =
            c.attributes.value(mask ? QLatin1StringView("maskContentUnits") : QLatin1StringView("clipPathUnits"));
        QTransform t;
        G::transformList(c.attributes.value(QLatin1StringView("transform")), &t);
        if (units.trimmed() == u"objectBoundingBox") {
            const QRectF b = box ? box() : QRectF();
            if (b.isNull()) {
                *why = QStringLiteral("measured against the box of a group");
                return Effect::Unread;
            }
            t = t * QTransform(b.width(), 0, 0, b.height(), b.x(), b.y());
        }
        const QString rule =
            property(c.attributes, mask ? QLatin1StringView("fill-rule") : QLatin1StringView("clip-rule"));
        QString unread;
        const RingSet r = content(tree, target, t, mask, rule, 0, &unread);
        if (!unread.isEmpty()) {
            *why = unread;
            return Effect::Unread;
        }
        if (mask)
            *masked = true;
        result = effect == Effect::Applied ? combine(Polygon::ClipType::Intersection, result, r,
                                                     Polygon::FillRule::EvenOdd)
                                           : r;
        effect = Effect::Applied;
    }
    *out = std::move(result);
    return effect;
}

RingSet map(const RingSet& rings, const QTransform& t)
{
    RingSet out;
    out.reserve(rings.size());
    for (const Polygon::Ring& r : rings) {
        Polygon::Ring m;
        m.reserve(r.size());
        for (const Polygon::Point& p : r) {
            const QPointF q = t.map(QPointF(p.x, p.y));
            m.push_back({q.x(), q.y()});
        }
        out.push_back(std::move(m));
    }
    return out;
}

QRectF bounds(const RingSet& rings)
{
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Polygon::Ring& r : rings)
        for (const Polygon::Point& p : r) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    if (x0 > x1)
        return QRectF();
    // A line's box has no width or height but is no null rectangle.
    return QRectF(QPointF(x0, y0), QPointF(std::max(x1, x0 + 1e-300), std::max(y1, y0 + 1e-300)));
}

RingSet intersect(const RingSet& subject, bool evenOdd, const RingSet& clip)
{
    if (subject.empty() || clip.empty())
        return RingSet();
    // The subject's rule resolved first: the boolean then treats both as
    // clean sets.
    return combine(Polygon::ClipType::Intersection, filled(subject, evenOdd), clip, Polygon::FillRule::EvenOdd);
}

RingSet intersectOpen(const RingSet& runs, const RingSet& clip)
{
    if (runs.empty() || clip.empty())
        return RingSet();
    // The same fine grid as the booleans: the clipper's is fixed in units.
    QRectF box = bounds(runs).united(bounds(clip));
    const double extent = std::max({box.width(), box.height(), 1e-12});
    const double s = 1.0 / (extent * kGridShare * Polygon::BooleanScale);
    if (!std::isfinite(s) || !(s > 0))
        return RingSet();
    const QTransform up = QTransform::fromTranslate(-box.x(), -box.y()) * QTransform::fromScale(s, s);
    return map(Polygon::clipOpen(map(runs, up), map(clip, up), Polygon::FillRule::EvenOdd), up.inverted());
}

QString pathData(const RingSet& rings)
{
    QString d;
    for (const Polygon::Ring& r : rings) {
        if (r.size() < 3)
            continue;
        for (size_t i = 0; i < r.size(); ++i)
            d += (i == 0 ? QStringLiteral("M") : QStringLiteral(" L")) + QString::number(r[i].x, 'g', 17) + u' ' +
                 QString::number(r[i].y, 'g', 17);
        d += QStringLiteral(" Z ");
    }
    return d.trimmed();
}

} // namespace SvgClip

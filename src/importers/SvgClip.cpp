// Clip paths and masks of both SVG readers.
#include "importers/SvgClip.h"

#include "importers/SvgGeometryAttributes.h"
#include "importers/SvgShapeImage.h"
#include "importers/SvgShapeRecorder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

// Pixels of a picture in a mask beyond which it is not decoded: 16 million,
// four times a 2048 x 2048 picture.
constexpr qint64 kMaxPicturePixels = qint64(1) << 24;

// What a filter between a mask and its picture does to the picture's
// transparent pixels.
enum class Filter {
    None, // no filter: a pixel lets through by its luminance times its alpha
    KeepsTransparent, // a colour matrix whose alpha is a multiple of the alpha: clear stays clear
    Unknown, // anything else may paint where the picture is clear
};

Filter filterOf(const SvgTree& tree, const SvgTree::Node& n, Filter inherited)
{
    const QString id = urlTarget(property(n.attributes, QLatin1StringView("filter")));
    if (id.isEmpty() || inherited == Filter::Unknown)
        return inherited;
    const int f = tree.ids.value(id, -1);
    if (f < 0 || tree.nodes[size_t(f)].name != u"filter")
        return Filter::Unknown;
    int primitives = 0;
    bool keeps = false;
    for (int c : tree.nodes[size_t(f)].children) {
        const SvgTree::Node& p = tree.nodes[size_t(c)];
        if (p.isText())
            continue;
        ++primitives;
        if (p.name != u"feColorMatrix" || p.attributes.value(QLatin1StringView("type")).trimmed() != u"matrix")
            continue;
        const QList<QStringView> v = p.attributes.value(QLatin1StringView("values")).split(u' ', Qt::SkipEmptyParts);
        if (v.size() != 20)
            continue;
        // The fourth row gives the new alpha: from the alpha alone and
        // without an offset, a clear pixel stays clear.
        bool ok = true;
        for (int i : {15, 16, 17, 19})
            ok = ok && v[i].toDouble() == 0;
        keeps = ok;
    }
    if (primitives == 1 && keeps)
        return inherited == Filter::None ? Filter::KeepsTransparent : inherited;
    return Filter::Unknown;
}

// The box, in the picture's pixels, of the pixels that can let something
// through a mask: not clear, and without a filter not black either. An
// empty box when none can; nothing when the picture cannot be read here (a
// file outside the drawing, a kind Qt does not read, too large).
std::optional<QRect> decodePicture(QStringView href, Filter filter, QSize* size)
{
    const QStringView h = href.trimmed();
    const qsizetype comma = h.indexOf(u',');
    if (!h.startsWith(u"data:image/") || comma < 0 || !h.left(comma).endsWith(u";base64"))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(h.mid(comma + 1).toLatin1());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize s = reader.size();
    if (!s.isValid() || s.isEmpty() || qint64(s.width()) * s.height() > kMaxPicturePixels)
        return std::nullopt;
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.size() != s)
        return std::nullopt;
    *size = s;
    int x0 = s.width(), y0 = s.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < s.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < s.width(); ++x) {
            const QRgb p = row[x];
            if (qAlpha(p) == 0 || (filter == Filter::None && (p & 0xffffff) == 0))
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    return x1 < x0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The same, for the last few pictures asked about: every use of a mask (and
// each of the two passes of a read) asks again, and a drawing may use one
// large picture many times.
std::optional<QRect> pictureShows(QStringView href, Filter filter, QSize* size)
{
    struct Known {
        QString href;
        Filter filter;
        std::optional<QRect> shows;
        QSize size;
    };
    thread_local std::vector<Known> known;
    for (const Known& k : known)
        if (k.filter == filter && k.href == href) {
            *size = k.size;
            return k.shows;
        }
    Known k{href.toString(), filter, std::nullopt, QSize()};
    k.shows = decodePicture(href, filter, &k.size);
    *size = k.size;
    if (known.size() >= 4)
        known.erase(known.begin());
    known.push_back(std::move(k));
    return known.back().shows;
}

Polygon::Ring quad(const QRectF& r, const QTransform& t)
{
    Polygon::Ring ring;
    for (const QPointF& p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        const QPointF q = t.map(p);
        ring.push_back({q.x(), q.y()});
    }
    return ring;
}

// What a picture in a mask can let through, in the mask's content
// coordinates: the box of its pixels that show, or its whole place when
// they cannot be read. False when nothing bounds it (an unknown filter, a
// picture without a size).
bool pictureBound(const SvgTree::Node& image, const QTransform& t, Filter filter, RingSet* out)
{
    if (filter == Filter::Unknown)
        return false;
    const QXmlStreamAttributes& a = image.attributes;
    double x = 0, y = 0, w = 0, h = 0;
    G::length(a.value(QLatin1StringView("x")), 0, &x);
    G::length(a.value(QLatin1StringView("y")), 0, &y);
    if (!G::length(a.value(QLatin1StringView("width")), 0, &w) ||
        !G::length(a.value(QLatin1StringView("height")), 0, &h) || !(w > 0) || !(h > 0))
        return false;
    QTransform own;
    G::transformList(a.value(QLatin1StringView("transform")), &own);
    const QTransform here = own * t;
    QSize size;
    const std::optional<QRect> shows = pictureShows(SvgTree::href(a), filter, &size);
    if (!shows) {
        out->push_back(quad(QRectF(x, y, w, h), here));
        return true;
    }
    if (shows->isEmpty())
        return true;
    // The pixels sit in the picture's place as its aspect rule puts them.
    const QTransform place = G::viewBoxToViewport(
        QRectF(0, 0, size.width(), size.height()), a.value(QLatin1StringView("preserveAspectRatio")), x, y, w, h);
    const QRectF px(shows->x(), shows->y(), shows->width(), shows->height());
    out->push_back(quad(px, place * here));
    return true;
}

// What could not be read of a clip path's or mask's content: the first
// reason, the places pictures may let something through, and whether some
// of it has no bound at all.
struct Unread {
    QString why;
    RingSet pictures;
    bool unbounded = false;
    bool picture = false;
};

// The union of the regions of what a clip path or mask holds, in its own
// content coordinates.
RingSet content(const SvgTree& tree, int node, const QTransform& t, bool mask, const QString& inheritedRule, int depth,
    Filter filter, Unread* unread)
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
        const Filter f = mask ? filterOf(tree, n, filter) : filter;
        // A picture lets through what only its pixels tell: bounded by
        // where those can show.
        const auto picture = [&](const SvgTree::Node& image, const QTransform& at) {
            if (unread->why.isEmpty())
                unread->why = QStringLiteral("cut by a picture");
            unread->picture = true;
            if (!pictureBound(image, at, f, &unread->pictures))
                unread->unbounded = true;
        };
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
            } else if (mask && s.name == u"image" && s.prefix.isEmpty() && !G::notDisplayed(s.attributes)) {
                picture(s, placed);
            }
        } else if (mask && (n.name == u"g" || n.name == u"a" || n.name == u"switch")) {
            all = unite(all, content(tree, c, here, mask, rule, depth + 1, f, unread));
        } else if (mask && n.name == u"image") {
            picture(n, here);
        } else if (n.name == u"text" || n.name == u"image" || n.name == u"foreignObject" || n.name == u"svg") {
            // Letters (or content of another kind) let through what only
            // their pixels tell, and nothing here bounds them.
            if (unread->why.isEmpty())
                unread->why = n.name == u"text" ? QStringLiteral("cut by text") : QStringLiteral("cut by a picture");
            unread->unbounded = true;
        }
    }
    return all;
}

// A fraction of a box (objectBoundingBox units: "0.25" or "25%"), or
// nothing when the text is not one.
std::optional<double> fraction(QStringView text, double fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    double v = 0;
    if (!G::length(text, 1, &v))
        return std::nullopt;
    return v;
}

// A mask's own region (its x, y, width and height; by default the masked
// element's box grown by a tenth each way), in the element's user space;
// nothing when it cannot be known here (a group's box, a share of the
// viewport).
std::optional<QRectF> maskArea(const SvgTree::Node& mask, const std::function<QRectF()>& box)
{
    const QXmlStreamAttributes& a = mask.attributes;
    const QStringView units = a.value(QLatin1StringView("maskUnits")).trimmed();
    const QStringView xs = a.value(QLatin1StringView("x")), ys = a.value(QLatin1StringView("y"));
    const QStringView ws = a.value(QLatin1StringView("width")), hs = a.value(QLatin1StringView("height"));
    if (units == u"userSpaceOnUse") {
        double v[4] = {0, 0, 0, 0};
        int i = 0;
        for (QStringView s : {xs, ys, ws, hs}) {
            // A share of the viewport, or the default -10 % and 120 % of it.
            if (s.trimmed().isEmpty() || s.trimmed().endsWith(u'%') || !G::length(s, 0, &v[i]))
                return std::nullopt;
            ++i;
        }
        if (!(v[2] > 0) || !(v[3] > 0))
            return QRectF();
        return QRectF(v[0], v[1], v[2], v[3]);
    }
    const QRectF b = box ? box() : QRectF();
    if (b.isNull())
        return std::nullopt;
    const std::optional<double> fx = fraction(xs, -0.1), fy = fraction(ys, -0.1), fw = fraction(ws, 1.2),
                                fh = fraction(hs, 1.2);
    if (!fx || !fy || !fw || !fh)
        return std::nullopt;
    if (!(*fw > 0) || !(*fh > 0))
        return QRectF();
    return QRectF(b.x() + *fx * b.width(), b.y() + *fy * b.height(), *fw * b.width(), *fh * b.height());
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
            // A move with nothing drawn after it (the "Z M 0 0" that ends
            // every path cairo writes) leaves no open run.
            if (!sub.closed && sub.xy.size() > 2)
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
    QString* why, bool* masked, QString* boundNote)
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
        Unread unread;
        RingSet r = content(tree, target, t, mask, rule, 0, Filter::None, &unread);
        const std::optional<QRectF> area = mask ? maskArea(c, box) : std::nullopt;
        bool bounded = false;
        if (!unread.why.isEmpty()) {
            // What cannot be read still shows only within its bound: the
            // part of a picture that is not clear, the mask's own region.
            if (!unread.unbounded) {
                r = unite(r, unread.pictures);
            } else if (area) {
                r = area->isEmpty() ? RingSet() : RingSet {quad(*area, QTransform())};
            } else {
                *why = unread.why;
                return Effect::Unread;
            }
            bounded = true;
            if (boundNote->isEmpty())
                *boundNote = unread.unbounded ? QStringLiteral("a mask that could not be read (%1) bounds what it "
                                                               "masks by its region")
                                                    .arg(unread.why)
                                              : QStringLiteral("a mask made of a picture bounds what it masks by "
                                                               "the part of the picture that shows");
        } else if (mask) {
            *masked = true;
        }
        // Nothing shows outside a mask's region, whatever it holds.
        if (area && !(bounded && unread.unbounded))
            r = area->isEmpty() ? RingSet()
                                : combine(Polygon::ClipType::Intersection, r, RingSet {quad(*area, QTransform())},
                                      Polygon::FillRule::EvenOdd);
        result = effect != Effect::None
                     ? combine(Polygon::ClipType::Intersection, result, r, Polygon::FillRule::EvenOdd)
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

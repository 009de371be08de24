// The drawing rewritten so that Qt's SVG renderer paints what it shows.
#include "importers/SvgNanoFlatten.h"

#include "importers/SvgClip.h"
#include "importers/SvgGeometryAttributes.h"
#include "importers/SvgLeftOut.h"
#include "importers/SvgNumberScanner.h"
#include "importers/SvgTree.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace {

namespace G = SvgGeometryAttributes;

// Uses inside one another beyond which a drawing is refused.
constexpr int MaxUseDepth = 64;
// Elements written, the copies of uses among them, beyond which a drawing is
// refused: the renderer's time grows with them, and definitions that use
// each other multiply a few bytes into millions.
constexpr qint64 MaxElements = 250000;

// What a definitions element keeps: what paints or styles the shapes drawn
// elsewhere, never shapes of its own.
bool paintsOthers(QStringView name)
{
    return name == u"linearGradient" || name == u"radialGradient" || name == u"style" || name == u"filter" ||
           name == u"pattern" || name == u"solidcolor";
}

QString matrixText(const QTransform& t)
{
    return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
        .arg(t.m11(), 0, 'g', 17)
        .arg(t.m12(), 0, 'g', 17)
        .arg(t.m21(), 0, 'g', 17)
        .arg(t.m22(), 0, 'g', 17)
        .arg(t.dx(), 0, 'g', 17)
        .arg(t.dy(), 0, 'g', 17);
}

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

// Path data with every arc of a zero radius written as the straight line it
// is (the renderer would draw nothing for it); other data is kept as written.
QString straightenFlatArcs(const QString& d)
{
    if (!d.contains(u'A') && !d.contains(u'a'))
        return d;
    QString out;
    SvgNumberScanner scan(d);
    while (!scan.atEnd()) {
        const QChar c = scan.peek();
        scan.advance();
        if (c != u'A' && c != u'a') {
            out += c;
            continue;
        }
        // One or more argument groups follow the letter.
        while (true) {
            const qsizetype start = scan.position();
            double v[7];
            bool read = true;
            for (int i = 0; i < 7 && read; ++i) {
                scan.separator();
                if (i == 3 || i == 4) {
                    int f = 0;
                    read = scan.flag(&f);
                    v[i] = f;
                } else {
                    bool finite = false;
                    read = scan.number(&v[i], &finite) && finite;
                }
            }
            if (!read) {
                // Not an arc's arguments: left for the renderer as they are.
                scan.setPosition(start);
                if (start == 0 || out.isEmpty() || (out.back() != u'A' && out.back() != u'a'))
                    break;
                break;
            }
            if (v[0] == 0 || v[1] == 0)
                out += (c == u'a' ? QStringLiteral(" l") : QStringLiteral(" L")) + number(v[5]) + u' ' + number(v[6]);
            else
                out += u' ' + QString(c) + number(v[0]) + u' ' + number(v[1]) + u' ' + number(v[2]) + u' ' +
                       number(v[3]) + u' ' + number(v[4]) + u' ' + number(v[5]) + u' ' + number(v[6]);
            const qsizetype before = scan.position();
            scan.separator();
            const bool more = !scan.atEnd() && scan.numberLength() > 0;
            scan.setPosition(before);
            if (!more)
                break;
        }
    }
    return out;
}

class Writer {
public:
    Writer(const SvgTree& tree, QXmlStreamWriter& out) : _tree(tree), _out(out) {}

    void element(int node, const QSizeF& viewport, int uses, bool copy);

    SvgLeftOut leftOut;
    bool refused = false;

private:
    // The element's attributes but those named, and its id in a copy (two
    // elements of one id would confuse the renderer's references).
    void attributes(const QXmlStreamAttributes& a, std::initializer_list<const char*> dropped, bool copy);
    void children(int node, const QSizeF& viewport, int uses, bool copy);
    void use(int node, const QSizeF& viewport, int uses);
    void gradient(int node);
    // Takes the clip region into the element's user space and adds its own
    // clip path and mask.
    void enterClip(const SvgTree::Node& n);
    // A basic shape under a clip: what shows of it as one path of its paint.
    void clippedShape(const SvgTree::Node& n, bool copy);
    void mapClip(const QTransform& t);

    const SvgTree& _tree;
    // The region the clip paths and masks around the element being written
    // let through, in its parent's user space; none when nothing clips it.
    std::optional<SvgClip::RingSet> _clip;
    QXmlStreamWriter& _out;
    qint64 _written = 0;
};

void Writer::attributes(const QXmlStreamAttributes& a, std::initializer_list<const char*> dropped, bool copy)
{
    for (const QXmlStreamAttribute& at : a) {
        const QStringView q = at.qualifiedName();
        bool drop = copy && q == u"id";
        for (const char* d : dropped)
            drop = drop || q == QLatin1StringView(d);
        if (drop)
            continue;
        if (q == u"d")
            _out.writeAttribute(q.toString(), straightenFlatArcs(at.value().toString()));
        else
            _out.writeAttribute(q.toString(), at.value().toString());
    }
}

void Writer::gradient(int node)
{
    // A gradient that takes its stops from another (through its href) gets
    // a copy of them: the renderer does not follow the reference.
    const SvgTree::Node& n = _tree.nodes[size_t(node)];
    bool ownStops = false;
    for (int c : n.children)
        ownStops = ownStops || _tree.nodes[size_t(c)].name == u"stop";
    // The stops of the first gradient along the references that has some.
    int from = node;
    const SvgTree::Node* lender = nullptr;
    for (int hops = 0; !ownStops && !lender && hops < 16; ++hops) {
        from = _tree.target(SvgTree::href(_tree.nodes[size_t(from)].attributes));
        if (from < 0 || from == node)
            break;
        for (int c : _tree.nodes[size_t(from)].children)
            if (_tree.nodes[size_t(c)].name == u"stop")
                lender = &_tree.nodes[size_t(from)];
    }
    _out.writeStartElement(n.qualifiedName);
    // Borrowed stops stand in for the reference, which the renderer fails on
    // between gradients of two kinds.
    if (lender)
        attributes(n.attributes, {"href", "xlink:href"}, false);
    else
        attributes(n.attributes, {}, false);
    // The renderer takes no radial gradient without its radius, and then
    // draws nothing of the shapes it paints; the reader only needs to know
    // that they are painted, so any radius does.
    if (n.name == u"radialGradient" && n.attributes.value(QLatin1StringView("r")).isEmpty())
        _out.writeAttribute(QStringLiteral("r"), QStringLiteral("0.5"));
    if (lender)
        for (int c : lender->children)
            if (_tree.nodes[size_t(c)].name == u"stop")
                _tree.write(_out, c);
    for (int c : n.children)
        _tree.write(_out, c);
    _out.writeEndElement();
}

void Writer::mapClip(const QTransform& t)
{
    if (!_clip || t.isIdentity())
        return;
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    // A transform that flattens the plane shows nothing of what it holds.
    *_clip = invertible ? SvgClip::map(*_clip, back) : SvgClip::RingSet();
}

void Writer::enterClip(const SvgTree::Node& n)
{
    QTransform own;
    G::transformList(n.attributes.value(QLatin1StringView("transform")), &own);
    mapClip(own);
    SvgClip::RingSet region;
    QString why;
    bool masked = false;
    const auto box = [&] {
        bool open = false;
        return SvgClip::isShape(n.name) ? SvgClip::bounds(SvgClip::outline(n, &open)) : QRectF();
    };
    switch (SvgClip::region(_tree, n, box, &region, &why, &masked, &leftOut.clipBounded)) {
    case SvgClip::Effect::None: break;
    case SvgClip::Effect::Unread:
        if (leftOut.clipUnread.isEmpty())
            leftOut.clipUnread = why;
        break;
    case SvgClip::Effect::Applied:
        _clip = _clip ? SvgClip::intersect(*_clip, false, region) : region;
        leftOut.masked = leftOut.masked || masked;
        break;
    }
}

void Writer::clippedShape(const SvgTree::Node& n, bool copy)
{
    bool open = false;
    const SvgClip::RingSet outline = SvgClip::outline(n, &open);
    if (open) {
        // A line has no inside to cut; it keeps its own form.
        ++leftOut.openClipped;
        _out.writeStartElement(n.qualifiedName);
        attributes(n.attributes, {"clip-path", "mask"}, copy);
        _out.writeEndElement();
        return;
    }
    const SvgClip::RingSet shown = SvgClip::intersect(outline, SvgClip::evenOdd(n.attributes), *_clip);
    if (shown.empty())
        return;
    // The outlines that show are a clean set, which either fill rule fills
    // alike; the shape's transform stays, as they are in its own coordinates.
    _out.writeStartElement(QStringLiteral("path"));
    attributes(n.attributes,
               {"d", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points",
                "pathLength", "clip-path", "mask"},
               copy);
    _out.writeAttribute(QStringLiteral("d"), SvgClip::pathData(shown));
    _out.writeEndElement();
}

void Writer::children(int node, const QSizeF& viewport, int uses, bool copy)
{
    for (int c : _tree.nodes[size_t(node)].children)
        if (!refused)
            element(c, viewport, uses, copy);
}

void Writer::element(int node, const QSizeF& viewport, int uses, bool copy)
{
    const SvgTree::Node& n = _tree.nodes[size_t(node)];
    if (n.isText()) {
        _tree.write(_out, node);
        return;
    }
    if (++_written > MaxElements) {
        refused = true;
        return;
    }
    const QString& name = n.name;
    const bool own = n.prefix.isEmpty() || n.prefix == u"svg";
    const std::optional<SvgClip::RingSet> outerClip = _clip;
    const auto restoreClip = qScopeGuard([&] { _clip = outerClip; });
    if (own) {
        const bool drawsNothing = name == u"symbol" || name == u"clipPath" || name == u"mask" ||
                                  name == u"marker" || name == u"defs" || G::notDisplayed(n.attributes);
        if (!drawsNothing)
            enterClip(n);
        if (SvgLeftOut::isText(name)) {
            leftOut.text = true;
            return;
        }
        if (name == u"image" || name == u"foreignObject" || name == u"video" || name == u"iframe" ||
            name == u"canvas") {
            leftOut.element(name);
            return;
        }
        // Drawn only through a use, or never (their geometry cuts or
        // decorates others).
        if (name == u"symbol" || name == u"clipPath" || name == u"mask" || name == u"marker")
            return;
        if (name == u"defs") {
            _out.writeStartElement(n.qualifiedName);
            attributes(n.attributes, {}, copy);
            for (int c : n.children) {
                const SvgTree::Node& d = _tree.nodes[size_t(c)];
                if (d.name == u"linearGradient" || d.name == u"radialGradient")
                    gradient(c);
                else if (d.isText() || paintsOthers(d.name))
                    _tree.write(_out, c);
            }
            _out.writeEndElement();
            return;
        }
        if (name == u"use") {
            use(node, viewport, uses);
            return;
        }
        if (name == u"linearGradient" || name == u"radialGradient") {
            gradient(node);
            return;
        }
        if (name == u"svg" && node != _tree.root) {
            // A nested viewport: a group with its mapping.
            QSizeF size = viewport;
            const QTransform v = G::viewport(n.attributes, false, &size);
            mapClip(v);
            _out.writeStartElement(QStringLiteral("g"));
            attributes(n.attributes,
                       {"x", "y", "width", "height", "viewBox", "preserveAspectRatio", "transform", "xmlns"}, copy);
            QString t = matrixText(v);
            const QStringView mine = n.attributes.value(QLatin1StringView("transform"));
            if (!mine.isEmpty())
                t = mine.toString() + u' ' + t;
            _out.writeAttribute(QStringLiteral("transform"), t);
            children(node, size, uses, copy);
            _out.writeEndElement();
            return;
        }
        if (_clip && SvgClip::isShape(name)) {
            clippedShape(n, copy);
            return;
        }
    }
    _out.writeStartElement(n.qualifiedName);
    QSizeF size = viewport;
    QRectF box;
    if (node == _tree.root && !G::viewBox(n.attributes, &box)) {
        G::viewport(n.attributes, true, &size);
        // Without a view box a user unit is a pixel, the root's width and
        // height only its viewport: the renderer gets them as a view box of
        // the same size in plain pixels, so that it maps the drawing one to
        // one (it would scale by its own reading of a width in points or
        // millimetres, or stretch the drawing's extent over them).
        if (size.width() > 0 && size.height() > 0) {
            attributes(n.attributes, {"width", "height"}, copy);
            const QString w = QString::number(size.width(), 'g', 17), h = QString::number(size.height(), 'g', 17);
            _out.writeAttribute(QStringLiteral("width"), w);
            _out.writeAttribute(QStringLiteral("height"), h);
            _out.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 ") + w + u' ' + h);
        } else {
            attributes(n.attributes, {}, copy);
        }
    } else {
        attributes(n.attributes, {}, copy);
        if (node == _tree.root)
            G::viewport(n.attributes, true, &size);
    }
    children(node, size, uses, copy);
    _out.writeEndElement();
}

void Writer::use(int node, const QSizeF& viewport, int uses)
{
    const QXmlStreamAttributes& a = _tree.nodes[size_t(node)].attributes;
    if (uses >= MaxUseDepth) {
        refused = true;
        return;
    }
    const int target = _tree.target(SvgTree::href(a));
    if (target < 0) {
        leftOut.element(SvgLeftOut::MissingUse);
        return;
    }
    double x = 0, y = 0;
    G::length(a.value(QLatin1StringView("x")), viewport.width(), &x);
    G::length(a.value(QLatin1StringView("y")), viewport.height(), &y);
    // The use's position comes after its own transform.
    _out.writeStartElement(QStringLiteral("g"));
    attributes(a, {"x", "y", "width", "height", "href", "xlink:href", "transform"}, true);
    QString t = QStringLiteral("translate(%1 %2)").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
    const QStringView mine = a.value(QLatin1StringView("transform"));
    if (!mine.isEmpty())
        t = mine.toString() + u' ' + t;
    _out.writeAttribute(QStringLiteral("transform"), t);
    mapClip(QTransform::fromTranslate(x, y));
    const SvgTree::Node& s = _tree.nodes[size_t(target)];
    if (s.name == u"symbol" && !G::notDisplayed(s.attributes)) {
        // A symbol's view box maps onto the use's size.
        QRectF box;
        QSizeF size = viewport;
        _out.writeStartElement(QStringLiteral("g"));
        attributes(s.attributes, {"viewBox", "preserveAspectRatio", "x", "y", "width", "height", "refX", "refY"},
                   true);
        if (G::viewBox(s.attributes, &box)) {
            double w = 0, h = 0;
            if (!G::length(a.value(QLatin1StringView("width")), viewport.width(), &w))
                w = viewport.width();
            if (!G::length(a.value(QLatin1StringView("height")), viewport.height(), &h))
                h = viewport.height();
            if (w > 0 && h > 0) {
                const QTransform fit = G::viewBoxToViewport(
                    box, s.attributes.value(QLatin1StringView("preserveAspectRatio")), 0, 0, w, h);
                _out.writeAttribute(QStringLiteral("transform"), matrixText(fit));
                mapClip(fit);
            }
            size = box.size();
        }
        children(target, size, uses + 1, true);
        _out.writeEndElement();
    } else if (s.name != u"symbol") {
        element(target, viewport, uses + 1, true);
    }
    _out.writeEndElement();
}

} // namespace

SvgNanoFlatten::Result SvgNanoFlatten::flatten(const QByteArray& bytes, QByteArray* out, QStringList* notes)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    SvgTree tree;
    QString error;
    if (tree.read(reader, true, &error) != SvgTree::Read)
        return NotSvg;
    QByteArray copy;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    Writer w(tree, writer);
    w.element(tree.root, QSizeF(), 0, false);
    writer.writeEndDocument();
    if (w.refused)
        return Refused;
    *out = copy;
    if (notes)
        *notes += w.leftOut.lines();
    return Flattened;
}

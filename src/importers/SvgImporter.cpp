// The SVG importer's XML reader: two passes over the checked bytes of a file,
// the first measuring the drawing, the second fitting it to the face and
// making its carvings in the group "svg_group".
#include "importers/SvgImporter.h"

#include "importers/SvgClip.h"
#include "importers/SvgGeometryAttributes.h"
#include "importers/SvgImportProgress.h"
#include "importers/SvgInputGuard.h"
#include "importers/SvgLeftOut.h"
#include "importers/SvgLog.h"
#include "importers/SvgTree.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"

#include <QHash>
#include <QScopeGuard>
#include <QImage>
#include <QSignalBlocker>
#include <QXmlStreamReader>

#include <algorithm>
#include <cfloat>
#include <cmath>

using TykMath::Point2d;
using TykMath::Rect2d;

Q_LOGGING_CATEGORY(lcSvg, "hb.svg", QtInfoMsg)

const QString SvgImporter::_pathCommands = QStringLiteral("MmLlHhVvCcSsQqTtAaZz");

namespace {

Rect2d emptyBounds()
{
    return Rect2d(Point2d(DBL_MAX, DBL_MAX), Point2d(-DBL_MAX, -DBL_MAX));
}

bool isEmpty(const Rect2d& r)
{
    return r.x1 > r.x2 || r.y1 > r.y2;
}

} // namespace

SvgImporter::SvgImporter(Board* board_, int face_, Undo* undo_)
    : board(board_), face(face_), undo(undo_), bounds(emptyBounds())
{
}

Point2d SvgImporter::_map(double x, double y) const
{
    const QPointF q = _ctm.map(QPointF(x, y));
    return Point2d((q.x() - origin.x) * scale + offset.x, (q.y() - origin.y) * scale + offset.y);
}

double SvgImporter::_length(double l) const
{
    return l * std::sqrt(std::abs(_ctm.determinant())) * scale;
}

bool SvgImporter::_similar() const
{
    const double a = _ctm.m11(), b = _ctm.m12(), c = _ctm.m21(), d = _ctm.m22();
    const double tol = 1e-9 * (std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d));
    return (std::abs(a - d) <= tol && std::abs(b + c) <= tol) || (std::abs(a + d) <= tol && std::abs(b - c) <= tol);
}

bool SvgImporter::_keepsAxesSquare() const
{
    const double a = _ctm.m11(), b = _ctm.m12(), c = _ctm.m21(), d = _ctm.m22();
    return std::abs(a * c + b * d) <= 1e-9 * (a * a + b * b + c * c + d * d);
}

void SvgImporter::_grow(const Point2d& p)
{
    bounds.x1 = std::min(bounds.x1, p.x);
    bounds.y1 = std::min(bounds.y1, p.y);
    bounds.x2 = std::max(bounds.x2, p.x);
    bounds.y2 = std::max(bounds.y2, p.y);
}

Carving* SvgImporter::_newCarving(const QString& name, const char* icon)
{
    // Every carving of a kind shares one image: loading the icon for each of
    // ten thousand carvings of a traced drawing would cost more than the read.
    static QHash<QString, QImage> icons;
    const QString key = QString::fromLatin1(icon);
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.insert(key, QImage(key));
    auto* c = new Carving(board, face, Carving::VectorOutline);
    c->setName(name);
    c->iconImage = *it;
    return c;
}

void SvgImporter::_place(Carving* carving, bool selectAndMark)
{
    if (selectAndMark) {
        // Not recorded: the carving is new, so undoing the import takes it
        // away whatever its selection, and redoing brings it back selected.
        // Recording would also search the whole import step for an earlier
        // selection of the carving, once per carving.
        carving->setSelected(true, false);
        carving->setDirty();
    }
    carving->moveTo(group, group->children.isEmpty() ? nullptr : group->children.last());
}

void SvgImporter::_removeCarving(Carving* carving)
{
    ++removed;
    // With a history the removal is recorded: the group's history holds the
    // carving's entry into the group, and undoing the import must find it
    // there to take it out again. Without one nobody else holds the carving,
    // so the board takes it over and frees it with its other discarded nodes.
    if (board->undoHistory()) {
        carving->remove(true);
    } else if (carving->remove(false)) {
        board->discardNode(carving);
    }
}

SvgImporter::Mark SvgImporter::_mark(Undo* history) const
{
    Mark m;
    m.history = history;
    if (history) {
        m.position = history->position;
        m.last = history->position > 0 ? history->events[history->position - 1] : nullptr;
    }
    return m;
}

void SvgImporter::_rollBack(const Mark& m) const
{
    Undo* h = m.history;
    if (!h)
        return;
    // Events may have left the front of the list when the history trimmed
    // old steps; the last event before the import still marks the place.
    int at = 0;
    if (m.last) {
        const qsizetype i = h->events.indexOf(m.last);
        if (i < 0 || i >= h->position)
            return;
        at = int(i) + 1;
    }
    if (at < h->position)
        h->undoTo(at, true);
}

bool SvgImporter::import(const QString& path, QString& error)
{
    bounds = emptyBounds();
    scale = 1.0;
    offset = Point2d();
    origin = Point2d();
    previewPass = true;
    group = nullptr;
    _replayed = 0;
    _replayRefused = false;
    _noDrawable = false;
    _told = -1;
    _canceled = false;
    removed = 0;
    notes.clear();
    qDebug("in SVG import: fileName is %s", qPrintable(path));

    QByteArray bytes;
    switch (SvgInputGuard::read(path, &bytes, &error)) {
    case SvgInputGuard::OpenFailed: error = QStringLiteral("File open failed :-("); return false;
    case SvgInputGuard::Refused: qDebug("%s", qPrintable(error)); return false;
    case SvgInputGuard::Accepted: break;
    }
    return _readAll(bytes, error);
}

bool SvgImporter::_readAll(const QByteArray& bytes, QString& error)
{
    {
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        qDebug("starting preview pass");
        if (!processFile(reader, error))
            return false;
    }

    previewPass = false;
    // What the final pass makes is recorded in the board's history (and the
    // constraints of rectangles in the importer's); a failure takes it all
    // back, so a failed import leaves the board and both histories as they were.
    Undo* boardHistory = board->undoHistory();
    const Mark boardMark = _mark(boardHistory);
    const Mark ownMark = _mark(undo != boardHistory ? undo : nullptr);
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    qDebug("starting final pass");
    // The board tells its listeners (the carving list) of no single shape of
    // the pass: one row per shape, made, moved into the group and selected one
    // by one, costs the square of the shapes. Its caller lists the group whole.
    const QSignalBlocker quiet(board);
    if (!processFile(reader, error)) {
        _rollBack(ownMark);
        _rollBack(boardMark);
        // Without a history nothing can take the group back: take it off the
        // board here. A history's undo already has.
        if (group && group->isListed() && group->remove(false))
            board->discardNode(group);
        group = nullptr;
        return false;
    }

    // Only copies in place go: every other shape the file draws is the
    // user's, however small or close to another.
    removeExactDuplicates();
    if (progress)
        progress->setValue(100);
    notes += _leftOut.lines();
    if (removed > 0)
        notes.append(removed == 1
                         ? QStringLiteral("1 shape that repeated another exactly in the same place was removed")
                         : QStringLiteral("%1 shapes that repeated others exactly in the same place were removed")
                               .arg(removed));
    _appendNotes(error);
    if (group)
        qDebug("SVG import: %d carvings after cleanup", int(group->children.size()));
    return true;
}

void SvgImporter::_appendNotes(QString& error) const
{
    if (notes.isEmpty())
        return;
    if (!error.isEmpty())
        error += u'\n';
    error += notes.join(u'\n');
}

bool SvgImporter::_addElement(const QString& name, const QXmlStreamAttributes& attributes, QString& error,
                              bool* known)
{
    *known = true;
    if (name == u"circle")
        return addCircle(attributes, error);
    if (name == u"rect")
        return addRect(attributes, error);
    if (name == u"ellipse")
        return addEllipse(attributes, error);
    if (name == u"line")
        return addLine(attributes, error);
    if (name == u"polygon")
        return addPolygon(attributes, error);
    if (name == u"polyline")
        return addPolyline(attributes, error);
    if (name == u"path")
        return addPath(attributes, error);
    *known = false;
    return false;
}

namespace {

bool isShape(QStringView name)
{
    return name == u"circle" || name == u"rect" || name == u"ellipse" || name == u"line" || name == u"polygon" ||
           name == u"polyline" || name == u"path";
}

// A clipped run as the "points" of a polyline or polygon, in full
// precision: the adders read it back as the file's own numbers.
QXmlStreamAttributes pointsAttribute(const Polygon::Ring& ring)
{
    QString points;
    points.reserve(qsizetype(ring.size()) * 40);
    for (const Polygon::Point& p : ring)
        points += QString::number(p.x, 'g', 17) + u',' + QString::number(p.y, 'g', 17) + u' ';
    QXmlStreamAttributes a;
    a.append(QStringLiteral("points"), points);
    return a;
}

} // namespace

bool SvgImporter::_progressAt(int percent, bool ask)
{
    if (!progress)
        return true;
    if (_canceled)
        return false;
    // 100 is told once the read is over, clean-up and all.
    if (percent != _told) {
        _told = percent;
        progress->setValue(std::min(percent, 99));
    }
    if (ask)
        _canceled = progress->wasCanceled();
    return !_canceled;
}

bool SvgImporter::_goOn()
{
    if (!progress)
        return true;
    // The preview pass only measures: a fifth of the bar; the final pass,
    // which makes the carvings, the rest up to the clean-up.
    ++_walked;
    const double share = _walkTotal > 0 ? double(_walked) / double(_walkTotal) : 1.0;
    const int percent = previewPass ? int(20 * share) : 20 + int(75 * share);
    return _progressAt(percent, (_walked & 63) == 0 || _walked == 1);
}

bool SvgImporter::_walk(const SvgTree& tree, int node, const QTransform& ctm, const QSizeF& viewport, int uses,
                        QString& error)
{
    const SvgTree::Node& n = tree.nodes[size_t(node)];
    if (uses == 0 && !_goOn())
        return false;
    if (n.isText() || SvgGeometryAttributes::notDisplayed(n.attributes))
        return true;
    // Elements of another program's own vocabulary (an editor's settings,
    // its metadata) draw nothing.
    if (!n.prefix.isEmpty() && n.prefix != u"svg")
        return true;
    if (uses > 0 && ++_replayed > MaxReplayedElements) {
        _replayRefused = true;
        return false;
    }
    const QString& name = n.name;
    qCDebug(lcSvg, "element name: %s", qPrintable(name));
    QTransform own;
    if (!SvgGeometryAttributes::transformList(n.attributes.value(QLatin1StringView("transform")), &own))
        _leftOut.element(SvgLeftOut::UnreadTransform);
    const QTransform here = own * ctm;

    // The element's clip path and mask cut it and all it holds; the region
    // is kept in the root's coordinates.
    const std::optional<Polygon::RingSet> outerClip = _clip;
    const auto restoreClip = qScopeGuard([&] { _clip = outerClip; });
    {
        Polygon::RingSet region;
        QString why;
        bool masked = false;
        const auto box = [&] {
            bool open = false;
            return isShape(name) ? SvgClip::bounds(SvgClip::outline(n, &open)) : QRectF();
        };
        switch (SvgClip::region(tree, n, box, &region, &why, &masked, &_leftOut.clipBounded)) {
        case SvgClip::Effect::None: break;
        case SvgClip::Effect::Unread:
            if (_leftOut.clipUnread.isEmpty())
                _leftOut.clipUnread = why;
            break;
        case SvgClip::Effect::Applied:
            region = SvgClip::map(region, here);
            _clip = _clip ? SvgClip::intersect(*_clip, false, region) : region;
            _leftOut.masked = _leftOut.masked || masked;
            break;
        }
    }

    if (isShape(name)) {
        if (_clip)
            return _addClipped(n, here, error);
        _ctm = here;
        bool known = true;
        // A basic shape fails only when its numbers give no finite position;
        // that stops the pass like unreadable path data.
        if (!_addElement(name, n.attributes, error, &known)) {
            _failedName = name;
            return false;
        }
        return true;
    }
    auto children = [&](const QTransform& t, const QSizeF& size) {
        for (int c : n.children)
            if (!_walk(tree, c, t, size, uses, error))
                return false;
        return true;
    };
    if (name == u"svg") {
        QSizeF size = viewport;
        QTransform v = SvgGeometryAttributes::viewport(n.attributes, node == tree.root, &size);
        // The fit to the face takes away the root viewport's scale and
        // position: what stays is the stretch of a view box mapped without
        // keeping its proportions, so the drawing keeps its own units.
        if (node == tree.root)
            v = v.m11() != 0 ? QTransform::fromScale(1, v.m22() / v.m11()) : QTransform();
        return children(v * here, size);
    }
    if (name == u"g" || name == u"a" || name == u"switch")
        return children(here, viewport);
    if (name == u"use")
        return _walkUse(tree, node, ctm, viewport, uses, error);
    if (SvgLeftOut::drawsNothing(name))
        return true;
    if (SvgLeftOut::isText(name))
        _leftOut.text = true;
    else
        _leftOut.element(name);
    return true;
}

bool SvgImporter::_addClipped(const SvgTree::Node& n, const QTransform& here, QString& error)
{
    bool open = false;
    const Polygon::RingSet outline = SvgClip::outline(n, &open);
    if (open) {
        // A line has no inside: what shows of it are the runs of its subpaths
        // inside the clip, each an open polyline in the root's coordinates.
        const Polygon::RingSet runs = SvgClip::intersectOpen(SvgClip::map(outline, here), *_clip);
        _ctm = QTransform();
        for (const Polygon::Ring& run : runs) {
            if (!addPolyline(pointsAttribute(run), error)) {
                _failedName = n.name;
                return false;
            }
        }
        return true;
    }
    // What shows of the shape, as outlines in the root's coordinates; a
    // shape the clip hides whole draws nothing.
    const Polygon::RingSet shown =
        SvgClip::intersect(SvgClip::map(outline, here), SvgClip::evenOdd(n.attributes), *_clip);
    _ctm = QTransform();
    for (const Polygon::Ring& ring : shown) {
        if (ring.size() < 3)
            continue;
        if (!addPolygon(pointsAttribute(ring), error)) {
            _failedName = n.name;
            return false;
        }
    }
    return true;
}

bool SvgImporter::_walkUse(const SvgTree& tree, int node, const QTransform& ctm, const QSizeF& viewport, int uses,
                           QString& error)
{
    namespace G = SvgGeometryAttributes;
    const QXmlStreamAttributes& a = tree.nodes[size_t(node)].attributes;
    const QStringView reference = SvgTree::href(a);
    qCDebug(lcSvg, "Using macro %s", qPrintable(reference.toString()));
    if (uses >= MaxUseDepth) {
        _replayRefused = true;
        return false;
    }
    const int target = tree.target(reference);
    if (target < 0) {
        _leftOut.element(SvgLeftOut::MissingUse);
        return true;
    }
    double x = 0, y = 0;
    G::length(a.value(QLatin1StringView("x")), viewport.width(), &x);
    G::length(a.value(QLatin1StringView("y")), viewport.height(), &y);
    QTransform own;
    if (!G::transformList(a.value(QLatin1StringView("transform")), &own))
        _leftOut.element(SvgLeftOut::UnreadTransform);
    // The use's position comes after its own transform.
    QTransform placed = QTransform::fromTranslate(x, y) * own * ctm;
    const SvgTree::Node& t = tree.nodes[size_t(target)];
    bool ok = true;
    if (t.name == u"symbol" && t.prefix.isEmpty()) {
        // A symbol is drawn only through a use, its view box mapped onto the
        // use's size.
        if (G::notDisplayed(t.attributes))
            return true;
        QRectF box;
        QSizeF size = viewport;
        if (G::viewBox(t.attributes, &box)) {
            double w = 0, h = 0;
            if (!G::length(a.value(QLatin1StringView("width")), viewport.width(), &w))
                w = viewport.width();
            if (!G::length(a.value(QLatin1StringView("height")), viewport.height(), &h))
                h = viewport.height();
            if (w > 0 && h > 0)
                placed = G::viewBoxToViewport(box, t.attributes.value(QLatin1StringView("preserveAspectRatio")), 0, 0,
                                              w, h) *
                         placed;
            size = box.size();
        }
        for (int c : t.children)
            if (!(ok = _walk(tree, c, placed, size, uses + 1, error)))
                break;
    } else {
        ok = _walk(tree, target, placed, viewport, uses + 1, error);
    }
    if (!ok && !_replayRefused)
        _failedName = QStringLiteral("use");
    return ok;
}

bool SvgImporter::processFile(QXmlStreamReader& reader, QString& error)
{
    SvgTree tree;
    QString xmlError;
    switch (tree.read(reader, false, &xmlError)) {
    case SvgTree::NotSvg:
        // Bytes that hold no start element at all (a picture, a text file)
        // are not an SVG file either, whatever the XML reader made of them.
        error = QStringLiteral("Not an SVG file");
        qDebug("%s", qPrintable(error));
        return false;
    case SvgTree::XmlError:
        error = xmlError;
        qDebug("Error: %s", qPrintable(error));
        return false;
    case SvgTree::Read: break;
    }

    if (!previewPass) {
        const double W = board->faceWidthUnits(face);
        const double H = board->faceHeightUnits(face);
        const double l = bounds.x1, t = bounds.y1, r = bounds.x2, b = bounds.y2;
        if (isEmpty(bounds)) {
            scale = 1.0;
            origin = Point2d();
        } else {
            scale = std::min(0.9 * W / (r - l), 0.9 * H / (b - t));
            origin = Point2d(l, t);
            // Points that all coincide give no finite scale; an extent that
            // overflows gives none either.
            if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(r - l) || !std::isfinite(b - t)) {
                error = QStringLiteral("SVG contains no drawable paths.");
                qDebug("Error: %s", qPrintable(error));
                return false;
            }
        }
        offset = Point2d(0.05 * W, 0.05 * H);
        if (dropAtPoint && !isEmpty(bounds)) {
            const double sw = scale * (r - l), sh = scale * (b - t);
            offset.x = std::max(std::min(W - sw, dropPoint.x - sw / 2), 0.0);
            offset.y = std::max(std::min(H - sh, dropPoint.y - sh / 2), 0.0);
        }
        group = new CarvingGroup(board, face, nullptr);
        group->setName(QStringLiteral("svg_group"));
        qDebug("bounds ltrb: (%f, %f, %f, %f)", l, t, r, b);
        qDebug("Scale Factor is %f, offset is (%f, %f", scale, offset.x, offset.y);
    }

    _leftOut.clear();
    _clip.reset();
    _failedName.clear();
    _walked = 0;
    _walkTotal = qint64(tree.nodes.size());
    const bool ok = _walk(tree, tree.root, QTransform(), QSizeF(), 0, error);
    _ctm = QTransform();
    if (_canceled) {
        error = QStringLiteral("Import canceled");
        qDebug("%s", qPrintable(error));
        return false;
    }
    if (_replayRefused) {
        error = QStringLiteral("SVG definitions repeat too often.");
        qDebug("Error: %s", qPrintable(error));
        return false;
    }
    if (!ok) {
        error = QStringLiteral("processing error for element: ") + _failedName;
        if (_failedName == u"path")
            error += QStringLiteral(" (subCommand: ") + (pathCommand.isNull() ? QString() : QString(pathCommand)) +
                     u')';
        qDebug("%s", qPrintable(error));
        return false;
    }
    qDebug("svg import finished ok");
    return true;
}

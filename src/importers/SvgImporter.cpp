// The SVG importer's XML reader: two passes over the checked bytes of a file,
// the first measuring the drawing, the second fitting it to the face and
// making its carvings in the group "svg_group".
#include "importers/SvgImporter.h"

#include "importers/SvgInputGuard.h"
#include "importers/SvgLog.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"

#include <QHash>
#include <QImage>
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
    return Point2d((x - origin.x) * scale + offset.x, (y - origin.y) * scale + offset.y);
}

void SvgImporter::_grow(const Point2d& p)
{
    bounds.x1 = std::min(bounds.x1, p.x);
    bounds.y1 = std::min(bounds.y1, p.y);
    bounds.x2 = std::max(bounds.x2, p.x);
    bounds.y2 = std::max(bounds.y2, p.y);
}

bool SvgImporter::_recordDefinition(const QString& name, const QXmlStreamAttributes& attributes)
{
    if (!inDefs || groupId.isEmpty())
        return false;
    macros[groupId].append(MacroElement{name, attributes});
    return true;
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

    removeDuplicates();
    removeSubsetPaths();
    removeBBoxDuplicates();
    removeTinyPaths();
    if (group)
        qDebug("SVG import: %d carvings after cleanup", int(group->children.size()));
    return true;
}

bool SvgImporter::_replay(const QString& reference, bool* unknown, QString* unknownName)
{
    qCDebug(lcSvg, "Using macro %s", qPrintable(reference));
    // A definition that uses itself would add to the list being replayed.
    if (inDefs && !groupId.isEmpty() && reference == groupId) {
        _replayRefused = true;
        return false;
    }
    // A copy: replaying inside another definition appends to `macros`, which
    // may move the list in memory.
    const QList<MacroElement> elements = macros[reference];
    for (const MacroElement& m : elements) {
        if (++_replayed > MaxReplayedElements) {
            _replayRefused = true;
            return false;
        }
        qCDebug(lcSvg, "adding %s", qPrintable(m.name));
        QString ignored;
        bool known = true;
        const bool ok = _addElement(m.name, m.attributes, ignored, &known);
        if (!known) {
            qDebug("unhandled case in macro replay");
            *unknown = true;
            *unknownName = m.name;
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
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

bool SvgImporter::processFile(QXmlStreamReader& reader, QString& error)
{
    bool rootSeen = false;
    bool notSvg = false;
    bool unknown = false;
    bool failed = false;
    QString lastName;

    if (!reader.readNextStartElement()) {
        notSvg = true;
    } else if (reader.name() != u"svg") {
        rootSeen = true;
        notSvg = true;
    } else {
        rootSeen = true;
    }

    if (!notSvg && !previewPass) {
        const double W = board->faceWidthUnits(face);
        const double H = board->faceHeightUnits(face);
        const double l = bounds.x1, t = bounds.y1, r = bounds.x2, b = bounds.y2;
        if (isEmpty(bounds)) {
            // Nothing was measured: what replays may still draw keeps its own
            // size, 5 % in from the face's corner.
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

    while (!notSvg && !reader.atEnd() && !failed && !unknown) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            lastName = name;
            qCDebug(lcSvg, "element name: %s", qPrintable(name));
            bool known = true;
            if (name == u"circle" || name == u"rect" || name == u"ellipse" || name == u"line" ||
                name == u"polygon" || name == u"polyline" || name == u"path") {
                // A basic shape fails only when its numbers give no finite
                // position; that stops the pass like unreadable path data.
                if (!_addElement(name, reader.attributes(), error, &known))
                    failed = true;
            } else if (name == u"defs") {
                inDefs = true;
                qCDebug(lcSvg, "entering defs");
            } else if (name == u"title" || name == u"text" || name == u"style" || name == u"desc" ||
                       name == u"metadata") {
                reader.skipCurrentElement();
            } else if (name == u"namedview" && reader.prefix() == u"sodipodi") {
                reader.skipCurrentElement();
            } else if (name == u"g") {
                groupId = reader.attributes().value(QLatin1StringView("id")).toString();
                qCDebug(lcSvg, "entering group %s", qPrintable(groupId));
            } else if (name == u"switch") {
                qCDebug(lcSvg, ":NOTE: processing switch unconditionally");
            } else if (name == u"foreignObject" || name == u"pgf") {
                qCDebug(lcSvg, ":NOTE: ignoring %s tag", qPrintable(name));
                reader.skipCurrentElement();
            } else if (name == u"use") {
                const QXmlStreamAttributes attributes = reader.attributes();
                QString reference = attributes.value(QLatin1StringView("href")).toString();
                if (reference.isEmpty())
                    reference = attributes.value(QLatin1StringView("xlink:href")).toString();
                if (reference.startsWith(u'#'))
                    reference.remove(0, 1);
                QString macroName;
                if (!_replay(reference, &unknown, &macroName)) {
                    if (unknown)
                        lastName = macroName;
                    else
                        failed = true;
                }
            } else {
                unknown = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.name();
            if (name == u"svg")
                break;
            if (name == u"defs") {
                qCDebug(lcSvg, "leaving defs");
                inDefs = false;
            } else if (name == u"g") {
                qCDebug(lcSvg, "leaving group %s", qPrintable(groupId));
                groupId.clear();
            }
        }
    }

    if (reader.hasError() && rootSeen) {
        error = reader.errorString();
        qDebug("Error: %s", qPrintable(error));
        return false;
    }
    if (notSvg) {
        // Bytes that hold no start element at all (a picture, a text file)
        // are not an SVG file either, whatever the XML reader made of them.
        error = QStringLiteral("Not an SVG file");
        qDebug("%s", qPrintable(error));
        return false;
    }
    if (unknown) {
        error = QStringLiteral("Unimplemented element: ") + lastName;
        qDebug("Error: %s", qPrintable(error));
        return false;
    }
    if (_replayRefused) {
        error = QStringLiteral("SVG definitions repeat too often.");
        qDebug("Error: %s", qPrintable(error));
        return false;
    }
    if (failed) {
        error = QStringLiteral("processing error for element: ") + lastName;
        if (lastName == u"path")
            error += QStringLiteral(" (subCommand: ") + (pathCommand.isNull() ? QString() : QString(pathCommand)) +
                     u')';
        qDebug("%s", qPrintable(error));
        return false;
    }
    qDebug("svg import finished ok");
    return true;
}

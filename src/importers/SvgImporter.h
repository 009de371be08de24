// Brings the geometry of an SVG drawing onto one face of a board as editable
// vector carvings, gathered in one new carving group named "svg_group". One
// importer serves one read: construct it for the board, face and history of
// the open board view, optionally set a drop point, call import, read group.
#pragma once

#include "importers/MacroElement.h"
#include "importers/ResolvedRun.h"

#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

class Board;
class Path;
class Carving;
class CarvingGroup;
class QXmlStreamReader;
class Undo;
class UndoEvent;
struct SvgShapeImage;

class SvgImporter {
public:
    // Two outline points closer than this (board units) close a path or a
    // polygon.
    static constexpr double MIN_VERTEX_DIST = 0.001;
    // The path command letters.
    static const QString _pathCommands;
    // Replays of recorded definitions (in both passes together) beyond which
    // a drawing is refused: definitions that use each other can multiply a
    // few bytes into millions of shapes.
    static constexpr qint64 MaxReplayedElements = 1000000;

    SvgImporter(Board* board, int face, Undo* undo);

    // Reads the file through the XML reader and runs the clean-up passes.
    // True on success, also when the drawing holds no shape; false with a
    // message in `error`, and then the board and its history are as they were.
    bool import(const QString& path, QString& error);
    // One pass over the elements of the document.
    bool processFile(QXmlStreamReader& reader, QString& error);

    // The element adders; each records the element instead while a definition
    // group is read, measures it in the preview pass and makes its carving in
    // the final pass. False only when the element's numbers do not give finite
    // board positions (and, for a path, when its data cannot be read).
    bool addCircle(QXmlStreamAttributes attributes, QString& error);
    bool addRect(QXmlStreamAttributes attributes, QString& error);
    bool addEllipse(QXmlStreamAttributes attributes, QString& error);
    bool addLine(QXmlStreamAttributes attributes, QString& error);
    bool addPolygon(QXmlStreamAttributes attributes, QString& error);
    bool addPolyline(QXmlStreamAttributes attributes, QString& error);
    bool addPath(QXmlStreamAttributes attributes, QString& error);
    // The mapped coordinates of a points attribute, x and y alternating. A
    // number left after the last whole pair is dropped (`partial` set); a
    // number without a finite value clears `ok`.
    QList<double> pointValues(const QString& points, bool* partial = nullptr, bool* ok = nullptr);

    // The centre parameterisation of an SVG endpoint arc (phi in radians).
    static void calcEllipticArc(double x1, double y1, double x2, double y2, double rx, double ry, double phi,
                                int largeArc, int sweep, double& centreX, double& centreY, double& theta1,
                                double& dtheta);

    // Clean-up: coincident neighbouring outline points of one carving, then
    // the passes over the children of `group`.
    void fixDuplicates(Carving* carving);
    void removeDuplicates();
    void removeSubsetPaths();
    void removeBBoxDuplicates();
    void removeTinyPaths();
    // A diagnostic report of every carving of the group and its crossings.
    void logSelfIntersections();

    // The fill-resolving reader: the drawing as Qt's SVG renderer paints it,
    // its filled shapes resolved into the outlines of the ink that shows
    // (thin ribbons optionally collapsed to centre lines), or else every
    // path as it is. True on success, also when nothing was made; false with
    // "NanoSVG failed to parse the file." or "SVG contains no drawable
    // paths." in `error`, and then nothing was made.
    bool importNano(const QString& path, QString& error);
    // With a drop point: centres the drawing on it, pushed back inside a face
    // of the given size (board units).
    void applyDropCenterOffset(double faceWidth, double faceHeight);
    // False when no shape counts as ink or no contour results.
    bool addNanoComposited(const SvgShapeImage& image);
    // One recorded subpath (x, y pairs of cubic runs) as one carving.
    void addNanoPath(const double* points, int count, bool closed);
    void addResolvedContour(const Path* contour);
    // The laid-down runs as a plain SVG of black strokes, written through a
    // temporary file; false when there is nothing to write or it cannot be.
    bool writeResolvedSvg(const QString& path) const;

    // The steps that turn one resolved contour into carvings.
    bool collapseRibbon(const QList<TykMath::Point2d>& ring, QList<TykMath::Point2d>& line) const;
    QList<TykMath::Point2d> decimateRun(QList<TykMath::Point2d> run) const;
    void layDown(QList<TykMath::Point2d> run);

    Board* board;
    int face;
    Undo* undo;
    CarvingGroup* group = nullptr;
    double scale = 1.0;
    TykMath::Point2d offset;
    TykMath::Point2d origin;
    TykMath::Rect2d bounds;
    bool dropAtPoint = false;
    TykMath::Point2d dropPoint;
    bool resolveFills = false;
    bool centreLines = false;
    bool previewPass = true;
    QMap<QString, QList<MacroElement>> macros;
    QString groupId;
    bool inDefs = false;
    TykMath::Point2d currentPoint;
    TykMath::Point2d subpathStart;
    QChar pathCommand;
    QList<ResolvedRun> resolvedRuns;

private:
    // The history marks taken before the final pass, to take back what a
    // failed pass made.
    struct Mark {
        Undo* history = nullptr;
        UndoEvent* last = nullptr;
        int position = 0;
    };
    Mark _mark(Undo* history) const;
    void _rollBack(const Mark& mark) const;
    bool _readAll(const QByteArray& bytes, QString& error);

    TykMath::Point2d _map(double x, double y) const;
    double _length(double l) const { return l * scale; }
    void _grow(const TykMath::Point2d& p);
    // Records the element under the definition group being read; true when
    // it did.
    bool _recordDefinition(const QString& name, const QXmlStreamAttributes& attributes);
    // The carving of an element in the final pass: type 2 on the importer's
    // board and face, named, with the drawing tool's icon.
    Carving* _newCarving(const QString& name, const char* icon);
    // Selects, marks dirty and moves to the end of the group.
    void _place(Carving* carving, bool selectAndMark);
    // Takes a carving of the group off the board (see the clean-up passes).
    void _removeCarving(Carving* carving);
    bool _replay(const QString& reference, bool* unknown, QString* unknownName);
    bool _addElement(const QString& name, const QXmlStreamAttributes& attributes, QString& error, bool* known);
    bool _addPolyElement(const QXmlStreamAttributes& attributes, QString& error, bool polygon);
    bool _addArcShape(const QXmlStreamAttributes& attributes, bool circle);

    // Set when a replay went past the budget or reached the group it is
    // being recorded into.
    bool _replayRefused = false;
    qint64 _replayed = 0;
    // Set when the drawing's extent gives no finite scale.
    bool _noDrawable = false;
};

// Brings the geometry of an SVG drawing onto one face of a board as editable
// vector carvings, gathered in one new carving group named "svg_group". One
// importer serves one read: construct it for the board, face and history of
// the open board view, optionally set a drop point, call import, read group.
#pragma once

#include "importers/ResolvedRun.h"
#include "importers/SvgLeftOut.h"
#include "importers/SvgTree.h"

#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"
#include "paths/Polygon.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QPair>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QXmlStreamAttributes>

#include <optional>

class Board;
class Path;
class SvgImportProgress;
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
    // Elements drawn through `use` (in both passes together) beyond which a
    // drawing is refused: definitions that use each other can multiply a few
    // bytes into millions of shapes.
    static constexpr qint64 MaxReplayedElements = 1000000;
    // `use` elements inside one another beyond which a drawing is refused.
    static constexpr int MaxUseDepth = 64;

    SvgImporter(Board* board, int face, Undo* undo);

    // Reads the file through the XML reader and removes shapes that repeat
    // others exactly. True on success, also when the drawing holds no shape,
    // with what was left out or removed told in `error` (empty when nothing
    // was); false with a message in `error`, and then the board and its
    // history are as they were.
    bool import(const QString& path, QString& error);
    // One pass over the elements of the document, with every transform and
    // viewport applied.
    bool processFile(QXmlStreamReader& reader, QString& error);

    // The element adders, in the coordinates of the element being read (its
    // transform and its ancestors' applied through `_ctm`); each measures
    // its shape in the preview pass and makes its carving in the final pass.
    // False only when the element's numbers do not give finite board
    // positions (and, for a path, when its data cannot be read).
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
    // the passes over the children of `group`; `removed` counts the carvings
    // the passes took away in this read.
    void fixDuplicates(Carving* carving);
    // Carvings that repeat an earlier one exactly (the same points, forms and
    // handles, to the repair tolerance), and carvings with no point at all.
    void removeExactDuplicates();
    void removeDuplicates();
    void removeSubsetPaths();
    void removeBBoxDuplicates();
    void removeTinyPaths();
    // A diagnostic report of every carving of the group and its crossings.
    void logSelfIntersections();

    // The fill-resolving reader: the drawing as Qt's SVG renderer paints it,
    // its filled shapes resolved into the outlines of the ink that shows
    // (thin ribbons optionally collapsed to centre lines), or else every
    // path as it is. True on success, also when nothing was made, with what
    // was left out or removed told in `error`; false with "NanoSVG failed to
    // parse the file.", "SVG definitions repeat too often.", "SVG contains
    // no drawable paths." or, when the user cancelled, "Import canceled" in
    // `error`, and then the board and its history are as they were.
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
    // Set by the caller: told how far either reader has come, and asked
    // whether the user cancelled (then the import fails with "Import
    // canceled" and leaves the board as it was). Not owned; may be null.
    SvgImportProgress* progress = nullptr;
    int removed = 0;
    // What the read left out or changed, in the user's words.
    QStringList notes;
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

    // A point of the element being read on the board: its transforms, then
    // the fit (the identity in the preview pass).
    TykMath::Point2d _map(double x, double y) const;
    TykMath::Point2d _map(const TykMath::Point2d& p) const { return _map(p.x, p.y); }
    // How much the element's transforms and the fit stretch a length: the
    // factor of a similarity, else the square root of the area factor.
    double _length(double l) const;
    // True when the element's transforms keep angles and proportions.
    bool _similar() const;
    // True when they keep right angles between the drawing's axes.
    bool _keepsAxesSquare() const;
    void _grow(const TykMath::Point2d& p);
    // The carving of an element in the final pass: type 2 on the importer's
    // board and face, named, with the drawing tool's icon.
    Carving* _newCarving(const QString& name, const char* icon);
    // Selects, marks dirty and moves to the end of the group.
    void _place(Carving* carving, bool selectAndMark);
    // Takes a carving of the group off the board (see the clean-up passes).
    void _removeCarving(Carving* carving);
    // The element and what it holds, with the parent's transform `ctm` and
    // viewport size; false stops the pass.
    bool _walk(const SvgTree& tree, int node, const QTransform& ctm, const QSizeF& viewport, int uses,
               QString& error);
    bool _walkUse(const SvgTree& tree, int node, const QTransform& ctm, const QSizeF& viewport, int uses,
                  QString& error);
    // Appends `notes` to the read's text, one a line.
    void _appendNotes(QString& error) const;
    // A basic shape under a clip path: the parts of it that show, each as a
    // polygon (a line or an open path whole).
    bool _addClipped(const SvgTree::Node& n, const QTransform& here, QString& error);
    bool _addElement(const QString& name, const QXmlStreamAttributes& attributes, QString& error, bool* known);
    bool _addPolyElement(const QXmlStreamAttributes& attributes, QString& error, bool polygon);
    bool _addArcShape(const QXmlStreamAttributes& attributes, bool circle);
    // A closed outline of cubic segments in the element's coordinates: a
    // start point, then three points per segment.
    void _addCubicOutline(const QString& name, const char* icon, const QList<TykMath::Point2d>& points);

    // The transform of the element being read (to the root's coordinates).
    QTransform _ctm;
    // The region the clip paths and masks around the element being read let
    // through, in the root's coordinates; none when nothing clips it.
    std::optional<Polygon::RingSet> _clip;
    // Set when the uses went past the budget or nest too deeply.
    bool _replayRefused = false;
    qint64 _replayed = 0;
    // What the final pass left out.
    SvgLeftOut _leftOut;
    // The element that stopped the pass, for its message.
    QString _failedName;
    // Set when the drawing's extent gives no finite scale.
    bool _noDrawable = false;
    // The progress of the pass: elements walked of the tree's, the percent
    // last told, and whether the user cancelled.
    qint64 _walked = 0;
    qint64 _walkTotal = 0;
    int _told = -1;
    bool _canceled = false;
    // Tells the progress of the pass and answers false when the user has
    // cancelled.
    bool _goOn();
    // Tells `percent` done (below 100 until the read is over) and, when
    // `ask`, whether the user has cancelled; false once they have.
    bool _progressAt(int percent, bool ask);
    // After a cancel of the fill-resolving reader: takes back all it made
    // since the marks and says so in `error`.
    void _cancelNano(const Mark& boardMark, const Mark& ownMark, QString& error);
};

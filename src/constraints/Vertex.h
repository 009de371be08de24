// A vertex of a drawn figure: one outline point or auxiliary point of a carving
// and the description of the segment that starts at it (form, join, corner,
// Bezier handles, arc centre, sine or spiral values). It is itself a constraint
// point, so constraints hold it like any other point.
#pragma once

#include "constraints/ConsPoint.h"
#include "constraints/D.h"
#include "constraints/SolveType.h"

#include <QList>

class AngleCons;
class ConsValue;
class Constraint;
class Cut;
class Fio;
class Path;
class SnapShot;
class Undo;
class UndoEvent;
class VertexBoard;
class VertexCarving;

class Vertex : public ConsPoint {
public:
    enum Type {
        OutlinePoint = 1,      // a corner of the outline; sticky from construction
        MidPoint = 2,          // the middle of the line between its prev and next links
        RotationHandle = 3,    // turns a rectangular pattern or path carving
        DistancePoint = 4,     // placed at a distance along the outline, with a cut of its own
        ConstructionPoint = 5, // such as the centre of an ellipse figure
    };
    // The segment from this vertex to the next.
    enum Form { LineForm = 1, SineForm = 2, SpiralForm = 3, ArcForm = 5, BezierForm = 6, HiddenForm = 7 };
    // The join at the vertex: the default join, a join the smooth path
    // interprets, or the tangent join.
    enum Intersect { PlainJoin = 1, PathJoin = 2, TangentJoin = 3 };
    // 0 a plain corner; the corner tool stores its rounded styles here.
    using CornerStyle = int;
    // Which side of an extent stays in place when a dimension changes: 1
    // largest y, 2 smallest y, 3 largest x, 4 smallest x; 0 and 5 keep nothing.
    enum MoveWhich { KeepNothing = 0, KeepMaxY = 1, KeepMinY = 2, KeepMaxX = 3, KeepMinX = 4, KeepNone = 5 };
    // Bits of the flag word; the others are stored and otherwise untouched.
    static constexpr int ArcReversed = 2;
    // The quarter-circle Bezier factor.
    static constexpr double Kappa = 0.5522847498307935;

    class CenterPt;

    Vertex(VertexCarving* carving, Type type);
    Vertex(VertexCarving* carving, Type type, double x, double y);
    // A point at a distance along the carving's outline (whole board units).
    Vertex(VertexCarving* carving, Type type, int distance);
    // The image of source in a mirrored carving, tied to it through the face's
    // fixed centre-line points (or by the given offsets).
    Vertex(VertexCarving* carving, Vertex* source, int mirror, ConsValue* xOffset, ConsValue* yOffset);
    ~Vertex() override;

    void init(VertexCarving* carving, Type type, double x, double y);

    // Undo of the vertex's own events 400 to 415; other codes go to ConsVar.
    bool undo(UndoEvent* event, bool redo) override;
    // Frees a vertex whose discarding insertion or removal can no longer change.
    void finalize(UndoEvent* event, bool undone) override;
    // Marks the carving dirty and the board modified, and keeps ellipse figures
    // elliptic.
    void changed() const override;

    // The position; a rotation handle or distance point of a dirty carving
    // brings the carving up to date first. The stored coordinates themselves
    // are ConsPoint::x and ConsPoint::y.
    double x() const;
    double y() const;
    // The first vertex of a type along the next (prev) links, null at the end.
    Vertex* next(Type type) const;
    Vertex* prev(Type type) const;
    bool isFirst() const;
    bool isLast() const;
    // An outline point at an open end that is not connected to another figure.
    bool isEndpoint() const;
    bool isConstrainable() const;
    bool isArcReversed() const { return (flags & ArcReversed) != 0; }
    VertexBoard* board() const;
    // The board's undo history (the history of the figure edit under way, when
    // there is one), or null.
    Undo* history() const;
    // The index in the carving's list, -1 when not listed.
    int index() const;
    // The vertex at the same index of the top master carving (this vertex for
    // a master), or null when there is none.
    Vertex* masterVertex() const;

    static void suppressCenterConstraints(bool on);
    static bool centerConstraintsSuppressed();

    // Arc centre upkeep.
    bool chkCenter(bool undo);
    bool clrCenter(bool undo);
    // True when the centre position is not (0, 0) or the centre is fixed.
    bool hasCenter() const;

    // Arc segments. center() answers the position and, in its flag, whether
    // the centre is set ((0, 0, false) otherwise).
    D<double> center() const;
    double radius() const;
    bool radiusFixed() const;
    bool setRadius(double r, bool fixed);
    bool setCenter(double x, double y, bool undoable, SnapShot* snapshot, bool fixHandles = true);
    // Without undoable, nothing is recorded (an arc settled while a path is
    // built, possibly on the render thread).
    bool reverseArc(bool reversed, bool undoable = true);
    bool arcMidpoint(double* x, double* y) const;

    // The vertex record.
    bool save(Fio* fio) const;
    static Vertex* load(Fio* fio, VertexCarving* carving);

    // Bezier handles, in absolute board positions.
    bool getNextBezierControlPoint(double& x, double& y) const;
    bool getPrevBezierControlPoint(double& x, double& y) const;
    void setNextBezierControlPoint(double x, double y, SnapShot* snapshot);
    void setPrevBezierControlPoint(double x, double y, SnapShot* snapshot);
    void updateTangentBezPoint(bool outBez, bool inBez);
    bool fixBezierTangent();
    static void fixHiddenControlPts(Vertex* v, Vertex* w);
    static void fixBezierControlPts(Vertex* v);
    void fixControlPts();
    bool flipBezControlPoints(bool horizontal);
    bool reflectBezControlPoints(double ux, double uy);

    // Arc centre construction.
    bool fixArc();
    int getCenterForTangentArc(int ex, int ey, double* xc, double* yc, bool useNext);
    void getCenterForFreeArc(int ex, int ey, int limitX, int limitY, double* xc, double* yc);

    // Fields after the point part.
    VertexCarving* carving = nullptr;
    Type vertexType = OutlinePoint;
    int flags = 0;
    // Scratch positions of a multi-vertex offset.
    double anchorX = 0.0;
    double anchorY = 0.0;
    bool inList = false;
    bool allowX = true;
    bool allowY = true;
    bool keepAspect = false;
    // Owned; each holds its handle as an offset from the vertex.
    ConsPoint* prevHandle = nullptr;
    ConsPoint* nextHandle = nullptr;
    // Along the outline, in whole board units (distance points).
    int distance = 0;
    // The own cut of a distance point; a mirrored vertex shares its source's.
    Cut* cut = nullptr;
    Form form = LineForm;
    Intersect join = PlainJoin;
    CornerStyle cornerStyle = 0;
    // The neighbours along the outline; for a midpoint, the ends of its segment.
    Vertex* prevLink = nullptr;
    Vertex* nextLink = nullptr;
    // The midpoint of the segment that starts here (the reference point of a
    // sine or spiral segment).
    Vertex* midpoint = nullptr;
    // The raster path of this vertex's outline piece; the carving frees it.
    Path* cachedPath = nullptr;
    // Sine amplitude (spiral pitch) and sine wavelength.
    ConsValue* amplitudeVar = nullptr;
    ConsValue* wavelengthVar = nullptr;
    // Owned; made on demand for horizontal and vertical measurements.
    ConsPoint* horizBasePt = nullptr;
    ConsPoint* vertBasePt = nullptr;
    bool staleHorizBasePt = false;
    // The arc centre of an arc segment, owned.
    CenterPt* centerPt = nullptr;
    bool autoHandles = true;

private:
    void ellipseUpkeep() const;
    void refreshCarving() const;
    // Puts the vertex into (takes it out of) its carving's list without undo;
    // used by undo and redo of list events.
    bool listInsert(int index);
    bool listRemove();
    void swapHandlesInFamily();

public:
    // ---- Editing: list place, segment form and join, motion flags ----
    bool insert(int index, bool undo, bool update, bool discard);
    bool remove(bool undo, bool update, bool discard);
    bool reinsert(int index, bool undo, bool update);
    void swapMidpoint(bool undo);
    void swapControlPoints(bool undo);
    bool hasMidpoint() const;
    void setMidpoint(bool replace);
    void updateMidpoints(bool replace);
    bool canForm() const;
    bool canIntersect() const;
    bool canIntersect(Intersect kind) const;
    bool _setForm(Form newForm, bool validate);
    bool _setIntersect(Intersect kind, bool validate);
    void removeConstraints(bool undo);
    bool reparent(VertexCarving* newCarving);
    void setCornerStyle(CornerStyle style);
    void allowMotion(bool x, bool y, bool keepAspect);
    void allowMotion(bool x, bool y, bool keepAspect, Undo* undo);
    void findPeers(Vertex** prev, Vertex** next) const;
    static double delta(Vertex* a, Vertex* b);

    // ---- Sine and spiral segments ----
    double amplitude() const;
    double wavelength() const;
    bool setCurveParms(double a, double w);
    bool setCurveParms(double a, double w, MoveWhich which);
    bool setAmplitude(double a, MoveWhich which);
    bool setWavelength(double w, MoveWhich which);
    double pos2Theta(double x, double y) const;
    void theta2Pos(double theta, double* x, double* y) const;
    double endAngle(const Vertex* v, double* fullWidth) const;

    // ---- Connections between figures, and copies ----
    Constraint* connection() const;
    Vertex* isConnected() const;
    bool disconnect();
    Vertex* connect(Vertex* other);
    bool sendTo(VertexCarving* target, Vertex* after, bool forward);
    bool copyInfo(Vertex* source, bool reverse);
    bool copyCons(Vertex* source);
    bool carvOffset(int* offset);
    Path* path();

    // ---- Dragging ----
    using ConsPoint::move;
    bool move(double x, double y, SnapShot* snapshot);
    bool move2(double x, double y, SnapShot* snapshot);
    bool setOffset(int distance);
    static D<double> offset(const QList<Vertex*>& vertices, D<double> delta, bool flag, bool keepFree);
    // The refusals offset() logs are counted per process: a fresh start of
    // the count, as at the process's start.
    static void resetOffsetReports();
    static void dimensions(const QList<Vertex*>& vertices, double* minX, double* minY, double* width,
                           double* height);
    bool getExtent(double* x, double* y) const;

    // ---- Angles and measurements ----
    ConsPoint* getHorizBasePt();
    ConsPoint* getVertBasePt();
    void checkHorizBasePt();
    AngleCons* angleConstraint(bool* vertical) const;
    bool hasAngle() const;
    double angle() const;
    bool setAngle(double degrees);
    bool setAngle(Vertex* other, bool flip);
    bool copyAngle(Vertex* source, bool flip);
    bool clrAngle();
    double innerAngle(const Vertex* p, const Vertex* n, double* outP, double* outN) const;
    void calcOffset(double d, double* x, double* y, bool corner) const;
    bool isHorizontal() const;
    bool isVertical() const;
};

// The first angle constraint among p's constraints whose measuring vertex is b
// and whose other arm ends at e; null when there is none.
AngleCons* findAngleCons(ConsPoint* p, Vertex* b, Vertex* e);

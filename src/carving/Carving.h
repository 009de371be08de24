// A carving: one piece of work on a board face, the leaf of the face tree. It
// has a type, an outline of constraint vertices, usually a relief pattern, a
// default cut, and the options the ribbon and dialogs change. Copies form a
// mirror family whose root owns the geometry.
#pragma once

#include "carving/CarvingBoard.h"
#include "carving/CarvingNode.h"

#include "constraints/VertexCarving.h"
#include "core/Base32.h"
#include "core/Dim.h"
#include "core/TykPtr.h"
#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "patterns/SurfaceCarving.h"

#include <QList>
#include <QPointF>
#include <QSet>

#include <memory>
#include <vector>

class Bit;
class CarvingPocketData;
class CarvingVectorGroup;
class CarvingWalkAhead;
class Cut;
class Envelope;
class ConsValue;
class Path;
class PathIterator;
class PathSpline;
class PatternTrajectory;
class SmPath;
class SplineData;
class Undo;

namespace TykMath {
struct Transform3d;
}

// One curve of a smooth outline as the outline builder reads it: its kind,
// its ends, its arc centre or Bezier control points, and its tangent
// directions at both ends (any length; zero means "not known").
struct OutlineCurve {
    enum Kind { Line, Arc, FullCircle, Bezier, Fitted };
    Kind kind = Line;
    QPointF start;
    QPointF end;
    QPointF centre;
    QPointF control1;
    QPointF control2;
    QList<QPointF> editPoints;
    QPointF startTangent;
    QPointF endTangent;

    static OutlineCurve line(QPointF a, QPointF b);
    static OutlineCurve bezier(QPointF a, QPointF c1, QPointF c2, QPointF b);
    // An arc from a to b about c; the tangents give its direction of travel.
    static OutlineCurve arc(QPointF a, QPointF b, QPointF c, QPointF startTangent, QPointF endTangent);
};

class Carving : public CarvingNode, public VertexCarving {
public:
    enum Type {
        PatternCarving = 1,
        VectorOutline = 2,
        OvalOutline = 3,
        EdgeRout = 4,
        Drill = 5,
        PathCarving = 6,
        Keyhole = 7,
        Union = 8,
    };
    // The relation of a family member to its mirror source. 1 to 3 compose as
    // a group with 5 as the identity.
    enum Mirror {
        NotCopy = 0,
        MirrorX = 1,
        MirrorY = 2,
        MirrorXY = 3,
        PlainCopy = 4,
        LinkedCopy = 5,
        DetachedCopy = 7,
        LineMirror = 8,
    };
    enum TabProfile { TabNone = 1, TabWedge = 2, TabRound = 3, TabFlat = 4 };
    // Undo codes of the carving's own events.
    enum Event {
        AngleEvent = 350,
        CopyAddedEvent = 355,
        CopyRemovedEvent = 356,
        AutoCloseEvent = 357,
        AspectRatioEvent = 360,
        OptLevelEvent = 362,
        PathSplineEvent = 365,
        TabProfileEvent = 371,
        TabHeightEvent = 372,
        TabWidthEvent = 373,
        TabDepthEvent = 375,
    };

    // One arc of a four-centre oval: where it starts, its centre, and a
    // point it passes through; it ends where the next arc starts.
    struct ArcOvalArc {
        double start[2];
        double centre[2];
        double through[2];
    };

    // The eleven values of an array of copies, kept as the array dialog gave
    // them so that editing the array reopens the dialog where the user left it:
    // copies across and down with their spacing (board units), the indent of
    // every other row (alternating when vIndentAlt), the two reversals, and the
    // circular copies with their circle's diameter and indent. Not stored in
    // the carving record.
    struct ArrayParams {
        int hCopies = 0;
        int vCopies = 0;
        double hSpacing = 0;
        double vSpacing = 0;
        double vIndent = 0;
        bool vIndentAlt = false;
        bool hReverse = false;
        bool vReverse = false;
        int cCopies = 0;
        double cDiameter = 0;
        double cIndent = 0;
        bool operator==(const ArrayParams&) const = default;
    };

    // A new carving of the type, at the top of the face root list when it has
    // a board.
    Carving(CarvingBoard* board, int face, Type type);
    // A path carving ("Path") fitted to a raster path and placed in a box.
    Carving(CarvingBoard* board, int face, const Path* path, double x, double y, double w, double h);
    // A vector outline ("Path") built from the curves of a smooth path; it
    // keeps a copy of the path as its own.
    Carving(CarvingBoard* board, int face, const SmPath* path);
    // The same from curves already described.
    Carving(CarvingBoard* board, int face, const QList<OutlineCurve>& curves, bool loop);
    // A member of the source's mirror family (null board: the source's; face
    // -1: the source's).
    Carving(Carving* source, int mirrorType, D<double> offset, CarvingBoard* board, int face);
    ~Carving() override;

    // Resets the scalar fields to their defaults; frees and allocates nothing.
    void init(Type type);

    // ---- Node ----
    bool undo(UndoEvent* event, bool redo) override;
    void finalize(UndoEvent* event, bool undone) override;
    // Numbers the drawing tools' default names ("Line" becomes "Line1").
    void setName(const QString& name) override;
    QImage icon() override;
    // The icon shown for the copy: the action icons follow the copy's settings.
    QImage icon(Carving* copy);
    bool canPlaceTabs() const override;
    // Worked with a laser tool: the current cut's bit decides, or the board's
    // pattern bit when the cut has none; false without a board.
    bool usesLaserBit() const;
    // Whether the carving removes material to a depth of its own (reliefs,
    // drills with a depth, bit-worked outlines and the like).
    bool hasCutDepth() const;

    // 0 none, 1 raster, 2 etch, 3 cut.
    int laserOp() const;
    bool canCut();
    bool canEnvelope() const;
    bool canPatternTrajectory() const;
    bool canDecorate() const;
    CarvingVectorGroup* enclosingVectorGroup() const;
    void removeConstraints(bool recordUndo);

    // ---- Record (CarvingRecord.cpp) ----
    static constexpr unsigned short RecordMagic = 25469;
    static constexpr unsigned short RecordVersion = 11;
    using CarvingNode::save;
    bool save(Fio* fio, const QList<CarvingNode*>* filter) const override;
    // Null without touching the stream when the magic is not a carving's;
    // otherwise reads the rest of the record (null on failure, the partly
    // read carving and the nodes read inside it destroyed).
    static Carving* load(Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board, int face);
    // The reader's depth check: a record read alone is checked as it is
    // read, with catalogue message 6 ("Maximum Depth Exceeded") at most once
    // per stream. A board reader sets DepthCheckedLater on the stream while
    // it reads its carvings and checks them itself once its resolution and
    // bits are known; a caller that sets it before the board is read checks
    // the board when it is ready (after scaling a template, say).
    static constexpr unsigned char DepthNoticeShown = 0x01;
    static constexpr unsigned char DepthCheckedLater = 0x02;
    // Whether a cut of the carving (its current cut, and the cuts of its
    // points along the outline) is deeper than the machine and its bit allow.
    bool exceedsMaxDepth() const;
    // Shows message 6 unless the stream has shown it.
    static void noticeTooDeep(Fio* fio);
    // After a face was read: turns the crop source positions the records
    // carried (numbered over every node of the face, depth first, groups
    // counted) into crop sources.
    static void resolveCropSources(const QList<CarvingNode*>& faceRoots);

    // ---- Mirror family ----
    static int composeMirror(int a, int b);
    bool isMirror() const;
    // A copy that reflects its mirror source (mirror types 1 to 3).
    bool isReflectionCopy() const { return _master && _mirrorType >= MirrorX && _mirrorType <= MirrorXY; }
    // Appends a copy; event 355 when asked.
    void addChild(Carving* copy, bool recordUndo);
    void addDerivedDependent(Carving* dependent);
    void removeDerivedDependent(Carving* dependent);
    void forgetDerivedSource(Carving* source);
    bool hasDerivedUnion() const;
    Carving* getDerivedUnion() const;
    bool shadowedByUnion() const;
    static Carving* of(const Sibling& sibling) { return static_cast<Carving*>(sibling.carving); }
    // Makes this plain copy the mirror of source across the line p-q (type 8), each vertex
    // held by a line-mirror constraint; false without a source or line points.
    bool setupLineMirror(Carving* source, ConsPoint* p, ConsPoint* q);
    // Rebuilds a linked copy's vertices from its source (a type-5 copy at the offset its
    // first vertex's ties hold, (0, 0) when they are gone).
    void refreshMirror();
    // Snaps the proposed position of a dragged outline end onto the mirror axis when it
    // would cross it or comes within 1/8 inch of it; true when it snapped.
    bool clampToMirrorAxis(Vertex* v, double& x, double& y) const;
    // A new union carving (type 8) of a and b on a's board and face.
    static Carving* createUnion(Carving* a, Carving* b);
    // Puts open ends near the axis onto it and makes the derived union of the outline and
    // its first reflection when none is live.
    void manageMirrorUnion(bool update);

    // ---- VertexCarving ----
    CarvingBoard* board() const override { return _board; }
    int face() const override { return _face; }
    int carvingType() const override { return _carvingType; }
    QList<Vertex*>& vertices() override { return _vertices; }
    const QList<Vertex*>& vertices() const { return _vertices; }
    bool hFlip() const override { return hFlipped; }
    bool vFlip() const override { return vFlipped; }
    int tabProfile() const override { return _tabProfile; }
    int mirrorType() const override { return _mirrorType; }
    VertexCarving* masterCarving() const override { return _master; }
    // The mirror source (not the family's root, which master() gives).
    Carving* mirrorSource() const { return _master; }
    bool isDirty() const override { return dirty; }
    bool isUpdating() const override { return updating; }
    bool aspectDrag() const override { return aspectDragOn; }
    void setAspectDrag(bool on) override { aspectDragOn = on; }
    Sibling master() const override;
    QList<Sibling> siblings() const override;
    D<double> mapToSibling(const Sibling& sibling, double x, double y) const override;
    bool isMirrorOf(const VertexCarving* other) const override;
    bool isSiblingOf(const VertexCarving* other) const override;
    Vertex* first(Vertex::Type type) const override;
    Vertex* last(Vertex::Type type) const override;
    // Ahead of `before` (a midpoint stands for the vertex that ends its
    // segment; null: at the end). On a vector outline a compound edit with
    // its midpoints, rolled back when refused; a copy hands it to its master.
    Vertex* addVertex(double x, double y, Vertex::Type type, Vertex::Form form, Vertex::Intersect join,
                      Vertex* before) override;
    void addMidpoint(Vertex* a, Vertex* b) override;
    bool rmVertex(Vertex* vertex) override;
    bool delVertex(Vertex* vertex) override;
    bool mvVertex(Vertex* vertex, VertexCarving* target, Vertex* anchor) override;
    void updateVertices(bool undo) override;
    // Only the neighbours of the vertex are linked anew: an edit of one
    // vertex of a long path does not walk the whole list.
    void relinkAround(Vertex* vertex, bool inserted, bool undo) override;
    void updateCarving(int flags) override;
    void setDirty() override;
    bool setAutoClose(bool close) override;
    bool remove(bool recordUndo) override;
    void dimensions(double* x, double* y, double* width, double* height) override;
    // The stored ratio; when none is stored, width / height of the extent (1
    // when either is 0), stored with event 360.
    double aspectRatio() override;
    bool setAspectRatio(double ratio) override;
    bool setDimension(bool width, double value, Vertex* vertex, Vertex::MoveWhich which) override;
    D<double> offset(double dx, double dy, bool withConstraints) override;
    bool setAngle(int degrees) override;
    bool recenter() override;
    void calcBezier() override;
    bool distanceAtPoint(double x, double y, int* distance) override;
    bool pointAtDistance(int distance, double* x, double* y, Vertex** before, Vertex** after,
                         Vertex::Type type) override;
    bool closest(double x, double y, int* distance) override;
    // A shared copy of the raster outline, brought up to date first.
    PathList paths() override;
    // Draws the outline by type into the path, cleared and set to the scale;
    // offset widens round figures and shifts segment outlines; with piece,
    // only the segment that starts there.
    void genPath(Path* path, int scale, double offset, Vertex* piece) override;
    Cut* makeCut() override;
    bool saveCut(const Cut* cut, Fio* fio) const override;
    Cut* loadCut(Fio* fio) override;

    // ---- Raster outlines ----
    // Also brought up to date when the first path has another scale.
    PathList paths(int scale);
    // The closed raster outline that is cut: the first path of a closed
    // outline, else the closed-path cache (null for an open outline).
    Path* closedPath(int unused);
    void genLines(Path* path, double offset, Vertex* vertex);
    void genSine(Path* path, Vertex* vertex, double offset);
    void genSpiral(Path* path, Vertex* vertex, double offset);
    void genArc(Path* path, Vertex* vertex, double offset);
    void genCircle(Path* path, double offset);
    void genArcOval(Path* path, double offset);
    // The four arcs of an arc oval; false for a near circle or a missing
    // centre or corner vertex.
    bool arcOvalArcs(ArcOvalArc* arcs, double offset) const;
    // The raster outline of a path carving at its present box.
    void genPathOutline(Path& path);
    // Refits a path carving's spline to the path and sets its box from the
    // path's extent; with a history, undoable (event 365).
    void setPathOutline(const Path& path, Undo* undo);
    // The point at permyriad ten-thousandths of the outline's length; the
    // outputs are left as they were when it fails.
    bool pointAtDistance(int permyriad, Dim* x, Dim* y, Vertex** before, Vertex** after, Vertex::Type type);

    // ---- Outline editing ----
    // A vertex at permyriad ten-thousandths along the outline: an outline
    // point, or a point carrying its own cut.
    Vertex* addVertex(Vertex::Type type, int permyriad);
    // The midpoint of the segment, made when missing; null for segments that
    // take none.
    Vertex* makeMidpoint(Vertex* start, Vertex* end);
    // Segments of a vector outline.
    int lineCount() const;
    // Starts a closed outline at the vertex.
    bool reorder(Vertex* vertex);
    bool _reorder(int index);
    Vertex* roundCorner(Vertex* vertex, double radius, Vertex::CornerStyle style);
    bool unroundCorner(Vertex* vertex);

    // ---- Editable outlines ----
    // A new vector outline of lines and Beziers fitted to a path carving's
    // outline (factor scales the fitting tolerance); null for other types or
    // when the outline gives fewer than three anchors.
    Carving* buildSmoothCLinesFromOutline(double factor);
    bool canConvertToCLines() const;
    // Converts a path carving into an editable outline and selects it; the
    // text of a pattern carving or decorated outline becomes closed outlines
    // in a new group on the face.
    bool convertToCLines();
    // The text of a pattern carving or decorated outline placed on the
    // board: new spline data the caller releases, with `transform` set to the
    // map from its items to board units; null without a text or when it
    // cannot be placed.
    SplineData* textSplinesPlaced(TykMath::Transform3d& transform);
    // Appends the placed glyph contours as smooth paths the caller owns;
    // true when `paths` is not empty afterwards.
    bool textOutlinePaths(QList<SmPath*>& paths);
    // The corners of a dense outline: points whose turn over a window of
    // neighbours is at least 45 degrees and largest within the window.
    static QList<int> outlineCorners(const QList<QPointF>& points, double window);
    static int cornerHalfWindow(const QList<QPointF>& points, double window);

    // ---- Dimensions ----
    // The extent search along one axis and the setters built on it; the
    // flag keeps the aspect ratio (refused until the ratio searches land).
    bool setWidth(double width, bool keepRatio, Vertex::MoveWhich which);
    bool setHeight(double height, bool keepRatio, Vertex::MoveWhich which);
    // The two outline vertices of a single line (false for anything else).
    bool angleVertices(Vertex** first, Vertex** second) const;
    // The angle in whole degrees: a line's own, else the stored `angle`.
    int currentAngle() const;
    // An oval's half width, else the first outline arc's radius, or 0.
    double radius();
    bool setRadius(double radius);

    // ---- Update ----
    // Rebuilds this carving only: raster outlines, smooth path, tab
    // positions, tab relief and the other derived values, without events.
    void updateSelf(int resolution);
    // Brings the dirty outlines among the carvings that stand alone (see
    // updatesAlone) up to date on helper threads, the same as each one's own
    // update would; the others are left to theirs. A compile's copies of a
    // board come in dirty, each outline a rebuild of its smooth path. With a
    // `routScale` above 0 (a compile's) the helper that brings an outline up
    // to date also builds and keeps its raster path at that scale, as
    // prepareRoutPaths would: the paths are then ready before the reliefs
    // render, so that the outlines' walk can start beside them.
    static void updateAlone(const std::vector<Carving*>& carvings, int routScale = 0);
    // Whether this carving's update touches nothing but the carving itself:
    // a dirty plain outline without mirror family, derived carvings, crop,
    // surface, region, trajectory, envelope, tab relief, points placed
    // along it or arc centres still to settle, whose cut is its own.
    bool updatesAlone() const;
    // Repairs a rounded or scalloped rectangle bent out of its box or with its
    // handles off the box; true when it changed the figure (undo may be null).
    static bool rrRefitFromCorners(Carving* carving, Undo* undo);

    // ---- Smooth path ----
    // The smooth path, rebuilt first when stale; may be null.
    SmPath* getSmPath();
    // Makes the path the carving's smooth path; the old one is retired, as a
    // render may still read it.
    void replaceSmPath(SmPath* path);

    // ---- Tabs and optimisation ----
    // Sets the tab values with undo; the result of setOptLevel(100).
    bool placeTab(Dim width, Dim height, Dim depth, TabProfile profile);
    // Builds the tab relief from the tab values.
    void updateTab();
    // The height of each row across a tab of the profile: Round, Wedge, or
    // 1 for Flat; a row beyond the half width gets 0.
    static QList<float> tabRowValues(int profile, int rows, double height);
    // Sets the tab depth without undo when it is at least the tab height and
    // at most the board thickness.
    bool setUserTabDepth(Dim depth);
    // Sets the level on the whole mirror family; false for a level outside
    // 0 to 100 or a family whose root cannot be optimised.
    bool setOptLevel(int level);
    // Marks the family's root and every member dirty.
    void setAllDirty();
    // A pattern carving whose pattern is drawn from a text.
    bool isTextRelief() const;

    // ---- Property edits (CarvingProps.cpp) ----
    // Family setters start at the root and give every member whose value
    // differs an event of its own; an unchanged value records nothing.
    bool setInverted(bool on);
    bool setFeatherFlip(bool on);
    bool setFloorFeather(bool on);
    bool setFeather(int value);
    bool setDraft(int level);
    // This carving only unless `family`.
    bool setDither(int mode, bool family);
    // Only a carving that can be cut; every family member follows.
    bool setCutOut(bool on);
    void forceCutOut(bool on, bool record);
    // Only on a carving that is cut out; the answer is the cut-out state.
    bool setCutInner(bool on);
    bool setCutHidden(bool on);
    bool setCutSize(int size);
    bool setNameUndoable(const QString& name);
    // Whether the bit runs reversed along the cut: one flip of the two,
    // exclusive-or the cut's own reversal.
    bool revBit(const Cut* cut) const;
    // Makes the cut of the distance point before the outline position
    // (permyriad) current; the default cut when there is none.
    void selectCut(int permyriad);
    // Keeps all eleven array values (the record is made on first use).
    void setArrayParams(int hCopies, int vCopies, double hSpacing, double vSpacing, double vIndent,
                        bool vIndentAlt, bool hReverse, bool vReverse, int cCopies, double cDiameter,
                        double cIndent);
    // The depth-limit notion of a relief: a raster-bodied pattern, or a region.
    bool countsAsRelief() const;
    // A relief whose cut can reach through the board.
    bool hasFullDepth() const;
    // The undo of the property events above; false for other codes.
    bool undoProperty(UndoEvent* event, bool redo);
    enum PropertyEvent {
        HFlipEvent = 351,
        VFlipEvent = 352,
        RegionEvent = 353,
        InvertEvent = 354,
        FeatherEvent = 359,
        VCenterEvent = 363,
        HCenterEvent = 364,
        CutOutEvent = 366,
        CutInnerEvent = 367,
        CutHiddenEvent = 368,
        CutSizeEvent = 369,
        DraftEvent = 370,
        FeatherFlipEvent = 374,
        HTiltEvent = 376,
        VTiltEvent = 377,
        TiltMaskEvent = 378,
        DecoratedEvent = 381,
        FloorFeatherEvent = 382,
        FlattenedEvent = 383,
        DitherEvent = 386,
        NameEvent = 388,
    };

    // ---- Regions, surfaces, modifiers and removal (CarvingRegion.cpp) ----
    enum ModifierEvent { SurfaceEvent = 358, SweepMateEvent = 379, EnvelopeEvent = 380, TrajectoryEvent = 384 };
    // Switches the closed outline into a region (a quarter inch deep) or back; a mirror copy
    // hands it to its source, a union to the carving it was made from. Always true.
    bool setRegion(bool region);
    // Installs the surface (shared) and gives every family member a clone; a sweep rail
    // pairs this carving with the rail it names, any other surface unpairs. Always true.
    bool setSurface(const TykPtr<Surface>& surface);
    // This side only.
    void setSweepMate(Carving* mate);
    // The one envelope (trajectory) object serves the whole family: it is set on the family's
    // root, which the copies read.
    void setEnvelope(Envelope* envelope);
    void setPatternTrajectory(PatternTrajectory* trajectory, bool recordUndo);
    void setDecorated(bool on);
    void setFlattened(bool on);
    bool canTilt() const;
    // New carvings from the two pieces of this outline's smooth path as the editor cut it
    // (either may be null or empty); the vertices move into them. The caller removes this one.
    void split(SmPath* first, SmPath* second);
    // Takes the copy off the copies list (event 356); whether it was there.
    bool delChild(Carving* copy, bool recordUndo);
    // The carving behind a surface's carving link (null for any other).
    static Carving* fromSurfaceCarving(SurfaceCarving* s);
    // A union's first source that is not a reflection.
    Carving* unionSource() const;
    double quarterInch() const;
    bool undoModifier(UndoEvent* event, bool redo);

    // ---- Centring and alignment (CarvingCentre.cpp) ----
    // How align() lines carvings up: the whole set on the face (0, 1), or
    // every carving on the reference's edge or middle (2 to 7); any other
    // value moves nothing, so the type holds every int.
    enum Alignment : int {
        CentreSetHorizontally = 0,
        CentreSetVertically = 1,
        AlignMinY = 2,
        AlignMaxY = 3,
        AlignMinX = 4,
        AlignMaxX = 5,
        CentreOnY = 6,
        CentreOnX = 7,
    };
    // Switch centring on the centring root; true when the carving landed
    // (switching off always succeeds).
    bool hCenter(bool on);
    bool vCenter(bool on);
    bool bothCenter(bool on);
    // Moves the carving to the middle of its face on the asked axes; where
    // anchored vertices hold it, only the free ones move (it changes size).
    // The oks tell per axis whether it landed within the tolerance; the
    // result is their conjunction, or true when not strict.
    bool recenter(bool h, bool v, bool strict, bool* hOk, bool* vOk);
    // Whether the centre box lies off the face's middle by more than the
    // tolerance on an asked axis; false without a board.
    bool offCentre(bool h, bool v);
    // The extent widened by the linked copies made directly of this carving.
    void centreBox(Dim* x, Dim* y, Dim* width, Dim* height);
    // The vertices no fixed distance ties along the asked axes, in list order.
    // Midpoints follow their segment's ends and are neither free nor counted.
    QList<Vertex*> centringFreeVertices(bool h, bool v, int* anchored);
    // Moves the listed carvings to line up with this one (or centres the set
    // on the face); all or nothing.
    bool align(const QList<Carving*>& carvings, Alignment alignment);
    // The carving that holds the centring flags: up the linked-copy chain.
    Carving* centringRoot() const;
    // max(2 units, 0.005 inch).
    double centringTolerance() const;

    // ---- Flip and reflect (CarvingFlip.cpp) ----
    // Brings the flip flag to `flipped`, mirroring the carving about its own
    // mid line (or the line through p) when it changes; a mirror copy flips
    // its source instead. Centring is restored afterwards.
    bool hFlip(bool flipped);
    bool vFlip(bool flipped);
    bool hFlip(bool flipped, const TykMath::Point2d& p);
    bool vFlip(bool flipped, const TykMath::Point2d& p);
    // The first construction point's coordinate, else the extent's middle.
    double flipMid(bool horizontal);
    // The current cut's tab anchors mirrored about the line at mid.
    QList<TykMath::Point2d> reflectedTabs(bool horizontal, double mid) const;
    // Mirrors vertices, arc centres, handles (and, when asked, arc directions
    // and constraints) through the solver; the flags are not touched. A
    // failure leaves everything as it was.
    bool flipVertices(bool horizontal);
    bool flipVertices(bool horizontal, const TykMath::Point2d& p);
    // Mirrors across the line through (ax, ay) along (ux, uy); false, with
    // nothing changed, for a zero direction or a refusal.
    bool reflectAcrossLine(double ax, double ay, double ux, double uy);

    // ---- Geometry queries (CarvingGeometry.cpp) ----
    bool isTilted() const;
    bool canPocket() const;
    // The family member that is a mirror copy of the type (this one when it is).
    Carving* getMirror(int mirrorType) const;
    bool canReverseBit() const { return false; }
    void dimensionsExact(Dim* x, Dim* y, Dim* w, Dim* h);
    static void dimensions(const QList<Carving*>& carvings, Dim* x, Dim* y, Dim* w, Dim* h);
    // The open polyline length through the outline points of a vector outline.
    double length();
    // Stretches a two-point line to the length.
    bool setLength(Dim length);
    bool hasRadius();
    bool singleSegment(Vertex::Form form) const;
    // The point at an outline offset (permyriad; negative: the sideways shift
    // turned the other way), moved sideways from the direction of travel;
    // with before/after, the vertices of the type about it.
    bool closest(int offset, double* x, double* y, double sideways, PathIterator* iterator, Vertex** before,
                 Vertex** after, Vertex::Type type);
    bool closest(int offset, Dim* x, Dim* y, double sideways, PathIterator* iterator, Vertex** before,
                 Vertex** after, Vertex::Type type);
    // The outline position nearest the point: its offset, its signed
    // distance, and the outline point its segment starts at.
    bool closest(Dim x, Dim y, int* offset, Dim* distance, PathIterator* iterator, Vertex** start);
    // A length along the outline as an offset (5000 without a smooth path).
    int distance(int length);
    // The one raster path of the outline (drawn into scratch when the
    // update left none); null when there are several.
    const Path* singleRasterPath(PathList& list, Path& scratch);
    D<double> offset(const D<Dim>& delta);
    static D<double> offset(QList<Carving*>& carvings, Dim dx, Dim dy);
    static D<double> offset(QList<Carving*>& carvings, const D<Dim>& delta);
    // Offset and simplify through the path operations above the carving tree.
    bool pathOffset(Dim distance, int cornerStyle);
    bool pathSimplify(Dim tolerance, double cornerAngle);
    bool convertISpline();
    // Scales the outline, its length constraints and its tabs to new units.
    void scaleUnits(double factor, Undo* undo, QSet<ConsValue*>* scaled);
    // ---- Outline conversions, tilt and fitting (CarvingFitTilt.cpp) ----
    // Maps the outline's x range (between its end points) onto left..right,
    // y kept, nothing recorded; false for a relief, or when the ends share
    // one x (nothing is moved then).
    bool fitVertices(double left, double right);
    // What the information panel may offer for the carving.
    bool canExtrude() const;
    bool canRevolve();
    bool canSweep() const;
    bool canPuff() const;
    bool hasFlatten() const;
    bool isVectorGroupable() const;
    // An old line/arc circle about a construction centre becomes a closed
    // outline of four arcs; false (untouched) for ovals and anything else.
    bool convertToArcCLines();
    // Tilt angles move across the mirror family, mirrored per copy; every
    // member gets an event without comparing. Always true.
    bool setHTiltAngle(float angle);
    bool setVTiltAngle(float angle);
    bool setTiltMaskFallThrough(bool on);
    // The outline vertices, one line each, to the debug log.
    void dumpVertices() const;
    // Replaces the pocket region data (owned) with an undo event.
    enum PocketEvent { PocketDataEvent = 385 };
    void setPocketData(CarvingPocketData* data);
    bool undoPocketData(UndoEvent* event, bool redo);
    // Frees the data an event dropped from the history kept alive.
    void finalizePocketData(UndoEvent* event, bool undone);
    // Carries an open path's end out past the board edge: steps the iterator
    // from (x, y) until it reaches the margin line beyond the nearer edge;
    // false when the path turns back onto the board, runs out or wanders off.
    static bool walkToMargin(PathIterator& it, double& x, double& y, bool forward, double width, double height,
                             double margin);
    // Set by a tilt change; the transformed relief is rebuilt and clears it.
    bool tiltChanged = false;

    // ---- Pattern placement and crop (CarvingPattern.cpp) ----
    enum PlacementEvent { PatternEvent = 361, CropEvent = 387 }; // and FlattenedEvent
    // A relief carving: the pattern in the rectangle (x, y, w, h); a depth
    // of 0 takes the pattern's rise.
    Carving(CarvingBoard* board, int face, const Pattern& pattern, double x, double y, double w, double h,
            double depth);
    // The rectangle's constraints, edge midpoints and allowed motion.
    void initPattern();
    // Gives the carving and every member of its family the pattern (one
    // event each, even when unchanged).
    bool setPattern(const Pattern& pattern);
    // The extent rounded half away from zero; any output may be null.
    void dimensionsRounded(int* x, int* y, int* w, int* h);
    // A mask of the carving's filled outline (cells of 1 inside) and where
    // it lies on the face; an empty pattern when there is none.
    Pattern patternize(int* x = nullptr, int* y = nullptr, int* w = nullptr, int* h = nullptr);
    // Bytes that fix the mask patternize() rasters from the outline: the
    // grid it maps on and every curve's exact description. Equal bytes give
    // equal masks, so a cache of work on the mask can be looked up without
    // rastering. Empty when the mask is not rastered from a closed outline.
    QByteArray outlineFingerprint();
    void setCropSources(const QList<Carving*>& sources, const Pattern& uncropped);
    void clearCrop();
    void _setCropState(const QList<Carving*>& sources, const Pattern& uncropped, bool recordUndo);
    // Crops the kept uncropped pattern to the sources' masks; false when
    // nothing was done.
    bool applyCrop();
    bool canReplacePattern() const;
    // A new pattern in the carving's place, the carving reshaped to it when
    // that works and the pattern cropped to fit otherwise.
    bool replacePattern(const Pattern& pattern);
    bool shrinkPatternToFootprint(double scale);
    // A new text relief; a changed line count resizes the carving, keeping
    // one edge in place.
    bool setTextPattern(const Pattern& pattern);
    // The crop ratio of the pattern whose rotation by the angle has the
    // target ratio; direction tells whether the rotated ratio grows with it.
    static double cropRatioForRotated(const Pattern& pattern, int degrees, double target, bool* direction);
    // ---- Transformed relief (CarvingTransform.cpp) ----
    // The relief the face render draws; safe on a render thread: it records
    // nothing and shows nothing there.
    Pattern transformed();
    // The transformed relief of a decorated carving and its corner on the
    // face: the box of its spline outline when it has one, else the
    // carving's own extent.
    Pattern transformedPlaced(int* x, int* y);
    // ---- Cut offset paths (CarvingCutPath.cpp) ----
    // Appends the bit-centre path of the current cut to the cut-path list
    // (and, while compiling, rebuilds the wide cut path).
    void updateCut();
    // The cut paths, brought up to date and built when missing.
    PathList cutList();
    // What the cut paths are built from besides the outline's own update
    // (which clears them): the cut, its bit and inset, the side, the
    // direction, the board's units and where the outline's vertices stand.
    struct CutPathSource {
        const Cut* cut = nullptr;
        const Bit* bit = nullptr;
        int bitWidth = 0;
        double inset = 0;
        bool inner = false;
        bool reversed = false;
        double unitsPerInch = 0;
        int face = 0;
        std::vector<double> vertices;
        bool operator==(const CutPathSource&) const = default;
    };
    CutPathSource cutPathSourceNow() const;
    // The distances along a cut path of the points nearest the tab anchors,
    // kept per path until the cut paths are built again.
    QList<double> cutTabDistances(const Path* path, const QList<TykMath::Point2d>& anchors);
    struct CutTabDistances {
        const Path* path = nullptr;
        int steps = 0;
        int startX = 0;
        int startY = 0;
        QList<TykMath::Point2d> anchors;
        QList<double> distances;
    };
    // True when the cut paths were built while compiling from what the
    // carving holds now, so a compile may use them again.
    bool compiledCutPathsCurrent() const;
    // Puts a path's first point again when its ends lie apart by less than
    // 5 units; true when it did.
    static bool closeCutPath(Path* path);
    // The path walked backwards, at the same scale.
    static Path* reversedPath(const Path& path);
    // The placement events (361, 383, 387); false for any other.
    bool undoPlacement(UndoEvent* event, bool redo);
    // Drops work a render thread left for the GUI thread (CarvingGuiPost.cpp).
    void forgetPendingWork();
    // Runs on the GUI thread what a render thread left there: the kinds of
    // CarvingGuiPost (a refused flattening, a crop whose sources are gone).
    void runGuiWork(int kinds);

    // ---- Rendering into the face (CarvingRender.cpp, CarvingCutOut.cpp) ----
    // The face render's call for a carving that is not hidden and not a
    // region: cuts it into its face's height field by type and, while the
    // board is being compiled, hands the same tool motion to the builder.
    void render();
    // Routs the carving's paths with its cuts, profiles and conforming passes.
    void renderRouts();
    // Builds ahead, on a few threads, the raster paths at `scale` that
    // renderRouts would build for these outlines one after the other (a
    // compile's are 32 times finer than a preview's). Only outlines whose
    // smooth path is up to date and sound are taken; the others are built
    // in their turn as before.
    // The raster paths prepareRoutPaths would build for these outlines,
    // built on helper threads from now on while the caller goes on with
    // other work; prepareRoutPaths keeps those of the outlines still as they
    // were. Only the helpers read the outlines' smooth paths meanwhile, and
    // nothing is kept on a carving before then. Null when there is none.
    class RoutPathsAhead;
    static std::shared_ptr<RoutPathsAhead> startRoutPaths(const std::vector<Carving*>& carvings, int scale);
    static void prepareRoutPaths(const std::vector<Carving*>& carvings, int scale,
                                 RoutPathsAhead* ahead = nullptr);
    // Whether the helpers have built every path ahead (prepareRoutPaths
    // would not wait for them); true for none.
    static bool routPathsBuilt(const RoutPathsAhead* ahead);
    // One section of a path walk, from the walk's position up to `end`
    // (whole units along the path); advances the walk without cutting when
    // there is no bit.
    struct SectionWalk;
    void render(Cut* cut, Bit* bit, SectionWalk& walk, int end, int zOffset, unsigned short flags);
    // A single plunge; nothing without a bit or at a depth of 0 or less.
    void renderPoint(Cut* cut, Bit* bit, Dim x, Dim y, Dim z);
    void renderDrill(Cut* cut, Vertex* vertex);
    void renderKeyhole();
    // Edge routs cut the four edge faces in a preview; compiled, they only
    // go to the builder.
    void renderEdgeRout();
    // The face render's second pass: cuts the cut-out paths through the
    // board with their holding tabs (faces 0 and 3 only).
    void renderCutOut();
    // Builds the cut paths a preview render would build, on the thread that
    // starts it, so that the render only reads what the window draws.
    void settleCutPaths();
    void renderCut(const Path* path, unsigned short flags);
    // The layer step's call for a region: builds the render pattern from the
    // surface. Records no undo event: the modified flag goes to the GUI thread.
    void genSurfacePattern();
    // The cut flags of the routs (closed outline with a bit: 3) and whether
    // points along the outline carry cuts of their own.
    unsigned short routFlags(bool* sectioned) const;
    // A section point's depth by the cut's profile at t (0 at the section's
    // start, 1 at its end); pathDepth is the path's own depth where it carries
    // depths, else the cut's depth; upm sizes the leaf profile's tip.
    static double profileDepth(const Cut* cut, int mirrorType, double t, double pathDepth, double upm);

    // The carving as a surface sees it.
    SurfaceCarving* surfaceCarving() { return &surfaceLink; }
    const SurfaceCarving* surfaceCarving() const { return &surfaceLink; }

    // ---- Fields ----
    Pattern renderPattern;
    int renderId = 0;
    int renderWidth = 0;
    int renderHeight = 0;
    int renderX = 0;
    int renderY = 0;
    int renderSurfaceHeight = 0;
    // Set by the face render: the cut depth in whole units, and the mapping
    // from relief level U to depth (offset + slope * U) the merge used.
    int renderDepth = 0;
    float depthMapOffset = 0;
    float depthMapSlope = 0;
    bool depthMapValid = false;
    Pattern pattern;
    // Owned unless shared with the mirror source (linked copies share it).
    Cut* defaultCut = nullptr;
    Cut* currentCut = nullptr;
    // The cuts of distance points this carving made or read for its own
    // vertices (never the default cut), each freed once, with the carving: a
    // removed point can come back under undo, and the mate of another cut or
    // a mirror image may still name its cut after the point itself is gone.
    QSet<Cut*> ownCuts;
    short angle = 0;
    bool hFlipped = false;
    bool vFlipped = false;
    bool closed = false;
    bool autoClose = false;
    bool arcOval = false;
    bool gearOutline = false;
    double tabHeight = 0;
    double tabWidth = 0;
    double tabDepth = 0;
    bool region = false;
    bool inverted = false;
    QList<Carving*> mirrorCopies;
    ArrayParams* arrayParams = nullptr;
    bool dirty = true;
    bool updating = false;
    bool vectorStale = true;
    // pathList holds the outline's raster path built from the smooth path
    // pathListKey at pathListScale.
    const void* pathListKey = nullptr;
    int pathListScale = 0;
    bool _routPathKept(const SmPath* smooth, int scale) const
    {
        return !pathList.isEmpty() && pathListKey == smooth && pathListScale == scale;
    }
    static Path* _buildRoutPath(const SmPath& smooth, int scale);
    // An outline's raster path to build from its smooth path as it was.
    struct RoutPathJob;
    // The outlines whose smooth path is up to date and sound and whose
    // raster path at `scale` is not kept yet.
    static std::vector<RoutPathJob> _routPathJobs(const std::vector<Carving*>& carvings, int scale);
    // Whether prepareRoutPaths would build this outline's raster path at the
    // scale now (its smooth path up to date and sound, none kept); its
    // box's half perimeter into size.
    bool _routPathWanted(int scale, double* size) const;
    // Builds the jobs' paths on every core, the longest first.
    static void _buildRoutPaths(std::vector<RoutPathJob>& jobs, int scale);
    void _keepRoutPath(Path* path, const SmPath* smooth, int scale);
    // The walked length of each path of the list last routed; the copy of the
    // list keeps its paths alive, so a path's address names it.
    PathList routLengthList;
    std::vector<double> routLengths;
    std::vector<int> routLengthSteps;
    // The compile's walk ahead that holds this outline's walk, and its job
    // there; renderRouts takes it at the outline's turn.
    CarvingWalkAhead* walkAhead = nullptr;
    int walkAheadJob = -1;
    TykPtr<Surface> surface;
    int feather = 0;
    bool featherFlip = false;
    bool floorFeather = true;
    int draft = 0;
    int dither = 0;
    PathList pathList;
    // Owned. Replaced smooth paths are retired, not deleted, while a render
    // may read them.
    SmPath* smPath = nullptr;
    bool smPathStale = true;
    const void* closedPathCache = nullptr;
    PathSpline* pathSpline = nullptr;
    int optLevel = 0;
    bool vCentered = false;
    bool hCentered = false;
    bool cutOut = false;
    bool cutInner = true;
    bool cutHidden = false;
    int cutSize = 0;
    PathList cutPathList;
    bool obscured = false;
    bool obscuredSeen = false;
    bool conformFailed = false;
    float hTiltAngle = 0;
    float vTiltAngle = 0;
    bool tiltMaskFallThrough = false;
    bool setRiseOnce = false;
    Carving* sweepMate = nullptr;
    Envelope* envelope = nullptr;
    Envelope* outlineOfEnvelope = nullptr;
    bool decorated = false;
    bool flattened = false;
    bool importedOutline = false;
    PatternTrajectory* trajectory = nullptr;
    CarvingPocketData* pocketData = nullptr;
    int extentX = 0;
    int extentY = 0;
    int extentWidth = 0;
    int extentHeight = 0;
    QList<TykMath::Point2d>* placedTabs = nullptr;
    Path* wideCutPath = nullptr;
    // Set when updateCut built the cut paths and the wide path while
    // compiling, from cutPathSource.
    bool cutPathsCompiled = false;
    CutPathSource cutPathSource;
    std::vector<CutTabDistances> cutTabCache;
    QList<Carving*> derivedSources;
    QList<Carving*> derivedDependents;
    bool cropGuard = false;
    QList<Carving*> cropSources;
    Pattern cropPattern;
    bool hadDerivedUnion = false;
    QList<qint32> cropSourceIndices;
    bool cropPending = false;
    bool resizing = false;
    bool aspectDragOn = false;
    // The carving's own id, kept with it in the project.
    Base32 carvingId;

    // Names clash with VertexCarving's accessors, hence the underscores.
    int _carvingType;
    QList<Vertex*> _vertices;
    int _tabProfile = TabNone;
    int _mirrorType = NotCopy;
    Carving* _master = nullptr;
    double _aspectRatio = 0;

private:
    // The outline and the grid patternize() maps it on; false when there
    // is no closed outline or the grid would be empty or too large.
    bool outlineGrid(SmPath** path, int* x0, int* y0, int* w, int* h);
    // SurfaceCarving answers for the carving; its mirror types are the three
    // reflections only.
    class SurfaceLink : public SurfaceCarving {
    public:
        explicit SurfaceLink(Carving* c) : carving(c) {}
        bool isMirror() const override;
        void setDirty() override;
        SurfaceCarving* mirrorSource() const override;
        MirrorType mirrorType() const override;
        TykPtr<Surface> surface() const override;
        SurfaceCarving* otherRail() const override;
        Carving* carving;
    };

    // The flips' shared body: about p when given, else the own mid line.
    bool flip(bool horizontal, bool flipped, const TykMath::Point2d* p);
    bool flipVerticesAbout(bool horizontal, double mid, bool pointForm);
    // The floor and ride of a conforming cut at every point of the path.
    void conformValues(const Path& path, std::vector<double>* floors, std::vector<double>* rides);
    void appendVertex(Vertex* vertex);
    Undo* history() const;
    // The root of the mirror family (the carving itself when it is none).
    Carving* familyMaster() const;
    // Mirror images of a new vertex of this carving in every other member.
    void insertImages(Vertex* vertex, int index);
    void setRegionState(bool on);
    bool setExtent(bool horizontal, double value, bool keepRatio);
    // setDirty's walk; each carving is marked once per walk.
    void markDirty(QSet<const Carving*>& seen);
    // The placed tab positions of the current cut as they lie on this carving.
    void placeTabs();
    void placeRotationHandle();
    void updateUnion(int resolution);
    // The one raster path of a figure and its reflection whose ends meet;
    // false when they do not.
    bool joinMirrorPair(Carving* source, Carving* reflection, const QList<QPointF>& samples, double step);
    // setOptLevel; without record, for a level the update derives: no
    // events and no dirty marks.
    bool applyOptLevel(int level, bool record);
    void siblingRecurse(QList<Sibling>& out, const Carving* node, int type) const;
    void mirrorVertices(Carving* source, D<double> offset);
    void initVerticesForMCopy(Carving* source);
    // Leaves the mirror family; a destroyed master detaches its copies.
    void leaveFamily();
    bool ownsDefaultCut() const;

    SurfaceLink surfaceLink{this};
};

// The board editor: the input half of the board view. It finds what lies under
// the pointer and what a press there would do, builds the figures the drawing
// tools draw, answers the editing keys, shows the cursor of the action under
// the pointer, snaps positions to the grid and the board edges, and follows
// the main window's tool changes. The main window creates this class for
// every document tab; it reaches the window only through EditorHost.
#pragma once

#include "views/BoardPick.h"
#include "views/BoardWin.h"

#include "constraints/SnapShot.h"
#include "patterns/Pattern.h"
#include "geometry/Point2d.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSet>

#include <memory>

class AnchorGroupDialog;
class AngleCons;
class ConsValue;
class Constraint;
class ContextToolbar;
struct LayerSlice;
class DistanceCons;
class Bit;
class Path;
class Carving;
class CarvingGroup;
class CarvingNode;
class ConsPoint;
class QMimeData;
class Pattern;
class PlacementDialog;
class QCursor;
class QMouseEvent;
class QTimerEvent;
class ShapeBuilderSession;
class TextDialog;
class Undo;
class UndoEvent;
class Vertex;

class CarvingRotate;

class BoardEditor : public BoardWin {
    Q_OBJECT
public:
    using Tool = BoardTool::Tool;

    // What a press at a pixel would start with the current tool. 12 is not used.
    enum HitAction : int {
        ActAttachTarget = 0,
        ActEditAttachment = 1,
        ActSetAttachment = 2,
        ActMoveVertex = 3,
        ActForbidden = 4,
        ActMoveObject = 5,
        ActSelect = 6,
        ActDrawFigure = 7,
        ActSetAmplitude = 8,
        ActSetWavelength = 9,
        ActZoom = 10,
        ActReadOnly = 11,
        ActRotateView = 13,
        ActPan = 14,
        ActLookAt = 15,
        ActEditLength = 16,
        ActEditAngle = 17,
        ActMoveArcMidpoint = 18,
        ActExtendFigure = 19,
        ActEditRadius = 20,
        ActRemoveAttachment = 21,
        ActVertexTool = 22,
        ActPathTool = 23,
        ActMoveCenter = 24,
        ActScaleGroup = 25,
        ActMoveGroup = 26,
        ActMovePrevHandle = 27,
        ActMoveNextHandle = 28,
        ActToggleTangent = 29,
        ActRotateGroup = 30,
        ActTab = 31,
        ActReverseCut = 32,
        ActAnchorGroup = 33,
        ActRotateBundle = 34,
        ActScaleBundle = 35,
        ActRoundCorner = 36,
    };

    // The gesture a press returns; the host hands it to the moves and the release.
    enum Mode : int {
        ModeNone = 0,
        ModeHandled = 1,
        ModeZoomDrag = 3,
        ModePan = 4,
        ModeRotate = 5,
        ModeRotating = 6,
        ModeMoveVertex = 7,
        ModeSelectionPressed = 8,
        ModeMoveSelection = 9,
        ModeFigurePressed = 12,
        ModeExtendPressed = 13,
        ModeFigureDrag = 14,
        ModeFigureSize = 15,
        ModeAmplitude = 16,
        ModeWavelength = 17,
        ModeSelectPressed = 18,
        ModeTogglePressed = 21,
        ModeRubberBand = 22,
        ModeRubberBandToggle = 23,
        ModeArcMidpoint = 24,
        ModeMoveCenter = 25,
        ModeAttachPressed = 26,
        ModeAttachDrag = 27,
        ModeScaleGroup = 28,
        ModeGroupPressed = 29,
        ModeMoveGroup = 30,
        ModePrevHandle = 31,
        ModeNextHandle = 32,
        ModeSmartHandle = 33,
        ModeMoveBundle = 50,
        ModeRotateBundle = 51,
        ModeScaleBundle = 52,
        ModeRotateGroup = 53,
        ModeMoveTab = 54,
        ModeShapeBuilder = 57,
    };

    // Key modes handed from keyPress to keyRelease.
    enum KeyMode : int { KeyNone = 0, KeyDelete = 10, KeyEscape = 11 };

    // The undo code of a run of arrow nudges.
    static constexpr int NudgeEvent = 700;

    explicit BoardEditor(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~BoardEditor() override;

    // A vertex the figure cannot lose ("Remove Vertex" is withheld and
    // refused): none here; the envelope editor keeps its corners.
    virtual bool vertexRequired(const Vertex* v) const;

    // ---- Hit-testing ----
    // The action a press at the pixel would start; the carving it concerns
    // (a move of a selected carving or a bundle) goes to out.
    HitAction actionAt(const BoardPixel& pixel, void** out = nullptr);
    Carving* findSelected(const BoardPixel& pixel, bool includeLocked);
    // The open end vertex or centre under the last picked pixel that point
    // could be joined to (not point, not already tied to it).
    Vertex* findConnectible(Board* board, int face, ConsPoint* point);
    // Whether b is tied to a by a chain of coincidences.
    static bool isConnected(ConsPoint* a, ConsPoint* b);
    ConsPoint* attachmentPoint(const BoardPixel& pixel, int* kind);
    ConsPoint* carvingAttachmentPoint(const BoardPixel& pixel, int* kind);
    // The vertex of the first other selected carving best aligned with (x, y).
    void closestVertex(Board* board, int face, double x, double y, int, ConsPoint** out, double*);
    // The outline point or segment midpoint of the face's one selected carving
    // nearest to (x, y).
    void closestEdge(Board* board, int face, double x, double y, int, ConsPoint** out);
    void doSelection(Carving* carving, bool toggle, BoardPixel* at);
    // The carving tolerance in board units: 7 pixels plus 1.5 units.
    double carvingTolerance() const;

    // ---- Figure construction ----
    Vertex* makeCarving(Carving* carving, BoardPixel* start, BoardPixel* end, Tool tool, bool flag);
    static void setCarvingName(Carving* carving, Tool tool);
    static QIcon createIconSet(const QString& base);
    Q_INVOKABLE int polygonSidesValue() const { return polygonSides; }
    Q_INVOKABLE void setPolygonSides(int n) { polygonSides = n < 3 ? 3 : n; }
    Q_INVOKABLE int starPointsValue() const { return starPoints; }
    Q_INVOKABLE void setStarPoints(int n) { starPoints = n < 3 ? 3 : n; }
    Q_INVOKABLE int starInnerPct() const { return starInnerRadius; }
    Q_INVOKABLE void setStarInnerPct(int pct) { starInnerRadius = pct < 1 ? 1 : pct > 99 ? 99 : pct; }
    Q_INVOKABLE void setGearParams(int type, int teeth, double pitch, double pressure, double bore);
    // Corner radii in inches: [0] rounded rectangles, [1] scallops.
    double cornerRadius[2] = {0.5, 0.5};

    // ---- Mouse gestures ----
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last) override;
    bool mouseRelease(QMouseEvent* event, InputMode mode) override;

    // ---- Vertex drag ----
    // Moves the vertex toward (x, y) (snapped by the caller): rounded and
    // scalloped rectangles, rectangles, squares, stars and regular polygons
    // are reshaped directly while they carry only their own constraints,
    // anything else goes through the solver from the drag's snapshot.
    bool moveVertex(Vertex* vertex, double x, double y, SnapShot* shot);
    // Joins a dragged end point to the point it was released on.
    bool doConnect(ConsPoint* a, ConsPoint* b);
    // Resizes a sine or spiral segment whose box edge (8 to 11) was dragged.
    static bool moveConsLine(Vertex* vertex, int edge, double x, double y);
    // The corner radius of every selected rounded rectangle, and their refit
    // after a group scale.
    QHash<Carving*, double> captureRoundedRectRadii() const;
    void applyRoundedRectFixup(const QHash<Carving*, double>& radii);

    // ---- Drags of arcs, handles, waves and the group box ----
    // The presses that start them (sine and spiral edges, group-box scale and
    // rotation, bundles, the cut arrow, look-at, the anchor dialog's pick);
    // false when the action is none of these.
    bool dragPress(HitAction action, QMouseEvent* event, const QPoint& at, InputMode* mode);
    // Their moves and releases; false when the mode is not one of theirs.
    bool dragMove(QMouseEvent* event, InputMode& mode, const QPoint& at);
    bool dragRelease(QMouseEvent* event, InputMode mode);
    // One step of each drag at a board point (the pointer already mapped):
    // the arc's bulge through the point or its centre on it (each step starts
    // again from lastCheckPoint), a rounded-rectangle corner's radius, a
    // rounded corner's fillet, a Bezier handle, the group box's scale and turn.
    void arcDragTo(Vertex* vertex, bool midpoint, double x, double y);
    bool cornerRadiusDragTo(Carving* carving, double x, double y);
    bool filletDragTo(Vertex* arc, double x, double y);
    void handleDragTo(Vertex* vertex, InputMode mode, double x, double y);
    void scaleGroupTo(double x, double y);
    void rotateGroupTo(double x, double y, bool control);
    // Starts turning the group box's carvings about its centre; false when one
    // of them is a mirror, has mirror copies or is of a kind that cannot turn.
    bool startGroupRotation();
    // A turn in radians brought into (-pi, pi]; with Control, below a degree
    // is none and the rest goes to whole multiples of 15 degrees.
    static double snapRotation(double angle, bool control);
    // Holds (x, y) on the reference point's horizontal or vertical, whichever
    // it is nearer to (ties horizontal).
    static void lockToAxis(const Vertex* ref, double& x, double& y);
    // The hover's cursor, and the open end a press there would continue.
    void hoverCursor(const BoardPixel& pixel);
    // Turns the companion view of a rotary board to look at x along it.
    void lookAt(Board* board, double x);
    // The recorded corner of a fillet drag: corner point, unit directions of
    // the two lines, their lengths, the half opening angle and the bisector.
    struct Fillet {
        double cx = 0, cy = 0, u1x = 0, u1y = 0, u2x = 0, u2y = 0, len1 = 0, len2 = 0, a = 0, bx = 0, by = 0;
        Vertex* far1 = nullptr;
        Vertex* far2 = nullptr;
        double far1x = 0, far1y = 0, far2x = 0, far2y = 0;
    };
    Fillet fillet;
    int dragPickKind = 0;
    GroupBox groupBoxAtPress;
    std::unique_ptr<CarvingRotate> groupRotate;

    // ---- Keys, cursor, snapping ----
    int keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent* event, InputMode mode) override;
    void keyButtonUpdate(int modifiers) override;
    void setBoardCursor();
    void setBoardCursor(const BoardPixel& pixel) override;
    HitAction updateBoardCursor(const BoardPixel& pixel);
    void mapToSnap(Board* board, double& x, double& y, bool offsetOnly);
    void distToGrid(const QList<Vertex*>& vertices, double& dx, double& dy);
    void distToGrid(const QList<Carving*>& carvings, double& dx, double& dy);
    void armPlacement(int tool);
    void setMode(InputMode mode);
    // Clears what the current gesture or tool set up; true when something was cancelled.
    virtual bool cancelAction();
    void clearArmedPlacement() override;
    // The cursor last set by the editor (null before the first).
    const QCursor* boardCursor() const { return lastCursor; }
    // The held modifiers as the host reported them.
    int modifiers() const { return heldModifiers; }
    bool controlHeld() const;
    bool shiftHeld() const;

    // ViewObject
    ObjectPoint objectCoord(int x, int y) override;

    // The projected window bounds of a board at a translation and turn.
    void boardRect(Board* board, float x, float y, float z, const TykMath::Quaternion& rotation, double* xmin,
                   double* xmax, double* ymin, double* ymax);


    // ---- Action dispatch, clipboard, selection and grouping ----
    // The actions doAction runs on the selection.
    enum ActionId : int {
        ActionEditText = 0,
        ActionDelete = 1,
        ActionGroup = 2,
        ActionUngroup = 3,
        ActionVectorize = 4,
        ActionVectorGroup = 5,
    };
    // Runs one action on actionBoard/actionFace (or the selection) under the
    // undo step name (empty: the caller's step).
    bool doAction(ActionId id, const QString& name, int = 0);
    // The top-most selected nodes of a face: a selected node inside a
    // selected group is carried by that group. Vector groups are not entered.
    static QList<CarvingNode*> topSelectedNodes(Board* board, int face);
    // Carvings a delete would take from the list (a selected group counts its leaves).
    static int countSelectedCarvings(const QList<CarvingNode*>& nodes);
    // Another view that stands in for this one while an edit panel is open
    // (null ends it): the view's own menus and double clicks stay off meanwhile.
    void setSurrogate(BoardWin* view);
    bool editSelectedText();
    void editText();
    void editUndo();
    void editRedo();
    void editCopy();
    void editCut();
    void doCopy(bool cut);
    void editPaste();
    void boardPaste();
    bool doPaste(Board* board, int face);
    bool pasteData(const QMimeData* data, Board* board, int face);
    void convertPastedUnits(const QList<CarvingNode*>& nodes, Board* board, int sourceUpi, Undo* undo);
    void editDuplicate();
    void editDelete();
    void menuDelete();
    void toggleSelect();
    void toggleSelectAll();
    void editSelectAll();
    void selectAllInGroup();
    void makeGroup();
    void ungroup();
    void makeVectorGroup();
    void anchorGroup();
    // The anchor move itself, from the dialog's values (measure units).
    bool anchorGroupMove(CarvingGroup* group, double vx, double vy, double rx, double ry, double ox, double oy,
                         bool bottomReference);
    void anchorGroupAccepted();
    void anchorGroupCancelled();
    void getGroupBoxEdges(Dim* x0, Dim* y0, Dim* x1, Dim* y1) const;
    bool scaleGroupBox(Dim x0, Dim y0, Dim x1, Dim y1, bool keepAspect, Undo* undo);
    void refreshGroupBoxBounds();
    // The face the view looks at: 0, or 3 when the board is seen from below.
    int viewFace() const;

    // ---- Cut-out, outline, pattern, boolean and hole-group commands ----
    // The main window's commands reach these on the active view; each names
    // its own undo step; a view kind may take any of them over. The plain
    // view's carving cut-out, pattern, boolean and hole-group edits do
    // nothing yet.
    virtual void vectorize();
    virtual bool selectionHasCutout() const;
    virtual bool removeSelectedCutout();
    virtual void carvingCutout();
    virtual void applyBooleanOp(int operation);
    virtual bool cropPatternToSelection();
    virtual bool cleanUpSelectedPattern();
    virtual bool replaceSelectedPattern(const Pattern& pattern);
    // ---- Cut-outs, booleans, crop and slicing ----
    // The board and face a command acts on: the selection's when its board
    // has selected nodes, else the view's board and the face it looks at.
    bool commandFace(Board** board, int* face) const;
    // The selected carvings (own flag) of a face in walk order, through groups.
    static QList<Carving*> selectedCarvingsOf(Board* board, int face);
    // An open line whose first and last outline points differ and lie at
    // least a unit apart.
    static bool isMirrorLine(Carving* carving);
    // Makes line-mirrored copies of the selected shapes across the first
    // selected open line and groups them all ("Mirror Across Line").
    virtual void startMirrorAcrossLine();
    // The selection board has selected nodes on a face.
    bool hasSelection() const;
    // The one selected carving of the selection face when it may take a new
    // relief; null when more are selected or it may not.
    Carving* singleSelectedRelief() const;
    // The traced outlines of the selected reliefs become cut-out paths, kept
    // centred when every relief was ("Cut Path").
    virtual bool cutOutlinePatterns();
    // Cuts out one carving as if it alone were selected.
    void cutOutCarving(Carving* carving);
    // Puts the patterns of a cut-out and what the cut-out made (the moat and
    // its tab lines) into one group, so that moving, turning or resizing the
    // pattern carries its cut-out with it (the pattern's own group when it
    // already has one). Recorded in the caller's undo step.
    void holdTogether(const QList<Carving*>& sources, const QList<Carving*>& made);
    // Eight holding-tab lines spread evenly round a cut-out outline, crossing
    // it from `clearance` (board units) inside; traced is the relief outline
    // it was grown from (may be null).
    void addCutoutTabs(Carving* outline, Carving* traced, double clearance);
    // The width and height of a cut-out's tab lines in board units: 16 units
    // per 128 (inch) or 50 (metric) units per inch, an eighth of an inch on
    // boards too coarse for that.
    static int cutoutTabSize(const Board* board);
    // The gap between a relief and its cut-out in inches, from the widest bit.
    static double cutoutClearance(const QList<Carving*>& carvings);
    // Slicing the selected relief into laser layers laid out on the face
    // ("Slice to Layers"), the layout of the slices (taken over and
    // released; kerf and gap in inches, extent in board units), one layer
    // outline as a cut-out path carving, and the layer wizard.
    virtual bool sliceToLayers();
    int placeLayerStack(Board* board, int face, QList<LayerSlice>& slices, double kerf, double gap, bool guides,
                        const QRectF& extent);
    static Carving* makeCutCarving(Board* board, int face, const Path* path, Bit* bit);
    bool runLayerSlicer();

    // The floating context toolbar over the selection: placed after every
    // paint; projectToView maps a point of the selection face to widget
    // pixels (false when the projection fails).
    void updateOverlayWidgets() override;
    bool projectToView(Dim x, Dim y, QPoint* out);
    void quickDepth();
    ContextToolbar* contextToolbar = nullptr;
    bool contextToolbarShown = false;
    // The last configuration (multi, depth editable, group, cut-out, array;
    // -1 before the first) and geometry given to the toolbar.
    int toolbarConfig[5] = {-1, -1, -1, -1, -1};
    QRect toolbarGeometry;
    // The face projectToView maps from.
    Board* projectBoard = nullptr;
    int projectFace = 0;

    // Scales the carvings' summed footprint by the factor about the minimum
    // corner of their box, in small steps on the history; true when it was
    // already so or a step was applied.
    static bool scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* undo);

    // The hole-group editors run the dialog on the group's values and rebuild it.
    virtual void editDrillGroup(CarvingGroup* group);
    virtual void editMortise(CarvingGroup* group);

    InputMode mouseDblPress(QMouseEvent* event) override;
    // The base view's double click (turning to a view-cube face).
    virtual InputMode baseDoubleClick(QMouseEvent* event);
    Board* actionBoard = nullptr;
    int actionFace = -1;
    bool vectorizeHoles = false;
    Carving* textCarving = nullptr;
    AnchorGroupDialog* anchorDialog = nullptr;

    // ---- Trim, tabs, holes and gears ----
    // Trims the carving at the press position between its nearest crossings
    // with the other selected figures (and itself); false only when an older
    // round figure could not be rebuilt first.
    bool doTrim(Carving* carving);
    // Older round figures (the ellipse kind, arc ovals) rebuilt as vector
    // figures of four arcs in the same place, the old one removed with undo;
    // null when they cannot be.
    static Carving* rebuildEllipseAsArcs(Carving* carving);
    static Carving* rebuildArcOvalAsArcs(Carving* carving);
    // The Trim tool's press on an outline.
    InputMode pressTrim();

    // Holding tabs: the path point where a tab clicked at (x, y) goes (corners
    // and side middles within 10 pixels attract); the tab or new tab point of
    // the selected carving under a pixel; a copy's point in its mirror
    // master's coordinates; the tab menu at the view's current pixel.
    bool snapTabPoint(Carving* carving, double x, double y, TykMath::Point2d& out);
    bool tabAt(const BoardPixel& pixel, Carving** carving, int* index, TykMath::Point2d* point);
    static TykMath::Point2d tabPointInMaster(Carving* carving, const TykMath::Point2d& point);
    bool tabMenu(const QPoint& globalPos);
    // The tab menu's target while it is open (index -1: opened off a tab).
    Carving* menuTabCarving = nullptr;
    int menuTabIndex = -1;
    TykMath::Point2d menuTabPoint;
    // The Edit Tabs tool's press (a click adds a tab, a press on a marker
    // starts its drag), the drag's move and its release.
    InputMode pressTab();
    void moveTabTo(const QPoint& at);
    void releaseTab();

    // Holes and mortises. The builders take board units, except the
    // mortise's depth and pass depth (inches); each makes a group that moves
    // as a whole, inside the caller's undo step.
    CarvingGroup* buildMortise(Board* board, int face, double x, double y, double width, double height, Bit* bit,
                               double depth, bool through, double passDepth, int relief);
    CarvingGroup* buildCounterbore(Board* board, int face, double x, double y, Bit* holeBit, double holeDiameter,
                                   double holeDepth, bool through, double holePassDepth, Bit* boreBit,
                                   double boreDiameter, double boreDepth, double borePassDepth);
    CarvingGroup* buildCountersink(Board* board, int face, double x, double y, Bit* holeBit, double holeDiameter,
                                   double holeDepth, bool through, double passDepth, double sinkDiameter,
                                   Bit* sinkBit, double sinkAngle);
    // Selected circles of the board become drill holes through the drill
    // dialog; false when there are none (the drill tool is then armed).
    bool replaceSelectedCirclesWithHoles();
    // A pocket region with the bit, depth and pass depth (inches); none
    // without a bit or a path.
    static void makePocketRegion(Carving* carving, Bit* bit, double depth, double passDepth);
    // Lays a circle of four arcs about (x, y) into an empty carving.
    static void addCircleVertices(Carving* carving, double x, double y, double radius);
    // Whether a closed raster outline stays within 0.12 of its bounding
    // ellipse in the normalised equation.
    static bool isRoundOutline(const Path& path);
    // A drill carving (named "Drill") with one hole per point and its cut.
    Carving* makeDrillCarving(Board* board, int face, const QList<QPointF>& holes, Bit* bit, double diameter,
                              double depth, double passDepth);

    // Gears: one placed with the view's gear settings (the caller opens the
    // undo step), the gear case of makeCarving, and the finish that cuts it
    // out with tabs and bore and groups it as "Gear".
    Carving* placeGearAt(Board* board, int face, double x, double y);
    Vertex* makeGear(Carving* carving, const BoardPixel& start);
    void finishGear(Carving* carving, Bit* bit, int tabHeight, int tabWidth);

    // UndoTarget: the nudge run's event.
    bool undo(UndoEvent* event, bool redo) override;

    // ---- Editing state ----
    BoardPixel pressPixel;
    // The pick object under the press, or null.
    const PickObject* pressedPick() const
    {
        const auto& picks = pickObjects();
        return pressPixel.pickIndex >= 0 && pressPixel.pickIndex < int(picks.size())
                   ? &picks[size_t(pressPixel.pickIndex)]
                   : nullptr;
    }
    int pressScreenX = 0, pressScreenY = 0;
    Vertex* dragVertex = nullptr;
    ConsPoint* connectTarget = nullptr;
    Vertex* hoverEndVertex = nullptr;
    Carving* newFigure = nullptr;
    BoardPixel rubberPixel;
    bool attachPending = false;
    ConsPoint* attachSource = nullptr;
    Carving* attachCarving = nullptr;
    ConsPoint* attachPreview = nullptr;
    int attachPreviewKind = 0;
    Vertex* targetVertex = nullptr;
    bool menuVisible = false;
    int menuTimer = 0;
    UndoEvent* lastCheckPoint = nullptr;
    SnapShot snapshot;
    Carving* clickCarving = nullptr;
    Carving* hoverTabCarving = nullptr;
    int hoverTabIndex = -1;
    Carving* dragTabCarving = nullptr;
    int dragTabIndex = -1;
    Vertex* cornerVertex = nullptr;
    QPointF cornerOrigin;
    double cornerAngle = 0, cornerMax = 0;
    int cornerKind = 0;
    bool filletActive = false;
    bool startFromVertex = false;
    InputMode viewMode = 0;
    bool rightClickArmed = false;
    int rightClickX = 0, rightClickY = 0;
    bool controlPointsBySession = false;
    // The panel's view that stands in for this one; guarded, so that a panel
    // taken down without handing the view back leaves nothing dangling.
    QPointer<BoardWin> surrogate;
    // The vertex the figure under construction continues at, and whether the
    // figure was continued from an existing end point.
    Vertex* drawVertex = nullptr;
    bool continuedEnd = false;
    // The anchor-group dialog is open.
    bool anchorDialogOpen = false;
    // The placement dialog armed for the drill or mortise tool (owned).
    PlacementDialog* placementDialog = nullptr;
    // The profile editor's reference x and its two offsets (x also snaps to
    // them when the reference is positive).
    double profileRef = 0, profileOffset1 = 0, profileOffset2 = 0;
    bool profileSnap = false;
    // A click near an outline picks any carving, not only selected ones.
    bool pickAnyPath = true;

    // ---- Attachments, dimensions and structure edits ----
    // The value-entry popup at a view position, showing `shown` (or the
    // variable's name); false when cancelled or invalid. A named variable
    // (a new one starts at newVarValue board units) goes to var, else the
    // typed number to value.
    struct EntryResult {
        double value = 0;
        ConsValue* var = nullptr;
    };
    virtual bool askEntry(const QPoint& viewPos, ConsValue* shownVar, double shown, int decimals, bool allowVars,
                          double newVarValue, EntryResult* out);
    // The pointer's current position in the view.
    QPoint pointerPos() const;
    void constraintError();
    // Attachments: the carving of a constraint point (an arc centre stands for
    // its vertex), whether a distance counts as the user's attachment, and the
    // carving an attachment label belongs to.
    static Carving* pointCarving(ConsPoint* point);
    static bool isUserAttachment(Constraint* constraint);
    static Carving* attachmentCarving(Constraint* constraint);
    // Moves the carving, or every carving of its nearest whole-moving group.
    static void moveWithGroup(Carving* carving, double dx, double dy);
    bool setAttachment(const QPoint& pos, ConsPoint* a, ConsPoint* b, int axis);
    bool editAttachment(const QPoint& pos, DistanceCons* attachment);
    void edAttach(int remove);
    void edAttach0() { edAttach(0); }
    void edAttach1() { edAttach(1); }
    void attach(int useCentre);
    void attach0() { attach(0); }
    void attach1() { attach(1); }
    void finishAttach(const QPoint& pos);
    int removeUserConstraints(Board* board, bool countOnly);
    void removeUserConstraints0();
    void applyEqual(Carving* carving, Vertex* from, Vertex* to);
    void clearEqualRef();
    double equalRefValue = 0;
    Carving* equalRefCarving = nullptr;
    // The label the context menu was opened on: its pick index, kind and data.
    int menuAttachIndex = -1;
    int menuAttachKind = 0;
    void* menuAttachData = nullptr;

    // Lengths, angles, radii, orientation and corner rounding.
    static DistanceCons* lengthConstraint(Vertex* from, Vertex* to);
    static AngleCons* cornerAngleConstraint(Vertex* corner, Vertex* from, Vertex* to);
    static DistanceCons* orientConstraint(Vertex* from, Vertex* to);
    void editLength(int remove);
    void editLength0() { editLength(0); }
    void editLength1() { editLength(1); }
    void editAngle(int remove);
    void editAngle0() { editAngle(0); }
    void editAngle1() { editAngle(1); }
    void editRadius(int remove);
    void editRadius0() { editRadius(0); }
    void editRadius1() { editRadius(1); }
    void orientSelected(int code);
    void orientSelected() override;
    int currentOrient(Vertex* vertex);
    void initOrientMenu(Vertex* vertex);
    bool initRoundCorner(Vertex* vertex);
    void roundAllCorners(Carving* carving, Vertex* corner);
    Vertex* dimFrom = nullptr;
    Vertex* dimTo = nullptr;
    Vertex* dimCorner = nullptr;
    Vertex* menuSegmentVertex = nullptr;
    Carving* menuCarving = nullptr;
    QPointF cornerBisector;

    // Vertex and figure structure.
    void delVertex();
    void setIntersect(int kind);
    void setIntersect() override;
    void breakVertex();
    void splitVertex();
    void setForm(int form);
    void setForm() override;
    void toggleArcDir();
    void splitCarving();
    Vertex* splitCarving(Carving* carving, bool alongProfile);
    // The same, in the caller's step when ownStep is false.
    Vertex* splitCarving(Carving* carving, bool alongProfile, bool ownStep);
    void breakCarving(Carving* carving);
    void breakCarving() { breakCarving(menuCarving); }
    bool doBreak(Vertex* vertex);
    bool splitBezier(Vertex* vertex);
    void toggleIntersect();
    // Turns the drawn figure's vertex between smooth and corner.
    void toggleDrawnJoin(Vertex* vertex, bool seedHandle, bool anyJoin);
    void undoLastVertex();
    void endSmartBezierTool();
    void endTool(bool force);
    bool cancelLineCarving();

    // The context menu.
    void setContextMenu();
    void popupSelectionMenu(const QPoint& screenPos);
    void quickMore(const QPoint& screenPos) { popupSelectionMenu(screenPos); }
    // The right press: the Smart Bezier menu, or the context menu for what
    // lies under the pointer.
    InputMode contextPress(QMouseEvent* event, const QPoint& at);
    // A left press on a dimension label or attachment, or with one of the
    // one-click editing tools; false when the action is none of these.
    bool editPress(HitAction action, QMouseEvent* event, const QPoint& at, InputMode* mode);


    // ---- Pattern placement and drops ----
    // A carving of the pattern on the pixel's board and face at the pixel,
    // resampled to the board's resolution, fitted when the pattern tool's
    // "Scale to fit board" is on, with its first cut settings. The pattern
    // must have height data; no undo step is opened (the caller does).
    Carving* placePattern(const Pattern& pattern, const BoardPixel& at);
    // The selected carving at the pixel whose pattern a dropped pattern would
    // replace, or null.
    Carving* replaceTargetAt(const BoardPixel& pixel);
    void rescalePastedUnits(const QList<CarvingNode*>& nodes, Board* board, int sourceUnitsPerInch);
    // The Pattern tool's click: the pattern chosen in the pattern tool window
    // placed at the pixel as the step "Add Pattern", the choice cleared.
    bool placeChosenPattern(const BoardPixel& at);
    // The deferred import of a dropped catalogue SVG at a board point.
    void dropSvgCatalogItem(const QString& id, Board* board, const QPointF& at, int face);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The pattern the drag in progress carries (no body: none).
    Pattern dropPattern{QString()};

    // ---- One-click objects, text and the shape-builder session ----
    // A click with a figure tool and nothing under construction that makes
    // a whole object at once: a sine or spiral segment, the chosen pattern,
    // a text, a drill hole, counterbore or countersink, a mortise, a
    // keyhole. Each is one undo step; false when the tool makes none here.
    bool oneClickObject(Tool tool, const BoardPixel& at);
    bool placeSineOrSpiral(const BoardPixel& at, bool spiral);
    bool placeText(const BoardPixel& at);
    bool placeDrill(const BoardPixel& at);
    bool placeMortise(const BoardPixel& at);
    bool placeKeyhole(const BoardPixel& at);
    // The name a carving takes from a text: its first non-blank line,
    // simplified, cut to 39 characters and an ellipsis past 40; empty when
    // every line is blank.
    static QString carvingNameFromText(const QString& text);
    // Gives a carving that can take a puff a puff surface of kind 1 or 2, or
    // takes its puff away (0); inside the caller's undo step.
    static void setCarvingPuff(Carving* carving, int kind);
    // The raster style a text carving shows now: the kind of its puff when
    // that is 1 or 2, else 0.
    static int carvingTextShape(const Carving* carving);
    // Edit Text on one carving (a text carving, or text along the carving's
    // outline), inside the caller's undo step; false when it is neither
    // kind or no text dialog is there, else true with whether the carving
    // took the dialog's text.
    bool editTextOf(Carving* carving, bool* accepted = nullptr);
    // The text pattern of the dialog's answer under the name (no relief
    // when the dialog drew no outline).
    static Pattern textPatternFromDialog(TextDialog* dialog, const QString& name);
    // A moved vertex's figure keeps its mirror union, which is selected in
    // place of its members.
    void keepMirrorUnion(Carving* carving);
    // The smart-Bezier press-and-drag has ended: the figure goes on from the
    // dragged vertex, its next handle mirroring the previous one.
    void endSmartHandle();
    // The open end a smart-Bezier drag closed on becomes smooth: a tangent
    // join whose two handles point opposite ways (the outgoing one kept).
    void smoothJoinAt(Vertex* vertex);
    // The shape-builder stroke has ended: its regions merged or erased as
    // one step, the session ended.
    void commitShapeBuilder();
    // Starts a shape-builder session over the selected closed figures of a
    // face when none runs and there are two or more; ends one.
    void sbEnsureSession();
    void sbReset();
    // The stroke: the press starts a new choice with the region under the
    // pointer (erasing with Alt), every move adds the regions the pointer
    // crossed since the last one; outside a stroke the move only tracks the
    // region under the pointer.
    InputMode sbPress(const BoardPixel& at, bool erase);
    void sbMove(const BoardPixel& at, bool stroke);
    // The session's region under a pixel of its board and face; -1 none.
    int sbRegionAt(const BoardPixel& at) const;
    // Hands the session's regions, picks and hover to the drawing.
    void sbShow();
    // After an undo or redo: the session ends, and starts again over the
    // figures now there while the shape builder is the tool.
    void sbRestart();
    ShapeBuilderSession* sbSession = nullptr;
    Board* sbBoard = nullptr;
    int sbFace = 0;
    int sbHover = -1;
    QSet<int> sbPicked;
    bool sbErase = false;
    QPointF sbLast;

public slots:
    // ---- Trim, tabs, holes and gears: the tab menu's commands ----
    void addTabHere();
    void deleteTab();
    void distributeTabs();
    void deleteAllTabs();

    void toolChanged(int tool) override;
    void menuShow() override;
    void menuHide() override;

protected:
    bool handleTimer(QTimerEvent* event) override;
    // Deletes the selection (the Delete key's release).
    virtual void deleteSelection();

private:
    // Press helpers: the board's history, the finish of a tool after a
    // figure, ending the figure under construction, cancelling, the cursor
    // of the press's mode; the click of a figure tool at the release.
    Undo* boardHistory(Board* board) const;
    void toolFinish();
    void endFigure();
    InputMode cancelPress();
    InputMode finishPress(QMouseEvent* event, InputMode mode);
    bool figureClick(const QPoint& at);
    // The carvings the rubber band selected or toggled so far.
    QList<Carving*> bandToggled;

    void nudge(int key);
    void setCursorTo(const QCursor* cursor);
    void closePlacement();

    int heldModifiers = 0;
    const QCursor* lastCursor = nullptr;
};

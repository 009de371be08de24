// The project document: one piece of wood with its size, units and six faces,
// the carving trees laid out on each face, the working grids the render fills,
// the bits chosen for the board, its machine and laser options and the undo
// history every edit records into. One board is one project file.
#pragma once

#include "board/FaceGrid.h"
#include "board/PocketFloor.h"

#include "bits/QualityEnum.h"
#include "carving/CarvingBoard.h"
#include "carving/LaserMaterial.h"
#include "constraints/ConsPoint.h"
#include "core/Base32.h"
#include "core/NotesBoard.h"
#include "core/TaskGroup.h"
#include "core/UndoEvent.h"
#include "core/UndoTarget.h"
#include "geometry/PathList.h"
#include "patterns/BoardFaceSource.h"
#include "patterns/Pattern.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BoardScript;
class BoardViewLink;
class Fio;
class Carving;
class Cut;
class CarvingGroup;
class CarvingVectorGroup;
struct CarvingInfo;
struct LayerSlice;
struct LayerSliceSpec;
class Vertex;

class Board : public NotesBoard, public CarvingBoard, public UndoTarget {
    Q_OBJECT
public:
    // 0 the top face; 0 and 3, 1 and 4, 2 and 5 are opposite faces.
    enum Face { Face0 = 0, Face1 = 1, Face2 = 2, Face3 = 3, Face4 = 4, Face5 = 5 };
    static constexpr int FaceCount = 6;
    enum MeasureSystem { Inches = 0, Metric = 1 };
    // The fixed points of a face of width w and height h.
    enum AnchorKind {
        AnchorOrigin = 0,      // (0, 0)
        AnchorCentre = 1,      // (w/2, h/2)
        AnchorFarCorner = 2,   // (w, h)
        AnchorBottomMiddle = 3, // (w/2, 0)
        AnchorTopMiddle = 4,   // (w/2, h)
        AnchorLeftMiddle = 5,  // (0, h/2)
        AnchorRightMiddle = 6, // (w, h/2)
    };
    static constexpr int AnchorKinds = 7;
    // Undo codes of the board's own events.
    enum Event {
        NodeAddedEvent = 600,
        NodeTakenEvent = 601,
        ResizeEventCode = 604,
        PatternBitEvent = 605,
        RoughBitEvent = 606,
    };
    // Posted by the last task of a render.
    static constexpr int RenderFinishedEvent = 10370;
    // The largest width, height or thickness in board units that a project
    // record holds; a board beyond it saves but cannot be read back.
    static constexpr int MaxRecordUnits = 200000;
    // The heightmap memory a board works within: twelve bytes a cell of its
    // largest face (it and the face opposite). A larger board works at a
    // coarser resolution, halved until it fits.
    static constexpr qint64 MaxGridBytes = qint64(512) << 20;
    // The budget resize applies: MaxGridBytes unless a process lowered it. A
    // tool that must bound the work per input (the fuzz targets, where each
    // record read clears grids sized by the record's board) lowers it once at
    // start. Values below MinGridBytes, where the largest board a record
    // holds would fit at no resolution, or above MaxGridBytes restore the
    // default.
    static constexpr qint64 MinGridBytes = qint64(2) << 20;
    static void limitGridBytes(qint64 bytes);
    static qint64 gridByteLimit();
    // How a bit is applied to a rectangle of a face.
    enum BitMode { BitApply = 0, BitOptimize = 1, BitFit = 2 };

    // A change of units or size: the new values, then the old ones.
    class ResizeEvent : public UndoEvent {
    public:
        struct Size {
            MeasureSystem measureSystem;
            int upm;
            int width;
            int height;
            int thickness;
        };
        ResizeEvent(UndoTarget* target, const Size& newSize, const Size& oldSize)
            : UndoEvent(target, ResizeEventCode), newSize(newSize), oldSize(oldSize)
        {}
        Size newSize;
        Size oldSize;
    };

    // The copies an array edit is about to make, shown before they exist.
    struct GhostArray {
        int face = 0;
        QList<QRect> rects;
        QList<QPoint> points;
    };

    // The empty board the project reader fills.
    Board();
    Board(int upm, int width, int height, int thickness, MeasureSystem measureSystem, const QString& name,
          bool co2Car, bool editorBoard, bool envelopeBoard, bool trajectoryBoard);
    // Stops and waits for the board's tasks, clears its history, then deletes
    // the nodes of its trees with the constraints on their vertices.
    ~Board() override;
    // Empties the board as closing it would, but keeps it for use: stops its
    // tasks, clears its history, lets go of the bits read for it and deletes
    // the nodes of its trees with the constraints on their vertices. Sizes,
    // settings and the grids (until the next render) stay.
    void removeAllNodes();

    // The bit a board starts with and uses wherever its pattern bit is null:
    // the bit set here, else the program's default bit `prefs.selBit`, which
    // start-up picks from the bit library.
    static Bit* defaultBit();
    static void setDefaultBit(Bit* bit);

    // Resets the document fields to their defaults.
    void init(int upm, MeasureSystem measureSystem, const QString& name);
    // Sets the units and both conversions; moves nothing.
    void setUpm(int upm, MeasureSystem measureSystem);
    // Sets the units and face sizes, places the anchor points and allocates
    // the face grids; records event 604 when asked. False (with the old size
    // kept) when a size is negative or the grids cannot be had.
    bool resize(MeasureSystem measureSystem, int upm, int width, int height, int thickness, bool recordUndo);
    // The skin depth is in the board's measure unit: after a change of
    // measure system from `from` it is converted, so the skin keeps its size.
    void convertSkinDepth(MeasureSystem from);

    bool isTarvish() const;
    bool isTarvish2() const;
    // Either model of the newer machine line.
    bool isTarvishFamily() const { return isTarvish() || isTarvish2(); }

    // ---- Tiles and carve bands (BoardTiles.cpp) ----
    // One tile of a tiled project: the rows of wood it needs (design rows and
    // both supports), its support rows before and after, and its design rows
    // [start, end) on the whole board.
    struct TileLayout {
        qint32 stock = 0;
        qint32 supportBefore = 0;
        qint32 supportAfter = 0;
        qint32 start = 0;
        qint32 end = 0;
        bool operator==(const TileLayout&) const = default;
    };
    // The number of tiles (1 when the project is not tiled).
    int tileCount() const;
    // The layout of tile n; false for n outside the tiling (out untouched)
    // and for a tile without design rows (out filled).
    bool tileLayout(int n, TileLayout& out);
    void tileBand(int n, int& start, int& end);
    void tileSupportFor(int n, int& before, int& after);
    int tileStock(int n);
    // The support in effect: raised to half an inch when the support is cut
    // off or the board has a cut-out.
    int tileSupportValue() const;
    bool hasCutOut() const;
    // Carving at the board end next to a row (0 the start, the height the end).
    bool edgeHasWork(int row) const;
    // The largest z of face 0 in a row.
    float maxZRowDepth(int row) const;
    // A stand-alone board for tile n (owned by the caller), or null with the
    // error set; this board is not changed.
    Board* makeTileBoard(int n, QString& error);
    // The carve band of the tile being compiled: the strip window set by the
    // compile commands, else the band of a tile board.
    bool carveBandBoardY(int& lo, int& hi, int* supportLo, int* supportHi) const;
    bool carveBandRenderY(int& lo, int& hi) const;
    bool carveBandEmitY(int& lo, int& hi) const;
    bool carveBandSupportLo() const;
    bool carveBandSupportHi() const;
    // The widest cut-out bit of the root lists, in board units.
    int cutBitWidthUnits() const;
    // Empties faces 0 and 3 outside the band, keeping the cut-out bit's width.
    void clearOutsideCarveBand();
    // Copies a board for makeTileBoard; by default through its project
    // record (ProjectFile::copy). An empty copier restores the default.
    using RecordCopier = std::function<Board*(const Board& source, QString& error)>;
    static void setRecordCopier(RecordCopier copier);
    // ---- Cut-out completion at carve bands (BoardBandCompletion.cpp) ----
    // Replaces every cut-out of face 0 that crosses a band edge with support
    // stock by its pieces inside the band, each with a full set of holding
    // tabs; routing of a routed cut-out moves onto open rout carvings along
    // the source's edges. Nothing happens when neither support is 1 or more.
    void completeCutOutsAtBand(int bandStart, int bandEnd, int before, int after);
    // A straight cut-out across face 0 at the row, through the board with
    // default tabs; false (nothing added) when it cannot be cut out.
    bool addSupportCut(int row);
    // Moves the routing of a routed cut-out's source onto open rout carvings
    // along the piece's edges off the seams; the piece keeps only the cut-out.
    void splitRoutFromCutOut(Carving* piece, Carving* source, int bandStart, int bandEnd, int before, int after);
    // Stand-ins for the first two (tests record the calls with them); empty
    // functions restore the real work.
    using BandCompletion = std::function<void(Board& board, int bandStart, int bandEnd, int before, int after)>;
    using SupportCut = std::function<void(Board& board, int row)>;
    static void setBandCompletion(BandCompletion complete, SupportCut supportCut);

    // ---- Compile entry (BoardCompile.cpp) ----
    // One program at Draft quality; the builder's error text goes to error.
    QByteArray compile(QString& error, int version);
    // The Draft and Good programs at the compile resolution, in the builder's
    // order; sets the compiled x range and depth from a scan of the faces.
    // Empty, with error set, when the compile resolution cannot be had.
    QList<QByteArray> compileMulti(QString& error, int version);
    // The final compile of a named program at a quality with the listed
    // qualities' carve times.
    QByteArray compile(unsigned version, const QString& name, QualityEnum quality, QList<int> qualities,
                       QString& error);
    // ---- Checks, options and design tips ----
    // (BoardChecks.cpp, BoardAutoOptimize.cpp; the tips are DesignTips.h)
    // How hard a face's relief works the Z axis (inches; all 0 until filled).
    struct ZLoad {
        double travel = 0;
        double zTravel = 0;
        double zPerInch = 0;
        double zPerInchCross = 0;
        double reversalsPerInch = 0;
        double maxDepth = 0;
        Carving* textureCarving = nullptr;
        QString textureName;
        int textureKind = 0;
        double textureInterval = 0;
        double textureDepth = 0;
        double textureHeight = 0;
        bool heightIsPercent = false;
    };
    // The list checks deselect everything, select and name each offender,
    // re-render so the view shows them, and answer true when none was found.
    bool findHiddenCarvings(QList<QString>& names);
    // With reasons, one line for each carving named: the depth it asks, the
    // deepest its bits and the board allow, what bounds it and what to change.
    bool validateCarveDepth(QList<QString>& names, QList<QString>* reasons = nullptr);
    QString tooDeepReason(const Carving* c, const Cut* cut, int face) const;
    // What the compile's depth check would say, without its selection:
    // whether a carving is too deep (never on a rotary or fourth-axis board,
    // where the compile does not check). noticeTooDeep shows catalogue
    // message 6 for it, once per stream (each time without one).
    bool hasTooDeepCarving() const;
    void noticeTooDeep(Fio* fio) const;
    // Carvings reaching past the face (past its ends too unless a carve band
    // is set): errors, or with `clipped` given, the partly-outside outlines
    // that will be cut off at the edge.
    bool validateCarvings(QList<QString>& errors, QList<QString>* clipped);
    bool checkConform(QList<QString>& names);
    // The shown carvings that are meant to cut (on the faces the compile
    // walks, and within the carve band when one is set), by name; those of
    // them whose cut has no bit to cut with go to `withoutBit` too. A compile
    // that wrote no cut while any is listed failed: it is not a blank project.
    QList<QString> carvingsMeantToCarve(QList<QString>* withoutBit = nullptr) const;
    bool hasRaster() const;
    bool isDoubleSided() const;
    // The Z load of a face's maps as they stand; false (and nothing
    // measured) while a render the caller waits for writes them.
    bool zAxisLoad(Face face, ZLoad& out) const;
    // The argument of the heavy z-load message ("%1:%2:%3").
    static QString zLoadWarning(const ZLoad& load);
    // Whether any cut or vector group works with a bit of the user's own.
    bool usesCustomBit() const;
    // Over an inch thick: tells the user (once per thickness unless forced)
    // and answers true.
    bool tooThickToCut(bool force);
    // Selects the through cuts that the bit cannot take through a board of
    // the thickness (measure units) and warns; false when there are any. The
    // pattern bit or null tests each cut against its own bit.
    bool validateThruCuts(float thickness, const Bit* bit);
    // The shallowest truncated depth of a row of face 0 (sixteenths); the
    // largest float for a row off the face.
    float minZRowDepth(int row) const;
    // Writes a window of a float raster as a numbered PNG (name1.png, ...)
    // with its histogram in the log; a diagnostic.
    static void dumpImage(const QString& name, int px, int py, int pxe, int pye, int stride, float* values);
    // The patterns of the visible pattern carvings, each once (by uuid, or
    // by name without one), in face and tree order.
    QList<const Pattern*> patternsToExtract() const;
    // Saves those patterns into a new library category the user names;
    // false when cancelled or when no pattern library is at hand.
    bool extractPatterns();

    // Jig and machine options of one compile. A jig is present when one of
    // its offsets is not 0; the name alone makes none.
    bool hasJig() const
    {
        return jigOffsets[0] != 0 || jigOffsets[1] != 0 || jigOffsets[2] != 0 || jigOffsets[3] != 0;
    }
    void getJig(QString& name, float& widthOfs1, float& widthOfs2, float& lengthOfs, float& cornerOfs) const
    {
        name = jigName;
        widthOfs1 = jigOffsets[0];
        widthOfs2 = jigOffsets[1];
        lengthOfs = jigOffsets[2];
        cornerOfs = jigOffsets[3];
    }
    // Whether carving reaches the first or last row of face 0 or face 3.
    bool needJig() const;
    // Whether every column of the face has `count` untouched cells among
    // the rows [first, end), rows past the face counting as missing.
    bool checkJigEdge(Face face, int first, int end, int count) const;
    bool checkJig() const { return false; }
    void setJig(const QString& name, float width1, float width2, float length, float corner);
    // Also clears the probe, hand-placement and rollers options.
    void clearJig();
    void setUseFeelpoint(bool on) { useFeelpoint = on; }
    void setUseManualPlacement(bool on) { useManualPlacement = on; }
    void setKeepUnderRollers(bool on) { keepUnderRollers = on; }
    void setGenerateGCodeOutput(bool on) { generateGCodeOutput = on; }
    void setGCodeMachineType(const QString& name) { gCodeMachineName = name; }
    QString gCodeMachineType() const { return gCodeMachineName; }
    // The carve band of a strip compile (all zero: the whole board).
    void setCarveBand(int first, int end, int before, int after)
    {
        stripStart = first;
        stripEnd = end;
        stripSupportBefore = before;
        stripSupportAfter = after;
    }
    bool hasCarveBand() const { return stripStart < stripEnd; }
    // Auto Optimize: the best bit optimisation on relief-like carvings, no
    // feather on a relief that lies inside another raster, a Small draft on
    // a relief with near-vertical walls. Reads the maps of the last render.
    // autoOptimize works on the face's selection as one unnamed undo step,
    // dropped again when nothing changed; both answer the carvings changed.
    int autoOptimize(Face face);
    int autoOptimizeCarvings(const QList<Carving*>& carvings, Face face);
    bool carvingInsideRaster(Carving* c, Carving* raster, Face face);
    bool carvingHasVerticalWall(Carving* c, Face face) const;

    // Checks the fonts of the text carvings, asking at most once per missing
    // family.
    void verifyFonts();
    // Feathers a rectangle above the board surface; the surface z (0 when
    // the step does not run).
    int featherAboveBoard(int face, int x0, int y0, int x1, int y1, int margin);
    // ---- Feather and draft (forwarded to the renderer) ----
    // Feathers a carving's walls on its face (width in board units, depth in
    // sixteenths; flip feathers inside the outline).
    void feather(Carving* carving, int width, int depth, bool flip);
    // Drafts the walls around a carving by its draft level.
    void doDraft(Carving* carving, int level);
    // Prints a rectangle of a face's z map as letters to the debug log.
    void showData(const char* label, Face face, int x, int y, int width, int height);
    // The laser surface field of a rectangle (new[]-allocated, owned by the
    // caller) from a milling copy of the z map, or null.
    float* buildLaserSurfaceField(int face, const float* millingZ, int x, int y, int w, int h);
    bool isMetric() const { return measureSystem == Metric; }
    float unitsPerCm() const { return _unitsPerCm; }
    int faceWidthUnits(int face) const { return _faceWidth[face]; }
    int faceHeightUnits(int face) const { return _faceHeight[face]; }
    int faceDepthUnits(int face) const { return _faceDepth[face]; }
    ConsPoint* anchorPoint(int kind, int face) { return &anchorPoints[kind][face]; }
    QString name() const { return _name; }
    void setName(const QString& name) { _name = name; }
    // The name a board of this piece kind takes while it has none: "CO2 Car",
    // "Rotary Jig", "Sled" or "Board" (the flags tested in that order).
    QString defaultName() const;
    void setFilePath(const QString& path) { _filePath = path; }
    Bit* roughBit() const override { return roughingBit; }
    QString machineTargetName() const override { return machineTarget; }
    bool isDragster() const override { return co2Car; }
    const QList<CarvingNode*>& rootList(int face) const { return roots[face]; }
    BoardScript* boardScript() const { return _script; }
    void setScript(BoardScript* script) { _script = script; }
    BoardViewLink* boardView() const { return view; }
    // The view that shows the board sets itself; null detaches it.
    void setView(BoardViewLink* v) { view = v; }

    // ---- Undo history ----
    void clearUndo();
    // Clears and deletes the current history and takes the given one (owned
    // by whoever hands it over, usually the view).
    void setUndo(Undo* history);

    // ---- Selection notice ----
    void incSelectState() override;

    // ---- Events ----
    bool event(QEvent* e) override;

    // ---- Editing aids ----
    void setGhostArray(int face, const QList<QRect>& rects, const QList<QPoint>& points);
    void clearGhostArray();
    const GhostArray* ghost() const { return ghostArray.get(); }
    void clearObscured();

    // ---- Render entry, forwarded to the renderer ----
    // Renders the whole board and returns once the render body finished (its
    // bit applications and closing task may still be queued). While the
    // render deferral count is above 0 the request is only recorded. The
    // first flag has no effect; with updateInfo the main window's carving
    // information is refreshed afterwards.
    void render(bool first, bool updateInfo);
    // The same render for an edit made in the window: it runs on the render
    // thread while the GUI thread goes on answering input, and the view keeps
    // what it shows until the render has ended. Requests made meanwhile are
    // gathered into one render after it; a plain render() waits for it first.
    void renderInBackground(bool updateInfo = true);
    // The same, asked for from the event loop: what ends an edit (a panel
    // that hands the board back, a close) asks for its render here, so that
    // no render and no wait for one runs on its own stack.
    void renderLater(bool updateInfo = true);
    // Waits for a background render of this board, if any, and finishes it
    // (its signal and view refresh); before a compile attaches its builder.
    void settleRender();
    // The render body: every face, then the closing task (render thread, or
    // the caller's thread for boards that render at once).
    void renderReal();
    // Renders one face into its maps; analysis renders only the reliefs.
    // Bit applications are queued under *chain (none without a chain and
    // without a program builder).
    void render(Face face, bool analysis, OfflineTask** chain);
    // The closing work of a render, run by its last task.
    void renderEnd(OfflineTask* task);
    // Applies a bit to the rectangle [x0, x1) x [y0, y1) of a face.
    void applyBit(int face, int x0, int y0, int x1, int y1, Bit* bit, BitMode mode, OfflineTask* task, int flags);
    void setFullResPreview(bool on, bool renderNow);
    // Waits for the board's render tasks and clears them.
    void waitTasks();
    void cancelTasks();
    // Frees the face grids and the renderer's buffers, after the tasks stopped.
    void freeBoard();
    // Frees the scratch buffers of the upscaled emission and the active band
    // (waiting for a band render in flight).
    void freeActiveBand();
    // Marks every carving for a rebuild.
    void setDirty();

    // ---- Active band (BoardActiveBand.cpp) ----
    // While the board works at a coarser resolution the view asks for the
    // rows of face 0 in view at full resolution; the renderer composites
    // them on the task pool and publishes them here. Any render of the board
    // drops the band (its rows would show the face as it was).
    struct ActiveBand {
        int face = 0;
        int start = 0; // the first face row held
        int end = 0;   // one past the last
        int width = 0; // face columns, one cell a board unit
        // Heights as the face grids hold them (sixteenths, -1 cut through),
        // row after row.
        std::vector<float> z;
        const float* row(int r) const
        {
            return r >= start && r < end ? z.data() + static_cast<size_t>(r - start) * width : nullptr;
        }
    };
    // The most cells one band holds; a taller request keeps its middle rows.
    static constexpr qint64 MaxActiveBandCells = qint64(1) << 24;
    // Starts rendering rows [top, bottom) of the face at full resolution,
    // replacing a band render in flight. Nothing when the board is not in
    // active-band mode, when the same rows are held or on their way, or
    // while a program is being compiled.
    void renderActiveBand(int face, int top, int bottom);
    // The band held now (null: none); safe from any thread.
    std::shared_ptr<const ActiveBand> activeBand() const;
    // Called by the band render: installs the band when the request it
    // answers is still the latest one. True when installed.
    bool publishActiveBand(int serial, std::shared_ptr<const ActiveBand> band);
    // The band render of a request ended without a band (cancelled, out of
    // memory): the request may be made again.
    void activeBandFailed(int serial);
    // Drops the band and cancels its render; with wait, also waits for a
    // band render still running (it reads the board).
    void dropActiveBand(bool wait);
    // Waits for the band render of the latest request, if any.
    void waitActiveBand();
    // An edit is about to run: cancels a band render still running and waits
    // until it has stopped reading the board. The band on show stays, and
    // the view does not ask for the same rows again; true when a render was
    // cut short (renderActiveBandAgain asks for its rows once the edit is over).
    bool settleActiveBand();
    void renderActiveBandAgain();
    // Active-band mode: on while the board works at a coarser resolution
    // than its units (a positive shift) and is shown by an ordinary view.
    std::atomic<bool> activeBandMode{false};
    // Set from a band request until its render published or failed.
    std::atomic<bool> bandRenderRunning{false};
    // The rows of the band held (both 0 when none).
    std::atomic<int> activeBandStart{0};
    std::atomic<int> activeBandEnd{0};
    // The latest band request; a band render answering an older one is stale.
    std::atomic<int> activeBandSerial{0};

    // ---- Project record (BoardRecord.cpp) ----
    // Writes the board record at the stream's position; false on the first
    // failed write. A dead pattern or roughing bit is dropped, not written.
    bool save(Fio* fio);
    // A new board read from a record, or the board read before under the
    // same tag; null with the error in the stream, nothing left behind.
    static Board* load(Fio* fio);
    // Reads one constraint record of the oldest project records and makes
    // the constraints it stands for.
    bool convertConstraint(Fio* fio);

    // ---- Upkeep (BoardUpkeep.cpp) ----
    // One log line counting the process's constraints by kind and the
    // global variables.
    static void logConstraintCensus(const char* label);
    // Notes a vertex read on the spot of the one before it.
    void flagDuplicateVertex(Vertex* vertex) override { duplicateVertices.append(vertex); }
    // Removes the flagged vertices from figures that keep enough of them
    // (undoable) and empties the list; the count removed.
    int removeDuplicateVertices();
    // Laser mode, or the newer model as the machine target.
    bool isLaserOrTarvish2() const;
    // The edge rout (the first carving of type 4 on face 0) and its bit.
    Carving* getEdgeRout() const;
    Bit* edgeBit() const;
    // Gives the board an edge rout with the bit, or removes it (with undo)
    // for null; the carving, or null when nothing was done.
    CarvingNode* setEdgeBit(Bit* bit);
    // After a resize: moves face 0's carvings by half the size change,
    // except along an axis they are centred on.
    void keepDesignCentred(int oldWidth, int oldHeight);
    // Re-attaches this board's carvings to its anchor points and re-centres
    // centred carvings; false when a constraint could not be kept.
    bool fixConstraints();
    // Before a group renders alone (make pattern): each carving of the group
    // laid out by patterns along its path takes the relief the trajectory
    // makes, at the trajectory's position, as the face walk gives it.
    void renderDecorations(CarvingGroup* group);
    // The upgrades and rebuilds every project read ends with.
    void upgradeAfterLoad(int version);

    // ---- Working resolution (a working cell is subsampleFactor board units square) ----
    // Units per inch, the resolution profile surfaces work at.
    double profileResolution() const { return _unitsPerInch; }
    // Subsample factors for surface detail, an ordinary preview and compiling.
    int surfaceDetailSsf() const;
    int sizeBasedPreviewSsf() const;
    int compileSsf() const;
    // Switches the grids to a factor (same shift: the grids stay); renders
    // afterwards when asked. False, with the old factor and grids kept and
    // no render, when the grids of the new factor cannot be had.
    bool setResolutionSubsampleFactor(int factor, bool renderAfter);
    // Bytes the six faces' working grids need at a shift (six a cell).
    qint64 gridBytes(int shift) const;
    // The working grid of a face at the current shift.
    int gridColumns(int face) const;
    int gridRows(int face) const;
    // The lowest z of the z snapshot over the square of the given radius
    // around a board cell, from 32 x 32-cell block minima; 0 without a
    // snapshot, the largest float for a square wholly off the face.
    float zDepthCacheFloor(int x, int y, int radius, Face face);
    // Takes a copy of a face's z map for zDepthCacheFloor and empties the
    // floor blocks; clearZSnapshot drops both.
    void takeZSnapshot(int face);
    void clearZSnapshot();
    // The snapshot of the face walk, kept as the map is written: the floor
    // blocks are built now, and a 32 x 32-cell block of the map is copied
    // only before the first write that reaches it (every writer calls
    // keepSnapshotOf first). Reads of a block never written come from the
    // map itself, where it is still as it was.
    void takeZSnapshotOnWrite(int face);
    // Before a write to the board cells [x0, x1] x [y0, y1] of the face.
    void keepSnapshotOf(int face, int x0, int y0, int x1, int y1);
    // Before a write whose reach is not known: the whole map is copied.
    void keepWholeSnapshot();
    // Whether a snapshot of the face is held, and its depth at a working cell.
    bool holdsZSnapshot(int face) const;
    float snapshotCell(int column, int row) const;
    // ---- Vectorize and slicing ----
    // Both render the carvings' relief alone at full resolution on the face
    // of the first carving and put the board back as it was afterwards
    // (visibility, working resolution, undo history), then render it again.
    // The outlines of the carvings' combined relief: outer outlines, then
    // with `holes` the holes and the islands inside them of at least the
    // minimum size. Empty for an empty list, and when full resolution
    // cannot be had (with a log line).
    PathList vectorize(const QList<Carving*>& carvings, bool holes);
    // Cuts the carvings' relief into layers of the slice settings' thickness. The
    // list is emptied first; *height (when given) gets the relief's height in
    // inches once it is known (0 before). False with a message in error
    // when nothing was sliced.
    bool sliceRelief(const QList<Carving*>& carvings, const LayerSliceSpec& spec, QList<LayerSlice>& slices,
                     double* height, QString& error);
    // The height of the carvings' relief in inches as sliceRelief reports
    // it; 0 when it cannot be had.
    double reliefHeight(const QList<Carving*>& carvings);
    // ---- Pocket floors (built by the renderer) ----
    // Rebuilds the floor list from the visible pocket carvings of all faces.
    void buildPocketFloors();
    // Drops the list (null afterwards).
    void clearPocketFloors();
    // The faces next to each edge of a face, and the opposite face; a face
    // number outside 0 to 5 is answered unchanged.
    static Face topSide(Face face);
    static Face bottomSide(Face face);
    static Face backSide(Face face);
    static Face leftSide(Face face);
    static Face rightSide(Face face);
    // Fills rows[i - y0][j - x0] for the unit cells y0 <= i < y1, x0 <= j < x1
    // of a face by bilinear interpolation of its working grid, counting only
    // carved neighbours; an uncarved containing cell gives 0.
    void bilinearUpscaleRegion(int face, int x0, int y0, int x1, int y1, float* out, int outStride) const;
    // Switches a face to a full-resolution stand-in holding the upscaled
    // region (the rest 0) and back; nothing at factor 1.
    void emitUpscaleBegin(int face, int x0, int y0, int x1, int y1);
    void emitUpscaleEnd(int face);
    // The face grids as a pattern reads them.
    const BoardFaceSource* faceSource() const { return &_faceSource; }

    // ---- Face node trees ----
    bool addNode(CarvingNode* node, int index, bool recordUndo) override;
    bool takeNode(CarvingNode* node, int index, bool recordUndo) override;
    void postAdd(CarvingNode* node) override;
    void postTake(CarvingNode* node) override;
    // Kept until the board closes, since a render walk on its thread may
    // still hold the node.
    void discardNode(CarvingNode* node) override;
    int findNode(const CarvingNode* node) const override;
    CarvingNode* nodeAt(int face, int index) const override;
    std::shared_mutex& nodeTreeLock() override { return _nodeTreeLock; }

    // ---- Placement edits (BoardPlacement.cpp) ----
    // Turns freshly placed patterns, outlines and paths to match a board shown
    // turned by viewSpin, about the middle of their joint box.
    void orientPlaced(const QList<Carving*>& placed);
    // A copy of the carving added to the face through the clipboard payload;
    // null when nothing was added.
    Carving* duplicateCarving(Carving* carving, int face);
    // Moves a pasted design whose centre-locked carving arrived off this
    // face's centre line back onto it, everything with it; true when moved.
    bool recenterPasted(const QList<CarvingNode*>& pasted, int face);

    // ---- Hit tests (full-resolution board units of the face) ----
    Carving* carvingAt(int face, int x, int y);
    bool carvingInEditMode(const Carving* carving) const;
    int carvingsIn(int face, int x1, int y1, int x2, int y2, QList<Carving*>* out);
    Carving* selectionAt(int face, int x, int y, int tolerance, Carving* after, bool includeLocked);
    Carving* pathAt(int face, int x, int y, int tolerancePixels, bool selectedOnly);

    // ---- Laser mode (BoardLaser.cpp) ----
    // Switches laser mode; switching on refreshes the laser tools and makes
    // "Rastering" the pattern bit (no undo step, no render).
    void setLaser(bool on);
    // Copies the material onto the board (no undo step: the caller marks the
    // project modified) and refreshes the laser tools of a board that uses them.
    void setLaserMaterial(const LaserMaterial& material);
    // Refreshes the three base laser tools from the material.
    void updateLaserBits();
    // The laser tool of a setting, found or made in the bit library; null
    // for a setting without an operation.
    Bit* laserBitFor(const LaserSettings& settings) const;
    static Bit* rasteringBit();
    static Bit* etchingBit();
    static Bit* cuttingBit();
    // Stores the mode; a change clears the selection of every face.
    void setLaserEditMode(bool on);
    // The laser head's place beside (X) and behind (Y) the spindle in
    // inches, and its scan lag in milliseconds; kept in the settings store
    // for the whole program and read from it once.
    static double laserScanLag();
    static void setLaserScanLag(double ms);
    static double laserHeadXOffset();
    static double laserHeadYOffset();
    static void setLaserHeadOffsets(double x, double y);
    // Pushes the effective laser settings of every carving into its default
    // cut (tool and pass depths) and gives laser vector groups their tools.
    void applyLaserSettings();
    // The laser tools of a vector group with laser settings of its own.
    void applyLaserSettingsTo(CarvingVectorGroup* group);
    // Whether a visible carving needs the router, so that a mixed job moves
    // the laser by the head offsets.
    bool hasNonLaserWork() const;
    // Inches the laser moves are shifted by: the head offsets in a mixed job.
    double laserXShift() const;
    double laserYShift() const;
    // The laser settings in use under a group: the first found, and whether
    // any other differs from it. The caller starts with both flags false.
    static void collectGroupLaserSettings(CarvingGroup* group, const LaserMaterial& material, LaserSettings* first,
                                          bool* found, bool* differ);
    // Set while the last laser group had a flat tone that was levelled to the
    // bit's power; the raster generation reads it.
    std::atomic<bool> laserFlatTone{false};
    // Counts every paint of the laser overlay; the view re-uploads on change.
    std::atomic<int> laserPreviewVersion{0};

    // ---- Selection ----
    bool clearSelected(int face);
    bool clearSelected();
    int numSelected(int face) const;
    int numSelected() const;

    // ---- Board undo and bits ----
    bool undo(UndoEvent* event, bool redo) override;
    void setPatternBit(Bit* bit, bool recordUndo);
    void setRoughBit(Bit* bit, bool recordUndo);

    // ---- NotesBoard ----
    QString notes() const override { return _notes; }
    void setNotes(const QString& notes) override { _notes = notes; }
    QString filePath() const override { return _filePath; }
    // The name the compile gives its program files: the file's name less its
    // last extension, "UnNamed" while the board has no file.
    QString programName() const;
    Undo* undoHistory() const override { return _undoHistory; }

    // ---- VertexBoard ----
    float unitsPerInch() const override { return _unitsPerInch; }
    void setModified() override;
    bool refreshSuppressed() const override { return suppressRefresh; }
    double faceWidth(int face) const override;
    double faceHeight(int face) const override;
    ConsPoint* fixedPoint(int face, FixedPoint which) const override;

    // ---- CarvingBoard ----
    void setNeedsRender() override { needsRender = true; }
    bool settleRendersForEdit() override;
    double faceDepth(int face) const override;
    bool isRotary() const override { return rotary; }
    bool inLaserEditMode() const override { return laserEditMode; }
    bool fourthAxisWork() const override { return fourthAxis; }
    bool previewsTrajectory() const override { return trajectoryBoard; }
    Bit* patternBit() const override { return _patternBit; }
    int defaultTabHeight() const override { return tabHeightDefault; }
    int defaultMinimumTabs() const override { return minimumTabsDefault; }
    const LaserMaterial& laserMaterial() const override { return _laserMaterial; }
    LaserMaterial& laserMaterial() { return _laserMaterial; }
    CarvingScript* script() const override;
    void rout(int x, int y, int depth, int id, Bit* bit, int face) override;
    void routScaled(int x, int y, int depth16, int id, Bit* bit, int face) override;
    void drill(int x, int y, int depth, int radius, int id, int face) override;
    void keyhole(int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id, int face) override;
    void edgeRout(int start, int length, int depth, Bit* bit, int edge, int inset, int id) override;
    // The deepest pocket floor under the point on the face being rendered
    // (every face outside a face render), sixteenths; 0 when none.
    int pocketFloorZ(int x, int y) const override;
    double zDepthCacheFloor(int x, int y, int radius, int face) override;
    int cellFactor() const override { return subsampleFactor; }
    float snapshotDepth(int face, int x, int y) const override;
    float cellDepth(int face, int x, int y) const override;
    void cellDepths(int face, const CellRun* runs, size_t count, float* out) const override;
    bool resolutionChangedSinceRender() const override { return resolutionChanged; }

    // ---- Document fields ----
    MeasureSystem measureSystem = Inches;
    int upm = 0;
    Bit* roughingBit = nullptr;
    std::array<FaceGrid, FaceCount> grids;
    TaskGroup renderTasks;
    bool selectionPending = false;
    int selectState = 0;
    bool needsRender = false;
    ConsPoint anchorPoints[AnchorKinds][FaceCount];
    ConsPoint boardOrigin;
    std::array<QList<CarvingNode*>, FaceCount> roots;
    std::array<QList<Carving*>, FaceCount> renderLists;
    Base32 boardId;
    short recordWord = 1;
    int finish = 0;
    QString surfaceTexture;
    QString coreTexture;
    double skinDepth = 0; // in the board's measure unit (inches or centimetres)
    double recordReal = 0;
    QString machineTarget;
    // Tiling of long boards.
    bool tiled = false;
    bool hideBoardLines = false;
    QList<int> tileLengths;
    int tileSupport = 0;
    int calculatedTile = -1;
    bool isFence = false;
    int viewSpin = 0;
    bool cutSupportOff = false;
    // The stored carve band of a tile board: its tile number (from 1), the
    // number of tiles, and the design rows [bandStart, bandEnd).
    int bandTile = 0;
    int bandTileCount = 0;
    int bandStart = 0;
    int bandEnd = 0;
    int stripStart = 0;
    int stripEnd = 0;
    int stripSupportBefore = 0;
    int stripSupportAfter = 0;
    QList<TileLayout> tileLayoutCache;
    bool tileLayoutValid = false;
    int lastThickWarning = 0;
    bool co2Car = false;
    bool editorBoard = false;
    bool envelopeBoard = false;
    bool trajectoryBoard = false;
    bool rotary = false;
    // The part-off radius of a rotary blank in board units (0 on other boards).
    int partOff = 0;
    bool lithophane = false;
    bool fourthAxis = false;
    bool laser = false;
    bool laserEditMode = false;
    bool sled = false;
    Pattern scanPatternA;
    Pattern scanPatternB;
    qint32 sledValues[3] = {0, 0, 0};
    bool sledAdd = false;
    qint32 sledWord = 0;
    bool cleaningPass = false;
    bool multiPass = true;
    int coreRadius = 0;
    short recordShorts[3] = {3, 1, 1};
    QImage textureImage;
    bool hasTexture = false;
    bool laserPreviewShown = false;
    bool laserPreviewStale = true;
    int laserPreviewScale = 1;
    // Vertices the last load found on the spot of the vertex before them.
    QList<Vertex*> duplicateVertices;
    bool skipRaster = false;
    // Jig and machine options of the compile in hand.
    // The jig's name (empty: no jig) and its two width offsets, length
    // offset and corner offset in inches.
    QString jigName;
    float jigOffsets[4] = {0, 0, 0, 0};
    bool useFeelpoint = false;
    bool useManualPlacement = false;
    bool keepUnderRollers = false;
    bool generateGCodeOutput = false;
    // The machine definition a G-code compile uses.
    QString gCodeMachineName;
    // Working resolution: a working cell is subsampleFactor (2^resolutionShift)
    // board units square.
    int subsampleFactor = 1;
    int resolutionShift = 0;
    // Full-resolution preview: the switch, the keep-resolution flag and a
    // pending request from another thread (-1 none, else 0 or 1).
    std::atomic<int> fullResPreview{1};
    std::atomic<int> keepResolution{0};
    std::atomic<int> fullResRequest{-1};
    int reservedWord = 0;
    double lithophaneReal = 0;
    int compiledXMin = 0;
    int compiledXMax = 0;
    int compiledMaxZ = 0;
    // The rotary stock's diameter in inches, set when a rotary board is
    // compiled; whether the board holds a carving that conforms to its
    // surface (set by the face walk).
    double rotaryStockDiameter = 0;
    bool hasConformingCarving = false;
    // Render scheduling: while the deferral count is above 0 a render request
    // only sets renderRequested. renderWaiting is set while a render of this
    // board waits for its task; a request made meanwhile (from a timer or a
    // posted event) sets renderAgain and runs after the wait.
    int renderDeferral = 0;
    bool renderRequested = false;
    bool renderWaiting = false;
    bool renderAgain = false;
    // The good step of the board's view, taken by the thread that starts a
    // render, for the render's log line: the render thread never calls into
    // the view, which the window may be tearing down meanwhile.
    int renderViewStep = 0;
    // Set while a render started by renderInBackground writes the face maps:
    // the view draws the surface it built before, not the maps half written.
    // Cleared by the renderer once the render's tasks have all ended (a
    // completion event still queued from an earlier render must not end it).
    std::atomic<bool> surfaceHeld{false};
    // The laser preview overlay of face 0, whether the last render painted it
    // and whether the view must clear what it shows.
    QImage laserOverlay;
    bool laserPainted = false;
    bool laserNeedsClear = false;
    // Set by a change of working resolution, cleared after a whole-board render.
    bool resolutionChanged = false;
    // The auxiliary boards (editor, envelope, trajectory) render their faces
    // only while this is set.
    bool previewChanged = false;
    // Per face: the number of carvings in the render list plus 2.
    int ownerBound[FaceCount] = {2, 2, 2, 2, 2, 2};
    // The shallowest depth of a rotary board's carving zone (sixteenths).
    float rotaryBackDepth = 0;
    // A copy of one face's z map taken by the face walk, and the block minima
    // built from it on demand.
    std::vector<float> zSnapshot;
    int zSnapshotFace = -1;
    std::vector<float> floorBlocks;
    // The copied blocks of a snapshot kept as the map is written (see
    // takeZSnapshotOnWrite): per block its place in snapshotBlocks, -1
    // while it is unwritten; each copy holds 32 x 32 cells, row by row (a
    // copy of the board shares them: they are not written again).
    std::vector<int> snapshotBlockAt;
    std::vector<std::shared_ptr<float[]>> snapshotBlocks;
    bool zSnapshotOnWrite = false;
    // The pockets' floors (null: none built) and the face whose floors
    // pocketFloorZ answers for (-1: any face).
    std::unique_ptr<std::vector<PocketFloor>> pocketFloors;
    int pocketFloorFace = -1;
    int floorBlockColumns = 0;
    int floorBlockRows = 0;
    // The full-resolution stand-in of a face during an upscaled emission:
    // the buffer (kept while the face size stays), the face it stands in for
    // (-1 none) and the factor and shift it replaced.
    FaceGrid upscaleGrid;
    int upscaleFace = -1;
    int upscaleSavedFactor = 1;
    int upscaleSavedShift = 0;
    // While set, vertex reads do not rebuild dirty carvings.
    bool suppressRefresh = false;
    int tabHeightDefault = 1;
    int minimumTabsDefault = 3;

signals:
    void selectionChanged();
    // Also the carving tree's notice that a node's shown information changed.
    void infoChanged(CarvingNode* node) override;
    void nodeInserted(CarvingNode* node);
    void nodeRemoved(CarvingNode* node);
    void rendered();

public slots:
    void doSelectionChanged();

private:
    // The preview render that follows a compile.
    void renderAfterCompile();
    // Has the board's history settle the board's renders before it changes
    // the board (Undo::setBeforeChange).
    void watchHistory();
    // The face grids as BoardFaceSource (the board's own faceWidth answers
    // doubles for the vertex layer).
    class FaceSource : public BoardFaceSource {
    public:
        explicit FaceSource(const Board* board) : board(board) {}
        int faceWidth(int face) const override;
        int faceHeight(int face) const override;
        int faceThickness(int face) const override;
        float unitsPerInch() const override;
        int subsampleShift() const override;
        float faceDepth(int face, int row, int column) const override;
        uint16_t faceCoverage(int face, int row, int column) const override;

    private:
        const Board* board;
    };

    void placeAnchors();
    // Releases the retired band renders that ended; with wait, waits for
    // every one first.
    void reapBandTasks(bool wait);
    // Allocates all six grids at a shift into `out`; false (nothing kept)
    // when the six do not fit the machine's memory or an allocation fails.
    bool allocateGridsAt(int shift, std::array<FaceGrid, FaceCount>& out) const;
    bool allocateGrids();
    void deleteTrees();
    // Deletes the discarded nodes that stand in no list (one that joined a
    // list again goes with its tree).
    void deleteDiscarded();
    // Deletes a node taken from the board with its subtree.
    static void destroyTree(CarvingNode* node);
    Bit* orDefault(Bit* bit) const { return bit ? bit : defaultBit(); }
    // The board's laser material when it has a name, else `fresh`.
    const LaserMaterial& activeLaserMaterial(LaserMaterial& fresh) const;

    QString _name;
    QString _notes;
    QString _filePath;
    float _unitsPerInch = 0;
    float _unitsPerCm = 0;
    Bit* _patternBit = nullptr;
    BoardViewLink* view = nullptr;
    std::unique_ptr<GhostArray> ghostArray;
    int _faceWidth[FaceCount] = {};
    int _faceHeight[FaceCount] = {};
    int _faceDepth[FaceCount] = {};
    Undo* _undoHistory = nullptr;
    // The board made its history itself (a view's history belongs to the view).
    bool ownsHistory = false;
    BoardScript* _script = nullptr;
    std::shared_mutex _nodeTreeLock;
    // Nodes no history can bring back; see discardNode.
    QList<CarvingNode*> discarded;
    LaserMaterial _laserMaterial;
    FaceSource _faceSource{this};
    // The band state the band render and the view share.
    mutable std::mutex bandMutex;
    std::shared_ptr<const ActiveBand> _activeBand;
    OfflineTask* bandTask = nullptr;
    // Band renders replaced or dropped that may still be queued or running.
    QList<OfflineTask*> retiredBandTasks;
    int bandRequestFace = -1;
    int bandRequestTop = 0;
    int bandRequestBottom = 0;
};

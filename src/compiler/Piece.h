// One board as one quality's program sees it: the faces being carved, the
// cut elements each face collects, the bit table, and the per-face driver
// that orders the elements and has the operation generators write them.
#pragma once

#include "bits/Bit.h"
#include "bits/QualityEnum.h"
#include "compiler/CutElement.h"
#include "core/HeldLog.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

class QSaveFile;
class Bit;
class Board;
class Piece;
class ProjectWriter;
class RasterAhead;
class Script4;
class SealedVectorPlans;
class VectorStretch;

// Turns one element into machine operations through the piece's writer.
// Before it writes an element's operations a generator calls
// Piece::_checkAddBitEntry with the piece's currentBitEntry and stores the
// answer there afterwards. A failure goes into `error` (the first one counts)
// and, for a clearer message, Piece::fail.
class CutGenerator {
public:
    virtual ~CutGenerator() = default;
    virtual void generate(Piece& piece, CutElement* element, CutElement* next, Error& error) = 0;
    // Whether vector and pocket elements go to Piece::generateVector as they
    // are and nothing else touches them: only then are their points worked
    // out ahead of their turns.
    virtual bool vectorsThroughPiece() const { return false; }
};

class Piece {
public:
    Piece(Script4* script, ProjectWriter* writer, Board* board, BoardFlagsEnum flags);
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // The process-wide generator of operations (not owned); with none every
    // element fails, so a face is never reported done without its work.
    static void setGenerator(CutGenerator* generator);
    static CutGenerator* generator();

    // Finishes the previous face (answering its first generator error) and
    // starts `face`.
    Error addFace(int face);
    // Finishes the last face and hands the X range and depth to the writer.
    Error endPiece();

    BitEntry* addBit(Bit* bit);
    // Makes the element current and adds it to the face's work; the piece
    // owns it. The element current before it is sealed: the builder writes
    // only the current element, so the plan of a vector cut can be made from
    // here on (see _seal).
    void addElement(CutElement* element);
    // The walk of the face's outlines and pockets is over for now: the
    // current element is sealed as the next one would seal it. A later
    // write to it must go through writable() first.
    void sealCurrent();
    // The walk of the face's outlines and pockets has ended and let its
    // helper threads go: the current element is sealed, and the plans still
    // waiting are made on the cores the walk no longer takes.
    void vectorWalkDone();
    // Before the builder writes the current element again: a plan made of
    // it since sealCurrent is dropped.
    void writable(const CutElement* element);
    // Before a walk's helper threads start filling detached vector cuts (on
    // the builder's thread): the piece can take their plans from them.
    void readySealedPlans();
    // A detached vector cut a walk has filled and closed on a helper thread:
    // nothing writes it before its commit, so its plan can start now, from
    // any thread, while the walk goes on.
    void sealDetached(const VectorElement* element, const Bit* bit);
    // A detached cut dropped without its commit (from any thread): its plan
    // goes first.
    void dropDetached(const VectorElement* element);
    // A detached cut's commit: added as addElement adds a cut; sealed
    // already, it stays current as sealCurrent leaves one.
    void addDetached(VectorElement* element);

    int width() const;
    int height() const;
    int depth() const;
    void updateMinMaxUPI(int lo, int hi);
    void getMinMaxUPI(int* lo, int* hi) const;
    void getMaxZUPI(int* z) const;

    // Decides whether a bit record must be written before `next` is carved
    // with `current` after `previous`, and whether the machine must load a
    // bit; see the source for the rules.
    BitEntry* _checkAddBitEntry(BitEntry* previous, BitEntry* current, CutElement* next, bool& toolChange,
                                bool& lastOfTool);
    // The first failure text of the face in hand (for generators).
    void fail(const QString& text);
    QString errorText() const { return _errorText; }

    QList<CutElement*> _orderCuts();

    // ---- Tool-path points (PiecePoints.cpp) ----
    // One point: machine x and y (on a fourth-axis board y is the fourth
    // axis), depth below the surface (positive down), feed in inches per
    // second and laser power (-1 none).
    struct VelPoint {
        double x = 0;
        double y = 0;
        double z = 0;
        double velocity = 0;
        double power = -1;
    };
    // Raises the piece's depth and the current bit record's to the deepest
    // point; nothing when skip is set.
    void _noteDepth(const QList<VelPoint>& points, bool skip);
    // The same for the deepest point of a list, and that depth (at least 0).
    void _noteDepth(double deepest);
    // The same without its log line, and that line for a cut with the bit.
    void _raiseDepth(double deepest);
    static QString _depthLine(const Bit* bit, double deepest);
    static double _deepest(const QList<VelPoint>& points);
    // The second point format (HB_POINT_FORMAT_V2, the second newer-line
    // model, a laser or the fourth axis).
    bool useV2PointFormat(bool laser, bool wAxis) const;
    static int floatsPerPoint(bool formatV2, bool wAxis, bool laser);
    // The float block of an operation: little-endian floats, the velocity
    // last; laser points moved by the laser head's offsets (inches), a
    // fourth-axis laser's velocity scaled to one turn and capped at 9 in/s.
    // A long list may be written by up to `threads` threads.
    QByteArray _writePoints(const QList<VelPoint>& points, bool formatV2, bool wAxis, bool laser,
                            double laserXShift, double laserYShift, int threads = 1) const;
    // The block with points on straight runs within the tolerance dropped,
    // reduced in up to `threads` chunks; stride floats a point, the first
    // dims of them the coordinates. One chunk may be worked in up to
    // `stretches` stretches on the pool's helpers: the same points.
    QByteArray _reducePoints(const QByteArray& block, int threads, int stride, int dims, double tolerance,
                             int stretches = 1);
    // Merges points closer than 0.0005 in to the last kept one (never the
    // last point, never a change of laser power) and slows moves faster than
    // the machine's point rate, in place; the new size in bytes.
    int _capPointRate(float* data, int bytes, int stride, bool formatV2, bool wAxis, bool laser, int& merged,
                      int& slowed);
    // A written point block reduced (in `threads` chunks) and rate-capped,
    // audited before and after under the two tags, the cap's work logged
    // under `tag`.
    QByteArray _packPoints(const QByteArray& block, const char* rawTag, const char* tag, int threads, int stride,
                           bool formatV2, bool wAxis, bool laser, double tolerance);
    // The same up to the cap, without its log line and the packed block's
    // audit: it answers the cap's counts instead.
    QByteArray _packPointsCounted(const QByteArray& block, const char* rawTag, int threads, int stride,
                                  bool formatV2, bool wAxis, bool laser, double tolerance, int& merged, int& slowed,
                                  int stretches = 1);
    // The cap's log line under `tag`, when it merged or slowed anything.
    void _notePacked(const char* tag, int merged, int slowed);
    // That line, empty when the cap did nothing.
    static QString _packedLine(const char* tag, int merged, int slowed);
    // Where a pocket earlier in the cut order has cleared the wood, later
    // vector cuts start their passes at its floor (less 0.05 in) and keep
    // their moves between cuts low (PieceEarlierPockets.cpp).
    void _useEarlierPockets(const QList<CutElement*>& ordered);
    // Diagnostics of a block (HB_POINT_AUDIT=1: statistics to the log;
    // HB_POINT_DUMP=PREFIX: the points to PREFIX_NN_TAG.xyz); the block is
    // not changed.
    static void _auditPoints(const char* tag, const QByteArray& block, int stride, bool formatV2, bool wAxis);
    static std::atomic<qint64> _reduceMs;
    static std::atomic<qint64> _reducePts;
    static std::atomic<qint64> _reduceCalls;
    // Nanoseconds of reduction not yet a whole millisecond of _reduceMs.
    static std::atomic<qint64> _reduceRestNs;

    // ---- Generator time table (PieceStages.cpp) ----
    // Each generator adds its time and one call to its row however it ends;
    // reportStages() logs the table (no compile step calls it) and answers
    // the lines it logged.
    static constexpr int StageCount = 6;
    static const char* const _stageNames[StageCount];
    static std::atomic<qint64> _stageMs[StageCount];
    static std::atomic<int> _stageCalls[StageCount];
    // The nanoseconds of each row not yet a whole millisecond of _stageMs: the
    // rows count milliseconds, but most generator calls take less than one.
    static std::atomic<qint64> _stageRestNs[StageCount];
    // Adds ns to a millisecond counter, keeping what is short of a whole
    // millisecond in rest for the next call.
    static void addElapsed(std::atomic<qint64>& ms, std::atomic<qint64>& rest, qint64 ns);
    // Empties the table and the reduction's figures.
    static void resetStages();
    // The row of a generator by its function name; unknown names share the
    // last row (the edge rout's).
    static int stageIndex(const char* name);
    static QStringList reportStages();
    // Times one generator call into its row.
    class StageTimer {
    public:
        explicit StageTimer(const char* name);
        ~StageTimer();
        StageTimer(const StageTimer&) = delete;
        StageTimer& operator=(const StageTimer&) = delete;

    private:
        int _index;
        qint64 _startNs;
    };

    // ---- Relief raster operation (PieceRaster.cpp) ----
    // Turns a raster element into one raster operation: its grids are
    // transposed in place (a run of cellsY values is one row at fixed X) and
    // the packed, reduced and rate-capped point block stays in the element.
    // A bit without depth of cut, grids that do not match the element's size
    // or a row count out of reason fail with ERR_FATAL and write nothing.
    void generateRaster(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    // The schedule of the roughing passes for an element's quality: the
    // first of two streams roughs at Draft, the second at Optimal; any other
    // quality is logged and roughs at Draft.
    static QualityEnum rasterBitQuality(int quality);
    // What every pass of a raster element needs, from the element, its bit's
    // description and the board, or why the bit cannot carve it.
    struct RasterSetup {
        enum Status { Ok, NoPassDepth, TooManyPasses } status = Ok;
        QualityEnum bitQuality = QUALITY_DRAFT;
        QualityEnum quality = QUALITY_DRAFT;
        bool laser = false, fourthAxis = false, rotary = false, formatV2 = false;
        bool rough = false, finish = false, useMaxPass = false, clean = false, laserEdges = false;
        int cellsX = 0, cellsY = 0, passes = 0, window = 1;
        double u = 0, stepOver = 0, coarse = 0, boardWidth = 0, xFactor = 1, yFactor = 1, margin = 0;
        double deepestCut = 0, passDepth = 0, cleanDepth = 0, cutting = 0, cleanLimit = 0;
        double thickness = 0, throughDepth = 0, offset = 0, tz = 0, yOverscan = 0, powerPercent = 0, unit = 0;
        bool operator==(const RasterSetup&) const = default;
    };
    RasterSetup _rasterSetup(const RasterElement& e, const Bit& bit) const;
    // A raster element's passes as points. Made in turn (`live`: its lines go
    // out as they come), or ahead on a helper thread from when the builder has
    // written the element, with its lines, its packed block and the bit's
    // working state kept until the element's turn.
    struct RasterPlan {
        bool live = false;
        QStringList log;
        QList<VelPoint> points;
        QByteArray block; // ahead: packed and reduced
        int merged = 0;
        int slowed = 0;
        qint64 deadbandSamples = 0;
        qint64 deadbandChanged = 0;
        double deadbandTotal = 0;
        double deadbandWorst = 0;
        std::optional<Bit::RasterFeed> feed;
    };
    // False when the passes could not be made: in turn the element has
    // failed (logged, with ERR_FATAL in `error`); ahead its turn makes it.
    bool _rasterPasses(RasterElement& e, const Bit& bit, const RasterSetup& s, RasterPlan& plan, Error& error);
    // How far a raster's points may move as they are reduced.
    double _rasterTolerance(const RasterSetup& s, const Bit& bit) const;
    // The planned points written as a block of the setup's format.
    QByteArray _rasterBlock(const RasterSetup& s, const QList<VelPoint>& points) const;
    // Off: every raster element is made in its turn (tests compare the two).
    static bool planRastersAhead;
    // How many raster turns took a plan made ahead (diagnostics).
    static std::atomic<int> rasterPlansTaken;

    // ---- Vector, cut-through, drill, keyhole and edge-rout operations ----
    // Each turns one element into one G-code operation through the writer;
    // chainBegin and chainEnd are settled by _checkAddBitEntry. An element of
    // another kind, or a vector element without points, gives nothing. A bit
    // that cannot cut (no depth per pass, no width) fails with ERR_FATAL and
    // writes no operation. The point block stays in the element until the
    // piece is gone, since the operation only points at it.
    void generateVector(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    // What every pass of a vector element with a bit needs, or why the bit
    // cannot cut it.
    struct VectorSchedule {
        enum Status { Ok, NoPassDepth, TooManyPasses } status = Ok;
        bool laser = false;
        bool clean = false;
        bool fourthAxis = false;
        bool formatV2 = false;
        double powerFraction = 1;
        double depth = 0;
        double passDepth = 0;
        double fudged = 0;
        double cleanDepth = 0;
        double cutting = 0;
        int passes = 0;
    };
    VectorSchedule _vectorSchedule(const VectorElement& e, const Bit& bit) const;
    // A vector element's passes as points and their written block. Made in
    // turn (`live`: its log lines go out as they come and the block is packed
    // by the caller), or ahead on a helper thread for a run of elements, with
    // the lines and the packed block kept until the element's turn.
    struct VectorPlan {
        bool live = false;
        QStringList log;
        // A plan made ahead: its lines joined by "\n", and the lines its
        // turn logs after them (the depth, the rate cap's work or empty).
        QString text;
        QString depthLine;
        QString packedLine;
        QList<VelPoint> points;
        QByteArray block;
        bool packed = false;
        int merged = 0;
        int slowed = 0;
        double deepest = 0;
        // The bit's relative origin after the last pass, as the passes left it.
        float origin = 0;
    };
    void _planVector(const VectorElement& e, const Bit& bit, const VectorSchedule& s, VectorPlan& plan);
    // Starts helper threads on the vector elements of a stretch of `ordered`
    // from `from` on (bounded in points, so that their plans stay small);
    // the elements' turns take the plans. Answers the index after the
    // stretch.
    qsizetype _planVectorsAhead(const QList<CutElement*>& ordered, qsizetype from);
    // Off: every vector element is made in its turn (the program and the log
    // are the same either way; tests compare the two).
    static bool planVectorsAhead;
    // Off: no plan is made while the face is being collected, only in the
    // stretches after its ordering (tests compare the two).
    static bool planSealedVectors;
    // How many turns took a plan made of their sealed element (diagnostics).
    static std::atomic<int> sealedPlansTaken;
    // How many detached cuts had their plans queued as their walks closed
    // them (diagnostics).
    static std::atomic<int> detachedPlansQueued;
    // Whether plans are made ahead of the turns at all: the builder's own
    // generator, every diagnostic that logs or numbers files as an element
    // is made off.
    bool _plansAhead() const;
    void generateCutThru(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    void generateDrill(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    void generateKeyhole(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    void generateEdgeRout(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error);
    // The arc length along the polyline (x and y) of the nearest point to
    // each tab, sorted; all 0 for a path of fewer than 2 points.
    static QList<double> _tabPositions(const QList<TykMath::Point3d>& path, const QList<TykMath::Point2d>& tabs);
    // The unreduced points of the last of these operations, for diagnostics.
    QList<VelPoint> lastPoints;
    // The operations the generators have written.
    int operationCount = 0;

    // ---- G-code output (PieceGCode.cpp) ----
    // With the board's G-code output on, every face of every quality also
    // becomes a plain G-code file for another controller, shaped by a machine
    // definition, beside a simulator project naming its tools and workpiece.
    // The feeds of one block against depth below the surface, in output units
    // per minute (inches or millimetres).
    struct GCodeFeeds {
        double depth[3] = {0, 0, 0};
        double feed[3] = {0, 0, 0};
        double plunge = 0;
    };
    // Writes one block of tool-path points (stride floats a point: x, y,
    // depth in inches from float `offset`, the velocity in inches per second
    // last) with the tool change, spindle and feed lines it needs; nothing
    // unless a G-code file is open. Depths are multiplied by zScale. Each
    // move runs at its point's velocity, the machine program's own feed, so
    // that the carve time of the program is the time of the file; a plunge
    // (gcodePlunge) at the bit's plunge feed; a point without a velocity at
    // the feed by depth of the bit's schedule for `quality` (raster blocks)
    // or of its vector feeds. With `stream` (the same layout as `points`),
    // each point's velocity there becomes the feed its move was written at.
    // A block holding a coordinate, or a bit feed, that is not a finite
    // number is refused whole: nothing of it is written, the face's files
    // are dropped, and the answer is false with the reason in fail().
    bool outputGCode(const unsigned char* points, int byteCount, double zScale, bool raster,
                     QualityEnum quality, int stride, int offset, QByteArray* stream = nullptr);
    // Whether a move is a plunge: its horizontal travel is shorter than the
    // output's precision, or shorter than a tenth of its descent (both in
    // output units; a rise has a negative descent).
    static bool gcodePlunge(double horizontal, double descent, double precision);
    // The value a single-precision number was written as (its shortest
    // decimal form), as a double: 1.7f gives 1.7, not 1.70000005, so that
    // feeds and coordinates scaled from it carry no float noise.
    static double decimalOf(float value);
    // The safe Z height in output units.
    double safeHeight() const;
    // The feed at a depth: linear between the table's depths, the last feed
    // at or past the last depth, the first at or above the first.
    static double feedByDepth(const GCodeFeeds& feeds, double depth);
    // The file name without extension of a face's G-code: project, side and
    // quality, 0 Draft to 3 Optimal ("Sign_Back_Best").
    static QString gcodeBaseName(const QString& project, int face, int quality);
    // A bit name fit for G-code comments and tool-change templates: only
    // printable ASCII, without the comment and parameter characters.
    static QString gcodeSafeName(const QString& name);
    // Whether a machine type from a project names a definition and nothing
    // else (no folder, no way out of the machines folder).
    static bool isBareMachineName(const QString& name);
    // A JSON string literal (quotes included) of any text.
    static QString jsonQuoted(const QString& text);
    // Copies a simulator project written beside a G-code file to
    // `destination`, its "files" naming `gcodeName` and every other key kept.
    // Empty on success, else the reason; a source that is no simulator
    // project (no JSON object) leaves the destination as it was.
    static QString copySimulatorProject(const QString& source, const QString& destination, const QString& gcodeName);
    // The files of the face in hand (empty when none are being written).
    QString gcodeFilePath() const;
    QString simulatorFilePath() const;

    QString machineName;
    QString gcodeExtension;
    QString lineEnding = QStringLiteral("\n");
    double safeHeightInches = 0.25;
    QString gcodeHeader;
    QString gcodeFooter;
    QString toolChangeTemplate;
    bool spindleControl = true;
    bool coolantControl = true;
    int maxSpindleRpm = 0;
    double spindleDwell = 0;
    // The last block's feeds, and the Y of board row 0 in output units (the
    // machine's Y runs the other way).
    GCodeFeeds gcodeFeeds;
    double yOffset = 0;

    CutElement* currentElement = nullptr;
    Script4* script;
    ProjectWriter* writer;
    Board* board;
    int face = 7;
    BoardFlagsEnum flags;
    int upi = 0;
    int flatMargin = 0;
    int rotaryKeepOutSouth = 0;
    int rotaryKeepOutNorth = 0;
    int backDepth = 0;
    int xMin = INT_MAX;
    int xMax = 0;
    int maxZ = 0;
    qint64 deadbandSamples = 0;
    qint64 deadbandChanged = 0;
    double deadbandTotal = 0;
    double deadbandWorst = 0;
    QList<CutElement*> cuts;
    QList<CutElement*> allElements;
    QList<BitEntry*> bits;
    int toolCount = 0;
    QString toolName;
    bool metric = false;
    BitEntry* currentBitEntry = nullptr;
    BitEntry* previousBitEntry = nullptr;

private:
    Error _endFace();
    // The bit entries of an operation about to be written; false when the
    // generator must stop.
    bool _takeBitEntries(CutElement* element, CutElement* next, bool& chainBegin, bool& chainEnd,
                         const Error& error);
    // Logs and reports a bit that cannot cut the element.
    void _cannotCut(const Bit* bit, const QString& why, Error& error);
    // Packs the points in the first format, reduces them without tolerance
    // and writes the operation; the block is kept in `keep`.
    void _writeFirstFormatOp(const QList<VelPoint>& points, GCodeKindEnum kind, bool chainBegin, bool chainEnd,
                             QByteArray& keep, Error& error);
    // Writes an operation over `block` (owned by the caller's element: the
    // operation keeps a pointer to it). With G-code output on, the block's
    // velocities become the feeds the file was written with (outputGCode).
    void _addGCodeOp(GCodeKindEnum kind, bool chainBegin, bool chainEnd, bool laser, bool wAxis,
                     bool formatV2, QByteArray& block, Error& error);

    QString _errorText;
    // A log line of the element in its turn: held while a turn gathers its
    // lines (_gatherTurnLines), else logged at once after those held.
    void _logLine(const QString& line);
    // Logs the lines held so far as one message, joined by "\n": the log
    // gets the same bytes as from one message a line, at one write. The
    // lines of a run of vector turns are held together; a turn writes them
    // before anything that may log by another way, and the face's turns
    // before any other kind of turn and at their end.
    void _flushTurnLines();
    bool _gatherTurnLines = false;
    HeldLogLines _heldLines;
    // Hands a sealed element's plan to the helpers when its every input is
    // fixed: a router cut (a laser's plan reads the board's head offsets)
    // whose points, flushes, depths and schedule the builder is done with.
    // The ordering may still lift it over an earlier pocket: that drops its
    // plan first (_dropSealedPlan).
    void _seal(CutElement* element);
    // Queues the plan of a vector cut nothing writes again; the sealed plans
    // are set up first only with `create` (the builder's thread). False when
    // it is made in its turn.
    bool _queueSealed(const VectorElement* e, const Bit* bit, bool create);
    void _dropSealedPlan(const CutElement* element);
    // Waits for the helpers of the sealed plans and drops those not taken.
    void _finishSealedPlans();
    // Hands a raster element the builder has written to a helper.
    void _sealRaster(RasterElement* element);
    // Waits for the helpers of the raster plans and drops those not taken.
    void _finishRasterPlans();
    std::shared_ptr<RasterAhead> _rasters;
    // The element added last to the face in hand, sealed when the next comes.
    CutElement* _lastAdded = nullptr;
    // The element sealCurrent sealed while it was still current.
    const CutElement* _sealedCurrent = nullptr;
    std::shared_ptr<SealedVectorPlans> _sealed;
    // The stretches of the face's vector elements being worked out ahead.
    std::vector<std::shared_ptr<VectorStretch>> _stretches;
    // Waits for the helpers of the stretches that end at or before the turn
    // (all of them for -1) and drops those stretches.
    void _finishStretches(qsizetype turn = -1);

    // G-code output state of the face in hand.
    bool _openGCodeFiles();
    bool _readMachineDefinition();
    // Writes the closing lines and keeps the files, or drops them when the
    // face could not be generated whole.
    void _closeGCodeFiles(bool keep);
    void _writeSimulatorTool(const Bit* bit);
    void _gcode(const QString& text);
    void _gcodeLine(const QString& text);
    void _simulator(const QString& text);
    QString _stopSpindleLine() const;
    // Inches or millimetres per board unit.
    double _outputUnitsPerBoardUnit() const;
    // The board's carve length: the carve band with its margins when one is
    // set, else the board's length; board units.
    int _carveLengthUnits() const;
    // Millimetres per board unit, whatever the board's units.
    double _millimetresPerBoardUnit() const;
    std::unique_ptr<QSaveFile> _gcodeFile;
    std::unique_ptr<QSaveFile> _simulatorFile;
    bool _simulatorHasTool = false;
    // A block of the face was refused: its files are not kept.
    bool _gcodeRefused = false;
    // What the controller holds: the modal feed and the last X and Y sent.
    double _lastFeed = 0;
    double _lastX = 0;
    double _lastY = 0;
    double _lastZ = 0;
};

// The board document: construction, units and face sizes, the anchor points,
// the history, the coalesced selection notice, the render-finished event, the
// editing aids and the board's registrations with the layers below it.
#include "board/Board.h"

#include "board/BoardHost.h"
#include "board/BoardRenderService.h"
#include "board/BoardScript.h"
#include "board/BoardViewLink.h"

#include "bits/BitManager.h"
#include "bits/BoardBitInfo.h"
#include "bits/Prefs.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "core/MachineTargets.h"
#include "core/TaskPool.h"
#include "core/Undo.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

namespace {

std::atomic<qint64> gridByteBudget{Board::MaxGridBytes};

Bit*& defaultBitSlot()
{
    static Bit* bit = nullptr;
    return bit;
}

// Answers the bit dialogs for the board.
class BitInfo : public BoardBitInfo {
public:
    bool isMetric(const Board* board) const override { return board->isMetric(); }
    QString machineTargetName(const Board* board) const override { return board->machineTarget; }
    QString projectPath(const Board* board) const override { return board->filePath(); }
    Undo* undoHistory(Board* board) const override { return board->undoHistory(); }
};

// The bit library and dialogs know boards only by pointer; the first board
// made tells them how to read one. Node pointers travel in the board's
// signals, also across threads.
void registerServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<CarvingNode*>();
        static BitInfo info;
        BoardBitInfo::setInstance(&info);
        Bit::setBoardPathSource([](const Board* board) { return board ? board->filePath() : QString(); });
    });
}

} // namespace

Bit* Board::defaultBit()
{
    // The program's default bit is the one start-up (and each tool mode that
    // builds a board) picks from the bit library into prefs; a bit set here
    // stands in for it.
    if (Bit* set = defaultBitSlot())
        return set;
    return prefs.selBit;
}

void Board::setDefaultBit(Bit* bit)
{
    defaultBitSlot() = bit;
}

Board::Board() : Board(0, 0, 0, 0, Inches, QString(), false, false, false, false) {}

Board::Board(int upm_, int width, int height, int thickness, MeasureSystem measureSystem_, const QString& name_,
             bool co2Car_, bool editorBoard_, bool envelopeBoard_, bool trajectoryBoard_)
{
    registerServices();
    for (auto& kind : anchorPoints)
        for (ConsPoint& p : kind)
            p.init(0, 0, true);
    boardOrigin.init(0, 0, true);
    init(upm_, measureSystem_, name_);
    resize(measureSystem_, upm_, width, height, thickness, false);
    boardId = Base32::createUuid();
    recordWord = 1;
    recordShorts[0] = 3;
    recordShorts[1] = 1;
    recordShorts[2] = 1;
    co2Car = co2Car_;
    editorBoard = editorBoard_;
    envelopeBoard = envelopeBoard_;
    trajectoryBoard = trajectoryBoard_;
    // A rotary blank keeps a 3/8 inch core standing.
    coreRadius = static_cast<int>(_unitsPerInch * 3 * 0.125);
    fullResPreview = 1;
    keepResolution = 0;
    fullResRequest = -1;
    skipRaster = false;
    setFullResPreview(false, false);
}

Board::~Board()
{
    cancelTasks();
    if (_undoHistory)
        _undoHistory->clear();
    ghostArray.reset();
    freeBoard();
    BitManager::getInstance()->deleteBits(this);
    // The trees go last: a closed project must not leave its carvings and the
    // constraints on their vertices and on the anchor points behind. The
    // history was cleared above, so every node it kept is discarded by now.
    deleteDiscarded();
    deleteTrees();
    // A history the board made itself dies with it; one handed over by a view
    // belongs to the view, and no longer settles this board.
    if (ownsHistory)
        delete _undoHistory;
    else if (_undoHistory)
        _undoHistory->setBeforeChange({});
    _undoHistory = nullptr;
}

void Board::watchHistory()
{
    // An undo, a redo or a new step reaches the board from anywhere (a menu,
    // a key, a queued call, a timer): the background render that reads the
    // board ends before the history changes it.
    if (_undoHistory)
        _undoHistory->setBeforeChange([this] { settleRendersForEdit(); });
}

void Board::removeAllNodes()
{
    cancelTasks();
    if (_undoHistory)
        _undoHistory->clear();
    ghostArray.reset();
    BitManager::getInstance()->deleteBits(this);
    deleteDiscarded();
    deleteTrees();
    setDirty();
}

void Board::destroyTree(CarvingNode* node)
{
    // Children go before their group: a group only detaches its children.
    if (node->type == CarvingNode::GroupNodeType) {
        auto* group = static_cast<CarvingGroup*>(node);
        const QList<CarvingNode*> children = group->children;
        group->children.clear();
        for (CarvingNode* child : children) {
            child->parent = nullptr;
            child->setBoard(nullptr);
            destroyTree(child);
        }
    }
    node->parent = nullptr;
    node->setBoard(nullptr);
    // A profile carving a surface took lives on with the surface, which frees it.
    if (!node->profileSource)
        delete node;
}

void Board::discardNode(CarvingNode* node)
{
    if (node && !discarded.contains(node))
        discarded.append(node);
}

void Board::deleteDiscarded()
{
    // Which ones are orphans is settled before any is deleted: a discarded
    // group may be the parent another discarded node still points at.
    QList<CarvingNode*> orphans;
    for (CarvingNode* node : std::as_const(discarded))
        if (!node->isListed())
            orphans.append(node);
    discarded.clear();
    for (CarvingNode* node : std::as_const(orphans))
        destroyTree(node);
}

void Board::deleteTrees()
{
    for (QList<CarvingNode*>& list : roots) {
        QList<CarvingNode*> nodes;
        {
            const std::unique_lock lock(_nodeTreeLock);
            nodes.swap(list);
        }
        for (CarvingNode* node : std::as_const(nodes))
            destroyTree(node);
    }
    for (QList<Carving*>& list : renderLists)
        list.clear();
}

void Board::init(int upm_, MeasureSystem measureSystem_, const QString& name_)
{
    setUpm(upm_, measureSystem_);
    // The resize sets the conversions again with the sizes.
    _unitsPerInch = 0;
    _unitsPerCm = 0;
    _name = name_;
    _filePath.clear();
    _patternBit = defaultBit();
    roughingBit = defaultBit();
    view = nullptr;
    ghostArray.reset();
    if (_undoHistory) {
        _undoHistory->clear();
        if (ownsHistory)
            delete _undoHistory;
        else
            _undoHistory->setBeforeChange({});
    }
    _undoHistory = new Undo(2);
    ownsHistory = true;
    watchHistory();
    selectionPending = false;
    needsRender = false;
    reservedWord = 0;
    subsampleFactor = 1;
    resolutionShift = 0;
    for (int f = 0; f < FaceCount; ++f)
        _faceWidth[f] = _faceHeight[f] = _faceDepth[f] = 0;
    finish = 0;
    sled = false;
    laserEditMode = false;
    hasTexture = false;
    cleaningPass = false;
    multiPass = true;
    laserPreviewShown = false;
    laserPreviewStale = true;
    laserPreviewScale = 1;
    machineTarget = MachineTargets::defaultTarget();
    generateGCodeOutput = false;
    tiled = false;
    hideBoardLines = false;
    tileLengths.clear();
    tileSupport = 0;
    calculatedTile = -1;
    isFence = false;
    viewSpin = 0;
    cutSupportOff = false;
    tileLayoutValid = false;
    lastThickWarning = 0;
    co2Car = false;
    rotary = false;
    lithophane = false;
    fourthAxis = false;
    laser = false;
    sledAdd = false;
    for (qint32& v : sledValues)
        v = 0;
    jigName.clear();
    for (float& o : jigOffsets)
        o = 0;
    bandTile = 0;
    bandTileCount = 0;
    bandStart = 0;
    bandEnd = 0;
    stripStart = 0;
    stripEnd = 0;
    stripSupportBefore = 0;
    stripSupportAfter = 0;
    tileLayoutCache.clear();
    rotaryStockDiameter = 0;
    hasConformingCarving = false;
    useFeelpoint = false;
    useManualPlacement = false;
    keepUnderRollers = false;
    gCodeMachineName.clear();
}

void Board::setUpm(int upm_, MeasureSystem measureSystem_)
{
    upm = upm_;
    measureSystem = measureSystem_;
    if (measureSystem == Metric) {
        _unitsPerInch = static_cast<float>(upm * 2.54);
        _unitsPerCm = static_cast<float>(upm);
    } else {
        _unitsPerInch = static_cast<float>(upm);
        _unitsPerCm = static_cast<float>(upm / 2.54);
    }
}

void Board::convertSkinDepth(MeasureSystem from)
{
    if (from == measureSystem)
        return;
    skinDepth = measureSystem == Metric ? skinDepth * 2.54 : skinDepth / 2.54;
}

void Board::limitGridBytes(qint64 bytes)
{
    gridByteBudget.store(bytes >= MinGridBytes && bytes <= MaxGridBytes ? bytes : MaxGridBytes,
                         std::memory_order_relaxed);
}

qint64 Board::gridByteLimit()
{
    return gridByteBudget.load(std::memory_order_relaxed);
}

bool Board::resize(MeasureSystem measureSystem_, int upm_, int width, int height, int thickness, bool recordUndo)
{
    if (upm_ < 0 || width < 0 || height < 0 || thickness < 0)
        return false;
    if (upm == upm_ && measureSystem == measureSystem_ && _faceWidth[0] == width && _faceHeight[0] == height &&
        _faceDepth[0] == thickness)
        return true;
    // The units and the maps change under a render that reads them: it ends
    // first, whoever resizes (the Setup page, an undo, a template).
    settleRendersForEdit();
    const ResizeEvent::Size before{measureSystem, upm, _faceWidth[0], _faceHeight[0], _faceDepth[0]};
    const ResizeEvent::Size after{measureSystem_, upm_, width, height, thickness};
    if (recordUndo && _undoHistory)
        _undoHistory->add(new ResizeEvent(this, after, before), true);
    setUpm(upm_, measureSystem_);
    tileLayoutValid = false;
    setFullResPreview(false, false);
    // A change of units alone keeps the maps; it is applied, so it succeeds
    // (and its undo with it).
    if (!grids[0].isEmpty() && width == before.width && height == before.height &&
        thickness == before.thickness)
        return true;
    freeBoard();
    // Face 0 is the top; faces 1 and 4 are the long edges, 2 and 5 the short ones.
    const int w[FaceCount] = {width, width, height, width, width, height};
    const int h[FaceCount] = {height, thickness, thickness, height, thickness, thickness};
    const int d[FaceCount] = {thickness, height, width, thickness, height, width};
    std::copy(std::begin(w), std::end(w), _faceWidth);
    std::copy(std::begin(h), std::end(h), _faceHeight);
    std::copy(std::begin(d), std::end(d), _faceDepth);
    placeAnchors();
    if (width == 0 || height == 0 || thickness == 0)
        return false;

    static const bool oldWorkShift = !qEnvironmentVariableIsEmpty("HB_OLD_WORKSHIFT");
    if (!oldWorkShift || resolutionShift == 0) {
        // Twelve bytes a cell of the largest face (it and the face opposite)
        // against the budget: a thick board's sides may outgrow its top.
        const double budget = double(gridByteLimit());
        double x = 0;
        for (int f = 0; f < FaceCount; ++f)
            x = std::max(x, double(_faceWidth[f]) * double(_faceHeight[f]));
        int s = 10;
        for (int k = 0; k <= 9; ++k) {
            const double cells = x / std::pow(4.0, k);
            if (cells <= 2147483647.0 && 12 * cells <= budget) {
                s = k;
                break;
            }
        }
        if (s > resolutionShift) {
            resolutionShift = s;
            subsampleFactor = 1 << s;
            qDebug("Board: %d x %d at full resolution is %.0f MB of heightmap -- working at 1/%d", width, height,
                   12 * x / 1048576, 1 << s);
        }
    }
    for (;;) {
        std::array<FaceGrid, FaceCount> fresh;
        if (allocateGridsAt(resolutionShift, fresh)) {
            grids = std::move(fresh);
            setDirty();
            return true;
        }
        if (resolutionShift > 9)
            break;
        ++resolutionShift;
        subsampleFactor = 1 << resolutionShift;
        qDebug("Board: %d x %d would not fit in memory -- working at 1/%d", width, height, subsampleFactor);
    }
    qWarning("Board: %d x %d cannot be worked at any resolution -- the heightmap could not be allocated", width,
             height);
    for (FaceGrid& g : grids)
        g.allocate(1, 1);
    setDirty();
    return true;
}

bool Board::allocateGrids()
{
    // The old grids stay until the new ones are all there.
    std::array<FaceGrid, FaceCount> fresh;
    if (!allocateGridsAt(resolutionShift, fresh))
        return false;
    freeBoard();
    grids = std::move(fresh);
    return true;
}

void Board::placeAnchors()
{
    for (int f = 0; f < FaceCount; ++f) {
        const double w = _faceWidth[f];
        const double h = _faceHeight[f];
        const double at[AnchorKinds][2] = {{0, 0},         {w / 2, h / 2}, {w, h},    {w / 2, 0},
                                           {w / 2, h},     {0, h / 2},     {w, h / 2}};
        for (int k = 0; k < AnchorKinds; ++k)
            anchorPoints[k][f].set(at[k][0], at[k][1], nullptr);
    }
}

bool Board::isTarvish() const
{
    return machineTarget == QLatin1String(tarvishTargetName);
}

QString Board::defaultName() const
{
    if (co2Car)
        return QStringLiteral("CO2 Car");
    if (rotary)
        return QStringLiteral("Rotary Jig");
    if (sled)
        return QStringLiteral("Sled");
    return QStringLiteral("Board");
}

bool Board::isTarvish2() const
{
    return machineTarget == QLatin1String(tarvish2TargetName);
}

// ---- Undo history ----

void Board::clearUndo()
{
    if (_undoHistory)
        _undoHistory->clear();
}

void Board::setUndo(Undo* history)
{
    if (history == _undoHistory)
        return;
    // A history handed in stays its owner's: the board only clears it when
    // letting go. Only the board's own history is deleted.
    if (_undoHistory) {
        _undoHistory->clear();
        if (ownsHistory)
            delete _undoHistory;
        else
            _undoHistory->setBeforeChange({});
    }
    _undoHistory = history;
    ownsHistory = false;
    watchHistory();
}

// ---- Selection notice ----

void Board::incSelectState()
{
    ++selectState;
    if (!selectionPending) {
        selectionPending = true;
        QTimer::singleShot(0, Qt::PreciseTimer, this, &Board::doSelectionChanged);
    }
}

void Board::doSelectionChanged()
{
    selectionPending = false;
    emit selectionChanged();
}

// ---- Events ----

bool Board::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(RenderFinishedEvent)) {
        if (view) {
            // While the render's hold on the surface lasts the view draws
            // the surface it had, so a frame now would repeat the last one:
            // the hold's end asks for the frame that shows the render.
            if (!surfaceHeld.load())
                view->update(false);
            emit rendered();
        }
        return true;
    }
    return QObject::event(e);
}

// ---- Editing aids ----

void Board::setGhostArray(int face, const QList<QRect>& rects, const QList<QPoint>& points)
{
    if (!ghostArray)
        ghostArray = std::make_unique<GhostArray>();
    ghostArray->face = face;
    ghostArray->rects = rects;
    ghostArray->points = points;
    if (view)
        view->update(false);
}

void Board::clearGhostArray()
{
    ghostArray.reset();
    if (view)
        view->update(false);
}

void Board::clearObscured()
{
    for (const QList<CarvingNode*>& list : roots) {
        CarvingNodeIterator it(list, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            static_cast<Carving*>(n)->obscured = false;
    }
}

// ---- Render entry ----

void Board::render(bool first, bool updateInfo)
{
    // The face is about to change: the band would show it as it was.
    dropActiveBand(false);
    if (renderDeferral > 0) {
        renderRequested = true;
        return;
    }
    if (BoardRenderService* service = BoardRenderService::instance())
        service->render(this, first, updateInfo);
}

void Board::renderInBackground(bool updateInfo)
{
    dropActiveBand(false);
    if (renderDeferral > 0) {
        renderRequested = true;
        return;
    }
    if (BoardRenderService* service = BoardRenderService::instance())
        service->renderInBackground(this, updateInfo);
}

void Board::renderLater(bool updateInfo)
{
    // While renders are deferred the request is only recorded, as any is.
    if (renderDeferral > 0) {
        renderRequested = true;
        return;
    }
    // Posted to the board itself: dropped with the board, and run from the
    // event loop once every caller on the stack (a panel's last step, a
    // destructor) has returned.
    QMetaObject::invokeMethod(
        this, [this, updateInfo] { renderInBackground(updateInfo); }, Qt::QueuedConnection);
}

void Board::settleRender()
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->settleRender(this);
}

void Board::renderReal()
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->renderReal(this);
}

void Board::render(Face face, bool analysis, OfflineTask** chain)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->renderFace(this, face, analysis, chain);
}

void Board::renderEnd(OfflineTask* task)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->renderEnd(this, task);
}

void Board::applyBit(int face, int x0, int y0, int x1, int y1, Bit* bit, BitMode mode, OfflineTask* task, int flags)
{
    keepWholeSnapshot();
    if (BoardRenderService* service = BoardRenderService::instance())
        service->applyBit(this, face, x0, y0, x1, y1, bit, mode, task, flags);
}

void Board::setFullResPreview(bool on, bool renderNow)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->setFullResPreview(this, on, renderNow);
    else
        fullResPreview = on ? 1 : 0;
}

void Board::waitTasks()
{
    TaskPool& pool = TaskPool::instance();
    bool submitted = false;
    {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        submitted = pool.descendants(&renderTasks).size() > 1;
    }
    // A group that was never filled has nothing to wait for (and would never
    // finish).
    if (!submitted)
        return;
    renderTasks.waitAll();
    renderTasks.clear();
    if (BoardHost* host = BoardHost::instance())
        host->untrackTask(&renderTasks);
}

void Board::cancelTasks()
{
    renderTasks.cancel();
    waitTasks();
    // Cancelling marks an idle group as finished; make it fillable again.
    renderTasks.clear();
}

void Board::freeBoard()
{
    freeActiveBand();
    cancelTasks();
    for (FaceGrid& g : grids)
        g.clear();
}

void Board::freeActiveBand()
{
    if (upscaleFace >= 0) {
        grids[upscaleFace].swap(upscaleGrid);
        subsampleFactor = upscaleSavedFactor;
        resolutionShift = upscaleSavedShift;
        upscaleFace = -1;
    }
    upscaleGrid.clear();
    dropActiveBand(true);
    if (BoardRenderService* service = BoardRenderService::instance())
        service->freeBoard(this);
}

bool Board::settleRendersForEdit()
{
    // A render waited for in line, or a compile's, ends before the edit runs.
    if (renderWaiting || boardScript())
        return false;
    BoardRenderService::cancelRendersForEdit();
    return true;
}

void Board::setDirty()
{
    tileLayoutValid = false;
    for (const QList<CarvingNode*>& list : roots) {
        CarvingNodeIterator it(list, CarvingNodeIterator::All);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            if (auto* c = dynamic_cast<Carving*>(n))
                c->setDirty();
            else if (auto* g = dynamic_cast<CarvingVectorGroup*>(n); g && g->vectorGroupData)
                g->vectorGroupData->refresh(g);
        }
    }
}

// ---- VertexBoard ----

void Board::setModified()
{
    needsRender = true;
    if (_undoHistory)
        _undoHistory->setState(_undoHistory->canUndoState, _undoHistory->canRedoState, true);
}

double Board::faceWidth(int face) const
{
    return face >= 0 && face < FaceCount ? _faceWidth[face] : 0;
}

double Board::faceHeight(int face) const
{
    return face >= 0 && face < FaceCount ? _faceHeight[face] : 0;
}

double Board::faceDepth(int face) const
{
    return face >= 0 && face < FaceCount ? _faceDepth[face] : 0;
}

ConsPoint* Board::fixedPoint(int face, FixedPoint which) const
{
    if (face < 0 || face >= FaceCount)
        return nullptr;
    // The vertex layer's five points are the origin and the ends of the two
    // centre lines.
    static constexpr int kinds[] = {AnchorOrigin, AnchorBottomMiddle, AnchorTopMiddle, AnchorLeftMiddle,
                                    AnchorRightMiddle};
    if (which < 0 || which >= static_cast<int>(std::size(kinds)))
        return nullptr;
    return const_cast<ConsPoint*>(&anchorPoints[kinds[which]][face]);
}

// ---- CarvingBoard: the program builder and the raster tools ----

CarvingScript* Board::script() const
{
    return _script;
}

void Board::rout(int x, int y, int depth, int id, Bit* bit, int face)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->rout(this, x, y, depth, id, bit, face);
}

void Board::routScaled(int x, int y, int depth16, int id, Bit* bit, int face)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->routScaled(this, x, y, depth16, id, bit, face);
}

void Board::drill(int x, int y, int depth, int radius, int id, int face)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->drill(this, x, y, depth, radius, id, face);
}

void Board::keyhole(int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id, int face)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->keyhole(this, x0, y0, bit, x1, y1, cutOutBit, depth, id, face);
}

void Board::edgeRout(int start, int length, int depth, Bit* bit, int edge, int inset, int id)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->edgeRout(this, start, length, depth, bit, edge, inset, id);
}

int Board::pocketFloorZ(int x, int y) const
{
    BoardRenderService* service = BoardRenderService::instance();
    return service ? service->pocketFloorZ(this, x, y) : 0;
}

void Board::buildPocketFloors()
{
    clearPocketFloors();
    if (BoardRenderService* service = BoardRenderService::instance())
        service->buildPocketFloors(this);
}

void Board::clearPocketFloors()
{
    pocketFloors.reset();
}

float Board::snapshotDepth(int face, int x, int y) const
{
    if (!holdsZSnapshot(face) || x < 0 || y < 0 || x >= _faceWidth[face] || y >= _faceHeight[face])
        return 0;
    const FaceGrid& g = grids[face];
    const int column = x >> resolutionShift;
    const int row = y >> resolutionShift;
    if (column >= g.columns() || row >= g.rows())
        return 0;
    return snapshotCell(column, row);
}

float Board::cellDepth(int face, int x, int y) const
{
    if (face < 0 || face >= FaceCount || x < 0 || y < 0 || x >= _faceWidth[face] || y >= _faceHeight[face])
        return 0;
    const FaceGrid& g = grids[face];
    const int column = x >> resolutionShift;
    const int row = y >> resolutionShift;
    if (g.isEmpty() || column >= g.columns() || row >= g.rows())
        return 0;
    return g.z[static_cast<size_t>(row) * g.columns() + column];
}

void Board::cellDepths(int face, const CellRun* runs, size_t count, float* out) const
{
    const bool known = face >= 0 && face < FaceCount;
    const FaceGrid* g = known ? &grids[face] : nullptr;
    const int width = known ? _faceWidth[face] : 0;
    const int height = known ? _faceHeight[face] : 0;
    for (size_t i = 0; i < count; ++i) {
        const CellRun& run = runs[i];
        if (run.x1 < run.x0)
            continue;
        const int row = run.y >> resolutionShift;
        // A row off the face or the grid reads 0 throughout, as cellDepth does.
        if (!g || g->isEmpty() || run.y < 0 || run.y >= height || row >= g->rows()) {
            out = std::fill_n(out, run.x1 - run.x0 + 1, 0.0f);
            continue;
        }
        const float* z = g->z.get() + static_cast<size_t>(row) * g->columns();
        for (int x = run.x0; x <= run.x1; ++x) {
            const int column = x >> resolutionShift;
            *out++ = x < 0 || x >= width || column >= g->columns() ? 0.0f : z[column];
        }
    }
}

double Board::zDepthCacheFloor(int x, int y, int radius, int face)
{
    if (face < 0 || face >= FaceCount)
        return std::numeric_limits<float>::max();
    return zDepthCacheFloor(x, y, radius, static_cast<Face>(face));
}

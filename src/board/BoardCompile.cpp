// The compile entry: a board becomes machine program bytes. The builder is
// made for the target's compile version, the grids go to the compile
// resolution, one full render feeds the builder as it walks the faces, and
// the board goes back to its preview state whatever the outcome.
#include "board/Board.h"

#include "board/BoardHost.h"
#include "board/BoardRenderService.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/MemoryStatus.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool phasesOn()
{
    static const bool on = !qgetenv("HB_RENDER_PHASES").isEmpty();
    return on;
}

void phase(const char* format, const QElapsedTimer& timer)
{
    if (phasesOn())
        qDebug(format, static_cast<long long>(timer.elapsed()));
}

// A relief carving for the board scan: a pattern carving with a raster body
// (or none), or a region.
bool scanRelief(const Carving* c)
{
    return c->countsAsRelief();
}

// The builder's error, if any, to the log and to the caller.
void takeError(const BoardScript& script, QString& error)
{
    const QString text = script.errorText();
    if (text.isEmpty())
        return;
    qDebug("Script Error: %s\n", qPrintable(text));
    error = text;
}

} // namespace

// The grids at the compile factor, or the memory message. Answers whether the
// compile may go on; `switched` tells whether the factor was changed.
static bool toCompileResolution(Board& board, int previous, bool* switched, QString& error)
{
    *switched = false;
    const int factor = board.compileSsf();
    if (factor != previous)
        *switched = board.setResolutionSubsampleFactor(factor, false);
    if (board.subsampleFactor == factor)
        return true;
    double cells = 0;
    for (int f = 0; f < Board::FaceCount; ++f)
        if (!board.grids[f].isEmpty())
            cells += static_cast<double>(board.faceWidthUnits(f)) * board.faceHeightUnits(f);
    const long long need = static_cast<long long>(std::floor(cells * 6 / 1048576.0 + 0.5));
    unsigned long long available = 0;
    memStatus(nullptr, &available);
    if (available == 0)
        error = QCoreApplication::translate(
                    "Board",
                    "Not enough memory to compile this board at full detail.\n\nThe full-detail pass needs about %1 MB "
                    "at %2 units per inch, and this computer could not provide it.  Compiling at the lower preview "
                    "resolution would carve less detail than you can see on screen, so nothing has been compiled.\n\n"
                    "Save a copy of the project at a lower board resolution and compile that.")
                    .arg(need)
                    .arg(board.upm);
    else
        error = QCoreApplication::translate(
                    "Board",
                    "Not enough memory to compile this board at full detail.\n\nThe full-detail pass needs about %1 MB "
                    "at %2 units per inch, and only about %3 MB was free.  Compiling at the lower preview resolution "
                    "would carve less detail than you can see on screen, so nothing has been compiled.\n\nSave a copy "
                    "of the project at a lower board resolution and compile that.")
                    .arg(need)
                    .arg(board.upm)
                    .arg(available >> 20);
    qDebug("compile: aborted -- full-res flip to ssf %d failed, need ~%lld MB", factor, need);
    logMemory("compile full-res flip failed");
    return false;
}

void Board::verifyFonts()
{
    BoardHost* host = BoardHost::instance();
    if (!host)
        return;
    qDebug("verifying fonts ...");
    QSet<QString> failed;
    for (int f = 0; f < FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            auto* c = static_cast<Carving*>(n);
            const Pattern::Data* body = c->pattern.body;
            if (c->carvingType() != Carving::PatternCarving || !body || !body->font)
                continue;
            const QString family = body->font->family();
            if (failed.contains(family))
                continue;
            if (!host->verifyFont(body->font, c->pattern.name))
                failed.insert(family);
        }
    }
}

QString Board::programName() const
{
    return _filePath.isEmpty() ? QStringLiteral("UnNamed") : QFileInfo(_filePath).completeBaseName();
}

void Board::renderAfterCompile()
{
    // The compile's own render fed the program and left the maps as the
    // builder saw them: the preview is drawn again for the view. The program
    // is ready without it, so it is drawn in the background; the view keeps
    // what it shows until it has ended, and a later render or compile waits
    // for it or cancels it.
    renderInBackground(true);
}

QByteArray Board::compile(QString& error, int version)
{
    qDebug() << "Board::Compiling for version" << version;
    verifyFonts();
    BoardScript::Params params;
    params.version = static_cast<unsigned>(version);
    params.name = programName();
    params.quality = QUALITY_DRAFT;
    QList<int> noQualities;
    params.times = &noQualities;
    keepFreedMemoryForReuse();
    std::unique_ptr<BoardScript> builder(BoardScript::create(params));
    if (!builder) {
        error = QCoreApplication::translate("Board", "No machine program builder is available.");
        return {};
    }
    // A preview render still running would see the program's builder.
    settleRender();
    if (rotary)
        rotaryStockDiameter = _faceDepth[0] / static_cast<double>(_unitsPerInch);
    _script = builder.get();
    render(true, true);
    const QByteArray bytes = builder->data();
    takeError(*builder, error);
    compiledXMin = builder->xMin();
    compiledXMax = builder->xMax();
    _script = nullptr;
    builder.reset();
    renderAfterCompile();
    return bytes;
}

QList<QByteArray> Board::compileMulti(QString& error, int version)
{
    qDebug() << "Board::multi-Compiling for version" << version;
    verifyFonts();
    BoardScript::Params params;
    params.version = static_cast<unsigned>(version);
    params.name = programName();
    params.quality = QUALITY_DRAFT;
    params.times = nullptr;
    keepFreedMemoryForReuse();
    std::unique_ptr<BoardScript> builder(BoardScript::create(params));
    if (!builder) {
        error = QCoreApplication::translate("Board", "No machine program builder is available.");
        return {};
    }
    // A preview render still running would see the program's builder.
    settleRender();
    if (rotary)
        rotaryStockDiameter = _faceDepth[0] / static_cast<double>(_unitsPerInch);
    _script = builder.get();
    const int previous = subsampleFactor;
    bool switched = false;
    if (!toCompileResolution(*this, previous, &switched, error)) {
        _script = nullptr;
        return {};
    }

    QElapsedTimer timer;
    timer.start();
    render(true, true);
    phase("PHASE compileMulti render(true): %lld ms", timer);

    timer.restart();
    // 0.04 inch in sixteenths of a board unit, plus one.
    const float T = static_cast<float>(std::lround(static_cast<double>(_unitsPerInch) * 0.04 * 16) + 1);
    int xMin = _faceWidth[0];
    int xMax = 0;
    int zMax = 0;
    const int s = resolutionShift;
    auto scan = [&](int face, int* depth) {
        const FaceGrid& g = grids[face];
        if (renderLists[face].isEmpty() || g.isEmpty())
            return;
        const QList<Carving*>& list = renderLists[face];
        for (int r = 0; r < g.rows(); ++r) {
            const float* z = g.z.get() + static_cast<qsizetype>(r) * g.columns();
            const quint16* o = g.owner.get() + static_cast<qsizetype>(r) * g.columns();
            for (int c = 0; c < g.columns(); ++c) {
                const int index = o[c] & 0x7fff;
                const Carving* owner = index >= 1 && index <= list.size() ? list[index - 1] : nullptr;
                if (!(owner && !scanRelief(owner)) && !(z[c] > T))
                    continue;
                const int x = c << s;
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                if (depth)
                    *depth = std::max(*depth, static_cast<int>(z[c]));
            }
        }
    };
    scan(0, &zMax);
    zMax >>= 4;
    scan(3, nullptr);
    phase("PHASE compileMulti board scan: %lld ms", timer);

    // The walk is over: the builder holds what it took of the maps, so the
    // grids go back to the preview's before the programs are written.
    if (switched)
        setResolutionSubsampleFactor(previous, false);

    timer.restart();
    const QList<QByteArray> programs = builder->multiData();
    phase("PHASE compileMulti multiData(): %lld ms", timer);
    takeError(*builder, error);
    compiledXMax = xMax;
    compiledXMin = xMin;
    compiledMaxZ = zMax;
    qDebug("after board face scan min = %d, max = %d, maxZ = %d", xMin, xMax, zMax);
    _script = nullptr;
    builder.reset();

    timer.restart();
    renderAfterCompile();
    phase("PHASE compileMulti restore render(): %lld ms", timer);
    return programs;
}

QByteArray Board::compile(unsigned version, const QString& name, QualityEnum quality, QList<int> qualities,
                          QString& error)
{
    verifyFonts();
    // The laser shifts themselves are applied while the faces are walked.
    if (laserXShift() != 0 || laserYShift() != 0)
        qDebug("laser mount: mixed job, offsetting laser moves by x %.3f\" y %.3f\"", laserXShift(), laserYShift());
    BoardScript::Params params;
    params.version = version;
    params.name = name;
    params.quality = quality;
    params.times = &qualities;
    keepFreedMemoryForReuse();
    std::unique_ptr<BoardScript> builder(BoardScript::create(params));
    if (!builder) {
        error = QCoreApplication::translate("Board", "No machine program builder is available.");
        return {};
    }
    // A preview render still running would see the program's builder.
    settleRender();
    if (rotary)
        rotaryStockDiameter = _faceDepth[0] / static_cast<double>(_unitsPerInch);
    _script = builder.get();
    const int previous = subsampleFactor;
    bool switched = false;
    if (!toCompileResolution(*this, previous, &switched, error)) {
        _script = nullptr;
        return {};
    }

    QElapsedTimer timer;
    timer.start();
    render(false, true);
    phase("PHASE save compile render(false): %lld ms", timer);
    // The walk is over: the builder holds what it took of the maps, so the
    // grids of the compile resolution go before the program is written.
    if (switched)
        setResolutionSubsampleFactor(previous, false);
    timer.restart();
    const QByteArray bytes = builder->data();
    phase("PHASE save compile _script->data(): %lld ms", timer);
    takeError(*builder, error);
    compiledXMin = builder->xMin();
    compiledXMax = builder->xMax();
    _script = nullptr;
    builder.reset();
    renderAfterCompile();
    return bytes;
}

void Board::feather(Carving* carving, int width, int depth, bool flip)
{
    keepWholeSnapshot();
    if (BoardRenderService* service = BoardRenderService::instance())
        service->feather(this, carving, width, depth, flip);
}

void Board::doDraft(Carving* carving, int level)
{
    keepWholeSnapshot();
    if (BoardRenderService* service = BoardRenderService::instance())
        service->doDraft(this, carving, level);
}

void Board::showData(const char* label, Face face, int x, int y, int width, int height)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        service->showData(this, label, face, x, y, width, height);
}

int Board::featherAboveBoard(int face, int x0, int y0, int x1, int y1, int margin)
{
    keepWholeSnapshot();
    BoardRenderService* service = BoardRenderService::instance();
    return service ? service->featherAboveBoard(this, face, x0, y0, x1, y1, margin) : 0;
}

float* Board::buildLaserSurfaceField(int face, const float* millingZ, int x, int y, int w, int h)
{
    BoardRenderService* service = BoardRenderService::instance();
    return service ? service->buildLaserSurfaceField(this, face, millingZ, x, y, w, h) : nullptr;
}

// The body of one whole-board render and its closing task.
#include "render/RenderBody.h"

#include "render/EdgeRender.h"
#include "render/RenderTasks.h"
#include "render/ThroughMask.h"

#include "board/Board.h"
#include "board/BoardHost.h"
#include "board/BoardScript.h"
#include "board/BoardViewLink.h"
#include "core/PerfPrint.h"
#include "core/QueuedCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <shared_mutex>

// Renders a board's front face (0) and back face (3) into their height and owner maps and then
// closes the render. renderReal clears the maps, takes the faces from faceOrder and walks them in
// turn along one task chain, asking stopped between them. Outside a compile it then applies the
// through mask and the edges, and renderEnd follows, queued behind the chain or, for the auxiliary
// boards, called directly. Heights are in z units, 16 to a board unit, and grow with depth;
// renderEnd takes a negative one as cut through.
const char* taskStateName(OfflineTask::State state)
{
    return OfflineTask::stateName(state);
}

// A cell holds a 4-byte float height and a 2-byte owner, so a grid of 1000 by 500 cells counts
// 3,000,000 bytes. The widening comes before the products, which keeps them out of int range
// trouble.
qint64 heightMapBytes(const Board& board)
{
    qint64 bytes = 0;
    for (const FaceGrid& g : board.grids)
        if (!g.isEmpty())
            bytes += static_cast<qint64>(g.columns()) * g.rows() * 6;
    return bytes;
}

namespace RenderBody {

namespace {

// Shifts board units down to the working cell: at a shift of 2, unit 13 reads cell 3. Only the
// upper end is clamped, so the caller must pass coordinates of zero or more, as sample does.
float frontHeight(const Board& board, int x, int y)
{
    const FaceGrid& g = board.grids[0];
    const int s = board.resolutionShift;
    return g.z[static_cast<qsizetype>(std::min(y >> s, g.rows() - 1)) * g.columns() + std::min(x >> s, g.columns() - 1)];
}

} // namespace

// Works in two passes over 36 directions: the ring at r0 gives the floor depth, then each ray is
// walked outwards one unit at a time to find where the wall rises through half that depth. A spec
// of fewer than four fields, or an empty front grid, does nothing.
void heightProfile(const Board& board, const QString& spec)
{
    const QStringList f = spec.split(QLatin1Char(','));
    if (f.size() < 4 || board.grids[0].isEmpty())
        return;
    const double x = f[0].trimmed().toDouble();
    const double y = f[1].trimmed().toDouble();
    const int r0 = f[2].trimmed().toInt();
    const int r1 = f[3].trimmed().toInt();
    const int W = board.faceWidthUnits(0);
    const int H = board.faceHeightUnits(0);
    auto sample = [&](int r, int k, float* z) {
        const double a = k * 10.0 * M_PI / 180.0;
        const int px = static_cast<int>(x + r * std::cos(a));
        const int py = static_cast<int>(y + r * std::sin(a));
        if (px < 0 || py < 0 || px >= W || py >= H)
            return false;
        *z = frontHeight(board, px, py);
        return true;
    };
    // The floor is the deepest height on the ring, since larger values lie deeper; points off the
    // face are left out of it.
    double floor = 0;
    for (int k = 0; k < 36; ++k) {
        float z = 0;
        if (sample(r0, k, &z))
            floor = std::max(floor, static_cast<double>(z));
    }
    const double half = floor / 2;
    QString summary;
    double lo = 0, hi = 0, sum = 0;
    int count = 0;
    for (int i = 0; i < 36; ++i) {
        QString line;
        int nonMono = 0;
        double crossing = 0;
        if (r0 > r1) {
            summary += QStringLiteral(" -");
        } else {
            double prevR = 0, prevZ = 0;
            bool crossed = false;
            for (int r = r0; r <= r1; ++r) {
                float zf = 0;
                if (!sample(r, i, &zf))
                    continue;
                const double z = zf;
                // Counts the steps where the cut gets deeper again on the way out, by more than 1
                // z unit against the previous sample.
                if (r > r0 && z > prevZ + 1)
                    ++nonMono;
                // A prevR of 0 means there is no earlier sample to interpolate from. With half at
                // 100, a height of 120 at radius 10 and 80 at radius 11 give 10 + 20 / 40 = 10.5.
                // Only the first crossing of a ray counts.
                if (!crossed && prevR != 0 && z <= half && prevZ > half) {
                    crossing = prevR + (prevZ - half) / std::max(prevZ - z, 1e-9);
                    crossed = true;
                }
                if (i % 9 == 0)
                    line += QStringLiteral(" %1").arg(z, 0, 'f', 0);
                prevR = r;
                prevZ = z;
            }
            // A crossing of 0 means the ray never rose through half depth. It still gets a dash,
            // so that the summary keeps one entry per angle, but it stays out of the mean and the
            // range.
            if (crossing > 0) {
                summary += QStringLiteral(" %1").arg(crossing, 0, 'f', 1);
                lo = count ? std::min(lo, crossing) : crossing;
                hi = count ? std::max(hi, crossing) : crossing;
                sum += crossing;
                ++count;
            } else {
                summary += QStringLiteral(" -");
            }
        }
        if (i % 9 == 0)
            qDebug("ZPROF ssf=%d ang=%3d nonMono=%d:%s", board.subsampleFactor, 10 * i, nonMono, qPrintable(line));
    }
    if (count > 0)
        qDebug("ZPROF ssf=%d floor=%.0f half=%.0f: half-depth radius over %d angles mean %.2f min %.2f max %.2f swing "
               "%.2f units; per 10 deg:%s",
               board.subsampleFactor, floor, half, count, sum / count, lo, hi, hi - lo, qPrintable(summary));
}

// Draws one pixel per working cell, so the centre and radius are first shifted from board units to
// cells. A radius smaller than a cell becomes 0 and gives a single pixel.
void heightImage(const Board& board, const QString& spec)
{
    const QStringList f = spec.split(QLatin1Char(','));
    if (f.size() < 4 || board.grids[0].isEmpty())
        return;
    const int s = board.resolutionShift;
    const int a = board.subsampleFactor;
    const int cx = static_cast<int>(f[0].trimmed().toDouble()) >> s;
    const int cy = static_cast<int>(f[1].trimmed().toDouble()) >> s;
    const int rg = f[2].trimmed().toInt() >> s;
    const QString path = QString::fromLatin1(f[3].toLatin1());
    if (rg < 0)
        return;
    const int size = 2 * rg + 1;
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(0);
    const FaceGrid& g = board.grids[0];
    auto h = [&](int row, int column) { return static_cast<double>(g.z[static_cast<qsizetype>(row) * g.columns() + column]); };
    const bool depthMode = !qgetenv("HB_ZIMG_DEPTH").isEmpty();
    // The full face depth in z units, which depth mode maps to white; the floor of 1 keeps the
    // division valid on a face without depth.
    const double T16 = std::max(16.0 * board.faceDepthUnits(0), 1.0);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const int column = cx + px - rg;
            const int row = cy + py - rg;
            // The slope reads all four neighbours, so the outermost cells of the grid are skipped
            // along with those outside it; they stay black from the fill.
            if (column < 1 || row < 1 || column > g.columns() - 2 || row > g.rows() - 2)
                continue;
            double value;
            if (depthMode) {
                value = 255 * h(row, column) / T16;
            } else {
                // The neighbours lie two cells apart, 2 * a units, and a unit is 16 z, hence 32 *
                // a. With a factor of 2, a difference of 64 is a slope of 1.
                const double gx = (h(row, column + 1) - h(row, column - 1)) / (32.0 * a);
                const double gy = (h(row + 1, column) - h(row - 1, column)) / (32.0 * a);
                const double n = std::sqrt(gx * gx + gy * gy + 1);
                // The surface normal against a fixed light direction. Flat ground has n = 1 and
                // shade 0.768, which the next line turns into grey 210; the 0.25 keeps slopes
                // facing away from going fully black.
                const double shade = 0.768 / n - 0.4 * gx / n - 0.5 * gy / n;
                value = (std::max(shade, 0.0) * 0.75 + 0.25) * 255;
            }
            image.setPixel(px, py, static_cast<uint>(std::clamp(static_cast<int>(value), 0, 255)) * 0x010101u | 0xff000000u);
        }
    // PNG is tried first whatever the file name says; the second attempt lets Qt choose the format
    // from the name's suffix.
    if (image.save(path, "PNG") || image.save(path))
        qDebug("ZIMG ssf=%d wrote %dx%d cells to %s", a, size, size, qPrintable(path));
    else
        qDebug("ZIMG failed to write %s", qPrintable(path));
}

namespace {

bool laserOrTarvish2(const Board& board)
{
    return board.laser || board.isTarvish2();
}

void clearGrid(FaceGrid& g, int columns, int rows)
{
    // Faces 0 and 3 share the size of face 0.
    const qsizetype cells = static_cast<qsizetype>(std::min(columns, g.columns())) * std::min(rows, g.rows());
    // Height 0 is the uncut surface and owner 0 means no carving, as the render walk numbers its
    // carvings from 1.
    std::fill(g.z.get(), g.z.get() + cells, 0.0f);
    std::fill(g.owner.get(), g.owner.get() + cells, quint16(0));
}

} // namespace

// The state is loaded once, so both comparisons judge the same value even if another thread
// changes it meanwhile.
bool stopped(const Board& board)
{
    const OfflineTask::State state = board.renderTasks.state.load();
    return (state == OfflineTask::Cancelled || state == OfflineTask::Cancelling) && !board.boardScript();
}

// A face without carvings is normally left out. A rotary, fourth-axis or sled board still gets one
// walked, because its shaping is not tied to a carving.
QList<int> faceOrder(const Board& board)
{
    const bool back = !board.rootList(3).isEmpty();
    const bool front = !board.rootList(0).isEmpty();
    const bool extra = board.rotary || board.fourthAxis || board.sled;
    QList<int> faces;
    if (board.boardScript()) {
        if (board.co2Car) {
            // One carving on either side is enough to have both faces walked, front first; the
            // other boards take the back first.
            if (back || front)
                faces << 0 << 3;
            else if (extra)
                faces << 3;
        } else {
            if (back)
                faces << 3;
            if (front || extra)
                faces << 0;
        }
    } else {
        if (back)
            faces << 3;
        // Painted laser work brings in the front even when it has no carvings left: the walk of
        // that face is where laserPainted is reset.
        if (front || extra || (laserOrTarvish2(board) && board.laserPainted))
            faces << 0;
    }
    return faces;
}

void renderReal(Board& board)
{
    // The full-resolution preview lasts one render; a render that follows a
    // change of resolution keeps it.
    if (!board.keepResolution.exchange(0) && board.fullResPreview.load())
        board.setFullResPreview(false, false);

    BoardScript* script = board.boardScript();
    if (script) {
        // The kinds are tested in a fixed order, so a board with several of the flags set is
        // registered as the first that matches: car, then rotary jig, then sled.
        BoardScript::PieceKind kind = BoardScript::PieceBoard;
        if (board.co2Car)
            kind = BoardScript::PieceCo2Car;
        else if (board.rotary)
            kind = BoardScript::PieceRotaryJig;
        else if (board.sled)
            kind = BoardScript::PieceSled;
        // The name is filled in before addBoard, so the script is never handed a nameless board.
        if (board.name().isEmpty())
            board.setName(board.defaultName());
        script->addBoard(&board, kind);
    }

    // The start is a mark, not a stretch: the time since the last timing
    // line says nothing about this render.
    perfPrintMillis("*starting render");
    qDebug("resolutionSubsampleFactor = %d, goodStep = %d", board.subsampleFactor, board.renderViewStep);

    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    if (!front.z || !front.owner || !back.z || !back.owner) {
        auto held = [](const void* map) { return map ? "held" : "missing"; };
        qDebug("renderReal: face heightmaps missing (front z %s i %s, back z %s i %s) -- out of memory at this "
               "resolution; skipping this render",
               held(front.z.get()), held(front.owner.get()), held(back.z.get()), held(back.owner.get()));
        // Leaving here queues no closing task and posts no finished event, and previewChanged
        // keeps its value.
        return;
    }
    // The walk needs empty maps: the cutting tools deepen cells, so cuts left from the last render
    // would show through.
    clearGrid(front, front.columns(), front.rows());
    clearGrid(back, front.columns(), front.rows());
    board.renderLists[0].clear();
    board.renderLists[3].clear();

    // Starts at the render group and is passed by address, so that the walk can move it on to the
    // last task it queued. The closing task is later made under whatever it points to then.
    OfflineTask* chain = &board.renderTasks;
    // The faces with carvings, read under the lock the window changes the
    // root lists under.
    QList<int> faces;
    {
        // The lock covers just this read. The face walk takes the same lock for itself, so it must
        // not still be held when the loop below starts.
        const std::shared_lock lock(board.nodeTreeLock());
        faces = faceOrder(board);
    }
    for (int face : faces) {
        if (stopped(board))
            break;
        if (script)
            script->addFace(face);
        board.render(static_cast<Board::Face>(face), false, &chain);
    }
    // A cancelled render leaves its maps part written and posts no end: the
    // render that replaces it writes them all again.
    if (stopped(board))
        return;

    // Both diagnostics read the front before the through mask, the edges and the closing task
    // change it.
    const QString zprof = qEnvironmentVariable("HB_ZPROF");
    if (!zprof.isEmpty())
        heightProfile(board, zprof);
    const QString zimg = qEnvironmentVariable("HB_ZIMG");
    if (!zimg.isEmpty())
        heightImage(board, zimg);

    // The cut-through holes and the board's edges are drawn for the view. A
    // compile's builder has had every cut by now, and the render after the
    // compile draws the view's maps again: its own render leaves them out.
    if (!script) {
        QElapsedTimer maskTimer;
        maskTimer.start();
        ThroughMask::applyThroughMask(board, board.subsampleFactor);
        if (!qgetenv("HB_RENDER_PHASES").isEmpty())
            qDebug("PHASE applyThroughMask: %lld ms   RSS %ld MB", static_cast<long long>(maskTimer.elapsed()),
                   -1L);
        EdgeRender::renderEdges(board);
    }

    perfPrintMillis("finished render");
    if (!script && (board.editorBoard || board.envelopeBoard || board.trajectoryBoard)) {
        // A board that renders at once on the caller's thread queues nothing:
        // its closing work runs here.
        renderEnd(board, nullptr);
    } else if (!script) {
        // Made under the end of the chain, so that it runs after the bit applications, whose
        // results it corrects.
        auto* end = new RenderEndTask(chain, &board);
        end->submit();
        board.renderTasks.submit();
        TaskGroup* tasks = &board.renderTasks;
        if (QThread::currentThread() == board.thread()) {
            if (BoardHost* host = BoardHost::instance())
                host->trackTask(tasks);
        } else {
            // The render thread hands the group to the host on the board's
            // (the window's) thread; a board deleted meanwhile drops the call.
            QueuedCall::post(&board, [tasks] {
                if (BoardHost* host = BoardHost::instance())
                    host->trackTask(tasks);
            });
        }
    }
    // Reached only by a render that ran to its end. The walk skips an auxiliary board whose flag
    // is clear, so a cancelled render must leave it set for its replacement to draw anything.
    board.previewChanged = false;
}

// Compares each front cell with the back cell behind it and adjusts the pairs that border a
// cut-through cell, so that the two surfaces meet at the rim. Without a task, as in the direct
// call, there is no progress and no cancel check.
void renderEnd(Board& board, OfflineTask* task)
{
    perfPrintMillis("starting renderEnd");
    auto* endTask = dynamic_cast<RenderEndTask*>(task);
    // At least 1, as the factor is both the loop step and a divisor.
    const int a = std::max(1, board.subsampleFactor);
    const int s = board.resolutionShift;
    const int H = board.faceHeightUnits(0);
    const int W = board.faceWidthUnits(0);
    const float T = 16.0f * board.faceDepthUnits(0);
    // The start of the last whole step. The back map runs the other way up, so front row g lies
    // over back row e - g: with H = 1003 and a = 4, e is 996 and front row 0 pairs with back row
    // 996.
    const int e = H - a - (H % a);
    FaceGrid& front = board.grids[0];
    FaceGrid& back = board.grids[3];
    const int columns = front.columns();
    if (e > 0 && !front.isEmpty() && !back.isEmpty()) {
        auto fz = [&](int row, int column) -> float& { return front.z[static_cast<qsizetype>(row) * columns + column]; };
        auto bz = [&](int row, int column) -> float& {
            return back.z[static_cast<qsizetype>(row) * back.columns() + column];
        };
        int g = 0;
        for (; g < e; g += a) {
            const int fr = g >> s;
            const int br = (e - g) >> s;
            if (fr >= front.rows() || br >= back.rows())
                continue;
            for (int l = 0; l < W; l += a) {
                const int c = l >> s;
                if (c >= columns || c >= back.columns())
                    continue;
                const float F = fz(fr, c);
                const float B = bz(br, c);
                // Skips a cell that is uncut on either side, or already cut through; the rim needs
                // a cut from both.
                if (static_cast<int>(F) <= 0 || static_cast<int>(B) <= 0)
                    continue;
                // Looks at the four direct neighbours in the front map, each guarded against the
                // edge of the face.
                const bool nextToThrough = (l > 0 && fz(fr, c - 1) < 0) || (g > 0 && fr > 0 && fz(fr - 1, c) < 0) ||
                                           (l + a < W && c + 1 < columns && fz(fr, c + 1) < 0) ||
                                           (g + a < H && fr + 1 < front.rows() && fz(fr + 1, c) < 0);
                if (nextToThrough) {
                    // Each side takes the level of the other's surface. With T = 1600, F = 900 and
                    // B = 800 the front becomes 800 and the back 700. F and B were read
                    // beforehand, so the second line does not see the first one's result.
                    fz(fr, c) = T - static_cast<int>(B);
                    bz(br, c) = T - static_cast<int>(F);
                }
            }
            if (endTask) {
                endTask->progressValue = g;
                // Cancelled while it ran: the render it closes is stale.
                if (endTask->state.load() == OfflineTask::Cancelling)
                    return;
            }
        }
    }
    qDebug("renderEnd: front grid %dx%d, shift %d, factor %d", front.columns(), front.rows(), s, a);
    // Posted rather than sent, as this may run on a task thread: the board handles it on its own
    // thread, and Qt's queue takes ownership of the event.
    QCoreApplication::postEvent(&board, new QEvent(static_cast<QEvent::Type>(Board::RenderFinishedEvent)));
    perfPrintMillis("finished renderEnd");
}

} // namespace RenderBody

// Between screen and board: squaring the view to the nearest axis-aligned
// orientation, and mapping a pixel to the board, face and point under it with
// the status bar text.
#include "views/BoardWin.h"

#include "views/BoardViewData.h"
#include "views/ViewHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "widgets/ViewArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const std::array<TykMath::Quaternion, 48>& BoardWin::squareOrientations()
{
    static const std::array<TykMath::Quaternion, 48> table = [] {
        using TykMath::Quaternion;
        const double s = 0.7071067811865476;
        std::array<Quaternion, 48> t;
        int i = 0;
        t[i++] = {0, 1, 0, 0};
        t[i++] = {0, -1, 0, 0};
        for (double x : {0.5, -0.5})
            for (double y : {0.5, -0.5})
                for (double z : {0.5, -0.5})
                    for (double w : {0.5, -0.5})
                        t[i++] = {w, x, y, z};
        for (double x : {s, -s}) {
            t[i++] = {0, x, s, 0};
            t[i++] = {0, x, -s, 0};
            t[i++] = {0, x, 0, s};
            t[i++] = {0, x, 0, -s};
            t[i++] = {s, x, 0, 0};
            t[i++] = {-s, x, 0, 0};
        }
        t[i++] = {0, 0, 1, 0};
        t[i++] = {0, 0, -1, 0};
        for (double y : {s, -s}) {
            t[i++] = {0, 0, y, s};
            t[i++] = {0, 0, y, -s};
            t[i++] = {s, 0, y, 0};
            t[i++] = {-s, 0, y, 0};
        }
        t[i++] = {0, 0, 0, 1};
        t[i++] = {0, 0, 0, -1};
        t[i++] = {s, 0, 0, s};
        t[i++] = {-s, 0, 0, s};
        t[i++] = {s, 0, 0, -s};
        t[i++] = {-s, 0, 0, -s};
        t[i++] = {1, 0, 0, 0};
        t[i++] = {-1, 0, 0, 0};
        return t;
    }();
    return table;
}

bool BoardWin::squareBoard()
{
    TykMath::Quaternion q = m_arcBall.rotation();
    const auto& table = squareOrientations();
    double best = 9999999.99;
    TykMath::Quaternion target = table[0];
    for (const auto& t : table) {
        const TykMath::Quaternion d = t - q;
        const double sum = d.w * d.w + d.x * d.x + d.y * d.y + d.z * d.z;
        if (sum < best) {
            best = sum;
            target = t;
        }
    }
    const TykMath::Quaternion d = target - q;
    const double largest = std::max({std::fabs(d.w), std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    const int n = int(std::floor(8 * largest + 0.5));
    if (n > 1) {
        const TykMath::Quaternion step(d.w / n, d.x / n, d.y / n, d.z / n);
        for (int i = 0; i < n - 1; ++i) {
            q += step;
            q.normalize();
            m_arcBall.setRotation(q);
            update(false);
        }
    }
    m_arcBall.setRotation(target);
    // Squared, the board is fitted to the view again: the whole board in sight.
    if (host)
        host->childResize(nullptr);
    update(false);
    return true;
}

namespace {

// Lengths equal within this count as equal (the model's tolerance).
constexpr double Tolerance = 0.01;

// The height-field value under a board point of a face, or -1 outside.
float heightAt(const Board* board, int face, int x, int y)
{
    const FaceGrid& grid = board->grids[face];
    const int c = x >> board->resolutionShift, r = y >> board->resolutionShift;
    if (grid.isEmpty() || x < 0 || y < 0 || c >= grid.columns() || r >= grid.rows())
        return -1;
    return grid.z[static_cast<qsizetype>(r) * grid.columns() + c];
}

} // namespace

BoardPixel BoardWin::mapCoord(int screenX, int screenY, Board* board, int face)
{
    BoardPixel result;
    result.screenX = screenX;
    result.screenY = screenY;
    BoardPixel fallback;
    bool haveFallback = false;
    const int count = pick(screenX, screenY);
    // The pick lists its hits farthest first. The walk takes them nearest
    // first, so that the first solid hit is the surface in front (the face a
    // pixel shows), and the drawing pass's test of a face centre finds the
    // face in front before the one behind it.
    int candidates[5] = {-1, -1, -1, -1, -1};
    // While a render writes the height maps (the view shows the surface it
    // built before) they are not read: a point inside a face counts as on it.
    const bool mapsBusy = m_board && (m_board->surfaceHeld.load() || m_board->renderWaiting);
    for (int i = count - 1; i >= 0; --i) {
        const Hit& hit = m_hits[size_t(i)];
        const PickObject& object = m_pickObjects[size_t(hit.object)];
        switch (object.type) {
        case 1: {
            const int tag = int(reinterpret_cast<intptr_t>(object.data));
            if (tag >= 256 || !m_board)
                break;
            const int f = tag % 16;
            if (f > 5)
                break;
            const double x = hit.point.x, y = hit.point.y;
            const double W = m_board->faceWidthUnits(f), H = m_board->faceHeightUnits(f);
            const bool inside = (x >= 0 || std::fabs(x) < Tolerance) && (y >= 0 || std::fabs(y) < Tolerance) &&
                                x < W && std::fabs(x - W) >= Tolerance && y < H && std::fabs(y - H) >= Tolerance;
            const bool solid = inside && faceVisible[f] &&
                               (mapsBusy || heightAt(m_board, f, int(std::max(0.0, x)), int(std::max(0.0, y))) >= 0);
            BoardPixel p = result;
            p.board = m_board;
            p.face = f;
            p.x = x;
            p.y = y;
            if (solid && !result.board) {
                result = p;
                break;
            }
            if (board && board == m_board) {
                if (f == face || (inside && result.board != board))
                    result = p;
                break;
            }
            if (inside && !solid && !haveFallback) {
                fallback = p;
                haveFallback = true;
            }
            break;
        }
        case 2:
        case 12:
        case 14:
        case 16:
        case 17:
            // The first vertex-like handle, unless a later one is an outline vertex.
            if (candidates[0] < 0 ||
                (object.type == 2 && object.data &&
                 static_cast<const Vertex*>(object.data)->vertexType == Vertex::OutlinePoint))
                candidates[0] = hit.object;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 13:
        case 15:
        case 21:
        case 23:
        case 24: candidates[1] = hit.object; break;
        case 8:
        case 9:
        case 10:
        case 11: candidates[2] = hit.object; break;
        case 18:
        case 19:
        case 20: candidates[3] = hit.object; break;
        case 22: candidates[4] = hit.object; break;
        default: break;
        }
    }
    if (result.face < 0 && haveFallback)
        result = fallback;
    for (int c : candidates)
        if (c >= 0) {
            result.pickIndex = c;
            break;
        }
    if (board)
        return result;
    // The status names the height and the carving under the point, both read
    // from the maps: while a render writes them the text shown stays, and
    // the view's refresh after the render brings it up to date.
    if (!(result.board && mapsBusy))
        showStatus(result);
    return result;
}

void BoardWin::showStatus(const BoardPixel& pixel)
{
    ViewHost* h = ViewHost::instance();
    if (!h)
        return;
    const QString text = statusText(pixel);
    if (text.isEmpty())
        h->clearStatus();
    else
        h->setStatus(text);
}

QString BoardWin::statusText(const BoardPixel& pixel) const
{
    Board* b = pixel.board;
    if (pixel.face < 0 || pixel.face > 5 || !b)
        return {};
    const int face = pixel.face;
    const int f = std::max(1, b->subsampleFactor);
    const int W = b->faceWidthUnits(face), H = b->faceHeightUnits(face);
    // Round up to the working grid, step back at the far edge, and never
    // leave the face on one narrower than a working cell.
    auto snap = [f](double v, int size) {
        int r = int(std::floor(v)) + f - 1;
        r -= r % f;
        if (r > size - 1 && std::fabs(double(r) - (size - 1)) >= Tolerance)
            r -= f;
        return std::clamp(r, 0, std::max(0, size - 1));
    };
    const int x = snap(pixel.x, W), y = snap(pixel.y, H);

    const int tolerance = int(7 / glScale() + 1.5);
    Carving* carving = b->pathAt(face, x, y, tolerance, true);
    if (!carving)
        carving = b->carvingAt(face, x, y);
    QString suffix;
    if (carving)
        suffix = carving->carvingType() == Carving::PatternCarving ? QStringLiteral("  [Pattern: %1]").arg(carving->name)
                                    : QStringLiteral("  [Carving: %1]").arg(carving->name);
    const QString unit = b->isMetric() ? QStringLiteral(" cm") : QStringLiteral("\"");
    const double upm = b->upm > 0 ? b->upm : 1;
    static const char* const faceNames[6] = {"Front Face", "Top Edge", "Left Edge", "Rear Face", "Bottom Edge",
                                             "Right Edge"};
    // A board read from an older file may have no name: the face leads then.
    const QString head = b->name().isEmpty() ? QStringLiteral("%1: ").arg(QLatin1String(faceNames[face]))
                                             : QStringLiteral("%1 %2: ").arg(b->name(), QLatin1String(faceNames[face]));
    auto num = [](double v) { return QString::asprintf("%.3f", v); };
    QString text;
    if (!b->rotary && !b->fourthAxis) {
        const double h16 = heightAt(b, face, x, y);
        // The face's rows count from its back edge; the G-code and the axis
        // marker measure Y from the front-left corner, and so does the text.
        const int fromFront = H - y;
        text = head + num(x / upm) + unit + " x " + num(fromFront / upm) + unit + " x " + num(h16 / (upm * 16)) +
               unit + " " + suffix;
    } else {
        BoardViewData* data = BoardViewData::instance();
        const double D = b->faceDepthUnits(0);
        const double a = D - data->maxZRowDepth(b, y) / 16.0, bb = D - data->minZRowDepth(b, y) / 16.0;
        text = head + num(x / upm) + unit + " x " + num(y / upm) + unit;
        if (a != bb)
            text += " : Dia. [" + num(2 * a / upm) + " - " + num(2 * bb / upm) + "]" + unit + " " + suffix;
        else
            text += " : Dia. " + num(2 * a / upm) + unit + " " + suffix;
        text += " Req. Dia.: " + num(2 * (D - data->requiredDiameterDepth(b) / 16.0) / upm) + unit;
    }
    return text;
}

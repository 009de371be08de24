/*
 * Shapes the height map of one board face around a carving that has already been rendered into it.
 * The feather functions ramp heights down outside the carving's edge or, with flip, up from its
 * edge inwards, and doDraft cuts higher ground next to it to a slope. These steps read the carving
 * through mapsOf and reliefOf, write straight into the board's height and owner maps, and use the
 * owner values to tell carvings, ramps and empty cells apart. featherAboveBoard works on a region
 * instead: it lifts the heights, grows a low rim around them and trims loose ends. featherCapture
 * and showData are diagnostics.
 */
#include "render/FeatherDraft.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "geometry/Rounding.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace FeatherDraft {

namespace {

// The face's maps as the shaping reads them: a board point (x, y) lies in
// working cell (x >> s, y >> s).
struct Maps {
    // Both pointers are borrowed from the board's grid, so writing through them changes the board,
    // and a Maps must not outlive the grid it was made from.
    float* z = nullptr;
    quint16* owner = nullptr;
    int columns = 0;
    int rows = 0;
    // M is 1 << s, the number of board points per cell side. With s = 2, M is 4 and points 4 to 7
    // share cell 1.
    int s = 0;
    int M = 1;
    // Face size in board points, not in cells.
    int W = 0;
    int H = 0;

    bool valid() const { return z && owner && columns > 0 && rows > 0; }
    // Null off the grid.
    qsizetype at(int x, int y) const
    {
        const int c = x >> s;
        const int r = y >> s;
        // A negative point shifts to a negative cell, which the upper bounds would let through,
        // hence the separate sign test. The result off the grid is -1, and callers test for it
        // before indexing.
        if (x < 0 || y < 0 || c >= columns || r >= rows)
            return -1;
        return static_cast<qsizetype>(r) * columns + c;
    }
};

Maps mapsOf(Board& board, int face)
{
    Maps m;
    FaceGrid& g = board.grids[face];
    m.z = g.z.get();
    m.owner = g.owner.get();
    m.columns = g.columns();
    m.rows = g.rows();
    m.s = board.resolutionShift;
    m.M = 1 << m.s;
    m.W = board.faceWidthUnits(face);
    m.H = board.faceHeightUnits(face);
    return m;
}

// Smallest multiple of M that is not below n. The C++ remainder takes the sign of n, so negative
// values need their own branch: with M = 4, 5 gives 8 and -5 gives -4.
int roundUp(int n, int M)
{
    const int r = n % M;
    if (r == 0)
        return n;
    return n > 0 ? n + (M - r) : n - r;
}

// Largest multiple of M that is not above n: with M = 4, 5 gives 4 and -5 gives -8.
int roundDown(int n, int M)
{
    const int r = n % M;
    if (r == 0)
        return n;
    return n > 0 ? n - r : n - (M + r);
}

// The render relief of a carving as the shaping reads it.
struct Relief {
    // Borrowed from the carving. When it is null, pw and ph stay 0, so has() fails for any point
    // and inside() does not reach level().
    const Pattern::Data* body = nullptr;
    int pw = 0;
    int ph = 0;
    int rx = 0;
    int ry = 0;

    // A point outside the relief has no level; a level that is not a number
    // counts as not 0.
    bool has(int px, int py) const { return px >= 0 && py >= 0 && px < pw && py < ph; }
    // Does no range check: the caller has to make sure that has() holds for the point.
    float level(int px, int py) const { return body->cell(px, py); }
    bool inside(int px, int py) const { return has(px, py) && level(px, py) != 0.0f; }
};

Relief reliefOf(const Carving* c)
{
    Relief r;
    r.body = c->renderPattern.body;
    if (r.body) {
        r.pw = r.body->width();
        r.ph = r.body->height();
    }
    // Position of the relief's point (0, 0) on the face in board points; relief coordinates are
    // face coordinates minus this.
    r.rx = c->renderX;
    r.ry = c->renderY;
    return r;
}

// Environment integer: set and not empty gives its decimal value (0 when it
// does not parse), else the fallback.
int envInt(const char* name, int fallback)
{
    const QByteArray v = qgetenv(name);
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    return ok ? n : 0;
}

quint16 ownerId(const Carving* c)
{
    // Owner cells have 16 bits. A plain id marks a cell of the carving itself, and the same id
    // with 0x8000 set marks a cell raised by an outer feather. Read as signed, the second kind is
    // negative, so the test "> 0" picks out carved cells as long as ids stay between 1 and 32767.
    return static_cast<quint16>(c->renderId);
}

// Grid of the smooth method: cell (i, j) stands for the point
// (x0 + M j, y0 + M i).
struct SmoothGrid {
    int x0 = 0;
    int y0 = 0;
    int columns = 0;
    int rows = 0;
};

// Finds for the cells near the outline the distance to the closest edge point of the relief, then
// turns that distance into a height. Distances are in grid steps of M points. The caller must pass
// a relief with a body, a grid of at least one cell and wM of at least 1, since wM is a divisor.
void featherSmoothPass(const Maps& m, const Relief& rel, const SmoothGrid& sg, int wM, int depth, quint16 v,
                       bool flip, const Carving* c, int passes)
{
    const int n = sg.columns * sg.rows;
    const int M = m.M;
    auto cellAt = [&](int i, int j) { return m.at(sg.x0 + M * j, sg.y0 + M * i); };
    auto reliefX = [&](int j) { return sg.x0 + M * j - rel.rx; };
    auto reliefY = [&](int i) { return sg.y0 + M * i - rel.ry; };

    // 1. Mask.
    std::vector<unsigned char> mask(static_cast<size_t>(n), 0);
    for (int i = 0; i < sg.rows; ++i)
        for (int j = 0; j < sg.columns; ++j) {
            const qsizetype k = cellAt(i, j);
            // The relief proposes the mask and the maps correct it: a relief point whose cell is
            // unowned and still at height 0 was not carved and counts as outside, while a cell
            // owned by the carving counts as inside even where the relief is 0.
            unsigned char in = rel.inside(reliefX(j), reliefY(i)) ? 1 : 0;
            if (k >= 0) {
                if (in && m.owner[k] == 0 && m.z[k] == 0.0f)
                    in = 0;
                else if (!in && m.owner[k] == v)
                    in = 1;
            }
            mask[static_cast<size_t>(i) * sg.columns + j] = in;
        }

    // 2. Edge-height model.
    bool modelValid = false;
    double slope = 0, offset = 0, mean = 0;
    // The model turns a relief level into a board height as slope * level + offset. The carving's
    // own figures are used when valid; otherwise a least-squares line is fitted to the cells on
    // the map.
    if (c->depthMapValid) {
        slope = c->depthMapSlope;
        offset = c->depthMapOffset;
        modelValid = true;
    } else {
        double cnt = 0, sz = 0, sp = 0, spz = 0, spp = 0;
        for (int i = 0; i < sg.rows; ++i)
            for (int j = 0; j < sg.columns; ++j) {
                const qsizetype k = cellAt(i, j);
                // The carving must still own the cell. Where another carving has taken it over,
                // its height says nothing about this relief.
                if (!mask[static_cast<size_t>(i) * sg.columns + j] || k < 0 ||
                    static_cast<qint16>(m.owner[k]) != static_cast<qint16>(v) || !rel.has(reliefX(j), reliefY(i)))
                    continue;
                const double p = rel.level(reliefX(j), reliefY(i));
                const double z = m.z[k];
                cnt += 1;
                sz += z;
                sp += p;
                spz += p * z;
                spp += p * p;
            }
        if (cnt >= 2) {
            const double det = cnt * spp - sp * sp;
            // The determinant is close to 0 when the levels are nearly equal, and no slope can be
            // found then; the mean height serves instead. The limit is relative, so it works for
            // any scale of levels. For points (level 1, height 10) and (3, 30), det is 2 * 10 - 4
            // * 4 = 4, slope (200 - 160) / 4 = 10 and offset 0.
            if (std::fabs(det) > 1e-9 * std::fabs(cnt * spp)) {
                slope = (cnt * spz - sp * sz) / det;
                offset = (sz - slope * sp) / cnt;
                modelValid = true;
            }
        }
        mean = cnt > 0 ? sz / cnt : 0;
    }

    // 3. Seeds.
    const float none = 1e30f;
    std::vector<float> d2(static_cast<size_t>(n), none);
    std::vector<float> nearY(static_cast<size_t>(n), none);
    std::vector<float> nearX(static_cast<size_t>(n), none);
    std::vector<float> edge(static_cast<size_t>(n), 0.0f);
    // Beyond the grid counts as outside the mask, so an inside cell at the rim of the grid is
    // treated as lying on the border.
    auto maskAt = [&](int i, int j) -> int {
        if (i < 0 || j < 0 || i >= sg.rows || j >= sg.columns)
            return 0;
        return mask[static_cast<size_t>(i) * sg.columns + j];
    };
    // Seeds are set on the side that will be changed: outside cells for the outer feather, inside
    // cells with flip.
    const int want = flip ? 1 : 0;
    for (int i = 0; i < sg.rows; ++i)
        for (int j = 0; j < sg.columns; ++j) {
            if (maskAt(i, j) != want)
                continue;
            bool border = false;
            // Two cells each way, matching the 2 * M points searched below.
            for (int a = -2; a <= 2 && !border; ++a)
                for (int b = -2; b <= 2 && !border; ++b)
                    border = maskAt(i + a, j + b) != want;
            if (!border)
                continue;
            const int cx = reliefX(j);
            const int cy = reliefY(i);
            long best = -1;
            int bx = 0, by = 0;
            // The search runs over single relief points rather than cells, which gives distances
            // finer than one step. It looks for the opposite side: a carved point for the outer
            // feather, an empty one with flip. Points beyond the relief count as empty, so a
            // carving that fills its relief still has an edge.
            for (int py = cy - 2 * M; py <= cy + 2 * M; ++py)
                for (int px = cx - 2 * M; px <= cx + 2 * M; ++px) {
                    const bool in = rel.inside(px, py);
                    if (in != !flip)
                        continue;
                    const long dd = static_cast<long>(px - cx) * (px - cx) + static_cast<long>(py - cy) * (py - cy);
                    if (best < 0 || dd < best) {
                        best = dd;
                        bx = px;
                        by = py;
                    }
                }
            if (best < 0)
                continue;
            const size_t k = static_cast<size_t>(i) * sg.columns + j;
            // Positions become fractional grid steps and the squared distance is divided by M
            // squared: 5 points away with M = 4 gives 25 / 16 = 1.5625, which is 1.25 steps.
            nearY[k] = static_cast<float>(static_cast<double>(by + rel.ry - sg.y0) / M);
            nearX[k] = static_cast<float>(static_cast<double>(bx + rel.rx - sg.x0) / M);
            d2[k] = static_cast<float>(static_cast<double>(best) / (static_cast<double>(M) * M));
            // The inner ramp starts from 0 at the edge, so an edge height is needed only for the
            // outer one.
            if (!flip) {
                double e = modelValid ? slope * rel.level(bx, by) + offset : mean;
                if (e < 0)
                    e = 0;
                // A depth of 0 or less means no upper limit.
                if (depth > 0 && e > depth)
                    e = depth;
                edge[k] = static_cast<float>(e);
            }
        }

    // 4. Propagation: two forward and backward sweeps.
    auto offer = [&](int i, int j, int ni, int nj) {
        if (ni < 0 || nj < 0 || ni >= sg.rows || nj >= sg.columns)
            return;
        const size_t q = static_cast<size_t>(ni) * sg.columns + nj;
        if (nearY[q] >= none)
            return;
        const size_t k = static_cast<size_t>(i) * sg.columns + j;
        const double dy = nearY[q] - i;
        const double dx = nearX[q] - j;
        const double dd = dy * dy + dx * dx;
        if (dd < d2[k]) {
            d2[k] = static_cast<float>(dd);
            nearY[k] = nearY[q];
            nearX[k] = nearX[q];
            edge[k] = edge[q];
        }
    };
    // The scan direction matters: the forward sweep takes from neighbours above and to the left
    // that it has just updated, so an edge point can travel many cells in one sweep, and the
    // backward sweep does the same from below and the right. The second round picks up closer
    // points that the first passed by.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < sg.rows; ++i)
            for (int j = 0; j < sg.columns; ++j) {
                if (i > 0) {
                    offer(i, j, i - 1, j);
                    offer(i, j, i - 1, j - 1);
                    offer(i, j, i - 1, j + 1);
                }
                offer(i, j, i, j - 1);
            }
        for (int i = sg.rows - 1; i >= 0; --i)
            for (int j = sg.columns - 1; j >= 0; --j) {
                if (i + 1 < sg.rows) {
                    offer(i, j, i + 1, j);
                    offer(i, j, i + 1, j + 1);
                    offer(i, j, i + 1, j - 1);
                }
                offer(i, j, i, j + 1);
            }
    }

    // 5. Distances.
    std::vector<float> d(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        d[k] = nearY[k] < none ? std::sqrt(d2[k]) : none;

    // 6. Smoothing, fading out within two steps of the edge.
    if (passes >= 1) {
        // The exact distances are kept because the range test and the final blend go by them, not
        // by the smoothed ones.
        const std::vector<float> d0 = d;
        std::vector<float> prev;
        for (int p = 0; p < passes; ++p) {
            // Averages read the previous pass, so the result does not depend on the scan order.
            prev = d;
            for (int i = 0; i < sg.rows; ++i)
                for (int j = 0; j < sg.columns; ++j) {
                    const size_t k = static_cast<size_t>(i) * sg.columns + j;
                    // Two steps beyond the width are smoothed too, so that cells at the outer end
                    // of the ramp average with smoothed neighbours. The cell itself is known here,
                    // so cnt is at least 1 in the division.
                    if (prev[k] >= none || d0[k] > wM + 2)
                        continue;
                    double sum = 0;
                    int cnt = 0;
                    for (int a = -1; a <= 1; ++a)
                        for (int b = -1; b <= 1; ++b) {
                            const int ni = i + a, nj = j + b;
                            if (ni < 0 || nj < 0 || ni >= sg.rows || nj >= sg.columns)
                                continue;
                            const float w = prev[static_cast<size_t>(ni) * sg.columns + nj];
                            if (w < none) {
                                sum += w;
                                ++cnt;
                            }
                        }
                    d[k] = static_cast<float>(sum / cnt);
                }
        }
        // The smoothing counts by half the exact distance, up to 1: at 0.5 steps a quarter of the
        // change is taken, from 2 steps on the whole. The ramp thus keeps to the exact outline
        // while its outer part loses its creases.
        for (int k = 0; k < n; ++k)
            if (d0[k] < none && d[k] < none)
                d[k] = static_cast<float>(d0[k] + (d[k] - d0[k]) * std::min(1.0, 0.5 * d0[k]));
    }

    // 7. Apply.
    for (int i = 0; i < sg.rows; ++i)
        for (int j = 0; j < sg.columns; ++j) {
            const size_t k = static_cast<size_t>(i) * sg.columns + j;
            if (d[k] >= none || d[k] > wM)
                continue;
            const qsizetype cell = cellAt(i, j);
            if (cell < 0)
                continue;
            // t runs from 0 at the edge to 1 at the full width. With wM = 4, a cell one step out
            // has t = 0.25, so an edge height of 80 gives 60.
            const double t = d[k] / wM;
            if (!flip) {
                // Signed owner of 0 or less means empty or feathered, so carved cells stay as they
                // are. Where ramps overlap the higher one wins and takes the mark.
                if (mask[k] == 0 && static_cast<qint16>(m.owner[cell]) <= 0) {
                    const double e = (1 - t) * edge[k];
                    if (e > m.z[cell]) {
                        m.z[cell] = static_cast<float>(e);
                        m.owner[cell] = v | 0x8000;
                    }
                }
            } else if (mask[k] == 1 && m.owner[cell] == v) {
                // The inner ramp is a ceiling that rises from 0 at the edge to depth at the full
                // width. It lowers cells and leaves their owner unchanged.
                const double e = t * depth;
                if (e < m.z[cell])
                    m.z[cell] = static_cast<float>(e);
            }
        }
}

bool oldFeatherChosen()
{
    // Read once on the first call and kept, so a later change of the variable has no effect. Being
    // set is enough here, even to an empty value.
    static const bool legacy = qEnvironmentVariableIsSet("HB_OLD_FEATHER");
    return legacy;
}

// Goes on counting for the life of the process, which keeps the file names of one run apart.
int captureCounter = 0;

} // namespace

// Entry point that picks the method. A null carving is ignored.
void feather(Board& board, Carving* carving, int width, int depth, bool flip)
{
    if (!carving)
        return;
    if (!flip) {
        // Walks from the carving up through its parents. The nearest node with a clip type
        // decides: if it is inclusive there is no outer feather, and with another type the search
        // ends and the feather goes ahead. The inner feather is not subject to this, as it stays
        // within the carving's own cells.
        for (const CarvingNode* n = carving; n; n = n->parent) {
            if (n->clipType == CarvingNode::ClipNone)
                continue;
            if (n->clipType == CarvingNode::ClipInclusive)
                return;
            break;
        }
    }
    const bool smooth = !oldFeatherChosen();
    const QByteArray folder = qgetenv("HB_FEATHER_CAPTURE");
    if (!folder.isEmpty())
        featherCapture(board, carving, width, depth, flip, folder.constData(), smooth);
    else if (smooth)
        featherSmooth(board, carving, width, depth, flip);
    else
        featherLegacy(board, carving, width, depth, flip);
}

// Turns the width into whole cells and lays out the grid for featherSmoothPass: width 10 with M =
// 4 gives wM = 2.
void featherSmooth(Board& board, Carving* carving, int width, int depth, bool flip)
{
    const int face = carving->face();
    if (face < 0 || face >= Board::FaceCount)
        return;
    const Maps m = mapsOf(board, face);
    const int wM = width / m.M;
    // The pass divides by wM, so a width under one cell must not reach it. The older method rounds
    // such a width to a radius of 0 and returns without a change.
    if (wM < 1) {
        featherLegacy(board, carving, width, depth, flip);
        return;
    }
    const Relief rel = reliefOf(carving);
    if (!rel.body || rel.pw < 1 || rel.ph < 1 || !m.valid())
        return;
    // One extra cell around the ramp, unless the variable is set to something.
    const int pad = qgetenv("HB_NOFPAD").isEmpty() ? m.M : 0;
    const int u = pad + wM * m.M;
    SmoothGrid sg;
    // Unless cut off at 0, the grid keeps the relief's own offset, so its points need not lie on
    // cell corners. As they are M apart, no two columns or rows share a cell.
    sg.x0 = std::max(0, rel.rx - roundUp(u, m.M));
    sg.y0 = std::max(0, rel.ry - roundUp(u, m.M));
    // Ends are exclusive and cut to the face; the counts then round up so that a partly covered
    // last cell is included.
    const int x1 = std::min(rel.rx + rel.pw + u, m.W);
    const int y1 = std::min(rel.ry + rel.ph + u, m.H);
    sg.columns = (x1 - sg.x0 + m.M - 1) / m.M;
    sg.rows = (y1 - sg.y0 + m.M - 1) / m.M;
    if (x1 <= sg.x0 || y1 <= sg.y0 || sg.columns < 1 || sg.rows < 1)
        return;
    int passes = 4;
    // Text that is not a number and negative values both come to 0 passes, which turns the
    // smoothing off.
    if (!qgetenv("HB_FSMOOTH").isEmpty())
        passes = std::max(0, envInt("HB_FSMOOTH", 4));
    featherSmoothPass(m, rel, sg, wM, depth, ownerId(carving), flip, carving, passes);
}

// Stamps a round ramp table on the map at each edge point of the relief. Overlapping stamps settle
// by comparison: the outer feather keeps the highest result, the inner one the lowest.
void featherLegacy(Board& board, Carving* carving, int width, int depth, bool flip)
{
    const int face = carving->face();
    if (face < 0 || face >= Board::FaceCount)
        return;
    const Maps m = mapsOf(board, face);
    const int M = m.M;
    // Radius cut down to whole cells: width 10 with M = 4 gives 8.
    const int r = width - (width % M);
    const Relief rel = reliefOf(carving);
    if (r <= 0 || !rel.body || rel.pw < 1 || rel.ph < 1 || !m.valid())
        return;
    const int steps = r / M;
    const int side = 2 * steps + 1;
    std::vector<quint16> K(static_cast<size_t>(side) * side, 0);
    for (int a = -steps; a <= steps; ++a)
        for (int b = -steps; b <= steps; ++b) {
            const double dy = a * M, dx = b * M;
            if (dy * dy + dx * dx > static_cast<double>(r) * r)
                continue;
            const double dist = std::sqrt(dy * dy + dx * dx);
            // Entries are stored plus 1 so that 0 can mean outside the disc. The outer ramp is a
            // factor in 128ths: 129 at the centre is the full height, and 65 at half the radius is
            // 64 / 128. The inner ramp holds the height itself, from 0 up to depth.
            const int k = flip ? static_cast<int>(1 + depth * dist / r) : static_cast<int>(129 - 128 * dist / r);
            K[static_cast<size_t>(a + steps) * side + (b + steps)] = static_cast<quint16>(k);
        }
    const quint16 v = ownerId(carving);
    for (int Y = std::max(0, roundUp(rel.ry, M)); Y < m.H && Y - rel.ry < rel.ph; Y += M)
        for (int X = std::max(0, roundUp(rel.rx, M)); X < m.W && X - rel.rx < rel.pw; X += M) {
            const int px = X - rel.rx, py = Y - rel.ry;
            if (!rel.has(px, py) || rel.level(px, py) == 0.0f)
                continue;
            // A point with carved neighbours on four sides is no edge and needs no stamp. Points
            // within M of the relief's border count as edge, and testing that first keeps the
            // level() calls in range.
            const bool interior = px >= M && px < rel.pw - M && py >= M && py < rel.ph - M &&
                                  rel.level(px - M, py) != 0.0f && rel.level(px + M, py) != 0.0f &&
                                  rel.level(px, py - M) != 0.0f && rel.level(px, py + M) != 0.0f;
            if (interior)
                continue;
            const qsizetype centre = m.at(X, Y);
            if (centre < 0)
                continue;
            const int zc = static_cast<int>(m.z[centre]);
            for (int a = -steps; a <= steps; ++a) {
                const int y = Y + a * M;
                if (y < std::max(0, Y - r) || y > std::min(Y + r, m.H - 1))
                    continue;
                for (int b = -steps; b <= steps; ++b) {
                    const int x = X + b * M;
                    if (x < std::max(0, X - r) || x > std::min(X + r, m.W - 1))
                        continue;
                    const quint16 k = K[static_cast<size_t>(a + steps) * side + (b + steps)];
                    const qsizetype cell = m.at(x, y);
                    if (k == 0 || cell < 0)
                        continue;
                    if (!flip) {
                        if (static_cast<qint16>(m.owner[cell]) > 0)
                            continue;
                        // The shift by 7 divides by 128: a height of 80 with k = 65 gives 80 * 64
                        // / 128 = 40.
                        const int e = (zc * (k - 1)) >> 7;
                        if (e > m.z[cell]) {
                            m.z[cell] = static_cast<float>(e);
                            m.owner[cell] = v | 0x8000;
                        }
                    } else if (m.owner[cell] == v && m.z[cell] > k - 1) {
                        m.z[cell] = static_cast<float>(k - 1);
                    }
                }
            }
        }
}

// Runs the chosen method as usual and writes its input and result to a file. The shaping takes
// place once on each path, even when there is nothing to record.
void featherCapture(Board& board, Carving* carving, int width, int depth, bool flip, const char* folder,
                    bool smooth)
{
    auto run = [&] {
        if (smooth)
            featherSmooth(board, carving, width, depth, flip);
        else
            featherLegacy(board, carving, width, depth, flip);
    };
    const int face = carving->face();
    if (face < 0 || face >= Board::FaceCount) {
        run();
        return;
    }
    const Maps m = mapsOf(board, face);
    const int M = m.M;
    const int r = width - (width % M);
    const Relief rel = reliefOf(carving);
    // The recorded region is the relief widened by the radius and a margin, starting on a cell
    // corner so that its points map one to one to cells.
    const int x0 = std::max(0, roundDown(rel.rx - r - 1, M));
    const int y0 = std::max(0, roundDown(rel.ry - r - 1, M));
    const int columns = (std::min(rel.rx + rel.pw + M + r, m.W) - x0 + M - 1) / M;
    const int rows = (std::min(rel.ry + rel.ph + M + r, m.H) - y0 + M - 1) / M;
    if (!rel.body || rel.pw < 1 || rel.ph < 1 || columns < 1 || rows < 1 || !m.valid()) {
        run();
        return;
    }
    const size_t cells = static_cast<size_t>(columns) * rows;
    std::vector<float> zBefore(cells, 0.0f), zAfter(cells, 0.0f);
    std::vector<quint16> owners(cells, 0);
    auto regionCell = [&](int i, int j) { return m.at(x0 + M * j, y0 + M * i); };
    // Has to come before run(), which changes the maps in place. Owners are recorded in this
    // earlier state only.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const qsizetype k = regionCell(i, j);
            if (k >= 0) {
                zBefore[static_cast<size_t>(i) * columns + j] = m.z[k];
                owners[static_cast<size_t>(i) * columns + j] = m.owner[k];
            }
        }
    run();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const qsizetype k = regionCell(i, j);
            if (k >= 0)
                zAfter[static_cast<size_t>(i) * columns + j] = m.z[k];
        }
    const int number = captureCounter++;
    char path[1024];
    std::snprintf(path, sizeof path, "%s/fcap_%03d_id%d_%s.bin", folder, number, carving->renderId,
                  flip ? "inner" : "outer");
    QFile file(QString::fromLocal8Bit(path));
    // The board is already shaped at this point, so failing to open the file loses just the
    // recording.
    if (!file.open(QIODevice::WriteOnly))
        return;
    const bool text = carving->carvingType() == Carving::PatternCarving && carving->pattern.body &&
                      carving->pattern.body->hasText();
    // The order of the entries is the file format, and count has to match their number. The relief
    // levels follow as pw * ph floats, then heights before, 16-bit owners and heights after, with
    // columns * rows entries each, in the machine's byte order.
    const qint32 header[20] = {carving->renderId, flip ? 1 : 0, M, width, depth, r, rel.rx, rel.ry, rel.pw, rel.ph,
                               m.W, m.H, m.s, text ? 1 : 0, x0, y0, columns, rows, face, smooth ? 1 : 0};
    const qint32 count = 20;
    file.write("FCAP0001", 8);
    file.write(reinterpret_cast<const char*>(&count), 4);
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    std::vector<float> levels(static_cast<size_t>(rel.pw) * rel.ph);
    for (int py = 0; py < rel.ph; ++py)
        for (int px = 0; px < rel.pw; ++px)
            levels[static_cast<size_t>(py) * rel.pw + px] = rel.level(px, py);
    file.write(reinterpret_cast<const char*>(levels.data()), static_cast<qint64>(levels.size() * sizeof(float)));
    file.write(reinterpret_cast<const char*>(zBefore.data()), static_cast<qint64>(cells * sizeof(float)));
    file.write(reinterpret_cast<const char*>(owners.data()), static_cast<qint64>(cells * sizeof(quint16)));
    file.write(reinterpret_cast<const char*>(zAfter.data()), static_cast<qint64>(cells * sizeof(float)));
    file.close();
    std::fprintf(stderr, "FCAP wrote %s (pattern %dx%d, region %dx%d, ssf %d, radius %d, depth %d, %s, text=%d)\n", path,
                 rel.pw, rel.ph, columns, rows, M, r, depth, flip ? "inner" : "outer", text ? 1 : 0);
}

// Levels outside 0 to 3 carry their own factor as an offset from 100: 104 gives 2.0. At 100 and
// below that is zero or negative, and doDraft then finds a radius under 1 and stops.
double draftMultiplier(int level)
{
    switch (level) {
    case 0:
        return 0;
    case 1:
        return 1.0;
    case 2:
        return 4.0;
    case 3:
        return 8.0;
    default:
        return (level - 100) * 0.5;
    }
}

// Finds the points where the carving meets higher ground and puts an upward cone on each; whatever
// rises above the cone is cut down to it and becomes the carving's.
void doDraft(Board& board, Carving* carving, int level)
{
    qDebug("draftLev is %d", level);
    if (level == 0 || !carving)
        return;
    const double mult = draftMultiplier(level);
    qDebug("drafMult = %f", mult);
    const int face = carving->face();
    if (face < 0 || face >= Board::FaceCount)
        return;
    // Cone radius in board points, rounded: at 128 units per inch, level 1 gives 128 * 0.09375 =
    // 12.
    const int r = static_cast<int>(board.unitsPerInch() * mult * 0.09375 + 0.5);
    const Maps m = mapsOf(board, face);
    const Relief rel = reliefOf(carving);
    if (r < 1 || !m.valid() || !rel.body || rel.pw < 1 || rel.ph < 1)
        return;
    const int M = m.M;
    const int T = board.faceDepthUnits(0) * 16;
    const int side = 2 * r + 1;
    // Rise of the cone for each offset, plus 1 so that 0 means outside the disc. It climbs by T
    // over the radius r: with T = 1600 and r = 40, distance 10 holds 401. T + 1 must fit in 16
    // bits.
    std::vector<quint16> K(static_cast<size_t>(side) * side, 0);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int dd = dy * dy + dx * dx;
            if (dd > r * r)
                continue;
            K[static_cast<size_t>(dy + r) * side + (dx + r)] =
                static_cast<quint16>(static_cast<int>(std::sqrt(static_cast<double>(dd)) * T / r + 1));
        }
    // 0 walks the full square around each foot, 1 only its disc, 2 or more also shrinks the disc
    // by the highest ground nearby.
    const int f = envInt("HB_DRAFT_FAST", 2);
    int zmax = 0;
    if (f >= 2 && T > 0) {
        // Highest ground within reach of the carving, taken before any cut. Drafting only lowers
        // heights, so it remains an upper bound during the scan.
        for (int y = std::max(0, rel.ry - r); y < std::min(rel.ry + rel.ph + r, m.H); y += M)
            for (int x = std::max(0, rel.rx - r); x < std::min(rel.rx + rel.pw + r, m.W); x += M) {
                const qsizetype k = m.at(x, y);
                if (k >= 0)
                    zmax = std::max(zmax, static_cast<int>(m.z[k]));
            }
    }
    const quint16 v = ownerId(carving);
    auto zAt = [&](int x, int y) -> float {
        const qsizetype k = m.at(x, y);
        // Off the grid reads as 0, which cannot exceed the threshold and so does not make a foot.
        return k >= 0 ? m.z[k] : 0.0f;
    };
    for (int Y = std::max(0, roundUp(rel.ry, M)); Y < m.H - M && Y - rel.ry < rel.ph; Y += M)
        for (int X = std::max(0, roundUp(rel.rx, M)); X < m.W && X - rel.rx < rel.pw; X += M) {
            const int px = X - rel.rx, py = Y - rel.ry;
            // Leaves out points at the rim of the face, where one of the four neighbours tested
            // below would be missing.
            if (X < M || X + M >= m.W || Y < M || !rel.has(px, py) || rel.level(px, py) == 0.0f)
                continue;
            const qsizetype centre = m.at(X, Y);
            if (centre < 0 || m.owner[centre] != v)
                continue;
            const int zc = static_cast<int>(m.z[centre]);
            // The own height plus what the cone climbs in one board point, here 40 for T = 1600
            // and r = 40. A neighbour above that marks the foot of a wall.
            const quint16 threshold = static_cast<quint16>(zc + static_cast<int>(static_cast<double>(T) / r + 0.5));
            const bool foot = zAt(X - M, Y) > threshold || zAt(X + M, Y) > threshold || zAt(X, Y - M) > threshold ||
                              zAt(X, Y + M) > threshold;
            if (!foot)
                continue;
            int reach = r;
            bool disc = f >= 1 && T > 0;
            if (f >= 2 && T > 0) {
                if (zc >= zmax)
                    continue;
                // Distance at which the cone reaches zmax; ground beyond it is not above the cone.
                // With zmax = 1000, zc = 200, T = 1600 and r = 40 it is 20, so reach is 21 instead
                // of 40.
                const int c = static_cast<int>(std::ceil(static_cast<double>(zmax - zc) * r / T));
                reach = std::min(r, c + 1);
            }
            const int startX = std::max(0, X - r);
            const int startY = std::max(0, Y - r);
            const int endX = std::min(X + r, m.W - 1);
            const int endY = std::min(Y + r, m.H - 1);
            // First point of the series start, start + M, ... that is not before from. The
            // shortened loops must visit the same points as the full square: start 3, from 10 and
            // M = 4 give 11.
            auto firstAtOrAfter = [M](int start, int from) {
                return from <= start ? start : start + (from - start + M - 1) / M * M;
            };
            const int rowFrom = disc ? firstAtOrAfter(startY, Y - reach) : startY;
            const int rowTo = disc ? std::min(Y + reach, m.H - 1) : endY;
            for (int y = rowFrom; y <= rowTo; y += M) {
                int colFrom = startX, colTo = endX;
                if (disc) {
                    const int dy = y - Y;
                    if (dy * dy > reach * reach)
                        continue;
                    // Half the width of the disc in this row: reach 5 and dy 3 give 4.
                    const int h = static_cast<int>(std::sqrt(static_cast<double>(reach * reach - dy * dy)));
                    colFrom = firstAtOrAfter(startX, X - h);
                    colTo = std::min(X + h, m.W - 1);
                }
                for (int x = colFrom; x <= colTo; x += M) {
                    const int dy = y - Y, dx = x - X;
                    if (dy < -r || dy > r || dx < -r || dx > r)
                        continue;
                    const quint16 k = K[static_cast<size_t>(dy + r) * side + (dx + r)];
                    const qsizetype cell = m.at(x, y);
                    if (k == 0 || cell < 0)
                        continue;
                    // Takes the stored 1 off again: zc = 200 and k = 401 give 600.
                    const float cap = static_cast<float>(zc + k - 1);
                    if (m.z[cell] > cap) {
                        m.z[cell] = cap;
                        m.owner[cell] = v;
                    }
                }
            }
        }
}

// Works in three steps: lift what has height, grow a low rim into the empty cells around it, then
// remove cells that hang on by one side. The lift is returned on each path, also when nothing was
// changed.
int featherAboveBoard(Board& board, int face, int x0, int y0, int x1, int y1, int reach)
{
    const int lift = TykMath::roundHalfAway(board.unitsPerInch() * Board::FEATHER_ABOVE * 16.0);
    if (face < 0 || face >= Board::FaceCount)
        return lift;
    const Maps m = mapsOf(board, face);
    if (!m.valid())
        return lift;
    const int s = m.s;
    const int step = 1 << s;
    // The region is given in board points with exclusive ends and is widened to whole cells: with
    // s = 2, points 5 to 9 cover cells 1 and 2.
    const int c0 = std::max(0, x0 >> s);
    const int c1 = std::min(m.columns, (x1 + step - 1) >> s);
    const int r0 = std::max(0, y0 >> s);
    const int r1 = std::min(m.rows, (y1 + step - 1) >> s);
    if (c0 >= c1 || r0 >= r1)
        return lift;
    const int cols = c1 - c0, rows = r1 - r0;
    auto cellOf = [&](int i, int j) { return static_cast<qsizetype>(r0 + i) * m.columns + (c0 + j); };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            float& z = m.z[cellOf(i, j)];
            // Empty cells stay at 0, because the steps below recognise them by that value.
            if (z > 1.1754944e-38f)
                z += lift;
        }
    std::vector<float> before(static_cast<size_t>(cols) * rows);
    // The loops below read this copy and write to the map, so a cell does not see changes of the
    // same pass and the rim grows by one cell per pass.
    auto snapshot = [&] {
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                before[static_cast<size_t>(i) * cols + j] = m.z[cellOf(i, j)];
    };
    // Returns false beyond the region, leaving out untouched.
    auto old = [&](int i, int j, float* out) {
        if (i < 0 || j < 0 || i >= rows || j >= cols)
            return false;
        *out = before[static_cast<size_t>(i) * cols + j];
        return true;
    };
    const int dirs[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    // Reach in cells, rounded up: 10 points with s = 2 make 3 passes.
    const int passes = (reach + step - 1) >> s;
    for (int p = 0; p < passes; ++p) {
        snapshot();
        bool changed = false;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                if (before[static_cast<size_t>(i) * cols + j] != 0.0f)
                    continue;
                int sum = 0, count = 0;
                for (const auto& d : dirs) {
                    float fa = 0, fb = 0;
                    if (!old(i + d[0], j + d[1], &fa) || !old(i + 2 * d[0], j + 2 * d[1], &fb))
                        continue;
                    const int a = static_cast<int>(fa), b = static_cast<int>(fb);
                    // Continues the slope of the two cells in a straight line, provided it falls
                    // towards the empty cell: 6 next to 8 gives 4. A neighbour below 2 is the end
                    // of the rim.
                    if (a >= 2 && a < b) {
                        sum += 2 * a - b;
                        ++count;
                    }
                }
                if (!count)
                    continue;
                const int e = sum / count;
                // The limits 1 to 5 keep the rim low and above 0. Beside 40 and 41 the line gives
                // 39, stored as 5; the next cell out gets 2 * 5 - 40 = -30, stored as 1, and there
                // the rim stops.
                m.z[cellOf(i, j)] = static_cast<float>(e < 2 ? 1 : std::min(e, 5));
                changed = true;
            }
        if (!changed)
            break;
    }
    // Removing a cell can leave its neighbour with a single support, so this repeats until nothing
    // changes. It ends because cells are only cleared here. Neighbours beyond the region count as
    // empty.
    for (;;) {
        snapshot();
        bool changed = false;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const float z = before[static_cast<size_t>(i) * cols + j];
                if (!(z > 0 && z < lift))
                    continue;
                int nonZero = 0;
                for (const auto& d : dirs) {
                    float w = 0;
                    if (old(i + d[0], j + d[1], &w) && w != 0.0f)
                        ++nonZero;
                }
                if (nonZero < 2) {
                    m.z[cellOf(i, j)] = 0;
                    changed = true;
                }
            }
        if (!changed)
            break;
    }
    return lift;
}

// Draws the heights as letters, one per board point, so a cell appears M wide and M high. The text
// is logged and returned.
QString showData(const Board& board, const char* label, int face, int x, int y, int width, int height)
{
    if (face < 0 || face >= Board::FaceCount)
        return QString();
    const FaceGrid& g = board.grids[face];
    const int s = board.resolutionShift;
    auto value = [&](int px, int py, int* out) {
        const int c = px >> s, r = py >> s;
        // An empty grid is ruled out first, before its heights are read.
        if (g.isEmpty() || px < 0 || py < 0 || c >= g.columns() || r >= g.rows())
            return false;
        *out = static_cast<int>(g.z[static_cast<qsizetype>(r) * g.columns() + c]);
        return true;
    };
    int lo = 999999, hi = -999999;
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px) {
            int v = 0;
            if (value(px, py, &v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    QString text = QString::asprintf("=== %s === z: %d .. %d\n", label, lo, hi);
    for (int py = y; py < y + height; ++py) {
        QString row;
        for (int px = x; px < x + width; ++px) {
            int v = 0;
            value(px, py, &v);
            // Blank stands for height 0 only when 0 is the lowest value; otherwise the lowest is
            // shown as a. The range spreads over 25 steps: 40 between 0 and 100 gives 10, the
            // letter k.
            if (lo == 0 && v == 0)
                row += QLatin1Char(' ');
            else if (hi == lo)
                row += QLatin1Char('a'); // one level: no spread to scale by
            else
                row += QChar(QLatin1Char('a').unicode() +
                             TykMath::roundHalfAway(static_cast<double>(v - lo) * 25.0 / (hi - lo)));
        }
        text += row + QLatin1Char('\n');
    }
    // The log call ends the line itself, so the last line break is dropped there but stays in the
    // returned text.
    qDebug("%s", qPrintable(text.chopped(1)));
    return text;
}

} // namespace FeatherDraft

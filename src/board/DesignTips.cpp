// The design tips analysis and the changes its tips make.
#include "board/DesignTips.h"

#include "board/Board.h"
#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "patterns/Surface.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {

// The functions here belong to no QObject class, so the translation context "DesignTips" is named
// by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("DesignTips", text);
}

// Fixed notation with no exponent, so 0.25 reads "0.250" and, with decimals 0, 20 reads "20".
QString fixed(double value, int decimals = 3)
{
    return QString::number(value, 'f', decimals);
}

// An upright box in board units, given by a corner and a size.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    // Shared edges count as inside, so two equal boxes contain each other.
    bool contains(const Box& a) const { return x <= a.x && y <= a.y && x + w >= a.x + a.w && y + h >= a.y + a.h; }
    // Strict comparisons: boxes that merely touch, such as x 0 to 10 and x 10 to 20, do not
    // overlap.
    bool overlaps(const Box& b) const { return x < b.x + b.w && b.x < x + w && y < b.y + b.h && b.y < y + h; }
};

Box tipBox(const Carving* c)
{
    Box b;
    const_cast<Carving*>(c)->dimensionsRounded(&b.x, &b.y, &b.w, &b.h);
    return b;
}

// Decides which carvings a draft tip covers. analyze and apply both ask it, so a carving that
// changed in between is tested again. A pattern carving without a body counts as relief.
bool isRelief(const Carving* c)
{
    const Pattern& p = c->pattern;
    return (c->carvingType() == Carving::PatternCarving && (!p.body || p.body->renderMode == Pattern::Raster))
           || c->region || (c->decorated && p.body && p.body->renderMode == Pattern::Raster);
}

// The interval must be above 0 because the interval tip doubles it and quotes it as a distance.
bool isTexture(const Carving* c)
{
    const Surface* s = c->surface.get();
    return s && s->type == Surface::TypeTexture && s->style >= 1 && s->style <= 6 && s->interval > 0;
}

// The grid cell of a face holding the board point, or null off the grid.
const float* cellAt(const Board* board, int face, int x, int y)
{
    // The shift turns board units into cells: with a shift of 2, x 13 lies in column 3. The
    // returned pointer goes straight into the grid's block, so it must not be kept across a
    // render.
    const FaceGrid& g = board->grids[face];
    const int s = board->resolutionShift;
    const int r = y >> s;
    const int c = x >> s;
    if (g.isEmpty() || r < 0 || c < 0 || r >= g.rows() || c >= g.columns())
        return nullptr;
    return g.z.get() + qsizetype(r) * g.columns() + c;
}

// The carving's box clipped to its face; false when nothing is left.
bool clippedBox(const Board* board, const Carving* c, int& x0, int& y0, int& x1, int& y1)
{
    // The four outputs are set only once the face and the box size have passed, so callers may
    // read them only after a true result.
    const int face = c->face();
    if (face < 0 || face >= Board::FaceCount || board->grids[face].isEmpty())
        return false;
    const Box b = tipBox(c);
    if (b.w <= 0 || b.h <= 0)
        return false;
    // The range is half open: x1 and y1 lie one past the last unit, which is why the sampling
    // loops stop below them.
    x0 = std::max(b.x, 0);
    x1 = std::min(b.x + b.w, board->faceWidthUnits(face));
    y0 = std::max(b.y, 0);
    y1 = std::min(b.y + b.h, board->faceHeightUnits(face));
    return x1 > x0 && y1 > y0;
}

// Renders in line and blocks until the board's tasks are done, so that the face maps can be read
// straight afterwards. Marking the board dirty comes first, so that the render takes in the change
// just made.
void renderAndWait(Board* board)
{
    board->setDirty();
    board->render(false, false);
    board->waitTasks();
}

// Fills in what the tips have in common. A tip starts out applicable; the thin detail tip alone
// withdraws that later.
DesignTip tipFor(DesignTip::Kind kind, Carving* c)
{
    DesignTip tip;
    tip.kind = kind;
    tip.carving = c;
    tip.name = c->name;
    tip.applicable = true;
    return tip;
}

} // namespace

namespace DesignTips {

// Lists hidden carvings too, so callers filter them out where it matters. The cast holds because
// the iterator is asked for carvings only. The order, face by face, is also the order in which
// analyze gives its tips.
QList<Carving*> allCarvings(const Board* board)
{
    QList<Carving*> out;
    if (!board)
        return out;
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
    }
    return out;
}

// Goes by bounding boxes, not outlines: a carving in the empty corner of a round one's box counts
// as inside. An equal box counts too.
QList<Carving*> carvingsInside(const Board* board, const Carving* carving)
{
    QList<Carving*> out;
    if (!board || !carving)
        return out;
    const Box outer = tipBox(carving);
    for (Carving* c : allCarvings(board))
        if (c != carving && c->face() == carving->face() && !c->hidden && outer.contains(tipBox(c)))
            out.append(c);
    return out;
}

bool isSmallProject(const Board* board)
{
    // Written as !(upi > 0) so that a NaN scale is turned away along with 0 and negative ones.
    const double upi = board ? board->unitsPerInch() : 0;
    if (!(upi > 0))
        return false;
    const double w = board->faceWidthUnits(0) / upi;
    const double h = board->faceHeightUnits(0) / upi;
    // Comparing the longer and the shorter side makes the answer independent of orientation: 5 x
    // 10 and 10 x 5 both pass, 6 x 6 does not.
    return std::max(w, h) <= 10 && std::min(w, h) <= 5;
}

double suggestedDepth(const Board* board)
{
    return isSmallProject(board) ? 0.125 : 0.25;
}

// Sliding maximum in linear time. The deque holds indices whose values strictly decrease from
// front to back, so the front is the largest value in reach. For values 1, 3, 2 with o = 1,
// forward gives 1, 3, 3 and backward gives 3, 3, 2.
void windowMaximum(const double* values, int n, int o, bool backward, double* out)
{
    std::deque<int> window;
    for (int k = 0; k < n; ++k) {
        const int i = backward ? n - 1 - k : k;
        // An entry no larger than the new value can no longer be the maximum, as the new one stays
        // in the window longer. Equal values go as well.
        while (!window.empty() && !(values[window.back()] > values[i]))
            window.pop_back();
        window.push_back(i);
        // Must follow the push: the new index is at distance 0, so the deque cannot run empty
        // here.
        while (std::abs(window.front() - i) > o)
            window.pop_front();
        out[i] = values[window.front()];
    }
}

// Scans parallel lines over the carving's box and measures the runs of material that stand above
// deeper cuts on both sides. Results are added to stats, so one record can gather both directions.
// It reads the maps as they are and does not render.
void thinSectionProfile(Board* board, Carving* carving, bool alongRows, ThinSectionStats& stats)
{
    if (!board || !carving)
        return;
    int x0, y0, x1, y1;
    if (!clippedBox(board, carving, x0, y0, x1, y1))
        return;
    const double upi = board->unitsPerInch();
    const int s = board->resolutionShift;
    // Width of one grid cell in inches.
    const double cell = double(1 << s) / upi;
    if (!(cell > 0))
        return;
    // The window reaches half an inch to each side, and at least 2 cells on a coarse grid. With
    // cells of 1/128 in it is 64 cells.
    int o = int(0.5 / cell);
    if (o < 3)
        o = 2;
    // Scan lines lie about 0.02 in apart, at least one cell: cells of 1/128 in give 2.56, cut to
    // every second line.
    int lineStep = int(0.02 / cell);
    if (lineStep < 2)
        lineStep = 1;
    const Bit* bit = board->patternBit();
    // The bit width is the narrowest run that is judged for its shape; 0.0625 in stands in when
    // there is no usable bit.
    const double d = bit && bit->width() > 0 ? bit->width() : 0.0625;
    const int face = carving->face();
    const int L = alongRows ? x1 - x0 : y1 - y0;
    const int across = alongRows ? y1 - y0 : x1 - x0;
    if (L < 3)
        return;
    // L >> s whole cells, plus room for a partial one.
    const int maxSamples = (L >> s) + 2;
    std::vector<double> depth, fwd, bwd;
    depth.reserve(maxSamples);
    // The offset is 64 bits wide so that a large step cannot overflow it.
    for (qint64 off = 0; off < across; off += qint64(lineStep) << s) {
        depth.clear();
        for (int t = 0; t < L && int(depth.size()) < maxSamples; t += 1 << s) {
            const int x = alongRows ? x0 + t : x0 + int(off);
            const int y = alongRows ? y0 + int(off) : y0 + t;
            const float* z = cellAt(board, face, x, y);
            // The map holds sixteenths of a board unit, so dividing by 16 and by units per inch
            // gives inches of depth. Points off the grid read as uncut.
            depth.push_back(z ? *z / (16.0 * upi) : 0.0);
        }
        const int n = int(depth.size());
        if (n < 3)
            continue;
        fwd.resize(n);
        bwd.resize(n);
        windowMaximum(depth.data(), n, o, false, fwd.data());
        windowMaximum(depth.data(), n, o, true, bwd.data());
        int start = -1;
        double runHeight = 0;
        for (int i = 0; i < n; ++i) {
            // The lesser of the deepest cuts on either side, minus the depth here, is how far this
            // sample stands proud of both. Depths 0.25, 0.05, 0.20 give the middle one min(0.25,
            // 0.20) - 0.05 = 0.15 in. A slope that falls to one side only gives 0.
            const double k = std::min(fwd[i], bwd[i]) - depth[i];
            // Less than 0.03 in is taken as level. The first and last samples have themselves as
            // the maximum on one side, so k is 0 there and every run is closed before the line
            // ends.
            if (k >= 0.03) {
                if (start < 0) {
                    start = i;
                    runHeight = k;
                } else if (k > runHeight) {
                    runHeight = k;
                }
            } else if (start >= 0) {
                const int len = i - start;
                // Counted before the width test: runs narrower than the bit enlarge the total that
                // the tall share is taken of, but cannot be tall themselves.
                stats.proudSamples += len;
                const double width = len * cell;
                if (width >= d) {
                    // Height over width: a run 0.25 in high and 0.125 in wide has ratio 2 and
                    // counts as tall, above 1.
                    const double ratio = runHeight / width;
                    if (ratio > 1)
                        stats.tallSamples += len;
                    // Width and height are stored together with the ratio, so the three describe
                    // the same run.
                    if (ratio > stats.bestRatio) {
                        stats.bestRatio = ratio;
                        stats.bestWidth = width;
                        stats.bestHeight = runHeight;
                    }
                }
                start = -1;
            }
        }
    }
}

// Adds up both scan directions in one record. Any output pointer may be null, and with no standing
// material all results are 0.
void thinSectionReport(Board* board, Carving* carving, double* ratio, double* width, double* height,
                       double* fraction)
{
    ThinSectionStats stats;
    if (board && carving) {
        thinSectionProfile(board, carving, true, stats);
        thinSectionProfile(board, carving, false, stats);
    }
    if (ratio)
        *ratio = stats.bestRatio;
    if (width)
        *width = stats.bestWidth;
    if (height)
        *height = stats.bestHeight;
    if (fraction)
        *fraction = stats.proudSamples > 0 ? double(stats.tallSamples) / double(stats.proudSamples) : 0.0;
}

// Depths in inches over the clipped box, row by row. While the box and the grid stay the same, two
// calls give lists that match index for index, which visibleHeights relies on.
QList<double> reliefSamples(Board* board, Carving* carving)
{
    QList<double> out;
    int x0, y0, x1, y1;
    if (!board || !carving || !clippedBox(board, carving, x0, y0, x1, y1))
        return out;
    const double upi = board->unitsPerInch();
    // Thins the samples to fewer than 384 per axis: 1000 units give a step of 5 and 200 rows. The
    // floor of 1 also keeps the loop moving when the division gives 0.
    int rowStep = (y1 - y0) / 192;
    if (rowStep < 2)
        rowStep = 1;
    int columnStep = (x1 - x0) / 192;
    if (columnStep < 2)
        columnStep = 1;
    for (int y = y0; y < y1; y += rowStep)
        for (int x = x0; x < x1; x += columnStep) {
            const float* z = cellAt(board, carving->face(), x, y);
            out.append(z ? *z / (16.0 * upi) : 0.0);
        }
    return out;
}

// Measures how much each carving shows by hiding it, rendering again and taking the largest change
// in depth within its box. The maps must be up to date on entry. On return the hidden flags are
// restored, but the maps still show the last batch hidden, so the caller has to render again.
QList<double> visibleHeights(Board* board, const QList<Carving*>& carvings)
{
    const qsizetype n = carvings.size();
    QList<double> result(n, 0.0);
    if (!board)
        return result;
    // All the reference samples are taken before the first carving is hidden.
    QList<QList<double>> before;
    for (Carving* c : carvings)
        before.append(reliefSamples(board, c));
    std::vector<bool> done(size_t(n), false);
    qsizetype remaining = n;
    // Carvings whose boxes do not overlap cannot disturb each other's samples, so they share one
    // render. With A and B apart and C across both, the batches are {A, B} and {C}. The first one
    // left always enters the empty batch, so each round makes progress.
    while (remaining > 0) {
        QList<qsizetype> batch;
        for (qsizetype i = 0; i < n; ++i) {
            if (done[size_t(i)])
                continue;
            const Box b = tipBox(carvings[i]);
            bool clash = false;
            for (qsizetype j : std::as_const(batch))
                if (carvings[j]->face() == carvings[i]->face() && tipBox(carvings[j]).overlaps(b))
                    clash = true;
            if (!clash)
                batch.append(i);
        }
        // Holds the flags in batch order, so index k here matches batch[k], not the carving's own
        // index.
        QList<bool> saved;
        for (qsizetype i : std::as_const(batch)) {
            saved.append(carvings[i]->hidden);
            carvings[i]->hide(true, false);
        }
        renderAndWait(board);
        for (qsizetype k = 0; k < batch.size(); ++k) {
            const qsizetype i = batch[k];
            const QList<double> after = reliefSamples(board, carvings[i]);
            const qsizetype m = std::min(before[i].size(), after.size());
            double largest = 0;
            for (qsizetype j = 0; j < m; ++j)
                largest = std::max(largest, std::abs(before[i][j] - after[j]));
            result[i] = largest;
            // Put back before the next batch is rendered, so that each batch is measured with the
            // others in their usual state.
            carvings[i]->hide(saved[k], false);
            done[size_t(i)] = true;
            --remaining;
        }
    }
    return result;
}

// Tries the new depth, measures what still shows, rolls back, and then checks that the vanished
// carvings do show at the present depth. Each measurement costs at least one render, so this is
// slow on a crowded board.
QStringList whatWouldBeLost(Board* board, Carving* carving, double depth)
{
    if (!board || !carving || !carving->currentCut)
        return {};
    QList<Carving*> items = carvingsInside(board, carving);
    const Box own = tipBox(carving);
    // The carving itself can vanish too when it lies within another visible one, so it joins the
    // list, once.
    for (Carving* c : allCarvings(board))
        if (c != carving && c->face() == carving->face() && !c->hidden && tipBox(c).contains(own)) {
            items.prepend(carving);
            break;
        }
    if (items.isEmpty())
        return {};

    // The trial change is measured from an unnamed bookmark, so that rolling
    // it back leaves no empty step behind to push out the user's oldest one.
    Undo* history = board->undoHistory();
    // Must be read before the bookmark is opened, since that may move the position.
    const bool historyWasEmpty = history && history->position == 0;
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    Cut* cut = carving->currentCut;
    // Kept for a board without an undo history, where the depth is put back by hand.
    const Dim oldDepth = cut->depth;
    cut->setDepth(Dim(int(depth * board->unitsPerInch() + 0.5)));
    renderAndWait(board);
    const QList<double> trial = visibleHeights(board, items);
    if (history && mark)
        history->undo(mark, true);
    if (historyWasEmpty)
        history->clear(); // the bookmark an empty history had to open
    if (!history)
        cut->setDepth(oldDepth);
    // Brings the maps back to the real depth, which the second measurement takes as its reference.
    renderAndWait(board);

    QList<Carving*> candidates;
    // A change of 0.003 in or less counts as not showing.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (trial[i] <= 0.003)
            candidates.append(items[i]);
    if (candidates.isEmpty())
        return {};
    // Only the candidates are measured again, which saves renders. One that does not show now
    // either is not lost through the change and is left out.
    const QList<double> now = visibleHeights(board, candidates);
    // The measurement ends with its last batch still hidden in the maps; this render shows the
    // board whole again.
    renderAndWait(board);
    QStringList lost;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (now[i] > 0.003)
            lost.append(candidates[i]->name);
    return lost;
}

QList<DesignTip> analyze(Board* board)
{
    QList<DesignTip> tips;
    if (!board)
        return tips;
    const double upi = board->unitsPerInch();
    if (!(upi > 0))
        return tips;
    // A render in the background writes the maps the Z load is read from:
    // the board is rendered in line first, so the load is that of the
    // finished maps, never of maps half written.
    if (board->surfaceHeld.load() && !board->renderWaiting)
        board->render(false, false);
    // The heaviest Z load of all faces decides for every texture, whichever face it is on.
    double zLoad = 0;
    for (int f = 0; f < Board::FaceCount; ++f) {
        Board::ZLoad load;
        if (board->zAxisLoad(Board::Face(f), load) && load.zPerInch > zLoad)
            zLoad = load.zPerInch;
    }
    const bool small = isSmallProject(board);
    const double suggested = suggestedDepth(board);
    const QList<Carving*> carvings = allCarvings(board);

    for (Carving* c : carvings) {
        Cut* cut = c->currentCut;
        if (!cut || c->hidden)
            continue;
        if (isTexture(c)) {
            const double rise = cut->rise.value();
            // The rise is a percentage only while riseDimension is off. Starting above 25 while
            // proposing 20 leaves textures that are nearly there alone.
            if (!cut->riseDimension && rise > 25) {
                DesignTip tip = tipFor(DesignTip::TextureHeight, c);
                tip.value = 20;
                tip.current = rise;
                tip.title = tr("Bring the Height of the texture on \"%1\" down to 20%").arg(c->name);
                tip.text = tr("It is at %1% now.  Height is what decides how far the bit has to climb and dive, and "
                              "that is the slowest thing the machine does -- on a test board, taking a texture like "
                              "this from 100% to 20% cut the up and down motion by more than half.\n\nA texture is "
                              "not the focus of a sign.  It is there to dress a blank area and to hide mill marks so "
                              "there is less sanding, and it does not need to stand up off the board to do that.")
                               .arg(fixed(rise, 0));
                tips.append(tip);
            }
            const float size = c->surface->interval;
            // Both must hold: a fine texture on a board with little Z travel is left alone. The
            // proposal doubles the interval, 0.1 to 0.2 in.
            if (zLoad >= 1.0 && size < 0.25f) {
                DesignTip tip = tipFor(DesignTip::TextureInterval, c);
                tip.value = 2.0 * size;
                tip.current = size;
                tip.title = tr("Make the texture on \"%1\" coarser").arg(c->name);
                tip.text = tr("It repeats every %1 in, so the bit goes up and over a ridge that many times in every "
                              "inch it travels.  Setting the interval to %2 in halves how often that happens.")
                               .arg(fixed(size), fixed(2.0 * size));
                tips.append(tip);
            }
        }
        if (c->hasCutDepth()) {
            const double depth = cut->depth.value() / upi;
            const double thickness = board->faceDepth(c->face()) / upi;
            const double reach = cut->getMaxCarvDepth().value() / upi;
            // Tested first, so a carving beyond reach gets this tip and not the milder one as
            // well.
            if (reach > 0 && depth > reach) {
                DesignTip tip = tipFor(DesignTip::TooDeep, c);
                tip.value = reach;
                tip.current = depth;
                tip.title = tr("\"%1\" is deeper than it can be carved").arg(c->name);
                tip.text = tr("It asks for %1 in, and the most that can be cut here is %2 in -- whichever is the "
                              "shorter of the bit's reach and the board itself.  The machine will refuse this "
                              "project until it is brought within range.")
                               .arg(fixed(depth), fixed(reach));
                tips.append(tip);
            } else if ((thickness > depth || thickness <= 0) && depth > suggested + 0.0005) {
                DesignTip tip = tipFor(DesignTip::Shallower, c);
                tip.value = suggested;
                tip.current = depth;
                tip.hasItemsInside = !carvingsInside(board, c).isEmpty();
                // Given together, the arguments are put in at one pass, so a name that contains
                // "%2" is not filled in again.
                tip.title = tr("\"%1\" could be carved at %2 in instead of %3 in")
                                .arg(c->name, fixed(suggested), fixed(depth));
                tip.text = tr("%1 in is enough for a carving like this unless it carries a lot of fine detail. "
                              "Taking it back is less material to remove, so it carves quicker and there is less "
                              "chance of chipping out along the way.")
                               .arg(fixed(suggested));
                if (small)
                    tip.text += tr("\n\nThis is a small project, where %1 in reads just as well as a deeper cut.")
                                    .arg(fixed(suggested));
                tips.append(tip);
            }
        }
    }

    double worstRatio = 0, worstHeight = 0, worstWidth = 0, worstFraction = 0;
    // Starts at 3, the highest draft level, and drops to the least drafted carving's level.
    int minDraft = 3;
    QList<Carving*> thin, draftable;
    for (Carving* c : carvings) {
        if (c->hidden)
            continue;
        ThinSectionStats stats;
        thinSectionProfile(board, c, true, stats);
        thinSectionProfile(board, c, false, stats);
        if (stats.proudSamples == 0)
            continue;
        const double fraction = double(stats.tallSamples) / double(stats.proudSamples);
        // At least 35% of the standing samples must be tall, so a few thin spots on a sturdy
        // carving raise no tip.
        if (fraction < 0.35 || stats.bestWidth <= 0)
            continue;
        thin.append(c);
        if (isRelief(c)) {
            draftable.append(c);
            minDraft = std::min(minDraft, c->draft);
        }
        // Height and width follow the worst ratio. The worst fraction is tracked apart and may
        // come from another carving.
        if (stats.bestRatio > worstRatio) {
            worstRatio = stats.bestRatio;
            worstHeight = stats.bestHeight;
            worstWidth = stats.bestWidth;
        }
        worstFraction = std::max(worstFraction, fraction);
    }
    if (!thin.isEmpty()) {
        DesignTip tip = tipFor(DesignTip::ThinDetail, thin.first());
        tip.carvings = draftable;
        tip.current = minDraft;
        tip.title = thin.size() == 1
                        ? tr("Thin detail standing out of \"%1\" is likely to chip").arg(thin.first()->name)
                        : tr("Thin detail standing out of %1 carvings is likely to chip").arg(thin.size());
        QString on;
        if (thin.size() > 1) {
            QStringList names;
            for (const Carving* c : std::as_const(thin))
                names.append(c->name);
            on = tr("\n\nOn - %1").arg(names.join(QStringLiteral(", ")));
        }
        tip.text = tr("The worst of it stands %1 in proud on a base only %2 in wide, and up to %3% of the standing "
                      "material is taller than it is wide.  That is the shape that breaks away as the bit goes past, "
                      "and it takes the detail with it.\n\nA draft reinforces them -- it thickens the base without "
                      "changing what the top looks like.  Carving it shallower helps as well, and often fixes it on "
                      "its own.%4")
                       .arg(fixed(worstHeight), fixed(worstWidth), fixed(worstFraction * 100, 0), on);
        // Must come before the test for 3: with nothing to draft, minDraft is still 3 and the
        // wrong note would be given.
        if (draftable.isEmpty()) {
            tip.applicable = false;
            tip.note = tr("A draft cannot be added to this kind of carving, so carving it shallower is what is left "
                          "-- or redraw the thinnest parts a little wider.");
        } else if (minDraft == 3) {
            tip.applicable = false;
            tip.note = tr("Already drafted as much as they can be, so carving them shallower is what is left -- or "
                          "redraw the thinnest parts a little wider.");
        } else {
            // One level above the least drafted: 1 proposes 2.
            tip.value = minDraft + 1;
        }
        tips.append(tip);
    }
    return tips;
}

bool apply(Board* board, const DesignTip& tip)
{
    if (!board || !tip.carving || !tip.applicable)
        return false;
    const QList<Carving*> carvings = allCarvings(board);
    Carving* c = tip.carving;
    // The tip may be older than the board's present state. The pointer is looked up in the list
    // before it is followed, so a carving since deleted is refused.
    if (!carvings.contains(c) || !c->currentCut)
        return false;
    Cut* cut = c->currentCut;
    switch (tip.kind) {
    case DesignTip::TextureHeight:
        // The percentage mode is set first, so that the value is not taken as a length.
        cut->setRiseDimension(false);
        cut->setRise(Dim(tip.value));
        return true;
    case DesignTip::TextureKind:
    case DesignTip::TextureInterval: {
        const Surface* old = c->surface.get();
        if (!old || old->type == Surface::TypeNone)
            return false;
        const bool kind = tip.kind == DesignTip::TextureKind;
        // Style and interval are carried over or replaced; everything else takes the defaults of a
        // new Surface.
        auto* fresh = new Surface(kind ? int(tip.value) : old->style);
        fresh->type = Surface::TypeTexture;
        fresh->interval = kind ? old->interval : float(tip.value);
        c->setSurface(TykPtr<Surface>(fresh));
        return true;
    }
    case DesignTip::TooDeep:
    case DesignTip::Shallower:
        // Adding 0.5 rounds to the nearest unit: 0.125 in at 1000 units per inch gives 125.
        cut->setDepth(Dim(int(board->unitsPerInch() * tip.value + 0.5)));
        return true;
    case DesignTip::ThinDetail: {
        const QList<Carving*> list = tip.carvings.isEmpty() ? QList<Carving*>{c} : tip.carvings;
        int set = 0;
        // Each member is checked against the board again; those gone or no longer relief are
        // passed over, and one success is enough for true.
        for (Carving* member : list)
            if (carvings.contains(member) && isRelief(member)) {
                member->setDraft(int(tip.value));
                ++set;
            }
        return set > 0;
    }
    }
    // Reached by kinds outside the enumerators, which change nothing.
    return false;
}

} // namespace DesignTips

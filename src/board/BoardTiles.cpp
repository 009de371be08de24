// Tiles and carve bands: the layout of a project divided lengthwise into
// boards, the stand-alone board of one tile, and the band queries the render
// and the program builder ask while one tile is compiled.
#include "board/Board.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include <QCoreApplication>
#include <QDebug>

#include "board/ProjectFile.h"

#include <algorithm>
#include <limits>

namespace {

Board* copyThroughRecord(const Board& source, QString& error)
{
    return ProjectFile::copy(source, &error);
}

Board::RecordCopier& recordCopier()
{
    static Board::RecordCopier copier = copyThroughRecord;
    return copier;
}

// The largest z of one working row of face 0, stopping once it reaches the
// board's thickness.
float rowMaximum(const Board& board, int workingRow)
{
    const FaceGrid& g = board.grids[0];
    if (g.isEmpty() || workingRow < 0 || workingRow >= g.rows())
        return 0;
    const float full = 16.0f * static_cast<float>(board.faceDepthUnits(0));
    const float* z = g.z.get() + static_cast<qsizetype>(workingRow) * g.columns();
    float best = 0;
    for (int j = 0; j < g.columns(); ++j) {
        best = std::max(best, z[j]);
        if (best >= full)
            break;
    }
    return best;
}

// A root that is neither a carving nor a group gives an empty list, which makeTileBoard() passes
// over.
QList<Carving*> carvingsOf(CarvingNode* root)
{
    QList<Carving*> out;
    if (root->type == CarvingNode::CarvingNodeType) {
        out.append(static_cast<Carving*>(root));
    } else if (root->type == CarvingNode::GroupNodeType) {
        CarvingNodeIterator it({root}, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
    }
    return out;
}

// A carving tied to others that a tile board must keep whatever its place.
bool tiedToOthers(const Carving* c)
{
    return c->mirrorSource() || c->isMirror() || c->carvingType() == Carving::Union ||
           !c->derivedSources.isEmpty() || c->shadowedByUnion() || c->sweepMate;
}

} // namespace

// An undivided project counts as one tile, so the result is at least 1.
int Board::tileCount() const
{
    return tiled && !tileLengths.isEmpty() ? static_cast<int>(tileLengths.size()) : 1;
}

int Board::tileSupportValue() const
{
    int s = tileSupport;
    // With cutSupportOff or a cut-out the support is at least half an inch: at 1000 units an inch,
    // a tileSupport of 200 becomes 500 and one of 800 stays.
    if (cutSupportOff || hasCutOut())
        s = std::max(s, static_cast<int>(_unitsPerInch * 0.5f + 0.5f));
    return std::max(s, 0);
}

// Works out all tiles at once and keeps them. Only a changed tile count is noticed here, so
// whatever alters the lengths, supports, face height or work at the edges must reset
// tileLayoutValid. An index out of range leaves out untouched; a tile without design rows also
// returns false, but with out filled.
bool Board::tileLayout(int n, TileLayout& out)
{
    const int count = tileCount();
    if (n < 0 || n >= count)
        return false;
    if (!tileLayoutValid || tileLayoutCache.size() != count) {
        tileLayoutCache = QList<TileLayout>(count);
        tileLayoutValid = true;
        const int H = _faceHeight[0];
        if (count == 1) {
            tileLayoutCache[0] = {H, 0, 0, 0, H};
        } else {
            const int s = tileSupportValue();
            // The project's outer ends get a support only if something is carved there, while
            // joints between tiles always get the full value.
            const int endBefore = edgeHasWork(0) ? s : 0;
            const int endAfter = edgeHasWork(H) ? s : 0;
            int start = 0;
            int before = endBefore;
            for (int i = 0; i < count; ++i) {
                TileLayout t;
                int end;
                int after;
                // The last tile takes all remaining rows whatever its listed length, and its stock
                // follows from them.
                if (i == count - 1) {
                    end = H;
                    after = endAfter;
                    t.stock = (std::max(end, start) - start) + before + after;
                } else {
                    // A tile's length includes its supports. With lengths of 1000, a support of
                    // 100, a height of 2400 and no work at the outer edges, the first tile holds
                    // rows 0 to 900, the second 900 to 1700 and the third 1700 to 2400 on a stock
                    // of 800.
                    end = std::min(start + tileLengths[i] - before - s, H);
                    after = s;
                    t.stock = tileLengths[i];
                }
                t.supportBefore = before;
                t.supportAfter = after;
                t.start = start;
                t.end = std::max(start, end);
                tileLayoutCache[i] = t;
                if (end >= H)
                    break;
                // A tile too short for its supports has no design rows; the
                // next one starts where it did, never before it.
                start = std::max(start, end);
                // Both sides of a joint have the same support.
                before = after;
            }
        }
    }
    out = tileLayoutCache[n];
    return out.end > out.start;
}

void Board::tileBand(int n, int& start, int& end)
{
    TileLayout t;
    // A tile without rows leaves the caller's start and end as they were, unlike tileSupportFor(),
    // which sets its results to 0.
    if (!tileLayout(n, t))
        return;
    start = t.start;
    end = t.end;
}

void Board::tileSupportFor(int n, int& before, int& after)
{
    before = 0;
    after = 0;
    TileLayout t;
    if (!tileLayout(n, t))
        return;
    before = t.supportBefore;
    after = t.supportAfter;
}

int Board::tileStock(int n)
{
    TileLayout t;
    return tileLayout(n, t) ? t.stock : 0;
}

bool Board::hasCutOut() const
{
    for (int f = 0; f < FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (static_cast<Carving*>(n)->cutOut)
                return true;
    }
    return false;
}

// Tells whether anything is carved at a row boundary, from 0 to the face height inclusive. A grid
// answers from the working rows on either side; without one, the bounds of the carvings are used.
bool Board::edgeHasWork(int row) const
{
    const int H = _faceHeight[0];
    if (row < 0 || row > H)
        return false;
    if (!grids[0].isEmpty()) {
        if (row > 0 && rowMaximum(*this, (row - 1) >> resolutionShift) > 0)
            return true;
        if (row < H && rowMaximum(*this, row >> resolutionShift) > 0)
            return true;
        return false;
    }
    // A hundredth of an inch of slack, 10 units at 1000 an inch, so a carving that almost reaches
    // the edge counts as touching it.
    const int t = static_cast<int>(_unitsPerInch * 0.01f + 0.5f);
    CarvingNodeIterator it(roots[0], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->hidden || (c->countsAsRelief() && !c->cutOut))
            continue;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        if (y - t <= row && row <= y + h + t)
            return true;
    }
    return false;
}

float Board::maxZRowDepth(int row) const
{
    if (row < 0 || row >= _faceHeight[0] || grids[0].columns() <= 0)
        return 0;
    return rowMaximum(*this, row >> resolutionShift);
}

// A strip, when set, takes precedence over the band, here and in the queries below. lo and hi are
// written even when the result is false.
bool Board::carveBandRenderY(int& lo, int& hi) const
{
    if (stripStart < stripEnd) {
        lo = stripStart;
        hi = stripEnd;
        return true;
    }
    lo = bandStart;
    hi = bandEnd;
    return lo < hi;
}

bool Board::carveBandBoardY(int& lo, int& hi, int* supportLo, int* supportHi) const
{
    if (stripStart < stripEnd) {
        lo = stripStart;
        hi = stripEnd;
        if (supportLo)
            *supportLo = stripSupportBefore;
        if (supportHi)
            *supportHi = stripSupportAfter;
        return true;
    }
    lo = bandStart;
    hi = bandEnd;
    if (hi <= lo)
        return false;
    if (supportLo)
        *supportLo = lo;
    // Everything outside the band is support: a band from 100 to 1800 on a height of 1900 has 100
    // on each side. Either support pointer may be null.
    if (supportHi)
        *supportHi = _faceHeight[0] - hi;
    return true;
}

bool Board::carveBandEmitY(int& lo, int& hi) const
{
    if (stripStart < stripEnd) {
        // Strip rows are moved so that the strip begins right after its leading support: rows 900
        // to 1700 with a support of 100 become 100 to 900. A band is returned unshifted.
        lo = stripSupportBefore;
        hi = stripEnd - stripStart + stripSupportBefore;
        return true;
    }
    lo = bandStart;
    hi = bandEnd;
    return lo < hi;
}

bool Board::carveBandSupportLo() const
{
    if (stripStart < stripEnd)
        return stripSupportBefore > 0;
    return 0 < bandStart && bandStart < bandEnd;
}

bool Board::carveBandSupportHi() const
{
    if (stripStart < stripEnd)
        return stripSupportAfter > 0;
    return bandStart < bandEnd && bandEnd < _faceHeight[0];
}

int Board::cutBitWidthUnits() const
{
    // Below zero means no suitable bit was found, which gives 0 at the end. Otherwise the width in
    // inches is rounded to units: 0.25 at 1000 an inch gives 250.
    float widest = -1;
    for (int f = 0; f < FaceCount; ++f) {
        for (CarvingNode* n : roots[f]) {
            if (n->type != CarvingNode::CarvingNodeType)
                continue;
            auto* c = static_cast<Carving*>(n);
            if (!c->cutOut || !c->defaultCut)
                continue;
            const Bit* bit = c->defaultCut->cutBit;
            if (!bit || bit->description.toolType == Bit::Laser)
                continue;
            widest = std::max(widest, bit->width());
        }
    }
    return widest < 0 ? 0 : static_cast<int>(widest * _unitsPerInch + 0.5f);
}

void Board::clearOutsideCarveBand()
{
    int lo = 0, hi = 0;
    if (stripStart < stripEnd) {
        lo = stripStart;
        hi = stripEnd;
    } else if (bandStart < bandEnd) {
        lo = bandStart;
        hi = bandEnd;
    } else {
        return;
    }
    const int H = _faceHeight[0];
    const int m = cutBitWidthUnits();
    // The kept range grows by the widest cut bit on both sides, so what that bit cuts just beyond
    // the band's ends is not wiped.
    lo = std::max(0, lo - m);
    hi = std::min(H, hi + m);
    const int s = resolutionShift;
    const int workingRows = (H + (1 << s) - 1) >> s;
    auto clearRows = [&](FaceGrid& g, int keepFrom, int keepTo) {
        if (g.isEmpty())
            return;
        const int rows = std::min(workingRows, g.rows());
        for (int r = 0; r < rows; ++r) {
            if (r >= keepFrom && r < keepTo)
                continue;
            const qsizetype at = static_cast<qsizetype>(r) * g.columns();
            std::fill(g.z.get() + at, g.z.get() + at + g.columns(), 0.0f);
            std::fill(g.owner.get() + at, g.owner.get() + at + g.columns(), quint16(0));
        }
    };
    clearRows(grids[0], lo >> s, hi >> s);
    // The back face's rows run the other way.
    clearRows(grids[3], (H - hi) >> s, (H - lo) >> s);
}

void Board::setRecordCopier(RecordCopier copier)
{
    // An empty copier brings back the default one, so the registration is never left without a
    // function.
    recordCopier() = copier ? std::move(copier) : Board::RecordCopier(copyThroughRecord);
}

// Builds the board for tile n from a copy of the project: resize it to the tile's stock, drop what
// lies outside the band, shift the rest and complete the cut-outs. The caller owns the result;
// null comes with error set. Dropping must come before shifting, because the band is compared in
// the project's own rows.
Board* Board::makeTileBoard(int n, QString& error)
{
    const int count = tileCount();
    TileLayout t;
    if (!tiled || count < 2 || !tileLayout(n, t)) {
        error = tr("This project is not divided into boards.");
        return nullptr;
    }
    const int start = t.start;
    const int end = t.end;
    const int before = t.supportBefore;
    const int after = t.supportAfter;
    const int L = end - start;
    const int stock = L + before + after;
    qDebug("makeTileBoard %d of %d: band [%d,%d), support %d/%d, stock %d -- copying", n + 1, count, start, end,
           before, after, stock);

    QString copyError;
    Board* copy = recordCopier() ? recordCopier()(*this, copyError) : nullptr;
    if (!copy) {
        error = tr("Could not copy the project.");
        return nullptr;
    }
    const int width = copy->faceWidthUnits(0);
    qDebug("makeTileBoard %d: copied, resizing to %d x %d", n + 1, width, stock);
    if (!copy->resize(copy->measureSystem, copy->upm, width, stock, copy->faceDepthUnits(0), false)) {
        delete copy;
        error = tr("Could not copy the project.");
        return nullptr;
    }

    for (int f = 0; f < FaceCount; ++f) {
        // Walks a copy of the list, so that removing a root cannot disturb the loop.
        const QList<CarvingNode*> rootsNow = copy->roots[f];
        for (CarvingNode* root : rootsNow) {
            const QList<Carving*> carvings = carvingsOf(root);
            if (carvings.isEmpty())
                continue;
            // One tied carving keeps its whole root, even outside the band, since others may
            // depend on it.
            if (std::any_of(carvings.begin(), carvings.end(), tiedToOthers))
                continue;
            double lowest = std::numeric_limits<double>::max();
            double highest = std::numeric_limits<double>::lowest();
            for (Carving* c : carvings) {
                double x = 0, y = 0, w = 0, h = 0;
                c->dimensions(&x, &y, &w, &h);
                lowest = std::min(lowest, y);
                highest = std::max(highest, y + h);
            }
            // The root is judged by the span of all its carvings, so a group stays whole if that
            // span overlaps the band. Merely touching an end does not count.
            if (highest <= start || lowest >= end) {
                qDebug("makeTileBoard %d: dropping \"%s\" (outside the band)", n + 1, qPrintable(root->name));
                root->remove(false);
                destroyTree(root);
            }
        }
    }

    // Moves the tile's first design row to just after its leading support: start 900 with a
    // support of 100 gives -800, and row 900 lands at 100.
    const int d = before - start;
    qDebug("makeTileBoard %d: dropped, shifting by %d", n + 1, d);
    for (int f = 0; f < FaceCount; ++f) {
        QList<Carving*> all;
        CarvingNodeIterator it(copy->roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
            all.append(static_cast<Carving*>(node));
        for (Carving* c : all) {
            // A linked copy follows its source, so vertical centring is switched off at the end of
            // that chain. Left on, it could pull the carving back from its shifted place.
            Carving* decides = c;
            while (decides->mirrorType() == Carving::LinkedCopy && decides->mirrorSource())
                decides = decides->mirrorSource();
            decides->vCentered = false;
        }
        if (d != 0 && !all.isEmpty()) {
            Carving::offset(all, Dim(0), Dim(d));
            for (Carving* c : all) {
                if (c->defaultCut)
                    c->defaultCut->translateTabs(0, d);
                // Tabs are moved separately from the outline. A vertex that uses the default cut
                // is skipped, as its tabs have moved already.
                for (Vertex* v : c->vertices())
                    if (v->cut && v->cut != c->defaultCut)
                        v->cut->translateTabs(0, d);
                c->updateCarving(0);
            }
        }
    }
    qDebug("makeTileBoard %d: shifted", n + 1);

    // The copy is a single board; still marked as tiled, it would be divided again.
    copy->tiled = false;
    copy->tileLengths.clear();
    copy->tileLayoutValid = false;
    // Tiles are numbered from 1 here, while n counts from 0.
    copy->bandTile = n + 1;
    copy->bandTileCount = count;
    copy->bandStart = before;
    copy->bandEnd = before + L;
    copy->tileSupport = std::max(0, tileSupport);
    copy->cutSupportOff = cutSupportOff;
    copy->completeCutOutsAtBand(before, before + L, before, after);
    // Support cuts are added only where the tile has no cut-out left, each on the line between
    // design and support. An end without support gets none.
    if (cutSupportOff && !copy->hasCutOut()) {
        qDebug("makeTileBoard %d: adding the support cut(s)", n + 1);
        if (before > 0)
            copy->addSupportCut(before);
        if (after > 0)
            copy->addSupportCut(before + L);
    }
    copy->setDirty();
    qDebug("makeTileBoard: board %d of %d built, stock %d, band [%d,%d), support %d/%d", n + 1, count, stock, before,
           before + L, before, after);
    return copy;
}

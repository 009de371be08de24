// The questions a board answers before it is compiled: carvings too deep for
// their bit, carvings off the board, hidden ones, conforming cuts that failed,
// relief and underside work, the Z load of a relief and whether a jig is
// needed; and the per-compile jig options the compiler reads.
#include "board/Board.h"
#include "board/BoardEditorLauncher.h"

#include "board/BoardMessages.h"

#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "bits/Bit.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "geometry/PathSpline.h"
#include "patterns/Surface.h"

#include <QFileInfo>
#include <QStringList>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

namespace {

// Walks the faces in index order and hands each carving to fn with its face number. The
// static_cast holds because the CarvingsOnly filter keeps groups out. A return inside fn only
// moves on to the next carving, so checks that want to stop at the first hit write their own loop
// instead.
template <typename Fn>
void forEachCarving(const std::array<QList<CarvingNode*>, Board::FaceCount>& roots, Fn fn)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            fn(static_cast<Carving*>(n), f);
    }
}

// A pattern carving whose body is absent counts as a relief too; only a body with a render mode
// other than Raster takes it out.
bool isReliefPattern(const Carving* c)
{
    return c->carvingType() == Carving::PatternCarving
           && (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
}

} // namespace

// Answers true when nothing is hidden. Carvings that are found stay selected, and their names are
// added behind whatever the list already holds.
bool Board::findHiddenCarvings(QList<QString>& names)
{
    const bool cleared = clearSelected();
    const qsizetype before = names.size();
    forEachCarving(roots, [&](Carving* c, int) {
        bool listed = c->hidden;
        // Besides the hidden flag, a zero depth makes a carving vanish, but that is asked of
        // top-level carvings alone; one with a parent is listed only by its flag.
        if (!listed && !c->parent && c->currentCut && c->currentCut->depth.value() == 0) {
            // Three kinds may have zero depth and still carve: a drill (validateThruCuts treats it
            // as a through hole), a path whose spline brings its own Z, and a centreline pattern.
            const bool drill = c->carvingType() == Carving::Drill;
            const bool splinePath = c->carvingType() == Carving::PathCarving && c->pathSpline
                                    && c->pathSpline->hasZ();
            const bool centreline = c->carvingType() == Carving::PatternCarving && c->pattern.body
                                    && c->pattern.body->renderMode == Pattern::Centerline;
            listed = !drill && !splinePath && !centreline;
        }
        if (listed) {
            c->setSelected(true, true);
            names.append(c->name);
        }
    });
    // Growth is measured against the size on entry, since the caller's list may not have been
    // empty. The render also runs when only an old selection was cleared, so the view follows the
    // selection.
    const bool found = names.size() > before;
    if (found || cleared)
        render(false, true);
    return !found;
}

QString Board::tooDeepReason(const Carving* c, const Cut* cut, int face) const
{
    const bool metric = isMetric();
    // Board units per displayed unit. With 1000 units per inch a metric board gets 39.37 units per
    // mm, so 500 units read "12.70 mm"; otherwise they read "0.500 in".
    const double perUnit = metric ? _unitsPerInch / 25.4 : _unitsPerInch;
    const QString unit = metric ? QStringLiteral("mm") : QStringLiteral("in");
    auto length = [&](double units) {
        return QStringLiteral("%1 %2").arg(units / perUnit, 0, 'f', metric ? 2 : 3).arg(unit);
    };
    const double asked = cut->depth.value();
    const double allowed = cut->getMaxCarvDepth().value();
    const double thick = faceDepth(face);
    const QString name = c->name.isEmpty() ? QCoreApplication::translate("Board", "Un-Named Pattern") : c->name;
    // What bounds the depth, as the depth check reckons it: a relief by its
    // carving bit (and the roughing bit on the machines that rough first) with
    // the same small allowance beyond their reach, every cut by the board's
    // thickness; a vector cut by its own bit.
    const Bit* bit = cut->bit ? cut->bit : (c->countsAsRelief() ? _patternBit : nullptr);
    // The list gathers every limit for the message, while the two flags note which bit really set
    // the allowed depth and so choose the advice at the end.
    QStringList bounds;
    bool bitBounds = false, roughBounds = false;
    // Reliefs may go 0.027 in beyond the bit's reach. The allowance is added when comparing with
    // the allowed depth and taken off again when advising a bit.
    const double allowance = c->countsAsRelief() ? 0.027 * _unitsPerInch : 0.0;
    if (bit && !isDragster()) {
        const double reach = bit->maxDepth() * _unitsPerInch;
        bounds << QCoreApplication::translate("Board", "the %1 bit reaches %2")
                      .arg(bit->description.name, length(reach));
        // The bit is blamed only if its reach plus the allowance matches the allowed depth to
        // within half a board unit; an exact comparison of these computed doubles could miss.
        bitBounds = std::fabs(reach + allowance - allowed) < 0.5;
    }
    if (c->countsAsRelief() && isTarvishFamily() && roughingBit && !isDragster()) {
        const double reach = roughingBit->maxDepth() * _unitsPerInch;
        bounds << QCoreApplication::translate("Board", "the roughing bit %1 reaches %2")
                      .arg(roughingBit->description.name, length(reach));
        // Reaches that differ by less than half a unit could flag both bits, so the comparison
        // below keeps only the shorter one. With equal reaches both flags stand and the advice
        // asks for both bits.
        roughBounds = std::fabs(reach + allowance - allowed) < 0.5;
        // The deeper of the two does not bound it.
        if (bit && roughingBit->maxDepth() > bit->maxDepth())
            roughBounds = false;
        else if (bit && roughingBit->maxDepth() < bit->maxDepth())
            bitBounds = false;
    }
    bounds << QCoreApplication::translate("Board", "the board is %1 thick").arg(length(thick));
    // The reach advised is the asked depth less the allowance: a relief asking 0.827 in needs a
    // bit that reaches 0.800 in. When neither bit is the limit, only the board's thickness is left
    // to change.
    QString change;
    if (roughBounds && bitBounds)
        change = QCoreApplication::translate("Board", "Make it %1 deep or less, or give it a bit, and the board a "
                                                      "roughing bit, that reach %2.")
                     .arg(length(allowed), length(asked - allowance));
    else if (roughBounds)
        change = QCoreApplication::translate("Board", "Make it %1 deep or less, or choose a roughing bit that reaches %2.")
                     .arg(length(allowed), length(asked - allowance));
    else if (bitBounds)
        change = QCoreApplication::translate("Board", "Make it %1 deep or less, or give it a bit that reaches %2.")
                     .arg(length(allowed), length(asked - allowance));
    else
        change = QCoreApplication::translate("Board", "Make it %1 deep or less, or make the board thicker.")
                     .arg(length(allowed));
    // One arg call with all five strings replaces the markers in a single pass, so a carving name
    // that itself contains "%2" is not filled in by a later argument.
    return QCoreApplication::translate("Board", "\"%1\" asks %2; the board and its bits allow %3 (%4). %5")
        .arg(name, length(asked), length(allowed), bounds.join(QStringLiteral(", ")), change);
}

// Answers true when no carving is too deep. The offenders stay selected; reasons, when given,
// gains one entry for each name appended, in the same order.
bool Board::validateCarveDepth(QList<QString>& names, QList<QString>* reasons)
{
    clearSelected();
    int count = 0;
    forEachCarving(roots, [&](Carving* c, int face) {
        // A carving is reported once, for the first cut that fails. Cuts on its distance points
        // are tried before its own current cut, because a point may ask for more depth than the
        // carving as a whole.
        const Cut* deep = nullptr;
        for (Vertex* v : c->vertices())
            if (!deep && v->vertexType == Vertex::DistancePoint && v->cut && !v->cut->validateMaxDepth())
                deep = v->cut;
        if (!deep && c->currentCut && !c->currentCut->validateMaxDepth())
            deep = c->currentCut;
        if (!deep)
            return;
        ++count;
        c->setSelected(true, true);
        names.append(c->name);
        if (reasons)
            reasons->append(tooDeepReason(c, deep, face));
        const Cut* cut = c->currentCut;
        const Bit* bit = cut && cut->bit ? cut->bit : _patternBit;
        QString roughing;
        if (isTarvishFamily() && roughingBit && roughingBit->maxDepth() != 0)
            roughing = QStringLiteral(", roughing bit %1in").arg(roughingBit->maxDepth(), 0, 'f', 4);
        qDebug("too deep: \"%s\" wants %.4fin; bit reach %.4fin%s, board %.4fin", qPrintable(c->name),
               cut ? cut->depth.value() / _unitsPerInch : 0.0, bit ? bit->maxDepth() : 0.0, qPrintable(roughing),
               faceDepth(face) / _unitsPerInch);
    });
    // Runs whatever the outcome, as the selection was cleared at the start and has to be redrawn
    // even when nothing failed.
    render(false, true);
    return count == 0;
}

// The quiet counterpart of validateCarveDepth: it stops at the first offender and leaves the
// selection and the view alone, which lets it be const.
bool Board::hasTooDeepCarving() const
{
    // Rotary and fourth-axis boards are exempt from this check and answer false before any carving
    // is looked at.
    if (rotary || fourthAxis)
        return false;
    for (int f = 0; f < FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (static_cast<Carving*>(n)->exceedsMaxDepth()) {
                qDebug("too deep on reading: \"%s\"", qPrintable(n->name));
                return true;
            }
    }
    return false;
}

// Tells the user about carvings that are too deep. With a file at hand, its noticeShown flag is
// tested first, so a notice already given is not repeated and the walk over the carvings is
// spared. Without one, the message comes on each call that finds such a carving.
void Board::noticeTooDeep(Fio* fio) const
{
    if (fio && (fio->noticeShown & Carving::DepthNoticeShown))
        return;
    if (!hasTooDeepCarving())
        return;
    if (fio)
        Carving::noticeTooDeep(fio);
    else
        CarvingHost::message(6);
}

// Sorts the carvings that leave the board into errors and, when the caller supplies the list, mere
// clippings. Only errors are selected and turn the answer false; a board with nothing but clipped
// carvings still passes.
bool Board::validateCarvings(QList<QString>& errors, QList<QString>* clipped)
{
    clearSelected();
    int count = 0;
    const bool band = hasCarveBand();
    forEachCarving(roots, [&](Carving* c, int face) {
        // Hidden carvings, regions and reliefs may overhang without being reported at all.
        if (c->hidden || c->region || isReliefPattern(c))
            return;
        int x = 0, y = 0, w = 0, h = 0;
        c->dimensionsRounded(&x, &y, &w, &h);
        const int W = _faceWidth[face];
        const int L = _faceHeight[face];
        // An extent that ends exactly on the edge is inside. On a face 3000 wide, x = 2900 with w
        // = 200 reaches 3100 and is outside. With a carve band, the lengthwise position is not
        // tested.
        const bool outside = x < 0 || x + w > W || (!band && (y < 0 || y + h > L));
        if (!outside)
            return;
        // Touching the edge from outside, as with x + w equal to 0, already counts as wholly off,
        // since no part of the carving lies on the face.
        const bool whollyOff = x + w <= 0 || x >= W || (!band && (y + h <= 0 || y >= L));
        const int type = c->carvingType();
        // Partial overhang is tolerated only for kinds that can lose a piece. Edge routs, drills
        // and keyholes are errors even when partly on the board, and without a clipped list so is
        // everything outside.
        if (!clipped || whollyOff || type == Carving::EdgeRout || type == Carving::Drill
            || type == Carving::Keyhole) {
            c->setSelected(true, true);
            errors.append(c->name);
            ++count;
        } else {
            clipped->append(c->name);
        }
    });
    render(false, true);
    return count == 0;
}

// Names the visible carvings that the compile is expected to cut; withoutBit, when given, receives
// those among them for which no bit can be found.
QList<QString> Board::carvingsMeantToCarve(QList<QString>* withoutBit) const
{
    QList<QString> names;
    int bandLo = 0, bandHi = 0;
    const bool band = carveBandBoardY(bandLo, bandHi, nullptr, nullptr);
    forEachCarving(roots, [&](Carving* c, int face) {
        // The compile walks the front and the back only.
        if (c->hidden || (face != Face0 && face != Face3))
            return;
        const Cut* cut = c->currentCut;
        const bool relief = c->countsAsRelief();
        // A relief may go on without a cut because the pattern bit can serve it. For everything
        // else the cut is known to exist from here on, which the choice of bit below relies on.
        if (!cut && !relief)
            return;
        if (band) {
            int x = 0, y = 0, w = 0, h = 0;
            c->dimensionsRounded(&x, &y, &w, &h);
            // The band is half open: a carving that ends exactly at bandLo or starts exactly at
            // bandHi does not reach into it and is left out.
            if (y + h <= bandLo || y >= bandHi)
                return;
        }
        names.append(c->name);
        if (!withoutBit)
            return;
        // A relief falls back on the board's pattern bit; a cut-out cuts with
        // its own cut bit; every other cut with its bit.
        const Bit* bit = relief ? (cut && cut->bit ? cut->bit : _patternBit)
                         : c->cutOut ? (cut->cutBit ? cut->cutBit : cut->bit)
                                     : cut->bit;
        if (!bit)
            withoutBit->append(c->name);
    });
    return names;
}

// Answers true when no conforming cut failed, and leaves the failed nodes selected with their
// names appended.
bool Board::checkConform(QList<QString>& names)
{
    bool changed = clearSelected();
    int count = 0;
    // Groups too: a vector group keeps its own flag for its conforming paths.
    for (int f = 0; f < FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::All);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            bool flagged = false;
            // The type tag identifies plain carvings, so the static_cast is sound; other nodes are
            // tried as vector groups, and any further kind passes unflagged.
            if (n->type == CarvingNode::CarvingNodeType)
                flagged = static_cast<Carving*>(n)->conformFailed;
            else if (auto* group = dynamic_cast<CarvingVectorGroup*>(n))
                flagged = group->tooDeep;
            if (!flagged)
                continue;
            n->setSelected(true, true);
            names.append(n->name);
            ++count;
            changed = true;
        }
    }
    if (changed)
        render(false, true);
    return count == 0;
}

// True as soon as one node holds a bit whose id is not a stock one. Both bits of a cut and both
// bits of a vector group are looked at, hidden nodes included; an unset bit does not count, and
// the board's own pattern and roughing bits are not examined.
bool Board::usesCustomBit() const
{
    auto custom = [](const Bit* bit) { return bit && !Bit::isStockId(bit->description.id); };
    for (int f = 0; f < FaceCount; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::All);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            if (n->type == CarvingNode::CarvingNodeType) {
                const Cut* cut = static_cast<const Carving*>(n)->currentCut;
                if (cut && (custom(cut->bit) || custom(cut->cutBit)))
                    return true;
            } else if (auto* group = dynamic_cast<const CarvingVectorGroup*>(n)) {
                const CarvingVectorGroupData* data = group->vectorGroupData;
                if (data && (custom(data->boundaryBit) || custom(data->pocketCutBit())))
                    return true;
            }
        }
    }
    return false;
}

// The answer is true on each call while the board is over 1.01 in thick, but the message appears
// once per thickness. At 1000 units per inch, 1500 warns, a second call at 1500 stays quiet, and a
// change to 1600 warns again; force repeats it regardless.
bool Board::tooThickToCut(bool force)
{
    const float thickness = float(_faceDepth[0]) / _unitsPerInch;
    if (thickness > 1.01f) {
        if (force || _faceDepth[0] != lastThickWarning) {
            lastThickWarning = _faceDepth[0];
            BoardMessages::post(BoardMessages::Information, 7, QString(), true);
        }
        return true;
    }
    // Forgetting the last thickness here lets the warning return if the board goes back to the
    // same thick size later.
    lastThickWarning = 0;
    return false;
}

// Checks that cuts meant to go through the board can do so at this thickness. Rotary boards pass
// unexamined.
bool Board::validateThruCuts(float thickness, const Bit* bit)
{
    if (rotary)
        return true;
    clearSelected();
    // The board's own pattern bit is passed on as null, so validateThru sees a bit only when the
    // caller names a different one.
    const Bit* against = bit == _patternBit ? nullptr : bit;
    int failed = 0;
    forEachCarving(roots, [&](Carving* c, int) {
        const int tab = c->tabProfile();
        // Carvings with a tab profile above TabNone are left out of this check.
        if (tab > Carving::TabNone)
            return;
        const Cut* cut = c->currentCut;
        if (!cut)
            return;
        const bool drill = c->carvingType() == Carving::Drill && cut->depth.value() == 0;
        // Only three cases are meant to go through: a full-depth cut, a cut-out, and a drill with
        // zero depth. Others may stop short and are not judged.
        if (!drill && !cut->fullDepth && !c->cutOut)
            return;
        if (cut->validateThru(thickness, against))
            return;
        c->setSelected(true, true);
        ++failed;
    });
    render(false, true);
    // One warning covers all failures; the selection left behind shows which carvings are meant.
    if (failed) {
        BoardMessages::post(BoardMessages::Warning, 29, QString(), false);
        return false;
    }
    return true;
}

// Least height along one row of face 0, the row given in board units. A row off the face or an
// empty grid answers the largest float, so it never wins a comparison for the minimum.
float Board::minZRowDepth(int row) const
{
    const int W = _faceWidth[0];
    const int L = _faceHeight[0];
    const FaceGrid& g = grids[0];
    if (row < 0 || row >= L || W <= 0 || g.isEmpty())
        return std::numeric_limits<float>::max();
    const int s = resolutionShift;
    // Board units become cells by the resolution shift: at shift 2, row 10 lies in cell row 2. The
    // clamp keeps the last units of the face inside the grid.
    const int r = std::min(row >> s, g.rows() - 1);
    const float* line = g.z.get() + static_cast<qsizetype>(r) * g.columns();
    float least = std::numeric_limits<float>::max();
    for (int i = 0; i < W; ++i) {
        const int c = std::min(i >> s, g.columns() - 1);
        // Heights are cut to whole numbers first, so 0.7 counts as 0. The first cell at or below
        // zero ends the scan and is the answer.
        const float h = std::trunc(line[c]);
        if (h <= 0)
            return h;
        least = std::min(least, h);
    }
    return least;
}

// Debugging aid: writes a window of a height map as a PNG and logs its range and histogram. The
// end coordinates are exclusive and index the whole map through stride, not the window.
void Board::dumpImage(const QString& name, int px, int py, int pxe, int pye, int stride, float* values)
{
    if (!values || pxe <= px || pye <= py)
        return;
    // Numbers the files across all calls, so dumps of the same name do not overwrite each other
    // within a run; being atomic, it also gives concurrent dumps different numbers.
    static std::atomic<int> counter{0};
    int least = std::numeric_limits<int>::max();
    int most = std::numeric_limits<int>::min();
    for (int y = py; y < pye; ++y)
        for (int x = px; x < pxe; ++x) {
            const int v = int(values[static_cast<qsizetype>(y) * stride + x]);
            least = std::min(least, v);
            most = std::max(most, v);
        }
    qDebug("px = %d, py = %d, pxe = %d, pye = %d, min = %d, max = %d", px, py, pxe, pye, least, most);
    QImage image(pxe - px, pye - py, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u + unsigned(i) * 0x010101u;
    // Three values stand out from the grey ramp: 0 is red, 1 is green and 255 is blue.
    colours[0] = 0xFFFF0000u;
    colours[1] = 0xFF00FF00u;
    colours[255] = 0xFF0000FFu;
    image.setColorTable(colours);
    std::map<int, int> histogram;
    for (int y = py; y < pye; ++y) {
        uchar* out = image.scanLine(y - py);
        for (int x = px; x < pxe; ++x) {
            const float value = values[static_cast<qsizetype>(y) * stride + x];
            const int v = int(value);
            ++histogram[v];
            // The marked values keep their own index. Others are scaled so that the least gives
            // 254 and the most gives 2, clear of the marks: with a range of 10 to 110, 60 becomes
            // 254 - 126 = 128. A window of one value gets 127, which avoids dividing by zero.
            if (v == 0 || v == 1 || v == 255)
                out[x - px] = uchar(v);
            else if (most == least)
                out[x - px] = 127;
            else
                out[x - px] = uchar(254 - int((value - least) * 252 / (most - least)));
        }
    }
    qDebug("%s Histogram:", "Board");
    for (const auto& [v, count] : histogram)
        qDebug("\t[%5d] : %4d", v, count);
    image.save(name + QString::number(++counter) + QStringLiteral(".png"), "PNG");
}

// Lists each pattern of the visible carvings once. The pointers lead into the carvings themselves,
// so they hold only while those carvings exist.
QList<const Pattern*> Board::patternsToExtract() const
{
    QList<const Pattern*> patterns;
    std::set<QString> keys;
    forEachCarving(roots, [&](Carving* c, int) {
        if (c->hidden || c->carvingType() != Carving::PatternCarving)
            return;
        const Pattern& p = c->pattern;
        // Patterns are told apart by the uuid of their body, or by name when there is none; of
        // several with the same key the first one met is kept.
        QString key = p.body ? p.body->uuid.toString() : QString();
        if (key.isEmpty())
            key = p.name;
        if (keys.insert(key).second)
            patterns.append(&p);
    });
    return patterns;
}

bool Board::extractPatterns()
{
    // The patterns go into the library through its entries of the editor
    // launcher; without them nothing can be saved.
    if (!BoardEditorLauncher::newPatternCategory || !BoardEditorLauncher::savePatternInto)
        return false;
    // An unnamed board proposes its file name without the last suffix, so "sign.v2.abc" suggests
    // "sign.v2".
    const QString proposed = _name.isEmpty() ? QFileInfo(_filePath).completeBaseName() : _name;
    const QString category = BoardEditorLauncher::newPatternCategory(proposed);
    // An empty category stops here, before anything has been saved.
    if (category.isEmpty())
        return false;
    for (const Pattern* pattern : patternsToExtract())
        BoardEditorLauncher::savePatternInto(*pattern, category);
    // One rescan after the last save covers all the new patterns; the hook is optional, unlike the
    // two tested at the top.
    if (BoardEditorLauncher::rescanPatterns)
        BoardEditorLauncher::rescanPatterns();
    return true;
}

// One visible relief, region or carving with a trajectory is enough; hidden carvings do not count.
bool Board::hasRaster() const
{
    bool found = false;
    for (int f = 0; f < FaceCount && !found; ++f) {
        CarvingNodeIterator it(roots[f], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n && !found; n = it.nav(true)) {
            const auto* c = static_cast<const Carving*>(n);
            found = !c->hidden && (isReliefPattern(c) || c->region || c->trajectory);
        }
    }
    qDebug("hasRaster returns %s", found ? "true" : "false");
    return found;
}

// A single visible carving on the back face makes the board double sided.
bool Board::isDoubleSided() const
{
    bool found = false;
    CarvingNodeIterator it(roots[Face3], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n && !found; n = it.nav(true))
        found = !n->hidden;
    qDebug("isDoubleSided returns %s", found ? "true" : "false");
    return found;
}

// Measures how hard a relief works the Z axis from the face's finished z map, then names the
// texture most likely to blame. The result is reset first, so an early false leaves no figures
// from a previous call.
bool Board::zAxisLoad(Face face, ZLoad& out) const
{
    out = ZLoad();
    // While a render the caller waits for writes the maps (a call from
    // within its wait), they hold no load to measure yet.
    if (renderWaiting || face < 0 || face >= FaceCount || grids[face].isEmpty() || !(_unitsPerInch > 0))
        return false;
    const FaceGrid& g = grids[face];
    const int C = g.columns();
    const int R = g.rows();
    if (C < 2 || R < 2)
        return false;
    // Width of one grid cell in inches: at 1000 units per inch and shift 2 it is 0.004.
    const double cell = static_cast<double>(1 << resolutionShift) / _unitsPerInch;
    const float* z = g.z.get();
    auto at = [&](int r, int c) { return static_cast<double>(z[static_cast<qsizetype>(r) * C + c]); };

    double zSum = 0;
    double reversals = 0;
    double maximum = 0;
    // Large maps are sampled: up to 2048 columns all are read, while 5000 columns give a step of
    // 2. The per-inch figures stay comparable because travel grows only by the columns actually
    // read.
    const int columnStep = C <= 2048 ? 1 : (C >> 11);
    for (int c = 0; c < C; c += columnStep) {
        int sign = 0;
        maximum = std::max(maximum, at(0, c));
        for (int r = 1; r < R; ++r) {
            maximum = std::max(maximum, at(r, c));
            const double d = at(r, c) - at(r - 1, c);
            // Flat stretches leave the direction as it was, so up, flat, down is one reversal.
            // Heights 0, 3, 3, 1, 2 add up to 6 of Z movement with two reversals.
            if (d == 0)
                continue;
            zSum += std::abs(d);
            const int s = d > 0 ? 1 : -1;
            if (sign != 0 && s != sign)
                reversals += 1;
            sign = s;
        }
        out.travel += (R - 1) * cell;
    }
    if (!(out.travel > 0))
        return false;
    // The map holds sixteenths of a board unit, so this turns heights into inches: at 1000 units
    // per inch, 8000 is 0.5 in.
    const double scale = 16.0 * _unitsPerInch;
    out.zTravel = zSum / scale;
    out.zPerInch = out.zTravel / out.travel;
    out.reversalsPerInch = reversals / out.travel;
    out.maxDepth = maximum / scale;

    // The same climb measured across the columns, for comparison with the lengthwise figure;
    // reversals are not counted here.
    double crossSum = 0;
    double crossLength = 0;
    const int rowStep = R <= 2048 ? 1 : (R >> 11);
    for (int r = 0; r < R; r += rowStep) {
        for (int c = 1; c < C; ++c)
            crossSum += std::abs(at(r, c) - at(r, c - 1));
        crossLength += (C - 1) * cell;
    }
    if (crossLength > 0)
        out.zPerInchCross = crossSum / scale / crossLength;

    // The texture that most likely makes the climbing: the deepest for its
    // repeat interval.
    double best = 0;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        const Surface* surface = c->surface.get();
        if (!surface || surface->type != Surface::TypeTexture || surface->style < 1 || surface->style > 6
            || !(surface->interval > 0))
            continue;
        const Cut* cut = c->currentCut;
        const double depth = cut ? cut->depth.value() / _unitsPerInch : 0.0;
        // Each repeat goes down and up once, hence twice the depth per interval: 0.1 in deep every
        // 0.25 in makes 0.8. The interval was tested as positive above. A carving with no cut or
        // no depth scores 0 and cannot win, and on a tie the first one stays.
        const double score = 2 * depth / surface->interval;
        if (!(score > best))
            continue;
        best = score;
        out.textureCarving = c;
        out.textureName = c->name;
        out.textureKind = surface->style;
        out.textureInterval = surface->interval;
        out.textureDepth = depth;
        // The rise is a length in board units when riseDimension is set and a percentage
        // otherwise; only the length is converted to inches.
        out.heightIsPercent = cut && !cut->riseDimension;
        out.textureHeight = !cut ? 0.0 : cut->riseDimension ? cut->rise.value() / _unitsPerInch : cut->rise.value();
    }
    return true;
}

// Packs the figures and the advice into one string. The advice speaks of the named texture if
// zAxisLoad found one and is general otherwise.
QString Board::zLoadWarning(const ZLoad& load)
{
    QString advice;
    if (load.textureCarving) {
        advice = QCoreApplication::translate("Board", "The texture on \"%1\" repeats every %2 in and is %3 in deep")
                     .arg(load.textureName)
                     .arg(load.textureInterval, 0, 'f', 3)
                     .arg(load.textureDepth, 0, 'f', 3);
        if (load.heightIsPercent && load.textureHeight > 0)
            advice += QCoreApplication::translate("Board", ", at %1% Height").arg(load.textureHeight, 0, 'f', 0);
        advice += QStringLiteral(".\n\n");
        // Above 25 percent the advice names a target of about 20; at or below that, or when the
        // height is a length, it only says to go lower.
        if (load.heightIsPercent && load.textureHeight > 25)
            advice += QCoreApplication::translate(
                "Board", "  - Bring the texture's Height down, to around 20%.  This is the one that matters.  A texture "
                         "is not the focus of a sign -- it dresses a blank area and hides mill marks so there is less "
                         "sanding -- so it does not need to stand up off the board.\n");
        else
            advice += QCoreApplication::translate(
                "Board", "  - Bring the texture's Height down further.  That is what controls how far the bit has to "
                         "climb.\n");
        advice += QCoreApplication::translate(
            "Board", "  - Make it shallower as well.  That will not save much time on its own, but it is that much less "
                     "material to take out.\n");
        advice += QCoreApplication::translate(
                      "Board", "  - Make it coarser.  A texture interval of %1 in instead of %2 in means fewer climbs "
                               "per inch.\n\n")
                      .arg(load.textureInterval * 2, 0, 'f', 3)
                      .arg(load.textureInterval, 0, 'f', 3);
    } else {
        advice = QCoreApplication::translate(
            "Board", "Lowering the Height of the deepest carvings, or using a less detailed relief, will bring it "
                     "down.\n\n");
    }
    // The colons separate three fields, as in "1.3:42:" followed by the advice. The advice can
    // contain colons of its own, for instance from a carving name, so a reader must split at the
    // first two only.
    return QStringLiteral("%1:%2:%3")
        .arg(QString::number(load.zPerInch, 'f', 1), QString::number(load.reversalsPerInch, 'f', 0), advice);
}

// A jig is needed when anything is carved in the first or last cell row of the front or back.
// Width and length are taken from face 0 for both, and the column test keeps the reading inside
// each grid.
bool Board::needJig() const
{
    const int W = _faceWidth[0];
    const int L = _faceHeight[0];
    if (W <= 0 || L <= 0)
        return false;
    const int s = resolutionShift;
    for (const Face face : {Face0, Face3}) {
        const FaceGrid& g = grids[face];
        if (g.isEmpty())
            continue;
        const int last = std::min((L - 1) >> s, g.rows() - 1);
        for (int i = 0; i < W; ++i) {
            const int c = i >> s;
            if (c >= g.columns())
                break;
            if (g.z[c] != 0 || g.z[static_cast<qsizetype>(last) * g.columns() + c] != 0)
                return true;
        }
    }
    return false;
}

// The order of the four offsets is fixed by their index. The feelpoint, placement and roller
// options are not touched here; clearJig resets them along with the offsets.
void Board::setJig(const QString& name, float width1, float width2, float length, float corner)
{
    jigName = name;
    jigOffsets[0] = width1;
    jigOffsets[1] = width2;
    jigOffsets[2] = length;
    jigOffsets[3] = corner;
}

void Board::clearJig()
{
    setJig(QString(), 0, 0, 0, 0);
    useFeelpoint = false;
    useManualPlacement = false;
    keepUnderRollers = false;
}

// Checks that each column of the face has at least count uncarved rows between first and end, with
// end exclusive. All three are board units, so at shift 2 one untouched cell contributes up to
// four.
bool Board::checkJigEdge(Face face, int first, int end, int count) const
{
    if (face < 0 || face >= FaceCount)
        return false;
    // Every bound is the given face's own: a side face can be narrower and
    // shorter than face 0.
    const int W = _faceWidth[face];
    if (W <= 0)
        return true;
    const FaceGrid& g = grids[face];
    if (g.isEmpty())
        return false;
    const int s = resolutionShift;
    const int last = std::min(end, _faceHeight[face]);
    for (int i = 0; i < W; ++i) {
        const int c = i >> s;
        if (c >= g.columns())
            return false;
        int untouched = 0;
        bool passed = false;
        // The untouched rows need not adjoin, as the count is not reset by a carved one. With
        // first 0, count 100 and rows 60 to 99 carved, a column at shift 0 passes at row 139. The
        // range is clipped to the face, so one that lies beyond it fails.
        for (int j = std::max(first, 0); j < last && !passed; ++j) {
            const int r = j >> s;
            if (r >= g.rows())
                break;
            if (g.z[static_cast<qsizetype>(r) * g.columns() + c] == 0)
                passed = ++untouched >= count;
        }
        if (!passed)
            return false;
    }
    return first < end;
}

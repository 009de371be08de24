// What a template's board gets on its way in and out of the catalogue: the
// lock convention (structure locked, personal parts free), unlocking of
// cut-outs, the repair of reliefs older versions stored shrunk, the pattern
// reduction on saving, the font and bit audit, scaling to a requested size,
// and the pictures (content crop, a shaded or grey picture of face 0).
#include "templates/TemplateCatalog.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/FontInstaller.h"
#include "core/Undo.h"
#include "views/BoardWin.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

bool isVectorGroup(const CarvingNode* node)
{
    return dynamic_cast<const CarvingVectorGroup*>(node) != nullptr;
}

// A vector group is no plain group: the lock and audit walks treat it as one closed node and do
// not look at its children. Null gives false.
bool isPlainGroup(const CarvingNode* node)
{
    return node && node->type == CarvingNode::GroupNodeType && !isVectorGroup(node);
}

// The type test comes before the static cast, so a null node or a group gives null and callers
// need only test the result.
Carving* asCarving(CarvingNode* node)
{
    return node && node->type == CarvingNode::CarvingNodeType ? static_cast<Carving*>(node) : nullptr;
}

// Marks a carving and its siblings as handled, so that the passes over all carvings change and
// count a family once, at the first member they meet.
void markFamily(Carving* c, QSet<const Carving*>& done)
{
    done.insert(c);
    for (const auto& sibling : c->siblings())
        done.insert(Carving::of(sibling));
}

// Every carving of every face, depth first through groups, in face order.
template <typename F> void forEachCarving(Board* board, F f)
{
    for (int face = 0; face < Board::FaceCount; ++face) {
        CarvingNodeIterator it(board->roots[face], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (Carving* c = asCarving(n))
                f(c);
    }
}

// The carvings a scale moves: a group's leaves, a carving that is no
// mirror copy, per root node of every face.
QList<Carving*> scaledCarvings(Board* board)
{
    // The test is on the node type and not isPlainGroup(), so a vector group of that type gives
    // its leaves too. The mirror test applies to root carvings only.
    QList<Carving*> out;
    for (int face = 0; face < Board::FaceCount; ++face)
        for (CarvingNode* n : board->roots[face]) {
            if (n && n->type == CarvingNode::GroupNodeType)
                out << static_cast<CarvingGroup*>(n)->leafCarvings();
            else if (Carving* c = asCarving(n); c && !c->mirrorSource())
                out << c;
        }
    return out;
}

// Adds up the widths and heights of the carvings; the board scale compares these sums before and
// after to see what factor was really reached.
void extents(const QList<Carving*>& carvings, double& widthSum, double& heightSum)
{
    widthSum = heightSum = 0;
    for (Carving* c : carvings) {
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        widthSum += w;
        heightSum += h;
    }
}

// Rounds halves away from zero, the same way on both sides: 2.5 gives 3 and -2.5 gives -3, where a
// plain int(v + 0.5) would give -2.
int roundAway(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The lowest distance at which two corner colours count as the same background.
int colourDistance(QRgb a, QRgb b)
{
    // The sum of the red, green and blue differences, 0 to 765; alpha takes no part. White and
    // (250, 250, 250) are 15 apart.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

// Personal are text, a replaceable pattern and a cut-out, and a plain group as soon as anything
// inside it is, at whatever depth. Null and vector groups are not.
bool TemplateCatalog::isPersonalisable(const CarvingNode* node)
{
    if (!node)
        return false;
    if (node->type == CarvingNode::CarvingNodeType) {
        const auto* c = static_cast<const Carving*>(node);
        const bool text = c->_carvingType == Carving::PatternCarving && c->pattern.body && c->pattern.body->text;
        return text || c->canReplacePattern() || c->cutOut;
    }
    if (isPlainGroup(node)) {
        for (const CarvingNode* child : static_cast<const CarvingGroup*>(node)->children)
            if (isPersonalisable(child))
                return true;
    }
    return false;
}

// Returns how many locks were changed. A plain group with a personal part is opened and its
// children are judged one by one; a group without one is locked as a whole and its children are
// not visited. A locked group holding a free text and a free border gives 2: the group is
// unlocked, the border locked.
int TemplateCatalog::applyLockToNode(CarvingNode* node, bool undoable)
{
    if (!node)
        return 0;
    const bool personal = isPersonalisable(node);
    if (isPlainGroup(node) && personal) {
        int changes = 0;
        if (node->locked) {
            node->lock(false, undoable);
            ++changes;
        }
        // Walks a copy of the child list, so the loop stays valid even if the group's own list
        // changes meanwhile.
        for (CarvingNode* child : QList<CarvingNode*>(static_cast<CarvingGroup*>(node)->children))
            changes += applyLockToNode(child, undoable);
        return changes;
    }
    if (personal && node->locked) {
        node->lock(false, undoable);
        return 1;
    }
    if (!personal && !node->locked) {
        node->lock(true, undoable);
        return 1;
    }
    return 0;
}

int TemplateCatalog::applyLockConvention(Board* board, bool undoable)
{
    if (!board)
        return 0;
    int changes = 0;
    for (int face = 0; face < Board::FaceCount; ++face)
        for (CarvingNode* n : QList<CarvingNode*>(board->roots[face]))
            changes += applyLockToNode(n, undoable);
    return changes;
}

// The children come first, because the group is unlocked only when something inside it was. A
// locked group with two locked cut-outs gives 3: both cut-outs and the group itself.
int TemplateCatalog::unlockCutoutsInNode(CarvingNode* node, bool undoable)
{
    if (isPlainGroup(node)) {
        int sum = 0;
        for (CarvingNode* child : QList<CarvingNode*>(static_cast<CarvingGroup*>(node)->children))
            sum += unlockCutoutsInNode(child, undoable);
        if (sum > 0 && node->locked) {
            node->lock(false, undoable);
            ++sum;
        }
        return sum;
    }
    Carving* c = asCarving(node);
    if (c && c->cutOut && c->locked) {
        c->lock(false, undoable);
        return 1;
    }
    return 0;
}

int TemplateCatalog::unlockCutouts(Board* board, bool undoable)
{
    if (!board)
        return 0;
    int total = 0;
    for (int face = 0; face < Board::FaceCount; ++face)
        for (CarvingNode* n : QList<CarvingNode*>(board->roots[face]))
            total += unlockCutoutsInNode(n, undoable);
    if (total > 0)
        qInfo("template: unlocked %d cutout(s) so Edit Tabs can reach them", total);
    return total;
}

// Finds reliefs whose pixels each cover about 20/3 board units and divides their rise and
// resolution by that ratio. Returns the number of families repaired.
int TemplateCatalog::repairShrunkRise(Board* board)
{
    if (!board)
        return 0;
    int repaired = 0;
    QSet<const Carving*> done;
    const int boardUpi = int(board->unitsPerInch());
    forEachCarving(board, [&](Carving* c) {
        if (done.contains(c) || !c->canReplacePattern())
            return;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        const int width = int(w);
        // The pixel width is taken at the carving's current angle, to be measured along the same
        // direction as the width on the board.
        const int pixels = c->pattern.rotateDim(c->currentAngle()).width();
        if (pixels <= 0 || width <= 0)
            return;
        // Board units per pattern pixel: an older save kept 3/20 of the
        // pixels at the board's resolution, 20/3 units a pixel.
        const double ratio = double(width) / pixels;
        // Ratios from about 6.47 to 6.87 pass, which leaves room for the width being cut to whole
        // units.
        if (std::abs(ratio / 6.666666666666667 - 1) > 0.03)
            return;
        // This test also keeps a repaired relief from being repaired again: its resolution has
        // dropped, from 512 to 77 say, and no longer equals the board's.
        if (c->pattern.body->resolution != boardUpi)
            return;
        Pattern fixed(c->pattern, true);
        const float oldRise = c->pattern.body->rise;
        const int oldResolution = c->pattern.body->resolution;
        // A carving 2000 units wide with 300 pixels has a ratio of 6.667, so a rise of 0.5 becomes
        // 0.075.
        fixed.body->rise = float(oldRise / ratio);
        if (oldResolution > 0)
            fixed.body->resolution = std::max(1, int(std::lround(oldResolution / ratio)));
        fixed.body->renewSerial();
        c->setPattern(fixed);
        qInfo("template: '%s' was stored at %.2fx its pixels -- rise %.4f -> %.4f in", qPrintable(c->name), ratio,
              double(oldRise), double(fixed.body->rise));
        markFamily(c, done);
        ++repaired;
    });
    if (repaired > 0)
        if (Undo* history = board->undoHistory()) {
            // The repair records no step of its own, and dropping the earlier ones keeps an undo
            // from going back to a state with the shrunk relief.
            history->clear();
            history->setState(history->canUndoState, history->canRedoState, false);
        }
    return repaired;
}

int TemplateCatalog::shrinkPatterns(Board* board, double factor)
{
    // Written as a negation so that a factor that is not a number is refused along with zero and
    // negative ones.
    if (!board || !(factor > 0))
        return 0;
    int reduced = 0;
    QSet<const Carving*> done;
    forEachCarving(board, [&](Carving* c) {
        if (done.contains(c))
            return;
        // Only a reduced pattern marks its family; when nothing was reduced, the siblings are
        // still tried in their turn.
        if (c->shrinkPatternToFootprint(factor)) {
            markFamily(c, done);
            ++reduced;
        }
    });
    return reduced;
}

namespace {

// Skips a missing or unnamed bit, so callers can pass whatever pointer they hold; the set keeps a
// bit shared by many carvings to one entry.
void addName(QSet<QString>& set, const Bit* bit)
{
    if (bit && !bit->description.name.isEmpty())
        set.insert(bit->description.name);
}

// Gathers from the leaves: the font family of a text pattern, both bits of the current cut and the
// pocket's bit. The default cut is not looked at.
void collectBoardFonts(CarvingNode* node, QSet<QString>& fonts, QSet<QString>& bits)
{
    if (!node)
        return;
    if (Carving* c = asCarving(node)) {
        const Pattern::Data* body = c->pattern.body;
        if (c->_carvingType == Carving::PatternCarving && body && body->text && body->font &&
            !body->font->family().isEmpty())
            fonts.insert(body->font->family());
        if (const Cut* cut = c->currentCut) {
            addName(bits, cut->bit);
            addName(bits, cut->cutBit);
        }
        if (c->pocketData)
            addName(bits, c->pocketData->cutBit());
        return;
    }
    if (node->type == CarvingNode::GroupNodeType && !isVectorGroup(node))
        for (CarvingNode* child : static_cast<CarvingGroup*>(node)->children)
            collectBoardFonts(child, fonts, bits);
}

QStringList sortedNoCase(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case are put in exact order, "Arial" before "arial"; otherwise
        // their order would follow that of the hash set, which is not fixed.
        return c != 0 ? c < 0 : a < b;
    });
    return list;
}

} // namespace

TemplateCatalog::Audit TemplateCatalog::auditBoard(Board* board)
{
    Audit audit;
    if (!board)
        return audit;
    QSet<QString> fonts, bits;
    for (int face = 0; face < Board::FaceCount; ++face)
        for (CarvingNode* n : board->roots[face])
            collectBoardFonts(n, fonts, bits);
    addName(bits, board->patternBit());
    addName(bits, board->roughBit());
    audit.fonts = sortedNoCase(fonts);
    audit.bits = sortedNoCase(bits);
    // With no list of installed families nothing can be judged: notClearedFonts then stays empty,
    // and fontsChecked tells this apart from a board whose fonts all passed.
    audit.fontsChecked = !FontInstaller::installedFamiliesLower().isEmpty();
    for (const QString& family : std::as_const(audit.fonts)) {
        // This test needs no font list, so it works even when fontsChecked is false, and such a
        // family never lands in both lists.
        if (family.startsWith(QLatin1Char('.')))
            audit.unidentifiedFonts << family;
        else if (audit.fontsChecked && !FontInstaller::isCommercialSafe(family))
            audit.notClearedFonts << family;
    }
    return audit;
}

// Multiplies the measures stored in board units by the change of resolution. The old values are
// all read before the first one is set, so no setter can affect a value that is still to be
// scaled.
void TemplateCatalog::scaleBoardContents(const QList<Carving*>& carvings, double factor)
{
    if (factor == 1)
        return;
    struct CutValues {
        Cut* cut;
        double depth, cutMax, routMax, inset, cutInset, rise, diameter;
        bool riseIsDimension;
    };
    QList<CutValues> cuts;
    QSet<const Cut*> seen;
    QList<std::pair<Carving*, int>> feathers;
    QList<Carving*> tabbed;
    for (Carving* c : carvings) {
        if (!c)
            continue;
        for (Cut* cut : {c->currentCut, c->defaultCut}) {
            // Carvings may share a cut, and the current and default cut may be one object. Scaled
            // twice by 0.5 it would end at a quarter.
            if (!cut || seen.contains(cut))
                continue;
            seen.insert(cut);
            cuts.append({cut, cut->depth, cut->cutMaxPassDepth, cut->routMaxPassDepth, cut->inset, cut->cutInset,
                         cut->rise, cut->diameter, cut->riseDimension});
        }
        if (c->feather != 0)
            feathers.append({c, c->feather});
        if (c->tabProfile() >= Carving::TabWedge)
            tabbed << c;
    }
    for (const CutValues& v : std::as_const(cuts)) {
        v.cut->setDepth(v.depth * factor);
        v.cut->setCutMaxPassDepth(v.cutMax * factor);
        v.cut->setRoutMaxPassDepth(v.routMax * factor);
        v.cut->setInset(v.inset * factor);
        v.cut->setCutInset(v.cutInset * factor);
        // A rise not flagged as a dimension keeps its value.
        if (v.riseIsDimension)
            v.cut->setRise(v.rise * factor);
        v.cut->setDiameter(v.diameter * factor);
    }
    for (const auto& [c, feather] : std::as_const(feathers))
        c->setFeather(int(feather * factor + 0.5));
    for (Carving* c : carvings) {
        if (!c)
            continue;
        c->setAllDirty();
        if (c->surface)
            c->surface->regionChanged = true;
    }
    // Tabs are placed last, when the cuts already hold their new values.
    for (Carving* c : std::as_const(tabbed))
        c->placeTab(roundAway(c->tabWidth * factor), roundAway(c->tabHeight * factor),
                    roundAway(c->tabDepth * factor), Carving::TabProfile(c->tabProfile()));
}

bool TemplateCatalog::scaleBoard(Board* board, double length, double width)
{
    if (!board)
        return false;
    // A failed scale is taken back through the history: a board without one
    // gets one for the call, so that false always leaves the board unchanged.
    if (board->undoHistory())
        return scaleBoardWithHistory(board, length, width);
    auto history = std::make_unique<Undo>(INT_MAX);
    board->setUndo(history.get());
    const bool scaled = scaleBoardWithHistory(board, length, width);
    // The history dies with this function, so the board must let go of it first or it would keep a
    // dangling pointer.
    board->setUndo(nullptr);
    return scaled;
}

// Picks a resolution, resizes the board, scales the carvings about its centre and checks the
// result. Length belongs to the face's width and width to its height, both in inches. Failures
// before the checkpoint return plainly, as nothing has changed yet; later ones must go through
// giveBack().
bool TemplateCatalog::scaleBoardWithHistory(Board* board, double length, double width)
{
    const double upi = board->unitsPerInch();
    const double L = board->faceWidthUnits(0), W = board->faceHeightUnits(0), T = board->faceDepthUnits(0);
    if (!(length > 0) || !(width > 0) || !(upi > 0) || !(L > 0) || !(W > 0))
        return false;
    // The smaller ratio wins, so the design keeps its proportions and fits: a 24 x 12 board asked
    // to be 36 x 24 gives 1.5 and 2, hence 1.5.
    const double s = std::min(length / (L / upi), width / (W / upi));
    const int res = board->upm;
    // 10 x 10 may have 1024, 36 x 20 (720) has 512, 36 x 24 (864) has 256. The next line never
    // lets the board gain resolution.
    int newRes = length <= 10 && width <= 10 ? 1024 : length * width <= 720 ? 512 : 256;
    newRes = res <= 0 ? res : std::min(newRes, res);
    const double A = res > 0 ? double(newRes) / res : 1.0;
    // The factor in board units: 1.5 in inches while going from 512 to 256 gives 0.75.
    const double f = s * A;
    if (!(f > 0) || !std::isfinite(f))
        return false;
    // The sizes a record holds: a request beyond them is refused, not saved
    // into a project that cannot be read back.
    const double newL = length * newRes + 0.5, newW = width * newRes + 0.5;
    if (newL > Board::MaxRecordUnits || newW > Board::MaxRecordUnits)
        return false;
    if (newRes != res)
        qInfo("scaleBoard: %.1f x %.1f in is %.2f sq ft -- resolution %d -> %d dpi", length, width,
              length * width / 144, res, newRes);
    QList<Carving*> carvings = scaledCarvings(board);
    if (carvings.isEmpty())
        return false;

    Undo* history = board->undoHistory();
    // No step of the scale may push the bookmark out of the history.
    const int keptSteps = history->maxCheckPoints;
    history->maxCheckPoints = INT_MAX;
    UndoEvent* mark = history->checkPoint(QString());
    const auto giveBack = [&] {
        // The undo runs while the limit is still raised; lowering it first could cost the history
        // the very mark to go back to.
        history->undo(mark, true);
        history->maxCheckPoints = keptSteps;
        return false;
    };

    struct Before {
        double cx, cy;
    };
    // The centres in old units, in the order of `carvings`; the loop that moves them pairs the two
    // lists by index.
    QList<Before> before;
    double widthSum = 0, heightSum = 0;
    for (Carving* c : std::as_const(carvings)) {
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        if (Cut* cut = c->currentCut)
            cut->reanchorTabs(x, y, w, h);
        before.append({x + w / 2, y + h / 2});
        widthSum += w;
        heightSum += h;
    }
    // The sums are divisors further down.
    if (!(widthSum > 0) || !(heightSum > 0))
        return giveBack();

    // Thickness follows the resolution only and so stays the same in inches: 384 units at 512
    // become 192 at 256, both 0.75.
    if (!board->resize(board->measureSystem, newRes, int(newL), int(newW), int(T * A + 0.5), true))
        return giveBack();
    board->fixConstraints();
    if (newRes != res)
        scaleBoardContents(scaledCarvings(board), A);
    BoardWin::GroupBox::scaleCarvings(carvings, f, history);

    double newWidthSum = 0, newHeightSum = 0;
    extents(carvings, newWidthSum, newHeightSum);
    const double rw = newWidthSum / widthSum, rh = newHeightSum / heightSum;
    // Both sums must come within one percent, for 0.75 from 0.7425 to 0.7575. The negated form
    // also rejects a result that is not a number.
    if (!(std::abs(rw - f) / f <= 0.01) || !(std::abs(rh - f) / f <= 0.01)) {
        qInfo("scaleBoard: asked for x%.4f, got x%.4f/%.4f -- leaving the template at its authored size", f, rw, rh);
        return giveBack();
    }

    const double oldCx = L / 2, oldCy = W / 2;
    const double newCx = length * newRes / 2, newCy = width * newRes / 2;
    for (qsizetype i = 0; i < carvings.size(); ++i) {
        Carving* c = carvings[i];
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        // The old offset from the board's centre, times f, is laid off from the new centre. With f
        // 0.75, an old centre at 6144 and a new one at 4608, a carving centred at 8192 goes to
        // 1536 + 4608 = 6144.
        const double tx = f * (before[i].cx - oldCx) + newCx, ty = f * (before[i].cy - oldCy) + newCy;
        const double dx = tx - (x + w / 2), dy = ty - (y + h / 2);
        if (std::abs(dx) >= 1 || std::abs(dy) >= 1)
            Vertex::offset(c->vertices(), D<double>(roundAway(dx), roundAway(dy)), false, false);
    }
    for (Carving* c : std::as_const(carvings))
        if (c->feather > 0)
            c->setFeather(int(c->feather * f + 0.5));
    // Comes after the moves, which round to whole units, so that a centred carving gets its
    // position from the centring itself.
    for (Carving* c : std::as_const(carvings)) {
        const Carving* root = c->centringRoot();
        if (root->hCentered || root->vCentered)
            c->recenter();
    }
    board->fixConstraints();
    history->maxCheckPoints = keptSteps;
    return true;
}

// Takes the background from the corners and cuts to the pixels that differ from it, plus the
// margin. The image comes back uncut when it is tiny, shows nothing but background, or would leave
// a box under 8 pixels.
QImage TemplateCatalog::cropToContent(const QImage& image, int margin)
{
    if (image.isNull() || image.width() < 4 || image.height() < 4)
        return image;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    const QRgb corners[4] = {argb.pixel(0, 0), argb.pixel(w - 1, 0), argb.pixel(0, h - 1), argb.pixel(w - 1, h - 1)};
    int best = 0, bestCount = -1;
    for (int i = 0; i < 4; ++i) {
        int count = 0;
        for (int j = 0; j < 4; ++j)
            count += colourDistance(corners[i], corners[j]) < 13 ? 1 : 0;
        // With three white corners and a brown one, white scores 3 and brown 1. On a tie the
        // earlier corner stays.
        if (count > bestCount) {
            bestCount = count;
            best = i;
        }
    }
    const QRgb background = corners[best];
    // The box starts inside out, so the first differing pixel sets all four sides, and a `right`
    // still at -1 means that none was found.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        // Reading the line as QRgb relies on the conversion to ARGB32 above.
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) != 0 && colourDistance(line[x], background) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return image;
    // Content from 10 to 19 with a margin of 4 gives 6 to 23; the intersection stops the margin at
    // the picture's edge.
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom))
                          .adjusted(-margin, -margin, margin, margin)
                          .intersected(argb.rect());
    if (box.width() < 8 || box.height() < 8)
        return image;
    return argb.copy(box);
}

// Samples the heights of face 0 once per pixel. `out` is assigned only after the checks, so it is
// untouched when the result is false.
bool TemplateCatalog::renderThumbnail(Board* board, QImage& out, int size, bool grey)
{
    if (!board || size < 8 || board->grids[0].isEmpty())
        return false;
    const int L = board->faceWidthUnits(0), W = board->faceHeightUnits(0);
    if (L <= 0 || W <= 0)
        return false;
    const int longer = std::max(L, W), shorter = std::min(L, W);
    // The longer side gets `size` pixels: a 36 x 12 board at 300 becomes 300 x 100. A very narrow
    // board still gets one pixel.
    const int other = std::max(1, int(size * double(shorter) / longer + 0.5));
    const int pw = L >= W ? size : other, ph = L >= W ? other : size;
    const double sx = double(L) / pw, sy = double(W) / ph;
    out = QImage(pw, ph, QImage::Format_ARGB32);
    const double T = board->faceDepthUnits(0);
    const auto heightAt = [board](int x, int y) { return double(board->cellDepth(0, x, y)); };
    // The direction of the light, of length 1, so that the product with a unit normal cannot
    // exceed 1.
    constexpr double lx = 0.45112923640537694, ly = 0.5513801778287941, lz = 0.7017565899639197;
    for (int i = 0; i < ph; ++i) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(i));
        // Samples at the middle of the pixel: with four units a pixel, row 0 reads unit 2.
        const int y = std::min(W - 1, int((i + 0.5) * sy));
        for (int j = 0; j < pw; ++j) {
            const int x = std::min(L - 1, int((j + 0.5) * sx));
            const double h = heightAt(x, y);
            // A negative depth becomes a fully transparent pixel, which cropToContent() does not
            // count as content.
            if (h < 0) {
                line[j] = qRgba(255, 255, 255, 0);
                continue;
            }
            if (grey) {
                const double scale = T > 0 ? 16 * T : 16;
                // A height of 0 gives grey 102 and one equal to `scale` gives 255; anything higher
                // is clamped.
                const double v = std::clamp(h / scale * 0.6 + 0.4, 0.0, 1.0);
                const int g = int(v * 255 + 0.5);
                line[j] = qRgba(g, g, g, 255);
                continue;
            }
            // The slope runs between the middles of the two neighbouring pixels, held within the
            // board. Where both fall on the same unit it is 0, which avoids dividing by zero.
            const int x0 = std::max(0, int((j - 0.5) * sx)), x1 = std::min(L - 1, int((j + 1.5) * sx));
            const double gx = x0 < x1 ? (heightAt(x0, y) - heightAt(x1, y)) / (x1 - x0) : 0;
            const int y0 = std::max(0, int((i - 0.5) * sy)), y1 = std::min(W - 1, int((i + 1.5) * sy));
            const double gy = y0 < y1 ? (heightAt(x, y0) - heightAt(x, y1)) / (y1 - y0) : 0;
            const double n = std::sqrt(gx * gx + gy * gy + 1);
            const double lambert = std::max(0.0, (gx * lx + gy * ly + lz) / n);
            // Level ground has a lambert of 0.70 and a shade of 0.83, giving (162, 112, 73); a
            // slope facing away from the light keeps 0.42 and does not go black.
            const double shade = std::min(1.0, lambert * (1 - 0.42) + 0.42);
            line[j] = qRgba(int(shade * 196 + 0.5), int(shade * 136 + 0.5), int(shade * 88 + 0.5), 255);
        }
    }
    return true;
}

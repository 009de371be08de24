// The dragster mode's board: a racing-car body model becomes a board of 12 x
// 2.75 x 1.65 inches with the body's reliefs on its top and bottom, the
// regions that cut it free, its axle drills from both faces, the CO2
// cartridge's channel at the rear and a tab of wood left before the nose.
// Finish hands the board to the window's compile command. Lengths are board
// units of 1/128 inch.
#include "slicer/StlImportWizard.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNode.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/dialogs/TykMessageBox.h"
#include "editor/BoardEditor.h"
#include "mesh/MeshDocumentHost.h"
#include "mesh/StlShape.h"
#include "mesh/dialogs/MeshProgressDialog.h"
#include "mesh/dialogs/STLWin.h"
#include "patterns/Pattern.h"
#include "slicer/StlSliceItem.h"

#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int MsgAxleHoles = 63; // "%1", title "Problem finding axle holes"
// Half of the 211-unit thickness is 105.5, so reliefs of 105.6 from both faces add up to 211.2 and
// just meet. Users of this depth that subtract the face's offset shift depth from one face to the
// other without changing that sum.
constexpr double ReliefDepth = 105.6;
// Top and bottom regions add up to 218.32, about 7 units more than the thickness, so the cuts
// overlap and go right through the board.
constexpr double RegionDepth = 109.16;
// A drill from each face reaches 236.8 together, 25.8 more than the thickness, so a top drill and
// its mirrored partner become one through hole.
constexpr double DrillDepth = 118.4;
// 1/8 inch at 128 units per inch, the size of carBit.
constexpr double DrillDiameter = 16;

void unselectable(Carving* c)
{
    c->selectable = false;
}

// A rectangle outline: its four corners and the first again.
void rectangle(Carving* c, double x0, double y0, double x1, double y1)
{
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const auto& p : corners)
        c->addVertex(p[0], p[1], Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
}

// Gives 0 for a null relief or one without a body, so callers can compute positions and test for
// nothing to carve without checking the pointer first.
int reliefWidth(const Pattern* p)
{
    return p && p->body ? p->width() : 0;
}

int reliefHeight(const Pattern* p)
{
    return p && p->body ? p->height() : 0;
}

} // namespace

// Both reliefs must exist before anything is placed, because the drills, tabs and regions are all
// positioned from their widths and heights. That is why each cancel check comes before the first
// carving is added. False also comes back when no model is loaded or there is no board view.
bool StlImportWizard::setupBoard()
{
    if (!modelLoaded() || !boardView)
        return false;
    auto* made = new Board(128, CarLength, CarWidth, CarThickness, Board::Inches, QString(), true, false, false,
                           false);
    made->setName(model.name);
    carBit = BitManager::getInstance()->getBit(Bit::Carve, 0.125f, 0.125f, 0);
    if (carBit)
        made->setPatternBit(carBit, true);
    else
        qDebug("dragster: the bit library has no 1/8 in bit; the board keeps its own and its cuts get none");
    // The view takes the new board and frees the one it showed (with every
    // carving of it, the display-only ones too).
    boardView->setBoard(made);
    boardView->setMouseTracking(false);
    board = made;
    // setBoard has just freed the carvings this list points to, so the list must be emptied before
    // anything walks it again.
    displayOnly.clear();

    // The maximum is held at 1 or more because a QProgressDialog with a range of 0 to 0 shows a
    // busy bar instead of progress.
    const StlShape& body = *currentSlice->data->shape;
    QProgressDialog progress(tr("Creating Patterns"), tr("Cancel"), 0, std::max<qsizetype>(1, body.facets.size()),
                             this);
    _showProgress(progress);
    MeshProgressDialog steps(&progress);
    genCarPattern(StlShape::TopFace, &topRelief, &topOffset, &steps);
    if (progress.wasCanceled())
        return false;
    genCarPattern(StlShape::BottomFace, &bottomRelief, &bottomOffset, &steps);
    if (progress.wasCanceled())
        return false;
    progress.close();

    createAxleHoles();
    addNoseTab(StlShape::TopFace);
    addNoseTab(StlShape::BottomFace);
    addOutlineRegion(StlShape::TopFace);
    addOutlineRegion(StlShape::BottomFace);
    displayOnly.clear();
    addNegativeSpace(StlShape::TopFace);
    addNegativeSpace(StlShape::BottomFace);
    addCarPattern(StlShape::TopFace);
    addCarPattern(StlShape::BottomFace);
    addCartridgeKeepout(StlShape::TopFace);
    addCartridgeKeepout(StlShape::BottomFace);
    // The render has finished when it returns; the bits' own tasks are waited for.
    board->render(false, false);
    board->waitTasks();
    return true;
}

void StlImportWizard::genCarPattern(StlShape::PatternFace face, Pattern** relief, double* offset,
                                    MeshProgress* progress)
{
    const StlShape& body = *currentSlice->data->shape;
    const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
    // Widens the range by 1/128 design unit at both ends so the slices take in the body's extreme
    // facets. The middle does not move, since both ends shift equally.
    const double e = 1.0 / 128;
    const double top = body.maxZ + e, bottom = body.minZ - e, mid = (top + bottom) / 2;
    const double d = adjustView->planeHeight();
    StlShape slab;
    if (face == StlShape::TopFace) {
        *offset = (d - mid) / f * 128;
        slab = body.slice(d, top, false, 0);
    } else {
        *offset = (mid - d) / f * 128;
        slab = body.slice(bottom, d, false, 0);
    }
    // The relief pointer outlives a board, so a rebuild has to release the previous one here. Null
    // on the first run is fine for delete.
    delete *relief;
    *relief = new Pattern(slab.makePattern(face, 128, f, true, progress, false, false));
}

// Finds holes as empty cells enclosed by material in a relief of the slab reaching about one inch
// below z = 0. Empty cells connected to the outside are ruled out first, then each remaining patch
// gives one drill at the centre of its bounding box. Needs topRelief, whose size fixes where the
// body lies on the board.
void StlImportWizard::createAxleHoles()
{
    const StlShape& body = *currentSlice->data->shape;
    const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
    StlShape slab = body.slice(-f * (1 + 1.0 / 128), 0, true, 0);
    // Where the lower slab's grid lies in the top relief's: the slabs may
    // differ in extent, and the lower one's grid has a rim cell each side.
    const StlShape upper = body.slice(adjustView->planeHeight(), body.maxZ + 1.0 / 128, false, 0);
    // Rows count down from maxY, so the y shift is taken from the maxima and the x shift from the
    // minima. In an inch model, a lower slab starting 0.25 further right gives shiftX = 32.
    const int shiftX = upper.facets.isEmpty() ? 0 : int(std::lround((slab.minX - upper.minX) * 128 / f));
    const int shiftY = upper.facets.isEmpty() ? 0 : int(std::lround((upper.maxY - slab.maxY) * 128 / f));
    Pattern holesRelief = slab.makePattern(StlShape::TopFace, 128, f, true, nullptr, true, false);
    const int w0 = reliefWidth(topRelief), h0 = reliefHeight(topRelief);

    QList<QPoint> found;
    if (holesRelief.body) {
        holesRelief.body->ensureFullRes();
        const int W = holesRelief.width(), H = holesRelief.height();
        // 0 empty, 1 material, 2 outside, 3 and on the holes.
        std::vector<int> grid(size_t(W) * H);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                grid[size_t(r) * W + c] = holesRelief.body->cell(c, r) != 0 ? 1 : 0;
        const auto at = [&](int c, int r) -> int& { return grid[size_t(r) * W + c]; };
        // Marks the empty run at both ends of each row as outside. These cells seed the flood
        // below, and the empty rim rows let it enter notches that open to the top or bottom edge.
        for (int r = 0; r < H; ++r) {
            for (int c = 0; c < W && at(c, r) == 0; ++c)
                at(c, r) = 2;
            for (int c = W - 1; c >= 0 && at(c, r) == 0; --c)
                at(c, r) = 2;
        }
        // Sweeps until nothing changes, because a cell may be reached from a neighbour that an
        // earlier sweep had not yet marked. Spreading is through the four sides, so a hole
        // touching the outside just at a corner stays a hole.
        for (bool changed = true; changed;) {
            changed = false;
            for (int r = 0; r < H; ++r)
                for (int c = 0; c < W; ++c)
                    if (at(c, r) == 0 && ((c > 0 && at(c - 1, r) == 2) || (c + 1 < W && at(c + 1, r) == 2) ||
                                          (r > 0 && at(c, r - 1) == 2) || (r + 1 < H && at(c, r + 1) == 2))) {
                        at(c, r) = 2;
                        changed = true;
                    }
        }
        // Labels start after the three cell states and stop at 255, so at most 253 holes are
        // taken.
        int label = 3;
        std::vector<QPoint> stack;
        for (int r = 0; r < H && label <= 255; ++r)
            for (int c = 0; c < W && label <= 255; ++c) {
                if (at(c, r) != 0)
                    continue;
                // Bounding box of the patch, grown as cells leave the stack. With a top relief
                // 1500 wide and no shift, columns 100 to 115 give 107 - 1 + 36 = 142 as the
                // drill's x.
                int c0 = c, c1 = c, r0 = r, r1 = r;
                at(c, r) = label;
                stack.push_back(QPoint(c, r));
                while (!stack.empty()) {
                    const QPoint p = stack.back();
                    stack.pop_back();
                    c0 = std::min(c0, p.x());
                    c1 = std::max(c1, p.x());
                    r0 = std::min(r0, p.y());
                    r1 = std::max(r1, p.y());
                    // Here diagonal neighbours count too, so cells touching at a corner form one
                    // hole and not two.
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const int nc = p.x() + dc, nr = p.y() + dr;
                            if (nc >= 0 && nr >= 0 && nc < W && nr < H && at(nc, nr) == 0) {
                                // Labelled when pushed, not when popped, so no cell enters the
                                // stack twice.
                                at(nc, nr) = label;
                                stack.push_back(QPoint(nc, nr));
                            }
                        }
                }
                // The box centre, less the rim cell, in the top relief's place.
                found << QPoint((c0 + c1) / 2 - 1 + shiftX + CarLength - w0,
                                (r0 + r1) / 2 - 1 + shiftY + CarWidth - h0);
                ++label;
            }
    }
    for (const QPoint& p : found)
        addDrill(StlShape::TopFace, p.x(), p.y());

    // Default x positions, measured from the rear end at CarLength: a relief 1500 wide gives 336
    // for the front and 1086 for the rear.
    const int front = int(CarLength - 0.8 * w0), rear = int(CarLength - 0.3 * w0);
    QString warning;
    if (found.isEmpty()) {
        addDrill(StlShape::TopFace, front, 304);
        addDrill(StlShape::TopFace, rear, 272);
        warning = tr("No Axle holes were found during import\nDrills have been added at default locations\nYou "
                     "will need to adjust their positions manually");
    } else if (found.size() == 1) {
        // The hole's half of the board tells which axle it is, and the default drill goes to the
        // other one.
        if (found[0].x() < CarLength / 2)
            addDrill(StlShape::TopFace, rear, 272);
        else
            addDrill(StlShape::TopFace, front, 304);
        warning = tr("Only one axle hole was found during import\nAn additional drill has been added at the "
                     "default location\nYou will need to adjust its position manually");
    } else if (found.size() > 2) {
        warning = tr("More than two axle holes were found during import\nPlease delete any extra drills from the "
                     "model");
    }
    if (!warning.isEmpty())
        TykMessageBox::warning(this, MsgAxleHoles, warning, tr("OK"));
}

// The drill joins the board before its cut and bit are checked, so a false result still leaves it
// there. The vertex comes first because it gives the drill its place.
bool StlImportWizard::addDrill(int face, int x, int y)
{
    auto* drill = new Carving(board, face, Carving::Drill);
    drill->addVertex(x, y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Cut* cut = drill->currentCut;
    if (!cut)
        return false;
    cut->setDepth(DrillDepth);
    cut->setDiameter(DrillDiameter);
    if (!carBit) {
        qDebug("dragster: no 1/8 in bit for the drill at (%d, %d)", x, y);
        return false;
    }
    return cut->setBit(carBit);
}

// The bottom rectangle is the top one mirrored across the width (64 becomes 352 - 64 = 288) and 32
// units longer. With reliefs 1400 wide the tabs end at x = 136 and 168; a body filling the board
// still leaves 112.
void StlImportWizard::addNoseTab(StlShape::PatternFace face)
{
    auto* tab = new Carving(board, face, Carving::VectorOutline);
    if (face == StlShape::TopFace)
        rectangle(tab, 0, 64, std::max(112, CarLength - reliefWidth(topRelief)), CarWidth);
    else
        rectangle(tab, 0, 0, std::max(112, CarLength - reliefWidth(bottomRelief) + 32), 288);
    tab->setRegion(true);
    tab->currentCut->setDepth(0);
    tab->setMergeType(10); // left uncarved
    unselectable(tab);
}

// Adds two regions: the body's silhouette widened by 35 units on its open side, and a strip along
// the whole board. With h = 200, a top column whose material starts at row 10 has its relief at y
// = 162 and its mask from y = 127.
void StlImportWizard::addOutlineRegion(StlShape::PatternFace face)
{
    const bool topFace = face == StlShape::TopFace;
    const Pattern* P = topFace ? topRelief : bottomRelief;
    const int w = reliefWidth(P), h = reliefHeight(P);
    if (!P || !P->body || w == 0 || h == 0)
        return;
    P->body->ensureFullRes();
    const double offset = topFace ? topOffset : bottomOffset;
    const int a = h + 35;
    const int X0 = topFace ? CarLength - w : CarLength - w + 32;
    const int H = std::min(a, CarWidth), W = std::min(w, CarLength);
    std::vector<unsigned short> mask(size_t(W) * H, 0);
    if (topFace) {
        for (int c = std::max(0, X0) + W - CarLength; c < W; ++c) {
            int r = 0;
            while (r < h && P->body->cell(c, r) == 0)
                ++r;
            for (; r < H && r < h + 35; ++r)
                mask[size_t(r) * W + c] = 1;
        }
    } else if (X0 < CarLength) {
        // Starts at relief column 32, exactly where the bottom nose tab ends. For a width of 1400
        // both lie at x = 168.
        for (int k = CarLength - std::max(0, X0); k >= 1; --k) {
            const int c = w - k;
            if (c < 0 || c >= W)
                continue;
            int r = h - 1;
            while (r >= 0 && P->body->cell(c, r) == 0)
                --r;
            if (r < 0)
                continue;
            // 35 rows further down, then up to row 0.
            for (int m = std::min(r + (H - h), H - 1); m >= 0; --m)
                mask[size_t(m) * W + c] = 1;
        }
    }
    const auto region = [&](const Pattern& pattern, double x, double y, double width, double height) {
        auto* c = new Carving(board, face, pattern, x, y, width, height, 0);
        c->setRegion(true);
        unselectable(c);
        c->setFeather(0);
        // Uses the same offset as the face's relief, so region and relief keep their difference in
        // depth wherever the body is cut.
        c->currentCut->setDepth(RegionDepth - offset);
        if (carBit)
            c->currentCut->setBit(carBit);
    };
    const Pattern first(topFace ? QStringLiteral("Front region") : QStringLiteral("Back region"), W, H, mask.data(),
                        0, 0, 0, 0, 0);
    region(first, CarLength - w, topFace ? CarWidth - a : 0, W, H);
    // The strip gets wider as the body gets shorter: a width of 1400 gives 146 on the top and 152
    // on the bottom. It lies along the same board edge as the relief.
    const int g = int((std::max(0, X0) + std::max(0, CarLength - w) + 32) * 256 / double(CarLength) + 96);
    const std::vector<unsigned short> flat(size_t(CarLength) * g, 1);
    const Pattern second(topFace ? QStringLiteral("Front region 2") : QStringLiteral("Back region 2"), CarLength, g,
                         flat.data(), 0, 0, 0, 0, 0);
    region(second, 0, topFace ? CarWidth - g : 0, CarLength, g);
}

void StlImportWizard::addNegativeSpace(StlShape::PatternFace face)
{
    auto* space = new Carving(board, face, Carving::VectorOutline);
    rectangle(space, 0, 0, CarLength, CarWidth);
    space->setRegion(true);
    space->currentCut->setDepth(RegionDepth - (face == StlShape::TopFace ? topOffset : bottomOffset));
    unselectable(space);
    // Listed so that _acceptDragster can hide it during the compile; the outline regions are not
    // listed and stay visible.
    displayOnly << space;
}

void StlImportWizard::addCarPattern(StlShape::PatternFace face)
{
    const bool topFace = face == StlShape::TopFace;
    const Pattern* P = topFace ? topRelief : bottomRelief;
    const int w = reliefWidth(P), h = reliefHeight(P);
    // A face without relief has nothing to carve.
    if (w == 0 || h == 0)
        return;
    // The rear end sits at x = CarLength. The top relief lies against the CarWidth edge and the
    // bottom one against 0, which is the same physical edge once the board is turned over across
    // its width.
    auto* c = new Carving(board, face, *P, CarLength - w, topFace ? CarWidth - h : 0, w, h, 0);
    c->setOptLevel(100);
    c->setDraft(0);
    unselectable(c);
    c->currentCut->setDepth(ReliefDepth - (topFace ? topOffset : bottomOffset));
}

void StlImportWizard::addCartridgeKeepout(StlShape::PatternFace face)
{
    std::unique_ptr<Pattern> channel(Pattern::createHalfCylinder(0.9375, 2.1875, Pattern::AlongWidth));
    if (!channel || !channel->body)
        return;
    const int w = channel->width(), h = channel->height();
    // For a channel 120 units high, the top spans y 120 to 240 and the bottom 112 to 232, mirror
    // images across the 352 width, so the halves line up.
    auto* c = new Carving(board, face, *channel, CarLength - w, face == StlShape::TopFace ? CarWidth - 232 : 112, w,
                          h, 0);
    unselectable(c);
    // No offset is subtracted, unlike the reliefs: the channel's depth does not depend on where
    // the body was cut.
    c->currentCut->setDepth(ReliefDepth);
}

void StlImportWizard::_acceptDragster()
{
    if (!board) {
        QDialog::accept();
        return;
    }
    // Reads the drills as they stand now, so positions changed since setupBoard count. They are
    // collected before new drills are added, so the walk does not run over a changing board. A top
    // drill at y = 304 gets its partner at 351 - 304 = 47.
    QList<QPoint> drills;
    CarvingNodeIterator it(board->rootList(Board::Face0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = dynamic_cast<Carving*>(node);
        if (!c || c->carvingType() != Carving::Drill)
            continue;
        if (Vertex* v = c->first(Vertex::OutlinePoint))
            drills << QPoint(int(v->x()), int(v->y()));
    }
    // Mirrored across the board's width about 175.5.
    for (const QPoint& p : drills)
        addDrill(StlShape::BottomFace, p.x(), CarWidth - 1 - p.y());
    for (Carving* c : displayOnly)
        c->hide(true, true);
    // Without a host nothing is compiled, yet the carvings are shown again and the dialog still
    // closes as accepted.
    if (MeshDocumentHost* host = MeshDocumentHost::instance())
        host->compileBoard(board);
    for (Carving* c : displayOnly)
        c->hide(false, true);
    QDialog::accept();
}

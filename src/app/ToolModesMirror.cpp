// "--mirror-cutout": a self-test of cut-outs on mirrored carvings. Its
// verdicts are printed; its status only tells whether it could run.
#include "app/ToolModes.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Cache.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"
#include "widgets/Cursors.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace ToolModes {

namespace {

// A carving's bounding box in board units; all zero until filled.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

Box boxOf(Carving* c)
{
    Box b;
    c->dimensions(&b.x, &b.y, &b.w, &b.h);
    return b;
}

// Returns the list by value, so it is a snapshot: later updates of the carving do not change it,
// and the before and after comparisons below depend on that. A carving without a cut or without
// anchors gives an empty list.
QList<TykMath::Point2d> anchorsOf(const Carving* c)
{
    const Cut* cut = c->currentCut;
    return cut && cut->tabAnchors ? *cut->tabAnchors : QList<TykMath::Point2d>();
}

double distance(const TykMath::Point2d& a, double x, double y)
{
    return std::hypot(a.x - x, a.y - y);
}

} // namespace

// Returns 2 when the cut-out is refused and 3 when the save or the reload fails. Otherwise it
// returns 0, even if a verdict is bad, so a caller has to read the printed lines.
int mirrorCutout(const QStringList&)
{
    initCursors();
    initCaches();
    setDefaultBit();
    auto board = std::make_unique<Board>(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
    // Board units per inch: dividing a length by it gives the inches printed below.
    const double upm = board->upm;

    // 1: the master, a closed rectangle path.
    Path path;
    // A rectangle 3 by 2 inches with its corner one inch in from both edges. The fifth point
    // repeats the first to close the outline.
    const double corners[][2] = {{upm, upm}, {4 * upm, upm}, {4 * upm, 3 * upm}, {upm, 3 * upm}, {upm, upm}};
    for (const auto& p : corners)
        path.put(p[0], p[1], 0);
    path.end();
    auto* master = new Carving(board.get(), 0, &path, path.minX(), path.minY(), path.maxX() - path.minX(),
                               path.maxY() - path.minY());
    master->paths();
    master->updateCarving(0);
    std::printf("master: type=%d closed=%d canCut=%d\n", master->carvingType(), int(master->closed),
                int(master->canCut()));

    // 2, 3: cut it out with tabs.
    if (!master->setCutOut(true)) {
        std::printf("FAILED: setCutOut refused\n");
        return 2;
    }
    if (Cut* cut = master->currentCut) {
        // The cut gets its own bit before the tabs are laid out; the update that follows runs with
        // both in place.
        cut->setCutBit(BitManager::getInstance()->getBit(Bit::Archetype(1), 0.125f, 0.125f, 0.0f));
        cut->initTabs();
    }
    master->updateCarving(0);
    // The reference for step 5, taken before the mirror exists.
    const QList<TykMath::Point2d> anchors = anchorsOf(master);
    std::printf("master: cutOut=%d tabs=%d\n", int(master->cutOut), int(anchors.size()));

    // 4: its mirror.
    auto* mirror = new Carving(master, Carving::MirrorX, D<double>(0, 0), nullptr, -1);
    // sharesCut compares pointers, not contents. The null test keeps two carvings without any cut
    // from counting as sharing one.
    std::printf("\nmirror created: cutOut=%d cutInner=%d sharesCut=%d\n", int(mirror->cutOut), int(mirror->cutInner),
                int(mirror->currentCut && mirror->currentCut == master->currentCut));

    // 5: the anchors stay where they are through updates.
    for (int i = 0; i < 3; ++i)
        master->updateCarving(0);
    double drift = 0;
    const QList<TykMath::Point2d> after = anchorsOf(master);
    // Compares only as many anchors as both lists have; a lost or added anchor does not show up as
    // drift.
    for (qsizetype i = 0; i < std::min(anchors.size(), after.size()); ++i)
        drift = std::max(drift, distance(anchors[i], after[i].x, after[i].y));
    // The limit is a thousandth of an inch. With 1000 units per inch, a drift of 0.5 units is
    // 0.0005 in and counts as put, while 2 units is 0.002 in and counts as moved.
    std::printf("master anchors after 3 updates: worst drift %.2f units (%.4f in) -> %s\n", drift, drift / upm,
                drift / upm < 0.001 ? "STAYED PUT" : "MOVED");

    // 6: the boxes.
    const Box masterBox = boxOf(master), mirrorBox = boxOf(mirror);
    std::printf("master box  x %.0f w %.0f\n", masterBox.x, masterBox.w);
    std::printf("mirror box  x %.0f w %.0f\n", mirrorBox.x, mirrorBox.w);

    // 7, 8: the mirror's tabs, and where they land back in the master's space.
    const QList<TykMath::Point2d> mirrorTabs = anchorsOf(mirror);
    std::printf("\nmirror tab positions (%d):\n", int(mirrorTabs.size()));
    // The mirror's link back to the master, found by pointer among its siblings. mapToSibling()
    // needs it to know which way to map.
    VertexCarving::Sibling toMaster;
    for (const VertexCarving::Sibling& s : mirror->siblings())
        if (s.carving == master)
            toMaster = s;
    double worst = 0;
    for (qsizetype i = 0; i < mirrorTabs.size(); ++i) {
        const TykMath::Point2d m = i < after.size() ? after[i] : TykMath::Point2d();
        const TykMath::Point2d t = mirrorTabs[i];
        // A tab counts as reflected when its x differs from the master's by more than one unit; a
        // shift of 0.4 units still prints as the same.
        std::printf("  %d: master (%7.1f,%7.1f)  mirror (%7.1f,%7.1f)  %s\n", int(i), m.x, m.y, t.x, t.y,
                    std::abs(t.x - m.x) > 1 ? "reflected" : "SAME AS MASTER");
        // Maps the mirror's tab back into the master's space, where it should meet the anchor it
        // came from. The result's dx and dy are used as a position here.
        const D<double> back = mirror->mapToSibling(toMaster, t.x, t.y);
        worst = std::max(worst, distance(m, back.dx, back.dy));
    }
    std::printf("round trip mirror -> anchor space: worst %.2f units -> %s\n", worst,
                worst < 1 ? "LANDS ON THE ANCHOR" : "OFF");

    // 9: the cut lists after a render.
    board->render(false, false);
    std::printf("\ncut lists after render: master %s  mirror %s\n", master->cutList().isEmpty() ? "EMPTY" : "built",
                mirror->cutList().isEmpty() ? "EMPTY" : "built");

    // 10: tabs keep their place in the box when the width doubles.
    QList<double> places;
    // Each anchor's place as a fraction of the box width. With the box at x 100 and 200 wide, an
    // anchor at 150 is at 0.25. A zero width gives 0 instead of a division by zero.
    for (const TykMath::Point2d& a : anchorsOf(master))
        places << (masterBox.w ? (a.x - masterBox.x) / masterBox.w : 0.0);
    master->setWidth(masterBox.w * 2, false, Vertex::KeepNothing);
    master->updateCarving(0);
    const Box wide = boxOf(master);
    const QList<TykMath::Point2d> widened = anchorsOf(master);
    double moved = 0;
    // Continuing that example, the box grows to 400 wide with x still 100. An anchor carried along
    // to 200 is at 0.25 again and differs by 0; one left at 150 is at 0.125 and fails the 0.01
    // limit.
    for (qsizetype i = 0; i < std::min(places.size(), widened.size()); ++i)
        moved = std::max(moved, std::abs((wide.w ? (widened[i].x - wide.x) / wide.w : 0.0) - places[i]));
    std::printf("after doubling the width, tabs held their place in the box to %.4f -> %s\n", moved,
                moved < 0.01 ? "CARRIED" : "STRANDED");

    // 11 to 13: an old file's mirror without its cut-out, saved and read back.
    mirror->forceCutOut(false, false);
    std::printf("\nsimulating an old file: mirror cutOut forced to %d before save\n", int(mirror->cutOut));
    // A private folder of this run: a fixed name in the shared temporary
    // folder could be a link planted by someone else.
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/mirror-cutout-test.tvn");
    QByteArray bytes;
    QString error;
    // Stops at the first failure, so nothing is serialized or written without a valid temporary
    // folder.
    if (!temp.isValid() || !writeProjectBytes(*board, 1, bytes, &error) || !writeWhole(file, bytes)) {
        std::printf("save FAILED: %s\n", file.toLocal8Bit().constData());
        return 3;
    }
    std::unique_ptr<Board> back(readProjectFile(file, nullptr));
    if (!back) {
        std::printf("reload FAILED\n");
        return 3;
    }
    int masters = 0, mirrors = 0, mirrorsCut = 0;
    // Only face 0 is searched, since the master was placed there. Nodes that are not carvings, and
    // unions, count neither as masters nor as mirrors.
    for (CarvingNode* node : back->roots[0]) {
        auto* c = dynamic_cast<Carving*>(node);
        if (!c || c->carvingType() == Carving::Union)
            continue;
        if (c->mirrorSource()) {
            ++mirrors;
            mirrorsCut += c->cutOut;
        } else if (c->cutOut) {
            ++masters;
        }
    }
    // At least one mirror is required: with none, 0 of 0 cut would otherwise pass as repaired.
    std::printf("after reload: %d cut master(s), %d mirror(s), %d of them cut -> %s\n", masters, mirrors, mirrorsCut,
                mirrors > 0 && mirrorsCut == mirrors ? "REPAIRED" : "STILL ONE-SIDED");
    std::fflush(stdout);
    QFile::remove(file);
    return 0;
}

} // namespace ToolModes

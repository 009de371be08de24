// Holding tabs: where a clicked tab lands on the cut path (corners and side
// middles attract within 10 screen pixels), which tab or path point lies
// under the pointer, tab points of mirror copies kept in the master's
// coordinates, and the tab menu with its four commands.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "paths/SmPath.h"

#include <QMenu>

#include <cmath>

using TykMath::Point2d;

namespace {

// Squared distance, so limits must be squared too: the 1e-12 used below stands for a gap of 1e-6.
double dist2(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Brings the carving up to date before the board is asked to render; a carving without a board is
// only updated.
void renderCarving(Carving* carving)
{
    carving->updateCarving(0);
    if (auto* b = static_cast<Board*>(carving->board()))
        b->renderInBackground(true);
}

// Null when there is no carving, no board or no history. Callers test the result and then make
// their change without a checkpoint.
Undo* historyOf(Carving* carving)
{
    auto* b = carving ? static_cast<Board*>(carving->board()) : nullptr;
    return b ? b->undoHistory() : nullptr;
}

} // namespace

// Projects the point onto the sampled path, then lets a near corner or side middle replace the
// projection. Attraction is measured from the projected point, not from the pointer. With fewer
// than two samples it returns false and leaves `out` alone.
bool BoardEditor::snapTabPoint(Carving* carving, double x, double y, Point2d& out)
{
    SmPath* path = carving ? carving->getSmPath() : nullptr;
    const long count = path ? path->sampleCount() : 0;
    if (count < 2)
        return false;
    // The samples repeat every joint between two curves and a closed path
    // ends on its start: those repeats are dropped, or no corner could ever
    // have two segments of length on its sides.
    QList<Point2d> s;
    s.reserve(count);
    for (long i = 0; i < count; ++i) {
        double px = 0, py = 0;
        path->getPoint(i, px, py);
        if (s.isEmpty() || dist2(px, py, s.last().x, s.last().y) >= 1e-12)
            s.append({px, py});
    }
    // Without its repeated end a loop can be walked with indices modulo n: samples A B C D A
    // become four points, and D is followed by A.
    const bool loop = s.size() > 2 && dist2(s.first().x, s.first().y, s.last().x, s.last().y) < 1e-12;
    if (loop)
        s.removeLast();
    const long n = s.size();
    // Every sample fell on one spot. The first sample is always kept, so there is a point to
    // return.
    if (n < 2) {
        out = s.first();
        return true;
    }
    // The nearest point on the sampled polyline (closing segment included).
    double best = -1;
    Point2d p;
    for (long i = 1; i < n + (loop ? 1 : 0); ++i) {
        const Point2d a = s[i - 1], b = s[i % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // Clamping keeps the foot of the perpendicular on the segment. From (0,0) to (10,0) with
        // the pointer at (12,3), t is 1.2 and becomes 1, giving (10,0) at squared distance 13.
        double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const Point2d q{a.x + t * dx, a.y + t * dy};
        const double d = dist2(x, y, q.x, q.y);
        if (best < 0 || d < best) {
            best = d;
            p = q;
        }
    }
    out = p;
    // Corners: a turn of more than about 25 degrees between two real
    // segments; the ends of an open path are none.
    QList<long> corners;
    // An open path skips its first and last sample, which lack a neighbour. Adding n before the
    // remainder keeps the index from going negative at j = 0.
    for (long j = loop ? 0 : 1; j < (loop ? n : n - 1); ++j) {
        const Point2d a = s[(j - 1 + n) % n], b = s[j], c = s[(j + 1) % n];
        const double ix = b.x - a.x, iy = b.y - a.y, ox = c.x - b.x, oy = c.y - b.y;
        const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
        if (li < 1e-6 || lo < 1e-6)
            continue;
        // The quotient is the cosine of the turn, and 0.906 is about cos 25°. A right angle gives
        // 0 and counts; a 10 degree bend gives 0.985 and does not.
        if ((ix * ox + iy * oy) / (li * lo) < 0.906)
            corners.append(j);
    }
    const double scale = glScale();
    // The reach in path units, squared: at a scale of 2, ten pixels are 5 units and t is 25. Each
    // hit lowers t, so the nearest candidate wins and an equal later one does not replace it.
    double t = (10.0 / scale) * (10.0 / scale);
    const auto attract = [&](long j) {
        const double d = dist2(s[j].x, s[j].y, p.x, p.y);
        if (d < t) {
            out = s[j];
            t = d;
        }
    };
    for (long j : corners)
        attract(j);
    // The middle is taken by sample index, not by measured length. On a loop of 8 samples with
    // corners 2 and 6, the sides give sample 4 and, across the start, (6 + 2 + 8) / 2 % 8 = 0. A
    // single corner bounds no side.
    if (corners.size() >= 2)
        for (int k = 0; k < corners.size(); ++k) {
            const long a = corners[k], b = corners[(k + 1) % corners.size()];
            attract(a < b ? (a + b) / 2 : ((a + b + n) / 2) % n);
        }
    return true;
}

// True with an index means a tab, true with -1 a point on the path. The outputs may be null and
// are reset first, so a failed call leaves no stale target. A tab reports its stored anchor, while
// a path point is in the carving's own coordinates and still needs tabPointInMaster.
bool BoardEditor::tabAt(const BoardPixel& pixel, Carving** carving, int* index, Point2d* point)
{
    if (carving)
        *carving = nullptr;
    if (index)
        *index = -1;
    if (point)
        *point = Point2d{};
    const auto& picks = pickObjects();
    const PickObject* o =
        pixel.pickIndex >= 0 && pixel.pickIndex < int(picks.size()) ? &picks[size_t(pixel.pickIndex)] : nullptr;
    Carving* c = findSelected(pixel, true);
    if (!c || !c->currentCut)
        return false;
    if (o && o->type == BoardPick::PickTab) {
        // The pick's data pointer carries the tab number itself and must not be dereferenced.
        const int i = int(reinterpret_cast<intptr_t>(o->data));
        if (carving)
            *carving = c;
        if (index)
            *index = i;
        if (point)
            *point = c->currentCut->tabAnchor(i);
        return true;
    }
    Point2d p;
    if (!snapTabPoint(c, pixel.x, pixel.y, p))
        return false;
    if (carving)
        *carving = c;
    if (point)
        *point = p;
    return true;
}

// A carving that is no mirror, or has no source, gets its point back unchanged, so callers need
// not test for mirrors before storing a tab.
Point2d BoardEditor::tabPointInMaster(Carving* carving, const Point2d& point)
{
    if (!carving || !carving->isMirror() || !carving->mirrorSource())
        return point;
    VertexCarving::Sibling sibling;
    sibling.carving = carving->mirrorSource();
    sibling.mirror = carving->mirrorType();
    const D<double> m = carving->mapToSibling(sibling, point.x, point.y);
    // The mapping sets its flag when it answered.
    return m.zero ? Point2d{m.dx, m.dy} : point;
}

bool BoardEditor::tabMenu(const QPoint& globalPos)
{
    Carving* c = nullptr;
    int i = -1;
    Point2d p;
    if (!tabAt(pressPixel, &c, &i, &p))
        return false;
    // The commands run after this function has returned, since popup() does not wait, so their
    // target is kept in members.
    menuTabCarving = c;
    menuTabIndex = i;
    menuTabPoint = p;
    if (!contextMenu)
        return false;
    contextMenu->clear();
    if (menuTabIndex < 0)
        contextMenu->addAction(QStringLiteral("Add Tab Here"), this, &BoardEditor::addTabHere);
    else
        contextMenu->addAction(QStringLiteral("Delete Tab"), this, &BoardEditor::deleteTab);
    contextMenu->addSeparator();
    contextMenu->addAction(QStringLiteral("Distribute Tabs Evenly"), this, &BoardEditor::distributeTabs);
    QAction* all = contextMenu->addAction(QStringLiteral("Delete All Tabs"), this, &BoardEditor::deleteAllTabs);
    all->setEnabled(c->currentCut->tabCount() > 0);
    contextMenu->popup(globalPos);
    return true;
}

void BoardEditor::addTabHere()
{
    Carving* c = menuTabCarving;
    if (!c || !c->currentCut)
        return;
    if (Undo* u = historyOf(c))
        u->checkPoint(QStringLiteral("Add Tab"));
    c->currentCut->addTab(tabPointInMaster(c, menuTabPoint), true);
    renderCarving(c);
    update(false);
}

void BoardEditor::deleteTab()
{
    Carving* c = menuTabCarving;
    // The index was taken when the menu opened, so it is checked again against the cut's present
    // tabs.
    if (!c || !c->currentCut || menuTabIndex < 0 || menuTabIndex >= c->currentCut->tabCount())
        return;
    if (Undo* u = historyOf(c))
        u->checkPoint(QStringLiteral("Delete Tab"));
    c->currentCut->delTab(menuTabIndex, true);
    renderCarving(c);
    hoverTabIndex = -1;
    hoverTabCarving = nullptr;
    update(false);
}

void BoardEditor::distributeTabs()
{
    Carving* c = menuTabCarving;
    SmPath* path = c && c->currentCut ? c->getSmPath() : nullptr;
    if (!path)
        return;
    Cut* cut = c->currentCut;
    auto* b = static_cast<Board*>(c->board());
    const double upi = b && b->unitsPerInch() > 0 ? b->unitsPerInch() : 1.0;
    const double length = path->length() / upi;
    // In inches: a tabSpacing of 4 means a tab every 3 inches, so 50 inches give floor(16.67) = 16
    // tabs. Zero makes the spacing the whole length, which asks for one tab. minimumTabs wins when
    // it is larger.
    const double spacing = cut->tabSpacing ? 12.0 / cut->tabSpacing : length;
    int n = cut->minimumTabs;
    if (spacing > 0) {
        const double whole = std::floor(length / spacing);
        if (whole > n)
            n = whole > 100000 ? 100000 : int(whole);
    }
    // Leaves before the checkpoint and the removal, so existing tabs stay.
    if (n == 0)
        return;
    if (Undo* u = historyOf(c))
        u->checkPoint(QStringLiteral("Distribute Tabs"));
    // Counting down keeps the remaining indices valid while tabs disappear.
    for (int i = cut->tabCount() - 1; i >= 0; --i)
        cut->delTab(i, true);
    for (int i = 0; i < n; ++i) {
        Point2d p;
        // Half a gap stays free at either end: four tabs sit at 0.125, 0.375, 0.625 and 0.875, so
        // on a closed path the gap across the start equals the others.
        if (Cut::pointAtPolylineFraction(path, (i + 0.5) / n, p))
            cut->addTab(tabPointInMaster(c, p), true);
    }
    renderCarving(c);
    update(false);
}

void BoardEditor::deleteAllTabs()
{
    Carving* c = menuTabCarving;
    if (!c || !c->currentCut || c->currentCut->tabCount() == 0)
        return;
    if (Undo* u = historyOf(c))
        u->checkPoint(QStringLiteral("Delete All Tabs"));
    for (int i = c->currentCut->tabCount() - 1; i >= 0; --i)
        c->currentCut->delTab(i, true);
    renderCarving(c);
    hoverTabIndex = -1;
    hoverTabCarving = nullptr;
    update(false);
}

// A press on a tab starts a drag and records nothing yet; releaseTab makes the undo step. A press
// near a selected carving's path adds a tab at once, without a drag. Otherwise the main window
// goes back to the pointer tool.
ViewObject::InputMode BoardEditor::pressTab()
{
    const PickObject* o = pressedPick();
    dragTabIndex = o && o->type == BoardPick::PickTab ? int(reinterpret_cast<intptr_t>(o->data)) : -1;
    dragTabCarving = findSelected(pressPixel, true);
    if (dragTabIndex >= 0)
        return ModeMoveTab;
    Carving* c = dragTabCarving;
    Point2d p;
    if (c && c->currentCut && snapTabPoint(c, pressPixel.x, pressPixel.y, p)) {
        if (Undo* u = historyOf(c))
            u->checkPoint(QStringLiteral("Add Tab"));
        c->currentCut->addTab(tabPointInMaster(c, p), true);
        renderCarving(c);
        update(false);
        dragTabCarving = nullptr;
        return ModeNone;
    }
    dragTabCarving = nullptr;
    if (EditorHost* h = EditorHost::instance(); h && inMainWindow())
        h->setTool(Tool::PointerTool);
    return ModeHandled;
}

// Moves only the placed copy of the tab, in the carving's own coordinates. The cut and the history
// stay untouched until releaseTab. Over another board or face the tab stays where it was last
// shown.
void BoardEditor::moveTabTo(const QPoint& at)
{
    Carving* c = dragTabCarving;
    if (!c || !c->placedTabs || dragTabIndex < 0 || dragTabIndex >= c->placedTabs->size())
        return;
    const BoardPixel p = mapCoord(at.x(), at.y(), pressPixel.board, pressPixel.face);
    if (p.board != pressPixel.board || p.face != pressPixel.face)
        return;
    Point2d q;
    if (snapTabPoint(c, p.x, p.y, q)) {
        (*c->placedTabs)[dragTabIndex] = q;
        QOpenGLWidget::update();
    }
}

void BoardEditor::releaseTab()
{
    Carving* c = dragTabCarving;
    if (c && c->currentCut && c->placedTabs && dragTabIndex >= 0 && dragTabIndex < c->currentCut->tabCount() &&
        dragTabIndex < c->placedTabs->size()) {
        const Point2d shown = tabPointInMaster(c, c->placedTabs->at(dragTabIndex));
        const Point2d anchor = c->currentCut->tabAnchor(dragTabIndex);
        // A click that did not move the tab leaves no undo step.
        if (std::hypot(shown.x - anchor.x, shown.y - anchor.y) > 1e-6) {
            if (Undo* u = historyOf(c))
                u->checkPoint(QStringLiteral("Move Tab"));
            c->currentCut->moveTab(dragTabIndex, shown, true);
            renderCarving(c);
        }
    }
    // The drag state is cleared whether or not a move was stored.
    dragTabCarving = nullptr;
    dragTabIndex = -1;
    update(false);
}

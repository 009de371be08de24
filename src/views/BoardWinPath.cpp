// A carving's outline on the board view: its smooth path, the spline outline
// of its pattern, or its raster paths dashed by cut, with tab regions, cut
// points and laser colours.
#include "views/BoardWin.h"

#include "views/BoardTool.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"
#include "curves/SplineData.h"
#include "curves/SplineOutline.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Draws outlines on the board view, either one path stepped from its codes or a whole carving. For
// a carving the sources are tried in turn: its smooth path, then the splines of its pattern, then
// its raster paths. The first two return once handled, except that a smooth path with tabs to show
// under the route tool goes on to the raster walk, which draws the tab regions. That walk moves
// along whole board units and takes the carving's tab and corner vertices from two queues as it
// reaches them, switching between solid, dashed and hidden stretches.
SplineData* splineDataOf(const Pattern& p)
{
    auto* outline = p.body ? dynamic_cast<SplineOutline*>(p.body->vdata) : nullptr;
    return outline ? outline->data() : nullptr;
}

// Vertices hold fractional positions while the raster walk moves on integers, so both coordinates
// are rounded before the exact comparison.
bool liesAt(Vertex* v, int x, int y) { return std::lround(v->x()) == x && std::lround(v->y()) == y; }

} // namespace

// Starts at the path's first point and adds the table delta of each step code, one segment a step.
// Returns the number of segments drawn, 0 for a null or empty path.
int BoardWin::drawPath(Board*, const Path* path)
{
    if (!path || path->isEmpty())
        return 0;
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    int x = path->startX(), y = path->startY();
    for (int i = 0; i < path->stepCount(); ++i) {
        const PathIterator::Delta& d = table[Path::stepCode(path->step(i))];
        drawLine(1.5f, x, y, 1, x + d.dx, y + d.dy, 1, Solid);
        x += d.dx;
        y += d.dy;
    }
    return path->stepCount();
}

void BoardWin::drawPath(Carving* c)
{
    if (!c)
        return;
    CarvingBoard* cb = c->board();
    bool tabMode = false;
    if (currentTool() == BoardTool::RouteTool)
        tabMode = c->first(Vertex::DistancePoint) != nullptr;

    LaserSettings laser = c->effectiveLaserSettings();
    // A carving may name a laser operation without effective settings of its own; they are then
    // derived from the board's material, which needs a board.
    if (laser.op == LaserSettings::None && c->laserOp() != 0 && cb)
        laser = LaserSettings::fromMaterial(cb->laserMaterial(), LaserSettings::Op(c->laserOp()));
    const bool isLaser = laser.op != LaserSettings::None;
    const QColor laserColour = isLaser && cb ? laser.color(cb->laserMaterial()) : QColor();

    if (SmPath* smooth = c->getSmPath()) {
        endDraw();
        if (isLaser)
            setColor(laserColour);
        else
            setColor(c->selected ? White : Black);
        setLighting(false);
        setLineType(Solid);
        setLineWidth(1.5f);
        // With tabs to show, this branch has only set the drawing state, and the outline is left
        // to the raster walk below.
        if (!tabMode) {
            smooth->draw(this);
            endDraw();
            return;
        }
    } else {
        const Pattern& own = c->pattern;
        // Either test is enough, so a non-raster body without spline data also comes in here; it
        // then draws nothing and still returns before the raster paths.
        const bool splineKind = (c->carvingType() == Carving::PatternCarving && splineDataOf(own)) ||
                                (own.body && own.body->renderMode != Pattern::Raster);
        if (splineKind) {
            // A text's splines are the font's, at the font's size and origin:
            // drawn where the carving is, scaled into its rectangle (or laid
            // on its path) as its cuts are, so that they meet its handles.
            TykMath::Transform3d placement;
            if (SplineData* placed = own.body && own.body->text ? c->textSplinesPlaced(placement) : nullptr) {
                placed->transform = placement;
                placed->setDirty();
                endDraw();
                if (isLaser)
                    setColor(laserColour);
                else
                    setColor(White);
                setLighting(false);
                setLineType(Solid);
                setLineWidth(1.5f);
                placed->draw(this);
                endDraw();
                // The placed splines are handed out for this one drawing and must be given back;
                // those taken from a pattern below stay the pattern's and are not released.
                SplineData::release(placed);
                return;
            }
            // The placed outline is the render's; before the first render the pattern's own.
            const Pattern& outline = splineDataOf(c->renderPattern) ? c->renderPattern : own;
            if (SplineData* data = splineDataOf(outline)) {
                endDraw();
                if (isLaser)
                    setColor(laserColour);
                else
                    setColor(White);
                setLighting(false);
                setLineType(Solid);
                setLineWidth(1.5f);
                data->draw(this);
                endDraw();
            }
            return;
        }
    }

    // Raster paths.
    const int savedColour = m_color;
    const QColor savedQColour = m_currentColor;
    // Also called to return from the red of a marked corner. A negative saved index means that the
    // colour was not one of the numbered ones, so the saved QColor is used.
    auto pathColour = [&] {
        if (isLaser)
            setColor(laserColour);
        else if (savedColour >= 0)
            setColor(Color(savedColour));
        else
            setColor(savedQColour);
    };
    pathColour();

    // tabOn draws a solid line, drawFlag a dashed one, and alwaysDraw keeps the dashes on whatever
    // cut the next tab brings.
    bool tabOn, drawFlag, alwaysDraw;
    if (c->selected) {
        tabOn = c->currentCut == c->defaultCut;
        drawFlag = alwaysDraw = true;
    } else if (isLaser || c->groupSelected()) {
        tabOn = false;
        drawFlag = alwaysDraw = true;
    } else {
        // Unselected, the outline is dashed only along stretches whose cut has no bit; the default
        // cut rules up to the first tab.
        tabOn = alwaysDraw = false;
        drawFlag = !c->defaultCut || !c->defaultCut->bit;
    }

    // Only the head of each list is compared during the walk, so the vertices must come in the
    // order in which the paths meet them.
    QList<Vertex*> tabs, corners;
    for (Vertex* v : std::as_const(c->vertices())) {
        if (v->vertexType == Vertex::DistancePoint)
            tabs.append(v);
        else if (v->vertexType == Vertex::OutlinePoint)
            corners.append(v);
    }
    qsizetype nextTab = 0, nextCorner = 0;

    // The dash phase: on and off stretches of a sixteenth of an inch on screen.
    const double upi = cb ? cb->unitsPerInch() : 1.0;
    // At scale 1 with 1600 units per inch k is 0.01: lengths 0 to 99 give an even number and are
    // drawn, 100 to 199 an odd one and are left out. Zooming in raises k, which keeps the dashes
    // the same size on screen.
    const double k = glScale() / (upi > 0 ? upi : 1.0) * 16.0;
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    double length = 0;
    bool first = true;
    const PathList paths = c->paths();
    for (int i = 0; i < paths.count(); ++i) {
        const Path* path = paths.at(i);
        if (!path || path->scale() != 1 || path->isEmpty())
            continue;
        int x = path->startX(), y = path->startY();
        for (int j = 0; j < path->stepCount(); ++j) {
            const PathIterator::Delta& d = table[Path::stepCode(path->step(j))];
            // Several tabs can share a point; the loop takes them all and the last one decides.
            while (nextTab < tabs.size() && liesAt(tabs[nextTab], x, y)) {
                Vertex* t = tabs[nextTab++];
                tabOn = c->selected && t->cut == c->currentCut;
                drawFlag = alwaysDraw || !t->cut || !t->cut->bit;
            }
            Vertex* skipped = nullptr;
            while (nextCorner < corners.size() && liesAt(corners[nextCorner], x, y))
                skipped = corners[nextCorner++];
            const bool on = (long long)(std::lround(length) * k) % 2 == 0;
            // The flag is not reset for each path, so only the opening step of the first path
            // walked is left out. The length also runs on, and the dashes continue from path to
            // path.
            if (!first && (tabOn || (drawFlag && on))) {
                const bool marked = tabOn && skipped && (skipped->flags & (1 << 4));
                if (marked)
                    setColor(Red);
                drawLine(1.5f, x, y, 1, x + d.dx, y + d.dy, 1, Solid);
                if (marked)
                    pathColour();
            }
            first = false;
            length += d.length;
            x += d.dx;
            y += d.dy;
        }
        // A path of no length would show nothing, so a small diamond marks its point. At scale 0.1
        // its half width is int(20.5) = 20 units, and it never falls below 1.
        if (std::lround(path->length()) == 0 && (drawFlag || tabOn)) {
            const int w = std::max(1, int(2 / glScale() + 0.5));
            drawLine(1.5f, x - w, y, 1, x, y - w, 1, Solid);
            drawLine(1.5f, x, y - w, 1, x + w, y, 1, Solid);
            drawLine(1.5f, x + w, y, 1, x, y + w, 1, Solid);
            drawLine(1.5f, x, y + w, 1, x - w, y, 1, Solid);
        }
    }
    endDraw();
}

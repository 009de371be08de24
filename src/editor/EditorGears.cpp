// Gears: placing a gear outline with the view's gear settings, laying the
// gear profile onto carvings, and finishing a placed gear as a cut-out group
// with its holding tabs and bore.
#include "editor/BoardEditor.h"
#include "editor/EditorUnits.h"
#include "editor/EditorHost.h"
#include "editor/GearProfile.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/SolveType.h"
#include "core/Undo.h"

#include <cmath>

namespace {

using T = BoardTool;


// The carving's first construction vertex, made at (x, y) when it has none.
Vertex* centreVertex(Carving* c, double x, double y)
{
    // An existing construction vertex is returned wherever it lies, so (x, y) matters only for a
    // carving that has none yet.
    if (Vertex* v = c->first(Vertex::ConstructionPoint))
        return v;
    return c->addVertex(x, y, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
}

// Holds two points together; a refused constraint is taken away again.
void tie(Vertex* a, Vertex* b, Undo* undo)
{
    if (!a || !b)
        return;
    // The distance is ConsValue::zero() itself, because isConnected recognises joined points by
    // comparing with that very object.
    auto* c = new DistanceCons(a, b, ConsValue::zero(), 0, undo);
    if (!c->activate(SolveThorough, undo))
        c->remove(undo);
}

} // namespace

// Turns the gear settings into outline runs and builds one carving per run, the first in the
// carving passed in. Returns the first vertex of the first run, or null when the settings give no
// profile.
Vertex* BoardEditor::makeGear(Carving* carving, const BoardPixel& start)
{
    auto* b = static_cast<Board*>(carving->board());
    const double u = EditorUnits::perInch(b);
    GearParams g;
    g.type = gearType;
    g.teeth = gearTeeth;
    // Pitch counts teeth per inch of diameter, so its inverse times units per inch is the module
    // in board units. Pitch 10 gives a tenth of an inch, and 20 teeth then span a pitch diameter
    // of 2 inches.
    g.module = u / gearPitch;
    g.pressureAngle = gearPressureAngle;
    g.bore = u * gearBore;
    const QList<GearRun> runs = buildGearProfile(g);
    // Tested before anything is added, so an empty profile leaves the caller's carving as it was.
    if (runs.isEmpty() || runs.first().isEmpty())
        return nullptr;
    double sx = start.x, sy = start.y;
    // A type 2 profile is centred on the start point in x. If its first run goes from 0 to 400, sx
    // moves left by 200. The same shift applies to the other runs, which keeps them in place
    // relative to the first.
    if (g.type == 2) {
        double lo = runs.first().first().x, hi = lo;
        for (const GearPoint& p : runs.first()) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        sx -= (lo + hi) / 2;
    }
    QList<Carving*> made;
    Vertex* first = nullptr;
    for (int r = 0; r < runs.size(); ++r) {
        const GearRun& run = runs[r];
        if (run.isEmpty())
            continue;
        Carving* c = carving;
        if (r > 0) {
            c = new Carving(b, carving->face(), Carving::VectorOutline);
            setCarvingName(c, T::GearTool);
        }
        made.append(c);
        // Arc data waits here until the whole run has its vertices, since an arc reaches from its
        // own vertex to the following one.
        struct ArcEnd {
            Vertex* vertex;
            double xc, yc;
            bool reverse;
        };
        QList<ArcEnd> arcs;
        for (int i = 0; i < run.size(); ++i) {
            const GearPoint& p = run[i];
            Vertex* v = c->addVertex(p.x + sx, p.y + sy, Vertex::OutlinePoint, p.arc ? Vertex::ArcForm : Vertex::LineForm,
                                     Vertex::PlainJoin, nullptr);
            if (r == 0 && !first)
                first = v;
            if (p.arc && v) {
                // The modulo makes the last point's arc end at the first point, matching the
                // automatic closing below.
                const GearPoint& n = run[(i + 1) % run.size()];
                // The sign of this cross product tells which way the arc turns about its centre.
                // With the centre at (0, 0) and the start at (1, 0), an end at (0, 1) gives 1 and
                // stays forward, while an end at (0, -1) gives -1 and is reversed.
                const double cr = (p.x - p.xc) * (n.y - p.yc) - (p.y - p.yc) * (n.x - p.xc);
                arcs.append({v, p.xc + sx, p.yc + sy, cr < 0});
            }
        }
        c->updateVertices(false);
        for (const ArcEnd& a : arcs) {
            if (a.reverse)
                a.vertex->reverseArc(true);
            a.vertex->setCenter(a.xc, a.yc, true, nullptr, true);
        }
        c->setAutoClose(true);
        // This flag stops replaceSelectedCirclesWithHoles from taking the gear for a circle
        // because of the single centre vertex that finishGear adds.
        c->gearOutline = true;
        c->updateVertices(true);
        c->getSmPath();
    }
    // A single outline stays ungrouped here, and finishGear supplies its group later.
    if (made.size() > 1) {
        auto* group = new CarvingGroup(b, carving->face(), made.first()->parent);
        for (Carving* c : std::as_const(made))
            c->moveTo(group, group->children.isEmpty() ? nullptr : group->children.last());
    }
    return first;
}

// Places a whole gear without a drag: the pixel is filled in by hand with the board, face and
// position. Returns null without a board.
Carving* BoardEditor::placeGearAt(Board* b, int face, double x, double y)
{
    if (!b)
        return nullptr;
    b->clearSelected();
    auto* c = new Carving(b, face, Carving::VectorOutline);
    setCarvingName(c, T::GearTool);
    BoardPixel p;
    p.board = b;
    p.face = face;
    p.x = x;
    p.y = y;
    makeCarving(c, &p, nullptr, T::GearTool, false);
    doSelection(c, false, &p);
    b->renderInBackground(true);
    return c;
}

// The bit may be null, in which case the cuts keep the bit they have. Tab height and width are
// handed to the cuts unchanged.
void BoardEditor::finishGear(Carving* carving, Bit* bit, int tabHeight, int tabWidth)
{
    auto* b = carving ? static_cast<Board*>(carving->board()) : nullptr;
    if (!b)
        return;
    Undo* undo = b->undoHistory();
    const double u = EditorUnits::perInch(b);
    const int face = carving->face();
    double x = 0, y = 0, w = 0, h = 0;
    // Measured before any construction vertex or bore is added; the tabs, the bore and the ties
    // below are all placed from this centre.
    carving->dimensions(&x, &y, &w, &h);
    const double cx = x + w / 2, cy = y + h / 2;

    CarvingGroup* group = carving->parent;
    if (!group) {
        group = new CarvingGroup(b, face, nullptr);
        carving->moveTo(group, nullptr);
    }
    Carving* companion = nullptr;
    // The companion is the first other vector outline in the group, which for a gear of several
    // runs is the second run.
    for (CarvingNode* n : std::as_const(group->children)) {
        if (n == carving || n->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(n);
        if (c->carvingType() == Carving::VectorOutline) {
            companion = c;
            break;
        }
    }
    const auto cutOut = [&](Carving* c, bool inner) {
        c->setCutOut(true);
        if (Cut* cut = c->currentCut) {
            cut->setFullDepth(true);
            cut->setCleanPassEnabled(true);
            if (bit)
                cut->setCutBit(bit);
            cut->setMinimumTabs(4);
            cut->setTabHeight(tabHeight);
            cut->setTabWidth(tabWidth);
        }
        c->setCutInner(inner);
    };
    cutOut(carving, false);

    // Type 1 keeps both outlines and cuts the companion on its inner side. The zero distance
    // between the two centres keeps them concentric.
    if (gearType == 1) {
        if (companion) {
            cutOut(companion, true);
            Vertex* a = centreVertex(carving, cx, cy);
            Vertex* c = centreVertex(companion, cx, cy);
            carving->updateCarving(0);
            companion->updateCarving(0);
            tie(a, c, undo);
        }
    } else if (gearType == 0) {
        carving->updateCarving(0);
        if (Cut* cut = carving->currentCut) {
            // Fewer than three teeth count as three, so the divisions and remainders by n below
            // are defined.
            const int n = std::max(3, gearTeeth);
            const double g = gearPitch > 0 ? u / gearPitch : u;
            // Outside radius: half the tooth count in modules plus one module of tooth height. 20
            // teeth at pitch 10 give (10 + 1) / 10 = 1.1 inches.
            const double R = (n / 2.0 + 1) * g;
            // Runs from the last tab down, so a deletion does not shift the indices still to come.
            for (int i = cut->tabCount() - 1; i >= 0; --i)
                cut->delTab(i, true);
            // Quarter turns rounded to whole teeth, so that tabs fall at multiples of the tooth
            // angle. For n = 10 the indices are 0, 3, 5 and 8.
            const int ks[4] = {0, int(std::floor(n / 4.0 + 0.5)) % n, int(std::floor(n / 2.0 + 0.5)) % n,
                               int(std::floor(3 * n / 4.0 + 0.5)) % n};
            for (int k : ks) {
                const double t = 2 * M_PI * k / n;
                cut->addTab({cx + R * std::cos(t), cy + R * std::sin(t)}, true);
            }
        }
        if (gearBore > 0) {
            auto* drill = new Carving(b, face, Carving::Drill);
            setCarvingName(drill, T::DrillTool);
            drill->addVertex(cx, cy, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
            if (Cut* cut = drill->currentCut) {
                cut->setDepth(b->faceDepthUnits(face));
                cut->setDiameter(gearBore * u);
                if (bit)
                    cut->setCutBit(bit);
            }
            drill->moveTo(group, group->children.isEmpty() ? nullptr : group->children.last());
            // The drilled bore takes the place of the second outline. The companion pointer must
            // not be used after this.
            if (companion)
                companion->remove(true);
            Vertex* a = centreVertex(carving, cx, cy);
            Vertex* c = centreVertex(drill, cx, cy);
            carving->updateCarving(0);
            drill->updateCarving(0);
            tie(a, c, undo);
        }
    }
    group->setName(QStringLiteral("Gear"));
    const QImage icon(QStringLiteral(":/Gear Tool"));
    group->iconImage = icon.isNull() ? QImage() : icon.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    emit b->infoChanged(group);

    EditorHost* host = EditorHost::instance();
    // The face depth is converted to inches before the comparison. A bit whose maximum depth is
    // zero raises no message.
    if (bit && bit->maxDepth() > 0 && b->faceDepthUnits(face) / u > bit->maxDepth() && host)
        host->message(0, 29, QString(), {QStringLiteral("OK")}, 0, 0);
    b->renderInBackground(true);
    update(true);
}

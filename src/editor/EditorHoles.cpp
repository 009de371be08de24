// Joinery holes: mortises with their corner relief holes, counterbores,
// countersinks (a cone cut with a V bit or in terraces with the hole's bit),
// the editors that rebuild them from the drill and mortise dialogs, and the
// conversion of selected circles into drill holes.
#include "editor/BoardEditor.h"
#include "editor/EditorUnits.h"
#include "editor/EditorHost.h"
#include "editor/HoleDialogs.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "compiler/PocketRegionData.h"
#include "compiler/VectorGroupData.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include <QPainter>

#include <cmath>

namespace {

using T = BoardTool;



// The group icon: the tool's icon drawn at 24 by 24 pixels.
QImage groupIcon(const QString& resource)
{
    const QImage source(resource);
    if (source.isNull())
        return QImage();
    return source.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The operationGroup flag makes the parts move as one and keeps circle conversion away from them.
// The kind is what editDrillGroup reads later to tell a counterbore from a countersink.
CarvingGroup* makeHoleGroup(Board* b, int face, CarvingGroup* parent, const QString& name, int kind,
                        const QString& icon)
{
    auto* g = new CarvingGroup(b, face, parent);
    g->setName(name);
    g->operationGroup = true;
    g->operationKind = kind;
    g->iconImage = groupIcon(icon);
    return g;
}

// Appends the node as the group's last child.
void appendTo(CarvingGroup* g, CarvingNode* n)
{
    n->moveTo(g, g->children.isEmpty() ? nullptr : g->children.last());
}

// The vertices are refreshed once before closing and once after it, so the second pass sees the
// closed outline.
void closeOutline(Carving* c)
{
    c->updateVertices(false);
    c->setAutoClose(true);
    c->updateVertices(true);
}

bool coneBit(const Bit* bit)
{
    return bit && (bit->description.toolType == Bit::VBit || bit->description.toolType == Bit::Engraving);
}

// Null when the group is empty or starts with a nested group, so the caller may cast the result
// without further tests.
Carving* firstCarvingChild(CarvingGroup* g)
{
    if (!g || g->children.isEmpty() || g->children.first()->type != CarvingNode::CarvingNodeType)
        return nullptr;
    return static_cast<Carving*>(g->children.first());
}

// The width of a carving's extent over its vertices that are not rotation handles.
double outlineWidth(const Carving* c)
{
    // The first counted vertex sets both limits, so an outline far from the origin is not
    // stretched to 0. With no such vertex the width is 0.
    bool any = false;
    double lo = 0, hi = 0;
    for (const Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::RotationHandle)
            continue;
        if (!any || v->x() < lo)
            lo = v->x();
        if (!any || v->x() > hi)
            hi = v->x();
        any = true;
    }
    return any ? hi - lo : 0;
}

// Whether the node or a group above it is selected.
bool selectedInTree(const CarvingNode* n)
{
    // doSelection marks the outermost group, so a carving inside it has to look upwards to learn
    // that it is selected.
    for (; n; n = n->parent)
        if (n->selected)
            return true;
    return false;
}

// Whether the node sits inside a group that moves as a whole.
bool inWholeGroup(const CarvingNode* n)
{
    // Climbs through all enclosing groups, so a cone outline nested in a vector group inside a
    // countersink is found as well.
    for (const CarvingGroup* g = n->parent; g; g = g->parent)
        if (g->operationGroup)
            return true;
    return false;
}

// The values the drill dialog answered last, for conversions without a dialog.
DrillValues& lastDrillValues()
{
    // One copy for the whole program, so the values carry over between boards and views until it
    // exits.
    static DrillValues values;
    return values;
}

} // namespace

// Adds a construction vertex at the centre and a ring of four quarter arcs. The construction
// vertex is what later identifies the figure as drawn from one centre.
void BoardEditor::addCircleVertices(Carving* c, double x, double y, double r)
{
    if (!c)
        return;
    c->setAspectRatio(1);
    // A radius that truncates to zero or less becomes one unit, so the ring does not collapse into
    // a point: 0.7 becomes 1, while 1.5 stays.
    if (int(r) <= 0)
        r = 1;
    c->addVertex(x, y, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // The fifth vertex repeats the first to end the last quarter. Centre (100, 100) with radius 20
    // gives (120, 100), (100, 120), (80, 100), (100, 80) and (120, 100).
    const double px[5] = {x + r, x, x - r, x, x + r};
    const double py[5] = {y, y + r, y, y - r, y};
    QList<Vertex*> q;
    for (int i = 0; i < 5; ++i)
        q.append(c->addVertex(px[i], py[i], Vertex::OutlinePoint, Vertex::ArcForm, Vertex::PlainJoin, nullptr));
    c->updateVertices(false);
    // Centres are set after the refresh above, when following vertices can be asked for. A vertex
    // with no following outline vertex starts no arc and is skipped.
    for (Vertex* v : q)
        if (v && v->next(Vertex::OutlinePoint))
            v->setCenter(x, y, true, nullptr, true);
    c->updateVertices(true);
    c->closed = true;
}

// Depth and pass depth are in inches here, unlike the board units of makeDrillCarving. Without a
// bit or a usable path the carving keeps whatever pocket data it had.
void BoardEditor::makePocketRegion(Carving* c, Bit* bit, double depth, double passDepth)
{
    if (!c || !bit)
        return;
    SmPath* path = c->getSmPath();
    if (!path || path->curveCount() == 0)
        return;
    auto* data = new PocketRegionData(c);
    data->setBit(bit);
    data->setDepth(depth);
    // A pass depth of zero or less leaves the region's own default in force.
    if (passDepth > 0)
        data->setMaxPassDepth(passDepth);
    data->cleaningPass = true;
    data->regionPath(1, false, false);
    // The old region is freed only now that the new one is complete; the carving holds a single
    // region at a time.
    delete c->pocketData;
    c->pocketData = data;
}

// Puts all the holes into one Drill carving, so they share one cut with its bit, diameter and
// depth. The measures are in board units, and a depth of 0 stands for a through hole.
Carving* BoardEditor::makeDrillCarving(Board* b, int face, const QList<QPointF>& holes, Bit* bit, double diameter,
                                       double depth, double passDepth)
{
    auto* c = new Carving(b, face, Carving::Drill);
    setCarvingName(c, T::DrillTool);
    // drawVertex is cleared while the holes are made and then restored, so a figure being drawn in
    // the editor is not mixed up with them.
    Vertex* keep = drawVertex;
    drawVertex = nullptr;
    for (const QPointF& h : holes) {
        BoardPixel p;
        p.board = b;
        p.face = face;
        p.x = h.x();
        p.y = h.y();
        makeCarving(c, &p, nullptr, T::DrillTool, false);
    }
    drawVertex = keep;
    if (Cut* cut = c->currentCut) {
        cut->setDepth(depth);
        cut->setDiameter(diameter);
        cut->setCutBit(bit);
        cut->setCutMaxPassDepth(passDepth);
    }
    c->updateCarving(0);
    return c;
}

// The position and size are in board units while depth and pass depth are in inches. Returns the
// new group with the outline first and the relief holes second.
CarvingGroup* BoardEditor::buildMortise(Board* b, int face, double x, double y, double width, double height,
                                        Bit* bit, double depth, bool through, double passDepth, int relief)
{
    if (!b)
        return nullptr;
    const double u = EditorUnits::perInch(b);
    // Bit widths are in inches. Without a bit the relief holes assume an eighth of an inch, and no
    // pocket is made because makePocketRegion needs a bit.
    const double bitWidth = bit ? bit->width() : 0.125;
    const double r = bitWidth / 2 * u;
    const double x0 = x - width / 2, x1 = x + width / 2, y0 = y - height / 2, y1 = y + height / 2;

    auto* outline = new Carving(b, face, Carving::VectorOutline);
    setCarvingName(outline, T::MortiseTool);
    const double cx[4] = {x0, x0, x1, x1}, cy[4] = {y0, y1, y1, y0};
    for (int i = 0; i < 4; ++i)
        outline->addVertex(cx[i], cy[i], Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    closeOutline(outline);
    b->renderInBackground(true);
    makePocketRegion(outline, bit, depth, passDepth);

    // The relief holes: each corner moved inward, diagonally for a dogbone,
    // along the vertical edge for a horizontal T-bone, along the horizontal
    // edge for a vertical one.
    double dx = r / std::sqrt(2.0), dy = dx;
    // Whatever the relief, the hole's centre ends up exactly one radius from the corner, so its
    // rim passes through the corner. With r = 10 a dogbone moves about 7.07 both ways, and a
    // T-bone moves 10 along one edge.
    if (relief == MortiseValues::HorizontalTBone)
        dx = 0, dy = r;
    else if (relief == MortiseValues::VerticalTBone)
        dx = r, dy = 0;
    // The signs point each offset into the rectangle. The first hole belongs to the corner (x0,
    // y0), and editMortise reads the relief style back from it.
    const QList<QPointF> holes{{x0 + dx, y0 + dy}, {x1 - dx, y0 + dy}, {x1 - dx, y1 - dy}, {x0 + dx, y1 - dy}};
    // Inches become board units here. A through mortise stores depth 0 in the drill, which is how
    // editMortise recognises it again; the pocket keeps the depth it was given.
    Carving* drill = makeDrillCarving(b, face, holes, bit, bitWidth * u, through ? 0.0 : depth * u, passDepth * u);

    CarvingGroup* g = makeHoleGroup(b, face, outline->parent, QStringLiteral("Mortise"), CarvingGroup::Mortise,
                                QStringLiteral(":/Mortise Tool"));
    // The outline goes in first because firstCarvingChild picks it for selection after an edit.
    appendTo(g, outline);
    appendTo(g, drill);
    return g;
}

// All measures are in board units, unlike buildMortise. The wide bore is a pocket and the narrow
// hole a drill carving on the same centre.
CarvingGroup* BoardEditor::buildCounterbore(Board* b, int face, double x, double y, Bit* holeBit,
                                            double holeDiameter, double holeDepth, bool through,
                                            double holePassDepth, Bit* boreBit, double boreDiameter,
                                            double boreDepth, double borePassDepth)
{
    if (!b)
        return nullptr;
    const double u = EditorUnits::perInch(b);
    auto* bore = new Carving(b, face, Carving::VectorOutline);
    setCarvingName(bore, T::DrillTool);
    addCircleVertices(bore, x, y, boreDiameter / 2);
    closeOutline(bore);
    b->renderInBackground(true);
    // The pocket region expects inches, so the bore's depths are converted back.
    makePocketRegion(bore, boreBit, boreDepth / u, borePassDepth / u);

    Carving* hole = makeDrillCarving(b, face, {{x, y}}, holeBit, holeDiameter, through ? 0.0 : holeDepth,
                                     holePassDepth);
    CarvingGroup* g = makeHoleGroup(b, face, bore->parent, QStringLiteral("Counterbore"), CarvingGroup::Counterbore,
                                QStringLiteral(":/Drill Tool"));
    appendTo(g, bore);
    appendTo(g, hole);
    return g;
}

// Measures are in board units, and sinkAngle is the full angle of the cone in degrees. A V or
// engraving bit cuts the cone in one region; any other bit, or none, leads to stepped rings cut
// with the hole's bit.
CarvingGroup* BoardEditor::buildCountersink(Board* b, int face, double x, double y, Bit* holeBit,
                                            double holeDiameter, double holeDepth, bool through, double passDepth,
                                            double sinkDiameter, Bit* sinkBit, double sinkAngle)
{
    if (!b)
        return nullptr;
    const double u = EditorUnits::perInch(b);
    CarvingGroup* g = makeHoleGroup(b, face, nullptr, QStringLiteral("Countersink"), CarvingGroup::Countersink,
                                QStringLiteral(":/Drill Tool"));
    const double R = sinkDiameter / 2;
    if (coneBit(sinkBit)) {
        auto* cone = new Carving(b, face, Carving::VectorOutline);
        setCarvingName(cone, T::DrillTool);
        addCircleVertices(cone, x, y, R);
        closeOutline(cone);
        b->renderInBackground(true);
        auto* vg = new CarvingVectorGroup(b, face, nullptr);
        // Without region data (none registered) the cone still goes in.
        if (!vg->init({cone}))
            cone->moveTo(vg, nullptr);
        // Fails both for missing data and for data of another kind; the cone is then grouped
        // without a bit or region of its own.
        if (auto* data = dynamic_cast<VectorGroupData*>(vg->vectorGroupData)) {
            data->setBit(sinkBit);
            // The region is picked by the circle's centre, rounded to whole units, which lies
            // inside the outline.
            data->centerlineRegion(int(std::lround(x)), int(std::lround(y)), VectorGroupData::All);
            data->toolMode = VectorGroupData::All;
        }
        vg->setName(QStringLiteral("Cone"));
        appendTo(g, vg);
    } else {
        // Terraces cut with the hole's bit, each ring one step inside the last.
        const double t = std::tan(std::max(0.01, sinkAngle / 2 * M_PI / 180));
        const double bitWidth = holeBit ? holeBit->width() : 0.125;
        // The rings step inward by 40 percent of the bit width, so neighbouring passes overlap.
        // The minimum of one unit keeps the loop below from stalling on a very narrow bit.
        const double h = std::max(1.0, 0.4 * bitWidth * u);
        // Stops once the radius is no more than half a step. With R = 100, h = 30 and a 90 degree
        // cone the radii are 100, 70 and 40; the next, 10, is below 15.
        for (double f = R; f > h / 2; f -= h) {
            // The depth of the cone's wall at radius f. In the same example t is 1, so the depths
            // are 0, 30 and 60. The ring at depth 0 would cut nothing and is skipped.
            const double depth = (R - f) / t;
            if (depth <= 0)
                continue;
            auto* ring = new Carving(b, face, Carving::VectorOutline);
            setCarvingName(ring, T::DrillTool);
            addCircleVertices(ring, x, y, f);
            closeOutline(ring);
            if (Cut* cut = ring->currentCut) {
                cut->setBit(holeBit);
                cut->setDepth(depth);
                // Without a pass depth the cut keeps its default.
                if (passDepth > 0)
                    cut->setRoutMaxPassDepth(passDepth);
            }
            appendTo(g, ring);
        }
    }
    Carving* hole = makeDrillCarving(b, face, {{x, y}}, holeBit, holeDiameter, through ? 0.0 : holeDepth, passDepth);
    appendTo(g, hole);
    b->renderInBackground(true);
    return g;
}

// Reads the mortise's values back from its carvings, lets the user change them, then removes the
// group and builds a new one around the same centre. g is gone once the edit has been accepted.
void BoardEditor::editMortise(CarvingGroup* g)
{
    if (!g || g->children.isEmpty())
        return;
    auto* b = static_cast<Board*>(g->board());
    Carving* drill = nullptr;
    Carving* outline = nullptr;
    for (CarvingNode* n : std::as_const(g->children)) {
        if (n->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(n);
        // The parts are told apart by carving type, not by position, so their order in the group
        // does not matter here.
        if (c->carvingType() == Carving::Drill)
            drill = c;
        else
            outline = c;
    }
    // The outline is required because size and centre come from it; a mortise without its drill
    // carving can still be edited.
    if (!outline || !b)
        return;
    const double u = EditorUnits::perInch(b);
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const Vertex* v : outline->vertices()) {
        if (!any || v->x() < x0)
            x0 = v->x();
        if (!any || v->x() > x1)
            x1 = v->x();
        if (!any || v->y() < y0)
            y0 = v->y();
        if (!any || v->y() > y1)
            y1 = v->y();
        any = true;
    }
    MortiseValues values;
    // Starting values in inches for an outline that carries no pocket region.
    values.depth = 0.25;
    values.passDepth = 0.06;
    values.bit = nullptr;
    if (auto* pocket = dynamic_cast<PocketRegionData*>(outline->pocketData)) {
        values.bit = pocket->bit;
        values.depth = pocket->depth;
        values.passDepth = pocket->maxPassDepth;
    }
    values.through = drill && drill->currentCut && double(drill->currentCut->depth) == 0;
    values.relief = MortiseValues::Dogbone;
    // The relief style is not stored. It is worked out from how far the first hole lies from its
    // nearest corner, and stays a dogbone when there is no hole to measure.
    if (Vertex* hole = drill ? drill->first(Vertex::OutlinePoint) : nullptr) {
        const double hx = hole->x(), hy = hole->y();
        const double cxs[4] = {x0, x1, x1, x0}, cys[4] = {y0, y0, y1, y1};
        int best = 0;
        double bestD = -1;
        for (int i = 0; i < 4; ++i) {
            const double d = std::hypot(hx - cxs[i], hy - cys[i]);
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
            }
        }
        // An offset under 0.02 inch counts as none. With a 0.125 inch bit a dogbone is off by
        // about 0.044 inch both ways, above the limit, while a T-bone is off by 0 one way and
        // 0.0625 the other.
        const double dx = std::fabs(hx - cxs[best]), dy = std::fabs(hy - cys[best]), w = 0.02 * u;
        if (dx < w && w < dy)
            values.relief = MortiseValues::HorizontalTBone;
        else if (dy < w && w < dx)
            values.relief = MortiseValues::VerticalTBone;
    }
    // The dialog works in inches here; the rebuild multiplies by u again.
    values.width = (x1 - x0) / u;
    values.height = (y1 - y0) / u;
    HoleDialogs* dialogs = HoleDialogs::instance();
    EditorHost* host = EditorHost::instance();
    // Cancelling leaves here, before the undo point and before anything is removed.
    if (!dialogs || !dialogs->editMortise(b, g->face(), host ? host->mainWindow() : nullptr, values))
        return;
    const int face = g->face();
    // A through mortise pockets to the full depth of the face, whatever depth the dialog holds.
    const double depth = values.through ? b->faceDepthUnits(face) / u : values.depth;
    // The undo point is taken before the old group goes, so a single step brings it back.
    if (Undo* undo = b->undoHistory())
        undo->checkPoint(QStringLiteral("Edit Mortise"));
    b->clearSelected();
    g->remove(true);
    // Built around the old centre, so a change of width or height is shared equally by opposite
    // sides.
    CarvingGroup* made = buildMortise(b, face, (x0 + x1) / 2, (y0 + y1) / 2, values.width * u, values.height * u,
                                      values.bit, depth, values.through, values.passDepth, values.relief);
    if (Carving* first = firstCarvingChild(made))
        first->setSelected(true, true);
    b->renderInBackground(true);
    update(true);
}

// Serves both counterbores and countersinks, and the dialog may turn one into the other or into a
// plain hole. As with mortises, the values are read from the parts and the group is then replaced.
void BoardEditor::editDrillGroup(CarvingGroup* g)
{
    if (!g || g->children.isEmpty())
        return;
    auto* b = static_cast<Board*>(g->board());
    if (!b)
        return;
    Carving* drill = nullptr;
    Carving* other = nullptr;
    CarvingVectorGroup* vg = nullptr;
    for (CarvingNode* n : std::as_const(g->children)) {
        // A cone sits in a nested vector group, which is not a plain carving, so it is looked for
        // before the type test.
        if (auto* v = dynamic_cast<CarvingVectorGroup*>(n)) {
            vg = v;
            continue;
        }
        if (n->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(n);
        if (c->carvingType() == Carving::Drill)
            drill = c;
        else
            other = c;
    }
    // Without a drill cut there is no bit, diameter or depth to offer, so nothing is edited.
    if (!drill || !drill->currentCut)
        return;
    // Two scales are in play: pocket regions use inches (u), while the dialog's values use the
    // current measure (upm). Drill cuts hold board units.
    const double u = EditorUnits::perInch(b), upm = EditorUnits::perMeasure(b);
    const int kind = g->operationKind;
    double hx = 0, hy = 0;
    // The hole's position becomes the centre of the new group. A drill without an outline vertex
    // falls back to its first vertex of any type.
    if (Vertex* v = drill->first(Vertex::OutlinePoint)) {
        hx = v->x();
        hy = v->y();
    } else if (!drill->vertices().isEmpty()) {
        hx = drill->vertices().first()->x();
        hy = drill->vertices().first()->y();
    }
    const Cut* cut = drill->currentCut;

    Carving* rim = other;
    Bit* sinkBit = nullptr;
    // A cone made with a V bit: its circle is the vector group's first child, and the sink bit
    // comes from the region data.
    if (kind == CarvingGroup::Countersink && vg) {
        CarvingNode* first = vg->children.isEmpty() ? nullptr : vg->children.first();
        if (first && first->type == CarvingNode::CarvingNodeType)
            rim = static_cast<Carving*>(first);
        if (auto* data = vg->vectorGroupData)
            sinkBit = data->boundaryBit;
    } else if (kind == CarvingGroup::Countersink) {
        // A stepped countersink has several rings, so the widest one is taken as its rim, wherever
        // it stands in the group.
        rim = nullptr;
        double widest = -1;
        for (CarvingNode* n : std::as_const(g->children)) {
            if (n->type != CarvingNode::CarvingNodeType)
                continue;
            auto* c = static_cast<Carving*>(n);
            if (c->carvingType() == Carving::Drill)
                continue;
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            if (w > widest) {
                widest = w;
                rim = c;
            }
        }
    }
    const double size = rim ? outlineWidth(rim) : 0;

    DrillValues values;
    // Any group that is not a counterbore opens as a countersink.
    values.drillType = kind == CarvingGroup::Counterbore ? DrillValues::Counterbore : DrillValues::Countersink;
    values.bit = cut->cutBit;
    values.diameter = double(cut->diameter) / upm;
    // Zero is the stored mark of a through hole, so the depth below is then 0 as well.
    values.through = double(cut->depth) == 0;
    values.depth = double(cut->depth) / upm;
    values.passDepth = double(cut->cutMaxPassDepth) / upm;
    if (kind == CarvingGroup::Counterbore && rim) {
        values.boreDiameter = size / upm;
        if (auto* pocket = dynamic_cast<PocketRegionData*>(rim->pocketData)) {
            values.boreBit = pocket->bit;
            // Inches to board units to the current measure. Half an inch with a millimetre measure
            // becomes 0.5 * 25.4 = 12.7.
            values.boreDepth = pocket->depth * u / upm;
        }
    } else if (kind != CarvingGroup::Counterbore) {
        values.sinkDiameter = size / upm;
        values.sinkBit = sinkBit;
    }
    HoleDialogs* dialogs = HoleDialogs::instance();
    EditorHost* host = EditorHost::instance();
    QWidget* parent = host ? host->mainWindow() : nullptr;
    const int face = g->face();
    if (!dialogs || !dialogs->editDrill(b, face, parent, values))
        return;
    // Tested before the undo point and the removal, so a refused choice leaves the existing group
    // untouched.
    if (values.drillType == DrillValues::Countersink && !values.coneCuttable()) {
        dialogs->warning(parent, QStringLiteral("Countersink"),
                         QStringLiteral("Choose a V bit as the Sink Bit, or select an end mill as the Bit -- a "
                                        "drill bit can't cut the cone."));
        return;
    }
    if (Undo* undo = b->undoHistory())
        undo->checkPoint(QStringLiteral("Edit Drill"));
    b->clearSelected();
    // The position and face were copied earlier because g, drill and cut must not be used from
    // here on.
    g->remove(true);
    const double depth = values.through ? 0.0 : values.depth * upm;
    CarvingGroup* made = nullptr;
    switch (values.drillType) {
    case DrillValues::Counterbore:
        // The dialog has one pass depth, which serves both the hole and the bore.
        made = buildCounterbore(b, face, hx, hy, values.bit, values.diameter * upm, depth, values.through,
                                values.passDepth * upm, values.boreBit, values.boreDiameter * upm,
                                values.boreDepth * upm, values.passDepth * upm);
        break;
    case DrillValues::Standard: {
        // A plain hole needs no group, so the drill carving is selected directly and the function
        // returns before the group selection below.
        Carving* c =
            makeDrillCarving(b, face, {{hx, hy}}, values.bit, values.diameter * upm, depth, values.passDepth * upm);
        c->setSelected(true, true);
        b->renderInBackground(true);
        update(true);
        return;
    }
    default:
        made = buildCountersink(b, face, hx, hy, values.bit, values.diameter * upm, depth, values.through,
                                values.passDepth * upm, values.sinkDiameter * upm, values.sinkBit, values.sinkAngle);
        break;
    }
    // Selects the first child that is a plain carving. In a cone countersink the vector group
    // comes first and is passed over, so the drill is selected.
    if (made)
        for (CarvingNode* n : std::as_const(made->children))
            if (n->type == CarvingNode::CarvingNodeType) {
                n->setSelected(true, true);
                break;
            }
    b->renderInBackground(true);
    update(true);
}

// Fits an ellipse to the path's extent and checks that the points lie near it. Ovals pass as well
// as circles; open paths and paths of fewer than seven steps do not.
bool BoardEditor::isRoundOutline(const Path& path)
{
    if (path.isEmpty() || path.stepCount() < 7 || !path.isClosed())
        return false;
    const std::vector<Path::GridPoint> points = path.gridPoints();
    if (points.empty())
        return false;
    const double s = path.scale() > 0 ? path.scale() : 1;
    double lx = points.front().x, hx = lx, ly = points.front().y, hy = ly;
    for (const Path::GridPoint& p : points) {
        lx = std::min(lx, double(p.x));
        hx = std::max(hx, double(p.x));
        ly = std::min(ly, double(p.y));
        hy = std::max(hy, double(p.y));
    }
    const double a = (hx - lx) / 2 / s, b = (hy - ly) / 2 / s;
    // A flat extent has no ellipse, and the divisions below need both half axes above zero.
    if (a <= 0 || b <= 0)
        return false;
    const double xm = (lx + hx) / 2 / s, ym = (ly + hy) / 2 / s;
    for (const Path::GridPoint& p : points) {
        // Scaled by the half axes, a point on the ellipse gives ex * ex + ey * ey = 1. The corner
        // of a rectangle gives 1 + 1 = 2 and is refused.
        const double ex = (p.x / s - xm) / a, ey = (p.y / s - ym) / b;
        // The 0.12 is on the squared radius, so it allows about 6 percent either way in the radius
        // itself.
        if (std::fabs(ex * ex + ey * ey - 1) > 0.12)
            return false;
    }
    return true;
}

// Returns false only when there is no board or no selected circle, so the caller can tell that
// nothing applied. A cancelled dialog still returns true.
bool BoardEditor::replaceSelectedCirclesWithHoles()
{
    Board* b = board();
    if (!b)
        return false;
    // The circles are gathered per face first and changed later, so the tree is not altered while
    // the iterator walks it.
    struct Found {
        QList<Carving*> carvings;
        QList<QPointF> centres;
    };
    Found faces[6];
    int firstFace = -1;
    for (int face = 0; face < 6; ++face) {
        CarvingNodeIterator it(b->rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            auto* c = static_cast<Carving*>(n);
            // The members of holes, mortises and the like stay as they are.
            if (!selectedInTree(c) || inWholeGroup(c))
                continue;
            const int type = c->carvingType();
            if (type != Carving::VectorOutline && type != Carving::OvalOutline && type != Carving::PathCarving)
                continue;
            // An open outline encloses no area and cannot become a hole.
            if (!c->closed && !c->autoClose)
                continue;
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            if (w <= 0.01 || h <= 0.01)
                continue;
            // Figures drawn from one centre are taken as they are; gears,
            // rounded rectangles and every other outline must be round.
            bool round = type == Carving::OvalOutline;
            // A single construction vertex is the pattern addCircleVertices leaves behind.
            // Outlines with none or several go on to the shape test.
            if (!round && type == Carving::VectorOutline && !c->gearOutline) {
                int centres = 0;
                for (const Vertex* v : c->vertices())
                    if (v->vertexType == Vertex::ConstructionPoint)
                        ++centres;
                round = centres == 1;
            }
            if (!round) {
                const Path* outline = c->closedPath(0);
                round = outline && isRoundOutline(*outline);
            }
            if (!round)
                continue;
            faces[face].carvings.append(c);
            // The hole goes to the middle of the figure's extent. Its diameter comes from the
            // dialog, not from the circle's size.
            faces[face].centres.append({x + w / 2, y + h / 2});
            if (firstFace < 0)
                firstFace = face;
        }
    }
    if (firstFace < 0)
        return false;
    // A copy is edited, so cancelling leaves the remembered values alone. The type is forced to
    // Standard because each circle becomes a plain hole.
    DrillValues values = lastDrillValues();
    values.drillType = DrillValues::Standard;
    EditorHost* host = EditorHost::instance();
    // With no dialogs registered the remembered values are used as they are.
    if (HoleDialogs* dialogs = HoleDialogs::instance()) {
        if (!dialogs->editDrill(b, firstFace, host ? host->mainWindow() : nullptr, values))
            return true;
        lastDrillValues() = values;
    }
    if (Undo* undo = b->undoHistory())
        undo->checkPoint(QStringLiteral("Replace Circles with Holes"));
    b->clearSelected();
    const double upm = EditorUnits::perMeasure(b);
    const double depth = values.through ? 0.0 : values.depth * upm;
    for (int face = 0; face < 6; ++face) {
        if (faces[face].carvings.isEmpty())
            continue;
        // One drill carving per face takes all its centres, so the new holes of a face share one
        // cut.
        makeDrillCarving(b, face, faces[face].centres, values.bit, values.diameter * upm, depth,
                         values.passDepth * upm);
    }
    // The circles go last, after their centres have been used and inside the same undo point as
    // the new holes.
    for (const Found& f : faces)
        for (Carving* c : f.carvings)
            c->remove(true);
    b->renderInBackground(true);
    update(true);
    return true;
}

// The board view's context menu, rebuilt for what lies under the pointer at
// each right click, the short selection menu of the context toolbar, and the
// presses that run the dimension, attachment and structure commands.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/CenterPt.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using EditorUtil::carvingOf;

// Null counts as not curved, so a missing neighbour from findPeers can be passed in directly.
bool curved(const Vertex* v)
{
    return v && (v->form == Vertex::ArcForm || v->form == Vertex::BezierForm);
}

} // namespace

// Works from pressPixel and clickCarving, which contextPress settles beforehand, and leaves the
// operands of the chosen command in member fields. It does not show the menu: the caller does, if
// any entry was added.
void BoardEditor::setContextMenu()
{
    if (!contextMenu)
        return;
    EditorHost* host = EditorHost::instance();
    // With the route tool in the main window, the outline section shrinks to inserting a vertex.
    const bool editProfile = inMainWindow() && host && host->currentTool() == Tool::RouteTool;
    contextMenu->clear();
    // The slots read these fields when an entry fires, so targets of an earlier menu are dropped
    // before new ones are set.
    targetVertex = nullptr;
    menuSegmentVertex = nullptr;
    menuCarving = nullptr;
    menuAttachIndex = -1;
    menuAttachKind = 0;
    menuAttachData = nullptr;
    actionFace = pressPixel.face;
    // Face and board are emptied together off the board, and boardPaste relies on that pair.
    actionBoard = pressPixel.face < 0 ? nullptr : pressPixel.board;

    // The slots take no arguments, so whatever an entry acts on must be stored in a member before
    // the menu opens.
    const auto addEntry = [this](const QString& text, const QString& icon, void (BoardEditor::*slot)()) {
        QAction* a = icon.isEmpty() ? contextMenu->addAction(text) : contextMenu->addAction(QIcon(icon), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    // First section: the picked label or handle.
    const PickObject* picked = pressedPick();
    const int kind = picked ? picked->type : 0;
    void* data = picked ? picked->data : nullptr;
    // Set once a vertex or centre with a carving is found; it then keeps the outline section from
    // adding a second set of entries for the same spot.
    bool handlePicked = false;
    switch (kind) {
    case BoardPick::PickAttachLabel:
    case BoardPick::PickCarvingAttach1:
    case BoardPick::PickCarvingAttach2:
        menuAttachIndex = pressPixel.pickIndex;
        menuAttachKind = kind;
        menuAttachData = data;
        addEntry(tr("Edit Attachment..."), QString(), &BoardEditor::edAttach0);
        // Only an existing attachment's label can offer removal. The two carving marks lead to the
        // edit entry alone.
        if (kind == BoardPick::PickAttachLabel)
            addEntry(tr("Remove Attachment"), QString(), &BoardEditor::edAttach1);
        contextMenu->addSeparator();
        break;
    case BoardPick::PickRadiusLabel: {
        auto* v = static_cast<Vertex*>(data);
        // A label without a vertex adds no entries, and the sections below still run.
        if (!v)
            break;
        dimFrom = v;
        addEntry(tr("Edit Radius..."), QString(), &BoardEditor::editRadius0);
        if (v->radiusFixed())
            addEntry(tr("Remove Radius Constraint"), QString(), &BoardEditor::editRadius1);
        contextMenu->addSeparator();
        break;
    }
    case BoardPick::PickLengthLabel: {
        auto* v = static_cast<Vertex*>(data);
        if (!v)
            break;
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        // The length belongs to the segment from v to the vertex after it, so the constraint is
        // looked up between those two.
        v->findPeers(&prev, &next);
        dimFrom = v;
        dimTo = next;
        addEntry(tr("Edit Length..."), QString(), &BoardEditor::editLength0);
        if (lengthConstraint(dimFrom, dimTo))
            addEntry(tr("Remove Length Constraint"), QString(), &BoardEditor::editLength1);
        contextMenu->addSeparator();
        break;
    }
    case BoardPick::PickAngleLabel: {
        auto* v = static_cast<Vertex*>(data);
        if (!v)
            break;
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        v->findPeers(&prev, &next);
        // The labelled vertex is the corner and its neighbours are the ends of the two arms.
        // Without both neighbours no constraint is looked up, and only the edit entry appears.
        dimCorner = v;
        dimFrom = prev;
        dimTo = next;
        addEntry(tr("Edit Angle..."), QString(), &BoardEditor::editAngle0);
        if (prev && next && cornerAngleConstraint(v, prev, next))
            addEntry(tr("Remove Angle Constraint"), QString(), &BoardEditor::editAngle1);
        contextMenu->addSeparator();
        break;
    }
    case BoardPick::PickVertex:
    case BoardPick::PickCenter: {
        auto* v = static_cast<Vertex*>(data);
        Carving* c = carvingOf(v);
        // Leaving here keeps handlePicked false, so the outline section still gets its turn.
        if (!c)
            break;
        handlePicked = true;
        targetVertex = v;
        if (kind == BoardPick::PickCenter) {
            // A centre offers nothing but Attach; the entries that change vertices are kept to the
            // other branch.
            if (v->centerPt) {
                addEntry(tr("Attach"), QString(), &BoardEditor::attach1);
                contextMenu->addSeparator();
            }
        } else {
            // Counts entries so that the separator is added only when there is something above it.
            int entries = 0;
            if (v->isConstrainable()) {
                addEntry(tr("Attach"), QString(), &BoardEditor::attach0);
                ++entries;
            }
            auto* b = static_cast<Board*>(c->board());
            // The envelope of an envelope board must stay in one piece: Break is withheld, and a
            // vertex may go only if vertexRequired does not claim it.
            const bool envelopeHeld = b && b->envelopeBoard && c->envelope;
            if (c->carvingType() == Carving::VectorOutline) {
                if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::DistancePoint) {
                    if (!envelopeHeld) {
                        addEntry(tr("Break Figure"), QStringLiteral(":/Break Tool"), &BoardEditor::breakVertex);
                        ++entries;
                    }
                    if (!envelopeHeld || !vertexRequired(v)) {
                        addEntry(tr("Remove Vertex"), QStringLiteral(":/Remove Vertex"), &BoardEditor::delVertex);
                        ++entries;
                    }
                } else if (v->vertexType == Vertex::MidPoint) {
                    // A midpoint marks a place on a segment and not a corner, so it can be split
                    // but not removed.
                    addEntry(tr("Insert Vertex"), QStringLiteral(":/Add Vertex"), &BoardEditor::splitVertex);
                    ++entries;
                }
                Vertex* prev = nullptr;
                Vertex* next = nullptr;
                v->findPeers(&prev, &next);
                // A segment's form is kept on its start vertex, so v describes the segment after
                // the joint and prev the one before it. Two straight segments leave no choice of
                // join, hence at least one has to be an arc or a Bezier.
                if (intersectMenu && v->canIntersect() && (curved(v) || curved(prev))) {
                    // The submenu is reused from click to click, so ticks and visibility are reset
                    // for this vertex. Each action carries its join value in its data.
                    for (QAction* a : intersectMenu->actions()) {
                        const auto join = Vertex::Intersect(a->data().toInt());
                        a->setChecked(join == v->join);
                        a->setVisible(v->canIntersect(join));
                    }
                    QAction* sub = contextMenu->addMenu(intersectMenu);
                    sub->setText(tr("Intersect"));
                    sub->setEnabled(true);
                }
            } else if (v->vertexType == Vertex::DistancePoint) {
                // On carvings other than vector outlines, a distance point is the only vertex that
                // can be taken away.
                addEntry(tr("Remove"), QString(), &BoardEditor::delVertex);
                contextMenu->addSeparator();
            }
            if (entries > 0)
                contextMenu->addSeparator();
        }
        // Both fields are set so that the third section speaks for the vertex's carving, whatever
        // the press had found before.
        clickCarving = c;
        menuCarving = c;
        break;
    }
    default: break;
    }

    // Second section: the structure of the outline under the pointer.
    if (!handlePicked && pressPixel.face >= 0 && pressPixel.board) {
        const int tolerance = int(carvingTolerance());
        Carving* c = pressPixel.board->pathAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y), tolerance,
                                              !pickAnyPath);
        // Structure entries need a selected outline. For an unselected one menuCarving stays null,
        // and the third section falls back on clickCarving.
        if (c && c->selected) {
            menuCarving = c;
            const int type = c->carvingType();
            if (editProfile) {
                if ((type == Carving::VectorOutline || type == Carving::OvalOutline || type == Carving::Union) &&
                    !c->region) {
                    addEntry(tr("Insert Vertex"), QStringLiteral(":/Add Vertex"), &BoardEditor::splitCarving);
                    contextMenu->addSeparator();
                }
            } else if (type == Carving::VectorOutline) {
                bool separate = false;
                // An outline that carries a tab profile is not offered a new vertex.
                if (c->tabProfile() == 0 || c->tabProfile() == Carving::TabNone) {
                    addEntry(tr("Insert Vertex"), QStringLiteral(":/Add Vertex"), &BoardEditor::splitCarving);
                    separate = true;
                }
                auto* b = static_cast<Board*>(c->board());
                if (!(b && b->envelopeBoard && c->envelope)) {
                    addEntry(tr("Break Figure"), QStringLiteral(":/Break Tool"),
                             qOverload<>(&BoardEditor::breakCarving));
                    separate = true;
                }
                int along = 0;
                Dim off = 0;
                Vertex* start = nullptr;
                // Finds the segment nearest to the press and names it by its start vertex, which
                // the form, orientation and arc commands later read from menuSegmentVertex. On
                // failure start is nulled, because the tests below depend on it.
                if (c->closest(Dim(pressPixel.x), Dim(pressPixel.y), &along, &off, nullptr, &start))
                    menuSegmentVertex = start;
                else
                    start = nullptr;
                Vertex* prev = nullptr;
                Vertex* next = nullptr;
                if (start)
                    start->findPeers(&prev, &next);
                // Without a following vertex there is no segment to reverse or turn. Arcs get the
                // reversal, straight lines the orientation, and Bezier segments neither.
                if (start && next) {
                    if (start->form == Vertex::ArcForm) {
                        addEntry(tr("Reverse Arc"), QStringLiteral(":/Reverse Arc"), &BoardEditor::toggleArcDir);
                        separate = true;
                    } else if (start->form == Vertex::LineForm && orientMenu) {
                        initOrientMenu(start);
                        QAction* sub = contextMenu->addMenu(orientMenu);
                        sub->setText(tr("Orientation"));
                        sub->setEnabled(true);
                    }
                }
                if (start && start->canForm() && formMenu) {
                    // The form menu is reused as well; the tick is moved to the form this segment
                    // has now.
                    for (QAction* a : formMenu->actions())
                        a->setChecked(a->data().toInt() == start->form);
                    QAction* sub = contextMenu->addMenu(formMenu);
                    sub->setText(tr("Form"));
                    sub->setEnabled(true);
                }
                if (separate)
                    contextMenu->addSeparator();
            }
        }
    }

    // Third section: the carving.
    if (!menuCarving && clickCarving)
        menuCarving = clickCarving;
    // This branch ends in a return, so the face entries below appear only when no carving was
    // found.
    if (menuCarving) {
        // Select and Deselect act on the carving the menu speaks for.
        clickCarving = menuCarving;
        // The target moves from the pressed face to the carving's own board and face, so the
        // commands reach it even if the press was mapped elsewhere.
        actionBoard = static_cast<Board*>(menuCarving->board());
        actionFace = menuCarving->face();
        // The model-import preview board offers none of the window's commands.
        if (host)
            host->addEnabledActions(contextMenu, actionBoard && actionBoard->co2Car);
        if (menuCarving->selected)
            addEntry(tr("Deselect"), QStringLiteral(":/Deselect"), &BoardEditor::toggleSelect);
        else
            addEntry(tr("Select"), QStringLiteral(":/Select All"), &BoardEditor::toggleSelect);
        return;
    }

    // Otherwise the face.
    if (actionFace < 0 || !actionBoard)
        return;
    // One selected carving on the face is enough to turn the entry into Deselect All. Both
    // wordings run the same slot.
    if (EditorUtil::selectedCarvings(actionBoard, actionFace).isEmpty())
        addEntry(tr("Select All"), QStringLiteral(":/Select All"), &BoardEditor::toggleSelectAll);
    else
        addEntry(tr("Deselect All"), QStringLiteral(":/Deselect"), &BoardEditor::toggleSelectAll);
    // The window's own action is added instead of a new one, and is left out while it is disabled.
    if (host)
        if (QAction* paste = host->pasteAction(); paste && paste->isEnabled())
            contextMenu->addAction(paste);
    if (board()) {
        // The call with true serves only to get the number for the label; the removal itself is
        // left to the entry's slot. With a count of 0 there is no entry.
        const int count = removeUserConstraints(board(), true);
        if (count >= 1) {
            contextMenu->addSeparator();
            addEntry(tr("Remove All Constraints (%1)").arg(count), QString(), &BoardEditor::removeUserConstraints0);
        }
    }
}

// Starts from the selection and not from a press, so it sets the action target itself. An editor
// marked surrogate shows no menu.
void BoardEditor::popupSelectionMenu(const QPoint& screenPos)
{
    if (surrogate || !contextMenu)
        return;
    Board* b = selBoard ? selBoard : board();
    // An index outside 0 to 5 is replaced by face 0: both -1 and 6 become 0.
    const int face = selFaceIndex < 0 || selFaceIndex > 5 ? 0 : selFaceIndex;
    if (!b || EditorUtil::selectedCarvings(b, face).isEmpty())
        return;
    actionBoard = b;
    actionFace = face;
    // No carving or vertex was pressed here, so the targets of the last right click are dropped.
    menuCarving = nullptr;
    targetVertex = nullptr;
    contextMenu->clear();
    if (EditorHost* host = EditorHost::instance())
        host->addEnabledActions(contextMenu, b->co2Car);
    contextMenu->addSeparator();
    QAction* a = contextMenu->addAction(QIcon(QStringLiteral(":/Deselect")), tr("Deselect All"));
    connect(a, &QAction::triggered, this, &BoardEditor::toggleSelectAll);
    // popup returns at once and the entry fires later, which is why the targets live in members
    // and not in locals.
    contextMenu->popup(screenPos);
}

// ---- Presses ----

ViewObject::InputMode BoardEditor::contextPress(QMouseEvent* event, const QPoint& at)
{
    // While a figure is being drawn, the right button steers the tool. This comes before any hit
    // test, so neither pressPixel nor the selection changes.
    if (currentTool() == Tool::SmartBezierTool && newFigure) {
        if (contextMenu) {
            contextMenu->clear();
            connect(contextMenu->addAction(tr("Toggle Intersect")), &QAction::triggered, this,
                    &BoardEditor::toggleIntersect);
            connect(contextMenu->addAction(tr("Undo Last Vertex")), &QAction::triggered, this,
                    &BoardEditor::undoLastVertex);
            connect(contextMenu->addAction(tr("End Tool")), &QAction::triggered, this,
                    &BoardEditor::endSmartBezierTool);
            contextMenu->popup(mapToGlobal(at));
        }
        return finishPress(event, ModeNone);
    }
    pressPixel = mapCoord(at.x(), at.y(), nullptr, -1);
    const HitAction action = actionAt(pressPixel);
    // The right button zooms out by half with this tool. Off the board nothing is zoomed, but the
    // press still counts as handled and opens no menu.
    if (currentTool() == Tool::MagnifyTool && inMainWindow()) {
        if (pressPixel.face >= 0 && this->host)
            this->host->zoom(0.5f, at, true);
        return ModeHandled;
    }
    // Selected carvings are asked first, so a right click keeps to the current selection even
    // where another carving lies at the same spot.
    clickCarving = findSelected(pressPixel, false);
    if (pressPixel.face < 0 && clickCarving) {
        // A selected carving can be hit although the press lies off every face. Mapping again with
        // its board and face gives the menu usable coordinates.
        pressPixel = mapCoord(at.x(), at.y(), static_cast<Board*>(clickCarving->board()), clickCarving->face());
    } else if (pressPixel.face >= 0 && !clickCarving && pressPixel.board) {
        // A path within tolerance wins over a carving that merely covers the point.
        clickCarving = pressPixel.board->pathAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y),
                                                int(carvingTolerance()), !pickAnyPath);
        if (!clickCarving)
            clickCarving = pressPixel.board->carvingAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y));
    }
    if (clickCarving && clickCarving->selected) {
        // A right click on a selected carving keeps the selection and at most changes which of its
        // cuts is chosen; the view is redrawn only if that happened.
        if (EditorUtil::selectNearestCut(clickCarving, pressPixel.x, pressPixel.y))
            update(false);
    } else if (clickCarving) {
        if (action == ActSelect) {
            // The carving under the pointer replaces the selection. Where the press does not mean
            // selecting, it is let go instead, and the menu speaks for the face.
            if (Board* b = static_cast<Board*>(clickCarving->board()))
                b->clearSelected();
            doSelection(clickCarving, false, &pressPixel);
            update(false);
        } else {
            clickCarving = nullptr;
        }
    }
    if (!surrogate && contextMenu) {
        // Must follow the selection changes above, since the entries depend on what is selected
        // now.
        setContextMenu();
        if (!contextMenu->isEmpty())
            contextMenu->popup(mapToGlobal(at));
    }
    return finishPress(event, ModeNone);
}

// Returns true for an action that belongs here, even when its target is missing and nothing
// changes; false leaves the press to the caller. The mode stays ModeNone unless the press starts
// attaching or toggling.
bool BoardEditor::editPress(HitAction action, QMouseEvent* event, const QPoint& at, InputMode* mode)
{
    const PickObject* picked = pressedPick();
    const int kind = picked ? picked->type : 0;
    void* data = picked ? picked->data : nullptr;
    const int tool = currentTool();
    *mode = ModeNone;
    switch (action) {
    case ActEditAttachment:
    case ActRemoveAttachment: {
        if (kind != BoardPick::PickAttachLabel)
            return true;
        // A void pointer cannot be cast dynamically, so it is turned back into a Constraint first;
        // other kinds of constraint then come out as null.
        auto* d = dynamic_cast<DistanceCons*>(static_cast<Constraint*>(data));
        if (!d)
            return true;
        // The carving is needed only to reach the board and its undo history. If the constraint
        // names none, the one that owns its second point serves.
        Carving* c = attachmentCarving(d);
        if (!c)
            c = pointCarving(d->b());
        auto* b = c ? static_cast<Board*>(c->board()) : nullptr;
        if (!b)
            return true;
        Undo* u = b->undoHistory();
        if (action == ActRemoveAttachment) {
            if (u)
                u->checkPoint(QStringLiteral("Remove Attachment"));
            d->remove(u);
        } else {
            if (u)
                u->checkPoint(QStringLiteral("Edit Attachment"));
            // When the edit reports false the board is not rendered again.
            if (!editAttachment(at, d))
                return true;
        }
        b->renderInBackground(true);
        update(false);
        return true;
    }
    case ActSetAttachment:
        // Fills the same fields as the context menu does, because edAttach takes its operand from
        // them.
        menuAttachKind = kind;
        menuAttachData = data;
        edAttach(0);
        return true;
    case ActEditLength:
    case ActEditAngle:
    case ActEditRadius: {
        auto* v = static_cast<Vertex*>(data);
        if (!v)
            return true;
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        // The operands match those of the context menu: a length runs from v to next, an angle has
        // v between prev and next, and a radius needs v alone.
        v->findPeers(&prev, &next);
        if (action == ActEditLength) {
            dimFrom = v;
            dimTo = next;
            editLength(0);
        } else if (action == ActEditAngle) {
            dimCorner = v;
            dimFrom = prev;
            dimTo = next;
            editAngle(0);
        } else {
            dimFrom = v;
            editRadius(0);
        }
        return true;
    }
    case ActVertexTool: {
        // Stored before the calls below, none of which is passed the vertex.
        targetVertex = static_cast<Vertex*>(data);
        if (!targetVertex)
            return true;
        if (tool == Tool::TangentTool) {
            // A tangent join goes back to plain; whatever else the join was, it becomes tangent.
            setIntersect(targetVertex->join == Vertex::TangentJoin ? Vertex::PlainJoin : Vertex::TangentJoin);
        } else if (tool == Tool::RemoveVertexTool) {
            delVertex();
        } else if (tool == Tool::AttachTool) {
            // Attaching goes on after the press and so leaves a mode behind, while the other two
            // tools are finished here.
            attach(0);
            *mode = ModeAttachPressed;
        }
        return true;
    }
    case ActRoundCorner: {
        auto* v = static_cast<Vertex*>(data);
        Carving* c = carvingOf(v);
        auto* b = c ? static_cast<Board*>(c->board()) : nullptr;
        if (!b)
            return true;
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        v->findPeers(&prev, &next);
        // A rounded corner keeps its style on the first of its two vertices. Pressing the second
        // one, with style 0 after a neighbour of style 1, therefore means that neighbour, and the
        // corner is unrounded instead of v being rounded again.
        Vertex* corner = v->cornerStyle == 0 && prev && prev->cornerStyle != 0 ? prev : v;
        if (Undo* u = b->undoHistory())
            u->checkPoint(QStringLiteral("Round Corner"));
        const Qt::KeyboardModifiers keys = event->modifiers();
        if (keys & Qt::ControlModifier) {
            // Control applies to the whole outline. A plain corner is passed on as the model, a
            // rounded one as null.
            roundAllCorners(c, corner->cornerStyle == 0 ? corner : nullptr);
        } else if (corner->cornerStyle == 0) {
            // initRoundCorner has to succeed first, as it supplies cornerMax. With a maximum of
            // 500 the new radius is 200, in style 1.
            if (initRoundCorner(corner))
                c->roundCorner(corner, 0.4 * cornerMax, 1);
        } else if (keys & Qt::AltModifier) {
            if (initRoundCorner(corner)) {
                // Recovers the present radius from the distance between the corner's vertex and
                // cornerOrigin: 100 units at 45 degrees give a radius of 100. It is read before
                // unroundCorner, which changes the outline.
                const double r = std::tan(cornerAngle) * std::hypot(corner->x() - cornerOrigin.x(),
                                                                    corner->y() - cornerOrigin.y());
                // Steps through 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1. It cannot yield 0,
                // which stands for a plain corner.
                const Vertex::CornerStyle style = corner->cornerStyle % 3 + 1;
                // The new style is applied only after the old rounding has come off.
                if (c->unroundCorner(corner))
                    c->roundCorner(corner, r, style);
            }
        } else {
            // Without a modifier, a press on a rounded corner makes it plain again.
            c->unroundCorner(corner);
        }
        b->renderInBackground(true);
        update(false);
        return true;
    }
    case ActPathTool: {
        // Only these tools work on a segment here; for others the press goes back to the caller.
        static const int ours[] = {Tool::AddVertexTool,    Tool::BreakTool,      Tool::ChangeToLineTool,
                                   Tool::ChangeToArcTool,  Tool::ChangeToSplineTool, Tool::HorizontalTool,
                                   Tool::VerticalTool,     Tool::MakeEqualTool};
        if (std::find(std::begin(ours), std::end(ours), tool) == std::end(ours))
            return false;
        // Shift turns the press into a toggle, decided before any path is looked up, so no segment
        // is changed.
        if (event->modifiers() & Qt::ShiftModifier) {
            *mode = ModeTogglePressed;
            return true;
        }
        Board* b = pressPixel.board;
        if (!b || pressPixel.face < 0)
            return true;
        Carving* c = b->pathAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y), int(carvingTolerance()),
                               tool != Tool::MakeEqualTool);
        int along = 0;
        Dim off = 0;
        Vertex* before = nullptr;
        // The press needs a segment with both ends: before is its start, and after, from
        // findPeers, its end.
        if (!c || !c->closest(Dim(pressPixel.x), Dim(pressPixel.y), &along, &off, nullptr, &before) || !before)
            return true;
        Vertex* prev = nullptr;
        Vertex* after = nullptr;
        before->findPeers(&prev, &after);
        if (!after)
            return true;
        // Set before the switch because setForm and orientSelected are given no vertex.
        menuSegmentVertex = before;
        switch (tool) {
        case Tool::AddVertexTool: splitCarving(c, false); break;
        case Tool::BreakTool: breakCarving(c); break;
        case Tool::ChangeToLineTool: setForm(Vertex::LineForm); break;
        case Tool::ChangeToArcTool: setForm(Vertex::ArcForm); break;
        case Tool::ChangeToSplineTool: setForm(Vertex::BezierForm); break;
        // orientSelected takes 1 for horizontal and 2 for vertical.
        case Tool::HorizontalTool: orientSelected(1); break;
        case Tool::VerticalTool: orientSelected(2); break;
        case Tool::MakeEqualTool: applyEqual(c, before, after); break;
        default: break;
        }
        return true;
    }
    default: return false;
    }
}

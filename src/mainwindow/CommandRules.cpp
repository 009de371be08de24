// The command registry's state rules: the commands several parts of the
// window used to set, the offers by the kind of board, the view options'
// marks, the tool marks and the rules of the actions the window adopts (the
// registry's tables and lookups are in CommandRegistry.cpp; the selection's
// commands give their rules from the carving properties).
#include "mainwindow/CommandRegistry.h"

#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mainwindow/providers/TilingPanelProvider.h"

#include "board/Board.h"
#include "core/Undo.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"
#include "views/Shader.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>

// Each action that more than one part of the window used to set has its one
// rule here, with every occasion any of them acted on.
void CommandRegistry::installRules()
{
    // A board's changes are saved from its own page, never from an editor's.
    addRule({"Save Board"}, Start | Kinds | Record | History | Stored, [](const Context& c) {
        Undo* history = c.board ? c.board->undoHistory() : nullptr;
        return State{c.plain() && history && history->modified, {}, {}};
    });

    // Undo and Redo follow the history the states are for while it is the
    // active view's. Recomputing for no view leaves them alone.
    addRule({"Undo"}, Start | Shown | History, [](const Context& c) {
        const bool current = c.history && c.history == c.activeHistory;
        return State{current && c.history->canUndo(nullptr), {}, {}};
    });
    addRule({"Redo"}, Start | Shown | History, [](const Context& c) {
        const bool current = c.history && c.history == c.activeHistory;
        return State{current && c.history->canRedo(nullptr), {}, {}};
    });

    // The profile-editing tool is a drawing mode of the plain boards, like
    // the other tools of its group; the window starts with every tool
    // offered.
    addRule({"Edit Profile"}, Start | Kinds | Record, [](const Context& c) {
        return State{c.start || c.plain(), {}, {}};
    });

    // The global roughing bit serves the newer machine line's carving
    // boards: not a laser board, not an editor's board.
    addRule({"Roughing"}, Start | Record | Activated, [](const Context& c) {
        return State{c.newerLine() && !c.board->laser && !c.editorBoard(), {}, {}};
    });

    // The gallery and the sign questionnaire come with the new-project
    // provider.
    addRule({"New from Gallery…"}, Start | Kinds | Providers, [](const Context&) {
        NewProjectProvider* starters = NewProjectProvider::instance();
        return State{starters && starters->offersGallery(), {}, {}};
    });
    addRule({"Sign Maker…"}, Start | Kinds | Providers, [](const Context&) {
        NewProjectProvider* starters = NewProjectProvider::instance();
        return State{starters && starters->offersSignMaker(), {}, {}};
    });

    // Pasting takes carvings, or a picture once pictures can be imported,
    // into the active view; the path and envelope editors take neither.
    addRule({"Paste"}, Start | Clipboard, [](const Context& c) {
        const bool editorView =
            c.view && (c.view->inherits("PatternTrajectoryWin") || c.view->inherits("EnvelopeEditWin"));
        const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
        const bool payload = data && (data->hasFormat(QStringLiteral("application/vnd.tykworks.carv")) ||
                                      (data->hasImage() && ImageImportProvider::instance()));
        return State{c.view && !editorView && payload, {}, {}};
    });

    // The pattern is handed to the sculpting program once one is found.
    addRule({"Launch Pattern Fennimold"}, Start | Sought, [](const Context& c) { return State{c.sculptor, {}, {}}; });

    // The account dialog belongs to the account services, when installed.
    addRule({"Manage ..."}, Start | Providers, [](const Context&) {
        return State{AccountDialogProvider::instance() != nullptr, {}, {}};
    });

    // Opening and starting projects, and the global carving bit, are not
    // offered from an editor's board.
    addRule({"Open Board", "New Project"}, Start | Record,
            [](const Context& c) { return State{c.start || !c.recordEditor(), {}, {}}; });
    addRule({"Global Carving Bit"}, Start | Record,
            [](const Context& c) { return State{!c.start && !c.recordEditor(), {}, {}}; });

    // What the window offers before any board is open.
    addRule({"Exit", "Help...", "About...", "Generate Pattern", "Edit Bit"}, Start,
            [](const Context&) { return State{true, {}, {}}; });
    // The full-resolution preview is offered from the start; its mark is the
    // board's setting as the command or a board's call leaves it (a
    // preview the memory guard declines is unchecked).
    addMarkedRule("Preview Full Res", Start, [](const Context&) { return State{true, {}, {}}; });
    // The imports belong to the import subsystem and to higher layers: each
    // is offered once its provider is installed.
    auto offeredWith = [this](std::initializer_list<const char*> keys, bool (*installed)()) {
        addRule(keys, Start, [installed](const Context&) { return State{installed(), {}, {}}; });
    };
    offeredWith({"Import G-Code"}, [] { return GCodeImportProvider::instance() != nullptr; });
    offeredWith({"Import Image"}, [] { return ImageImportProvider::instance() != nullptr; });
    offeredWith({"DXF Layout"}, [] { return DxfImportProvider::instance() != nullptr; });
    offeredWith({"Import Tracing Image"}, [] { return TracingImageProvider::instance() != nullptr; });
    // The model import and scan reader, and the slicing wizard.
    offeredWith({"Import 3D Model", "Import Scan"}, [] { return ModelImportProvider::instance() != nullptr; });
    offeredWith({"Import STL", "Import CO2 Dragster"}, [] { return SlicerImportProvider::instance() != nullptr; });
    offeredWith({"Import SVG"}, [] { return SvgImportProvider::instance() != nullptr; });

    installKindRules();
    installToolMarks();
}

// The mark of the tools: the action of the tool made current is checked,
// and so are none of the checkable tools outside the tool group (the pattern
// and tilt tools); the group's members pass the mark among themselves, so
// the group keeps its last tool marked while one of those two is current.
// A choice declined (a prompt cancelled, a tool that acted on the selection
// at once) loses its mark, the tool that stays current gets it back, and the
// two outside the group keep theirs (the tilt tool's shows a tilted
// selection). Each tool's mark joins the rule that decides its
// other states, given before or after, so that it keeps one rule.
void CommandRegistry::installToolMarks()
{
    QSet<QString> done;
    for (const char* name : toolKeys()) {
        const QString key = QString::fromUtf8(name);
        if (done.contains(key))
            continue;
        done.insert(key);
        m_toolKeys.insert(key);
        auto owning = std::find_if(m_rules.begin(), m_rules.end(), [&key](const RuleEntry& entry) {
            return std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end();
        });
        if (owning == m_rules.end()) {
            m_rules.push_back(RuleEntry{{key}, Chosen, markedRule(key, 0, Rule()), true});
            continue;
        }
        if (owning->keys.size() > 1) {
            // A rule shared with other actions gives this one a copy of its own.
            RuleEntry own{{key}, owning->occasions, owning->rule, false};
            owning->keys.erase(std::find(owning->keys.begin(), owning->keys.end(), key));
            owning = m_rules.insert(owning + 1, std::move(own));
        }
        owning->rule = markedRule(key, owning->occasions, owning->rule);
        owning->occasions |= Chosen;
    }
}

CommandRegistry::Rule CommandRegistry::markedRule(const QString& key, unsigned occasions, Rule decided) const
{
    return [this, key, occasions, decided = std::move(decided)](const Context& c) {
        State state = decided && c.on(occasions) ? decided(c) : State{};
        const QAction* own = action(key);
        if (c.on(Chosen) && own && own->isCheckable()) {
            if (own == toolAction(c.tool))
                state.checked = true;
            else if (own == toolAction(c.declined))
                state.checked = false;
            else if (c.tool >= 0 && c.declined < 0 && !own->actionGroup())
                state.checked = false; // the group's own members pass the mark among themselves
        }
        return state;
    };
}

// The commands offered by the kind of board the states are for. A view
// without a board counts as an ordinary board, neither rotary nor fourth
// axis; with no view every condition is false. The window starts with its
// tools offered and every other command of these withdrawn.
void CommandRegistry::installKindRules()
{
    installMarkRules();
    using Condition = bool (*)(const Context&);
    auto byKind = [this](std::initializer_list<const char*> keys, Condition condition) {
        std::vector<const char*> tools, others;
        for (const char* key : keys)
            (isToolKey(key) ? tools : others).push_back(key);
        // One rule per tool, so that each can carry its own check mark.
        for (const char* tool : tools)
            addRule({tool}, Start | Kinds, [condition](const Context& c) { return State{c.start || condition(c), {}, {}}; });
        if (!others.empty())
            addRule(others, Start | Kinds, [condition](const Context& c) { return State{!c.start && condition(c), {}, {}}; });
    };
    byKind({"Save Board As", "Compile Board", "Design Tips", "Oval Tool", "Round Corner Tool", "Rectangle Tool",
            "Rounded Rectangle Tool", "Scalloped Rectangle Tool", "Circle Tool", "Polygon Tool", "Star Tool",
            "Gear Tool", "Union", "Subtract", "Intersect", "Exclude", "Drill Tool", "Mortise Tool", "Square Tool",
            "Text Tool", "Rear Face", "Rear Face CW", "Rear Face CCW", "Rear Face 180"},
           [](const Context& c) { return c.plain(); });
    // Templates need the catalogue, which shows the command at all.
    addRule({"Save as Template"}, Start | Kinds, [](const Context& c) {
        return State{!c.start && c.plain(), {}, TemplateCatalogProvider::isAvailable()};
    });
    // Sharing needs the store's publish dialog.
    byKind({"Share Project on Mallowyard..."},
           [](const Context& c) { return c.plain() && ProjectShareProvider::instance() != nullptr; });
    byKind({"Compile GCode"}, [](const Context& c) { return c.plain() && c.newerLine(); });
    byKind({"Select All", "Zoom", "Pan", "#pointer", "Add Vertex"}, [](const Context& c) { return c.view != nullptr; });
    byKind({"Rotate", "#pattern", "Front Face", "Front Face CW", "Front Face CCW", "Square Board"},
           [](const Context& c) { return c.view && !(c.board && (c.board->editorBoard || c.board->envelopeBoard)); });
    // The render qualities and the light positions are offered on the same
    // boards. A record shown of a board other than a sub-editor's or an
    // envelope's checks the view's render quality and the views' one light
    // position; each group takes the mark from its others.
    auto rendering = [this](const char* key, std::function<bool(const Context&)> shown) {
        addRule({key}, Start | Kinds | Record, [shown](const Context& c) {
            State state;
            if (c.on(Start | Kinds))
                state.enabled = !c.start && c.view && !(c.board && (c.board->editorBoard || c.board->envelopeBoard));
            if (c.on(Record) && c.view && c.recordBoard && !c.recordProfileOrEnvelope() && shown(c))
                state.checked = true;
            return state;
        });
    };
    // The view's render quality: 1 best, 2 high, 3 low, any other medium.
    rendering("Render Low", [](const Context& c) { return c.view->getOptions().renderQuality == 3; });
    rendering("Render Medium", [](const Context& c) {
        const int quality = c.view->getOptions().renderQuality;
        return quality < 1 || quality > 3;
    });
    rendering("Render High", [](const Context& c) { return c.view->getOptions().renderQuality == 2; });
    rendering("Render Best", [](const Context& c) { return c.view->getOptions().renderQuality == 1; });
    // In the order of the views' light positions; one out of range is the first.
    static constexpr const char* lights[] = {"Top Left",    "Top Center",  "Top Right",     "Center Right",
                                             "Center Left", "Bottom Left", "Bottom Center", "Bottom Right"};
    for (int position = 0; position < 8; ++position) {
        rendering(lights[position], [position](const Context&) {
            const int shown = GLWin::_lightPos >= 1 && GLWin::_lightPos <= 7 ? GLWin::_lightPos : 0;
            return shown == position;
        });
    }
    byKind({"Edge Rout", "Keyhole Function"}, [](const Context& c) { return c.plain() && !c.turned(); });
    // Looking at a point is a tool of the turned boards: shown while the
    // page in front holds one, hidden in the start state.
    addRule({"Look At"}, Start | Kinds | Activated, [](const Context& c) {
        State state;
        if (c.on(Start | Kinds))
            state.enabled = c.start || (c.plain() && c.turned());
        if (c.on(Start))
            state.visible = false;
        else if (c.on(Activated))
            state.visible = c.pageBoard && (c.pageBoard->rotary || c.pageBoard->fourthAxis);
        return state;
    });
    byKind({"Arc Tool", "Cove Profile", "Classic Ogee Profile", "Roman Ogee Profile", "Cove and Bead Profile",
            "Connected Lines Tool", "Line Segment Tool", "Bezier Tool", "Smart Bezier Tool", "Trim Tool",
            "Shape Builder Tool", "#attach", "#detach", "Break Figure"},
           [](const Context& c) {
               return c.view && !(c.board && (c.board->envelopeBoard || c.board->trajectoryBoard));
           });
    byKind({"Change to Line", "Change to Arc", "Change to Spline", "Make Horizontal", "Remove Vertex",
            "Toggle Tangent", "Make Equal", "Make Vertical"},
           [](const Context& c) { return c.view && !(c.board && c.board->trajectoryBoard); });
    // Turning the view a quarter turn is for the flat boards of a project;
    // its mark shows whether the board on the Board Setup page is turned.
    addRule({"Work Rotated 90°"}, Start | Kinds | Setup, [](const Context& c) {
        const Board* b = c.board;
        const bool flat = b && !b->rotary && !b->fourthAxis && !b->sled;
        State state;
        if (c.on(Start | Kinds))
            state.enabled = !c.start && c.plain() && flat;
        if (c.on(Setup))
            state.checked = flat && !b->editorBoard && !b->envelopeBoard && !b->trajectoryBoard && b->viewSpin != 0;
        return state;
    });
    // Tiling hosts the panel of a higher layer: no panel, no tiling.
    addRule({"#tiling"}, Start | Setup,
            [](const Context&) { return State{TilingPanelProvider::instance() != nullptr, {}, {}}; });
    // The input bar's Flatten box serves the turned boards, its Pierced box
    // the others: each shown while the page in front holds its kind.
    addRule({"#flattenBox"}, Start | Activated, [](const Context& c) {
        return State{{}, {}, !c.on(Start) && c.pageBoard && (c.pageBoard->rotary || c.pageBoard->fourthAxis)};
    });
    addRule({"#piercedBox"}, Activated, [](const Context& c) {
        return State{{}, {}, !(c.pageBoard && (c.pageBoard->rotary || c.pageBoard->fourthAxis))};
    });
    // The input bar's angle is no value of the trim tool: its label and
    // field are hidden while a record is shown with that tool current.
    for (const char* angle : {"#angleLabel", "#angleField"})
        addRule({angle}, Record, [](const Context& c) { return State{{}, {}, !c.trimming}; });
    // The drawing bar's profile tools stand in the polygon tools' place
    // while a profile editor has them, and only then.
    addRule({"#profileEntry"}, Start | Mode,
            [](const Context& c) { return State{{}, {}, c.on(Mode) && c.profileEditing}; });
    addRule({"#polygonEntry"}, Mode, [](const Context& c) { return State{{}, {}, !c.profileEditing}; });
    // A submenu of the board's context menu that the filling gave entries
    // is offered, whatever a disabled window left it; an empty one is not
    // in the menu and keeps its state.
    QStringList submenus;
    for (const MenuEntry& entry : contextMenu()) {
        if (entry.submenu && !submenus.contains(QLatin1String(entry.submenu)))
            submenus.append(QLatin1String(entry.submenu));
    }
    for (const QString& title : submenus) {
        const QString key = menuKey(title);
        addRule({key.toUtf8().constData()}, Menu, [this, key](const Context&) {
            const QAction* entry = action(key);
            const QMenu* menu = entry ? entry->menu<QMenu*>() : nullptr;
            return menu && !menu->actions().isEmpty() ? State{true, {}, {}} : State{};
        });
    }
}

// The view options' commands: offered by the kind of board like the others,
// and checked as the options of the view the states are computed for when
// that view is given (the grid's four also when only they are shown). The
// marks are set in this order, the texture last.
void CommandRegistry::installMarkRules()
{
    using Condition = bool (*)(const Context&);
    using Options = BoardWin::Options;
    using Mark = std::function<std::optional<bool>(const Context&)>;
    auto marked = [this](const char* key, Condition offered, Mark mark, unsigned shown = Shown) {
        addRule({key}, Start | Kinds | shown | Marked, [key, offered, mark, shown](const Context& c) {
            State state;
            if (c.on(Start | Kinds))
                state.enabled = !c.start && offered(c);
            if (c.on(shown) && c.view)
                state.checked = mark(c);
            // Given from outside the view's options: the saved settings, the
            // control that carries the command, the texture a page opens with.
            if (c.on(Marked) && c.marking && qstrcmp(c.marking, key) == 0) {
                state.checked = c.mark;
                if (c.offer)
                    state.enabled = true;
            }
            return state;
        });
    };
    auto option = [](bool Options::*member) {
        return [member](const Context& c) { return std::optional<bool>(c.view->getOptions().*member); };
    };
    const Condition anyView = [](const Context& c) { return c.view != nullptr; };
    const Condition noEditorOrEnvelope = [](const Context& c) {
        return c.view && !(c.board && (c.board->editorBoard || c.board->envelopeBoard));
    };
    const Condition noEnvelope = [](const Context& c) { return c.view && !(c.board && c.board->envelopeBoard); };
    const Condition plain = [](const Context& c) { return c.plain(); };

    marked("Toggle Perspective", noEditorOrEnvelope, option(&Options::perspective));
    marked("#autoRender", anyView, option(&Options::render));
    marked("Toggle Construction Lines", anyView, option(&Options::viewLines));
    marked("Toggle Grid", anyView, option(&Options::viewGrid), Shown | Grid);
    marked("Toggle Control Points", anyView, option(&Options::viewControlPoints));
    marked("Toggle Non-Endpoints", noEnvelope, option(&Options::endPointsOnly));
    marked("Toggle Snap to Grid", anyView, option(&Options::snapGrid), Shown | Grid);
    marked("Toggle Snap to Edge", anyView, option(&Options::snapEdge), Shown | Grid);
    marked("Toggle Constraint Labels", anyView, option(&Options::viewLabels));
    marked("#centerGrid", anyView, option(&Options::centerGrid), Shown | Grid);

    // The texture the view shows is checked; its group takes the mark from
    // the others. The lithophane's is shown while the view draws one and the
    // command is on offer at all.
    auto shownTexture = [this](const Context& c) -> const char* {
        const Shader* shader = c.view->shader();
        const bool drawsLithophane =
            shader && (shader->kind() == Shader::Lithophane || shader->kind() == Shader::RotaryLithophane);
        const QAction* lithophane = action(QStringLiteral("Lithopane Texture"));
        if (lithophane && lithophane->isVisible() && drawsLithophane)
            return "Lithopane Texture";
        return c.view->getOptions().texture ? "Board Texture" : "No Texture";
    };
    for (const char* texture : {"Board Texture", "Lithopane Texture", "No Texture"}) {
        marked(texture, plain, [shownTexture, texture](const Context& c) {
            return qstrcmp(shownTexture(c), texture) == 0 ? std::optional<bool>(true) : std::nullopt;
        });
    }
}

bool CommandRegistry::isToolKey(const char* key)
{
    for (const Row& row : rows()) {
        if (qstrcmp(row.key, key) == 0)
            return row.group == Group::Tool;
    }
    return false;
}

// The record road between the ribbon and the board: reading the controls
// into a record, applying a record as one undo step, the state rules of the
// selection's commands, and showing a selection's record in the controls.
#include "mainwindow/CarvingPropertiesController.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/CarvingPropertyParts.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/providers/LaserProvider.h"
#include "widgets/FractionEdit.h"
#include "widgets/FractionValidator.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

using namespace CarvingProperties;

// Carries a selection's properties both ways between the ribbon's controls and the active board,
// with one CarvingInfo record as the carrier. On the way out, apply reads the controls into the
// record, takes an undo checkpoint, hands the record to BoardCarving and refreshes from the board.
// On the way back, setCarvingInfo shows a record step by step and then keeps the parts that later
// commands start from. Whether a command is offered or checked is decided by the rules that
// installRules registers. This static flag joins the two ways: it is up while controls are filled,
// and apply returns at once when it finds it up.
bool CarvingPropertiesController::fillingControls = false;

namespace {

// Not owned, and null until a provider is set. The rules of "Offset Path" and "Simplify Path" read
// it afresh at each evaluation, so a provider set or removed later counts from the next shown
// record on.
PathDialogProvider* pathDialogs = nullptr;

// ---- The ribbon's controls of the properties ----

// The boards on which a command is not offered.
enum class Outside { Editor, ProfileOrEnvelope, EnvelopeOrPath, Envelope, Own };

// What the action's check mark shows of the property, and reads back.
enum class Mark { None, Value, SetValue };

// One action of a property: enabled while the selection offers the
// property (unless the board is one it is not offered on); an action with a
// mark shows the property's value, and the value is read back from it.
struct Control {
    // The command's key, read as UTF-8 because some keys hold a degree sign.
    const char* action;
    // Gives the property's offer without its value type, so that properties of different types fit
    // in one table. The reference points into the record passed in and lives no longer than it.
    std::function<const Offer<void>&(const CarvingInfo&)> flags;
    Outside outside;
    // Value shows the property's value even when the record does not mark it as set; SetValue
    // shows it only when it is set. readControls treats both alike.
    Mark mark = Mark::None;
    // Filled, like setValue, only for properties that carry a bool. A row with a mark must
    // therefore name such a property: calling an empty std::function throws.
    std::function<bool(const CarvingInfo&)> value;
    std::function<void(CarvingInfo&, bool)> setValue;
};

// Makes a table row from a pointer to a record member, so that the flags, the value and its setter
// all come from the same property and cannot drift apart.
template <class M> Control control(const char* action, M CarvingInfo::*offer, Outside outside, Mark mark = Mark::None)
{
    // The return type is spelled out to keep this a reference into the record. A deduced one would
    // return a copy of the offer, and the reference handed on would dangle.
    Control c {action, [offer](const CarvingInfo& i) -> const Offer<void>& { return i.*offer; }, outside, mark, {}, {}};
    // is_base_of also holds when M is Offer<bool> itself. For other properties the branch is
    // dropped at compile time and both functions stay empty.
    if constexpr (std::is_base_of_v<Offer<bool>, M>) {
        c.value = [offer](const CarvingInfo& i) { return (i.*offer).value; };
        c.setValue = [offer](CarvingInfo& i, bool on) { (i.*offer).value = on; };
    }
    return c;
}

// One row for each action, not for each property: the three Rotate commands share one offer, and
// "Mirror Across Line" shares flipH with "Flip Horizontally". A new row gets its general rule from
// installRules, and with a mark it is also read back by readControls.
const std::vector<Control>& propertyControls()
{
    using O = Outside;
    using C = CarvingInfo;
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<Control> table = {
        control("Flip Feather", &C::featherFlip, O::ProfileOrEnvelope),
        control("Reverse Profile", &C::reverseProfile, O::Editor),
        control("Edit Text", &C::editText, O::Editor),
        control("Replace Pattern", &C::replacePattern, O::Editor),
        control("Clean Up Pattern...", &C::replacePattern, O::Editor),
        control("Center Horizontally", &C::hCenter, O::EnvelopeOrPath, Mark::Value),
        control("Center Vertically", &C::vCenter, O::EnvelopeOrPath, Mark::Value),
        control("Align Bottom", &C::alignBottom, O::EnvelopeOrPath),
        control("Align Left", &C::alignLeft, O::EnvelopeOrPath),
        control("Align Right", &C::alignRight, O::EnvelopeOrPath),
        control("Align Top", &C::alignTop, O::EnvelopeOrPath),
        control("Align Center Horizontally", &C::alignCentresH, O::EnvelopeOrPath),
        control("Align Center Vertically", &C::alignCentresV, O::EnvelopeOrPath),
        control("Center Group Horizontally", &C::centerGroupH, O::EnvelopeOrPath),
        control("Center Group Vertically", &C::centerGroupV, O::EnvelopeOrPath),
        control("Mirror Horizontally", &C::mirrorH, O::EnvelopeOrPath, Mark::Value),
        control("Mirror Vertically", &C::mirrorV, O::EnvelopeOrPath, Mark::Value),
        control("Mirror Diagonally", &C::mirrorD, O::EnvelopeOrPath, Mark::Value),
        control("Mirror Across Line", &C::flipH, O::EnvelopeOrPath),
        control("Flip Horizontally", &C::flipH, O::Envelope),
        control("Flip Vertically", &C::flipV, O::Envelope),
        control("Rotate 180°", &C::rotate, O::Envelope),
        control("Rotate 90° CCW", &C::rotate, O::Envelope),
        control("Rotate 90° CW", &C::rotate, O::Envelope),
        control("Copy Array", &C::copyOffset, O::EnvelopeOrPath),
        control("Delete", &C::deleteSelection, O::EnvelopeOrPath),
        control("Make Group", &C::makeGroup, O::Editor),
        control("Ungroup", &C::ungroup, O::Editor),
        control("Floor Feather", &C::floorFeather, O::ProfileOrEnvelope),
        control("Outline Patterns", &C::outline, O::Editor),
        control("Carving Cutout", &C::outline, O::Editor),
        control("Slice to Layers", &C::outline, O::Editor),
        control("Crop Pattern", &C::cutOut, O::Editor),
        control("Laser Cut", &C::cutOut, O::Editor),
        control("Carve Region", &C::region, O::Editor),
        control("Laser Fill", &C::region, O::Editor),
        control("Laser Vector Group", &C::vectorGroup, O::Editor),
        control("Select Surface", &C::surface, O::Editor),
        control("Puff", &C::puff, O::Editor),
        control("Extrude", &C::extrude, O::Editor),
        control("Revolve", &C::revolve, O::Editor),
        control("Sweep Rounded", &C::sweep, O::Editor),
        control("Sweep Corner", &C::sweep, O::Editor),
        control("Sweep with Rails", &C::railSweep, O::Editor),
        control("Tilt Tool", &C::tilt, O::Editor),
        control("Vector Group", &C::vectorGroup, O::Editor),
        control("Pocket Region", &C::pocketRegion, O::Editor),
        control("Join as Union", &C::joinUnion, O::Editor),
        control("Warp Tool", &C::envelope, O::Editor),
        control("Position Group", &C::positionGroup, O::Editor),
        control("Pattern Along Path", &C::trajectory, O::Editor),
        // Cut Path is also offered for outlining patterns.
        control("Cut Path", &C::cutOut, O::Own, Mark::SetValue),
        control("Invert Pattern", &C::invert, O::ProfileOrEnvelope, Mark::SetValue),
        control("Edit Outline Tool", &C::convertToCLines, O::Editor),
        control("Hide Carving", &C::hide, O::Editor, Mark::SetValue),
        control("Place Tabs", &C::placeTab, O::Editor),
        control("Text Along Path", &C::decorate, O::Editor),
        control("Remove Text Along Path", &C::removeDecoration, O::Editor),
        control("Individual", &C::individualBit, O::Editor),
        control("Select Bit", &C::bit, O::Editor),
        control("Rout Profiles", &C::profile, O::Editor),
        control("Make Pattern", &C::makePattern, O::Editor),
    };
    return table;
}

// The feather choice a record shows, compared in whole board units.
const char* featherChoice(const CarvingInfo& i, double unitsPerInch)
{
    // Rounding to whole units lets a stored value that is slightly off still find its command.
    // With 800 units per inch, 0.1251 gives 100.08 and so 100, the same as 0.125.
    auto units = [unitsPerInch](double inches) { return std::round(inches * unitsPerInch); };
    const double feather = units(i.feather.value);
    // A feather below half a unit counts as none too: at 800 units per inch, 0.0005 gives 0.4,
    // which rounds to 0.
    if (!i.feather.set || feather == 0)
        return "Feather None";
    // The strings returned here are action keys that the rules compare letter by letter, so they
    // must stay equal to those in featherKeys.
    if (feather == units(0.5))
        return "Feather half inch";
    if (feather == units(0.25))
        return "Feather quarter inch";
    if (feather == units(0.125))
        return "Feather eigth inch";
    // Whatever is left is custom. At 800 units per inch, 0.3 gives 240, which is none of 400, 200
    // and 100.
    return "#customFeather";
}

// The draft choice: the custom action carries the hundreds above a hundred.
const char* draftChoice(const CarvingInfo& i)
{
    // Indexed by the draft value itself, so the order of the names is fixed: 0 is none and 3 is
    // large. The range check in the return keeps other values, such as 150, away from the array.
    static const char* const names[] = {"Draft None", "Draft Small", "Draft Medium", "Draft Large"};
    return i.draft.value >= 0 && i.draft.value <= 3 ? names[i.draft.value] : "Draft Custom";
}

// A widget of a tool bar shows as its action does, which its rule decides.
// The bar applies its actions' visibility when it lays itself out; the
// widget follows at once.
void followOnBar(QToolBar* bar, QWidget* widget)
{
    if (!bar || !widget)
        return;
    // A tool bar holds widgets through actions of its own, so the action is found by asking for
    // the widget of each. A widget that is not on this bar is left as it is.
    for (QAction* a : bar->actions()) {
        if (bar->widgetForAction(a) == widget) {
            widget->setVisible(a->isVisible());
            break;
        }
    }
}

// The box round the selected carvings of a face, in board units; false when
// nothing is selected there.
bool selectionBox(Board* board, int face, Dim* left, Dim* top, Dim* right, Dim* bottom)
{
    // The carvings of a selected group count too: the size shown is that of
    // the box a size typed here scales.
    QList<Carving*> shown;
    // CarvingsOnly is what makes the cast to Carving in the loop valid; with groups among the
    // nodes it would not be.
    CarvingNodeIterator all(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = all.toFirst(); n; n = all.nav(true))
        if (auto* c = static_cast<Carving*>(n); c->selected || c->groupSelected())
            shown.append(c);
    // Tells the first carving from the others. The first sets the box; starting from zeros would
    // draw the origin into it.
    bool any = false;
    // as_const keeps the loop from detaching the list, which would copy it for nothing.
    for (Carving* c : std::as_const(shown)) {
        Dim x, y, w, h;
        c->dimensionsExact(&x, &y, &w, &h);
        // Boxes are joined by their edges, not by their sizes. Carvings from 10 to 30 and from 20
        // to 50 give 10 to 50, a width of 40 and not 50.
        const Dim r = x + w, b = y + h;
        if (!any) {
            *left = x;
            *top = y;
            *right = r;
            *bottom = b;
            any = true;
            continue;
        }
        if (x < *left)
            *left = x;
        if (y < *top)
            *top = y;
        if (r > *right)
            *right = r;
        if (b > *bottom)
            *bottom = b;
    }
    // When this is false the four outputs were never written, so a caller must test the answer
    // before it reads them.
    return any;
}

} // namespace

// Replaces the provider set before, without deleting it. The caller keeps the object alive until
// it sets another one or null.
void PathDialogProvider::setInstance(PathDialogProvider* provider)
{
    pathDialogs = provider;
}

PathDialogProvider* PathDialogProvider::instance()
{
    return pathDialogs;
}

// Only keeps what it is given. The command rules are added separately by installRules.
CarvingPropertiesController::CarvingPropertiesController(MainFormShell& window, CommandRegistry& commands,
                                                         Peers peers)
    : m_window(window)
    , m_commands(commands)
    , m_peers(std::move(peers))
{
}

// May be null for a key without an action; the callers here test the result before they use it.
QAction* CarvingPropertiesController::action(const QString& key) const
{
    return m_commands.action(key);
}

BoardWin* CarvingPropertiesController::activeWin() const
{
    return m_window.activeView();
}

// Returned as a plain QObject, which the callers cast to the interface they need. A null result
// passes through those casts as null, so a panel that is not there is simply skipped.
QObject* CarvingPropertiesController::panel(const QString& key) const
{
    return m_window.panel(key);
}

void CarvingPropertiesController::refreshFromActiveBoard()
{
    // Asks for the active view again instead of taking it from the caller, and does nothing when
    // there is no view or it has no board.
    if (BoardWin* now = activeWin(); now && now->board()) {
        BoardCarving::updateCarvingInfo(now->board(), m_peers.boardHost());
        now->board()->renderInBackground(true);
        // Takes the keyboard focus back to the view, so that keys pressed after an edit reach the
        // board and not the ribbon entry last used.
        now->setFocus(Qt::OtherFocusReason);
        now->update(false);
    }
}

// ---- The record road ----

void CarvingPropertiesController::readControls(CarvingInfo* info, Board* board)
{
    // Entries are in the board's measure unit and the record is in board units. With an upm of
    // 800, an entry of 1.25 becomes 1000; showRecordInputs divides by the same factor on the way
    // back.
    const double upm = board->upm;
    auto checked = [this](const char* name) {
        const QAction* a = action(QString::fromUtf8(name));
        return a && a->isChecked();
    };
    // Only properties the caller marked as set are read. The mark says what this record is to
    // change, so the others keep the values they came with.
    if (info->width.set)
        info->width.value = ui().width->value() * upm;
    if (info->height.set)
        info->height.value = ui().height->value() * upm;
    if (info->depth.set)
        info->depth.value = ui().depth->value() * upm;
    if (info->length.set)
        info->length.value = ui().length->value() * upm;
    // The rise is a plain whole number without a unit, so it is rounded and not scaled by upm.
    if (info->rise.set)
        info->rise.value = std::round(ui().rise->value());
    // Runs the other way from its neighbours: the caller has put the inset into the record
    // already, and it is kept here as the last one used.
    if (info->inset.set)
        lastInset = info->inset.value;
    // Radius and angle are read from the same entry. A radius is a length and is scaled; the
    // number is taken as typed, also when the entry is labelled as a diameter.
    if (info->radius.set)
        info->radius.value = ui().angle->value() * upm;
    // An angle is kept in whole degrees' places only, without a unit factor: 44.6 becomes 45.
    if (info->angle.set)
        info->angle.value = int(std::lround(ui().angle->value()));
    // Takes the check marks of the marked rows. An action that cannot be found reads as unchecked,
    // so a set property then gets false.
    for (const Control& c : propertyControls())
        if (c.mark != Mark::None && c.flags(*info).set)
            c.setValue(*info, checked(c.action));
}

void CarvingPropertiesController::apply(CarvingInfo* info, bool readControls)
{
    // Filling a control can fire its change signal, which leads back here. Without this return,
    // merely showing a selection would write to the board and add undo steps.
    if (fillingControls || !info)
        return;
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // Written with "this" because the parameter of the same name hides the method.
    if (readControls)
        this->readControls(info, board);

    // Taken before the board is touched, so that undo returns to the state before the edit. A
    // board without a history is changed all the same.
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Edit Carving"));

    bool applied;
    // The detour is made only when the full preview is off. A board that already has it on takes
    // the plain branch, and its preview stays on afterwards.
    if (info->makePattern.set && !board->fullResPreview) {
        // The new pattern is cut from the full-resolution relief.
        board->setFullResPreview(true, false);
        // Has to stand between the switch and setCarvingInfo: the pattern is taken from the relief
        // as rendered, and before this call that is still the one of the lower resolution.
        board->renderReal();
        applied = BoardCarving::setCarvingInfo(board, info);
        board->setFullResPreview(false, false);
    } else {
        applied = BoardCarving::setCarvingInfo(board, info);
    }

    // The board may have adjusted or refused the values, so the view is refreshed from the board
    // whether or not the record was applied.
    refreshFromActiveBoard();

    // Holds only for a record that turns a cut on. One that turns it off, leaves it unmentioned or
    // was refused ends here.
    if (applied && info->cutOut.set && info->cutOut.value) {
        if (auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(SideDockController::CutOutDialogKey))))
            dialog->setHideCutOutChecked(false);
        // A cut just turned on goes straight on to its editing, after the dialog's hide box, if
        // there is a dialog, has been cleared.
        editCutoutActionActivated(false);
    }
}

// The rules of the selection's commands: each shows what the record offers,
// on the boards it is offered on. Evaluated when a record is shown.
void CarvingPropertiesController::installRules(CommandRegistry& commands)
{
    using R = CommandRegistry;
    using Context = R::Context;
    using State = R::State;
    // Wraps a rule on a record as a rule on a context. The rule is captured by value because the
    // registry keeps it after this function has returned. It reads the record without a null test,
    // which holds because it is registered for the Record event alone.
    auto onRecord = [&commands](std::initializer_list<const char*> keys, std::function<State(const CarvingInfo&, const Context&)> rule) {
        commands.addRule(keys, R::Record, [rule](const Context& c) { return rule(*c.record, c); });
    };
    // How a board keeps a command from the selection.
    auto outsideOf = [](Outside outside, const Context& c) {
        // True means that the board keeps the command away, so the rules use the answer negated.
        switch (outside) {
        case Outside::Editor:
            return c.recordEditor();
        case Outside::ProfileOrEnvelope:
            return c.recordProfileOrEnvelope();
        case Outside::EnvelopeOrPath:
            return c.recordEnvelopeOrPath();
        case Outside::Envelope:
            // The record may be shown without a board, hence the null test; no board keeps nothing
            // away.
            return c.recordBoard && c.recordBoard->envelopeBoard;
        case Outside::Own:
            // Rows marked Own have a rule below that tests the board itself.
            break;
        }
        return false;
    };

    // The cut's own commands need a selection that is cut out, not one that
    // only could be.
    onRecord({"Flip Cut"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.cutOut.offered && i.cutOut.value && !c.recordEditor(), {}, {}};
    });
    onRecord({"Edit Tabs"}, [](const CarvingInfo& i, const Context& c) {
        // Asks one thing more than "Flip Cut": the record's board must also be of the newer line.
        return State{i.cutOut.offered && i.cutOut.value && !c.recordEditor() && c.recordNewerLine(), {}, {}};
    });
    onRecord({"Hide Cutout"}, [](const CarvingInfo& i, const Context& c) {
        // On an editor board the mark is taken off as well, even when the record says that the cut
        // is hidden.
        return State{i.cutOut.offered && i.cutOut.value && !c.recordEditor(), i.cutHidden.value && !c.recordEditor(), {}};
    });

    // The table's commands; those with a condition of their own below.
    static const char* const own[] = {"Cut Path", "Carve Region", "Laser Fill", "Puff", "Tilt Tool", "Flip Feather", "Floor Feather"};
    // Keys in the list above are passed over so that each gets only its own rule. Their rows still
    // belong in the table, because readControls reads the mark of "Cut Path" from there.
    for (const Control& control : propertyControls()) {
        // Compares the text of the keys, since equal literals need not share one address.
        if (std::find_if(std::begin(own), std::end(own), [&](const char* key) { return qstrcmp(key, control.action) == 0; }) !=
            std::end(own))
            continue;
        // The row is copied into the rule, so the rule does not depend on the loop variable it was
        // made from.
        R::Rule rule = [control, outsideOf](const Context& c) {
            const CarvingInfo& i = *c.record;
            const bool outside = outsideOf(control.outside, c);
            const Offer<void>& offer = control.flags(i);
            State state{offer.offered && !outside, {}, {}};
            // The mark shows the value without asking whether it is set, but never on a board that
            // the command is kept from.
            if (control.mark == Mark::Value)
                state.checked = control.value(i) && !outside;
            else if (control.mark == Mark::SetValue)
                state.checked = offer.set && control.value(i);
            return state;
        };
        // A command with a mark also takes one given by a sibling command
        // before its record is sent (Center Both, Mirror All).
        if (control.mark == Mark::None)
            commands.addRule({control.action}, R::Record, std::move(rule));
        else
            commands.addMarkedRule(control.action, R::Record, std::move(rule));
    }
    // Cut Path is also offered for outlining patterns; a selection already
    // cut out keeps it checked whatever the click made of it.
    commands.addMarkedRule("Cut Path", R::Record, [](const Context& c) {
        const CarvingInfo& i = *c.record;
        // Checked only when the cut is set as well as true. A selection that could merely be cut
        // out, or that has only an outline, is offered the command unchecked.
        return State{(i.cutOut.offered || i.outline.offered) && !c.recordEditor(), i.cutOut.set && i.cutOut.value, {}};
    });
    // The feather's two commands are offered as the Carving page places
    // them, before any board is open, until a record decides; Floor Feather
    // shows a value the selection shares, and one it does not offer
    // unchecks it.
    commands.addRule({"Flip Feather"}, R::Placed | R::Record, [](const Context& c) {
        // Has to come before any use of the record: commands are placed before a board is open,
        // and there is no record to read then.
        if (c.on(R::Placed))
            return State{true, {}, {}};
        return State{c.record->featherFlip.offered && !c.recordProfileOrEnvelope(), {}, {}};
    });
    commands.addRule({"Floor Feather"}, R::Placed | R::Record, [](const Context& c) {
        if (c.on(R::Placed))
            return State{true, {}, {}};
        const CarvingInfo& i = *c.record;
        State state{i.floorFeather.offered && !c.recordProfileOrEnvelope(), {}, {}};
        // Three outcomes. A value the selection shares shows as it is; a property that is not
        // offered takes the mark off; one that is offered but not set leaves the mark as it
        // stands.
        if (i.floorFeather.set && !c.recordProfileOrEnvelope())
            state.checked = i.floorFeather.value && !i.floorFeather.mixed;
        else if (!i.floorFeather.offered)
            state.checked = false;
        return state;
    });
    onRecord({"Carve Region", "Laser Fill"}, [](const CarvingInfo& i, const Context& c) {
        // The mark follows the record alone, so on an editor board a region can show as checked
        // while the command is disabled.
        return State{i.region.offered && !c.recordEditor(), i.region.offered && i.region.value, {}};
    });
    onRecord({"Puff"}, [](const CarvingInfo& i, const Context& c) {
        // The surface kinds are bare numbers in the record: 7 checks this command, 10 checks "Edge
        // Profile", and 5, 6 and 8 are the sweeps in showRecordSweep. They must be kept in step.
        return State{i.puff.offered && !c.recordEditor(), i.surface.value == 7, {}};
    });
    onRecord({"Tilt Tool"}, [](const CarvingInfo& i, const Context& c) {
        // A tilt in either direction is enough for the mark; only 0 in both counts as untilted.
        return State{i.tilt.offered && !c.recordEditor(), i.hTilt != 0 || i.vTilt != 0, {}};
    });

    onRecord({"Center Both"}, [](const CarvingInfo& i, const Context& c) {
        // One direction is enough here, while "Center Group Both" needs both and "Mirror All"
        // needs all three of its mirrors.
        return State{(i.hCenter.offered || i.vCenter.offered) && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Center Group Both"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.centerGroupH.offered && i.centerGroupV.offered && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Mirror All"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.mirrorH.offered && i.mirrorV.offered && i.mirrorD.offered && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Remove Cutout"}, [](const CarvingInfo&, const Context& c) {
        // Asks the view and not the record. A view that is no BoardEditor, or no view at all,
        // gives null here and leaves the command disabled.
        auto* editing = qobject_cast<BoardEditor*>(c.view);
        return State{editing && editing->selectionHasCutout(), {}, {}};
    });

    // The choices of a group: each offered with its property, the record's
    // value checked (the others follow their group).
    auto choices = [&commands](std::span<const Choice> group, std::function<bool(const CarvingInfo&, const Context&)> offered,
                          std::function<const char*(const CarvingInfo&, const Context&)> chosen) {
        // Adds one rule for each choice. The functions are copied into each rule, but the key is
        // kept as a bare pointer, so the groups passed in must hold strings that last, as literals
        // do.
        for (const Choice& choice : group) {
            const char* key = choice.action;
            commands.addRule({key}, R::Record, [key, offered, chosen](const Context& c) {
                State state{offered(*c.record, c), {}, {}};
                // Only the chosen command gets a mark; for the others the state says nothing
                // instead of false, because checking one of a group unchecks the rest.
                if (qstrcmp(chosen(*c.record, c), key) == 0)
                    state.checked = true;
                return state;
            });
        }
    };
    // Only the names count here. The numbers are not read, as featherChoice picks the command from
    // the value itself.
    static constexpr Choice featherKeys[] = {{"Feather None", 0}, {"Feather eigth inch", 0},
        {"Feather quarter inch", 0}, {"Feather half inch", 0}, {"#customFeather", 0}};
    choices(featherKeys,
            [](const CarvingInfo& i, const Context& c) { return i.feather.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context& c) {
                // Falls back to one unit per inch when there is no board scale. With 0, every
                // feather would round to 0 and show as "Feather None". showRecordFeather gets the
                // same fallback, so the mark and the custom text agree.
                const double perInch = c.recordBoard && c.recordBoard->unitsPerInch() > 0
                                           ? double(c.recordBoard->unitsPerInch())
                                           : 1.0;
                return featherChoice(i, perInch);
            });
    // As with the feather, the numbers are not read: draftChoice returns the key.
    static constexpr Choice draftKeys[] = {
        {"Draft None", 0}, {"Draft Small", 1}, {"Draft Medium", 2}, {"Draft Large", 3}, {"Draft Custom", 0}};
    choices(draftKeys,
            [](const CarvingInfo& i, const Context& c) { return i.draft.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return draftChoice(i); });
    choices(ditherChoices,
            [](const CarvingInfo& i, const Context& c) { return i.dither.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return choiceFor(ditherChoices, i.dither.value); });
    // One tab property on offer is enough, so the command stays available when the others do not
    // apply.
    onRecord({"Edit Cut Path"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.minTabs.offered || i.tabSpacing.offered || i.tabWidth.offered || i.tabHeight.offered) &&
                         !c.recordEditor(),
                     {}, {}};
    });
    // These depend on there being a selection, not on an offered property.
    onRecord({"Cut", "Copy", "Duplicate"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.anySelected && !c.recordEnvelopeOrPath(), {}, {}};
    });
    choices(mergeChoices,
            [](const CarvingInfo& i, const Context& c) { return i.mergeType.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return choiceFor(mergeChoices, i.mergeType.value); });
    choices(clipChoices,
            [](const CarvingInfo& i, const Context& c) { return i.clipType.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return choiceFor(clipChoices, i.clipType.value); });
    // A level of 75 shows as the best.
    choices(optChoices,
            [](const CarvingInfo& i, const Context& c) { return i.optLevel.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) {
                return choiceFor(optChoices, i.optLevel.value == 75 ? 100 : i.optLevel.value);
            });
    // Offered as soon as one of the three settings it could work on is offered.
    onRecord({"Auto Optimize"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.optLevel.offered || i.feather.offered || i.draft.offered) && !c.recordProfileOrEnvelope(), {}, {}};
    });

    onRecord({"Etch"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.bit.offered || i.cutOut.offered) && !c.recordEditor(), {}, {}};
    });
    onRecord({"Layer Slicer", "AI Layer Slicer"},
             [](const CarvingInfo&, const Context& c) { return State{!c.recordEditor(), {}, {}}; });
    // The material test burns on a laser board or the second newer model.
    auto testable = [](const Context& c) {
        // Reads the context's board, not the record's, and tests it for null before its fields.
        // Without a laser provider both commands below stay disabled on every board.
        return LaserProvider::instance() && c.board && (c.board->laser || c.board->isTarvish2()) && !c.recordEditor();
    };
    onRecord({"Material Test"}, [testable](const CarvingInfo&, const Context& c) { return State{testable(c), {}, {}}; });
    // Needs one single set of settings to keep, so a mixed selection is refused; showRecordTips
    // explains that case in the command's tip.
    onRecord({"Use Settings"}, [testable](const CarvingInfo& i, const Context& c) {
        return State{testable(c) && i.laser.offered && !i.laser.mixed, {}, {}};
    });
    // Checked as the selection's surface, and as the command's outcome
    // leaves the shapes it was asked for.
    commands.addMarkedRule("Edge Profile", R::Record, [](const Context& c) {
        const CarvingInfo& i = *c.record;
        return State{(i.puff.offered || i.surface.offered) && !c.recordEditor(), i.surface.value == 10, {}};
    });
    // The provider's pointer serves as a condition here: null disables the command even when the
    // path could be offset.
    onRecord({"Offset Path"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.pathOffset.offered && !c.recordEnvelopeOrPath() && PathDialogProvider::instance(), {}, {}};
    });
    onRecord({"Simplify Path"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.pathSimplify.offered && !c.recordEnvelopeOrPath() && PathDialogProvider::instance(), {}, {}};
    });
    onRecord({"Extract Patterns"},
             [](const CarvingInfo& i, const Context&) { return State{i.hasPatternCarvings, {}, {}}; });
}
// What a shown record's board decides for the controls; a missing board is
// a plain one of one unit.
struct CarvingPropertiesController::RecordBoard {
    // May be null. The flags below are false then, so a step that finds "newer" true may use the
    // board without a test of its own.
    Board* board = nullptr;
    bool metric = false;
    // Board units in one measure unit. setCarvingInfo copies only a value above 0, so the steps
    // can divide by it.
    double upm = 1;
    double unitsPerInch = 1.0;
    bool newer = false;
    bool editor = false;
    bool profileOrEnvelope = false;
    // The active view, which is looked up separately from the board above; either can be null
    // without the other.
    BoardWin* view = nullptr;
    // The board of that view. The size of the selection is measured on this one.
    Board* viewBoard = nullptr;
    QString unit;
};

void CarvingPropertiesController::setCarvingInfo(Board* board, CarvingInfo* info)
{
    // Stands in for a missing record, so that one path both fills and blanks the controls. It
    // lives only for this call, and nothing may keep its address.
    CarvingInfo empty;
    if (!info)
        info = &empty;
    const CarvingInfo& i = *info;

    RecordBoard shown;
    shown.board = board;
    shown.metric = board && board->isMetric();
    shown.upm = board && board->upm > 0 ? board->upm : 1;
    shown.unitsPerInch = board && board->unitsPerInch() > 0 ? double(board->unitsPerInch()) : 1.0;
    shown.newer = board && (board->isTarvish() || board->isTarvish2());
    shown.editor = isEditorBoard(board);
    shown.profileOrEnvelope = isProfileOrEnvelopeBoard(board);
    shown.view = activeWin();
    shown.viewBoard = shown.view ? shown.view->board() : nullptr;
    shown.unit = shown.metric ? tr("cm") : tr("in");

    // The one writer of the guard: nothing a control does while it is
    // filled goes back to the board.
    const bool wasFilling = fillingControls;
    // The earlier state was saved so that a nested call does not lower the guard while the outer
    // one is still filling.
    fillingControls = true;

    // Comes first because the rules decide which actions are visible, and showRecordInputs lets
    // the widgets on the input bar follow their actions.
    showRecordCommands(i, shown);
    showRecordTilt(i, shown);
    showRecordFeather(i, shown);
    showRecordDraft(i, shown);
    m_peers.showLaser(info);
    showRecordCutOut(i, shown);
    showRecordTabs(i, shown);
    showRecordBitOpt(i, shown);

    // The three-state boxes stay silent until the end.
    QCheckBox* const triBoxes[] = {ui().pierced, ui().flatten, ui().conform};
    // Remembers for each box whether its signals were blocked before, so that a block set by
    // someone else outlasts this call.
    bool wasBlocked[3] = {};
    for (int k = 0; k < 3; ++k)
        if (triBoxes[k])
            wasBlocked[k] = triBoxes[k]->blockSignals(true);
    showRecordInputs(i, shown);
    showRecordTips(i);
    showRecordSweep(i, shown);
    m_peers.enableRecentFiles(!shown.editor);
    keepRecord(i);

    // The guard goes back only after the last step has filled its controls. The three boxes stay
    // blocked a little longer, through the update of the combo buttons.
    fillingControls = wasFilling;
    m_peers.updateComboButtons();
    // Blocked signals are dropped and not saved up, so lifting the block sends nothing for the
    // changes made meanwhile.
    for (int k = 0; k < 3; ++k)
        if (triBoxes[k])
            triBoxes[k]->blockSignals(wasBlocked[k]);
}

// The selection's commands, by their rules (installCarvingRules).
void CarvingPropertiesController::showRecordCommands(const CarvingInfo& i, const RecordBoard& shown)
{
    m_peers.refreshRecord(shown.view, i, shown.board);
}

void CarvingPropertiesController::showRecordTilt(const CarvingInfo& i, const RecordBoard& shown)
{
    auto* tilt = panel(QLatin1String(SideDockController::CarvTiltDialogKey));
    // Both reasons to withdraw the tilt lead the same way: the tool is no longer watched, the
    // panel is hidden and the view stops drawing the tilt.
    if (!i.tilt.offered || shown.editor) {
        m_peers.watchToolForTilt(false);
        if (auto* w = qobject_cast<QWidget*>(tilt))
            w->hide();
        // The view draws the tilt only while it is shown: a refresh that
        // leaves it hidden changes nothing on screen and asks no frame.
        if (shown.view && shown.view->tiltShown) {
            // Cleared before the update is asked for, so that the next frame is drawn without the
            // tilt.
            shown.view->tiltShown = false;
            shown.view->update(false);
        }
    } else if (auto* tiltPanel = dynamic_cast<CarvTiltDialogIF*>(tilt)) {
        // The panel's own change signal comes back here while the controls
        // are being filled and sends nothing.
        tiltPanel->init(i.hTilt, i.vTilt, i.tiltMaskFallThrough);
    }
}

// Feather, compared in whole board units.
void CarvingPropertiesController::showRecordFeather(const CarvingInfo& i, const RecordBoard& shown)
{
    // The same condition as in the rule of the feather commands, so the button and its menu are
    // enabled together.
    const bool on = i.feather.offered && !shown.profileOrEnvelope;
    if (ui().feather)
        ui().feather->setEnabled(on);
    QAction* custom = action(QStringLiteral("#customFeather"));
    if (custom) {
        // Uses the same choice as the rules, so the text carries a number exactly when the custom
        // command is the checked one. The number is in inches on metric boards too, with three
        // significant digits: 0.34567 shows as 0.346.
        if (qstrcmp(featherChoice(i, shown.unitsPerInch), "#customFeather") == 0)
            custom->setText(tr("Feather: ") + QString::number(double(i.feather.value), 'G', 3) + tr(" Inch"));
        else
            custom->setText(tr("Feather: Custom"));
    }
    if (ui().feather)
        ui().feather->disableDefaultActions(QIcon());
}

// Draft: the custom action carries the hundreds above a hundred.
void CarvingPropertiesController::showRecordDraft(const CarvingInfo& i, const RecordBoard& shown)
{
    const bool on = i.draft.offered && !shown.profileOrEnvelope;
    if (ui().draft)
        ui().draft->setEnabled(on);
    QAction* custom = action(QStringLiteral("Draft Custom"));
    if (custom) {
        // Values from 0 to 3 have commands of their own, so the custom one goes back to its plain
        // name. Any other value is shown less 100: 150 reads "Draft: 50".
        if (i.draft.value >= 0 && i.draft.value <= 3)
            custom->setText(tr("Draft: Custom"));
        else
            custom->setText(tr("Draft: ") + QString::number(i.draft.value - 100));
    }
    if (ui().draft)
        ui().draft->disableDefaultActions(QIcon());
}

// The pass settings the choosers start from, and the cut-out dialog, which
// follows the selection while it is hidden; an open one keeps what the user
// is editing.
void CarvingPropertiesController::showRecordCutOut(const CarvingInfo& i, const RecordBoard& shown)
{
    // Kept only when the selection shares the value; otherwise the last one remains as the
    // starting point.
    if (i.routMaxPassDepth.offered && i.routMaxPassDepth.set && !shown.editor)
        lastRoutMaxPassDepth = i.routMaxPassDepth.value;
    if (i.cleanPass.offered && i.cleanPass.set && !shown.editor)
        lastCleanPass = i.cleanPass.value;
    // One object seen in two ways: as a widget to learn whether it is open, and further down
    // through its interface to fill it.
    QObject* object = panel(QLatin1String(SideDockController::CutOutDialogKey));
    auto* visible = qobject_cast<QWidget*>(object);
    // Leaves before the inset below is kept as well, so while the dialog is open the last inset
    // does not follow the selection either.
    if (shown.editor || (visible && visible->isVisible()))
        return;
    auto* cutOut = dynamic_cast<CutOutDialogIF*>(object);
    if (cutOut) {
        // Turns a value that the selected cuts do not share into the -1 the dialog expects.
        auto tabValue = [](bool set, int value) { return set ? value : -1; };
        if (i.minTabs.offered)
            cutOut->setMinTabs(tabValue(i.minTabs.set, i.minTabs.value));
        if (i.tabSpacing.offered)
            cutOut->setTabSpacing(tabValue(i.tabSpacing.set, i.tabSpacing.value));
        if (i.tabWidth.offered)
            cutOut->setTabWidth(tabValue(i.tabWidth.set, i.tabWidth.value));
        if (i.tabHeight.offered)
            cutOut->setTabHeight(tabValue(i.tabHeight.set, i.tabHeight.value));
    }
    // Does not depend on the dialog: the last inset is kept even when there is none.
    if (i.inset.offered && i.inset.set && shown.board)
        lastInset = i.inset.value;
    if (cutOut) {
        const double upm = shown.upm;
        // The dialog takes lengths in the measure unit: with an upm of 800, 100 units become
        // 0.125. An inset the cuts do not share is passed as 0 with the mixed flag, so the 0 is
        // not shown as a value.
        if (i.cutInset.offered)
            cutOut->setInset(i.cutInset.set ? i.cutInset.value / upm : 0.0, !i.cutInset.set);
        if (i.cutMaxPassDepth.offered)
            cutOut->setMaxPassDepth(i.cutMaxPassDepth.set ? i.cutMaxPassDepth.value / upm : 0.0, !i.cutMaxPassDepth.set);
        if (i.cleanPass.offered)
            cutOut->setCleanPass(i.cleanPass.value);
        // Null tells the dialog that the cuts use different bits.
        if (i.cutBit.offered)
            cutOut->setCurrentBit(i.cutBit.set ? i.cutBit.value : nullptr);
    }
}

// The tab dialog starts from the selection's placed tabs. Its depth is in
// the board's measure unit, as it hands it back.
void CarvingPropertiesController::showRecordTabs(const CarvingInfo& i, const RecordBoard& shown)
{
    // Leaves the dialog as it was when the selection takes no tabs, instead of clearing it.
    if (!i.placeTab.offered || shown.editor)
        return;
    if (auto* tabs = dynamic_cast<TabDialogIF*>(panel(QLatin1String(SideDockController::TabDialogKey)))) {
        tabs->setMetric(shown.metric);
        tabs->setUnitsPerMeasure(int(shown.upm));
        tabs->setPlaceTabProfile(i.placeTabProfile);
        tabs->setPlaceTabHeight(Dim(i.placeTabHeight));
        tabs->setPlaceTabWidth(Dim(i.placeTabWidth));
        // Only the depth is divided. Height and width went over in board units, so the three must
        // not be treated alike.
        tabs->setPlaceTabDepth(i.placeTabDepth / shown.upm);
    }
}

// Bit optimisation.
void CarvingPropertiesController::showRecordBitOpt(const CarvingInfo& i, const RecordBoard& shown)
{
    const bool on = i.optLevel.offered && !shown.profileOrEnvelope;
    if (ui().bitOpt)
        ui().bitOpt->setEnabled(on);
    if (ui().bitOpt)
        ui().bitOpt->disableDefaultActions(QIcon());
}

// The input tool bar: which fields are offered, their values, and the
// three-state boxes (whose signals the caller holds back).
void CarvingPropertiesController::showRecordInputs(const CarvingInfo& i, const RecordBoard& shown)
{
    const double upm = shown.upm;
    const bool editor = shown.editor;
    const bool profileOrEnvelope = shown.profileOrEnvelope;
    BoardWin* const view = shown.view;
    const QString& unit = shown.unit;

    QToolBar* input = ui().inputBar;
    // Without an input bar every label comes back as null, which the helper below and the later
    // tests let pass.
    auto labelOf = [input](const char* name) -> QLabel* {
        return input ? input->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    };
    auto enableLabel = [](QLabel* l, bool on) {
        if (l)
            l->setEnabled(on);
    };
    QLabel* sizeLabel = labelOf("sizeLabel");
    QLabel* depthLabel = labelOf("depthLabel");
    QLabel* lengthLabel = labelOf("lengthLabel");
    QLabel* riseLabel = labelOf("riseLabel");
    QLabel* angleLabel = labelOf("angleLabel");
    // The order of the unit labels is fixed: depth, length, size.
    QLabel* depthUnits = ui().units[0];
    QLabel* lengthUnits = ui().units[1];
    QLabel* sizeUnits = ui().units[2];
    const bool depthOn = i.depth.offered && !profileOrEnvelope;
    enableLabel(sizeLabel, i.width.offered || i.height.offered);
    enableLabel(sizeUnits, i.width.offered || i.height.offered);
    if (ui().width)
        ui().width->setEnabled(i.width.offered);
    if (ui().height)
        ui().height->setEnabled(i.height.offered);
    enableLabel(depthLabel, depthOn);
    enableLabel(depthUnits, depthOn);
    // A selection that is pierced throughout has no depth to choose, so the entry is closed
    // although depth is offered.
    if (ui().depth)
        ui().depth->setEnabled(depthOn && !(i.pierce.set && i.pierce.value));
    if (ui().pierced)
        ui().pierced->setEnabled(i.pierce.offered && !editor);
    if (ui().flatten)
        ui().flatten->setEnabled(i.flatten.offered && !profileOrEnvelope);
    if (ui().conform)
        ui().conform->setEnabled(i.conform.offered && !editor);
    if (ui().skipRasters) {
        ui().skipRasters->setEnabled(shown.newer && !editor);
        // This is a setting of the board, not of the selection. "newer" is tested first because it
        // is false without a board, which keeps the null pointer from being read.
        ui().skipRasters->setChecked(shown.newer && shown.board->skipRaster);
    }
    enableLabel(lengthLabel, i.length.offered);
    if (ui().length)
        ui().length->setEnabled(i.length.offered);
    // The length and the rise share this label, so it stays enabled while either is offered.
    enableLabel(lengthUnits, i.length.offered || i.rise.offered);
    enableLabel(riseLabel, i.rise.offered);
    if (ui().rise)
        ui().rise->setEnabled(i.rise.offered);
    // One entry serves both the angle and the radius; which of them it shows is settled further
    // down.
    const bool angleOn = i.angle.offered || i.radius.offered;
    enableLabel(angleLabel, angleOn);
    if (ui().angle)
        ui().angle->setEnabled(angleOn);
    followOnBar(input, angleLabel);
    followOnBar(input, ui().angle);

    // The entries change between whole numbers and fractions with the selection, so each branch
    // sets the mode it needs and does not rely on the one left by the last record.
    auto intOnly = [](FractionEdit* e, bool on) {
        if (e && e->fractionValidator())
            e->fractionValidator()->setIntOnly(on);
    };

    // Sizes: a path board's record carries them; elsewhere the view's box.
    if (i.width.set || i.height.set) {
        if (sizeUnits)
            sizeUnits->setText(unit);
    }
    // Both stay 0 when nothing is selected on the face in view, because selectionBox then leaves
    // its outputs unwritten.
    double boxWidth = 0, boxHeight = 0;
    const bool pathBoard = shown.board && shown.board->trajectoryBoard;
    if (view && shown.viewBoard && !pathBoard) {
        Dim left, top, right, bottom;
        if (selectionBox(shown.viewBoard, viewFace(view), &left, &top, &right, &bottom)) {
            boxWidth = double(right) - double(left);
            boxHeight = double(bottom) - double(top);
        }
    }
    if (ui().width) {
        intOnly(ui().width, false);
        // Outside path boards the record only says whether there is a size to show; the number
        // comes from the box round the selection. A box from 400 to 1200 at an upm of 800 shows as
        // 1.
        if (i.width.set && view)
            ui().width->setValue((pathBoard ? i.width.value : boxWidth) / upm, 3);
        else
            ui().width->clear();
    }
    if (ui().height) {
        intOnly(ui().height, false);
        if (i.height.set && view)
            ui().height->setValue((pathBoard ? i.height.value : boxHeight) / upm, 3);
        else
            ui().height->clear();
    }

    // Length.
    if (ui().length) {
        if (i.length.offered) {
            if (lengthLabel)
                lengthLabel->setText(tr("Length"));
            ui().length->setToolTip(tr("Set Carving Length"));
            if (lengthUnits)
                lengthUnits->setText(unit);
            intOnly(ui().length, false);
            // Offered but not set means that the selected carvings differ, so the entry is emptied
            // and stays open for a new value.
            if (i.length.set)
                ui().length->setValue(i.length.value / upm, 3);
            else
                ui().length->clear();
        } else {
            ui().length->clear();
        }
    }

    // Rise: whole numbers.
    if (ui().rise) {
        if (!i.rise.offered || profileOrEnvelope) {
            ui().rise->clear();
        } else {
            if (riseLabel)
                riseLabel->setText(tr("Height"));
            ui().rise->setToolTip(tr("Set Carving Height"));
            if (i.rise.set) {
                intOnly(ui().rise, true);
                // Cuts the fraction off: 12.9 shows as 12. On the way back readControls rounds
                // what the entry holds.
                ui().rise->setText(QString::number(qint64(std::trunc(i.rise.value))));
            } else {
                ui().rise->clear();
            }
        }
    }

    // The angle entry shows an angle, a radius or a diameter.
    if (ui().angle) {
        // The angle wins when a record offers both. The two flags record what the entry now means;
        // when neither is offered they keep their last state.
        if (i.angle.offered) {
            angleShowsRadius = false;
            radiusShowsDiameter = false;
            if (angleLabel)
                angleLabel->setText(tr("Angle:"));
            intOnly(ui().angle, true);
            if (i.angle.set)
                ui().angle->setText(QString::number(i.angle.value));
            else
                ui().angle->clear();
        } else if (i.radius.offered) {
            angleShowsRadius = true;
            // Only the label depends on this. The value is shown as the record holds it and is not
            // doubled or halved here.
            radiusShowsDiameter = i.radiusIsDiameter;
            if (angleLabel)
                angleLabel->setText(i.radiusIsDiameter ? tr("Diameter:") : tr("Radius:"));
            intOnly(ui().angle, false);
            if (i.radius.set)
                ui().angle->setValue(i.radius.value / upm, 3);
            else
                ui().angle->clear();
        } else {
            ui().angle->clear();
        }
    }

    // Depth.
    if (depthOn && depthUnits)
        depthUnits->setText(unit);
    if (i.depth.set && !profileOrEnvelope) {
        if (ui().depth) {
            intOnly(ui().depth, false);
            ui().depth->setValue(i.depth.value / upm, 3);
        }
        // Kept in board units, and also when there is no depth entry. Without a shared depth it
        // falls back to 0 and does not keep the one from the selection before.
        lastDepth = Dim(i.depth.value);
    } else {
        if (ui().depth)
            ui().depth->clear();
        lastDepth = Dim(0);
    }

    auto showTri = [](QCheckBox* box, bool offered, bool set, bool excluded, bool mixed, bool value) {
        if (!box)
            return;
        // The board's summary marks a value the selection does not share as
        // mixed and not set: both show the box partly checked.
        if ((set || (mixed && offered)) && !excluded)
            box->setCheckState(mixed ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
        else if (!offered)
            box->setCheckState(Qt::Unchecked);
    };
    // Pierced and conform are barred on editor boards, flatten on profile and envelope boards, the
    // same tests that enable the boxes above. A box whose property is offered but neither set nor
    // mixed keeps its state.
    showTri(ui().pierced, i.pierce.offered, i.pierce.set, editor, i.pierce.mixed, i.pierce.value);
    showTri(ui().flatten, i.flatten.offered, i.flatten.set, profileOrEnvelope, i.flatten.mixed, i.flatten.value);
    showTri(ui().conform, i.conform.offered, i.conform.set, editor, i.conform.mixed, i.conform.value);
}

// The outline and laser commands' tips.
void CarvingPropertiesController::showRecordTips(const CarvingInfo& i)
{
    // A drawn figure is cut out by its cut path: the greyed command says so.
    if (QAction* cutout = action(QStringLiteral("Carving Cutout")))
        cutout->setToolTip(!i.outline.offered && i.cutOut.offered
                               ? tr("Carving Cutout cuts out a pattern.  To cut out a drawn figure, turn on "
                                    "\"Cut Path\".")
                               : tr("Cut out the selected object(s): offset the outline by 1.5x the bit "
                                    "diameter and pierce it"));
    // Mixed settings are asked about first, because a mixed selection is offered too and would
    // otherwise get the tip for a single one.
    if (QAction* use = action(QStringLiteral("Use Settings"))) {
        if (i.laser.offered && i.laser.mixed)
            use->setToolTip(tr("This runs more than one set of settings.  Select a single square -- the "
                               "Carving List names each one by its values."));
        else if (i.laser.offered)
            use->setToolTip(
                tr("Save the selected item's laser settings into the material, or apply them to the selection"));
        else
            use->setToolTip(tr("Select the square whose settings you want to keep"));
    }
}

// Surfaces.
void CarvingPropertiesController::showRecordSweep(const CarvingInfo& i, const RecordBoard& shown)
{
    if (!ui().sweep)
        return;
    ui().sweep->setEnabled(i.sweep.offered && !shown.editor);
    // Makes the button repeat the kind of sweep the selection has. For any other surface the name
    // stays null and the button keeps the action it had.
    const char* sweep = i.surface.value == 5   ? "Sweep Corner"
                        : i.surface.value == 6 ? "Sweep Rounded"
                        : i.surface.value == 8 ? "Sweep with Rails"
                                               : nullptr;
    if (QAction* a = sweep ? action(QLatin1String(sweep)) : nullptr)
        ui().sweep->setDefaultAction(a);
}

// What the choosers and the property commands keep of the shown record.
void CarvingPropertiesController::keepRecord(const CarvingInfo& i)
{
    // The bare offers, without the test for the kind of board that the commands' rules add.
    cutPathAvailable = i.cutOut.offered;
    outlineAvailable = i.outline.offered;

    // Null when the selection does not share one bit, so that no bit of an earlier selection is
    // carried over. The profile below falls back to 0 in the same way.
    lastBit = i.bit.set ? i.bit.value : nullptr;

    lastProfile = i.profile.set ? i.profile.value : 0;
    lastProfileReversed = i.reverseProfile.value;
}
// Answers for the active board. Without one the text is empty and *metric is not written, so a
// caller should give it a value beforehand; the pointer itself may be null.
QString CarvingPropertiesController::getBoardSystem(bool* metric) const
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QString();
    if (metric)
        *metric = board->isMetric();
    // These are fixed texts, unlike the translated unit labels that setCarvingInfo shows, so they
    // do not change with the language.
    return board->isMetric() ? QStringLiteral("cm") : QStringLiteral("in");
}

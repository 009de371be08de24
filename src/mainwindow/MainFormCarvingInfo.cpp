// The carving-information road between the ribbon and the board, and the
// property commands that travel it: every change of the selection's carving
// properties from the ribbon, the input tool bar, the layout tool bar or a
// chooser dialog becomes one record, one undo step "Edit Carving", one apply
// over the whole selection and one refresh of the controls.
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/CompileController.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/LaserPageController.h"

#include "bits/dialogs/BitSelect.h"
#include "bits/dialogs/CarvingCutDialog.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "core/UndoEvent.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/providers/LaserProvider.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/PanelRegistry.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"
#include "platform/ribbon/RibbonRecentFilesPage.h"
#include "views/GLWin.h"
#include "views/dialogs/EntryDialog.h"
#include "widgets/FractionEdit.h"
#include "widgets/FractionValidator.h"

#include "bits/Bit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

bool MainForm::fillingControls = false;

namespace {

PathDialogProvider* pathDialogs = nullptr;

// The face the view shows; 0 when it shows none.
int viewFace(const BoardWin* view)
{
    const int face = view ? view->selFaceIndex : 0;
    return face >= 0 && face < Board::FaceCount ? face : 0;
}

bool isEditorBoard(const Board* board)
{
    return board && (board->editorBoard || board->envelopeBoard || board->trajectoryBoard);
}

bool isProfileOrEnvelopeBoard(const Board* board)
{
    return board && (board->editorBoard || board->envelopeBoard);
}

// The selected carvings (not groups) of a face, in list order.
QList<Carving*> selectedCarvings(Board* board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

using BoardCarving::cutOf;

// ---- The ribbon's controls of the properties ----

// The boards on which a command is not offered.
enum class Outside { Editor, ProfileOrEnvelope, EnvelopeOrPath, Envelope, Own };

// What the action's check mark shows of the property, and reads back.
enum class Mark { None, Value, SetValue };

// One action of a property: enabled while the selection offers the
// property (unless the board is one it is not offered on); an action with a
// mark shows the property's value, and the value is read back from it.
struct Control {
    const char* action;
    std::function<const Offer<void>&(const CarvingInfo&)> flags;
    Outside outside;
    Mark mark = Mark::None;
    std::function<bool(const CarvingInfo&)> value;
    std::function<void(CarvingInfo&, bool)> setValue;
};

template <class M> Control control(const char* action, M CarvingInfo::*offer, Outside outside, Mark mark = Mark::None)
{
    Control c {action, [offer](const CarvingInfo& i) -> const Offer<void>& { return i.*offer; }, outside, mark, {}, {}};
    if constexpr (std::is_base_of_v<Offer<bool>, M>) {
        c.value = [offer](const CarvingInfo& i) { return (i.*offer).value; };
        c.setValue = [offer](CarvingInfo& i, bool on) { (i.*offer).value = on; };
    }
    return c;
}

const std::vector<Control>& controls()
{
    using O = Outside;
    using C = CarvingInfo;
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

// A choice of one action of a group for one value of a property.
struct Choice {
    const char* action;
    int value;
};

// The value of the triggered action among the choices, or -1 when it is
// none of them.
int valueOf(const MainForm& form, QAction* triggered, std::span<const Choice> choices)
{
    for (const auto& [name, value] : choices)
        if (triggered && triggered == form.action(QString::fromUtf8(name)))
            return value;
    return -1;
}

// The action of the choice for the value; the first choice for any other.
const char* choiceFor(std::span<const Choice> choices, int value)
{
    for (const auto& [name, v] : choices)
        if (v == value)
            return name;
    return choices.front().action;
}

constexpr Choice mergeChoices[] = {
    {"Merge None", 1}, {"Merge Additive", 4}, {"Merge Subtractive", 5}, {"Merge Additive (Abs)", 13}};
constexpr Choice clipChoices[] = {{"Clip None", 0}, {"Clip Inclusive", 1}, {"Clip Exclusive", 2}};
constexpr Choice optChoices[] = {{"Bit Optimization None", 0}, {"Bit Optimization Low", 25},
    {"Bit Optimization Medium", 50}, {"Bit Optimization Best", 100}};
constexpr Choice ditherChoices[] = {{"Raster", 0}, {"Floyd-Steinberg", 1}, {"Atkinson", 2}, {"Ordered (Bayer)", 3},
    {"Burkes", 4}, {"Stucki", 5}, {"Sierra", 6}, {"Jarvis", 7}, {"Halftone", 8}};
constexpr Choice featherChoices[] = {
    {"Feather None", 0}, {"Feather eigth inch", 125}, {"Feather quarter inch", 250}, {"Feather half inch", 500}};
constexpr Choice draftChoices[] = {{"Draft None", 0}, {"Draft Small", 1}, {"Draft Medium", 2}, {"Draft Large", 3}};

// The feather choice a record shows, compared in whole board units.
const char* featherChoice(const CarvingInfo& i, double unitsPerInch)
{
    auto units = [unitsPerInch](double inches) { return std::round(inches * unitsPerInch); };
    const double feather = units(i.feather.value);
    if (!i.feather.set || feather == 0)
        return "Feather None";
    if (feather == units(0.5))
        return "Feather half inch";
    if (feather == units(0.25))
        return "Feather quarter inch";
    if (feather == units(0.125))
        return "Feather eigth inch";
    return "#customFeather";
}

// The draft choice: the custom action carries the hundreds above a hundred.
const char* draftChoice(const CarvingInfo& i)
{
    static const char* const names[] = {"Draft None", "Draft Small", "Draft Medium", "Draft Large"};
    return i.draft.value >= 0 && i.draft.value <= 3 ? names[i.draft.value] : "Draft Custom";
}

// Shows or hides a widget of a tool bar (the bar shows its widgets through
// their actions).
void showOnBar(QToolBar* bar, QWidget* widget, bool shown)
{
    if (!bar || !widget)
        return;
    for (QAction* a : bar->actions()) {
        if (bar->widgetForAction(a) == widget) {
            a->setVisible(shown);
            break;
        }
    }
    // The bar applies its actions' visibility when it lays itself out;
    // the widget follows at once.
    widget->setVisible(shown);
}

// The box round the selected carvings of a face, in board units; false when
// nothing is selected there.
bool selectionBox(Board* board, int face, Dim* left, Dim* top, Dim* right, Dim* bottom)
{
    // The carvings of a selected group count too: the size shown is that of
    // the box a size typed here scales.
    QList<Carving*> shown;
    CarvingNodeIterator all(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = all.toFirst(); n; n = all.nav(true))
        if (auto* c = static_cast<Carving*>(n); c->selected || c->groupSelected())
            shown.append(c);
    bool any = false;
    for (Carving* c : std::as_const(shown)) {
        Dim x, y, w, h;
        c->dimensionsExact(&x, &y, &w, &h);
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
    return any;
}

// A click leaves a three-state box checked or unchecked, never partly.
void normalise(QCheckBox* box)
{
    if (box && box->checkState() == Qt::PartiallyChecked) {
        const bool blocked = box->blockSignals(true);
        box->setCheckState(Qt::Checked);
        box->blockSignals(blocked);
    }
}

// Shows the active board's selection again and redraws its view.
void refreshFromActiveBoard(MainForm& form)
{
    if (BoardWin* now = form.activeWin(); now && now->board()) {
        BoardCarving::updateCarvingInfo(now->board(), &form.boardHost());
        now->board()->renderInBackground(true);
        now->setFocus(Qt::OtherFocusReason);
        now->update(false);
    }
}

} // namespace

void PathDialogProvider::setInstance(PathDialogProvider* provider)
{
    pathDialogs = provider;
}

PathDialogProvider* PathDialogProvider::instance()
{
    return pathDialogs;
}

// ---- The record road ----

void MainForm::readControls(CarvingInfo* info, Board* board)
{
    const double upm = board->upm;
    auto checked = [this](const char* name) {
        const QAction* a = action(QString::fromUtf8(name));
        return a && a->isChecked();
    };
    if (info->width.set)
        info->width.value = m_widthEdit->value() * upm;
    if (info->height.set)
        info->height.value = m_heightEdit->value() * upm;
    if (info->depth.set)
        info->depth.value = m_depthEdit->value() * upm;
    if (info->length.set)
        info->length.value = m_lengthEdit->value() * upm;
    if (info->rise.set)
        info->rise.value = std::round(m_riseEdit->value());
    if (info->inset.set)
        lastInset = info->inset.value;
    if (info->radius.set)
        info->radius.value = m_angleEdit->value() * upm;
    if (info->angle.set)
        info->angle.value = int(std::lround(m_angleEdit->value()));
    for (const Control& c : controls())
        if (c.mark != Mark::None && c.flags(*info).set)
            c.setValue(*info, checked(c.action));
}

void MainForm::sendCarvingInfo(CarvingInfo* info, bool readControls)
{
    if (fillingControls || !info)
        return;
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    if (readControls)
        this->readControls(info, board);

    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Edit Carving"));

    bool applied;
    if (info->makePattern.set && !board->fullResPreview) {
        // The new pattern is cut from the full-resolution relief.
        board->setFullResPreview(true, false);
        board->renderReal();
        applied = BoardCarving::setCarvingInfo(board, info);
        board->setFullResPreview(false, false);
    } else {
        applied = BoardCarving::setCarvingInfo(board, info);
    }

    refreshFromActiveBoard(*this);

    if (applied && info->cutOut.set && info->cutOut.value) {
        if (auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(CutOutDialogKey))))
            dialog->setHideCutOutChecked(false);
        editCutoutActionActivated(false);
    }
}

// The rules of the selection's commands: each shows what the record offers,
// on the boards it is offered on. Evaluated when a record is shown.
void MainForm::installCarvingRules()
{
    using R = CommandRegistry;
    using Context = R::Context;
    using State = R::State;
    auto onRecord = [this](std::initializer_list<const char*> keys, std::function<State(const CarvingInfo&, const Context&)> rule) {
        m_commands->addRule(keys, R::Record, [rule](const Context& c) { return rule(*c.record, c); });
    };
    // How a board keeps a command from the selection.
    auto outsideOf = [](Outside outside, const Context& c) {
        switch (outside) {
        case Outside::Editor:
            return c.recordEditor();
        case Outside::ProfileOrEnvelope:
            return c.recordProfileOrEnvelope();
        case Outside::EnvelopeOrPath:
            return c.recordEnvelopeOrPath();
        case Outside::Envelope:
            return c.recordBoard && c.recordBoard->envelopeBoard;
        case Outside::Own:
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
        return State{i.cutOut.offered && i.cutOut.value && !c.recordEditor() && c.recordNewerLine(), {}, {}};
    });
    onRecord({"Hide Cutout"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.cutOut.offered && i.cutOut.value && !c.recordEditor(), i.cutHidden.value && !c.recordEditor(), {}};
    });

    // The table's commands; those with a condition of their own below.
    static const char* const own[] = {"Cut Path", "Carve Region", "Laser Fill", "Puff", "Tilt Tool"};
    for (const Control& control : controls()) {
        if (std::find_if(std::begin(own), std::end(own), [&](const char* key) { return qstrcmp(key, control.action) == 0; }) !=
            std::end(own))
            continue;
        m_commands->addRule({control.action}, R::Record, [control, outsideOf](const Context& c) {
            const CarvingInfo& i = *c.record;
            const bool outside = outsideOf(control.outside, c);
            const Offer<void>& offer = control.flags(i);
            State state{offer.offered && !outside, {}, {}};
            if (control.mark == Mark::Value)
                state.checked = control.value(i) && !outside;
            else if (control.mark == Mark::SetValue)
                state.checked = offer.set && control.value(i);
            return state;
        });
    }
    // Cut Path is also offered for outlining patterns.
    onRecord({"Cut Path"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.cutOut.offered || i.outline.offered) && !c.recordEditor(), i.cutOut.set && i.cutOut.value, {}};
    });
    onRecord({"Carve Region", "Laser Fill"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.region.offered && !c.recordEditor(), i.region.offered && i.region.value, {}};
    });
    onRecord({"Puff"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.puff.offered && !c.recordEditor(), i.surface.value == 7, {}};
    });
    onRecord({"Tilt Tool"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.tilt.offered && !c.recordEditor(), i.hTilt != 0 || i.vTilt != 0, {}};
    });

    onRecord({"Center Both"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.hCenter.offered || i.vCenter.offered) && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Center Group Both"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.centerGroupH.offered && i.centerGroupV.offered && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Mirror All"}, [](const CarvingInfo& i, const Context& c) {
        return State{i.mirrorH.offered && i.mirrorV.offered && i.mirrorD.offered && !c.recordEnvelopeOrPath(), {}, {}};
    });
    onRecord({"Remove Cutout"}, [](const CarvingInfo&, const Context& c) {
        auto* editing = qobject_cast<BoardEditor*>(c.view);
        return State{editing && editing->selectionHasCutout(), {}, {}};
    });

    // The choices of a group: each offered with its property, the record's
    // value checked (the others follow their group).
    auto choices = [this](std::span<const Choice> group, std::function<bool(const CarvingInfo&, const Context&)> offered,
                          std::function<const char*(const CarvingInfo&, const Context&)> chosen) {
        for (const Choice& choice : group) {
            const char* key = choice.action;
            m_commands->addRule({key}, R::Record, [key, offered, chosen](const Context& c) {
                State state{offered(*c.record, c), {}, {}};
                if (qstrcmp(chosen(*c.record, c), key) == 0)
                    state.checked = true;
                return state;
            });
        }
    };
    static constexpr Choice featherKeys[] = {{"Feather None", 0}, {"Feather eigth inch", 0},
        {"Feather quarter inch", 0}, {"Feather half inch", 0}, {"#customFeather", 0}};
    choices(featherKeys,
            [](const CarvingInfo& i, const Context& c) { return i.feather.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context& c) {
                const double perInch = c.recordBoard && c.recordBoard->unitsPerInch() > 0
                                           ? double(c.recordBoard->unitsPerInch())
                                           : 1.0;
                return featherChoice(i, perInch);
            });
    static constexpr Choice draftKeys[] = {
        {"Draft None", 0}, {"Draft Small", 1}, {"Draft Medium", 2}, {"Draft Large", 3}, {"Draft Custom", 0}};
    choices(draftKeys,
            [](const CarvingInfo& i, const Context& c) { return i.draft.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return draftChoice(i); });
    choices(ditherChoices,
            [](const CarvingInfo& i, const Context& c) { return i.dither.offered && !c.recordProfileOrEnvelope(); },
            [](const CarvingInfo& i, const Context&) { return choiceFor(ditherChoices, i.dither.value); });
    onRecord({"Edit Cut Path"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.minTabs.offered || i.tabSpacing.offered || i.tabWidth.offered || i.tabHeight.offered) &&
                         !c.recordEditor(),
                     {}, {}};
    });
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
        return LaserProvider::instance() && c.board && (c.board->laser || c.board->isTarvish2()) && !c.recordEditor();
    };
    onRecord({"Material Test"}, [testable](const CarvingInfo&, const Context& c) { return State{testable(c), {}, {}}; });
    onRecord({"Use Settings"}, [testable](const CarvingInfo& i, const Context& c) {
        return State{testable(c) && i.laser.offered && !i.laser.mixed, {}, {}};
    });
    onRecord({"Edge Profile"}, [](const CarvingInfo& i, const Context& c) {
        return State{(i.puff.offered || i.surface.offered) && !c.recordEditor(), i.surface.value == 10, {}};
    });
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
struct MainForm::RecordBoard {
    Board* board = nullptr;
    bool metric = false;
    double upm = 1;
    double unitsPerInch = 1.0;
    bool newer = false;
    bool editor = false;
    bool profileOrEnvelope = false;
    BoardWin* view = nullptr;
    Board* viewBoard = nullptr;
    QString unit;
};

namespace {

void checkAction(const MainForm& form, const char* name, bool on)
{
    if (QAction* a = form.action(QString::fromUtf8(name)))
        a->setChecked(on);
}

} // namespace

void MainForm::setCarvingInfo(Board* board, CarvingInfo* info)
{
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
    fillingControls = true;

    showRecordCommands(i, shown);
    showRecordTilt(i, shown);
    showRecordFeather(i, shown);
    showRecordDraft(i, shown);
    m_laserPage->showLaserSettings(info);
    showRecordCutOut(i, shown);
    showRecordTabs(i, shown);
    showViewRendering(shown);
    showRecordBitOpt(i, shown);

    // The three-state boxes stay silent until the end.
    QCheckBox* const triBoxes[] = {m_piercedBox, m_flattenBox, m_conformBox};
    bool wasBlocked[3] = {};
    for (int k = 0; k < 3; ++k)
        if (triBoxes[k])
            wasBlocked[k] = triBoxes[k]->blockSignals(true);
    showRecordInputs(i, shown);
    showRecordTips(i);
    showRecordSweep(i, shown);
    if (m_recentFiles)
        m_recentFiles->setEnabled(!shown.editor);
    keepRecord(i);

    fillingControls = wasFilling;
    updateComboButtons();
    for (int k = 0; k < 3; ++k)
        if (triBoxes[k])
            triBoxes[k]->blockSignals(wasBlocked[k]);
}

// The selection's commands, by their rules (installCarvingRules).
void MainForm::showRecordCommands(const CarvingInfo& i, const RecordBoard& shown)
{
    CommandRegistry::Context context = commandContext(shown.view);
    context.record = &i;
    context.recordBoard = shown.board;
    m_commands->refresh(CommandRegistry::Record, context);
}

void MainForm::showRecordTilt(const CarvingInfo& i, const RecordBoard& shown)
{
    auto* tilt = panel(QLatin1String(CarvTiltDialogKey));
    if (!i.tilt.offered || shown.editor) {
        disconnect(m_tools.get(), &ToolsController::toolChanged, this, &MainForm::hideTilt);
        if (auto* w = qobject_cast<QWidget*>(tilt))
            w->hide();
        if (shown.view) {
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
void MainForm::showRecordFeather(const CarvingInfo& i, const RecordBoard& shown)
{
    const bool on = i.feather.offered && !shown.profileOrEnvelope;
    if (m_featherButton)
        m_featherButton->setEnabled(on);
    QAction* custom = action(QStringLiteral("#customFeather"));
    if (custom) {
        if (qstrcmp(featherChoice(i, shown.unitsPerInch), "#customFeather") == 0)
            custom->setText(tr("Feather: ") + QString::number(double(i.feather.value), 'G', 3) + tr(" Inch"));
        else
            custom->setText(tr("Feather: Custom"));
    }
    if (m_featherButton)
        m_featherButton->disableDefaultActions(QIcon());
}

// Draft: the custom action carries the hundreds above a hundred.
void MainForm::showRecordDraft(const CarvingInfo& i, const RecordBoard& shown)
{
    const bool on = i.draft.offered && !shown.profileOrEnvelope;
    if (m_draftButton)
        m_draftButton->setEnabled(on);
    QAction* custom = action(QStringLiteral("Draft Custom"));
    if (custom) {
        if (i.draft.value >= 0 && i.draft.value <= 3)
            custom->setText(tr("Draft: Custom"));
        else
            custom->setText(tr("Draft: ") + QString::number(i.draft.value - 100));
    }
    if (m_draftButton)
        m_draftButton->disableDefaultActions(QIcon());
}

// The pass settings the choosers start from, and the cut-out dialog, which
// follows the selection while it is hidden; an open one keeps what the user
// is editing.
void MainForm::showRecordCutOut(const CarvingInfo& i, const RecordBoard& shown)
{
    if (i.routMaxPassDepth.offered && i.routMaxPassDepth.set && !shown.editor)
        lastRoutMaxPassDepth = i.routMaxPassDepth.value;
    if (i.cleanPass.offered && i.cleanPass.set && !shown.editor)
        lastCleanPass = i.cleanPass.value;
    QObject* object = panel(QLatin1String(CutOutDialogKey));
    auto* visible = qobject_cast<QWidget*>(object);
    if (shown.editor || (visible && visible->isVisible()))
        return;
    auto* cutOut = dynamic_cast<CutOutDialogIF*>(object);
    if (cutOut) {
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
    if (i.inset.offered && i.inset.set && shown.board)
        lastInset = i.inset.value;
    if (cutOut) {
        const double upm = shown.upm;
        if (i.cutInset.offered)
            cutOut->setInset(i.cutInset.set ? i.cutInset.value / upm : 0.0, !i.cutInset.set);
        if (i.cutMaxPassDepth.offered)
            cutOut->setMaxPassDepth(i.cutMaxPassDepth.set ? i.cutMaxPassDepth.value / upm : 0.0, !i.cutMaxPassDepth.set);
        if (i.cleanPass.offered)
            cutOut->setCleanPass(i.cleanPass.value);
        if (i.cutBit.offered)
            cutOut->setCurrentBit(i.cutBit.set ? i.cutBit.value : nullptr);
    }
}

// The tab dialog starts from the selection's placed tabs. Its depth is in
// the board's measure unit, as it hands it back.
void MainForm::showRecordTabs(const CarvingInfo& i, const RecordBoard& shown)
{
    if (!i.placeTab.offered || shown.editor)
        return;
    if (auto* tabs = dynamic_cast<TabDialogIF*>(panel(QLatin1String(TabDialogKey)))) {
        tabs->setMetric(shown.metric);
        tabs->setUnitsPerMeasure(int(shown.upm));
        tabs->setPlaceTabProfile(i.placeTabProfile);
        tabs->setPlaceTabHeight(Dim(i.placeTabHeight));
        tabs->setPlaceTabWidth(Dim(i.placeTabWidth));
        tabs->setPlaceTabDepth(i.placeTabDepth / shown.upm);
    }
}

// The view's render quality and the light position.
void MainForm::showViewRendering(const RecordBoard& shown)
{
    if (!shown.view || !shown.board || shown.profileOrEnvelope)
        return;
    const int quality = shown.view->options.renderQuality;
    checkAction(*this,
                quality == 1   ? "Render Best"
                : quality == 2 ? "Render High"
                : quality == 3 ? "Render Low"
                               : "Render Medium",
                true);
    // In the order of the views' light positions.
    static const char* const lights[] = {"Top Left",    "Top Center",  "Top Right",     "Center Right",
                                         "Center Left", "Bottom Left", "Bottom Center", "Bottom Right"};
    const int light = GLWin::_lightPos;
    checkAction(*this, light >= 1 && light <= 7 ? lights[light] : lights[0], true);
}

// Bit optimisation.
void MainForm::showRecordBitOpt(const CarvingInfo& i, const RecordBoard& shown)
{
    const bool on = i.optLevel.offered && !shown.profileOrEnvelope;
    if (m_bitOptButton)
        m_bitOptButton->setEnabled(on);
    if (m_bitOptButton)
        m_bitOptButton->disableDefaultActions(QIcon());
}

// The input tool bar: which fields are offered, their values, and the
// three-state boxes (whose signals the caller holds back).
void MainForm::showRecordInputs(const CarvingInfo& i, const RecordBoard& shown)
{
    const double upm = shown.upm;
    const bool editor = shown.editor;
    const bool profileOrEnvelope = shown.profileOrEnvelope;
    BoardWin* const view = shown.view;
    const QString& unit = shown.unit;

    QToolBar* input = m_form.inputToolbar;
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
    QLabel* depthUnits = m_unitLabels[0];
    QLabel* lengthUnits = m_unitLabels[1];
    QLabel* sizeUnits = m_unitLabels[2];
    const bool depthOn = i.depth.offered && !profileOrEnvelope;
    enableLabel(sizeLabel, i.width.offered || i.height.offered);
    enableLabel(sizeUnits, i.width.offered || i.height.offered);
    if (m_widthEdit)
        m_widthEdit->setEnabled(i.width.offered);
    if (m_heightEdit)
        m_heightEdit->setEnabled(i.height.offered);
    enableLabel(depthLabel, depthOn);
    enableLabel(depthUnits, depthOn);
    if (m_depthEdit)
        m_depthEdit->setEnabled(depthOn && !(i.pierce.set && i.pierce.value));
    if (m_piercedBox)
        m_piercedBox->setEnabled(i.pierce.offered && !editor);
    if (m_flattenBox)
        m_flattenBox->setEnabled(i.flatten.offered && !profileOrEnvelope);
    if (m_conformBox)
        m_conformBox->setEnabled(i.conform.offered && !editor);
    if (m_skipRastersBox) {
        m_skipRastersBox->setEnabled(shown.newer && !editor);
        m_skipRastersBox->setChecked(shown.newer && shown.board->skipRaster);
    }
    if (!i.floorFeather.offered)
        checkAction(*this, "Floor Feather", false);
    enableLabel(lengthLabel, i.length.offered);
    if (m_lengthEdit)
        m_lengthEdit->setEnabled(i.length.offered);
    enableLabel(lengthUnits, i.length.offered || i.rise.offered);
    enableLabel(riseLabel, i.rise.offered);
    if (m_riseEdit)
        m_riseEdit->setEnabled(i.rise.offered);
    const bool angleOn = i.angle.offered || i.radius.offered;
    QAction* currentToolAction = toolAction(m_tools->currentTool());
    const bool trimming = currentToolAction && currentToolAction == action(QStringLiteral("Trim Tool"));
    enableLabel(angleLabel, angleOn);
    if (m_angleEdit)
        m_angleEdit->setEnabled(angleOn);
    showOnBar(input, angleLabel, !trimming);
    showOnBar(input, m_angleEdit, !trimming);

    auto intOnly = [](FractionEdit* e, bool on) {
        if (e && e->fractionValidator())
            e->fractionValidator()->setIntOnly(on);
    };

    // Sizes: a path board's record carries them; elsewhere the view's box.
    if (i.width.set || i.height.set) {
        if (sizeUnits)
            sizeUnits->setText(unit);
    }
    double boxWidth = 0, boxHeight = 0;
    const bool pathBoard = shown.board && shown.board->trajectoryBoard;
    if (view && shown.viewBoard && !pathBoard) {
        Dim left, top, right, bottom;
        if (selectionBox(shown.viewBoard, viewFace(view), &left, &top, &right, &bottom)) {
            boxWidth = double(right) - double(left);
            boxHeight = double(bottom) - double(top);
        }
    }
    if (m_widthEdit) {
        intOnly(m_widthEdit, false);
        if (i.width.set && view)
            m_widthEdit->setValue((pathBoard ? i.width.value : boxWidth) / upm, 3);
        else
            m_widthEdit->clear();
    }
    if (m_heightEdit) {
        intOnly(m_heightEdit, false);
        if (i.height.set && view)
            m_heightEdit->setValue((pathBoard ? i.height.value : boxHeight) / upm, 3);
        else
            m_heightEdit->clear();
    }

    // Length.
    if (m_lengthEdit) {
        if (i.length.offered) {
            if (lengthLabel)
                lengthLabel->setText(tr("Length"));
            m_lengthEdit->setToolTip(tr("Set Carving Length"));
            if (lengthUnits)
                lengthUnits->setText(unit);
            intOnly(m_lengthEdit, false);
            if (i.length.set)
                m_lengthEdit->setValue(i.length.value / upm, 3);
            else
                m_lengthEdit->clear();
        } else {
            m_lengthEdit->clear();
        }
    }

    // Rise: whole numbers.
    if (m_riseEdit) {
        if (!i.rise.offered || profileOrEnvelope) {
            m_riseEdit->clear();
        } else {
            if (riseLabel)
                riseLabel->setText(tr("Height"));
            m_riseEdit->setToolTip(tr("Set Carving Height"));
            if (i.rise.set) {
                intOnly(m_riseEdit, true);
                m_riseEdit->setText(QString::number(qint64(std::trunc(i.rise.value))));
            } else {
                m_riseEdit->clear();
            }
        }
    }

    // The angle entry shows an angle, a radius or a diameter.
    if (m_angleEdit) {
        if (i.angle.offered) {
            angleShowsRadius = false;
            radiusShowsDiameter = false;
            if (angleLabel)
                angleLabel->setText(tr("Angle:"));
            intOnly(m_angleEdit, true);
            if (i.angle.set)
                m_angleEdit->setText(QString::number(i.angle.value));
            else
                m_angleEdit->clear();
        } else if (i.radius.offered) {
            angleShowsRadius = true;
            radiusShowsDiameter = i.radiusIsDiameter;
            if (angleLabel)
                angleLabel->setText(i.radiusIsDiameter ? tr("Diameter:") : tr("Radius:"));
            intOnly(m_angleEdit, false);
            if (i.radius.set)
                m_angleEdit->setValue(i.radius.value / upm, 3);
            else
                m_angleEdit->clear();
        } else {
            m_angleEdit->clear();
        }
    }

    // Depth.
    if (depthOn && depthUnits)
        depthUnits->setText(unit);
    if (i.depth.set && !profileOrEnvelope) {
        if (m_depthEdit) {
            intOnly(m_depthEdit, false);
            m_depthEdit->setValue(i.depth.value / upm, 3);
        }
        lastDepth = Dim(i.depth.value);
    } else {
        if (m_depthEdit)
            m_depthEdit->clear();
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
    showTri(m_piercedBox, i.pierce.offered, i.pierce.set, editor, i.pierce.mixed, i.pierce.value);
    showTri(m_flattenBox, i.flatten.offered, i.flatten.set, profileOrEnvelope, i.flatten.mixed, i.flatten.value);
    showTri(m_conformBox, i.conform.offered, i.conform.set, editor, i.conform.mixed, i.conform.value);

    if (i.floorFeather.set && !profileOrEnvelope)
        checkAction(*this, "Floor Feather", i.floorFeather.value && !i.floorFeather.mixed);
}

// The outline and laser commands' tips.
void MainForm::showRecordTips(const CarvingInfo& i)
{
    // A drawn figure is cut out by its cut path: the greyed command says so.
    if (QAction* cutout = action(QStringLiteral("Carving Cutout")))
        cutout->setToolTip(!i.outline.offered && i.cutOut.offered
                               ? tr("Carving Cutout cuts out a pattern.  To cut out a drawn figure, turn on "
                                    "\"Cut Path\".")
                               : tr("Cut out the selected object(s): offset the outline by 1.5x the bit "
                                    "diameter and pierce it"));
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
void MainForm::showRecordSweep(const CarvingInfo& i, const RecordBoard& shown)
{
    if (!m_sweepButton)
        return;
    m_sweepButton->setEnabled(i.sweep.offered && !shown.editor);
    const char* sweep = i.surface.value == 5   ? "Sweep Corner"
                        : i.surface.value == 6 ? "Sweep Rounded"
                        : i.surface.value == 8 ? "Sweep with Rails"
                                               : nullptr;
    if (QAction* a = sweep ? action(QLatin1String(sweep)) : nullptr)
        m_sweepButton->setDefaultAction(a);
}

// What the choosers and the property commands keep of the shown record.
void MainForm::keepRecord(const CarvingInfo& i)
{
    cutPathAvailable = i.cutOut.offered;
    outlineAvailable = i.outline.offered;

    lastBit = i.bit.set ? i.bit.value : nullptr;

    lastProfile = i.profile.set ? i.profile.value : 0;
    lastProfileReversed = i.reverseProfile.value;
}

// ---- Plain requests ----

namespace {

// One record with one flag raised by the caller.
template <typename Raise>
void send(MainForm& form, bool readControls, Raise raise)
{
    CarvingInfo info;
    raise(info);
    form.sendCarvingInfo(&info, readControls);
}

} // namespace

void MainForm::carvingDepthChanged()
{
    send(*this, true, [](CarvingInfo& i) { i.depth.set = true; });
}

void MainForm::carvingLengthChanged()
{
    send(*this, true, [](CarvingInfo& i) { i.length.set = true; });
}

void MainForm::carvingRiseChanged()
{
    send(*this, true, [](CarvingInfo& i) { i.rise.set = true; });
}

void MainForm::carvingAngleChanged()
{
    send(*this, true, [this](CarvingInfo& i) {
        if (angleShowsRadius) {
            i.radius.set = true;
            i.radiusIsDiameter = radiusShowsDiameter;
        } else {
            i.angle.set = true;
        }
    });
}

void MainForm::floorFeatherChanged()
{
    QAction* floor = action(QStringLiteral("Floor Feather"));
    send(*this, true, [floor](CarvingInfo& i) {
        i.floorFeather.setTo(floor && floor->isChecked());
    });
}

void MainForm::carvingInvert(bool)
{
    send(*this, true, [](CarvingInfo& i) { i.invert.set = true; });
}

void MainForm::carvingHideToggled(bool)
{
    send(*this, true, [](CarvingInfo& i) { i.hide.set = true; });
}

void MainForm::featherFlip()
{
    send(*this, true, [](CarvingInfo& i) { i.featherFlip.set = true; });
}

void MainForm::ReverseCutAction_activated()
{
    send(*this, true, [](CarvingInfo& i) { i.reverseProfileToggle = true; });
}

void MainForm::CopyOffsetAction_activated()
{
    send(*this, true, [](CarvingInfo& i) { i.copyOffset.set = true; });
}

void MainForm::convertToCLines()
{
    send(*this, true, [](CarvingInfo& i) { i.convertToCLines.set = true; });
}

void MainForm::cutFlip()
{
    send(*this, true, [](CarvingInfo& i) { i.cutFlip.set = true; });
    if (BoardWin* view = activeWin())
        view->update(false);
}

void MainForm::cutHide(bool on)
{
    send(*this, true, [on](CarvingInfo& i) {
        i.cutHidden.setTo(on);
    });
    if (BoardWin* view = activeWin())
        view->update(false);
}

void MainForm::sweepRound()
{
    send(*this, true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 6;
        i.sweepVariant = 0;
    });
}

void MainForm::sweepCorner()
{
    send(*this, true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 5;
        i.sweepVariant = 1;
    });
}

void MainForm::sweepRail()
{
    send(*this, true, [](CarvingInfo& i) {
        i.sweep.set = true;
        i.surface.value = 8;
    });
}

// ---- Choices from an action group ----

void MainForm::bitOptSelected(QAction* triggered)
{
    const int level = valueOf(*this, triggered, optChoices);
    if (level < 0)
        return;
    send(*this, true, [level](CarvingInfo& i) {
        i.optLevel.setTo(level);
    });
}

void MainForm::clipSelected(QAction* triggered)
{
    const int type = valueOf(*this, triggered, clipChoices);
    if (type < 0)
        return;
    emit clipTypeChosen(type);
    send(*this, true, [type](CarvingInfo& i) {
        i.clipType.setTo(type);
    });
}

void MainForm::mergeStyleSelected(QAction* triggered)
{
    const int type = valueOf(*this, triggered, mergeChoices);
    if (type < 0)
        return;
    emit mergeTypeChosen(type);
    send(*this, true, [type](CarvingInfo& i) {
        i.mergeType.setTo(type);
    });
}

void MainForm::ditherSelected(QAction* triggered)
{
    const int mode = valueOf(*this, triggered, ditherChoices);
    if (mode < 0)
        return;
    send(*this, true, [mode](CarvingInfo& i) {
        i.dither.setTo(mode);
    });
}

void MainForm::sweepClicked(QAction* triggered)
{
    if (triggered == action(QStringLiteral("Sweep Rounded")))
        sweepRound();
    else if (triggered == action(QStringLiteral("Sweep Corner")))
        sweepCorner();
    else if (triggered == action(QStringLiteral("Sweep with Rails")))
        sweepRail();
}

void MainForm::featherSelected(QAction* triggered)
{
    double inches = -1;
    if (QAction* custom = action(QStringLiteral("#customFeather")); triggered && triggered == custom) {
        // The value stands between the text's first and last space.
        const QString text = custom->text();
        const qsizetype first = text.indexOf(QLatin1Char(' '));
        const qsizetype last = text.lastIndexOf(QLatin1Char(' '));
        double start = 0;
        if (first >= 0 && last > first) {
            bool ok = false;
            start = text.mid(first + 1, last - first - 1).toDouble(&ok);
            if (!ok || !std::isfinite(start))
                start = 0;
        }
        EntryDialog popup(this, QCursor::pos());
        popup.setValue(start, 3, 0, 1);
        if (Prompts::instance().dialog(&popup, QStringLiteral("EntryDialog")) != QDialog::Accepted)
            return;
        const double typed = popup.getValue();
        inches = std::isfinite(typed) ? std::clamp(typed, 0.0, 1.0) : 0.0;
    } else {
        const int thousandths = valueOf(*this, triggered, featherChoices);
        if (thousandths < 0)
            return;
        inches = thousandths / 1000.0;
    }
    send(*this, true, [inches](CarvingInfo& i) {
        i.feather.setTo(float(inches));
    });
}

void MainForm::draftSelected(QAction* triggered)
{
    int draft = -1;
    if (QAction* custom = action(QStringLiteral("Draft Custom")); triggered && triggered == custom) {
        // The whole number after the text's first space.
        const QString text = custom->text();
        const qsizetype first = text.indexOf(QLatin1Char(' '));
        bool ok = false;
        int start = first >= 0 ? text.mid(first + 1).trimmed().toInt(&ok) : 0;
        if (!ok)
            start = 0;
        EntryDialog popup(this, QCursor::pos());
        popup.setValue(start, 0, 1, 32);
        if (Prompts::instance().dialog(&popup, QStringLiteral("EntryDialog")) != QDialog::Accepted)
            return;
        const double typed = popup.getValue();
        const int v = std::isfinite(typed) ? int(std::clamp(typed, -1.0, 1000.0)) : 0;
        draft = v <= 0 ? 0 : v < 32 ? 100 + v : 132;
    } else {
        draft = valueOf(*this, triggered, draftChoices);
        if (draft < 0)
            return;
    }
    send(*this, true, [draft](CarvingInfo& i) {
        i.draft.setTo(draft);
    });
}

// ---- Layout ----

void MainForm::center(QAction* triggered)
{
    if (!triggered)
        return;
    if (triggered == action(QStringLiteral("Center Group Horizontally")) ||
        triggered == action(QStringLiteral("Center Group Vertically")) ||
        triggered == action(QStringLiteral("Center Group Both"))) {
        align(triggered);
        return;
    }
    QAction* h = action(QStringLiteral("Center Horizontally"));
    QAction* v = action(QStringLiteral("Center Vertically"));
    if (triggered == v) {
        send(*this, true, [](CarvingInfo& i) { i.vCenter.set = true; });
    } else if (triggered == h) {
        send(*this, true, [](CarvingInfo& i) { i.hCenter.set = true; });
    } else if (triggered == action(QStringLiteral("Center Both"))) {
        // The two check marks first show the selection.
        if (BoardWin* view = activeWin(); view && view->board())
            BoardCarving::updateCarvingInfo(view->board(), m_boardHost.get());
        const bool both = h->isChecked() && v->isChecked();
        h->setChecked(!both);
        v->setChecked(!both);
        send(*this, true, [](CarvingInfo& i) {
            i.hCenter.set = true;
            i.vCenter.set = true;
        });
    }
}

void MainForm::align(QAction* triggered)
{
    if (!triggered)
        return;
    CarvingInfo info;
    auto is = [this, triggered](const char* name) { return triggered == action(QString::fromUtf8(name)); };
    if (is("Align Top"))
        info.alignTop.set = true;
    else if (is("Align Bottom"))
        info.alignBottom.set = true;
    else if (is("Align Left"))
        info.alignLeft.set = true;
    else if (is("Align Right"))
        info.alignRight.set = true;
    else if (is("Align Center Horizontally"))
        info.alignCentresH.set = true;
    else if (is("Align Center Vertically"))
        info.alignCentresV.set = true;
    else if (is("Center Group Horizontally"))
        info.centerGroupH.set = true;
    else if (is("Center Group Vertically"))
        info.centerGroupV.set = true;
    else if (is("Center Group Both"))
        info.centerGroupH.set = info.centerGroupV.set = true;
    else
        return;
    sendCarvingInfo(&info, true);
}

void MainForm::mirror(QAction* triggered)
{
    if (!triggered)
        return;
    QAction* h = action(QStringLiteral("Mirror Horizontally"));
    QAction* v = action(QStringLiteral("Mirror Vertically"));
    QAction* d = action(QStringLiteral("Mirror Diagonally"));
    if (triggered == h) {
        send(*this, true, [](CarvingInfo& i) { i.mirrorH.set = true; });
    } else if (triggered == v) {
        send(*this, true, [](CarvingInfo& i) { i.mirrorV.set = true; });
    } else if (triggered == d) {
        send(*this, true, [](CarvingInfo& i) { i.mirrorD.set = true; });
    } else if (triggered == action(QStringLiteral("Mirror All"))) {
        const bool state = !(h->isChecked() && v->isChecked() && d->isChecked());
        for (QAction* a : {h, v, d})
            a->setChecked(state);
        send(*this, true, [](CarvingInfo& i) { i.mirrorH.set = i.mirrorV.set = i.mirrorD.set = true; });
    } else if (triggered == action(QStringLiteral("Mirror Across Line"))) {
        // The view's own tool: no record, the active view starts it.
        if (auto* view = qobject_cast<BoardEditor*>(activeWin()))
            view->startMirrorAcrossLine();
    }
}

void MainForm::flipRotate(QAction* triggered)
{
    if (!triggered)
        return;
    auto is = [this, triggered](const char* name) { return triggered == action(QString::fromUtf8(name)); };
    CarvingInfo info;
    if (is("Flip Horizontally")) {
        info.flipH.set = true;
    } else if (is("Flip Vertically")) {
        info.flipV.set = true;
    } else if (is("Rotate 180°")) {
        info.rotate.setTo(180);
    } else if (is("Rotate 90° CCW")) {
        info.rotate.setTo(90);
    } else if (is("Rotate 90° CW")) {
        info.rotate.setTo(-90);
    } else {
        return;
    }
    sendCarvingInfo(&info, true);
}

// ---- Three-state boxes ----

void MainForm::piercedChanged()
{
    normalise(m_piercedBox);
    const bool on = m_piercedBox->checkState() == Qt::Checked;
    send(*this, true, [on](CarvingInfo& i) {
        i.pierce.setTo(on);
    });
}

void MainForm::flattenChanged()
{
    normalise(m_flattenBox);
    const bool on = m_flattenBox->checkState() == Qt::Checked;
    send(*this, true, [on](CarvingInfo& i) {
        i.flatten.setTo(on);
    });
}

void MainForm::conformChanged(bool)
{
    QCheckBox* box = findChild<QCheckBox*>(QStringLiteral("conformBox"));
    normalise(box);
    const bool on = box && box->checkState() == Qt::Checked;
    send(*this, true, [on](CarvingInfo& i) {
        i.conform.setTo(on);
    });
}

// ---- Resizing the selection ----

bool MainForm::checkSize(Board* board, double newSize, double current, const QString& name)
{
    const double longest = std::max(board->faceWidth(0), board->faceHeight(0));
    if (newSize > 4 * longest) {
        qDebug("MainForm: refusing a %s of %d units -- more than 4x the board's longest side (%d)",
               qPrintable(name), int(newSize), int(longest));
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Size Too Large"),
                                tr("That %1 is more than four times the size of the board, so it was not "
                                   "applied.\n\nCheck the number and the units, and try again.")
                                    .arg(name),
                                {tr("OK")});
        return false;
    }
    if (Dim(newSize).isEqual(0) || newSize < 0) {
        qDebug("MainForm: ignoring a %s of %d units -- a resize may not collapse the selection", qPrintable(name),
               int(newSize));
        return false;
    }
    if (Dim(current).isEqual(0) || current < 0) {
        qDebug("MainForm: ignoring a %s: the selection measures 0 units across, so there is no scale to apply",
               qPrintable(name));
        return false;
    }
    return true;
}

void MainForm::resizeSelection(bool width)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const bool keep = m_aspectLock && m_aspectLock->isChecked();
    if (board->trajectoryBoard) {
        send(*this, true, [width, keep](CarvingInfo& i) {
            (width ? i.width.set : i.height.set) = true;
            i.keepProportions = keep;
        });
        return;
    }

    BoardWin::GroupBox& box = view->groupBox;
    box.rebuild(board);
    const double startX = box.left, startY = box.top, endX = box.right, endY = box.bottom;
    qDebug("initial: startX = %d, startY = %d, endX = %d, endY = %d", int(startX), int(startY), int(endX),
           int(endY));
    double newW = m_widthEdit->value() * board->upm;
    double newH = m_heightEdit->value() * board->upm;
    const double curW = endX - startX, curH = endY - startY;
    const QString wName = QStringLiteral("width"), hName = QStringLiteral("height");
    const bool accepted = !box.carvings.isEmpty() &&
                          (width ? checkSize(board, newW, curW, wName) && checkSize(board, newH, curH, hName)
                                 : checkSize(board, newH, curH, hName) && checkSize(board, newW, curW, wName));
    if (accepted) {
        if (keep) {
            if (width)
                newH = newH * newW / curW;
            else
                newW = newW * newH / curH;
        }
        if (width)
            qDebug("current width = %d, new width = %d", int(curW), int(newW));
        else
            qDebug("current height = %d, new height = %d", int(curH), int(newH));
        const double newX = (startX + endX) / 2 - newW / 2;
        const double newY = (startY + endY) / 2 - newH / 2;
        qDebug("newX = %d, newY = %d", int(newX), int(newY));
        Undo* undo = view->undoHistory;
        if (undo)
            undo->checkPoint(tr("Scale Figures"));
        // About the centre of the box.
        box.anchorX = (startX + endX) / 2;
        box.anchorY = (startY + endY) / 2;
        box.anchorXFixed = box.anchorYFixed = false;
        const bool done = box.scale(startX, startY, newX, newY, keep, undo, nullptr);
        qDebug("group scale success = %s", done ? "true" : "false");
        box.refreshBounds();
    }
    // The refresh shows the selection's real size again. It opens no step
    // of its own, so that the resize stays the last step, "Scale Figures".
    refreshFromActiveBoard(*this);
}

void MainForm::carvingWidthChanged()
{
    resizeSelection(true);
}

void MainForm::carvingHeightChanged()
{
    resizeSelection(false);
}

// ---- Cut path and the cut-out dialog ----

void MainForm::cutPath(bool on)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    QAction* cut = action(QStringLiteral("Cut Path"));
    if (board) {
        bool hasCutout = false;
        for (Carving* c : selectedCarvings(board, viewFace(view)))
            hasCutout = hasCutout || c->cutOut;
        if (hasCutout) {
            cut->setChecked(true);
            editCutoutActionActivated(true);
            return;
        }
    }
    if (on && !cutPathAvailable && outlineAvailable && view) {
        // Cut paths round the selected patterns' outlines; a view that
        // cannot edit makes none.
        auto* editor = qobject_cast<BoardEditor*>(view);
        if (editor && editor->cutOutlinePatterns()) {
            if (auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(CutOutDialogKey))))
                dialog->setHideCutOutChecked(false);
            editCutoutActionActivated(false);
        }
        return;
    }
    send(*this, true, [](CarvingInfo& i) { i.cutOut.set = true; });
}

void MainForm::editCutoutActionActivated(bool showRemove)
{
    auto* dialog = dynamic_cast<CutOutDialogIF*>(panel(QLatin1String(CutOutDialogKey)));
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!dialog || !board)
        return;
    dialog->setRemoveButtonShown(showRemove);
    const int face = viewFace(view);
    const int result = dialog->exec(board, face);
    if (result == CutOutDialogIF::RemoveCutout) {
        // The editing view removes the selection's cut-out as its own step; a
        // view that cannot edit switches it off through the record.
        if (auto* editor = qobject_cast<BoardEditor*>(view)) {
            editor->removeSelectedCutout();
            return;
        }
        send(*this, false, [](CarvingInfo& i) {
            i.cutOut.setTo(false);
        });
        return;
    }
    if (result != QDialog::Accepted)
        return;

    const CutOutDialogIF::Changes changes = dialog->changes();
    const double upm = board->upm;
    CarvingInfo info;
    if (changes.minTabsChanged) {
        info.minTabs.setTo(changes.minTabs);
    }
    if (changes.tabSpacingChanged && changes.tabSpacing > 0) {
        info.tabSpacing.setTo(changes.tabSpacing);
    }
    if (changes.tabWidthChanged) {
        info.tabWidth.setTo(changes.tabWidth);
    }
    if (changes.tabHeightChanged) {
        info.tabHeight.setTo(changes.tabHeight);
    }
    if (changes.insetChanged) {
        info.cutInset.setTo(changes.inset * upm);
    }
    if (changes.maxPassDepthChanged) {
        info.cutMaxPassDepth.setTo(changes.maxPassDepth * upm);
        lastCutMaxPassDepth = info.cutMaxPassDepth.value;
    }
    if (changes.cleanPassChanged) {
        info.cleanPass.setTo(changes.cleanPass);
    }
    if (changes.bit) {
        info.cutBit.setTo(changes.bit);
    }

    // The tabs are placed again inside the same step, before the refresh
    // renders, so that one Undo takes the whole dialog result back.
    if (fillingControls)
        return;
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Edit Carving"));
    const bool applied = BoardCarving::setCarvingInfo(board, &info);
    if (applied) {
        const bool all = info.minTabs.set || info.tabSpacing.set || info.tabWidth.set;
        for (Carving* c : selectedCarvings(board, face)) {
            Cut* cut = cutOf(c);
            if (cut && c->cutOut && (all || cut->tabCount() == 0))
                BoardCarving::placeTabs(cut);
        }
    }
    refreshFromActiveBoard(*this);
}

// ---- Choosing bits and profiles ----

void MainForm::selectGlobalCarvingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), this, QString()));
    chooser->setBit(board->patternBit(), BitSelect::BoardBit);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) == 1)
        board->setPatternBit(chooser->bit(), true);
}

void MainForm::selectGlobalRoughingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), this, QString()));
    chooser->setBit(board->roughBit(), BitSelect::BoardBit);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) == 1)
        board->setRoughBit(chooser->bit(), true);
}

void MainForm::selectIndividualCarvingBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The common bit of the selected carvings, or none when they differ.
    Bit* common = nullptr;
    bool found = false;
    for (Carving* c : selectedCarvings(board, viewFace(view))) {
        Cut* cut = cutOf(c);
        Bit* bit = cut ? cut->bit : nullptr;
        if (!found) {
            if (!bit)
                continue;
            found = true;
            common = bit;
            qDebug("found bit: %s", qPrintable(bit ? bit->description.name : QStringLiteral("None")));
        } else if (bit != common) {
            qDebug("mixed bit selection, resetting to NULL");
            common = nullptr;
            break;
        }
    }
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), this, QString()));
    chooser->disableDepth();
    chooser->disableMaxPassDepth();
    chooser->disableInset();
    chooser->setBit(common, BitSelect::IndividualBit);
    chooser->setInset(0);
    chooser->setCleanPass(lastCleanPass);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
        return;
    Bit* chosen = chooser->bit();
    send(*this, false, [chosen](CarvingInfo& i) {
        i.individualBit.setTo(chosen);
    });
}

void MainForm::selectBit()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    bool vectors = false, rasters = false, shadedPatterns = false;
    for (Carving* c : selectedCarvings(board, viewFace(view))) {
        if (c->carvingType() != Carving::PatternCarving) {
            vectors = true;
            continue;
        }
        const Pattern::Data* body = c->pattern.body;
        const int mode = body ? int(body->renderMode) : 0;
        if (!body || mode == 0)
            rasters = true;
        else if (mode == 1 || mode == 2)
            shadedPatterns = true;
    }

    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, viewFace(view), this, QString()));
    // The chooser passes lengths in inches.
    const double perInch = board->unitsPerInch();
    if (rasters && !vectors) {
        chooser->disableDepth();
        chooser->disableMaxPassDepth();
        chooser->disableInset();
        chooser->setBit(nullptr, BitSelect::BoardBit);
        if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
            return;
        board->setPatternBit(chooser->bit(), true);
        CarvingInfo refresh;
        sendCarvingInfo(&refresh, false);
        return;
    }
    chooser->setDepth(lastDepth.isEqual(0) ? 0.0 : lastDepth / perInch);
    chooser->setInset(lastInset.isEqual(0) ? 0.0 : lastInset / perInch);
    chooser->setMaxPassDepth(lastRoutMaxPassDepth / perInch);
    chooser->setCleanPass(lastCleanPass);
    chooser->setBit(lastBit, shadedPatterns && !vectors ? BitSelect::VectorBit : BitSelect::CarvingBit);
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
        return;
    CarvingInfo info;
    info.bit.setTo(chooser->bit());
    info.depth.setTo(chooser->depth() * perInch);
    info.inset.setTo(chooser->inset() * perInch);
    info.routMaxPassDepth.setTo(chooser->maxPassDepth() * perInch);
    info.cleanPass.setTo(chooser->cleanPass());
    sendCarvingInfo(&info, false);
}

void MainForm::editBit()
{
    std::unique_ptr<BitSelect> chooser(BitSelect::create(nullptr, 0, this, QString()));
    Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect"));
    CarvingInfo refresh;
    sendCarvingInfo(&refresh, false);
}

void MainForm::selectProfile()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const float perInch = board->unitsPerInch();
    CarvingCutDialog chooser(board, viewFace(view), this, nullptr, true);
    chooser.setProfile(lastBit, CarvingCutDialog::Profile(lastProfile), float(lastDepth / perInch),
                       lastProfileReversed);
    if (Prompts::instance().dialog(&chooser, QStringLiteral("CarvingCutDialog")) != 1)
        return;
    lastBit = chooser._profileBit;
    lastDepth = double(chooser._depth) * perInch;
    lastProfile = int(chooser._profile);
    CarvingInfo info;
    info.bit.setTo(lastBit);
    info.depth.setTo(lastDepth);
    info.profile.setTo(lastProfile);
    info.reverseProfile.setTo(chooser._reversed);
    sendCarvingInfo(&info, false);
}

// ---- Path offset and simplify ----

void MainForm::pathOffset()
{
    BoardWin* view = activeWin();
    PathDialogProvider* provider = PathDialogProvider::instance();
    if (!provider || !view || !view->board())
        return;
    if (QWidget* dialog = provider->createPathOffsetDialog(*this))
        dialog->show();
}

void MainForm::pathSimplify()
{
    BoardWin* view = activeWin();
    PathDialogProvider* provider = PathDialogProvider::instance();
    if (!provider || !view || !view->board())
        return;
    if (QWidget* dialog = provider->createPathSimplifyDialog(*this))
        dialog->show();
}

namespace {

// Sends a record as a step of its own and remembers that step.
void sendTry(MainForm& form, CarvingInfo& info, UndoEvent*& step, Undo*& history, QPointer<QObject>& owner,
             int& end)
{
    BoardWin* view = form.activeWin();
    Board* board = view ? view->board() : nullptr;
    step = nullptr;
    history = board ? board->undoHistory() : nullptr;
    owner = board;
    const int before = history ? history->position : 0;
    form.sendCarvingInfo(&info, false);
    // The step the send opened is the last check point of the history.
    end = history ? history->position : -1;
    if (history) {
        // Never a step from before this try (a send that was dropped opens none).
        for (int i = history->position - 1; i >= std::max(0, before - 1); --i) {
            if (history->isCheckPoint(history->events[i])) {
                step = history->events[i];
                break;
            }
        }
    }
}

} // namespace

void MainForm::doPathOffset(float distance, int fillet)
{
    BoardWin* view = activeWin();
    if (!view || !view->board())
        return;
    CarvingInfo info;
    info.pathOffset.setTo(double(distance) * view->board()->upm);
    info.filletType = fillet;
    sendTry(*this, info, m_pathTryStep, m_pathTryHistory, m_pathTryOwner, m_pathTryEnd);
}

void MainForm::doPathSimplify(float tolerance, float angle)
{
    BoardWin* view = activeWin();
    if (!view || !view->board())
        return;
    CarvingInfo info;
    info.pathSimplify.set = true;
    info.simplifyTolerance = double(tolerance) * view->board()->upm;
    info.simplifyCornerAngle = angle;
    sendTry(*this, info, m_pathTryStep, m_pathTryHistory, m_pathTryOwner, m_pathTryEnd);
}

bool MainForm::undoPathTry()
{
    UndoEvent* step = std::exchange(m_pathTryStep, nullptr);
    Undo* history = std::exchange(m_pathTryHistory, nullptr);
    if (!step || !history || !m_pathTryOwner)
        return false;
    const int end = std::exchange(m_pathTryEnd, -1);
    const int at = int(history->events.indexOf(step));
    // Only a done step with nothing recorded after it: an edit made since
    // (even one that reused an empty step) moves the history on.
    if (at < 0 || at >= history->position || history->position != end)
        return false;
    for (int i = at + 1; i < history->position; ++i)
        if (history->isCheckPoint(history->events[i]))
            return false;
    // Back to the event before the step, so that the step itself goes too.
    const bool undone = at > 0 ? history->undo(history->events[at - 1], true) : history->undo(step, true);
    if (BoardWin* view = activeWin(); view && view->board()) {
        BoardCarving::updateCarvingInfo(view->board(), m_boardHost.get());
        view->board()->renderInBackground(true);
        view->update(false);
    }
    return undone;
}

QString MainForm::getBoardSystem(bool* metric) const
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QString();
    if (metric)
        *metric = board->isMetric();
    return board->isMetric() ? QStringLiteral("cm") : QStringLiteral("in");
}

// ---- Board and view commands ----

void MainForm::setFullResPreview(bool on)
{
    qDebug("MainForm::setFullResPreview: set = %d", int(on));
    QAction* toggle = action(QStringLiteral("Preview Full Res"));
    if (toggle && toggle->isChecked() != on)
        toggle->toggle();
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    qDebug("setFullResPreview: %d", int(on));
    if (bool(board->fullResPreview) == on)
        return;
    if (on && !m_compiling->confirmFullResPreview(board)) {
        if (toggle)
            toggle->setChecked(false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    board->setFullResPreview(on, true);
    view->update(false);
    QApplication::restoreOverrideCursor();
}

void MainForm::boardViewSpinToggled(bool on)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const QAction* spin = action(QStringLiteral("Work Rotated 90°"));
    const int wanted = on && spin ? spin->data().toInt() : 0;
    if (board->rotary || board->fourthAxis || isEditorBoard(board) || board->sled) {
        qDebug("work rotated: not offered for this kind of board");
        return;
    }
    if (board->viewSpin == wanted)
        return;
    board->viewSpin = wanted;
    view->applyBoardViewSpin();
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, true);
    updateActions(view);
    qDebug("work rotated: %.0f degrees", double(wanted));
}

void MainForm::skipRasterChanged(bool on)
{
    if (BoardWin* view = activeWin(); view && view->board())
        view->board()->skipRaster = on;
}

void MainForm::autoOptimizeSelected()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Auto Optimize"));
    int changed = 0;
    for (int face = 0; face < Board::FaceCount; ++face)
        changed += BoardCarving::autoOptimize(board, face);
    BoardCarving::updateCarvingInfo(board, m_boardHost.get());
    board->renderInBackground(true);
    view->setFocus(Qt::OtherFocusReason);
    view->update(false);
    statusBar()->showMessage(changed ? tr("Auto Optimize: updated %n carving(s).", nullptr, changed)
                                     : tr("Auto Optimize: nothing to change in the selection."),
                             4000);
}

void MainForm::designTipsSelected()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    if (QWidget* focus = QApplication::focusWidget();
        focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)))
        focus->clearFocus();
    if (designTipsWindow) {
        designTipsWindow->raise();
        designTipsWindow->activateWindow();
        return;
    }
    auto* tips = qobject_cast<QWidget*>(PanelRegistry::create(QStringLiteral("DesignTipsDialog"), *this, this));
    if (!tips)
        return;
    designTipsWindow = tips;
    tips->show();
}

void MainForm::hideTilt()
{
    disconnect(m_tools.get(), &ToolsController::toolChanged, this, &MainForm::hideTilt);
    if (auto* tilt = qobject_cast<QWidget*>(panel(QLatin1String(CarvTiltDialogKey))))
        tilt->hide();
    if (BoardWin* view = activeWin()) {
        view->tiltShown = false;
        view->update(false);
    }
}

void MainForm::updateComboButtons()
{
    for (ComboToolButton* button : findChildren<ComboToolButton*>())
        button->updateDefaultAction();
}

void MainForm::updateCarvingBitButtons(Board* board)
{
    const bool newer = board && (board->isTarvish() || board->isTarvish2());
    if (m_roughingBitButton)
        m_roughingBitButton->setVisible(newer);
    if (m_individualBitButton)
        m_individualBitButton->setVisible(newer);
    if (m_roughingBitButton && m_individualBitButton) {
        QWidget* holder = m_roughingBitButton->parentWidget();
        if (auto* grid = holder ? qobject_cast<QGridLayout*>(holder->layout()) : nullptr) {
            int w = 0;
            if (newer) {
                const int d =
                    std::max(m_roughingBitButton->sizeHint().width(), m_individualBitButton->sizeHint().width());
                w = std::max(d, 106) + 12;
            }
            m_roughingBitButton->setMinimumWidth(w);
            m_individualBitButton->setMinimumWidth(w);
            grid->setColumnMinimumWidth(2, w);
        }
    }
    if (RibbonBar* bar = ribbonBar())
        bar->updateGeometry();
}

void MainForm::updatePasteAction()
{
    refreshCommands(CommandRegistry::Clipboard);
}

void MainForm::resetToolChanged(bool on)
{
    m_resetTool = on;
}

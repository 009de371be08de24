// The controls of the carving properties, built where the window's tool bars
// and ribbon pages ask for them: the input tool bar's value fields and boxes,
// the layout tool bar's center, mirror, flip and align buttons, the Carving
// page's bit, optimization and modeling groups and the Vectoring page's
// conform and skip-rasters boxes; what they show of the board in front; and
// the value fields' select-on-focus, apply-on-leaving behaviour.
#include "mainwindow/CarvingPropertiesController.h"

#include "board/Board.h"
#include "core/Undo.h"
#include "mainwindow/ActionIcons.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/RibbonGroupBuilder.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"
#include "widgets/FractionEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace {

// Wrapping is off so that a caption keeps to a single line when the bar gets narrow. The parent
// may be null, as it is for the blank spacer label, because adding a widget to a tool bar hands
// its ownership to the bar.
QLabel* barLabel(const QString& text, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setWordWrap(false);
    return made;
}

// The input bar's labels that the selection relabels and hides.
QLabel* named(QLabel* label, const char* name)
{
    // Returns the label it was given, so naming fits inside the call that adds the label to the
    // bar. The name is how other code can find the label again, since no pointer to it is kept
    // here.
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// ---- The input tool bar ----

void CarvingPropertiesController::buildInputBar(QToolBar* bar)
{
    using C = CarvingPropertiesController;
    // Fills m_controls from left to right in the order the bar shows its entries. The pointers
    // stored here are what the later methods test for null, so a control that has not been built
    // yet is passed over by them.
    Controls& c = m_controls;
    c.inputBar = bar;
    bar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }QMenu {font-size: 13;}"));
    bar->setIconSize(QSize(32, 32));
    bar->setMinimumHeight(32);

    // The lambda below captures this by reference and overwrites it on every call, so it has to be
    // read before the next field is made.
    QAction* fieldEntry = nullptr; // the bar's entry of the last field made
    // Makes a value field whose slot hangs on returnPressed alone. Typing by itself applies
    // nothing; valueFieldEvent emits the same signal when an edited field loses the focus, so both
    // ways of finishing an edit end in this slot.
    auto field = [this, bar, &fieldEntry](const QString& tip, int minWidth, int maxWidth, void (C::*slot)()) {
        auto* edit = new FractionEdit(bar);
        edit->setToolTip(tip);
        edit->setMinimumWidth(minWidth);
        edit->setMaximumSize(maxWidth, 30);
        connect(edit, &QLineEdit::returnPressed, this, slot);
        fieldEntry = bar->addWidget(edit);
        return edit;
    };
    // The text is a starting value. setUnitLabels rewrites the labels kept in c.units when it is
    // given a board.
    auto unit = [bar] {
        QLabel* made = barLabel(tr("in"), bar);
        bar->addWidget(made);
        return made;
    };
    bar->addWidget(named(barLabel(tr("Depth"), bar), "depthLabel"));
    c.depth = field(tr("Set Carving Depth"), 40, 50, &C::carvingDepthChanged);
    c.units[0] = unit();
    // A label of three blanks serves as a gap that is narrower than a separator and has no line.
    bar->addWidget(barLabel(QStringLiteral("   "), nullptr));

    // Each box carries its entry of the bar, shown or hidden by the rule of
    // the key the registry adopts it under.
    auto box = [this, bar](
                   const QString& text, const QString& tip, void (C::*slot)(), QAction** entry, const char* key) {
        // With the third state on, a user's click cycles from unchecked to partially checked to
        // checked and back. The slots take no argument, so they learn the new state from the box
        // itself.
        auto* made = new QCheckBox(text, bar);
        made->setToolTip(tip);
        made->setTristate(true);
        connect(made, &QCheckBox::clicked, this, slot);
        *entry = bar->addWidget(made);
        // A tool bar shows or hides a widget through the action that addWidget returned, not
        // through the widget. Putting that action on the box as well lets code that has just the
        // box reach its bar entry.
        made->addAction(*entry);
        m_commands.adopt(key, *entry);
        return made;
    };
    c.pierced = box(tr("Pierced"), tr("Pierce Through Board"), &C::piercedChanged, &c.piercedAction, "#piercedBox");
    // Hidden from the start; shown for turned boards.
    c.flatten = box(tr("Flatten"), tr("Flatten Region on Rotary/4th Axis Board"), &C::flattenChanged, &c.flattenAction,
        "#flattenBox");
    bar->addAction(action(QStringLiteral("Look At")));
    bar->addSeparator();

    bar->addWidget(named(barLabel(tr("Height"), bar), "riseLabel"));
    c.rise = field(tr("Set Carving Height"), 40, 50, &C::carvingRiseChanged);
    bar->addSeparator();

    bar->addWidget(named(barLabel(tr("Length"), bar), "lengthLabel"));
    c.length = field(tr("Set Carving Length"), 48, 66, &C::carvingLengthChanged);
    c.units[1] = unit();
    bar->addSeparator();

    // The bar shows its widgets through their actions: the angle's are the
    // registry's, hidden for the trim tool.
    m_commands.adopt("#angleLabel", bar->addWidget(named(barLabel(tr("Angle"), bar), "angleLabel")));
    c.angle = field(tr("Set Carving Angle"), 48, 66, &C::carvingAngleChanged);
    // fieldEntry still holds the angle field's entry here, because no other field was made since.
    // A call to field() between these two statements would register the wrong field under this
    // key.
    m_commands.adopt("#angleField", fieldEntry);
    bar->addSeparator();

    bar->addWidget(named(barLabel(tr("Size"), bar), "sizeLabel"));
    c.width = field(tr("Set Carving Width"), 48, 66, &C::carvingWidthChanged);
    c.aspectLock = new QPushButton(bar);
    c.aspectLock->setFixedSize(22, 22);
    QIcon lock;
    // The icon holds one pixmap for On and one for Off, so Qt swaps the picture with the checked
    // state and no toggle handler is needed. The button starts checked, showing the lock picture.
    lock.addPixmap(ActionIcons::icon(QStringLiteral(":/Lock Aspect Ratio")).pixmap(22, 22), QIcon::Normal, QIcon::On);
    lock.addPixmap(
        ActionIcons::icon(QStringLiteral(":/Unlock Aspect Ratio")).pixmap(22, 22), QIcon::Normal, QIcon::Off);
    c.aspectLock->setIcon(lock);
    c.aspectLock->setCheckable(true);
    c.aspectLock->setChecked(true);
    bar->addWidget(c.aspectLock);
    c.height = field(tr("Set Carving Height"), 48, 66, &C::carvingHeightChanged);
    c.units[2] = unit();

    // The table that the event filter compares against. A new value field must be added here to
    // get the focus behaviour, and m_valueFields must have room for it, since std::copy does not
    // check the size of its target.
    QLineEdit* const fields[] = {c.depth, c.length, c.rise, c.angle, c.width, c.height};
    std::copy(std::begin(fields), std::end(fields), std::begin(m_valueFields));
}

// Must run after buildInputBar, which fills the table; entries that are null are skipped. Calling
// it again is harmless, because Qt moves an already installed filter object to the front and does
// not install it twice.
void CarvingPropertiesController::watchValueFields()
{
    for (QLineEdit* field : m_valueFields) {
        if (field)
            field->installEventFilter(this);
    }
}

// Line edits in the table go to valueFieldEvent, and its answer decides whether the event still
// reaches the field. Any other object, including a line edit outside the table, gets the base
// class's handling.
bool CarvingPropertiesController::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* field = qobject_cast<QLineEdit*>(watched);
        field && std::find(std::begin(m_valueFields), std::end(m_valueFields), field) != std::end(m_valueFields))
        return valueFieldEvent(field, event);
    return QObject::eventFilter(watched, event);
}

// Returning true swallows the event, false lets the field handle it too. For a click into an
// unfocused field, FocusIn sets m_selectingField, the press and moves are swallowed, and the
// release clears it. A second click then passes through and places the cursor as usual.
bool CarvingPropertiesController::valueFieldEvent(QLineEdit* field, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // The whole value is selected; the click that gave the focus (which
        // arrives after it) must not undo the selection.
        // The line edit's own focus handling runs after this filter and may
        // place the cursor: select again once it is done.
        field->selectAll();
        // Runs on the next pass of the event loop. Giving the field as context object drops the
        // call if the field is destroyed before then.
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
        // Focus by Tab or from code has no mouse press following it, so the field is not marked.
        // Marking it then would swallow the user's next, unrelated click.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            m_selectingField = field;
        return false;
    // Moves are held back along with the press, since a small drag during the first click would
    // otherwise replace the full selection by a partial one.
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        return m_selectingField == field;
    case QEvent::MouseButtonRelease:
        if (m_selectingField != field)
            return false;
        m_selectingField = nullptr;
        return true;
    // The mark is cleared here as well, in case the focus goes before a release arrives. Otherwise
    // the field would ignore the mouse when it is next used.
    case QEvent::FocusOut:
        m_selectingField = nullptr;
        // Leaving with an edited value applies it as Return would.
        if (field->isModified()) {
            // The flag is cleared before the signal, so that a slot which moves the focus or opens
            // a dialog cannot apply the same edit a second time. QLineEdit also clears it in
            // setText, so a value shown by the program does not count as an edit.
            field->setModified(false);
            // Emitted directly, this skips the validator check that QLineEdit makes before its own
            // returnPressed, so the slots can receive text that is incomplete.
            emit field->returnPressed();
        }
        return false;
    default:
        return false;
    }
}

// ---- The layout tool bar ----

void CarvingPropertiesController::addLayoutButtons(QToolBar* bar)
{
    // Builds one group of existing actions, connects its triggered signal to a slot that receives
    // the chosen action, and returns a button over it. The button has no parent yet; adding it to
    // the bar gives it one.
    auto grouped = [this](std::initializer_list<const char*> names, bool exclusive,
                       void (CarvingPropertiesController::*slot)(QAction*)) {
        auto* group = new QActionGroup(m_window.ribbon());
        group->setExclusive(exclusive);
        // The names are lookup keys and are read as UTF-8 because some, such as "Rotate 90° CW",
        // hold a degree sign. Read as Latin-1 that sign would become two characters and the key
        // would no longer match.
        for (const char* name : names)
            group->addAction(action(QString::fromUtf8(name)));
        connect(group, &QActionGroup::triggered, this, slot);
        m_commands.grouped(group);
        return new ComboToolButton(group, nullptr);
    };
    Controls& c = m_controls;

    // Not exclusive, like the mirror group below: checking one of these actions does not uncheck
    // the others. The flip and align groups are exclusive.
    c.center = grouped({"Center Vertically", "Center Horizontally", "Center Both", "Center Group Vertically",
                           "Center Group Horizontally", "Center Group Both"},
        false, &CarvingPropertiesController::center);
    c.center->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Lock Center Both")));
    c.center->setProperty("hbFixedTip", true);
    c.center->setToolTip(tr("Center"));
    bar->addWidget(c.center);

    c.mirror =
        grouped({"Mirror Vertically", "Mirror Horizontally", "Mirror Diagonally", "Mirror All", "Mirror Across Line"},
            false, &CarvingPropertiesController::mirror);
    c.mirror->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Mirror All")));
    c.mirror->setProperty("hbFixedTip", true);
    c.mirror->setToolTip(tr("Mirror"));
    bar->addWidget(c.mirror);

    c.flip = grouped({"Flip Vertically", "Flip Horizontally", "Rotate 90° CW", "Rotate 90° CCW", "Rotate 180°"}, true,
        &CarvingPropertiesController::flipRotate);
    c.flip->enableDefaultActions();
    bar->addWidget(c.flip);

    c.align = grouped({"Align Center Vertically", "Align Center Horizontally", "Align Bottom", "Align Top",
                          "Align Right", "Align Left"},
        true, &CarvingPropertiesController::align);
    c.align->disableDefaultActions(ActionIcons::icon(QStringLiteral(":/Align Center Vertically")));
    bar->addWidget(c.align);
}

// ---- The Carving page ----

void CarvingPropertiesController::buildCarvingBitGroup(RibbonPage* page)
{
    RibbonGroupBuilder g(page, tr("Carving Bits"));
    g.button(action(QStringLiteral("Global Carving Bit")), 0, 0, 2, 1);

    Controls& c = m_controls;
    c.cleaningPass = new QCheckBox(tr("Cleaning\npass"), g.holder);
    c.cleaningPass->setObjectName(QStringLiteral("cleaningPassBox"));
    c.cleaningPass->setToolTip(tr("Use cleaning pass for rasters"));
    g.place(c.cleaningPass, 0, 1, 2, 1, Qt::AlignVCenter);
    connect(c.cleaningPass, &QCheckBox::clicked, this, &CarvingPropertiesController::cleaningPassChanged);

    // The two buttons sit one above the other in grid column 2 and start hidden.
    // updateCarvingBitButtons shows them and sizes that same column by its number, so the column
    // must be changed in both places.
    auto small = [this, &g](const char* name, const char* objectName, int row) {
        auto* button = new QToolButton(g.holder);
        button->setObjectName(QLatin1String(objectName));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(24, 24));
        button->setDefaultAction(action(QString::fromUtf8(name)));
        button->hide();
        g.place(button, row, 2, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        return button;
    };
    c.roughingBit = small("Roughing", "roughingBitButton", 0);
    c.individualBit = small("Individual", "individualBitButton", 1);
}

void CarvingPropertiesController::buildOptimizationGroup(RibbonPage* page)
{
    RibbonGroupBuilder g(page, tr("Optimization"));
    // A choice button over a new exclusive group of its actions; its face
    // shows the checked choice over the name of what it chooses.
    auto choice = [this, &g](const QString& label, std::initializer_list<const char*> names, int column,
                      const char* objectName, void (CarvingPropertiesController::*slot)(QAction*)) {
        auto* group = new QActionGroup(m_window.ribbon());
        group->setExclusive(true);
        // A name without an action is left out, and the button simply offers fewer choices.
        for (const char* name : names)
            if (QAction* a = action(QLatin1String(name)))
                group->addAction(a);
        auto* button = new ComboToolButton(group, g.holder);
        // The button's handler serves the group's choices.
        m_commands.grouped(group);
        button->setIconSize(ribbonLargeIcon);
        button->disableDefaultActions(QIcon());
        button->setText(label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        g.place(button, 0, column, 2, 1);
        button->setObjectName(QLatin1String(objectName));
        connect(button, &QToolButton::triggered, this, slot);
        return button;
    };
    Controls& c = m_controls;
    // The first four names match the keys of featherChoices, where valueOf turns "Feather quarter
    // inch" into 250. "#customFeather" is not in that table and gives -1, as "Draft Custom" does
    // with draftChoices, so custom choices need handling of their own.
    c.feather = choice(tr("Feather"),
        {"Feather None", "Feather eigth inch", "Feather quarter inch", "Feather half inch", "#customFeather"}, 0,
        "featherButton", &CarvingPropertiesController::featherSelected);

    QAction* flip = action(QStringLiteral("Flip Feather"));
    QAction* floor = action(QStringLiteral("Floor Feather"));
    m_commands.refresh(CommandRegistry::Placed); // offered as placed
    // These two share column 1, one row each, while the choice buttons beside them span both rows.
    g.button(flip, 0, 1, 1, 1, {}, false);
    g.button(floor, 1, 1, 1, 1, {}, false);

    c.draft = choice(tr("Draft"), {"Draft None", "Draft Small", "Draft Medium", "Draft Large", "Draft Custom"}, 2,
        "draftButton", &CarvingPropertiesController::draftSelected);
    c.bitOpt = choice(tr("Bit Optimization"),
        {"Bit Optimization None", "Bit Optimization Low", "Bit Optimization Medium", "Bit Optimization Best"}, 3,
        "bitOptButton", &CarvingPropertiesController::bitOptSelected);

    if (QAction* autoOptimize = action(QStringLiteral("Auto Optimize"))) {
        g.button(autoOptimize, 0, 4, 2, 1);
        connect(autoOptimize, &QAction::triggered, this, &CarvingPropertiesController::autoOptimizeSelected);
        m_commands.handled(autoOptimize);
    }
    if (QAction* tips = action(QStringLiteral("Design Tips"))) {
        g.button(tips, 0, 5, 2, 1);
        // The queued connection lets the triggering click finish before the slot runs from the
        // event loop.
        connect(
            tips, &QAction::triggered, this, &CarvingPropertiesController::designTipsSelected, Qt::QueuedConnection);
        m_commands.handled(tips);
    }
}

void CarvingPropertiesController::buildModelingGroup(RibbonPage* page)
{
    RibbonGroupBuilder g(page, tr("3D Modeling Tools"));
    g.button(action(QStringLiteral("Puff")), 0, 0);
    // The slot hangs on this button's click, not on the action's triggered signal, so triggering
    // the action elsewhere does not reach it through this connection. Revolve is wired the same
    // way.
    QToolButton* extrudeButton = g.button(action(QStringLiteral("Extrude")), 0, 1);
    connect(extrudeButton, &QToolButton::clicked, this, &CarvingPropertiesController::extrude);
    m_commands.handled(QStringLiteral("Extrude"));

    // One list feeds both the button and the handled marks, so a sweep added here gets both.
    static const char* const sweeps[] = {"Sweep Rounded", "Sweep Corner", "Sweep with Rails"};
    QList<QAction*> sweepActions;
    for (const char* sweep : sweeps)
        sweepActions.append(action(QString::fromUtf8(sweep)));
    Controls& c = m_controls;
    c.sweep = new ComboToolButton(sweepActions, g.holder);
    c.sweep->setObjectName(QStringLiteral("sweepButton"));
    c.sweep->setIconSize(ribbonLargeIcon);
    c.sweep->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    c.sweep->enableDefaultActions();
    connect(c.sweep, &QToolButton::triggered, this, &CarvingPropertiesController::sweepClicked);
    for (const char* sweep : sweeps)
        m_commands.handled(QLatin1String(sweep));
    g.place(c.sweep, 0, 2);

    QToolButton* revolveButton = g.button(action(QStringLiteral("Revolve")), 0, 3);
    connect(revolveButton, &QToolButton::clicked, this, &CarvingPropertiesController::revolve);
    m_commands.handled(QStringLiteral("Revolve"));
    g.button(action(QStringLiteral("Tilt Tool")), 0, 4);
    g.button(action(QStringLiteral("Edge Profile")), 0, 5);
}

// ---- The Vectoring page ----

void CarvingPropertiesController::buildRasterGroups(RibbonPage* page)
{
    // Both boxes report only a user's click: the states the selection gives
    // them never reach their slots.
    auto iconBox = [this](QWidget* parent, const char* objectName, const char* icon, const char* tip,
                       const char* carried) {
        auto* box = new QCheckBox(parent);
        box->setObjectName(QLatin1String(objectName));
        box->setIcon(ActionIcons::icon(QLatin1String(icon)));
        box->setIconSize(ribbonLargeIcon);
        box->setToolTip(tr(tip));
        // Both boxes stay grey until other code enables them.
        box->setEnabled(false);
        // The box carries the command and serves it with its own slot.
        if (QAction* a = action(QLatin1String(carried))) {
            box->addAction(a);
            m_commands.handled(a);
        }
        return box;
    };
    Controls& c = m_controls;
    {
        RibbonGroupBuilder g(page, tr("Conform"));
        c.conform = iconBox(g.holder, "conformBox", ":/Conform Vector", "Conform Vector", "Conform");
        c.conform->setTristate(true);
        g.place(c.conform, 0, 0);
        connect(c.conform, &QCheckBox::clicked, this, &CarvingPropertiesController::conformChanged);
    }
    {
        RibbonGroupBuilder g(page, tr("Skip Rasters"));
        c.skipRasters = iconBox(g.holder, "skipRastersBox", ":/Skip_Rasters", "Skip Rasters", "Skip Raster");
        g.place(c.skipRasters, 0, 1);
        connect(c.skipRasters, &QCheckBox::clicked, this, &CarvingPropertiesController::skipRasterChanged);
    }
}

// ---- The board in front ----

void CarvingPropertiesController::updateCarvingBitButtons(const Board* board)
{
    // Without a board this is false, so the buttons are hidden and their column collapses.
    const bool newer = board && (board->isTarvish() || board->isTarvish2());
    QToolButton* roughing = m_controls.roughingBit;
    QToolButton* individual = m_controls.individualBit;
    if (roughing)
        roughing->setVisible(newer);
    if (individual)
        individual->setVisible(newer);
    if (roughing && individual) {
        QWidget* holder = roughing->parentWidget();
        if (auto* grid = holder ? qobject_cast<QGridLayout*>(holder->layout()) : nullptr) {
            int w = 0;
            if (newer) {
                const int d = std::max(roughing->sizeHint().width(), individual->sizeHint().width());
                // The wider button decides, with a floor of 106 and 12 added. Hints of 80 and 95
                // give 118; hints of 90 and 130 give 142. For other boards w stays 0, which also
                // removes the minimum width left from an earlier board.
                w = std::max(d, 106) + 12;
            }
            roughing->setMinimumWidth(w);
            individual->setMinimumWidth(w);
            grid->setColumnMinimumWidth(2, w);
        }
    }
    // The group's width may have changed, so the ribbon bar's layout is told to ask for its size
    // again.
    if (RibbonBar* bar = m_window.ribbon()->ribbonBar())
        bar->updateGeometry();
}

void CarvingPropertiesController::setUnitLabels(const Board* board)
{
    // The board must not be null. Any measure system other than Inches is labelled as centimetres.
    const QString unit = board->measureSystem == Board::Inches ? tr("in") : tr("cm");
    for (QLabel* label : m_controls.units) {
        if (label)
            label->setText(unit);
    }
}

void CarvingPropertiesController::focusCarvingDepth()
{
    if (!carvingDepthEditable())
        return;
    // This reason is not a mouse reason, so valueFieldEvent does not hold back the next click. The
    // explicit selectAll covers a field that already has the focus and therefore gets no FocusIn.
    m_controls.depth->setFocus(Qt::OtherFocusReason);
    m_controls.depth->selectAll();
}

bool CarvingPropertiesController::carvingDepthEditable() const
{
    // Also false before the input bar is built, which is what lets focusCarvingDepth use the
    // pointer unchecked afterwards.
    return m_controls.depth && m_controls.depth->isEnabled();
}

// ---- The board's raster flags ----

void CarvingPropertiesController::cleaningPassChanged(bool on)
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    board->cleaningPass = on;
    // The board is modified without an undo step.
    if (Undo* history = board->undoHistory())
        history->setState(history->canUndoState, history->canRedoState, true);
}

void CarvingPropertiesController::skipRasterChanged(bool on)
{
    if (BoardWin* view = activeWin(); view && view->board())
        view->board()->skipRaster = on;
}

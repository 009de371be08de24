/*
 * Runs the panel that places patterns in three slots along a carving's path, working on a separate
 * trajectory while the document view is read-only. Construction puts the panel's own view in front
 * of the document view and loads the trajectory into it. Typed values go from the sending control
 * to its slot's bundle, mark the trajectory dirty and refresh the view; updateUi goes the other
 * way, writing bundle values into the controls with signals blocked so the two directions do not
 * feed each other. OK hands the trajectory to the carving and Cancel does not; both then return
 * the window through finish and handBack. The destructor returns it itself when neither has run.
 */
#include "shapes/dialogs/PatternTrajectoryWidget.h"

#include "shapes/dialogs/PatternTrajectoryWin.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "core/Undo.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormBoardHost.h"
#include "paths/SmPath.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "widgets/HbTheme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <limits>

namespace {

const QString equalTip()
{
    return QStringLiteral("Space the patterns evenly along the whole path, whatever the indent or offset");
}

// Three significant digits, not three decimals: 12.3456 shows as 12.3 and 0.46875 as 0.469. The
// text is therefore coarser than the bundle's value and must not be read back from a mere display.
QString number(double v)
{
    return QString::number(v, 'g', 3);
}

// Signals are blocked so that a value shown from a bundle does not arrive at the textChanged
// handlers as typed input. For the spacing entry that would set spacingSet and switch equal
// spacing off.
void showText(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker block(edit);
    edit->setText(text);
}

// The same guard for check boxes: without it, clearing the equal box from spacingChanged would run
// equalSpacingToggled in the middle of that edit.
void showChecked(QCheckBox* box, bool on)
{
    const QSignalBlocker block(box);
    box->setChecked(on);
}

} // namespace

// Returns null when the carving has no board or when no working board came out of the
// construction; otherwise the panel, which deletes itself after OK or Cancel.
PatternTrajectoryWidget* PatternTrajectoryWidget::open(Carving* carving, QWidget* parent)
{
    if (!carving || !carving->board())
        return nullptr;
    auto* panel = new PatternTrajectoryWidget(carving, parent);
    // The constructor cannot return a failure, so the working board is tested here. By then the
    // panel has already taken over the window; deleting it lets the destructor give the window
    // back.
    if (!panel->trajectory || !panel->trajectory->board) {
        delete panel;
        return nullptr;
    }
    return panel;
}

// The order of the steps matters: the slot arrays and the view must exist before createTrajectory
// fills them, and the document view must be remembered before the panel's view takes its place.
PatternTrajectoryWidget::PatternTrajectoryWidget(Carving* c, QWidget* parent, const char* name,
                                                 Qt::WindowFlags flags)
    : QWidget(parent, flags), carving(c)
{
    setupUi(this);
    if (name)
        setObjectName(QLatin1String(name));
    // Before the panel is first shown: the row's width must not reach the window.
    buildEqualColumn();
    // After buildEqualColumn, so that the strip's measured height includes the added column.
    letGroupsScroll();
    // The form names its controls one by one. Arrays indexed by slot let the rest of the code loop
    // over them and find a sender's slot by comparing pointers.
    QPushButton* const buttons[Slots] = {pat1Button, pat2Button, pat3Button};
    QLineEdit* const counts[Slots] = {countEdit1, countEdit2, countEdit3};
    QLineEdit* const spacings[Slots] = {spacingEdit1, spacingEdit2, spacingEdit3};
    QLineEdit* const tangents[Slots] = {tangentEdit1, tangentEdit2, tangentEdit3};
    QLineEdit* const normals[Slots] = {normalEdit1, normalEdit2, normalEdit3};
    QLineEdit* const hTilts[Slots] = {hTiltEdit1, hTiltEdit2, hTiltEdit3};
    QLineEdit* const vTilts[Slots] = {vTiltEdit1, vTiltEdit2, vTiltEdit3};
    QCheckBox* const centers[Slots] = {centerCheckBox1, centerCheckBox2, centerCheckBox3};
    QCheckBox* const projected[Slots] = {projectedCheckBox1, projectedCheckBox2, projectedCheckBox3};
    for (int i = 0; i < Slots; ++i) {
        slotButtons[i] = buttons[i];
        countEdits[i] = counts[i];
        spacingEdits[i] = spacings[i];
        tangentEdits[i] = tangents[i];
        normalEdits[i] = normals[i];
        hTiltEdits[i] = hTilts[i];
        vTiltEdits[i] = vTilts[i];
        centerBoxes[i] = centers[i];
        projectedBoxes[i] = projected[i];
    }

    VectorGroupHost* host = VectorGroupHost::instance();
    view = new PatternTrajectoryWin(patternTrajectoryView, this, "patternTrajectoryWin");
    view->setFace(0);
    patternTrajectoryView->setChild(view, view);
    patternTrajectoryView->showMaximized();

    // Asked for before setSurrogate below puts the panel's view forward: handBack and the
    // destructor return the window to this view.
    mainView = host ? host->activeWin() : nullptr;
    if (host)
        host->setTool(0);
    // The document's history gets its checkpoint here, before OK can change the carving.
    if (mainView && mainView->board())
        if (Undo* history = mainView->board()->undoHistory())
            history->checkPoint(QStringLiteral("PatternTrajectory"));
    if (host)
        host->setSurrogate(mainView, view);
    // Keeps the document from being edited under the panel. Each way out has to lift this again:
    // cancelPressed, handBack and the destructor do.
    if (mainView)
        mainView->setReadOnly(true);
    if (host)
        host->hideWindow(this);

    // The pattern library comes to the front, to choose and drag patterns from.
    if (MainForm* window = EditWin2d::hostingWindow()) {
        // Must be read before showPatternLibrary changes the answer. It decides later whether the
        // earlier dock front is restored or the library stays in front.
        libraryHidden = !window->sideDock().patternLibraryShown();
        libraryFront = window->sideDock().showPatternLibrary();
    }

    // The panel follows its view's tab; the main window that parents it stays.
    connect(view, &BoardWin::shownChanged, this, &QWidget::setVisible);
    connect(previewButton, &QPushButton::clicked, this, &PatternTrajectoryWidget::doPreview);
    connect(buttonCancel, &QPushButton::clicked, this, &PatternTrajectoryWidget::cancelPressed);
    connect(buttonOk, &QPushButton::clicked, this, &PatternTrajectoryWidget::okPressed);
    connect(addPatternButton, &QPushButton::clicked, this, &PatternTrajectoryWidget::addPattern);
    connect(delPatternButton, &QPushButton::clicked, this, &PatternTrajectoryWidget::delPattern);

    const auto countValidator = [this] { return new QIntValidator(1, 99, this); };
    const auto tiltValidator = [this] { return new QIntValidator(-100, 100, this); };
    // Standard notation refuses exponents such as 1e3. The lower bound depends on the entry: 0 for
    // the tangent offset, -9999 for the normal offset and one board unit for the spacing.
    const auto lengthValidator = [this](double low) {
        auto* v = new QDoubleValidator(low, 9999, 3, this);
        v->setNotation(QDoubleValidator::StandardNotation);
        return v;
    };
    slotGroup = new QButtonGroup(this);
    // Checking one slot's button releases the others, so selectedSlot finds a single answer.
    slotGroup->setExclusive(true);
    // Wide enough for a signed length with three digits ("-0.468"): a
    // squeezed entry shows only its tail, which reads as another number.
    for (int i = 0; i < Slots; ++i)
        for (QLineEdit* edit : {spacingEdits[i], tangentEdits[i], normalEdits[i]})
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000")) + 12);
    for (int i = 0; i < Slots; ++i) {
        slotGroup->addButton(slotButtons[i], i);
        // Unlike toggled, clicked is not emitted by setChecked, so code that checks a slot button
        // itself, such as addPatternImpl and selectBundle, has to call updateUi afterwards.
        connect(slotButtons[i], &QPushButton::clicked, this, &PatternTrajectoryWidget::updateUi);
        countEdits[i]->setValidator(countValidator());
        tangentEdits[i]->setValidator(lengthValidator(0));
        normalEdits[i]->setValidator(lengthValidator(-9999));
        hTiltEdits[i]->setValidator(tiltValidator());
        vTiltEdits[i]->setValidator(tiltValidator());
        connect(countEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::countChanged);
        connect(spacingEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::spacingChanged);
        connect(tangentEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::tangentOffsetChanged);
        connect(normalEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::normalOffsetChanged);
        connect(hTiltEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::tiltChanged);
        connect(vTiltEdits[i], &QLineEdit::textChanged, this, &PatternTrajectoryWidget::tiltChanged);
        connect(centerBoxes[i], &QCheckBox::toggled, this, &PatternTrajectoryWidget::centerToggled);
        connect(projectedBoxes[i], &QCheckBox::toggled, this, &PatternTrajectoryWidget::projectedToggled);
    }
    if (host)
        host->checkNoTexture();
    // Checked before createTrajectory, whose updateUi takes the current slot from the buttons.
    pat1Button->setChecked(true);
    createTrajectory();
    if (!trajectory || !trajectory->board)
        return;

    // Lengths are typed in the owner board's measure, inches or centimetres.
    const auto* owner = static_cast<const Board*>(carving->board());
    const bool metric = owner && owner->isMetric();
    const QString unitText = metric ? QStringLiteral("cm") : QStringLiteral("in");
    for (QLabel* label : {unitsLabel1, unitsLabel2, unitsLabel3, unitsLabel4, unitsLabel5, unitsLabel6, unitsLabel7,
                          unitsLabel8, unitsLabel9})
        label->setText(unitText);
    // The scale is known once the working board exists, which is why the spacing entries get their
    // validators last.
    const Board* working = trajectory->board;
    const double upm = working->isMetric() ? working->unitsPerCm() : working->unitsPerInch();
    // The smallest spacing is one board unit: at 200 units per inch that is 1 / 200 = 0.005. A
    // scale of zero would divide by zero, so 0.001 is used then.
    for (QLineEdit* edit : spacingEdits)
        edit->setValidator(lengthValidator(upm > 0 ? 1.0 / upm : 0.001));
}

// Puts a column with one check box per slot directly before the spacing group. When the row is not
// a box layout or does not hold that group, nothing is added.
void PatternTrajectoryWidget::buildEqualColumn()
{
    auto* layout = qobject_cast<QBoxLayout*>(groupsLayout);
    const int at = layout ? layout->indexOf(spacingGroup) : -1;
    if (at < 0)
        return;
    auto* group = new QGroupBox(QStringLiteral("="), this);
    group->setObjectName(QStringLiteral("equalGroup"));
    group->setToolTip(equalTip());
    auto* column = new QVBoxLayout(group);
    column->addStretch(1);
    for (int i = 0; i < Slots; ++i) {
        auto* box = new QCheckBox(group);
        box->setObjectName(QStringLiteral("equalCheckBox%1").arg(i + 1));
        box->setToolTip(equalTip());
        // Set before the connect below, so the starting state does not reach equalSpacingToggled.
        box->setChecked(true);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addWidget(box);
        equalBoxes[i] = box;
        connect(box, &QCheckBox::toggled, this, &PatternTrajectoryWidget::equalSpacingToggled);
    }
    column->addStretch(1);
    layout->insertWidget(at, group);
}

// The row of groups under the view is wider than many windows' central area:
// it scrolls sideways there, so opening the panel never widens the window.
void PatternTrajectoryWidget::letGroupsScroll()
{
    auto* outer = qobject_cast<QBoxLayout*>(layout());
    const int at = outer ? outer->indexOf(groupsLayout) : -1;
    if (at < 0)
        return;
    outer->takeAt(at); // gives the row back without a parent
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("groupsStrip"));
    // The strip takes over the row's layout and with it the parenthood of the row's widgets, which
    // is why the row had to leave the outer layout first.
    strip->setLayout(groupsLayout);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("groupsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // Room for the whole row and for the scroll bar below it.
    scroll->setFixedHeight(strip->minimumSizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    // With Ignored the row's size hint has no say in the panel's width, and the scroll area takes
    // whatever width is left. The height stays at the fixed value set above.
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    outer->insertWidget(at, scroll);
}

// Loads a copy of the carving's trajectory, or starts a new one on the carving, and shows its
// board in the panel's view. The slots hold plain pointers to the trajectory's bundles, filled in
// list order; bundles past the last slot get none.
void PatternTrajectoryWidget::createTrajectory()
{
    if (carving->trajectory) {
        trajectory = new PatternTrajectory(*carving->trajectory);
        for (int i = 0; i < Slots && i < trajectory->bundles.size(); ++i) {
            PatternBundle* b = trajectory->bundles[i];
            bundles[i] = b;
            if (QImage* thumb = b->thumbnail(false, true))
                slotButtons[i]->setIcon(QPixmap::fromImage(*thumb));
            // The angle is held by both the bundle and its carving; the bundle's value is the one
            // that counts here, and rotateBundleTo keeps the two equal.
            if (b->carving)
                b->carving->setAngle(b->angle);
        }
    } else {
        trajectory = new PatternTrajectory(carving);
    }
    // Leaves the view without a board; the constructor and open test for the same condition and
    // give the panel up.
    if (!trajectory->board)
        return;
    view->notOwner = true; // the trajectory owns its working board
    view->setBoard(trajectory->board);
    // The panel is the connection's context, so the connection ends with it. The host is looked up
    // at each change and not captured, as it may be gone by then.
    if (view->undoHistory)
        connect(view->undoHistory, &Undo::stateChanged, this, [](Undo* history) {
            if (VectorGroupHost* h = VectorGroupHost::instance())
                h->setUndoState(history);
        });
    if (VectorGroupHost* host = VectorGroupHost::instance()) {
        host->updateActions();
        host->setBoardWinOptions();
    }
    updateUi();
}

PatternTrajectoryWidget::~PatternTrajectoryWidget()
{
    // Only the panel's own objects go here: no window work, no render and no
    // wait for one. Taken down without OK or Cancel (its window closing), the
    // window's part runs as a queued step on the document view, if it is
    // still there.
    if (!returned) {
        Board* home = mainView ? mainView->board() : nullptr;
        if (home)
            home->settleRendersForEdit();
        if (home && carving)
            carving->setDirty();
        if (mainView) {
            mainView->setReadOnly(false);
            // The queued step runs after this panel is gone, so it captures copies and must not
            // use this. The QPointer turns null if the document view is deleted in the meantime,
            // and the step then does nothing.
            const QPointer<BoardWin> doc(mainView);
            const bool restoreLibrary = libraryHidden;
            const SideDockController::DockFront front = libraryFront;
            QMetaObject::invokeMethod(
                mainView.data(),
                [doc, restoreLibrary, front] {
                    VectorGroupHost* host = VectorGroupHost::instance();
                    if (!doc)
                        return;
                    if (host) {
                        host->setSurrogate(doc, nullptr);
                        host->setActiveWin(doc);
                        host->setTool(0);
                        host->updateActions();
                        host->showWindow();
                    }
                    if (restoreLibrary)
                        if (MainForm* window = EditWin2d::hostingWindow())
                            window->sideDock().restoreDockFront(front);
                    if (Board* board = doc->board())
                        board->renderInBackground(true);
                },
                Qt::QueuedConnection);
        }
    }
    // The working board must forget the view before the view is deleted, or it would keep a
    // dangling pointer. The board itself goes with the trajectory below, so the view is marked as
    // not owning it.
    if (view) {
        view->notOwner = true;
        if (trajectory && trajectory->board)
            trajectory->board->setView(nullptr);
        delete view;
        view = nullptr;
    }
    // A trajectory that the carving now holds stays with the carving. Otherwise it is still the
    // panel's to delete: after Cancel, after OK with no patterns left, or when the panel is taken
    // down early.
    if (trajectory && (!carving || carving->trajectory != trajectory))
        delete trajectory;
    trajectory = nullptr;
}

// Returns the window to the document view. It runs once, and the returned flag also tells the
// destructor to leave out its own queued version. The panel and its trajectory are still alive at
// this point.
void PatternTrajectoryWidget::handBack()
{
    if (returned)
        return;
    returned = true;
    VectorGroupHost* host = VectorGroupHost::instance();
    Board* home = mainView ? mainView->board() : nullptr;
    // A render still reading the carving set dirty below ends first.
    if (home)
        home->settleRendersForEdit();
    if (host) {
        host->saveBoardWinOptions();
        host->setSurrogate(mainView, nullptr);
    }
    // The trajectory keeps its board (the carving may make it anew before
    // the panel is deleted): the view lets go of it now.
    if (view) {
        view->notOwner = true;
        if (trajectory && trajectory->board)
            trajectory->board->setView(nullptr);
        view->setBoard(nullptr);
    }
    if (host) {
        host->setActiveWin(mainView);
        host->setTool(0);
        host->updateActions();
        host->showWindow();
    }
    if (carving)
        carving->setDirty();
    if (mainView)
        mainView->setReadOnly(false);
    if (libraryHidden)
        if (MainForm* window = EditWin2d::hostingWindow())
            window->sideDock().restoreDockFront(libraryFront);
    // From the event loop, once this step has returned.
    if (home)
        home->renderLater(true);
}

// Falls back to slot 0, so the result can be used as an index even when no button is checked.
int PatternTrajectoryWidget::selectedSlot() const
{
    if (pat3Button->isChecked())
        return 2;
    if (pat2Button->isChecked())
        return 1;
    return 0;
}

bool PatternTrajectoryWidget::slotsFull() const
{
    return bundles[0] && bundles[1] && bundles[2];
}

// Null gives -1 as well; without that test it would match the first empty slot.
int PatternTrajectoryWidget::slotOf(const PatternBundle* bundle) const
{
    for (int i = 0; i < Slots; ++i)
        if (bundle && bundles[i] == bundle)
            return i;
    return -1;
}

// sender() is known only while a signal is being delivered to this panel. A handler called
// directly therefore gets -1 and does nothing.
int PatternTrajectoryWidget::senderSlot(QLineEdit* const (&edits)[Slots]) const
{
    for (int i = 0; i < Slots; ++i)
        if (sender() == edits[i])
            return i;
    return -1;
}

int PatternTrajectoryWidget::senderSlot(QCheckBox* const (&boxes)[Slots]) const
{
    for (int i = 0; i < Slots; ++i)
        if (sender() == boxes[i])
            return i;
    return -1;
}

// textChanged also fires for half-typed text, so the handlers ask here before they write to a
// bundle. For a count of 1 to 99, "12" passes while an empty entry or "0" does not. An entry
// without a validator accepts nothing. The copy is needed because validate takes its text by
// non-const reference.
bool PatternTrajectoryWidget::acceptable(QLineEdit* edit, const QString& text) const
{
    const QValidator* v = edit ? edit->validator() : nullptr;
    if (!v)
        return false;
    QString copy = text;
    int pos = 0;
    return v->validate(copy, pos) == QValidator::Acceptable;
}

// Colours an entry by the standing of its text: plain returns to the inherited palette, refused
// text turns red, and a value that follows from another entry turns yellow. The text colour is set
// along with the background so that it stays readable in both the dark and the light theme.
void PatternTrajectoryWidget::setEditState(QLineEdit* edit, int state)
{
    if (!edit)
        return;
    if (state == StatePlain) {
        edit->setPalette(QPalette());
        edit->setAutoFillBackground(false);
        return;
    }
    const bool dark = HbTheme::currentMode() == HbTheme::Mode(1);
    QColor base;
    if (state == StateRefused)
        base = dark ? QColor(112, 36, 36) : QColor(255, 200, 200);
    else
        base = dark ? QColor(92, 76, 22) : QColor(255, 242, 174);
    const QColor text = dark ? QColor(240, 240, 240) : QColor(26, 26, 26);
    QPalette p = edit->palette();
    // Disabled entries and those of an inactive window draw from their own colour groups, so the
    // colours go into all three.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setBrush(g, QPalette::Base, base);
        p.setBrush(g, QPalette::Text, text);
    }
    edit->setPalette(p);
    edit->setAutoFillBackground(true);
}

// An edit makes a shown preview out of date: the working board is rendered again and the flag
// cleared, so further edits do not repeat that render. The dirty mark is set whether or not a
// preview was showing.
void PatternTrajectoryWidget::markTrajectoryDirty()
{
    if (preview && trajectory && trajectory->board) {
        trajectory->board->render(false, true);
        preview = false;
    }
    if (trajectory)
        trajectory->dirty = true;
}

// The usual last step of an edit. It does not rewrite the entries itself, so a handler that needs
// the computed value shown at once calls updateTrajectory after it.
void PatternTrajectoryWidget::changed()
{
    markTrajectoryDirty();
    if (view)
        view->update(true);
}

void PatternTrajectoryWidget::refreshCarvingInfo()
{
    if (trajectory && trajectory->board)
        if (MainForm* window = EditWin2d::hostingWindow())
            BoardCarving::updateCarvingInfo(trajectory->board, &window->boardHost());
}

// Places the pattern as a carving centred on the path's first sample, makes a bundle of it and
// selects its slot. A taken or out-of-range slot leaves everything as it was.
void PatternTrajectoryWidget::addPatternImpl(const Pattern& pattern, int slot)
{
    if (!trajectory || !trajectory->board || slot < 0 || slot >= Slots || bundles[slot])
        return;
    Undo* history = trajectory->board->undoHistory();
    // The mark is taken before the new carving is made and passed to finalizeAfter as the last
    // step, so the whole addition lies between the two.
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    double px = 0, py = 0;
    // Without a path, or with one that has no samples, the centre stays at 0, 0.
    if (SmPath* path = trajectory->trajectoryCarving ? trajectory->trajectoryCarving->getSmPath() : nullptr;
        path && path->sampleCount() > 0)
        path->getPoint(0, px, py);
    const int pw = pattern.width(), ph = pattern.height();
    // From the centre to the corner: a 100 by 60 pattern on a path starting at 400, 300 is placed
    // at 350, 270.
    auto* c = new Carving(trajectory->board, 0, pattern, px - pw * 0.5, py - ph * 0.5, pw, ph, 0);
    c->hide(true, false);
    c->setFeather(0);
    c->setFloorFeather(false);
    bundles[slot] = trajectory->addBundle(c);
    // updateUi reads the checked button, so the new slot is chosen before the call.
    slotButtons[slot]->setChecked(true);
    if (QImage* thumb = bundles[slot]->thumbnail(false, true))
        slotButtons[slot]->setIcon(QPixmap::fromImage(*thumb));
    updateUi();
    changed();
    if (history)
        history->finalizeAfter(mark);
}

void PatternTrajectoryWidget::addPattern()
{
    MainForm* window = EditWin2d::hostingWindow();
    if (PatternTools* tools = window ? window->sideDock().patternTools() : nullptr) {
        // Held by value, since the library's choice is cleared before the pattern is used. A
        // choice without width or height counts as none.
        const Pattern chosen = tools->selected();
        if (chosen.width() > 0 && chosen.height() > 0) {
            tools->clearSelected();
            addPatternImpl(chosen, selectedSlot());
        }
    }
    if (view)
        view->update(true);
}

// A dropped pattern goes to the first empty slot, whichever slot is selected. With all three taken
// the drop is ignored.
void PatternTrajectoryWidget::addPatternFromDrop(const Pattern& pattern)
{
    if (pattern.width() <= 0 || pattern.height() <= 0)
        return;
    for (int i = 0; i < Slots; ++i)
        if (!bundles[i]) {
            addPatternImpl(pattern, i);
            return;
        }
}

void PatternTrajectoryWidget::delPattern()
{
    const int slot = selectedSlot();
    if (PatternBundle* b = bundles[slot]) {
        slotButtons[slot]->setIcon(QIcon());
        // Once the trajectory has removed the bundle, the slot's pointer must not be used again;
        // it is cleared before updateUi reads the slots.
        trajectory->removeBundle(b);
        bundles[slot] = nullptr;
        updateUi();
        changed();
    }
    if (view)
        view->update(true);
}

// Works as a switch: a press while the preview shows goes through changed, which renders the plain
// board again and clears the flag; the next press generates a new preview.
void PatternTrajectoryWidget::doPreview()
{
    if (!trajectory)
        return;
    if (preview) {
        changed();
        return;
    }
    trajectory->genPreview(false);
    preview = true;
    if (view)
        view->update(true);
}

void PatternTrajectoryWidget::okPressed()
{
    if (done)
        return;
    // OK may come from a queued call as well as a click: no render reads the
    // carving while it takes its trajectory.
    if (mainView && mainView->board())
        mainView->board()->settleRendersForEdit();
    // With at least one bundle the carving takes over the working trajectory, and its current cut
    // the trajectory's depth. With none left, OK removes the trajectory the carving had, and the
    // empty working one is deleted with the panel.
    if (trajectory && !trajectory->bundles.isEmpty()) {
        trajectory->genPreview(true);
        carving->setPatternTrajectory(trajectory, true);
        if (carving->currentCut)
            carving->currentCut->setDepth(trajectory->depth);
    } else {
        if (carving->trajectory)
            carving->setPatternTrajectory(nullptr, true);
    }
    finish();
}

// The working trajectory is not given to the carving, so the destructor deletes it together with
// the edits.
void PatternTrajectoryWidget::cancelPressed()
{
    if (done)
        return;
    if (mainView)
        mainView->setReadOnly(false);
    finish();
}

// The done flag is set first, so a repeated click or a queued OK before the deletion has no
// effect. deleteLater is needed because this runs inside a click of one of the panel's own
// buttons.
void PatternTrajectoryWidget::finish()
{
    done = true;
    hide();
    handBack();
    deleteLater();
}

// An empty slot shows its box unchecked and disabled.
void PatternTrajectoryWidget::syncEqualCheck(int slot, PatternBundle* bundle)
{
    if (QCheckBox* box = equalBoxes[slot]) {
        showChecked(box, bundle && bundle->equalSpacing);
        box->setEnabled(bundle != nullptr);
    }
}

// Brings the controls, the view and the carving information in line with the bundles. It runs
// after a slot is chosen, filled or emptied, and writes through showText and showChecked so that
// none of it counts as typing.
void PatternTrajectoryWidget::updateUi()
{
    for (int i = 0; i < Slots; ++i) {
        PatternBundle* b = bundles[i];
        const bool on = b != nullptr;
        for (QWidget* w : std::initializer_list<QWidget*>{spacingEdits[i], countEdits[i], centerBoxes[i],
                                                          projectedBoxes[i], tangentEdits[i], normalEdits[i],
                                                          hTiltEdits[i], vTiltEdits[i]})
            w->setEnabled(on);
        if (on) {
            showText(spacingEdits[i], number(b->spacing));
            showText(countEdits[i], QString::number(b->count));
            showChecked(centerBoxes[i], b->center);
            showChecked(projectedBoxes[i], !b->offsetCurve);
            if (b->center) {
                // The dashes replace the offset on screen alone; centerToggled shows the bundle's
                // number again when centring is switched off.
                showText(tangentEdits[i], QStringLiteral("------"));
                tangentEdits[i]->setEnabled(false);
            } else {
                showText(tangentEdits[i], number(b->tangentOffset));
            }
            showText(normalEdits[i], number(b->normalOffset));
            showText(hTiltEdits[i], QString::number(b->hTilt));
            showText(vTiltEdits[i], QString::number(b->vTilt));
        }
        syncEqualCheck(i, b);
    }
    const int slot = selectedSlot();
    addPatternButton->setEnabled(!bundles[slot]);
    delPatternButton->setEnabled(bundles[slot] != nullptr);
    // After the entries are filled, because the update may compute a new spacing or count, which
    // then replaces the number shown above.
    updateTrajectory(false);
    // Selection on the working board follows the slot buttons: the chosen slot's carving is
    // selected and the others are released.
    for (int i = 0; i < Slots; ++i)
        if (bundles[i] && bundles[i]->carving)
            bundles[i]->carving->setSelected(i == slot, true);
    if (view) {
        view->selectedBundle = bundles[slot];
        if (bundles[slot] && trajectory)
            view->setFace(0);
        view->update(true);
    }
    refreshCarvingInfo();
}

// Recomputes the trajectory, then shows the value of the pair that was not given. With equal
// spacing, or spacingSet at 0, the count is given and the spacing entry is rewritten; otherwise
// the spacing is given and the count entry is rewritten. During a drag the entries are left alone.
void PatternTrajectoryWidget::updateTrajectory(bool dragOnly)
{
    if (!trajectory)
        return;
    trajectory->update(dragOnly);
    if (dragOnly)
        return;
    for (int i = 0; i < Slots; ++i) {
        const PatternBundle* b = bundles[i];
        if (!b)
            continue;
        if (b->equalSpacing || b->spacingSet == 0)
            showText(spacingEdits[i], number(b->spacing));
        else
            showText(countEdits[i], QString::number(b->count));
    }
}

// A valid count becomes the given value, and the spacing then follows from it. Refused text, such
// as an emptied entry, changes the colour but leaves the bundle with its last valid count.
void PatternTrajectoryWidget::countChanged(const QString& text)
{
    const int slot = senderSlot(countEdits);
    if (slot < 0)
        return;
    const bool ok = acceptable(countEdits[slot], text);
    if (ok && bundles[slot]) {
        bool fits = false;
        const int n = text.toInt(&fits);
        bundles[slot]->count = fits ? n : 0;
        bundles[slot]->spacingSet = 0;
        changed();
    }
    setEditState(countEdits[slot], ok ? StatePlain : StateRefused);
    setEditState(spacingEdits[slot], StateComputed);
}

// The counterpart of countChanged: a valid spacing becomes the given value and the count follows.
// Since a typed spacing contradicts equal spacing, that is switched off in the bundle and, without
// a signal, in its check box.
void PatternTrajectoryWidget::spacingChanged(const QString& text)
{
    const int slot = senderSlot(spacingEdits);
    if (slot < 0)
        return;
    const bool ok = acceptable(spacingEdits[slot], text);
    if (ok && bundles[slot]) {
        PatternBundle* b = bundles[slot];
        b->spacing = text.toDouble();
        b->spacingSet = 1;
        if (b->equalSpacing) {
            b->equalSpacing = false;
            showChecked(equalBoxes[slot], false);
            equalBoxes[slot]->setEnabled(true);
        }
        changed();
    }
    setEditState(spacingEdits[slot], ok ? StatePlain : StateRefused);
    setEditState(countEdits[slot], StateComputed);
}

void PatternTrajectoryWidget::equalSpacingToggled(bool on)
{
    const int slot = senderSlot(equalBoxes);
    if (slot < 0 || !bundles[slot])
        return;
    bundles[slot]->equalSpacing = on;
    // Equal spacing is worked out from the count, so the count becomes the given value. Switching
    // it off leaves that so until a spacing is typed.
    if (on)
        bundles[slot]->spacingSet = 0;
    changed();
    // Shows the new spacing right away, as changed does not write to the entries.
    updateTrajectory(false);
}

// The tangent entry is the one control that depends on this flag, so it is switched here without a
// full updateUi.
void PatternTrajectoryWidget::centerToggled(bool on)
{
    const int slot = senderSlot(centerBoxes);
    if (slot < 0 || !bundles[slot])
        return;
    bundles[slot]->center = on;
    markTrajectoryDirty();
    tangentEdits[slot]->setEnabled(!on);
    showText(tangentEdits[slot], on ? QStringLiteral("------") : number(bundles[slot]->tangentOffset));
    if (view)
        view->update(true);
}

void PatternTrajectoryWidget::projectedToggled(bool on)
{
    const int slot = senderSlot(projectedBoxes);
    if (slot < 0 || !bundles[slot])
        return;
    // The field means the opposite of the box: a checked box stores false, and updateUi negates it
    // again for display.
    bundles[slot]->offsetCurve = !on;
    changed();
}

// Shared by both offsets, with the bundle's field passed as a pointer to member. A lone "-" in a
// normal offset is refused and leaves the old value; "-0.5" is stored as -0.5.
void PatternTrajectoryWidget::lengthChanged(QLineEdit* const (&edits)[Slots], double PatternBundle::*field,
                                            const QString& text)
{
    const int slot = senderSlot(edits);
    if (slot < 0)
        return;
    const bool ok = acceptable(edits[slot], text);
    if (ok && bundles[slot]) {
        bundles[slot]->*field = text.toDouble();
        changed();
    }
    setEditState(edits[slot], ok ? StatePlain : StateRefused);
}

void PatternTrajectoryWidget::tangentOffsetChanged(const QString& text)
{
    lengthChanged(tangentEdits, &PatternBundle::tangentOffset, text);
}

void PatternTrajectoryWidget::normalOffsetChanged(const QString& text)
{
    lengthChanged(normalEdits, &PatternBundle::normalOffset, text);
}

// One handler for both tilts: a sender that is not among the horizontal entries is looked for
// among the vertical ones.
void PatternTrajectoryWidget::tiltChanged(const QString& text)
{
    int slot = senderSlot(hTiltEdits);
    const bool horizontal = slot >= 0;
    if (!horizontal)
        slot = senderSlot(vTiltEdits);
    if (slot < 0)
        return;
    QLineEdit* edit = horizontal ? hTiltEdits[slot] : vTiltEdits[slot];
    const bool ok = acceptable(edit, text);
    if (ok && bundles[slot]) {
        (horizontal ? bundles[slot]->hTilt : bundles[slot]->vTilt) = int(text.toDouble());
        changed();
    }
    setEditState(edit, ok ? StatePlain : StateRefused);
}

// The trajectory works out the offsets for the new position; if it declines the move, nothing is
// changed or redrawn. The offsets are shown with signals blocked, as otherwise the rounded text,
// 0.469 for 0.46875, would be stored back into the bundle.
void PatternTrajectoryWidget::moveBundle(PatternBundle* bundle, int x, int y)
{
    const int slot = slotOf(bundle);
    if (!trajectory || !bundle || !trajectory->moveBundle(bundle, x, y))
        return;
    if (slot >= 0) {
        tangentEdits[slot]->setEnabled(true);
        normalEdits[slot]->setEnabled(true);
        showText(tangentEdits[slot], number(bundle->tangentOffset));
        showText(normalEdits[slot], number(bundle->normalOffset));
    }
    changed();
}

// Sets the angle in the bundle and in its carving, because createTrajectory later restores the
// carving's angle from the bundle.
void PatternTrajectoryWidget::rotateBundleTo(PatternBundle* bundle, int angle)
{
    if (!bundle)
        return;
    bundle->angle = angle;
    if (bundle->carving)
        bundle->carving->setAngle(angle);
    changed();
    refreshCarvingInfo();
}

// The size is written to the carving alone, unlike the angle, so a bundle without a carving is
// left as it is.
void PatternTrajectoryWidget::scaleBundleTo(PatternBundle* bundle, int w, int h)
{
    if (!bundle || !bundle->carving)
        return;
    bundle->carving->setWidth(w, false, Vertex::KeepNothing);
    bundle->carving->setHeight(h, false, Vertex::KeepNothing);
    changed();
    refreshCarvingInfo();
}

// Checking the button from code does not emit clicked, hence the direct call of updateUi. A bundle
// that is null or in no slot leaves the current slot selected and merely refreshes the panel.
void PatternTrajectoryWidget::selectBundle(PatternBundle* bundle)
{
    const int slot = slotOf(bundle);
    if (slot >= 0)
        slotButtons[slot]->setChecked(true);
    updateUi();
}

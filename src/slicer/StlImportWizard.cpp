/*
 * Drives a wizard that takes one loaded model, turns and scales it, and then either makes a board
 * from it (Dragster) or cuts it into a tree of pieces for export (ModelSlicing). The constructor
 * builds the views and connections, nextId picks the page path for the mode, and
 * validateCurrentPage prepares the next page before the current one is left. Most steps share
 * currentSlice, the piece being worked on, and workingModel, the scaled copy of the untouched
 * model. Changes to pieces go through createSliceItem, removeSliceItem and modifySliceItem, which
 * edit the tree and record the edit in sliceHistory for undo. Redraws are gathered on viewTimer,
 * and the delayed tilt calculation on tiltTimer, which finishTimer can bring forward.
 */
#include "slicer/StlImportWizard.h"

#include "core/TykSettings.h"
#include "editor/BoardEditor.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/OrientationWidget.h"
#include "slicer/OrientationWin.h"
#include "mesh/StlShape.h"
#include "slicer/SliceController.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlCreateEvent.h"
#include "slicer/StlDeleteEvent.h"
#include "slicer/StlModifyEvent.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "slicer/StlWizardPage.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/ViewArea.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The camera and undo pictures are the main window's, the level picture the
// model import dialog's; the rest are the slicer's own.
static void initSlicerResources()
{
    // Q_INIT_RESOURCE declares a function at the scope it is used in, so this helper has to stay
    // outside any namespace. It also makes the linker keep resources that sit in a static library,
    // which would otherwise be dropped.
    Q_INIT_RESOURCE(mainwindowicons);
    Q_INIT_RESOURCE(meshdialogs);
    Q_INIT_RESOURCE(slicer);
}

namespace {

// Swallows Return and Enter on the wizard's push buttons: a focused or
// default button would otherwise press Next, Finish or itself.
class ReturnKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the key from the button. Because the event is also marked ignored, Qt
    // offers it to the parent widgets next, and the wizard's own keyPressEvent drops it there. Key
    // releases and other events pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The order matters: ui.setupUi makes the widgets, then come the history, the plane controller and
// the views, and setMode runs last because it connects to all of these.
StlImportWizard::StlImportWizard(Mode m) : QWizard(nullptr), mode(m)
{
    initSlicerResources();
    ui.setupUi(this);
    // At least 300 high; the view keeps the width its scroll bars need.
    ui.stlViewAreaImport->setMinimumHeight(300);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    sliceHistory = new StlUndoStack(ui.undoSliceToolButton, ui.redoSliceToolButton);
    // Undo or redo may take the selected piece out of the tree, so the selection falls back to the
    // first top-level piece. On an empty tree topLevelItem gives null and currentSlice becomes
    // null too, which modelLoaded then reports as no model.
    sliceHistory->afterChange = [this] {
        currentSlice = dynamic_cast<StlSliceItem*>(ui.stlDragListView->topLevelItem(0));
        setupStl(false);
    };

    // A widget does not take ownership of a style set on it, so the one style shared by the three
    // sliders is parented to the wizard. If Fusion is not available, create returns null and the
    // sliders keep the application's style.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(this);
        ui.tiltSlider->setStyle(fusion);
        ui.sliceSlider->setStyle(fusion);
        ui.spinSlider->setStyle(fusion);
    }

    planeController = new SliceController(this, "planeController");
    planeController->setupController(ui.toFrontButton, ui.frontButton, ui.frontLineEdit, ui.toBackButton,
                                     ui.backButton, ui.backLineEdit, ui.centerButton, ui.sliceSlider,
                                     ui.sectionRadioButton, ui.sliceRadioButton, ui.showPlaneCheckBox,
                                     ui.sectionButtonGroup, ui.defaultLineEdit, ui.defaultToolButton,
                                     ui.editDefaultToolButton, ui.unitsLabel);

    setGeometry(20, 20, 1018, 713);

    importView = new STLWin(ui.stlViewAreaImport, "importView");
    ui.stlViewAreaImport->setChild(importView, importView);
    ui.stlViewAreaImport->setZoomDragDivisor(10);
    importView->setShowPlane(mode == Dragster);
    importView->setPlaneHeight(0);
    OrientationWin* picker = ui.orientationWidgetImport->orientationWin();
    // The picker and the import view are linked both ways, so turning the model in either one
    // turns it in the other.
    connect(picker, &OrientationWin::orientationChanged, importView, &STLWin::setRotation);
    connect(importView, &STLWin::orientationChanged, picker, &OrientationWin::setRotation);

    adjustView = new STLWin(ui.stlViewAreaAdjust, "adjustView");
    ui.stlViewAreaAdjust->setChild(adjustView, adjustView);
    ui.stlViewAreaAdjust->setZoomDragDivisor(10);
    adjustView->setShowPlane(true);
    adjustView->setPlaneHeight(0);
    adjustView->setUndercutMode(1);

    auto* strays = new QPushButton(tr("Return Strays to Body"), ui.sliceFrame);
    strays->setObjectName(QStringLiteral("returnStraysPushButton"));
    strays->setToolTip(
        tr("Select the slice that has the extra pieces, then click: keeps the largest connected "
           "piece and merges the leftover chunks back onto the working body."));
    connect(strays, &QPushButton::clicked, this, &StlImportWizard::returnStrays);
    // Each of the four buttons is inserted at index 0 and pushes the earlier ones down. On screen
    // they therefore stand in the reverse of the order here: Set Plane to Surface, Suggest Cut
    // Angle, Cut Off Undercut, Return Strays to Body.
    ui.verticalLayout_6->insertWidget(0, strays);
    auto* cutOff = new QPushButton(tr("Cut Off Undercut"), ui.sliceFrame);
    cutOff->setObjectName(QStringLiteral("cutOffUndercutPushButton"));
    cutOff->setToolTip(tr("Move the slicing plane so that it cuts off the part of the selected piece that "
                          "the bit can't reach at the piece's current angle."));
    connect(cutOff, &QPushButton::clicked, this, &StlImportWizard::cutOffUndercut);
    ui.verticalLayout_6->insertWidget(0, cutOff);
    auto* suggest = new QPushButton(tr("Suggest Cut Angle"), ui.sliceFrame);
    suggest->setObjectName(QStringLiteral("suggestCutAnglePushButton"));
    suggest->setToolTip(
        tr("Rotate the slicing plane to a good cut angle for the selected piece -- the one with "
           "the fewest straight up-and-down walls.  Take a leg or appendage off first, select it, "
           "then click; click again to cycle through other angles."));
    connect(suggest, &QPushButton::clicked, this, &StlImportWizard::suggestCutAngle);
    ui.verticalLayout_6->insertWidget(0, suggest);
    auto* surface = new QPushButton(tr("Set Plane to Surface"), ui.sliceFrame);
    surface->setObjectName(QStringLiteral("planeToSurfacePushButton"));
    surface->setCheckable(true);
    surface->setToolTip(tr("Turn on, then click a face on the model: the slicing plane snaps flat onto that "
                           "surface (angle and position).  Turn off to go back to normal navigation."));
    connect(surface, &QPushButton::toggled, adjustView, &STLWin::setPickSurface);
    ui.verticalLayout_6->insertWidget(0, surface);
    connect(adjustView, &STLWin::surfacePicked, this, &StlImportWizard::planeFromSurface);

    // Only this mode gets a board view here, so shared code such as modeToggled has to test
    // boardView before using it.
    if (mode == Dragster) {
        boardView = new BoardEditor(ui.viewAreaConfirm, "boardView");
        ui.viewAreaConfirm->setChild(boardView, boardView);
        ui.viewAreaConfirm->setZoomDragDivisor(800);
    }

    exportView = new STLWin(ui.stlViewAreaConfirmImport, "exportView");
    ui.stlViewAreaConfirmImport->setChild(exportView, exportView);
    ui.stlViewAreaConfirmImport->setZoomDragDivisor(10);
    exportView->setShowPlane(true);
    exportView->setPlaneHeight(0);
    exportView->setUndercutMode(1);

    ui.repairPushButton->hide();

    QTreeWidget* list = ui.exportListView;
    list->setColumnCount(2);
    list->headerItem()->setText(0, tr("Pattern"));
    list->headerItem()->setIcon(1, QIcon());
    list->headerItem()->setText(1, tr("2-Sided"));
    list->header()->setStretchLastSection(false);
    // STL mode hides the two-sided column by giving it no width.
    list->header()->setMinimumSectionSize(0);
    list->header()->resizeSection(1, twoSidedColumnWidth);
    // Column 0 takes whatever width is left, so it fills the gap when the second column shrinks to
    // nothing.
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    // activated is emitted when the user picks an entry, not when code sets the index. Code that
    // changes these boxes, such as autoGuessUnits, therefore has to call unitsChanged itself.
    connect(ui.selectInUnitsCombo, &QComboBox::activated, this, &StlImportWizard::unitsChanged);
    connect(ui.selectOutUnitsCombo, &QComboBox::activated, this, &StlImportWizard::unitsChanged);

    // The buttons named up, down, left and right turn the other way round.
    connect(ui.rightHandedCheckBox, &QCheckBox::clicked, this, &StlImportWizard::flipZ);
    for (QAbstractButton* b : {ui.spinRightPushButtonImport, ui.spinRightPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::spinRight);
    for (QAbstractButton* b : {ui.spinLeftPushButtonImport, ui.spinLeftPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::spinLeft);
    for (QAbstractButton* b : {ui.flipPushButtonImport, ui.flipPushButtonAdjust, ui.flipSlicePushButton})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::flip);
    for (QAbstractButton* b : {ui.rotateUpPushButtonImport, ui.rotateUpPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::rotateDown);
    for (QAbstractButton* b : {ui.rotateDownPushButtonImport, ui.rotateDownPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::rotateUp);
    for (QAbstractButton* b : {ui.rotateLeftPushButtonImport, ui.rotateLeftPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::rotateRight);
    for (QAbstractButton* b : {ui.rotateRightPushButtonImport, ui.rotateRightPushButtonAdjust})
        connect(b, &QAbstractButton::clicked, this, &StlImportWizard::rotateLeft);
    connect(ui.resetAxesRotationBtnAdjust, &QAbstractButton::clicked, this, &StlImportWizard::resetAxes);

    ui.tiltSlider->setRange(-90, 90);
    ui.spinSlider->setRange(-180, 180);
    // Single shot, so starting it again while it runs just postpones the calculation. A burst of
    // plane changes ends in one call of tiltCalcTimeout.
    tiltTimer.setSingleShot(true);
    connect(&tiltTimer, &QTimer::timeout, this, &StlImportWizard::tiltCalcTimeout);

    // The pointer buttons are checked before toggled is connected below; the other way round,
    // modeToggled would run four times during construction.
    for (QPushButton* b : {ui.pointerPushButtonImport, ui.pointerPushButtonAdjust,
                           ui.pointerPushButtonConfirm, ui.pointerPushButtonConfirmImport})
        b->setChecked(true);
    for (QPushButton* b : {ui.pointerPushButtonImport, ui.rotatePushButtonImport, ui.panPushButtonImport,
                           ui.zoomPushButtonImport, ui.pointerPushButtonAdjust, ui.rotatePushButtonAdjust,
                           ui.panPushButtonAdjust, ui.zoomPushButtonAdjust, ui.pointerPushButtonConfirm,
                           ui.rotatePushButtonConfirm, ui.panPushButtonConfirm, ui.zoomPushButtonConfirm,
                           ui.pointerPushButtonConfirmImport, ui.rotatePushButtonConfirmImport,
                           ui.panPushButtonConfirmImport, ui.zoomPushButtonConfirmImport})
        connect(b, &QAbstractButton::toggled, this, &StlImportWizard::modeToggled);

    ui.slicePushButton->setShortcut(QKeySequence(Qt::Key_Space));
    ui.undoSliceToolButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui.redoSliceToolButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    ui.tiltRelUp1Btn->setShortcut(QKeySequence(Qt::Key_Up));
    ui.tiltRelDown1Btn->setShortcut(QKeySequence(Qt::Key_Down));
    ui.spinRelCW1Btn->setShortcut(QKeySequence(Qt::Key_Left));
    ui.spinRelCCW1Btn->setShortcut(QKeySequence(Qt::Key_Right));
    ui.frontButton->setShortcut(QKeySequence(Qt::Key_Home));
    ui.backButton->setShortcut(QKeySequence(Qt::Key_End));
    ui.toFrontButton->setShortcut(QKeySequence(Qt::Key_PageUp));
    ui.toBackButton->setShortcut(QKeySequence(Qt::Key_PageDown));

    // updateView stops this timer as its first step, so a request leads to one redraw and not to a
    // repeating one.
    connect(&viewTimer, &QTimer::timeout, this, &StlImportWizard::updateView);

    // The pages assume a loaded model: without one Next (and the rotary
    // switch) stays off, so no page reads a current slice that is not there.
    ui.Import->ready = [this] { return modelLoaded() && sizeFits; };
    // These conditions read the members when they are asked, and nothing watches those members.
    // After a change to the model or to sizeFits, refreshNext has to be called for the Next button
    // to follow.
    ui.Adjust->ready = [this] { return modelLoaded(); };
    ui.rotaryPushButton->setEnabled(false);

    // One filter object, owned by the wizard, serves all the buttons.
    auto* returnFilter = new ReturnKeyFilter(this);
    for (QWizard::WizardButton which : {QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton,
                                        QWizard::FinishButton, QWizard::CancelButton, QWizard::HelpButton})
        button(which)->installEventFilter(returnFilter);
    // This comes after the extra slicing buttons are made, so that they are found too. Wizard
    // buttons may turn up here a second time, which does no harm: installing the same filter again
    // moves it instead of doubling it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(returnFilter);

    setMode(Mode(mode));
}

// Frees by hand what must go in a fixed order. Deleting a child widget also takes it off its
// parent, so the base class destructor does not free it again.
StlImportWizard::~StlImportWizard()
{
    // The view hosts (with their views) go first: their GL views must not
    // outlive what they show.
    delete ui.stlViewAreaConfirmImport;
    delete ui.stlViewAreaImport;
    delete ui.stlViewAreaAdjust;
    delete ui.viewAreaConfirm;
    importView = adjustView = exportView = nullptr;
    // The board view freed the board it showed.
    boardView = nullptr;
    board = nullptr;
    delete planeController;
    planeController = nullptr;
    // The recorded events refer to tree items, so the history goes while the tree, which the base
    // class frees later, still exists.
    delete sliceHistory;
    sliceHistory = nullptr;
    delete rotaryBackup;
    delete topRelief;
    delete bottomRelief;
}

// Replaces the whole button row, so a call has to name the buttons that stay as well as the new
// one. The leading Stretch pushes them to the right.
void StlImportWizard::_setButtonLayout(std::initializer_list<QWizard::WizardButton> buttons)
{
    setButtonLayout(QList<QWizard::WizardButton>(buttons));
}

// Dragster mode returns early: the piece tree, the export list, the context menu and the undo
// buttons are wired for slicing only. The connections are made without removing earlier ones, so a
// second call would make the slots run twice for one signal.
void StlImportWizard::setMode(Mode m)
{
    mode = m;
    if (mode == Dragster) {
        setWindowTitle(tr("Hobbelstane Racing Dragster Model Importer"));
        _setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton});
        connect(ui.resetAxesRotationBtnImport, &QAbstractButton::clicked, this, &StlImportWizard::resetAxes);
        return;
    }
    _setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton});
    importView->setShowRefAxis(true);
    adjustView->setShowRefPlane(true);
    adjustView->setShowRefAxis(true);
    ui.showPlaneCheckBox->setChecked(true);
    connect(ui.rotaryOutputRadioButton, &QAbstractButton::toggled, this,
            &StlImportWizard::projectTypeChanged);
    connect(ui.fourthAxisOutputRadioButton, &QAbstractButton::toggled, this,
            &StlImportWizard::projectTypeChanged);
    // Both boxes accept whole numbers from 0 to 90 and pass on their text, not their index, so the
    // angle does not depend on the order of the entries.
    for (QComboBox* combo : {ui.showUndercutComboBox, ui.showUndercutComboBoxConfirm}) {
        combo->setValidator(new QIntValidator(0, 90, this));
        connect(combo, &QComboBox::activated, this,
                [this, combo](int) { setUndercutAngle(combo->currentText()); });
    }
    // Selecting from code does not emit activated: the views keep their own angle.
    ui.showUndercutComboBox->setCurrentIndex(3);
    adjustView->setUndercutMode(1);
    ui.showUndercutComboBoxConfirm->setCurrentIndex(3);
    exportView->setUndercutMode(1);
    if (adjustView->showPlane())
        adjustView->setShowLabels(true);
    ui.errorLabel2->hide();

    StlDragListView* tree = ui.stlDragListView;
    tree->listener = this;
    // Sorting has to stay off: createSliceItem and removeSliceItem record a piece's neighbour by
    // its position under the parent, and a sort would move pieces behind the history's back.
    tree->setSortingEnabled(false);
    tree->setRootIsDecorated(true);
    tree->setAcceptDrops(true);

    connect(planeController, &SliceController::newPlaneZ, this, &StlImportWizard::planeChanged);
    connect(ui.slicePushButton, &QAbstractButton::clicked, this, &StlImportWizard::takeSlice);
    connect(ui.undoSliceToolButton, &QAbstractButton::clicked, this, &StlImportWizard::undoSlice);
    connect(ui.redoSliceToolButton, &QAbstractButton::clicked, this, &StlImportWizard::redoSlice);
    connect(ui.rotaryPushButton, &QAbstractButton::clicked, this, &StlImportWizard::rotaryToggled);
    connect(tree, &QTreeWidget::itemClicked, this, &StlImportWizard::showSlice);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &StlImportWizard::onStlContextMenuRequested);
    // Unlike itemClicked, itemChanged also fires when code alters an item's text, icon or check
    // state, so sliceItemChanged must expect calls that no user action caused.
    connect(tree, &QTreeWidget::itemChanged, this, &StlImportWizard::sliceItemChanged);
    // In this mode the import page's reset button asks first and then restores the whole model; in
    // Dragster mode the same button just calls resetAxes.
    connect(ui.resetAxesRotationBtnImport, &QAbstractButton::clicked, this, &StlImportWizard::explicitRevert);
    QTreeWidget* list = ui.exportListView;
    connect(list, &QTreeWidget::itemClicked, this, &StlImportWizard::showSlice);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &StlImportWizard::onExportContextMenuRequested);
    connect(list, &QTreeWidget::itemChanged, this, &StlImportWizard::sliceItemChanged);

    itemMenu = new QMenu(this);
    auto* saveWorkspace = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveWorkspace, &QShortcut::activated, this, &StlImportWizard::save);
    connect(ui.browsePushButton, &QAbstractButton::clicked, this, &StlImportWizard::setSaveDir);
}

// Dragster goes from the import page straight to ConfirmPage, while slicing passes through
// AdjustPage to ConfirmImportPage. The -1 tells QWizard that the page is the last one. It is also
// the answer before the wizard has started, when there is no current page.
int StlImportWizard::nextId() const
{
    switch (currentId()) {
    case ImportPage: return mode == Dragster ? ConfirmPage : AdjustPage;
    case AdjustPage: return ConfirmImportPage;
    default: return -1;
    }
}

// A selected tree item is not enough, because its data or its shape may be absent. The tests run
// left to right, so no null pointer is followed.
bool StlImportWizard::modelLoaded() const
{
    return currentSlice != nullptr && currentSlice->data && currentSlice->data->shape;
}

void StlImportWizard::refreshNext()
{
    ui.rotaryPushButton->setEnabled(modelLoaded());
    for (StlWizardPage* page : {ui.Import, ui.Adjust, ui.Confirm, ui.ConfirmImport})
        page->refreshComplete();
}

// QWizard calls this on Next and Finish, and false keeps the user on the page. It is also where
// the coming page is made ready, so the export list is built anew each time the adjust page is
// left forwards.
bool StlImportWizard::validateCurrentPage()
{
    // Without a model no page can be left: every step below reads the current slice.
    if (!modelLoaded())
        return false;
    const int page = currentId();
    if (mode == ModelSlicing && (page == ImportPage || page == AdjustPage)) {
        // The piece and workingModel get the same fresh matrix before setupStl runs, so the two do
        // not disagree about the starting position.
        TransformMatrix identity;
        identity.factory(0);
        currentSlice->data->shape->matrix = identity;
        workingModel.matrix = identity;
        setupStl(true);
        if (page == AdjustPage) {
            QTreeWidget* list = ui.exportListView;
            // clear deletes the entries, so currentExportItem would dangle if it were not reset
            // along with them.
            list->clear();
            currentExportItem = nullptr;
            bool matched = false;
            // Only pieces without children are offered, since a divided piece lives on in its
            // parts. A root split into Working and Slice1 gives two entries, not three.
            for (QTreeWidgetItemIterator it(ui.stlDragListView); *it; ++it) {
                auto* slice = dynamic_cast<StlSliceItem*>(*it);
                if (!slice || slice->childCount() != 0)
                    continue;
                auto* entry = new StlCheckListItem(list, slice);
                if (slice == currentSlice) {
                    currentExportItem = entry;
                    matched = true;
                }
            }
            // The current piece has no entry when it is itself divided. The first entry is then
            // selected, and currentSlice and the tree follow it, so that all three name the same
            // piece. With an empty list currentExportItem stays null and currentSlice is left
            // alone.
            if (!matched) {
                currentExportItem = dynamic_cast<StlCheckListItem*>(list->topLevelItem(0));
                if (currentExportItem) {
                    list->setCurrentItem(currentExportItem);
                    currentSlice = currentExportItem->sliceItem;
                    ui.stlDragListView->setCurrentItem(currentSlice);
                }
            }
            _setButtonLayout(
                {QWizard::Stretch, QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton});
            // Called directly because no click has happened yet: it fills in the save target for
            // whichever choice is already checked.
            on_saveModeButtonGroup_buttonClicked(ui.saveModeButtonGroup->checkedButton());
            // Needed again because the fallback above may have changed currentSlice, and setting a
            // current item from code does not emit itemClicked, so showSlice has not run.
            setupStl(false);
        }
    } else if (mode == Dragster && page == ImportPage) {
        if (setupBoard())
            _setButtonLayout(
                {QWizard::Stretch, QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton});
    } else if (mode != ModelSlicing && mode != Dragster) {
        qDebug("Unknown mode %d", mode);
    }
    return true;
}

// QWizard calls this when Back leaves page id. It undoes the button row that validateCurrentPage
// set up, putting Next where Finish stood. For Dragster the page returned to is the first one, so
// Back is left out.
void StlImportWizard::cleanupPage(int id)
{
    if (mode == ModelSlicing && id == ConfirmImportPage)
        _setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton});
    else if (mode == Dragster && id == ConfirmPage)
        _setButtonLayout({QWizard::Stretch, QWizard::NextButton, QWizard::CancelButton});
}

// The name follows Qt's on_object_signal pattern, which connects slots by name, so renaming it
// would cut the link to the button group. A null button or an unknown one lands in the last
// branch, which turns STL mode off and leaves the text in the line as it was.
void StlImportWizard::on_saveModeButtonGroup_buttonClicked(QAbstractButton* button)
{
    if (button == ui.favoritesRadioButton) {
        initCatName();
        stlMode = false;
    } else if (button == ui.stlFileRadioButton) {
        TykSettings settings(QStringLiteral("Board Editor"));
        ui.catLineEdit->setText(settings.getLastDir(TykSettings::Model));
        stlMode = true;
    } else if (button == ui.patternRadioButton) {
        TykSettings settings(QStringLiteral("Board Editor"));
        ui.catLineEdit->setText(settings.getLastDir(TykSettings::Pattern));
        stlMode = false;
    } else {
        stlMode = false;
    }
    ui.patternOptionsButtonGroupBox->setEnabled(!stlMode);
    // A width of 0 takes effect because the constructor lowered the header's minimum section size
    // to 0. Leaving STL mode restores the stored width.
    ui.exportListView->header()->resizeSection(1, stlMode ? 0 : twoSidedColumnWidth);
    // setText does not emit editingFinished, so the handler is called by hand to take up the new
    // text.
    on_catLineEdit_editingFinished();
}

// Returns the number by which a length in `from` is multiplied to get it in `to`. Only the first
// letter counts, in lower case: i, c or m, where m means millimetres. Inches to millimetres reads
// row 0, column 2, which is 25.4, so 2 inches become 50.8. Empty or unknown names give 1.0, which
// leaves lengths unchanged.
double StlImportWizard::getConversionFactor(const QString& from, const QString& to)
{
    if (from == to)
        return 1.0;
    const QChar f = from.isEmpty() ? QChar() : from.at(0);
    const QChar t = to.isEmpty() ? QChar() : to.at(0);
    // Rows are the source unit and columns the target, both in the order inches, centimetres,
    // millimetres. index must keep to the same order.
    static const double table[3][3] = {
        {1.0, 2.54, 25.4}, {0.39370078740157477, 1.0, 10.0}, {0.03937007874015748, 0.1, 1.0}};
    const auto index = [](QChar c) { return c == u'i' ? 0 : c == u'c' ? 1 : c == u'm' ? 2 : -1; };
    const int i = index(f), j = index(t);
    return i < 0 || j < 0 ? 1.0 : table[i][j];
}

// A change of output units is applied at once, as it only affects how sizes are shown and
// exported. A change of design units alone alters what the model's numbers mean, so a sliced model
// must first be reverted, with the user's consent.
void StlImportWizard::unitsChanged()
{
    const QString outText = ui.selectOutUnitsCombo->currentText();
    const QString designText = ui.selectInUnitsCombo->currentText();
    bool apply = outText != outputUnits;
    if (!apply && designText != designUnits) {
        // On a yes, implicitRevert has already rebuilt the unsliced model, still under the old
        // units, and the new ones are applied further down. On a no, the box is set back to match
        // designUnits. Setting it from code emits no activated signal, so this slot is not entered
        // again.
        if (sliced && !implicitRevert()) {
            const int index = designUnits == QLatin1String("inches")        ? 0
                              : designUnits == QLatin1String("centimeters") ? 1
                              : designUnits == QLatin1String("millimeters") ? 2
                                                                            : -1;
            if (index >= 0)
                ui.selectInUnitsCombo->setCurrentIndex(index);
        } else {
            apply = true;
        }
    }
    if (apply) {
        outputUnits = outText;
        designUnits = designText;
        conversionFactor = getConversionFactor(designUnits, outputUnits);
        _applyUnits();
    }
    requestUpdateView();
}

// Expects designUnits, outputUnits and conversionFactor to be set already, as unitsChanged does.
// For a design in millimetres the default plane comes to 0.75 * 25.4 = 19.05.
void StlImportWizard::_applyUnits()
{
    importView->setUnitName(outputUnits);
    planeController->setUnits(designUnits, outputUnits);
    planeController->setConversionFactor(conversionFactor);
    // A default slice is three quarters of an inch, in design units.
    planeController->setDefaultPlane(0.75 * getConversionFactor(QStringLiteral("inches"), designUnits));
    for (STLWin* view : {adjustView, exportView}) {
        view->setUnitName(outputUnits);
        view->setUnitFactor(conversionFactor);
    }
    showSize();
}

// Tries inches, then centimetres, then millimetres until the footprint is believable. With 128
// units per inch, a 50 by 50 model gives 40,960,000 squares as inches and about 6,348,800 as
// centimetres, both too many, so it ends as millimetres. A 40 by 40 model gives about 4,063,200 as
// centimetres and stops there. A model already known to be in millimetres skips the guessing.
void StlImportWizard::autoGuessUnits()
{
    if (modelInMm) {
        ui.selectInUnitsCombo->setCurrentIndex(2);
        ui.selectOutUnitsCombo->setCurrentIndex(0);
        unitsChanged();
        scaleX = scaleY = scaleZ = 1.0;
        return;
    }
    ui.selectInUnitsCombo->setCurrentIndex(0);
    ui.selectOutUnitsCombo->setCurrentIndex(0);
    unitsChanged();
    // More than 6,000,000 squares of 1/128 inch (about 366 square inches) of
    // footprint reads as centimetres, then as millimetres; height plays no part.
    const auto area = [this] {
        return footprintArea(workingModel.maxX - workingModel.minX, workingModel.maxY - workingModel.minY,
                             designUnits, unitsPerInch);
    };
    // The box is read back instead of assuming the last choice held, because unitsChanged may have
    // restored the earlier entry. area also reads designUnits, so unitsChanged has to run between
    // the two tests.
    if (ui.selectInUnitsCombo->currentIndex() == 0 && area() >= 6000001) {
        ui.selectInUnitsCombo->setCurrentIndex(1);
        unitsChanged();
    }
    if (ui.selectInUnitsCombo->currentIndex() == 1 && area() >= 6000001) {
        ui.selectInUnitsCombo->setCurrentIndex(2);
        unitsChanged();
    }
    scaleX = scaleY = scaleZ = 1.0;
}

// Converts both sides to inches, then to units of 1/upi inch, and multiplies them. At 128 units
// per inch, 20 by 10 inches give 2560 * 1280 = 3,276,800. Dropping the fraction makes a test
// against 6000001 mean more than 6,000,000 full squares.
double StlImportWizard::footprintArea(double width, double depth, const QString& units, double upi)
{
    const double f = getConversionFactor(units, QStringLiteral("inches"));
    return std::trunc((width * f * upi) * (depth * f * upi));
}

// Keeps the mouse tool the same on all pages. Switching tools toggles two buttons, one on and one
// off, and the off signal is ignored. The tool is found from sender(), so this must be reached
// through a signal; called directly it would find no match and set input 0.
void StlImportWizard::modeToggled(bool checked)
{
    if (!checked)
        return;
    QObject* from = sender();
    const QList<QPushButton*> pointers = {ui.pointerPushButtonImport, ui.pointerPushButtonAdjust,
                                          ui.pointerPushButtonConfirm, ui.pointerPushButtonConfirmImport};
    const QList<QPushButton*> zooms = {ui.zoomPushButtonImport, ui.zoomPushButtonAdjust,
                                       ui.zoomPushButtonConfirm, ui.zoomPushButtonConfirmImport};
    const QList<QPushButton*> pans = {ui.panPushButtonImport, ui.panPushButtonAdjust, ui.panPushButtonConfirm,
                                      ui.panPushButtonConfirmImport};
    const QList<QPushButton*> rotates = {ui.rotatePushButtonImport, ui.rotatePushButtonAdjust,
                                         ui.rotatePushButtonConfirm, ui.rotatePushButtonConfirmImport};
    const QList<QPushButton*>* kind = nullptr;
    ViewObject::InputMode input = 0;
    const auto has = [from](const QList<QPushButton*>& list) {
        return std::any_of(list.begin(), list.end(), [from](QPushButton* b) { return b == from; });
    };
    if (has(pointers)) {
        kind = &pointers;
        input = 0;
    } else if (has(zooms)) {
        kind = &zooms;
        input = 3;
    } else if (has(pans)) {
        kind = &pans;
        input = 4;
    } else if (has(rotates)) {
        kind = &rotates;
        input = 5;
    }
    if (kind) {
        // The buttons released on the other pages still emit toggled(false), which the test at the
        // top of this slot throws away.
        for (QPushButton* b : *kind) {
            // Checking releases the page's other buttons (auto-exclusive); this
            // button's own toggle would only bring us back here.
            const QSignalBlocker quiet(b);
            b->setChecked(true);
        }
    }
    importView->setMode(input);
    adjustView->setMode(input);
    if (boardView)
        boardView->setMode(input);
    exportView->setMode(input);
}

// Works from the buttons' present state, not from the signal's argument. One switch may call it
// once for each of the two buttons; the second call finds the same radius and so shifts the plane
// by 0.
void StlImportWizard::projectTypeChanged()
{
    if (!rotaryMode)
        return;
    // The two radii are held in inches and are converted to design units before the view and the
    // controller get them.
    const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
    const double R = ui.fourthAxisOutputRadioButton->isChecked() ? StlShape::MAX_4TH_AXIS_RADIUS
                                                                 : StlShape::MAX_CYLINDER_RADIUS;
    adjustView->setRotaryRadius(f * R);
    // The old limit must be read before it is overwritten, because the plane keeps its distance
    // from the upper limit. With the limit going from 2 to 3, a plane at 1.5 moves to 1.5 + 3 - 2
    // = 2.5, still 0.5 below the top.
    const double oldUpper = planeController->upperLimit;
    planeController->upperLimit = f * R;
    planeController->lowerLimit = -f * R;
    planeController->updatePlane(planeController->planeZ + planeController->upperLimit - oldUpper,
                                 SliceController::InputDirect);
    ui.sliceSlider->setValue((ui.sliceSlider->minimum() + ui.sliceSlider->maximum()) / 2);
    ui.slicePushButton->setToolTip(ui.fourthAxisOutputRadioButton->isChecked() ? tr("Export 4th Axis")
                                                                               : tr("Export Rotary"));
    requestUpdateView();
}

// Gathers many requests into one redraw, at most about 200 ms after the first. A running timer is
// not restarted, so a steady stream of changes cannot put the redraw off for ever.
void StlImportWizard::requestUpdateView()
{
    if (!viewTimer.isActive())
        viewTimer.start(200);
}

// Redraws just the view on the current page. Before the wizard has started currentId is -1, no
// host is chosen and the request lapses.
void StlImportWizard::updateView()
{
    viewTimer.stop();
    ViewArea* host = nullptr;
    switch (currentId()) {
    case ImportPage: host = ui.stlViewAreaImport; break;
    case AdjustPage: host = ui.stlViewAreaAdjust; break;
    case ConfirmPage: host = ui.viewAreaConfirm; break;
    case ConfirmImportPage: host = ui.stlViewAreaConfirmImport; break;
    default: break;
    }
    if (host)
        host->updateView();
}

// True means the user agreed to leave with nothing to export. Every dialog result other than Ok
// counts as going back to the wizard.
bool StlImportWizard::confirmExit()
{
    ConfirmDialog dialog(tr("<p align=\"center\"> No slices selected for export. Do you want to...</p>"),
                         tr("Exit Wizard"), tr("Return to Wizard"), QString(), this, "confirmExit", true);
    dialog.setWindowTitle(tr("Empty Export Notification"));
    dialog.exec();
    return dialog.m_result == ConfirmDialog::Ok;
}

// The file is handled before the dialog's event loop starts. This overload hides the one without
// arguments, hence the explicit QDialog::exec.
int StlImportWizard::exec(const QString& name)
{
    fileName = name;
    fileChosen();
    return QDialog::exec();
}

void StlImportWizard::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter never press Next, Finish or a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    // QDialog turns Escape into a call of reject, which is how that key comes to leave rotary mode
    // first.
    QDialog::keyPressEvent(event);
}

void StlImportWizard::reject()
{
    // In rotary mode with more than the one root piece, Cancel and Escape
    // first leave rotary mode.
    QTreeWidget* tree = ui.stlDragListView;
    // The second half is true when the current piece is not the first top-level one or when there
    // are two or more of those. animateClick goes through the button's clicked signal to
    // rotaryToggled and the wizard stays open, so a second Cancel is needed to close it. An empty
    // tree with no current piece falls through to the plain reject.
    if (rotaryMode && (currentSlice != tree->topLevelItem(0) || tree->topLevelItemCount() >= 2)) {
        ui.rotaryPushButton->animateClick();
        return;
    }
    QDialog::reject();
}

// For a visible dialog QDialog::closeEvent calls reject and ignores the event if the dialog is
// still visible afterwards. The title bar's close button therefore also leaves rotary mode first.
void StlImportWizard::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

// Makes a piece under parent, names it, gives it a thumbnail and records it for undo. The same
// name goes to the mesh, if there is one. With sliceCounter at 3 the new piece is Slice3 and the
// next one Slice4. An unknown type is reported, but the piece is still made, with an empty name.
StlSliceItem* StlImportWizard::createSliceItem(StlSliceItem* parent, StlShape* mesh, StlSliceData::Type type,
                                               bool endsStep)
{
    // Every piece but the root hangs under a parent; the root is made by loading.
    if (!parent)
        return nullptr;
    QString name;
    // For a Slice this is the parent's last child. It has to be read before the new item is
    // constructed, because that adds the item to the parent and would make it the last child
    // itself. For other types it stays null.
    StlSliceItem* after = nullptr;
    switch (type) {
    case StlSliceData::Section: name = QStringLiteral("Section") + QString::number(sectionCounter++); break;
    case StlSliceData::Working: name = QStringLiteral("Working"); break;
    case StlSliceData::Slice:
        name = QStringLiteral("Slice") + QString::number(sliceCounter++);
        if (parent && parent->childCount() > 0)
            after = dynamic_cast<StlSliceItem*>(parent->child(parent->childCount() - 1));
        break;
    default: qWarning("createSliceItem: unknown type!"); break;
    }
    if (mesh)
        mesh->name = name;
    auto* item = new StlSliceItem(parent, mesh, type);
    item->setName(name);
    item->updatePixmap(adjustView);
    sliceHistory->push(new StlCreateEvent(item, parent, after, endsStep));
    return item;
}

// Takes a piece out of the tree without deleting it: takeChild hands the item back and the
// recorded event keeps hold of it, so that undo can return it. A null item is ignored.
void StlImportWizard::removeSliceItem(StlSliceItem* item, bool endsStep)
{
    auto* parent = dynamic_cast<StlSliceItem*>(item ? item->parent() : nullptr);
    if (!parent)
        return; // top-level pieces are never removed
    const int at = parent->indexOfChild(item);
    // The sibling above is looked up before takeChild, while the positions still hold. Removing B
    // from A, B, C gives at = 1 and before = A; removing A gives null, meaning it stood first.
    auto* before = at > 0 ? dynamic_cast<StlSliceItem*>(parent->child(at - 1)) : nullptr;
    parent->takeChild(at);
    sliceHistory->push(new StlDeleteEvent(item, parent, before, endsStep));
}

// Gives the piece a new data record instead of editing the old one, so the event can switch
// between the two. The mesh is copied and stays the caller's; a null mesh gives an empty shape.
void StlImportWizard::modifySliceItem(StlSliceItem* item, const StlShape* mesh, StlSliceData::Type type,
                                      bool endsStep)
{
    StlSliceData* old = item->data;
    // The copy must come with a shape of its own, because the copy's shape is deleted below and
    // the old record still needs its one.
    auto* data = new StlSliceData(*old);
    item->data = data;
    data->type = type;
    // A divided piece keeps the thumbnail of what it was, in the divided colour.
    if (type == StlSliceData::Divided)
        item->updatePixmap(adjustView);
    delete data->shape;
    data->shape = mesh ? new StlShape(*mesh) : new StlShape();
    item->setExpanded(true);
    if (type == StlSliceData::Divided) {
        // A divided piece can be neither dragged nor dropped on, since its geometry now lives in
        // its children. Any other type gets both abilities back.
        item->setFlags(item->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    } else {
        item->updatePixmap(adjustView);
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    }
    sliceHistory->push(new StlModifyEvent(item, old, data, endsStep));
}

// Used when a change needs the unsliced model: the user's scale is kept and applied again. False
// means the user refused, and the caller has to take its own change back, as unitsChanged does
// with the units box.
bool StlImportWizard::implicitRevert()
{
    return revert(
        tr("<p align=\"center\">Scaling and Resizing operation can only be performed on the original, "
           "unsliced, model. Would you like to revert, losing all slices, and continue with this "
           "change? </p>"),
        true);
}

// The reset button's version: scale and aspect lock go back to their defaults as well. The answer
// is not needed, because a refusal leaves all as it was.
void StlImportWizard::explicitRevert()
{
    revert(tr("<p align=\"center\">Are you sure you want to revert the model to its original state? All "
               "previous changes will be lost.</p>"),
            false);
}

// Throws away all pieces and starts again from model, the unscaled original. Nothing is touched
// until the user has agreed. revertPromptOpen marks the time the dialog is up, since its event
// loop lets timers and other slots run meanwhile.
bool StlImportWizard::revert(const QString& message, bool keepScale)
{
    revertPromptOpen = true;
    ConfirmDialog dialog(message, tr("Revert"), QString(), tr("Cancel"), this, "confirmRevert", true);
    dialog.setWindowTitle(tr("Confirm Revert Model"));
    dialog.exec();
    revertPromptOpen = false;
    if (dialog.m_result != ConfirmDialog::Ok)
        return false;
    sliced = false;
    // A waiting tilt calculation is run now, while the old pieces still exist; left alone it would
    // fire later on the rebuilt tree.
    finishTimer();
    // The history goes before the tree is cleared, because its events point to items that the
    // clearing deletes.
    sliceHistory->clear();
    workingModel = model;
    ui.exportListView->clear();
    currentExportItem = nullptr;
    ui.stlDragListView->clear();
    // The root is made directly, since createSliceItem refuses a piece without a parent, and it is
    // not recorded, so undo cannot go back past it. It also replaces the pointer left dangling by
    // the clear above.
    currentSlice = new StlSliceItem(ui.stlDragListView, &model, StlSliceData::Section);
    currentSlice->setName(model.name);
    currentSlice->setExpanded(true);
    // setChecked emits no clicked signal, so flipZ does not run and the restored model is not
    // mirrored.
    ui.rightHandedCheckBox->setChecked(true);
    planeController->setSection(false);
    planeController->setDefault();
    ui.orientationWidgetImport->orientationWin()->resetView();
    // The fresh working model is unscaled: a kept scale is applied to it again.
    if (keepScale) {
        updateScale(scaleX, scaleY, scaleZ);
    } else {
        scaleX = scaleY = scaleZ = 1.0;
        setAspectRatio(AllLocked);
        updateScale(1, 1, 1);
    }
    setupStl(true);
    currentSlice->updatePixmap(importView);
    return true;
}

// Nothing is refreshed here: the afterChange callback set in the constructor picks the current
// piece and sets up the views.
void StlImportWizard::undoSlice()
{
    sliceHistory->undo();
}

void StlImportWizard::redoSlice()
{
    sliceHistory->redo();
}

// Passes a new plane position on to the adjust view. In rotary mode start(16) restarts a timer
// that is already running, so the tilt calculation waits until the plane has rested for 16 ms.
// This is the opposite of requestUpdateView, which lets a running timer be.
void StlImportWizard::planeChanged(double height, double fromTop, double fromBottom)
{
    adjustView->setPlaneHeight(height);
    adjustView->setFrontDistance(fromTop);
    adjustView->setBackDistance(fromBottom);
    requestUpdateView();
    showSize();
    if (rotaryMode)
        tiltTimer.start(16);
}

// Brings a pending tilt calculation forward, for code that needs its result or must not be
// interrupted by it later. The timer is stopped first so that the calculation does not run twice;
// when none is pending nothing happens.
void StlImportWizard::finishTimer()
{
    if (tiltTimer.isActive()) {
        tiltTimer.stop();
        tiltCalcTimeout();
    }
}

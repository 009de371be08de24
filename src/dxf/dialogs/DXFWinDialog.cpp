// The DXF workspace dialog: its form, the run of an import, opening drawings and workspaces,
// units, scale and working size, the enabling rules and the Finish check.
#include "dxf/dialogs/DXFWinDialog.h"

#include "core/TargetNames.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFEntity.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFParser.h"
#include "dxf/DXFPieceGen.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFWorkspaceFile.h"
#include "dxf/dialogs/DXFImportInfoDialog.h"
#include "dxf/dialogs/DXFImportList.h"
#include "dxf/dialogs/DXFWin.h"
#include "dxf/dialogs/DxfDialogResources.h"
#include "dxf/dialogs/DxfProgressWindow.h"
#include "dxf/dialogs/MainFormDxfBoardHost.h"
#include "link/dialogs/DxfChooseMachineDialog.h"
#include "mainwindow/MainForm.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLCDNumber>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Formats a length or scale with exactly three decimals, so 2 becomes "2.000". truncateInput
// allows the same three decimals, which is why text set by the program passes through it
// unchanged.
QString three(double v)
{
    return QString::number(v, 'f', 3);
}

// The object name matters beyond styling: connectSlotsByName in the constructor matches it against
// slot names of the form on_<name>_<signal>.
QToolButton* toolButton(QWidget* parent, const char* name, const char* icon, int size, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // A resource path that is not registered gives a null pixmap, not an error, and the test below
    // relies on that.
    const QPixmap picture{QString::fromLatin1(icon)};
    if (picture.isNull()) {
        // A command without a picture among the resources shows its name.
        b->setText(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        b->setIcon(QIcon(picture));
    }
    b->setIconSize(QSize(size, size));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// The starting text goes in through the constructor, before the dialog connects textChanged, so
// building a field runs no validate slot. The name must match the on_<name>_editingFinished slots
// where there is one.
QLineEdit* field(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    QFont f = e->font();
    f.setPointSize(10);
    e->setFont(f);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Builds the form without a drawing. The model, the view and the timer's work come with open(), so
// the slots connected here must cope with a null _pModel.
DXFWinDialog::DXFWinDialog(QWidget* parent, const char*) : QDialog(parent)
{
    // Comes before the form, because toolButton looks its pictures up while the form is being
    // built and falls back to text for those it can't find.
    DxfDialogResources::load();
    _buildForm();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Stays off until _updateOKButton finds a board that holds something.
    okButton->setEnabled(false);
    pointerButton->setChecked(true);
    connect(flipHorizontalButton, &QToolButton::clicked, this, &DXFWinDialog::menuFlipHorizontal);
    connect(flipVerticalButton, &QToolButton::clicked, this, &DXFWinDialog::menuFlipVertical);
    connect(saveButton, &QPushButton::clicked, this, &DXFWinDialog::menuSaveAs);
    // The view offers the same context menu signal, but it doesn't exist yet; _init connects it to
    // the same slot.
    connect(_list, &DXFImportList::createContextMenu, this, &DXFWinDialog::contextMenu);
    // textChanged does no more than limit the decimals while the user types. The value is applied
    // on editingFinished, so a half-typed number never scales the drawing.
    connect(scaleEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateScale);
    connect(xWorkingModelSizeEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateXSize);
    connect(yWorkingModelSizeEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateYSize);
    connect(lengthLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateBoardLength);
    connect(widthLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateBoardWidth);
    connect(horizontalMarginLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateMarginLength);
    connect(verticalMarginLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateMarginWidth);
    connect(totalLengthLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateTotalLength);
    connect(totalWidthLineEdit, &QLineEdit::textChanged, this, &DXFWinDialog::validateTotalWidth);
    // The two size fields, the list and the dialog itself pass their events to the dialog's
    // eventFilter before handling them.
    xWorkingModelSizeEdit->installEventFilter(this);
    yWorkingModelSizeEdit->installEventFilter(this);
    _list->installEventFilter(this);
    installEventFilter(this);
    // Has to follow _buildForm: it searches the existing children by object name and connects
    // slots such as on_okButton_clicked. Renaming a widget without renaming its slot breaks the
    // link without a compile error.
    QMetaObject::connectSlotsByName(this);
}

// Tears down in order of dependence: the timer whose slot reads the model, then the view and the
// list, and last the model itself.
DXFWinDialog::~DXFWinDialog()
{
    _updateTimer.stop();
    // The view and the list follow the model: both go first.
    delete _pDxfWin;
    // Cleared because slots of this dialog test the pointer before using the view, and deleting
    // the rest may still reach them.
    _pDxfWin = nullptr;
    delete _list;
    _list = nullptr;
    // The model is owned by the dialog through a plain pointer; deleting null is harmless when no
    // drawing was opened.
    delete _pModel;
}

// Creates and names the widgets and lays them out; it connects nothing and reads no model. The
// view area stays empty until _init puts a DXFWin into it.
void DXFWinDialog::_buildForm()
{
    setWindowTitle(tr("DXF Layout"));
    resize(919, 578);
    setMinimumWidth(919);
    setSizeGripEnabled(true);
    auto* top = new QHBoxLayout(this);
    top->setObjectName(QStringLiteral("horizontalLayout_7"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("_importFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    top->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout_6"));

    auto* splitter = new QSplitter(Qt::Horizontal, frame);
    splitter->setObjectName(QStringLiteral("listWinSplitter"));
    _list = new DXFImportList(splitter);
    _list->setObjectName(QStringLiteral("dxfImportList"));
    _list->setMinimumHeight(300);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->setToolTip(tr("The list of imported DXF items."));
    _list->setWhatsThis(tr("The list of imported DXF items."));
    dxfViewArea = new ViewArea(splitter);
    dxfViewArea->setObjectName(QStringLiteral("dxfViewArea"));
    splitter->addWidget(_list);
    splitter->addWidget(dxfViewArea);
    // Extra width is shared one part to the list and three parts to the drawing.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    column->addWidget(splitter, 1);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    column->addLayout(row);

    auto* viewBlock = new QGridLayout;
    undoToolButton = toolButton(frame, "undoToolButton", ":/Undo", 42, tr("Undo the last action"));
    undoToolButton->setAutoRaise(false);
    redoToolButton = toolButton(frame, "redoToolButton", ":/Redo", 42, tr("Redo the last action"));
    viewBlock->addWidget(undoToolButton, 0, 0);
    viewBlock->addWidget(redoToolButton, 0, 1);
    auto* viewGroup = new QGroupBox(tr("View"), frame);
    viewGroup->setObjectName(QStringLiteral("groupBox7_2"));
    auto* viewGrid = new QGridLayout(viewGroup);
    pointerButton = toolButton(viewGroup, "pointerButton", ":/Selection Tool", 28, tr("Regular pointer tool"));
    panButton = toolButton(viewGroup, "panButton", ":/Pan", 28, tr("Pan Tool"));
    zoomButton = toolButton(viewGroup, "zoomButton", ":/Zoom", 28, tr("Zoom Tool"));
    // These three are modes, not commands, so they hold their pressed state; the zoom-to buttons
    // below stay plain push actions.
    for (QToolButton* b : {pointerButton, panButton, zoomButton})
        b->setCheckable(true);
    zoomToSelectionButton = toolButton(viewGroup, "zoomToSelectionButton", ":/Zoom to Selected Shape", 28,
                                       tr("Zoom to all selected shapes"));
    zoomToWindowButton = toolButton(viewGroup, "zoomToWindowButton", ":/Zoom to Fit", 28, tr("Zoom to fit everything"));
    zoomToBoardButton =
        toolButton(viewGroup, "zoomToBoardButton", ":/Zoom to Selected Board", 28, tr("Zoom to selected board"));
    zoomToBoardButton->setEnabled(false);
    auto* exclusive = new QButtonGroup(this);
    exclusive->setObjectName(QStringLiteral("viewToolButtonGroup"));
    // Checking one tool releases the other two. The constructor checks the pointer, so one of the
    // three is down from the start.
    exclusive->setExclusive(true);
    for (QToolButton* b : {pointerButton, panButton, zoomButton})
        exclusive->addButton(b);
    viewGrid->addWidget(pointerButton, 0, 0);
    viewGrid->addWidget(panButton, 0, 1);
    viewGrid->addWidget(zoomButton, 0, 2);
    viewGrid->addWidget(zoomToSelectionButton, 1, 0);
    viewGrid->addWidget(zoomToWindowButton, 1, 1);
    viewGrid->addWidget(zoomToBoardButton, 1, 2);
    viewBlock->addWidget(viewGroup, 1, 0, 1, 2);
    row->addLayout(viewBlock);

    toolTabWidget = new QTabWidget(frame);
    toolTabWidget->setObjectName(QStringLiteral("toolTabWidget"));
    auto* scalePage = new QWidget;
    scalePage->setObjectName(QStringLiteral("scale"));
    auto* scaleLayout = new QGridLayout(scalePage);
    auto* designGroup = new QGroupBox(tr("Design Units"), scalePage);
    designGroup->setObjectName(QStringLiteral("groupBox6"));
    importedUnitsCombo = new QComboBox(designGroup);
    importedUnitsCombo->setObjectName(QStringLiteral("importedUnitsCombo"));
    // The order is part of the logic: the index is compared with and cast to
    // E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE, and setCurrentIndex is given enum values. A new or
    // moved entry must match the enum and the 0 to 2 range tests in the unit slots.
    importedUnitsCombo->addItems({tr("inches"), tr("centimeters"), tr("millimeters")});
    importedUnitsCombo->setToolTip(tr("Units the file imported was created in"));
    (new QVBoxLayout(designGroup))->addWidget(importedUnitsCombo);
    auto* scaleGroup = new QGroupBox(tr("Scale Factor"), scalePage);
    scaleGroup->setObjectName(QStringLiteral("groupBox7"));
    scaleEdit = field(scaleGroup, "scaleEdit", QStringLiteral("1.00"));
    scaleEdit->setMaxLength(20);
    (new QVBoxLayout(scaleGroup))->addWidget(scaleEdit);
    auto* sizeGroup = new QGroupBox(tr("Working Size"), scalePage);
    sizeGroup->setObjectName(QStringLiteral("groupBox8"));
    auto* sizeGrid = new QGridLayout(sizeGroup);
    xWorkingModelSizeEdit = field(sizeGroup, "xWorkingModelSizeEdit", QString());
    yWorkingModelSizeEdit = field(sizeGroup, "yWorkingModelSizeEdit", QString());
    previewUnitsCombo = new QComboBox(sizeGroup);
    previewUnitsCombo->setObjectName(QStringLiteral("previewUnitsCombo"));
    // Must keep the same order as the design units, for the same casts. The text of the current
    // entry also ends the line in selectedSizeLabel.
    previewUnitsCombo->addItems({tr("inches"), tr("cm"), tr("mm")});
    previewUnitsCombo->setToolTip(tr("Units the pattern is to be exported in"));
    sizeGrid->addWidget(label(sizeGroup, "xScaleTextLabel", tr("X")), 0, 0);
    sizeGrid->addWidget(xWorkingModelSizeEdit, 0, 1);
    sizeGrid->addWidget(label(sizeGroup, "yScaleTextLabel", tr("Y")), 1, 0);
    sizeGrid->addWidget(yWorkingModelSizeEdit, 1, 1);
    sizeGrid->addWidget(previewUnitsCombo, 2, 0, 1, 2);
    auto* connectGroup = new QGroupBox(tr("Auto Connect"), scalePage);
    connectGroup->setObjectName(QStringLiteral("groupBox"));
    auto* connectGrid = new QGridLayout(connectGroup);
    thresholdSlider = new QSlider(Qt::Horizontal, connectGroup);
    thresholdSlider->setObjectName(QStringLiteral("thresholdSlider"));
    // The slider counts in thousandths of the box below: 1 to 1000 stands for 0.001 to 1.000, and
    // the start at 125 agrees with 0.125. Change the range, step or start of one and the other has
    // to follow.
    thresholdSlider->setRange(1, 1000);
    thresholdSlider->setValue(125);
    itemCntlCD = new QLCDNumber(5, connectGroup);
    itemCntlCD->setObjectName(QStringLiteral("itemCntlCD"));
    itemCntlCD->setSegmentStyle(QLCDNumber::Flat);
    itemCntlCD->setToolTip(tr("Number of shapes selected"));
    closedCntlCD = new QLCDNumber(5, connectGroup);
    closedCntlCD->setObjectName(QStringLiteral("closedCntlCD"));
    closedCntlCD->setSegmentStyle(QLCDNumber::Flat);
    closedCntlCD->setToolTip(tr("Number of closed shapes selected"));
    thresholdDoubleBox = new QDoubleSpinBox(connectGroup);
    thresholdDoubleBox->setObjectName(QStringLiteral("thresholdDoubleBox"));
    thresholdDoubleBox->setDecimals(3);
    thresholdDoubleBox->setRange(0.001, 1.0);
    thresholdDoubleBox->setSingleStep(0.001);
    thresholdDoubleBox->setValue(0.125);
    // This "in", like the two on the board page, holds until _setUnitLabels writes the name of the
    // preview unit.
    thresholdUnitLabel = label(connectGroup, "thresholdUnitLabel", tr("in"));
    autoConnectButton = new QPushButton(tr("Apply"), connectGroup);
    autoConnectButton->setObjectName(QStringLiteral("autoConnectButton"));
    autoConnectButton->setToolTip(tr("Auto Connect selected shapes"));
    connectGrid->addWidget(thresholdSlider, 0, 0, 1, 5);
    connectGrid->addWidget(label(connectGroup, "itemCntLabel", tr("Selected")), 1, 0);
    connectGrid->addWidget(label(connectGroup, "closedCntLabel", tr("Closed")), 1, 2);
    connectGrid->addWidget(itemCntlCD, 2, 0, 1, 2);
    connectGrid->addWidget(closedCntlCD, 2, 2, 1, 2);
    connectGrid->addWidget(label(connectGroup, "thresholdLabel", tr("Threshold:")), 3, 0);
    connectGrid->addWidget(thresholdDoubleBox, 3, 1);
    connectGrid->addWidget(thresholdUnitLabel, 3, 2);
    connectGrid->addWidget(autoConnectButton, 3, 4);
    scaleLayout->addWidget(designGroup, 0, 0);
    scaleLayout->addWidget(scaleGroup, 1, 0);
    scaleLayout->addWidget(sizeGroup, 0, 1, 2, 1);
    scaleLayout->addWidget(connectGroup, 0, 2, 2, 1);
    toolTabWidget->addTab(scalePage, tr("Scaling"));

    auto* editPage = new QWidget;
    editPage->setObjectName(QStringLiteral("edit"));
    auto* editLayout = new QHBoxLayout(editPage);
    boardFrame = new QGroupBox(tr("New Board Dimensions"), editPage);
    boardFrame->setObjectName(QStringLiteral("boardFrame"));
    auto* boardRow = new QHBoxLayout(boardFrame);
    auto* steps = new QVBoxLayout;
    prevBoardButton = toolButton(boardFrame, "prevBoardButton", ":/Previous Board", 24, tr("Previous Board"));
    nextBoardButton = toolButton(boardFrame, "nextBoardButton", ":/Next Board", 24, tr("Next Board"));
    // No board exists yet; updateButtonsForSelectionChange turns these on once a selected board
    // has a neighbour on that side.
    prevBoardButton->setEnabled(false);
    nextBoardButton->setEnabled(false);
    steps->addWidget(prevBoardButton);
    steps->addWidget(nextBoardButton);
    boardRow->addLayout(steps);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("boardDimensionsLayout"));
    // The six fields form two sums, one for each row: work area + 2 x margin = total size.
    lengthLineEdit = field(boardFrame, "lengthLineEdit", QStringLiteral("0.0"));
    widthLineEdit = field(boardFrame, "widthLineEdit", QStringLiteral("0.0"));
    horizontalMarginLineEdit = field(boardFrame, "horizontalMarginLineEdit", QStringLiteral("0.0"));
    verticalMarginLineEdit = field(boardFrame, "verticalMarginLineEdit", QStringLiteral("0.0"));
    totalLengthLineEdit = field(boardFrame, "totalLengthLineEdit", QStringLiteral("0.0"));
    totalWidthLineEdit = field(boardFrame, "totalWidthLineEdit", QStringLiteral("0.0"));
    boardLengthLabel = label(boardFrame, "boardLengthLabel", tr("in"));
    boardWidthLabel = label(boardFrame, "boardWidthLabel", tr("in"));
    grid->addWidget(label(boardFrame, "textLabel5", tr("Work Area")), 1, 1);
    grid->addWidget(label(boardFrame, "textLabel6", tr("Margin")), 1, 3);
    grid->addWidget(label(boardFrame, "textLabel7", tr("Total Size")), 1, 5);
    grid->addWidget(label(boardFrame, "lengthLabel", tr("Length:")), 2, 0);
    grid->addWidget(lengthLineEdit, 2, 1);
    grid->addWidget(label(boardFrame, "textLabel1", tr("+ 2 x")), 2, 2);
    grid->addWidget(horizontalMarginLineEdit, 2, 3);
    grid->addWidget(label(boardFrame, "textLabel3", tr("=")), 2, 4);
    grid->addWidget(totalLengthLineEdit, 2, 5);
    grid->addWidget(boardLengthLabel, 2, 6);
    grid->addWidget(label(boardFrame, "widthLabel", tr("Width:")), 3, 0);
    grid->addWidget(widthLineEdit, 3, 1);
    grid->addWidget(label(boardFrame, "textLabel2", tr("+ 2 x")), 3, 2);
    grid->addWidget(verticalMarginLineEdit, 3, 3);
    grid->addWidget(label(boardFrame, "textLabel4", tr("=")), 3, 4);
    grid->addWidget(totalWidthLineEdit, 3, 5);
    grid->addWidget(boardWidthLabel, 3, 6);
    boardRow->addLayout(grid);
    auto* boardButtons = new QVBoxLayout;
    addBoardButton = toolButton(boardFrame, "addBoardButton", ":/Toggle Board Mode", 32, tr("Add New Board"));
    deleteBoardButton =
        toolButton(boardFrame, "deleteBoardButton", ":/Delete Selected Board", 32, tr("Delete selected board"));
    cloneBoardButton = toolButton(boardFrame, "cloneBoardButton", ":/Clone Selected Board", 32, tr("Clone selected board"));
    deleteBoardButton->setEnabled(false);
    boardButtons->addWidget(addBoardButton);
    boardButtons->addWidget(deleteBoardButton);
    boardButtons->addWidget(cloneBoardButton);
    boardRow->addLayout(boardButtons);
    editLayout->addWidget(boardFrame);
    toolTabWidget->addTab(editPage, tr("Boards"));
    toolTabWidget->setCurrentIndex(0);
    row->addWidget(toolTabWidget, 1);

    auto* editGroup = new QGroupBox(tr("Edit"), frame);
    editGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto* editGrid = new QGridLayout(editGroup);
    flipVerticalButton =
        toolButton(editGroup, "flipVerticalButton", ":/Flip Vertically", 32, tr("Flip selected shapes Vertically"));
    flipHorizontalButton = toolButton(editGroup, "flipHorizontalButton", ":/Flip Horizontally", 32,
                                      tr("Flip selected shapes Horizontally"));
    rotateButton = toolButton(editGroup, "rotateButton", ":/Toggle Rotation Mode", 32, tr("Toggle Rotation Mode"));
    rotateButton->setCheckable(true);
    rotateButton->setAutoRaise(false);
    splitButton = toolButton(editGroup, "splitButton", ":/Split Across Boards", 32, tr("Split Across Boards"));
    splitButton->setEnabled(false);
    editGrid->addWidget(flipVerticalButton, 0, 0);
    editGrid->addWidget(flipHorizontalButton, 0, 1);
    editGrid->addWidget(rotateButton, 1, 0);
    editGrid->addWidget(splitButton, 1, 1);
    row->addWidget(editGroup);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_3"));
    // The text shown here is replaced by the first timer tick that finds the size marked dirty.
    selectedSizeLabel = label(frame, "selectedSizeLabel", tr("Selected Size: 500 by 500 centimeters"));
    selectedSizeLabel->setFrameShape(QFrame::Panel);
    selectedSizeLabel->setFrameShadow(QFrame::Sunken);
    saveButton = new QPushButton(tr("&Save"), frame);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setWhatsThis(tr("Save work session"));
    cancelButton = new QPushButton(tr("&Cancel"), frame);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setToolTip(tr("Exit back to Plankwise"));
    okButton = new QPushButton(tr("&Finish"), frame);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setToolTip(tr("Export to Plankwise"));
    // Return in a field moves the focus on; it never presses a button.
    for (QPushButton* b : {autoConnectButton, saveButton, cancelButton, okButton}) {
        // A push button inside a QDialog is auto-default unless told otherwise, so both flags are
        // cleared to keep Return from pressing one.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bottom->addWidget(selectedSizeLabel, 1);
    bottom->addWidget(saveButton);
    bottom->addWidget(cancelButton);
    bottom->addWidget(okButton);
    column->addLayout(bottom);

    QWidget* order[] = {_list, undoToolButton, redoToolButton, pointerButton, panButton, zoomButton,
                        zoomToSelectionButton, zoomToWindowButton, zoomToBoardButton, toolTabWidget,
                        importedUnitsCombo, scaleEdit, xWorkingModelSizeEdit, yWorkingModelSizeEdit,
                        previewUnitsCombo, thresholdSlider, thresholdDoubleBox, autoConnectButton,
                        flipVerticalButton, flipHorizontalButton, rotateButton, splitButton, prevBoardButton,
                        nextBoardButton, lengthLineEdit, horizontalMarginLineEdit, totalLengthLineEdit,
                        widthLineEdit, verticalMarginLineEdit, totalWidthLineEdit, addBoardButton,
                        deleteBoardButton, saveButton, cancelButton, okButton};
    // setTabOrder takes pairs, so each widget is chained to the one before it and the loop starts
    // at 1. The array is the place to change the focus order; in the board fields it runs along a
    // row: length, its margin, its total, then the width row.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---- The run ----

int DXFWinDialog::exec(const QString& fileName)
{
    // The whole run in order: open the file, let the user work, choose the machine, convert. Each
    // stage can end it, and 1 comes back only after the conversion has been run.
    if (!open(fileName))
        return 0;
    const int result = Prompts::instance().dialog(this, QStringLiteral("DXFWinDialog"));
    // Getting past here means that the accept() override let the dialog close, so the user has
    // already been asked about shapes without a board.
    if (result != QDialog::Accepted)
        return result;
    // The progress range is the number of entities, summed over the shapes. Boards and lists turn
    // up in the same walk but fail the cast and add nothing: shapes of 4 and 6 entities on one
    // board give 10.
    int entities = 0;
    DXFFullModelIterator it(new DXFConcreteModelIterator(_pModel->topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next())
        if (auto* shape = qobject_cast<DXFShape*>(item))
            entities += int(shape->entities().size());
    // A host set beforehand wins. Otherwise one is made around the parent window and kept in
    // _ownHost, so it lives as long as the dialog does. The cast gives null if the parent is not a
    // MainForm.
    DxfBoardHost* host = _host;
    if (!host) {
        _ownHost = std::make_unique<MainFormDxfBoardHost>(qobject_cast<MainForm*>(parentWidget()));
        host = _ownHost.get();
    }
    // The choice starts at the entry that covers the open board's machine.
    DxfChooseMachineDialog machine(this, "DxfChooseMachineDialog", true);
    // Has to be set before the dialog runs, since it is the entry the user first sees.
    machine.propose(host->machineTarget());
    if (Prompts::instance().dialog(&machine, QStringLiteral("DxfChooseMachineDialog")) != QDialog::Accepted)
        return 0;
    // Created after the machine is chosen, so cancelling that dialog leaves no progress window
    // behind.
    QProgressDialog progress(tr("Creating Project"), tr("Cancel"), 0, entities, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(tr("Create Project"));
    progress.setValue(0);
    const QString target = machine.generatedTarget();
    const bool newer = target != QLatin1String(klmTargetName);
    const bool inches = _previewUnits == E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
    // Two choices make four limits. The klmTargetName machine gets 128 with an inch preview and 50
    // with a metric one; any other target gets 1024 or 400. So a centimetre preview for
    // klmTargetName gives 50. The preview unit decides, not the unit the drawing was made in.
    const int resolution = newer ? (inches ? 1024 : 400) : (inches ? 128 : 50);
    qDebug("target = %s, max resolution = %d (auto per-board by size)", qPrintable(target), resolution);
    DxfProgressWindow window(&progress);
    // Takes both units because the model's coordinates are in the imported unit while the piece is
    // made in the preview unit.
    DXFPieceGen gen(_importedUnits, _previewUnits);
    gen.convert(_fileName, _pModel, target, resolution, &window, host);
    progress.close();
    return 1;
}

// Picks the reader by file suffix and returns true only if that reader succeeded and left a model.
// The readers report their own failures to the user.
bool DXFWinDialog::open(const QString& fileName)
{
    _fileName = fileName;
    const QFileInfo info(fileName);
    TykSettings settings(QStringLiteral("dxf"));
    // Done before the file is read, so the file is remembered even when opening it then fails.
    settings.setLastFile(info, TykSettings::Dxf);
    // suffix() is the part after the last dot, and lower case makes the match indifferent to case:
    // "part.v2.DXF" gives "dxf". Any other suffix leaves made false, with a warning in the log and
    // no message box.
    const QString suffix = info.suffix().toLower();
    bool made = false;
    if (suffix == QLatin1String("dws"))
        made = _openWorkspace();
    else if (suffix == QLatin1String("dxf"))
        made = _openDxf();
    else
        qWarning("Unexpected file type");
    return made && _pModel;
}

// Reads a drawing, sorts the outcome into refused, partly usable or complete, and builds the model
// from what came in. Until the model is made, the entities belong to the local list, so each early
// return has to delete them first.
bool DXFWinDialog::_openDxf()
{
    DXFParser parser;
    DXFEntityList entities;
    QString text;
    // Fills both the entity list and the text; the text can be set even when the result is not an
    // error.
    const E_DXF_IMPORT_ERROR r = parser.import(_fileName, &entities, &text);
    switch (r) {
    case E_DXF_IMPORT_ERROR_NULL_IMPORTSTRPTR:
    case E_DXF_IMPORT_ERROR_NULL_DXFSHAPEDATALISTPTR:
    case E_DXF_IMPORT_ERROR_FAILED:
    // A missing file or no name is as unreadable as a damaged one: reported, no workspace.
    case E_DXF_IMPORT_ERROR_EMPTY_FILE_NAME:
    case E_DXF_IMPORT_ERROR_DXF_FILE_NOT_EXIST:
        // The importer's own text is preferred; the parser's general error string stands in when
        // there is none.
        Prompts::instance().message(Prompts::Kind::Critical, this, 80, text.isEmpty() ? parser.getErrorStr() : text,
                                    {});
        entities.deleteEntities();
        return false;
    case E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT:
    case E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION:
    case E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID:
    case E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_INVALID_ENTITIES_FOUND:
    case E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND:
        // The answer is the index of the button, so 1 is Details. Either answer goes on to the
        // test below; the details are for reading and decide nothing.
        if (Prompts::instance().box(Prompts::Kind::Warning, this, tr("Import DXF File Warning"),
                                    tr("Not all of the DXF file could be imported."),
                                    {tr("OK"), tr("Details...")}, 0, 1) == 1)
            _showErrorDialog(text);
        // These two results mean that no entity is left, so no workspace is made. The other three
        // in this group go on with the entities that did come in.
        if (r == E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT ||
            r == E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION) {
            entities.deleteEntities();
            return false;
        }
        break;
    case E_DXF_IMPORT_ERROR_NONE:
        // Everything drawn came in; the text tells only of entities without extent passed over.
        if (!text.isEmpty())
            Prompts::instance().box(Prompts::Kind::Information, this, tr("Import DXF File"), text.trimmed(),
                                    {tr("OK")});
        break;
    default: break;
    }
    // Inches with a factor of 1 also serve any unit that the switch does not name, including a
    // drawing that states none.
    auto units = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
    double factor = 1;
    switch (parser.units()) {
    case E_DXF_MEASUREMENT_UNITS_MILLIMETERS: units = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS; break;
    case E_DXF_MEASUREMENT_UNITS_CENTIMETERS: units = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS; break;
    case E_DXF_MEASUREMENT_UNITS_DECIMETERS:
        units = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS;
        factor = 10;
        break;
    // The unit is already inches, so only the factor changes: 2 feet become 24 inches. In the case
    // above, 3 decimetres become 30 centimetres.
    case E_DXF_MEASUREMENT_UNITS_FEET: factor = 12; break;
    default: break;
    }
    // Feet and decimetres have no workspace unit: the drawing is brought to inches or
    // centimetres here, so that it opens at its true size with the scale at 1.
    if (factor != 1)
        for (DXFEntity* e : entities)
            e->scale(factor, factor);
    // A fresh drawing starts with both units equal, which is why the factor can be set to 1 below
    // without asking for it.
    _importedUnits = _previewUnits = units;
    importedUnitsCombo->setCurrentIndex(units);
    previewUnitsCombo->setCurrentIndex(units);
    _measurementUnitConversionFactor = 1;
    // Must follow the rescaling above, since the shapes are built from the entities as they stand
    // now.
    _pModel = new DXFModel(units, &entities);
    // The shapes took the polylines' members and made their own pieces of the splines: the
    // emptied polylines and the splines are still the reader's list's.
    for (DXFEntity* e : entities)
        if (e->entityType() == E_DXF_ENTITY_TYPE_POLYLINE || e->entityType() == E_DXF_ENTITY_TYPE_SPLINE)
            delete e;
    // Emptied without deleting: the entities left in it now belong to the model's shapes, so
    // deleteEntities would pull them out from under the model.
    entities.clear();
    _init();
    // The margins for a new board are taken as inches until now, while the dialog keeps them in
    // the imported unit. For a millimetre drawing k is 25.4, and a margin of 0.5 becomes 12.7.
    const double k = DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, units);
    _newBoardMargins = DoublePoint(_newBoardMargins.x * k, _newBoardMargins.y * k);
    // _init has already filled the board fields, but with the margins before conversion, so they
    // are filled again.
    updateButtonsForSelectionChange();
    return true;
}

// Restores a saved workspace. Unlike a fresh drawing, it brings its own margins, scale and preview
// unit, and its two units may differ.
bool DXFWinDialog::_openWorkspace()
{
    DXFWorkspaceFile::Settings s;
    _pModel = DXFWorkspaceFile::load(_fileName, &s);
    if (!_pModel) {
        QString shown = _fileName;
        shown.replace(QLatin1Char(':'), QLatin1Char('/'));
        Prompts::instance().message(Prompts::Kind::Critical, this, 43, shown, {});
        return false;
    }
    // Stored as an absolute path, so it still names the same file if the working directory
    // changes.
    _ownFile = QFileInfo(_fileName).absoluteFilePath();
    // Taken over as saved, without the inch conversion that a fresh drawing needs.
    _newBoardMargins = DoublePoint(s.horizontalMargin, s.verticalMargin);
    _importedUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(_pModel->units());
    importedUnitsCombo->setCurrentIndex(_importedUnits);
    _previewUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(s.previewUnits);
    previewUnitsCombo->setCurrentIndex(_previewUnits);
    // updateScale multiplies, so the saved factor comes out as it is only while the scale is still
    // 1. Both units are set before this call because it refreshes the board fields, which convert
    // between them.
    updateScale(s.scaleFactor);
    _measurementUnitConversionFactor = _toPreview();
    // Called by hand because hierarchyChanged is not connected until _init, and a saved workspace
    // may already have shapes on its boards.
    _updateOKButton();
    _init();
    // After _init, because _init ends by selecting everything and would undo this choice.
    _pModel->selectBoard(0);
    updateButtonsForSelectionChange();
    return true;
}

// Joins model, view, list and dialog. Both readers call it once _pModel, the two units and the
// conversion factor are set. First come the objects, then the signals, then the items that already
// exist, and last the selection.
void DXFWinDialog::_init()
{
    _pDxfWin = new DXFWin(dxfViewArea, "dxfWin");
    _pDxfWin->setModel(_pModel);
    _pDxfWin->setPreviewUnits(_previewUnits);
    dxfViewArea->setChild(_pDxfWin, _pDxfWin);
    _pDxfWin->show();
    // The list needs its model before the loop below hands it items.
    _list->initialize(_pModel);
    connect(_pModel, &DXFModel::updateScale, this, &DXFWinDialog::updateScale);
    connect(_pModel, &DXFModel::unitsChanged, this, &DXFWinDialog::updateImportedUnits);
    // Shapes and boards announce selection separately, but either change alters the buttons, the
    // board fields and the size, so one slot serves both.
    connect(_pModel, &DXFModel::selectionChanged, this, &DXFWinDialog::updateSelection);
    connect(_pModel, &DXFModel::boardSelectionChanged, this, &DXFWinDialog::updateSelection);
    connect(_pModel, &DXFModel::hierarchyChanged, this, &DXFWinDialog::_updateOKButton);
    connect(_pDxfWin, &DXFWin::rotateChanged, this, &DXFWinDialog::updateControlsForRotate);
    connect(_pModel->undoHistory(), &DXFUndo::stateChanged, this, &DXFWinDialog::undoStateChanged);
    // toggled rather than clicked, so that the view also follows when code changes the button's
    // state.
    connect(rotateButton, &QToolButton::toggled, _pDxfWin, &DXFWin::rotateMode);
    connect(_pDxfWin, &DXFWin::createContextMenu, this, &DXFWinDialog::contextMenu);
    // The timer belongs to the dialog, not to the model, so a second run of _init would otherwise
    // connect the same slot twice.
    connect(&_updateTimer, &QTimer::timeout, this, &DXFWinDialog::updateWorkingModelSize, Qt::UniqueConnection);
    // Five times a second, but a tick does nothing unless the size was marked dirty. A burst of
    // selection changes so costs one bounding box instead of one for each change.
    _updateTimer.start(200);
    // Comes after stateChanged is connected, so that the undo and redo buttons can hear their
    // starting state.
    _pModel->updateUndoState();
    _setUnitLabels();
    // Without these two switches the list would sort and repaint while it is being filled, which
    // grows slow with large drawings. Both are turned back on after the loop.
    _list->setUpdatesEnabled(false);
    _list->setSortingEnabled(false);
    DXFFullModelIterator it(new DXFConcreteModelIterator(_pModel->topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next()) {
        // These items were in the model before the view and the list were attached, so each is
        // announced by hand to both.
        _pDxfWin->created(item);
        _list->created(item);
    }
    _list->setSortingEnabled(true);
    _list->setUpdatesEnabled(true);
    _list->expandAll();
    // Selecting everything needs the items to be known to the view and the list, hence its place
    // after the loop. The size fields then start with the extent of the whole drawing.
    _pModel->selectAll(true);
    updateButtonsForSelectionChange();
}

// The threshold and the board fields are shown in the preview unit, so a change of the design unit
// leaves these labels alone.
void DXFWinDialog::_setUnitLabels()
{
    const QString name = DXFCommon::s_rInstance.getMeasurementUnitName(_previewUnits);
    thresholdUnitLabel->setText(name);
    boardLengthLabel->setText(name);
    boardWidthLabel->setText(name);
}

// The factor from model numbers to shown numbers. With an inch drawing and a millimetre preview it
// is 25.4, so a width of 2 is shown as 50.8.
double DXFWinDialog::_toPreview() const
{
    return DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(_importedUnits, _previewUnits);
}

// The way back, from a number typed in a field to the model: in the same example 50.8 becomes 2.
double DXFWinDialog::_toDesign() const
{
    return DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(_previewUnits, _importedUnits);
}

void DXFWinDialog::_showErrorDialog(const QString& text)
{
    DXFImportInfoDialog details(this);
    details.setWindowTitle(tr("DXF Import Information"));
    details.setText(text);
    Prompts::instance().dialog(&details, QStringLiteral("DXFImportInfoDialog"));
}

// ---- Units, scale and working size ----

void DXFWinDialog::on_importedUnitsCombo_activated(int index)
{
    // activated is sent when the user picks an entry, even the current one, so an unchanged unit
    // is turned away here. It is not sent by setCurrentIndex, so updating the combo from code does
    // not come back to this slot.
    if (!_pModel || index == _importedUnits || index < 0 || index > 2)
        return;
    // The model makes the change and answers with unitsChanged; updateImportedUnits then sets
    // _importedUnits. This slot leaves the member alone, since the margin conversion there needs
    // the old value.
    _pModel->updateMeasurementUnits(_importedUnits, index, true);
    updateButtonsForSelectionChange();
}

void DXFWinDialog::updateImportedUnits(int units)
{
    if (units < 0 || units > 2)
        return;
    // Has to be read before _importedUnits changes, because _toPreview uses the member.
    const double oldFactor = _toPreview();
    _importedUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(units);
    importedUnitsCombo->setCurrentIndex(units);
    const double newFactor = _toPreview();
    // Keeps the new-board margins at the same real size: the old factor brings them to the preview
    // unit, the new one takes them to the new design unit. With an inch preview, going from inches
    // to millimetres turns 0.5 into 0.5 x 1 / (1 / 25.4) = 12.7.
    _newBoardMargins = DoublePoint(_newBoardMargins.x * oldFactor / newFactor, _newBoardMargins.y * oldFactor / newFactor);
    _measurementUnitConversionFactor = newFactor;
    _workingModelSizeDirty = true;
    updateButtonsForSelectionChange();
    if (_pDxfWin)
        _pDxfWin->setPreviewUnits(_previewUnits);
}

// Changes how sizes are shown and what unit the piece is made in; the model and the margins stay
// in the design unit and are not touched. Works before a drawing is open too.
void DXFWinDialog::on_previewUnitsCombo_activated(int index)
{
    if (index == _previewUnits || index < 0 || index > 2)
        return;
    _previewUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(index);
    _measurementUnitConversionFactor = _toPreview();
    _workingModelSizeDirty = true;
    updateButtonsForSelectionChange();
    if (_pDxfWin)
        _pDxfWin->setPreviewUnits(_previewUnits);
    _setUnitLabels();
}

// f is a step, not the new scale: at a scale of 2, an f of 1.5 gives 3. The model's signal ends
// here, so a factor of 1 / 1.5 takes the scale back to 2.
void DXFWinDialog::updateScale(double f)
{
    _scaleFactor *= f;
    // Sets off textChanged but not editingFinished, so showing the new scale does not apply it
    // again.
    scaleEdit->setText(three(_scaleFactor));
    _workingModelSizeDirty = true;
    updateButtonsForSelectionChange();
}

void DXFWinDialog::on_scaleEdit_editingFinished()
{
    scaleChanged();
}

void DXFWinDialog::scaleChanged()
{
    _scaleChanged(scaleEdit->text());
}

// Turns a wanted absolute scale into the relative step that the model takes. It leaves
// _scaleFactor alone; the model's updateScale signal does that.
void DXFWinDialog::_scaleChanged(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // editingFinished also comes when the field merely loses focus, so an untouched value must not
    // cause a scaling.
    if (ok && value == _scaleFactor)
        return;
    if (!ok || !(value > 0) || !std::isfinite(value)) {
        setEditColor(scaleEdit, Qt::red);
        return;
    }
    setEditColor(scaleEdit, QApplication::palette().color(QPalette::Base));
    // At a scale of 2, typing 3 scales the model by 1.5.
    if (_pModel)
        _pModel->scale(value / _scaleFactor, true);
}

void DXFWinDialog::on_xWorkingModelSizeEdit_editingFinished()
{
    xWorkingModelSizeChanged();
}

void DXFWinDialog::on_yWorkingModelSizeEdit_editingFinished()
{
    yWorkingModelSizeChanged();
}

void DXFWinDialog::xWorkingModelSizeChanged()
{
    _workingModelSizeChanged(E_DXF_AXIS_X, xWorkingModelSizeEdit->text());
}

void DXFWinDialog::yWorkingModelSizeChanged()
{
    _workingModelSizeChanged(E_DXF_AXIS_Y, yWorkingModelSizeEdit->text());
}

// Turns a typed size into a scale. The typed number is in the preview unit, the stored size in the
// design unit. A selection 4 inches wide is shown as 101.6 mm; typing 203.2 gives a ratio of 2, so
// a scale of 1 becomes "2.000". One ratio serves both axes, so typing X changes Y in proportion.
void DXFWinDialog::_workingModelSizeChanged(E_DXF_AXIS axis, const QString& text)
{
    const double v = text.toDouble();
    const double s = axis == E_DXF_AXIS_X ? _workingModelSize.x : _workingModelSize.y;
    // A selection can have no extent along one axis, such as a vertical line in X. A ratio of 1
    // avoids the division by zero and leaves the scale as it is.
    const double ratio = s == 0 ? 1.0 : v / (s * _measurementUnitConversionFactor);
    _scaleChanged(three(ratio * _scaleFactor));
}

// Timer slot that brings the size fields, the size line and the two counters up to date.
void DXFWinDialog::updateWorkingModelSize()
{
    // While an auto connect or an undo is running the selection is in flux. The flag stays set, so
    // a tick after the run does the work.
    if (!_workingModelSizeDirty || _autoConnectRunning || _undoRunning || !_pModel)
        return;
    _workingModelSizeDirty = false;
    const QList<DXFModelItem*> selected = _pModel->selectedItems();
    // With nothing selected there is no size to type over, so the fields are emptied and disabled
    // as well.
    if (selected.isEmpty()) {
        xWorkingModelSizeEdit->setEnabled(false);
        yWorkingModelSizeEdit->setEnabled(false);
        xWorkingModelSizeEdit->clear();
        yWorkingModelSizeEdit->clear();
        selectedSizeLabel->setText(tr("Nothing Selected"));
        itemCntlCD->display(0);
        closedCntlCD->display(0);
        return;
    }
    xWorkingModelSizeEdit->setEnabled(true);
    yWorkingModelSizeEdit->setEnabled(true);
    const DoubleRect b = _pModel->getSelectedItemsBoundingBox();
    // Kept in the design unit and unrounded, because _workingModelSizeChanged divides by it; the
    // factor is applied for display only.
    _workingModelSize = DoublePoint(b.maxX - b.minX, b.maxY - b.minY);
    const QString w = three(_workingModelSize.x * _measurementUnitConversionFactor);
    const QString h = three(_workingModelSize.y * _measurementUnitConversionFactor);
    // The fields show "12.5" where the line below, built from the same text, shows "12.500".
    xWorkingModelSizeEdit->setText(removeTrailingZeros(w));
    yWorkingModelSizeEdit->setText(removeTrailingZeros(h));
    selectedSizeLabel->setText(QString::number(selected.size()) + tr(" Selected: ") + w + tr(" by ") + h +
                               QLatin1Char(' ') + previewUnitsCombo->currentText());
    itemCntlCD->display(int(selected.size()));
    closedCntlCD->display(_pModel->getNumClosedSelectedItems());
}

// ---- Enabling rules ----

void DXFWinDialog::updateSelection()
{
    // The buttons follow at once, while the size waits for the next timer tick.
    _workingModelSizeDirty = true;
    updateButtonsForSelectionChange();
}

// Refreshes the buttons and the board fields from the model's current state. It can be called at
// any time and as often as needed: it returns when there is no model and takes nothing from the
// fields it overwrites.
void DXFWinDialog::updateButtonsForSelectionChange()
{
    if (!_pModel)
        return;
    const bool connectable = _pModel->canAutoConnectSelectedItems();
    autoConnectButton->setEnabled(connectable);
    thresholdDoubleBox->setEnabled(connectable);
    thresholdSlider->setEnabled(connectable);
    DXFBoard* board = _pModel->currentBoard();
    double length, width, hm, vm;
    // A current board is not enough, it must be selected too. Otherwise the fields describe a
    // board yet to be made.
    const bool onBoard = board && board->isSelected();
    if (onBoard) {
        boardFrame->setTitle(board->name());
        const DoubleRect r = board->getBoundingBox();
        length = r.maxX - r.minX;
        width = r.maxY - r.minY;
        hm = board->horizontalMargin();
        vm = board->verticalMargin();
        const int index = int(_pModel->boards().indexOf(board));
        // Of three boards the first offers only next, the last only previous and the middle one
        // both; a single board offers neither.
        prevBoardButton->setEnabled(index > 0);
        nextBoardButton->setEnabled(index < int(_pModel->boards().size()) - 1);
    } else {
        boardFrame->setTitle(tr("New Board Dimensions"));
        // With no board selected, the box around the selected shapes is proposed as the work area
        // of a new board, with the remembered margins.
        const DoubleRect r = _pModel->getSelectedShapesBoundingBox();
        length = r.maxX - r.minX;
        width = r.maxY - r.minY;
        hm = _newBoardMargins.x;
        vm = _newBoardMargins.y;
        prevBoardButton->setEnabled(false);
        nextBoardButton->setEnabled(false);
    }
    zoomToBoardButton->setEnabled(onBoard);
    deleteBoardButton->setEnabled(onBoard);
    cloneBoardButton->setEnabled(onBoard);
    // Everything above is in the design unit; the fields show the preview unit.
    const double k = _toPreview();
    length *= k;
    width *= k;
    hm *= k;
    vm *= k;
    // Remembers the size before three() rounds it for the fields.
    _displayedBoardSize = DoublePoint(length, width);
    lengthLineEdit->setText(three(length));
    widthLineEdit->setText(three(width));
    horizontalMarginLineEdit->setText(three(hm));
    verticalMarginLineEdit->setText(three(vm));
    // A margin lies on both sides: a length of 10 with a margin of 0.5 gives 11.
    totalLengthLineEdit->setText(three(length + 2 * hm));
    totalWidthLineEdit->setText(three(width + 2 * vm));
    // Comes after the six fields are filled, so it sees figures that belong together. The null
    // argument stands where a field would be named.
    validateBoard(nullptr);
    const bool some = _pModel->canFlipRotateSelectedItems();
    rotateButton->setEnabled(some);
    const bool rotating = _pDxfWin && _pDxfWin->inRotate();
    // Flipping and splitting wait until rotation ends. The rotate button does not depend on that,
    // so the mode can be switched off again.
    flipHorizontalButton->setEnabled(!rotating && some);
    flipVerticalButton->setEnabled(!rotating && some);
    splitButton->setEnabled(!rotating && !_pModel->boards().isEmpty());
}

// There must be at least one board with something on it: no model, no boards or nothing but empty
// boards turns Finish off. hierarchyChanged brings it up to date as shapes move between boards and
// lists.
void DXFWinDialog::_updateOKButton()
{
    bool any = false;
    if (_pModel)
        for (DXFBoard* b : _pModel->boards())
            any = any || !b->childItems().isEmpty();
    okButton->setEnabled(any);
}

// ---- Finish and cancel ----

void DXFWinDialog::on_okButton_clicked()
{
    // Goes through the accept() override below, so the check for shapes without a board runs
    // before the dialog closes.
    accept();
}

void DXFWinDialog::on_cancelButton_clicked()
{
    reject();
}

void DXFWinDialog::accept()
{
    // When the check fails the dialog simply stays open, and exec() goes on waiting.
    if (_validate())
        QDialog::accept();
}

// Returns whether the dialog may close. It asks only when shapes are left without a board, and a
// choice to go back also selects those shapes for the user.
bool DXFWinDialog::_validate()
{
    if (!_pModel || _pModel->unassignedList()->childItems().isEmpty())
        return true;
    const int answer =
        Prompts::instance().message(Prompts::Kind::Question, this, 82, QString(), {tr("Return"), tr("Finish")}, 0, 0);
    // The index of Finish. Any other answer counts as going back.
    if (answer == 1)
        return true;
    DXFFullModelIterator it(new DXFConcreteModelIterator(_pModel->topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next()) {
        // The containers keep their selection state; only the items inside them are set.
        if (qobject_cast<DXFList*>(item) || qobject_cast<DXFBoard*>(item))
            continue;
        // Sets and clears in one step: items under the unassigned list become selected, those on
        // boards are deselected. Asking for the top-level parent includes items nested more than
        // one level deep.
        item->setSelected(item->getTopLevelParent() == _pModel->unassignedList());
    }
    return false;
}

// ---- Field texts ----

void DXFWinDialog::truncateInput(const QString& text, QLineEdit* field)
{
    // Cuts a typed number to three decimals without rounding: "1.2399" becomes "1.239". Text
    // without a point, or with up to three characters after it, is left alone.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0 || text.size() <= dot + 4)
        return;
    // Read first because setText moves the cursor to the end, which would disturb typing in the
    // middle of a number.
    const int cursor = field->cursorPosition();
    // Sends textChanged again and so re-enters this method through the validate slot. The text is
    // then exactly dot + 4 long and returns at the test above, so the recursion ends after one
    // turn.
    field->setText(text.left(dot + 4));
    field->setCursorPosition(std::min(cursor, int(dot + 4)));
}

QString DXFWinDialog::removeTrailingZeros(QString text)
{
    // Keeps one digit after the point: "12.500" becomes "12.5" and "3.000" becomes "3.0". The text
    // must contain a point, as that of three() does; "100" would shrink to "1".
    while (text.size() > 1 && text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.'))
        text.chop(1);
    return text;
}

// Starts from the field's own palette so that its other roles survive, and sets all three groups
// so that the colour holds when the window loses focus or the field is disabled.
void DXFWinDialog::setEditColor(QWidget* field, const QColor& colour)
{
    QPalette p = field->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    QColor text;
    // The normal background means the mark is being removed, so the normal text colour comes back
    // with it.
    if (colour == QApplication::palette().color(QPalette::Base))
        text = QApplication::palette().color(QPalette::Text);
    else
        text = 11 * colour.red() + 16 * colour.green() + 5 * colour.blue() < 4096 ? Qt::white : Qt::black;
    // Text and background are set together, since a dark mark under dark text could not be read.
    // The weights above add up to 32, so 4096 is half brightness: pure red gives 11 x 255 = 2805
    // and takes white text, yellow gives 6885 and takes black.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, text);
    field->setPalette(p);
    field->setAutoFillBackground(true);
}

void DXFWinDialog::validateScale(const QString& text)
{
    // This slot and the eight after it differ only in the field they pass on. textChanged does not
    // say which field sent it, and truncateInput needs the field to write back to.
    truncateInput(text, scaleEdit);
}
void DXFWinDialog::validateXSize(const QString& text)
{
    truncateInput(text, xWorkingModelSizeEdit);
}
void DXFWinDialog::validateYSize(const QString& text)
{
    truncateInput(text, yWorkingModelSizeEdit);
}
void DXFWinDialog::validateBoardLength(const QString& text)
{
    truncateInput(text, lengthLineEdit);
}
void DXFWinDialog::validateBoardWidth(const QString& text)
{
    truncateInput(text, widthLineEdit);
}
void DXFWinDialog::validateMarginLength(const QString& text)
{
    truncateInput(text, horizontalMarginLineEdit);
}
void DXFWinDialog::validateMarginWidth(const QString& text)
{
    truncateInput(text, verticalMarginLineEdit);
}
void DXFWinDialog::validateTotalLength(const QString& text)
{
    truncateInput(text, totalLengthLineEdit);
}
void DXFWinDialog::validateTotalWidth(const QString& text)
{
    truncateInput(text, totalWidthLineEdit);
}

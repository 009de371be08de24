/*
 * Builds the widgets of a four-page wizard in code and keeps pointers to them for the code that
 * drives the wizard. setupUi creates, names and lays out each page, hands it to the wizard, puts
 * the radio buttons into groups, then calls retranslateUi for the texts and connects slots by
 * object name. retranslateUi goes through the stored pointers without checks, so setupUi has to
 * run first. The helpers at the top cover what recurs from page to page: naming, icons, camera
 * rows and edits. No geometry or slicing is computed here; the controls only get their ranges and
 * starting values.
 */
#include "slicer/Ui_StlImportWizard.h"

#include "slicer/OrientationWidget.h"
#include "slicer/StlDragListView.h"
#include "slicer/StlWizardPage.h"
#include "widgets/ViewArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizard>

namespace {

// Gives back the pointer it was given, in its own type, so that creating, naming and storing a
// widget fit in one expression. The name is more than a label: QMetaObject::connectSlotsByName at
// the end of setupUi and any findChild call look widgets up by it. It is read as Latin-1, so keep
// names to plain ASCII.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The paths start with ":/", so they point into the Qt resources built into the program. The
// lookup takes the string to the letter, spaces and capitals included. A path that isn't found
// raises no error; the button simply shows no picture.
QIcon icon(const char* path)
{
    return QIcon(QString::fromUtf8(path));
}

// A push button of a camera or orientation row: at most 42 x 42, a 32 x 32 icon.
QPushButton* squareButton(QWidget* parent, const char* name, const char* iconPath, bool camera)
{
    auto* b = named(new QPushButton(parent), name);
    b->setMaximumSize(42, 42);
    b->setIcon(icon(iconPath));
    b->setIconSize(QSize(32, 32));
    // Auto-exclusive buttons with the same parent act as one group: pressing one releases the
    // others, without a QButtonGroup. That is why the camera buttons of a page need a box of their
    // own as parent. None is checked here, so a row starts with no tool pressed until other code
    // checks one.
    if (camera) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    return b;
}

// For buttons whose picture is not square or whose size is left to the layout; unlike squareButton
// it sets no maximum. Auto-repeat makes a button held down send clicked() again and again, which
// suits steps such as one degree but not jumps to a fixed position.
QPushButton* iconButton(QWidget* parent, const char* name, const char* iconPath, QSize iconSize = QSize(),
                        bool autoRepeat = false)
{
    auto* b = named(new QPushButton(parent), name);
    b->setIcon(icon(iconPath));
    // A default QSize() is -1 by -1 and so not valid, which leaves the icon at the size the style
    // chooses. QSize(0, 0) would count as valid and be applied.
    if (iconSize.isValid())
        b->setIconSize(iconSize);
    b->setAutoRepeat(autoRepeat);
    return b;
}

// The four camera buttons of a page in the given order.
void cameraGroup(QGroupBox* box, QBoxLayout* layout, QPushButton** buttons[4], const char* const names[4],
                 const char* const kinds[4])
{
    // The three arrays run in parallel: entry i of each describes the same button. buttons holds
    // the addresses of the class's pointer members, so the assignment through *buttons[i] fills
    // the member itself. On the dragster confirm page, for example, i = 2 has the kind "pan" and
    // the name "panPushButtonConfirm", and sets panPushButtonConfirm with the icon ":/Pan".
    for (int i = 0; i < 4; ++i) {
        // Wrapped in a QByteArray so that == compares the characters; between two const char
        // pointers it would compare addresses. A kind other than the three tested gets the zoom
        // icon, so a misspelt one shows up only as a wrong picture.
        const QByteArray kind(kinds[i]);
        const char* path = kind == "pan"       ? ":/Pan"
                           : kind == "pointer" ? ":/Selection Tool"
                           : kind == "rotate"  ? ":/Rotate"
                                               : ":/Zoom";
        *buttons[i] = squareButton(box, names[i], path, true);
        layout->addWidget(*buttons[i]);
    }
}

// Shared by the Slicing page and the last confirm page, so both offer the same angles. The entries
// are put in once, here, and not translated, so retranslateUi neither refills the list nor
// disturbs the choice.
QComboBox* undercutCombo(QWidget* parent, const char* name)
{
    auto* c = named(new QComboBox(parent), name);
    // Any text may be typed, so a reader of the combo has to cope with input that is not a number.
    // NoInsert keeps typed text in the edit field alone; the list stays as filled below. The first
    // entry added, "Off", becomes the current one.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(
        {QStringLiteral("Off"), QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("7"), QString()});
    return c;
}

// maxWidth is in pixels and does not limit the number of characters. Zero or less means no limit:
// spinLineEdit passes 0 and may fill its grid column, while tiltLineEdit stops at 52.
QLineEdit* sizedEdit(QWidget* parent, const char* name, int maxWidth, bool centred)
{
    auto* e = named(new QLineEdit(parent), name);
    if (maxWidth > 0)
        e->setMaximumWidth(maxWidth);
    if (centred)
        e->setAlignment(Qt::AlignCenter);
    return e;
}

} // namespace

// Call it once for a wizard: a second call would add four more pages and point the members at the
// new widgets. The pointers stored here own nothing. Widgets belong to their Qt parents, and the
// pages, created without a parent, pass to the wizard in addPage, so the members dangle once the
// wizard is destroyed.
void Ui_StlImportWizard::setupUi(QWizard* wizard)
{
    // A name the caller has already given is kept. The translations don't depend on it, since
    // retranslateUi uses a fixed context string.
    if (wizard->objectName().isEmpty())
        wizard->setObjectName(QStringLiteral("StlImportWizard"));
    // The wizard opens 1052 wide and can be narrowed to 944. The height of 660 is both the
    // starting and the smallest one, so the window can grow taller but not shorter.
    wizard->resize(1052, 660);
    wizard->setMinimumSize(944, 660);
    // A click on a spot that takes no focus itself can then move the focus to the wizard. A line
    // edit being typed in loses it and sends editingFinished, so an entry can be finished by
    // clicking beside it.
    wizard->setFocusPolicy(Qt::ClickFocus);
    wizard->setWizardStyle(QWizard::ClassicStyle);
    // setOptions replaces the whole set, including defaults QWizard picked for the platform; an
    // option not listed here is off. With HaveFinishButtonOnEarlyPages the Finish button is on
    // view before the last page too, but disabled until a final page is reached.
    wizard->setOptions(QWizard::NoBackButtonOnStartPage | QWizard::HaveFinishButtonOnEarlyPages |
                       QWizard::HelpButtonOnRight);

    // ---- Page 0: Orientation ----
    Import = named(new StlWizardPage(), "Import");
    // No ready condition is assigned in setupUi, so this page and the other three start out
    // complete. Code that sets one later has to call refreshComplete whenever its outcome may have
    // changed, or the Next button keeps its old state.
    auto* importLayout = new QHBoxLayout(Import);
    // Created without a parent; addLayout below gives it to the page's layout. Widgets added to it
    // meanwhile are already children of the page, because they were constructed with it as parent.
    auto* importLeft = new QVBoxLayout;
    stlViewAreaImport = named(new ViewArea(Import), "stlViewAreaImport");
    stlViewAreaImport->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stlViewAreaImport->setMinimumHeight(300);
    // The stretch of 1 goes to the view alone, so extra height enlarges the model view and not the
    // row of camera buttons under it.
    importLeft->addWidget(stlViewAreaImport, 1);
    cameraToolbuttonsImport = named(new QGroupBox(Import), "cameraToolbuttonsImport");
    {
        auto* row = new QHBoxLayout(cameraToolbuttonsImport);
        // Addresses of the members, not their values, which are not set yet at this point.
        // Reordering one of the three arrays means reordering the other two the same way, or a
        // button gets the wrong name or icon.
        QPushButton** b[4] = {&panPushButtonImport, &pointerPushButtonImport, &rotatePushButtonImport,
                              &zoomPushButtonImport};
        const char* const n[4] = {"panPushButtonImport", "pointerPushButtonImport", "rotatePushButtonImport",
                                  "zoomPushButtonImport"};
        const char* const k[4] = {"pan", "pointer", "rotate", "zoom"};
        cameraGroup(cameraToolbuttonsImport, row, b, n, k);
        row->addStretch();
    }
    importLeft->addWidget(cameraToolbuttonsImport);
    // The left column has the stretch and the right one, added further down, has none. Widening
    // the window therefore widens the view while the settings keep their natural width.
    importLayout->addLayout(importLeft, 1);

    auto* importRight = new QVBoxLayout;
    orientationWidgetImport =
        named(new OrientationWidget(Import, "orientationWidgetImport"), "orientationWidgetImport");
    orientationWidgetImport->setMinimumSize(150, 150);
    // The picker beside the turn buttons, the scaling below them.
    auto* orientationRow = new QHBoxLayout;
    orientationRow->addWidget(orientationWidgetImport, 1);
    importRight->addLayout(orientationRow);
    orientationGroupBox = named(new QGroupBox(Import), "orientationGroupBox");
    {
        auto* grid = new QGridLayout(orientationGroupBox);
        rotateUpPushButtonImport =
            squareButton(orientationGroupBox, "rotateUpPushButtonImport", ":/Rotate up 90 about Y", false);
        flipPushButtonImport =
            squareButton(orientationGroupBox, "flipPushButtonImport", ":/Flip to other side of Model", false);
        // Made with iconButton because its 106 by 34 picture would not fit the 42 pixel limit of
        // squareButton.
        resetAxesRotationBtnImport = iconButton(orientationGroupBox, "resetAxesRotationBtnImport",
                                                ":/Reset the rotation", QSize(106, 34));
        rotateDownPushButtonImport = squareButton(orientationGroupBox, "rotateDownPushButtonImport",
                                                  ":/Rotate down 90 about Y", false);
        rotateLeftPushButtonImport = squareButton(orientationGroupBox, "rotateLeftPushButtonImport",
                                                  ":/Rotate left 90 about Y", false);
        rotateRightPushButtonImport = squareButton(orientationGroupBox, "rotateRightPushButtonImport",
                                                   ":/Rotate right 90 about Y", false);
        spinLeftPushButtonImport =
            squareButton(orientationGroupBox, "spinLeftPushButtonImport", ":/Rotate left 90 about Z", false);
        spinRightPushButtonImport = squareButton(orientationGroupBox, "spinRightPushButtonImport",
                                                 ":/Rotate right 90 about Z", false);
        // The buttons form a cross: up and down in the middle column, left and right in the middle
        // row, flip in the centre and the two spins in the upper corners. The lower corners stay
        // empty and the reset button spans the three columns below. The Slicing page repeats the
        // same positions, so a change here usually belongs there too.
        grid->addWidget(spinLeftPushButtonImport, 0, 0);
        grid->addWidget(rotateUpPushButtonImport, 0, 1);
        grid->addWidget(spinRightPushButtonImport, 0, 2);
        grid->addWidget(rotateLeftPushButtonImport, 1, 0);
        grid->addWidget(flipPushButtonImport, 1, 1);
        grid->addWidget(rotateRightPushButtonImport, 1, 2);
        grid->addWidget(rotateDownPushButtonImport, 2, 1);
        grid->addWidget(resetAxesRotationBtnImport, 3, 0, 1, 3);
    }
    orientationRow->addWidget(orientationGroupBox);

    scalingGroupBox = named(new QGroupBox(Import), "scalingGroupBox");
    {
        // Three columns: scale factors, lock button, working size, all in row 1. The design units
        // above and the check box and message row below span the three columns.
        auto* scaling = new QGridLayout(scalingGroupBox);
        designGroupBox = named(new QGroupBox(scalingGroupBox), "designGroupBox");
        auto* design = new QHBoxLayout(designGroupBox);
        // Left empty here. The entries are translated texts, so retranslateUi fills this combo and
        // selectOutUnitsCombo.
        selectInUnitsCombo = named(new QComboBox(designGroupBox), "selectInUnitsCombo");
        design->addWidget(selectInUnitsCombo);
        scaling->addWidget(designGroupBox, 0, 0, 1, 3);

        scaleGroupBox = named(new QGroupBox(scalingGroupBox), "scaleGroupBox");
        auto* scale = new QGridLayout(scaleGroupBox);
        xScaleTextLabel = named(new QLabel(scaleGroupBox), "xScaleTextLabel");
        yScaleTextLabel = named(new QLabel(scaleGroupBox), "yScaleTextLabel");
        zScaleTextLabel = named(new QLabel(scaleGroupBox), "zScaleTextLabel");
        xScaleEdit = named(new QLineEdit(scaleGroupBox), "xScaleEdit");
        yScaleEdit = named(new QLineEdit(scaleGroupBox), "yScaleEdit");
        zScaleEdit = named(new QLineEdit(scaleGroupBox), "zScaleEdit");
        // Index 0 is X, 1 is Y and 2 is Z, and the index is also the grid row. The working size
        // group below uses the same order, so an axis sits at the same height on both sides of the
        // lock button.
        QLabel* scaleLabels[3] = {xScaleTextLabel, yScaleTextLabel, zScaleTextLabel};
        QLineEdit* scaleEdits[3] = {xScaleEdit, yScaleEdit, zScaleEdit};
        for (int i = 0; i < 3; ++i) {
            // The limit counts characters, with sign and decimal point, and setText obeys it too.
            // A 13-character value such as 123456.789012 is cut to 123456.78901, so code that
            // writes numbers here should round them to fit.
            scaleEdits[i]->setMaxLength(12);
            scale->addWidget(scaleLabels[i], i, 0);
            scale->addWidget(scaleEdits[i], i, 1);
        }
        scaling->addWidget(scaleGroupBox, 1, 0);

        lockAspectToolButton = named(new QToolButton(scalingGroupBox), "lockAspectToolButton");
        lockAspectToolButton->setFixedSize(29, 81);
        lockAspectToolButton->setIcon(icon(":/All Locked"));
        // As large as the button itself, so the tall picture covers its whole face beside the
        // three axis rows.
        lockAspectToolButton->setIconSize(QSize(29, 81));
        // The button holds no pressed state of its own: each click looks the same to a handler.
        // Whether the axes are locked has to be remembered elsewhere, and the icon changed by that
        // code.
        lockAspectToolButton->setCheckable(false);
        scaling->addWidget(lockAspectToolButton, 1, 1);

        workingGroupBox = named(new QGroupBox(scalingGroupBox), "workingGroupBox");
        auto* working = new QGridLayout(workingGroupBox);
        xScaleTextLabel2 = named(new QLabel(workingGroupBox), "xScaleTextLabel2");
        yScaleTextLabel2 = named(new QLabel(workingGroupBox), "yScaleTextLabel2");
        zScaleTextLabel2 = named(new QLabel(workingGroupBox), "zScaleTextLabel2");
        xSizeEdit = named(new QLineEdit(workingGroupBox), "xSizeEdit");
        ySizeEdit = named(new QLineEdit(workingGroupBox), "ySizeEdit");
        zSizeEdit = named(new QLineEdit(workingGroupBox), "zSizeEdit");
        QLabel* sizeLabels[3] = {xScaleTextLabel2, yScaleTextLabel2, zScaleTextLabel2};
        QLineEdit* sizeEdits[3] = {xSizeEdit, ySizeEdit, zSizeEdit};
        for (int i = 0; i < 3; ++i) {
            sizeEdits[i]->setMaxLength(12);
            working->addWidget(sizeLabels[i], i, 0);
            working->addWidget(sizeEdits[i], i, 1);
        }
        selectOutUnitsCombo = named(new QComboBox(workingGroupBox), "selectOutUnitsCombo");
        // Row 3, right under the three axis rows 0 to 2, across the label and edit columns.
        working->addWidget(selectOutUnitsCombo, 3, 0, 1, 2);
        scaling->addWidget(workingGroupBox, 1, 2);

        rightHandedCheckBox = named(new QCheckBox(scalingGroupBox), "rightHandedCheckBox");
        rightHandedCheckBox->setChecked(true);
        scaling->addWidget(rightHandedCheckBox, 2, 0, 1, 3);

        auto* errorRow = new QHBoxLayout;
        errorLabel = named(new QLabel(scalingGroupBox), "errorLabel");
        errorLabel->setFrameShape(QFrame::StyledPanel);
        errorLabel->setFrameShadow(QFrame::Sunken);
        errorLabel->setAlignment(Qt::AlignCenter);
        repairPushButton = named(new QPushButton(scalingGroupBox), "repairPushButton");
        // The width lies between 32 and 42, while the height has only a lower bound. The message
        // label beside it has the stretch and takes the rest of the row.
        repairPushButton->setMinimumSize(32, 32);
        repairPushButton->setMaximumWidth(42);
        errorRow->addWidget(errorLabel, 1);
        errorRow->addWidget(repairPushButton);
        scaling->addLayout(errorRow, 3, 0, 1, 3);
    }
    importRight->addWidget(scalingGroupBox);
    // Takes up the spare height under the groups, so they stay together at the top instead of
    // spreading out.
    importRight->addStretch();
    importLayout->addLayout(importRight);
    // addPage makes the wizard the page's parent and numbers the pages from 0 in the order of the
    // calls. Code that refers to pages by id depends on that order, so a page inserted earlier
    // shifts the ids after it.
    wizard->addPage(Import);

    // ---- Page 1: Slicing ----
    Adjust = named(new StlWizardPage(), "Adjust");
    // The upper row, with the view and the slice list, gets the stretch; the row of controls under
    // it keeps its natural height.
    auto* adjustLayout = new QVBoxLayout(Adjust);
    auto* upper = new QHBoxLayout;
    stlViewAreaAdjust = named(new ViewArea(Adjust), "stlViewAreaAdjust");
    stlViewAreaAdjust->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    upper->addWidget(stlViewAreaAdjust, 1);
    sliceFrame = named(new QFrame(Adjust), "sliceFrame");
    sliceFrame->setFrameShape(QFrame::StyledPanel);
    sliceFrame->setFrameShadow(QFrame::Raised);
    // The other layouts are local variables; this one is named and stored in a member, which keeps
    // it within reach after setupUi returns.
    verticalLayout_6 = named(new QVBoxLayout(sliceFrame), "verticalLayout_6");
    stlDragListView = named(new StlDragListView(sliceFrame, "stlDragListView"), "stlDragListView");
    stlDragListView->setMinimumWidth(200);
    verticalLayout_6->addWidget(stlDragListView, 1);
    {
        auto* undoRow = new QHBoxLayout;
        undoSliceToolButton = named(new QToolButton(sliceFrame), "undoSliceToolButton");
        undoSliceToolButton->setMaximumSize(36, 36);
        undoSliceToolButton->setIcon(icon(":/Undo"));
        redoSliceToolButton = named(new QToolButton(sliceFrame), "redoSliceToolButton");
        redoSliceToolButton->setMaximumSize(36, 36);
        redoSliceToolButton->setIcon(icon(":/Redo"));
        undoRow->addWidget(undoSliceToolButton);
        undoRow->addWidget(redoSliceToolButton);
        undoRow->addStretch();
        verticalLayout_6->addLayout(undoRow);
    }
    errorLabel2 = named(new QLabel(sliceFrame), "errorLabel2");
    // With 20 as both minimum and maximum the height is fixed, and the width stays between 185 and
    // 254 whatever the text. A longer message is clipped and does not push the column wider.
    errorLabel2->setMinimumSize(185, 20);
    errorLabel2->setMaximumSize(254, 20);
    errorLabel2->setFrameShape(QFrame::StyledPanel);
    errorLabel2->setFrameShadow(QFrame::Sunken);
    verticalLayout_6->addWidget(errorLabel2);
    upper->addWidget(sliceFrame);
    adjustLayout->addLayout(upper, 1);

    // From left to right: view and orientation buttons, tilt, the column for moving and spinning
    // the plane, and the actions. Only the plane column gets a stretch, so its horizontal sliders
    // grow with the window.
    auto* lower = new QHBoxLayout;
    auto* toolsColumn = new QVBoxLayout;
    cameraToolbuttonsAdjust = named(new QGroupBox(Adjust), "cameraToolbuttonsAdjust");
    {
        auto* row = new QHBoxLayout(cameraToolbuttonsAdjust);
        QPushButton** b[4] = {&panPushButtonAdjust, &pointerPushButtonAdjust, &rotatePushButtonAdjust,
                              &zoomPushButtonAdjust};
        const char* const n[4] = {"panPushButtonAdjust", "pointerPushButtonAdjust", "rotatePushButtonAdjust",
                                  "zoomPushButtonAdjust"};
        const char* const k[4] = {"pan", "pointer", "rotate", "zoom"};
        cameraGroup(cameraToolbuttonsAdjust, row, b, n, k);
    }
    toolsColumn->addWidget(cameraToolbuttonsAdjust);
    modelGroupBox = named(new QGroupBox(Adjust), "modelGroupBox");
    {
        auto* grid = new QGridLayout(modelGroupBox);
        resetAxesRotationBtnAdjust =
            iconButton(modelGroupBox, "resetAxesRotationBtnAdjust", ":/Reset the rotation", QSize(106, 32));
        flipPushButtonAdjust =
            squareButton(modelGroupBox, "flipPushButtonAdjust", ":/Flip to other side of Model", false);
        rotateDownPushButtonAdjust =
            squareButton(modelGroupBox, "rotateDownPushButtonAdjust", ":/Rotate down 90 about Y", false);
        rotateLeftPushButtonAdjust =
            squareButton(modelGroupBox, "rotateLeftPushButtonAdjust", ":/Rotate left 90 about Y", false);
        rotateRightPushButtonAdjust =
            squareButton(modelGroupBox, "rotateRightPushButtonAdjust", ":/Rotate right 90 about Y", false);
        rotateUpPushButtonAdjust =
            squareButton(modelGroupBox, "rotateUpPushButtonAdjust", ":/Rotate up 90 about Y", false);
        spinRightPushButtonAdjust =
            squareButton(modelGroupBox, "spinRightPushButtonAdjust", ":/Rotate right 90 about Z", false);
        spinLeftPushButtonAdjust =
            squareButton(modelGroupBox, "spinLeftPushButtonAdjust", ":/Rotate left 90 about Z", false);
        grid->addWidget(spinLeftPushButtonAdjust, 0, 0);
        grid->addWidget(rotateUpPushButtonAdjust, 0, 1);
        grid->addWidget(spinRightPushButtonAdjust, 0, 2);
        grid->addWidget(rotateLeftPushButtonAdjust, 1, 0);
        grid->addWidget(flipPushButtonAdjust, 1, 1);
        grid->addWidget(rotateRightPushButtonAdjust, 1, 2);
        grid->addWidget(rotateDownPushButtonAdjust, 2, 1);
        grid->addWidget(resetAxesRotationBtnAdjust, 3, 0, 1, 3);
    }
    toolsColumn->addWidget(modelGroupBox);
    lower->addLayout(toolsColumn);

    tiltGroupBox = named(new QGroupBox(Adjust), "tiltGroupBox");
    tiltGroupBox->setMaximumWidth(164);
    {
        auto* grid = new QGridLayout(tiltGroupBox);
        tiltLineEdit = sizedEdit(tiltGroupBox, "tiltLineEdit", 52, true);
        tiltSlider = named(new QSlider(Qt::Vertical, tiltGroupBox), "tiltSlider");
        // A vertical slider normally has its minimum at the bottom. With the inverted appearance
        // -90 is at the top and 90 at the bottom; the values themselves are unchanged.
        tiltSlider->setInvertedAppearance(true);
        // The range goes in before the value because setValue clamps to the current range, which
        // is 0 to 99 on a new slider. The slider holds whole degrees, so an angle such as 22.5 can
        // stand in the edit but not in the slider.
        tiltSlider->setRange(-90, 90);
        tiltSlider->setValue(0);
        tiltSlider->setSingleStep(1);
        // A page step moves 15 degrees, so six of them lead from 0 to 90. Ticks every 45 degrees
        // fall on -90, -45, 0, 45 and 90, the angles of the preset buttons.
        tiltSlider->setPageStep(15);
        tiltSlider->setTickPosition(QSlider::TicksBothSides);
        tiltSlider->setTickInterval(45);
        tiltAbsUp90Btn = iconButton(tiltGroupBox, "tiltAbsUp90Btn", ":/Spin Tilt 90", QSize(32, 20));
        tiltAbsUp45Btn = iconButton(tiltGroupBox, "tiltAbsUp45Btn", ":/Spin Tilt 45", QSize(32, 20));
        tiltAbsDown45Btn = iconButton(tiltGroupBox, "tiltAbsDown45Btn", ":/Spin Tilt 45", QSize(32, 20));
        tiltAbsDown90Btn = iconButton(tiltGroupBox, "tiltAbsDown90Btn", ":/Spin Tilt 90", QSize(32, 20));
        // The relative buttons repeat while held, so holding one keeps the plane turning if its
        // handler adds a step per click. The preset buttons above and the centre button don't
        // repeat, as setting the same angle again would gain nothing.
        tiltRelUp1Btn = iconButton(tiltGroupBox, "tiltRelUp1Btn", ":/Tilt up 1 ", QSize(), true);
        tiltRelUp7Btn = iconButton(tiltGroupBox, "tiltRelUp7Btn", ":/Tilt up 7", QSize(), true);
        tiltRelDown1Btn = iconButton(tiltGroupBox, "tiltRelDown1Btn", ":/Tilt down 1", QSize(), true);
        tiltRelDown7Btn = iconButton(tiltGroupBox, "tiltRelDown7Btn", ":/Tilt down 7", QSize(), true);
        tiltCenterBtn = iconButton(tiltGroupBox, "tiltCenterBtn", ":/Set tilt to zero");
        // The edit lies across the top. Below it the presets are in column 0, the slider runs down
        // column 1 through rows 1 to 5, and the relative steps are in column 2. Rows 1 to 5 set
        // the slider's length, so a row added there makes it longer.
        grid->addWidget(tiltLineEdit, 0, 0, 1, 3);
        grid->addWidget(tiltAbsUp90Btn, 1, 0);
        grid->addWidget(tiltRelUp7Btn, 1, 2);
        grid->addWidget(tiltAbsUp45Btn, 2, 0);
        grid->addWidget(tiltRelUp1Btn, 2, 2);
        grid->addWidget(tiltCenterBtn, 3, 0);
        grid->addWidget(tiltAbsDown45Btn, 4, 0);
        grid->addWidget(tiltRelDown1Btn, 4, 2);
        grid->addWidget(tiltAbsDown90Btn, 5, 0);
        grid->addWidget(tiltRelDown7Btn, 5, 2);
        grid->addWidget(tiltSlider, 1, 1, 5, 1);
    }
    lower->addWidget(tiltGroupBox);

    auto* planeColumn = new QVBoxLayout;
    sliceGroupBox = named(new QGroupBox(Adjust), "sliceGroupBox");
    {
        auto* grid = new QGridLayout(sliceGroupBox);
        frontLineEdit = sizedEdit(sliceGroupBox, "frontLineEdit", 112, true);
        editDefaultToolButton = named(new QToolButton(sliceGroupBox), "editDefaultToolButton");
        editDefaultToolButton->setFixedSize(12, 12);
        editDefaultToolButton->setIcon(icon(":/Set Default Slice"));
        // Unlike the lock button on the first page, this one keeps its own state: it stays down
        // after a click, and isChecked() tells whether editing the default thickness is switched
        // on.
        editDefaultToolButton->setCheckable(true);
        editDefaultToolButton->setChecked(false);
        defaultToolButton = named(new QToolButton(sliceGroupBox), "defaultToolButton");
        // Equal minimum and maximum fix the width at 40 but leave the height to the layout, which
        // setFixedSize would not.
        defaultToolButton->setMinimumWidth(40);
        defaultToolButton->setMaximumWidth(40);
        defaultLineEdit = sizedEdit(sliceGroupBox, "defaultLineEdit", 112, true);
        unitsLabel = named(new QLabel(sliceGroupBox), "unitsLabel");
        unitsLabel->setMaximumWidth(55);
        backLineEdit = sizedEdit(sliceGroupBox, "backLineEdit", 112, true);
        sliceSlider = named(new QSlider(Qt::Horizontal, sliceGroupBox), "sliceSlider");
        // The slider counts 100 positions, not a distance, so its value has to be converted with
        // the size of the model before it means a length. The middle of 0 to 99 is 49.5; the start
        // value of 50 is the position just after it.
        sliceSlider->setRange(0, 99);
        sliceSlider->setValue(50);
        frontButton = iconButton(sliceGroupBox, "frontButton", ":/Slide front edge", QSize(24, 24));
        toFrontButton = iconButton(sliceGroupBox, "toFrontButton", ":/Slide front", QSize(), true);
        centerButton = iconButton(sliceGroupBox, "centerButton", ":/Set spin to zero Center");
        toBackButton = iconButton(sliceGroupBox, "toBackButton", ":/Slide back", QSize(), true);
        backButton = iconButton(sliceGroupBox, "backButton", ":/Slide back edge");
        // The entry row holds six widgets and the button row five, so the entries get a layout of
        // their own that spans the grid's five columns. Placed in the grid directly, the two rows
        // would force their widths on each other.
        auto* entries = new QHBoxLayout;
        entries->addWidget(frontLineEdit);
        entries->addWidget(editDefaultToolButton);
        entries->addWidget(defaultToolButton);
        entries->addWidget(defaultLineEdit);
        entries->addWidget(unitsLabel);
        entries->addWidget(backLineEdit);
        grid->addLayout(entries, 0, 0, 1, 5);
        grid->addWidget(sliceSlider, 1, 0, 1, 5);
        grid->addWidget(frontButton, 2, 0);
        grid->addWidget(toFrontButton, 2, 1);
        grid->addWidget(centerButton, 2, 2);
        grid->addWidget(toBackButton, 2, 3);
        grid->addWidget(backButton, 2, 4);
    }
    planeColumn->addWidget(sliceGroupBox);
    spinGroupBox = named(new QGroupBox(Adjust), "spinGroupBox");
    {
        auto* grid = new QGridLayout(spinGroupBox);
        spinLineEdit = sizedEdit(spinGroupBox, "spinLineEdit", 0, true);
        spinSlider = named(new QSlider(Qt::Horizontal, spinGroupBox), "spinSlider");
        // Both -180 and 180 can be reached though they mean the same turn, so code that compares
        // angles should treat the two ends as equal. Ticks every 45 degrees give nine marks, ends
        // included.
        spinSlider->setRange(-180, 180);
        spinSlider->setValue(0);
        spinSlider->setPageStep(15);
        spinSlider->setTickPosition(QSlider::TicksBothSides);
        spinSlider->setTickInterval(45);
        // The Tab key follows the order in which widgets are created, not their place in the grid.
        // Moving these lines changes keyboard navigation even when the layout below stays the
        // same.
        spinRelCCW1Btn = iconButton(spinGroupBox, "spinRelCCW1Btn", ":/Spin CCW 1", QSize(24, 24), true);
        spinRelCCW7Btn = iconButton(spinGroupBox, "spinRelCCW7Btn", ":/Spin CCW 7", QSize(), true);
        spinRelCW1Btn = iconButton(spinGroupBox, "spinRelCW1Btn", ":/Spin CW 1", QSize(), true);
        spinRelCW7Btn = iconButton(spinGroupBox, "spinRelCW7Btn", ":/Spin CW 7", QSize(), true);
        spinAbsCCW180Btn = iconButton(spinGroupBox, "spinAbsCCW180Btn", ":/Spin 180", QSize(28, 20));
        spinAbsCCW45Btn = iconButton(spinGroupBox, "spinAbsCCW45Btn", ":/Spin Tilt 45");
        spinAbsCCW90Btn = iconButton(spinGroupBox, "spinAbsCCW90Btn", ":/Spin Tilt 90");
        spinAbsCW180Btn = iconButton(spinGroupBox, "spinAbsCW180Btn", ":/Spin 180");
        spinAbsCW45Btn = iconButton(spinGroupBox, "spinAbsCW45Btn", ":/Spin Tilt 45");
        spinAbsCW90Btn = iconButton(spinGroupBox, "spinAbsCW90Btn", ":/Spin Tilt 90");
        spinCenterBtn = iconButton(spinGroupBox, "spinCenterBtn", ":/Set spin to zero Center");
        grid->addWidget(spinLineEdit, 0, 3);
        grid->addWidget(spinSlider, 1, 0, 1, 7);
        // The array fixes the order on screen, which differs from the order of creation: column 0
        // is CCW 180, column 3 the centre button right under the edit, and column 6 CW 180. The
        // slider spans the same seven columns, so another preset means changing the array size,
        // the loop limit and that span together.
        QPushButton* absRow[7] = {spinAbsCCW180Btn, spinAbsCCW90Btn, spinAbsCCW45Btn, spinCenterBtn,
                                  spinAbsCW45Btn,   spinAbsCW90Btn,  spinAbsCW180Btn};
        for (int i = 0; i < 7; ++i)
            grid->addWidget(absRow[i], 2, i);
        grid->addWidget(spinRelCCW7Btn, 0, 0);
        grid->addWidget(spinRelCCW1Btn, 0, 1);
        grid->addWidget(spinRelCW1Btn, 0, 5);
        grid->addWidget(spinRelCW7Btn, 0, 6);
    }
    planeColumn->addWidget(spinGroupBox);
    lower->addLayout(planeColumn, 1);

    auto* actionColumn = new QGridLayout;
    // This and rotaryPushButton are QToolButton objects despite their names. A
    // findChild<QPushButton*> with one of these names returns null.
    slicePushButton = named(new QToolButton(Adjust), "slicePushButton");
    slicePushButton->setMaximumSize(58, 58);
    slicePushButton->setIcon(icon(":/Slice Model"));
    slicePushButton->setIconSize(QSize(50, 50));
    rotaryPushButton = named(new QToolButton(Adjust), "rotaryPushButton");
    rotaryPushButton->setMaximumSize(58, 58);
    {
        QIcon rotary;
        // A QIcon can hold one picture per state: Off is drawn while the button is unchecked and
        // On while it is checked. The button is made not checkable below, so it starts with the
        // ":/Rotary Mode" picture.
        rotary.addFile(QStringLiteral(":/Rotary Mode"), QSize(), QIcon::Normal, QIcon::Off);
        rotary.addFile(QStringLiteral(":/Planer Mode"), QSize(), QIcon::Normal, QIcon::On);
        rotaryPushButton->setIcon(rotary);
    }
    rotaryPushButton->setIconSize(QSize(50, 50));
    rotaryPushButton->setCheckable(false);
    actionColumn->addWidget(slicePushButton, 0, 0);
    actionColumn->addWidget(rotaryPushButton, 0, 1);

    cutGroupBox = named(new QGroupBox(Adjust), "cutGroupBox");
    {
        auto* column = new QVBoxLayout(cutGroupBox);
        sliceRadioButton = named(new QRadioButton(cutGroupBox), "sliceRadioButton");
        sectionRadioButton = named(new QRadioButton(cutGroupBox), "sectionRadioButton");
        column->addWidget(sliceRadioButton);
        column->addWidget(sectionRadioButton);
    }
    actionColumn->addWidget(cutGroupBox, 1, 0, 1, 2);
    visibilityGroupBox = named(new QGroupBox(Adjust), "visibilityGroupBox");
    {
        auto* column = new QVBoxLayout(visibilityGroupBox);
        showPlaneCheckBox = named(new QCheckBox(visibilityGroupBox), "showPlaneCheckBox");
        showPlaneCheckBox->setChecked(true);
        // Hidden explicitly, so showing the page does not bring it back, and the layout leaves no
        // gap for it. It is still checked, and code that asks isChecked() gets true.
        showPlaneCheckBox->setVisible(false);
        rotaryOutputRadioButton = named(new QRadioButton(visibilityGroupBox), "rotaryOutputRadioButton");
        fourthAxisOutputRadioButton =
            named(new QRadioButton(visibilityGroupBox), "fourthAxisOutputRadioButton");
        column->addWidget(showPlaneCheckBox);
        column->addWidget(rotaryOutputRadioButton);
        column->addWidget(fourthAxisOutputRadioButton);
    }
    actionColumn->addWidget(visibilityGroupBox, 2, 0, 1, 2);
    undercutGroupBox = named(new QGroupBox(Adjust), "undercutGroupBox");
    {
        auto* row = new QHBoxLayout(undercutGroupBox);
        textLabel2 = named(new QLabel(undercutGroupBox), "textLabel2");
        showUndercutComboBox = undercutCombo(undercutGroupBox, "showUndercutComboBox");
        row->addWidget(textLabel2);
        row->addWidget(showUndercutComboBox);
    }
    actionColumn->addWidget(undercutGroupBox, 3, 0, 1, 2);
    lower->addLayout(actionColumn);
    adjustLayout->addLayout(lower);
    wizard->addPage(Adjust);

    // ---- Page 2: Confirm (dragster) ----
    Confirm = named(new StlWizardPage(), "Confirm");
    auto* confirmLayout = new QVBoxLayout(Confirm);
    viewAreaConfirm = named(new ViewArea(Confirm), "viewAreaConfirm");
    viewAreaConfirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewAreaConfirm->setMinimumSize(300, 300);
    confirmLayout->addWidget(viewAreaConfirm, 1);
    cameraToolbuttonsConfirm = named(new QGroupBox(Confirm), "cameraToolbuttonsConfirm");
    {
        auto* row = new QHBoxLayout(cameraToolbuttonsConfirm);
        // The order differs from the other pages: pointer, rotate, pan, zoom. The names and kinds
        // below follow the same order, so each member still gets its own name and icon.
        QPushButton** b[4] = {&pointerPushButtonConfirm, &rotatePushButtonConfirm, &panPushButtonConfirm,
                              &zoomPushButtonConfirm};
        const char* const n[4] = {"pointerPushButtonConfirm", "rotatePushButtonConfirm",
                                  "panPushButtonConfirm", "zoomPushButtonConfirm"};
        const char* const k[4] = {"pointer", "rotate", "pan", "zoom"};
        cameraGroup(cameraToolbuttonsConfirm, row, b, n, k);
        row->addStretch();
    }
    confirmLayout->addWidget(cameraToolbuttonsConfirm);
    // This page has the id 2. QWizard's own nextId() would go on from here to the other confirm
    // page, id 3, so showing just one of the two is a matter for the wizard's page order.
    wizard->addPage(Confirm);

    // ---- Page 3: Confirm (model slicing) ----
    ConfirmImport = named(new StlWizardPage(), "ConfirmImport");
    auto* confirmImportLayout = new QVBoxLayout(ConfirmImport);
    splitter4 = named(new QSplitter(Qt::Horizontal, ConfirmImport), "splitter4");
    stlViewAreaConfirmImport = named(new ViewArea(splitter4), "stlViewAreaConfirmImport");
    exportListView = named(new QTreeWidget(splitter4), "exportListView");
    // Also limits the splitter: the handle cannot make the list wider than 250, and the remaining
    // width goes to the view.
    exportListView->setMaximumWidth(250);
    // Both widgets were created with the splitter as parent, which already puts them into it.
    // Adding a widget the splitter holds moves it to the end, so these two calls settle the order:
    // view at index 0, list at index 1.
    splitter4->addWidget(stlViewAreaConfirmImport);
    splitter4->addWidget(exportListView);
    confirmImportLayout->addWidget(splitter4, 1);
    auto* confirmTools = new QHBoxLayout;
    cameraToolbuttonsGroupBox = named(new QGroupBox(ConfirmImport), "cameraToolbuttonsGroupBox");
    {
        auto* row = new QHBoxLayout(cameraToolbuttonsGroupBox);
        QPushButton** b[4] = {&panPushButtonConfirmImport, &pointerPushButtonConfirmImport,
                              &rotatePushButtonConfirmImport, &zoomPushButtonConfirmImport};
        const char* const n[4] = {"panPushButtonConfirmImport", "pointerPushButtonConfirmImport",
                                  "rotatePushButtonConfirmImport", "zoomPushButtonConfirmImport"};
        const char* const k[4] = {"pan", "pointer", "rotate", "zoom"};
        cameraGroup(cameraToolbuttonsGroupBox, row, b, n, k);
    }
    confirmTools->addWidget(cameraToolbuttonsGroupBox);
    saveModeButtonGroupBox = named(new QGroupBox(ConfirmImport), "saveModeButtonGroupBox");
    {
        auto* column = new QVBoxLayout(saveModeButtonGroupBox);
        stlFileRadioButton = named(new QRadioButton(saveModeButtonGroupBox), "stlFileRadioButton");
        favoritesRadioButton = named(new QRadioButton(saveModeButtonGroupBox), "favoritesRadioButton");
        patternRadioButton = named(new QRadioButton(saveModeButtonGroupBox), "patternRadioButton");
        column->addWidget(stlFileRadioButton);
        column->addWidget(favoritesRadioButton);
        column->addWidget(patternRadioButton);
    }
    confirmTools->addWidget(saveModeButtonGroupBox);
    saveGroupBox = named(new QGroupBox(ConfirmImport), "saveGroupBox");
    {
        auto* row = new QHBoxLayout(saveGroupBox);
        catLineEdit = named(new QLineEdit(saveGroupBox), "catLineEdit");
        catLineEdit->setMinimumWidth(300);
        browsePushButton = named(new QPushButton(saveGroupBox), "browsePushButton");
        browsePushButton->setMinimumHeight(32);
        row->addWidget(catLineEdit, 1);
        row->addWidget(browsePushButton);
    }
    // The save group alone has a stretch in this row, so a wider window gives more room to the
    // category or path entry.
    confirmTools->addWidget(saveGroupBox, 1);
    patternOptionsButtonGroupBox = named(new QGroupBox(ConfirmImport), "patternOptionsButtonGroupBox");
    patternOptionsButtonGroupBox->setMinimumWidth(220);
    {
        auto* row = new QHBoxLayout(patternOptionsButtonGroupBox);
        fullDepthPushButton =
            squareButton(patternOptionsButtonGroupBox, "fullDepthPushButton", ":/Carve to full depth", false);
        // squareButton was called with camera false, so the button is neither checkable nor
        // exclusive yet. Making it checkable here gives an independent toggle that a second click
        // releases. This has to come before setChecked, which does nothing on a button that is not
        // checkable.
        fullDepthPushButton->setCheckable(true);
        fullDepthPushButton->setChecked(true);
        flipSlicePushButton =
            squareButton(patternOptionsButtonGroupBox, "flipSlicePushButton", ":/Flip Slice", false);
        textLabel3 = named(new QLabel(patternOptionsButtonGroupBox), "textLabel3");
        // A separate widget from showUndercutComboBox on the Slicing page. Both start on "Off",
        // and setupUi makes no connection that would carry a choice from one to the other.
        showUndercutComboBoxConfirm =
            undercutCombo(patternOptionsButtonGroupBox, "showUndercutComboBoxConfirm");
        row->addWidget(fullDepthPushButton);
        row->addWidget(flipSlicePushButton);
        row->addWidget(textLabel3);
        row->addWidget(showUndercutComboBoxConfirm);
    }
    confirmTools->addWidget(patternOptionsButtonGroupBox);
    confirmImportLayout->addLayout(confirmTools);
    wizard->addPage(ConfirmImport);

    // ---- Button groups ----
    sectionButtonGroup = named(new QButtonGroup(wizard), "sectionButtonGroup");
    // No ids are passed, so Qt assigns negative ones from -2 downwards: checkedId() gives -2 for
    // Slice and -3 for Bisect. Comparing checkedButton() with the member pointers is clearer and
    // does not depend on the order of these calls. The group only tracks the buttons; their group
    // box still owns them.
    sectionButtonGroup->addButton(sliceRadioButton);
    sectionButtonGroup->addButton(sectionRadioButton);
    // An exclusive group has nothing checked until one button is, and afterwards a click cannot
    // clear the last choice. Checking one in each group here means readers find a valid choice
    // from the start.
    sliceRadioButton->setChecked(true);
    outputButtonGroup = named(new QButtonGroup(wizard), "outputButtonGroup");
    outputButtonGroup->addButton(rotaryOutputRadioButton);
    outputButtonGroup->addButton(fourthAxisOutputRadioButton);
    rotaryOutputRadioButton->setChecked(true);
    saveModeButtonGroup = named(new QButtonGroup(wizard), "saveModeButtonGroup");
    saveModeButtonGroup->addButton(stlFileRadioButton);
    saveModeButtonGroup->addButton(favoritesRadioButton);
    saveModeButtonGroup->addButton(patternRadioButton);
    favoritesRadioButton->setChecked(true);

    // Comes after all widgets exist and before slots are connected by name. Filling edits and
    // combos sends change signals, and in this order they reach none of those slots.
    retranslateUi(wizard);
    // Connects slots of the wizard named on_<object name>_<signal>, so
    // on_tiltSlider_valueChanged(int) would be tied to tiltSlider. A changed object name still
    // compiles but leaves its slot unconnected, with no more than a warning at run time. The start
    // values above were set before this point, so code that depends on them has to read them
    // itself. Widgets created later are not covered.
    QMetaObject::connectSlotsByName(wizard);
}

// Can be called again after a change of language, but it writes more than captions. Line edits go
// back to their starting texts and the unit combos to their first entry, and by then connected
// slots react to that. A caller who wants to keep the user's input has to save it before and
// restore it afterwards.
void Ui_StlImportWizard::retranslateUi(QWizard* wizard)
{
    // The context string must match the one in the translation files. Where no translation is
    // found, translate returns the English text passed in, so the wizard works without a
    // catalogue.
    const auto tr = [](const char* text) { return QCoreApplication::translate("StlImportWizard", text); };
    wizard->setWindowTitle(tr("STL Slicer"));
    Import->setTitle(tr("Orientation"));
    Adjust->setTitle(tr("Slicing"));
    Confirm->setTitle(tr("Confirm"));
    ConfirmImport->setTitle(tr("Confirm"));

    // The same box appears once on each page, so one loop keeps the four titles alike. A page
    // added later needs its widgets entered in this list and the tool lists below, or they stay
    // without text.
    for (QGroupBox* box : {cameraToolbuttonsImport, cameraToolbuttonsAdjust, cameraToolbuttonsConfirm,
                           cameraToolbuttonsGroupBox})
        box->setTitle(tr("View"));
    for (QPushButton* b :
         {panPushButtonImport, panPushButtonAdjust, panPushButtonConfirm, panPushButtonConfirmImport})
        b->setToolTip(tr("Pan Tool"));
    for (QPushButton* b : {pointerPushButtonImport, pointerPushButtonAdjust, pointerPushButtonConfirm,
                           pointerPushButtonConfirmImport})
        b->setToolTip(tr("Regular pointer tool"));
    for (QPushButton* b : {rotatePushButtonImport, rotatePushButtonAdjust, rotatePushButtonConfirm,
                           rotatePushButtonConfirmImport})
        b->setToolTip(tr("Rotate Tool"));
    for (QPushButton* b :
         {zoomPushButtonImport, zoomPushButtonAdjust, zoomPushButtonConfirm, zoomPushButtonConfirmImport})
        b->setToolTip(tr("Zoom Tool"));

    // Up and down turn about the X axis, left and right about the Y axis.
    for (QPushButton* b : {rotateUpPushButtonImport, rotateUpPushButtonAdjust, rotateDownPushButtonImport,
                           rotateDownPushButtonAdjust})
        b->setToolTip(tr("Rotate the model 90 degrees about the X axis"));
    for (QPushButton* b : {rotateLeftPushButtonImport, rotateLeftPushButtonAdjust,
                           rotateRightPushButtonImport, rotateRightPushButtonAdjust})
        b->setToolTip(tr("Rotate the model 90 degrees about the Y axis"));
    for (QPushButton* b : {spinLeftPushButtonImport, spinLeftPushButtonAdjust, spinRightPushButtonImport,
                           spinRightPushButtonAdjust})
        b->setToolTip(tr("Rotate the model 90 degrees about the Z axis"));
    for (QPushButton* b : {flipPushButtonImport, flipPushButtonAdjust})
        b->setToolTip(tr("Flip to other side of the model"));
    for (QPushButton* b : {resetAxesRotationBtnImport, resetAxesRotationBtnAdjust})
        b->setToolTip(tr("Reset the rotation of the axes"));

    orientationGroupBox->setTitle(tr("Model Orientation"));
    modelGroupBox->setTitle(tr("Model Orientation"));
    scalingGroupBox->setTitle(tr("Scaling"));
    designGroupBox->setTitle(tr("Design Units"));
    // Cleared first so that a repeated call leaves three entries and not six. Clearing drops the
    // selection, and the first entry added becomes current, so the combo returns to inches.
    selectInUnitsCombo->clear();
    selectInUnitsCombo->addItems({tr("inches"), tr("centimeters"), tr("millimeters")});
    selectInUnitsCombo->setToolTip(tr("Units the file imported was created in"));
    scaleGroupBox->setTitle(tr("Scale Factors"));
    xScaleTextLabel->setText(tr("X"));
    yScaleTextLabel->setText(tr("Y"));
    zScaleTextLabel->setText(tr("Z"));
    lockAspectToolButton->setText(tr("Aspect Lock"));
    lockAspectToolButton->setToolTip(tr(
        "You can either scale the axis independently or lock them to maintain the proportions of the model"));
    workingGroupBox->setTitle(tr("Working Size"));
    xScaleTextLabel2->setText(tr("X"));
    yScaleTextLabel2->setText(tr("Y"));
    zScaleTextLabel2->setText(tr("Z"));
    selectOutUnitsCombo->clear();
    // Same order as the design units: index 0 is inches, 1 centimetres, 2 millimetres. Keep both
    // lists in step, so that an index means the same unit in either combo.
    selectOutUnitsCombo->addItems({tr("in"), tr("cm"), tr("mm")});
    selectOutUnitsCombo->setToolTip(tr("Units the pattern is to be exported in"));
    rightHandedCheckBox->setText(tr("Right Handed"));
    rightHandedCheckBox->setToolTip(tr("Determines which surface faces in/out"));
    // The label shows this text until other code replaces or hides it, and it says nothing about
    // the state of the model. The same goes for errorLabel2 on the Slicing page.
    errorLabel->setText(tr("Plane Z Too High to carve back side"));
    errorLabel->setToolTip(tr("This issue must be corrected before continuing"));
    repairPushButton->setText(tr("Fix"));
    repairPushButton->setToolTip(tr("Repair STL model"));

    undoSliceToolButton->setToolTip(tr("Undo the last cut"));
    redoSliceToolButton->setToolTip(tr("Redo the last cut"));
    errorLabel2->setText(tr("Plane Z Too High to carve back side"));
    tiltGroupBox->setTitle(tr("Tilt Slicing Plane"));
    // Only text: setting it does not move tiltSlider, and nothing in this class ties the two
    // together. The spin edit is filled the same way further down.
    tiltLineEdit->setText(tr("-90.00"));
    tiltSlider->setToolTip(tr("Rotate the slice plane about the X axis"));
    // The tooltips state the sign convention the handlers have to follow: up is positive and down
    // negative, so tiltAbsUp45Btn stands for 45 and tiltAbsDown45Btn for -45.
    tiltAbsUp90Btn->setToolTip(tr("Set Tilt angle to 90 degrees"));
    tiltAbsUp45Btn->setToolTip(tr("Set Tilt angle to 45 degrees"));
    tiltAbsDown45Btn->setToolTip(tr("Set Tilt angle to -45 degrees"));
    tiltAbsDown90Btn->setToolTip(tr("Set Tilt angle to -90 degrees"));
    tiltRelUp1Btn->setToolTip(tr("Tilt Up"));
    tiltRelUp7Btn->setToolTip(tr("Tilt Up by 7 degrees"));
    tiltRelDown1Btn->setToolTip(tr("Tilt Down"));
    tiltRelDown7Btn->setToolTip(tr("Tilt Down by 7 degrees"));
    tiltCenterBtn->setToolTip(tr("Set Tilt angle to 0 degrees"));
    sliceGroupBox->setTitle(tr("Translate Slicing Plane"));
    // The distances and the default thickness are starting texts as well, not measured from a
    // model. They pass through tr like the captions, so a translation may write them in its own
    // number format.
    frontLineEdit->setText(tr("1.234"));
    frontLineEdit->setToolTip(tr("Distance to Front"));
    editDefaultToolButton->setText(tr("e"));
    editDefaultToolButton->setToolTip(tr("Edit Default Thickness"));
    defaultToolButton->setText(tr("D"));
    defaultToolButton->setToolTip(tr("Set plane to default slice thickness"));
    defaultLineEdit->setText(tr("0.750"));
    defaultLineEdit->setToolTip(tr("Default Thickness"));
    // A fixed word, not taken from either unit combo; code that changes the units has to update
    // this label too.
    unitsLabel->setText(tr("Centimeters"));
    unitsLabel->setToolTip(tr("model units"));
    backLineEdit->setText(tr("1.234"));
    backLineEdit->setToolTip(tr("Distance to Back"));
    sliceSlider->setToolTip(tr("Plane Position (front to back)"));
    frontButton->setToolTip(tr("Front Edge"));
    toFrontButton->setToolTip(tr("Slide Forward"));
    centerButton->setToolTip(tr("Set plane to center of model"));
    toBackButton->setToolTip(tr("Slide Back"));
    backButton->setToolTip(tr("Back Edge"));
    spinGroupBox->setTitle(tr("Spin Slicing Plane"));
    spinLineEdit->setText(tr("-180.00"));
    spinSlider->setToolTip(tr("Rotate the slice plane about the Y axis"));
    spinRelCCW1Btn->setToolTip(tr("Spin Counter-Clockwise 1 degree"));
    spinRelCCW7Btn->setToolTip(tr("Spin Counter-Clockwise 7 degrees"));
    spinRelCW1Btn->setToolTip(tr("Spin Clockwise 1 degree"));
    spinRelCW7Btn->setToolTip(tr("Spin Clockwise 7 degrees"));
    // Counter-clockwise is positive here and clockwise negative: spinAbsCCW90Btn announces 90 and
    // spinAbsCW90Btn -90.
    spinAbsCCW180Btn->setToolTip(tr("Set Spin angle to 180 degrees"));
    spinAbsCCW45Btn->setToolTip(tr("Set Spin angle to 45 degrees"));
    spinAbsCCW90Btn->setToolTip(tr("Set Spin angle to 90 degrees"));
    spinAbsCW180Btn->setToolTip(tr("Set Spin angle to -180 degrees"));
    spinAbsCW45Btn->setToolTip(tr("Set Spin angle to -45 degrees"));
    spinAbsCW90Btn->setToolTip(tr("Set Spin angle to -90 degrees"));
    spinCenterBtn->setToolTip(tr("Set Spin angle to 0 degrees"));
    slicePushButton->setToolTip(tr("Slice Model"));
    rotaryPushButton->setToolTip(tr("Switch to rotary mode"));
    cutGroupBox->setTitle(tr("Cut Style"));
    sliceRadioButton->setText(tr("Slice"));
    sliceRadioButton->setToolTip(
        tr("This style defaults to slicing the specified thickness off the front of the model"));
    sectionRadioButton->setText(tr("Bisect"));
    sectionRadioButton->setToolTip(tr("This style defaults to slicing the model into two equal halves"));
    visibilityGroupBox->setTitle(tr("Output"));
    rotaryOutputRadioButton->setText(tr("Rotary"));
    fourthAxisOutputRadioButton->setText(tr("4th Axis"));
    undercutGroupBox->setTitle(tr("Undercut"));
    // The text ends in @ because the combo to its right completes it, as in Colorize@ 6. The label
    // on the last page works the same way.
    textLabel2->setText(tr("Colorize@"));

    // One label for the tree's single column. setHeaderLabels adds columns when given more labels
    // than there are, so a longer list would widen the tree as well.
    exportListView->setHeaderLabels({tr("Pattern")});
    saveModeButtonGroupBox->setTitle(tr("Save Mode"));
    stlFileRadioButton->setText(tr("STL"));
    favoritesRadioButton->setText(tr("Favorites"));
    patternRadioButton->setText(tr("Pattern"));
    saveGroupBox->setTitle(tr("Save Location"));
    catLineEdit->setText(tr("Category Name"));
    browsePushButton->setText(tr("Browse"));
    patternOptionsButtonGroupBox->setTitle(tr("Pattern Options"));
    fullDepthPushButton->setToolTip(tr("Carve to full depth"));
    flipSlicePushButton->setToolTip(tr("Flip Slice"));
    textLabel3->setText(tr("Colorize@"));
}

// The form of the slicing wizard: its four pages (Orientation, Slicing and
// the two Confirm pages), every control by the object name the wizard's code
// uses, with texts, tooltips, icons, ranges and defaults.
#pragma once

// Forward declarations are enough here because the class holds pointers alone. Code that calls a
// control's methods, or passes it on as a QWidget*, needs that control's own header as well.
class OrientationWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWizard;
class StlDragListView;
class StlWizardPage;
class ViewArea;

// A bare holder of pointers, each null until something is assigned to it. Nothing here deletes a
// control: Qt's parent tree does that for widgets placed under the wizard, so the pointers must
// not be followed once the wizard is gone. A copy of the form would point at the same controls.
class Ui_StlImportWizard {
public:
    // Builds the pages into the wizard (ids 0 to 3 in this order), sets the
    // texts and connects the wizard's on_<object>_<signal> slots by name.
    void setupUi(QWizard* wizard);
    // There are no controls to give texts to before setupUi has filled the pointers, so this
    // belongs after that call.
    void retranslateUi(QWizard* wizard);

    // Page 0, "Orientation".
    StlWizardPage* Import = nullptr;
    // A widget has one parent, so pages cannot share a view: each of the four has its own ViewArea
    // object.
    ViewArea* stlViewAreaImport = nullptr;
    // The pan, pointer, rotate and zoom buttons recur on every page, told apart by the suffixes
    // Import, Adjust, Confirm and ConfirmImport. The suffix is part of the slot name, as in
    // on_panPushButtonImport_clicked, so renaming an object without its slot breaks the
    // connection.
    QGroupBox* cameraToolbuttonsImport = nullptr;
    QPushButton* panPushButtonImport = nullptr;
    QPushButton* pointerPushButtonImport = nullptr;
    QPushButton* rotatePushButtonImport = nullptr;
    QPushButton* zoomPushButtonImport = nullptr;
    OrientationWidget* orientationWidgetImport = nullptr;
    QGroupBox* orientationGroupBox = nullptr;
    // These eight buttons come back on the Slicing page with the suffix Adjust, in another order.
    // They are separate objects: disabling one set leaves the other as it was.
    QPushButton* rotateUpPushButtonImport = nullptr;
    QPushButton* flipPushButtonImport = nullptr;
    QPushButton* resetAxesRotationBtnImport = nullptr;
    QPushButton* rotateDownPushButtonImport = nullptr;
    QPushButton* rotateLeftPushButtonImport = nullptr;
    QPushButton* rotateRightPushButtonImport = nullptr;
    QPushButton* spinLeftPushButtonImport = nullptr;
    QPushButton* spinRightPushButtonImport = nullptr;
    QGroupBox* scalingGroupBox = nullptr;
    QGroupBox* designGroupBox = nullptr;
    QComboBox* selectInUnitsCombo = nullptr;
    QGroupBox* scaleGroupBox = nullptr;
    QLabel* xScaleTextLabel = nullptr;
    QLabel* yScaleTextLabel = nullptr;
    QLabel* zScaleTextLabel = nullptr;
    QLineEdit* xScaleEdit = nullptr;
    QLineEdit* yScaleEdit = nullptr;
    QLineEdit* zScaleEdit = nullptr;
    QToolButton* lockAspectToolButton = nullptr;
    QGroupBox* workingGroupBox = nullptr;
    QLabel* xScaleTextLabel2 = nullptr;
    QLabel* yScaleTextLabel2 = nullptr;
    QLabel* zScaleTextLabel2 = nullptr;
    QLineEdit* xSizeEdit = nullptr;
    QLineEdit* ySizeEdit = nullptr;
    QLineEdit* zSizeEdit = nullptr;
    QComboBox* selectOutUnitsCombo = nullptr;
    QCheckBox* rightHandedCheckBox = nullptr;
    QLabel* errorLabel = nullptr;
    QPushButton* repairPushButton = nullptr;

    // Page 1, "Slicing".
    StlWizardPage* Adjust = nullptr;
    ViewArea* stlViewAreaAdjust = nullptr;
    QFrame* sliceFrame = nullptr;
    // A layout is not a widget: what it arranges belongs to the widget the layout is installed on.
    QVBoxLayout* verticalLayout_6 = nullptr;
    StlDragListView* stlDragListView = nullptr;
    QToolButton* undoSliceToolButton = nullptr;
    QToolButton* redoSliceToolButton = nullptr;
    QLabel* errorLabel2 = nullptr;
    QGroupBox* cameraToolbuttonsAdjust = nullptr;
    QPushButton* panPushButtonAdjust = nullptr;
    QPushButton* pointerPushButtonAdjust = nullptr;
    QPushButton* rotatePushButtonAdjust = nullptr;
    QPushButton* zoomPushButtonAdjust = nullptr;
    QGroupBox* modelGroupBox = nullptr;
    QPushButton* resetAxesRotationBtnAdjust = nullptr;
    QPushButton* flipPushButtonAdjust = nullptr;
    QPushButton* rotateDownPushButtonAdjust = nullptr;
    QPushButton* rotateLeftPushButtonAdjust = nullptr;
    QPushButton* rotateRightPushButtonAdjust = nullptr;
    QPushButton* rotateUpPushButtonAdjust = nullptr;
    QPushButton* spinRightPushButtonAdjust = nullptr;
    QPushButton* spinLeftPushButtonAdjust = nullptr;
    QGroupBox* tiltGroupBox = nullptr;
    QLineEdit* tiltLineEdit = nullptr;
    // QSlider holds an int while a line edit can hold a fraction: 12.5 passed to setValue arrives
    // as 12, so reading an angle back from the slider loses the half degree.
    QSlider* tiltSlider = nullptr;
    QPushButton* tiltAbsUp90Btn = nullptr;
    QPushButton* tiltAbsUp45Btn = nullptr;
    QPushButton* tiltAbsDown45Btn = nullptr;
    QPushButton* tiltAbsDown90Btn = nullptr;
    QPushButton* tiltRelUp1Btn = nullptr;
    QPushButton* tiltRelUp7Btn = nullptr;
    QPushButton* tiltRelDown1Btn = nullptr;
    QPushButton* tiltRelDown7Btn = nullptr;
    QPushButton* tiltCenterBtn = nullptr;
    QGroupBox* sliceGroupBox = nullptr;
    QLineEdit* frontLineEdit = nullptr;
    QToolButton* editDefaultToolButton = nullptr;
    QToolButton* defaultToolButton = nullptr;
    QLineEdit* defaultLineEdit = nullptr;
    QLabel* unitsLabel = nullptr;
    QLineEdit* backLineEdit = nullptr;
    // setValue emits valueChanged only when the value really changes, which is what lets a slider
    // and a line edit update each other without going round for ever.
    QSlider* sliceSlider = nullptr;
    QPushButton* frontButton = nullptr;
    QPushButton* toFrontButton = nullptr;
    QPushButton* centerButton = nullptr;
    QPushButton* toBackButton = nullptr;
    QPushButton* backButton = nullptr;
    QGroupBox* spinGroupBox = nullptr;
    QLineEdit* spinLineEdit = nullptr;
    QSlider* spinSlider = nullptr;
    QPushButton* spinRelCCW1Btn = nullptr;
    QPushButton* spinRelCCW7Btn = nullptr;
    QPushButton* spinRelCW1Btn = nullptr;
    QPushButton* spinRelCW7Btn = nullptr;
    QPushButton* spinAbsCCW180Btn = nullptr;
    QPushButton* spinAbsCCW45Btn = nullptr;
    QPushButton* spinAbsCCW90Btn = nullptr;
    QPushButton* spinAbsCW180Btn = nullptr;
    QPushButton* spinAbsCW45Btn = nullptr;
    QPushButton* spinAbsCW90Btn = nullptr;
    QPushButton* spinCenterBtn = nullptr;
    // This and rotaryPushButton are QToolButtons in spite of their names, so
    // findChild<QPushButton*> does not find them.
    QToolButton* slicePushButton = nullptr;
    QToolButton* rotaryPushButton = nullptr;
    QGroupBox* cutGroupBox = nullptr;
    // Radio buttons under one parent exclude each other by default; a button group narrows that to
    // its own members, so that independent choices can share a box.
    QRadioButton* sliceRadioButton = nullptr;
    QRadioButton* sectionRadioButton = nullptr;
    QGroupBox* visibilityGroupBox = nullptr;
    QCheckBox* showPlaneCheckBox = nullptr;
    QRadioButton* rotaryOutputRadioButton = nullptr;
    QRadioButton* fourthAxisOutputRadioButton = nullptr;
    QGroupBox* undercutGroupBox = nullptr;
    QLabel* textLabel2 = nullptr;
    QComboBox* showUndercutComboBox = nullptr;

    // Page 2, "Confirm" (dragster).
    StlWizardPage* Confirm = nullptr;
    // Named without the stl prefix of the other three views, so a search for stlViewArea misses
    // it.
    ViewArea* viewAreaConfirm = nullptr;
    QGroupBox* cameraToolbuttonsConfirm = nullptr;
    QPushButton* pointerPushButtonConfirm = nullptr;
    QPushButton* rotatePushButtonConfirm = nullptr;
    QPushButton* panPushButtonConfirm = nullptr;
    QPushButton* zoomPushButtonConfirm = nullptr;

    // Page 3, "Confirm" (model slicing).
    StlWizardPage* ConfirmImport = nullptr;
    // A splitter becomes the parent of the widgets put into it, so their parentWidget() is the
    // splitter and not the page.
    QSplitter* splitter4 = nullptr;
    ViewArea* stlViewAreaConfirmImport = nullptr;
    // The items belong to the tree and clear() deletes them; pointers to items must not be kept
    // across it.
    QTreeWidget* exportListView = nullptr;
    QGroupBox* cameraToolbuttonsGroupBox = nullptr;
    QPushButton* panPushButtonConfirmImport = nullptr;
    QPushButton* pointerPushButtonConfirmImport = nullptr;
    QPushButton* rotatePushButtonConfirmImport = nullptr;
    QPushButton* zoomPushButtonConfirmImport = nullptr;
    // The visible box; saveModeButtonGroup below is a different object with nearly the same name.
    QGroupBox* saveModeButtonGroupBox = nullptr;
    QRadioButton* stlFileRadioButton = nullptr;
    QRadioButton* favoritesRadioButton = nullptr;
    QRadioButton* patternRadioButton = nullptr;
    QGroupBox* saveGroupBox = nullptr;
    QLineEdit* catLineEdit = nullptr;
    QPushButton* browsePushButton = nullptr;
    QGroupBox* patternOptionsButtonGroupBox = nullptr;
    QPushButton* fullDepthPushButton = nullptr;
    QPushButton* flipSlicePushButton = nullptr;
    QLabel* textLabel3 = nullptr;
    // Keeps its own current index, apart from showUndercutComboBox on page 1, so a choice made
    // there shows here only if code copies it.
    QComboBox* showUndercutComboBoxConfirm = nullptr;

    // Children of the wizard, so that slots connect by their names.
    QButtonGroup* sectionButtonGroup = nullptr;
    QButtonGroup* outputButtonGroup = nullptr;
    QButtonGroup* saveModeButtonGroup = nullptr;
};

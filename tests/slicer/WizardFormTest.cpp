// The slicing wizard's form: page ids, every control the wizard's code names
// with its kind, the combos' items, ranges and the hidden plane switch.
#include "SlicerTestSupport.h"

#include "slicer/StlImportWizard.h"
#include "widgets/Cursors.h"

#include <QComboBox>
#include <QIcon>
#include <QSlider>
#include <QVBoxLayout>
#include <QWizardPage>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Builds real wizards and compares the widgets of their form with fixed tables of names, kinds,
// texts, ranges and starting states. The first two tests loop over BothModes and demand the same
// pages and controls from either mode; the other two look at slicing mode in detail and at the
// little that dragster mode is expected to do differently. Controls are reached by object name
// through findChildren() or through the wizard's public ui member, so renaming one breaks a test
// here. initCursors() has to run before a wizard is constructed, and each wizard is a local, so no
// form state passes from one mode or test to the next.
const StlImportWizard::Mode BothModes[] = {StlImportWizard::ModelSlicing, StlImportWizard::Dragster};

TEST(WizardForm, PageIdsAreFixedInBothModes)
{
    initCursors();
    for (StlImportWizard::Mode mode : BothModes) {
        StlImportWizard wizard(mode);
        // Both tables are indexed by page id. Pages 2 and 3 share the title "Confirm", so the
        // object name is what tells them apart.
        const char* names[] = {"Import", "Adjust", "Confirm", "ConfirmImport"};
        const char* titles[] = {"Orientation", "Slicing", "Confirm", "Confirm"};
        // Compares the whole list, which also catches an extra page; the loop below looks no
        // further than id 3.
        EXPECT_EQ(wizard.pageIds(), QList<int>({0, 1, 2, 3})) << mode;
        for (int id = 0; id < 4; ++id) {
            // Fatal on purpose: the next lines dereference the page, so a missing id has to end
            // the test here.
            ASSERT_NE(wizard.page(id), nullptr);
            EXPECT_EQ(wizard.page(id)->objectName(), names[id]) << mode << " page " << id;
            EXPECT_EQ(wizard.page(id)->title(), titles[id]) << mode << " page " << id;
            EXPECT_TRUE(wizard.page(id)->subTitle().isEmpty());
        }
        EXPECT_EQ(wizard.objectName(), "StlImportWizard");
        EXPECT_EQ(wizard.wizardStyle(), QWizard::ClassicStyle);
        EXPECT_TRUE(wizard.testOption(QWizard::NoBackButtonOnStartPage));
        EXPECT_TRUE(wizard.testOption(QWizard::HaveFinishButtonOnEarlyPages));
        EXPECT_TRUE(wizard.testOption(QWizard::HelpButtonOnRight));
        EXPECT_EQ(wizard.minimumSize(), QSize(944, 660));
    }
}

TEST(WizardForm, EveryNamedControlExistsWithItsKind)
{
    initCursors();
    // The kind is a class name as QObject::inherits() takes it. That call walks up the base
    // classes, so a subclass passes too: sliceFrame would still pass as a QLabel, which derives
    // from QFrame. A custom class such as ViewArea answers to its own name only if it carries
    // Q_OBJECT.
    struct Row {
        const char* kind;
        std::vector<const char*> names;
    };
    // Rows follow the real class, not the name: slicePushButton and rotaryPushButton are listed as
    // QToolButton, and since QToolButton and QPushButton are siblings under QAbstractButton,
    // moving them to the QPushButton row would fail.
    const Row rows[] = {
        {"ViewArea",
         {"stlViewAreaImport", "stlViewAreaAdjust", "viewAreaConfirm", "stlViewAreaConfirmImport"}},
        {"OrientationWidget", {"orientationWidgetImport"}},
        {"StlDragListView", {"stlDragListView"}},
        {"QTreeWidget", {"exportListView"}},
        {"QSplitter", {"splitter4"}},
        {"QFrame", {"sliceFrame"}},
        {"QVBoxLayout", {"verticalLayout_6"}},
        {"QButtonGroup", {"sectionButtonGroup", "outputButtonGroup", "saveModeButtonGroup"}},
        {"QGroupBox",
         {"cameraToolbuttonsImport", "orientationGroupBox", "scalingGroupBox", "designGroupBox",
          "scaleGroupBox", "workingGroupBox", "cameraToolbuttonsAdjust", "modelGroupBox", "tiltGroupBox",
          "sliceGroupBox", "spinGroupBox", "cutGroupBox", "visibilityGroupBox", "undercutGroupBox",
          "cameraToolbuttonsConfirm", "cameraToolbuttonsGroupBox", "saveModeButtonGroupBox", "saveGroupBox",
          "patternOptionsButtonGroupBox"}},
        {"QComboBox",
         {"selectInUnitsCombo", "selectOutUnitsCombo", "showUndercutComboBox",
          "showUndercutComboBoxConfirm"}},
        {"QLineEdit",
         {"xScaleEdit", "yScaleEdit", "zScaleEdit", "xSizeEdit", "ySizeEdit", "zSizeEdit", "tiltLineEdit",
          "frontLineEdit", "defaultLineEdit", "backLineEdit", "spinLineEdit", "catLineEdit"}},
        {"QLabel",
         {"xScaleTextLabel", "yScaleTextLabel", "zScaleTextLabel", "xScaleTextLabel2", "yScaleTextLabel2",
          "zScaleTextLabel2", "errorLabel", "errorLabel2", "unitsLabel", "textLabel2", "textLabel3"}},
        {"QCheckBox", {"rightHandedCheckBox", "showPlaneCheckBox"}},
        {"QRadioButton",
         {"sliceRadioButton", "sectionRadioButton", "rotaryOutputRadioButton", "fourthAxisOutputRadioButton",
          "stlFileRadioButton", "favoritesRadioButton", "patternRadioButton"}},
        {"QSlider", {"tiltSlider", "sliceSlider", "spinSlider"}},
        {"QToolButton",
         {"lockAspectToolButton", "undoSliceToolButton", "redoSliceToolButton", "editDefaultToolButton",
          "defaultToolButton", "slicePushButton", "rotaryPushButton"}},
        {"QPushButton",
         {"panPushButtonImport",
          "pointerPushButtonImport",
          "rotatePushButtonImport",
          "zoomPushButtonImport",
          "rotateUpPushButtonImport",
          "flipPushButtonImport",
          "resetAxesRotationBtnImport",
          "rotateDownPushButtonImport",
          "rotateLeftPushButtonImport",
          "rotateRightPushButtonImport",
          "spinLeftPushButtonImport",
          "spinRightPushButtonImport",
          "repairPushButton",
          "panPushButtonAdjust",
          "pointerPushButtonAdjust",
          "rotatePushButtonAdjust",
          "zoomPushButtonAdjust",
          "resetAxesRotationBtnAdjust",
          "flipPushButtonAdjust",
          "rotateDownPushButtonAdjust",
          "rotateLeftPushButtonAdjust",
          "rotateRightPushButtonAdjust",
          "rotateUpPushButtonAdjust",
          "spinRightPushButtonAdjust",
          "spinLeftPushButtonAdjust",
          "tiltAbsUp90Btn",
          "tiltAbsUp45Btn",
          "tiltAbsDown45Btn",
          "tiltAbsDown90Btn",
          "tiltRelUp1Btn",
          "tiltRelUp7Btn",
          "tiltRelDown1Btn",
          "tiltRelDown7Btn",
          "tiltCenterBtn",
          "frontButton",
          "toFrontButton",
          "centerButton",
          "toBackButton",
          "backButton",
          "spinRelCCW1Btn",
          "spinRelCCW7Btn",
          "spinRelCW1Btn",
          "spinRelCW7Btn",
          "spinAbsCCW180Btn",
          "spinAbsCCW45Btn",
          "spinAbsCCW90Btn",
          "spinAbsCW180Btn",
          "spinAbsCW45Btn",
          "spinAbsCW90Btn",
          "spinCenterBtn",
          "pointerPushButtonConfirm",
          "rotatePushButtonConfirm",
          "panPushButtonConfirm",
          "zoomPushButtonConfirm",
          "panPushButtonConfirmImport",
          "pointerPushButtonConfirmImport",
          "rotatePushButtonConfirmImport",
          "zoomPushButtonConfirmImport",
          "browsePushButton",
          "fullDepthPushButton",
          "flipSlicePushButton"}},
    };
    // The same table serves both modes, so a control that one of them leaves out can't be listed
    // in it.
    for (StlImportWizard::Mode mode : BothModes) {
        StlImportWizard wizard(mode);
        for (const Row& r : rows) {
            for (const char* name : r.names) {
                // Searches for QObject rather than QWidget because button groups and layouts are
                // not widgets. The size must be exactly 1: 0 means a missing or renamed control, 2
                // an ambiguous name. The check is fatal because found[0] needs an element.
                const QList<QObject*> found = wizard.findChildren<QObject*>(QString::fromLatin1(name));
                ASSERT_EQ(found.size(), 1) << name;
                EXPECT_TRUE(found[0]->inherits(r.kind))
                    << name << " is a " << found[0]->metaObject()->className();
            }
        }
    }
}

TEST(WizardForm, CombosSlidersAndDefaults)
{
    initCursors();
    StlImportWizard wizard(StlImportWizard::ModelSlicing);
    // A reference into the wizard, not a copy, so it is valid only while the wizard above lives.
    const Ui_StlImportWizard& ui = wizard.ui;
    // Turns a combo into a list, so that one comparison covers the count, the order and the texts
    // of its items.
    const auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(items(ui.selectInUnitsCombo), QStringList({"inches", "centimeters", "millimeters"}));
    EXPECT_EQ(items(ui.selectOutUnitsCombo), QStringList({"in", "cm", "mm"}));
    // The fifth item is an empty text. Because the combo is editable, currentText() is what its
    // edit field holds, and NoInsert keeps a typed value from being added to the five items.
    for (QComboBox* c : {ui.showUndercutComboBox, ui.showUndercutComboBoxConfirm}) {
        EXPECT_EQ(items(c), QStringList({"Off", "0", "6", "7", ""}));
        EXPECT_TRUE(c->isEditable());
        EXPECT_EQ(c->insertPolicy(), QComboBox::NoInsert);
        EXPECT_EQ(c->currentText(), "7") << "the frame selects 7";
    }
    // A vertical QSlider normally has its maximum at the top. With the inverted appearance -90 is
    // at the top and 90 at the bottom.
    EXPECT_EQ(ui.tiltSlider->minimum(), -90);
    EXPECT_EQ(ui.tiltSlider->maximum(), 90);
    EXPECT_EQ(ui.tiltSlider->orientation(), Qt::Vertical);
    EXPECT_TRUE(ui.tiltSlider->invertedAppearance());
    EXPECT_EQ(ui.spinSlider->minimum(), -180);
    EXPECT_EQ(ui.spinSlider->maximum(), 180);
    EXPECT_EQ(ui.sliceSlider->maximum(), 2000) << "the plane controller's scale";
    // isHidden() tells whether a widget was hidden explicitly, so it works although the wizard is
    // never shown; isVisible() would be false for all of its controls. The box is hidden yet
    // checked, so its state counts as on without the user being able to click it.
    EXPECT_TRUE(ui.showPlaneCheckBox->isHidden());
    EXPECT_TRUE(ui.showPlaneCheckBox->isChecked());
    EXPECT_TRUE(ui.sliceRadioButton->isChecked());
    EXPECT_TRUE(ui.rotaryOutputRadioButton->isChecked());
    EXPECT_TRUE(ui.favoritesRadioButton->isChecked());
    EXPECT_TRUE(ui.rightHandedCheckBox->isChecked());
    EXPECT_TRUE(ui.fullDepthPushButton->isChecked());
    EXPECT_TRUE(ui.repairPushButton->isHidden());
    EXPECT_TRUE(ui.errorLabel2->isHidden());
    EXPECT_EQ(ui.sliceRadioButton->text(), "Slice");
    EXPECT_EQ(ui.sectionRadioButton->text(), "Bisect");
    EXPECT_EQ(ui.fourthAxisOutputRadioButton->text(), "4th Axis");
    EXPECT_EQ(ui.slicePushButton->toolTip(), "Slice Model");
    EXPECT_EQ(ui.exportListView->headerItem()->text(0), "Pattern");
    EXPECT_EQ(ui.exportListView->headerItem()->text(1), "2-Sided");
    for (QPushButton* b : {ui.pointerPushButtonImport, ui.pointerPushButtonAdjust,
                           ui.pointerPushButtonConfirm, ui.pointerPushButtonConfirmImport})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    // The pictures come from the program's resources.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             ui.panPushButtonImport, ui.undoSliceToolButton, ui.tiltCenterBtn, ui.slicePushButton,
             ui.rotateUpPushButtonImport, ui.spinRelCCW1Btn, ui.tiltRelUp1Btn, ui.flipSlicePushButton})
        EXPECT_FALSE(b->icon().pixmap(16, 16).isNull()) << b->objectName().toStdString();
    // The four buttons the frame puts above the slice tree, in their order.
    QStringList top;
    // A layout item that is no push button, such as a spacer, adds nothing to the list, so the
    // comparison below fails on a shorter list instead of the cast crashing. The layout must hold
    // at least five items, as itemAt() returns null past its end.
    for (int i = 0; i < 4; ++i)
        if (auto* b = qobject_cast<QPushButton*>(ui.verticalLayout_6->itemAt(i)->widget()))
            top << b->text();
    EXPECT_EQ(top, QStringList({"Set Plane to Surface", "Suggest Cut Angle", "Cut Off Undercut",
                                "Return Strays to Body"}));
    // Index 4 comes right after the buttons at 0 to 3, so nothing may be inserted between them and
    // the tree.
    EXPECT_EQ(ui.verticalLayout_6->itemAt(4)->widget(), ui.stlDragListView);
}

TEST(WizardForm, TheDragsterFormKeepsTheFormsUndercutChoice)
{
    initCursors();
    StlImportWizard wizard(StlImportWizard::Dragster);
    // Index 0 is "Off" in the item list checked above, while in slicing mode the same combo ends
    // up on "7", at index 3.
    EXPECT_EQ(wizard.ui.showUndercutComboBox->currentIndex(), 0);
    EXPECT_NE(wizard.boardView, nullptr);
}

} // namespace

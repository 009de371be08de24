// The widget set of the text dialog's form: every control by the name the
// dialog's slots are connected by.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// A forward declaration is enough, since the dialog is only passed by pointer here.
class QDialog;

// The pointers do not own what they point at: the widgets belong to the dialog's parent tree and
// end with it, so nothing is deleted here and no field may be used after the dialog is gone. Until
// setupUi has run they are all null.
class Ui_TextDialog {
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* fontGroupBox = nullptr;
    QVBoxLayout* fontLayout = nullptr;
    QHBoxLayout* fontFilterRow = nullptr;
    QLineEdit* fontFilterLineEdit = nullptr;
    QToolButton* fontFilterButton = nullptr;
    QListWidget* fontList = nullptr;
    QVBoxLayout* controlVLayout = nullptr;
    QGroupBox* textGroupBox = nullptr;
    QTextEdit* textBox = nullptr;
    QHBoxLayout* boxRow = nullptr;
    QGroupBox* styleGroupBox = nullptr;
    QPushButton* boldStyleButton = nullptr;
    QPushButton* italicStyleButton = nullptr;
    QGroupBox* alignGroupBox = nullptr;
    QPushButton* justifyLeft = nullptr;
    QPushButton* justifyCenter = nullptr;
    QPushButton* justifyRight = nullptr;
    QButtonGroup* alignButtonGroup = nullptr;
    QGroupBox* spacingGroupBox = nullptr;
    QLabel* charSpacingLabel = nullptr;
    QLabel* lineSpacingLabel = nullptr;
    QSpinBox* charSpacingSpinBox = nullptr;
    QSpinBox* lineSpacingSpinBox = nullptr;
    QGroupBox* RoutModeGroupBox = nullptr;
    QComboBox* routModeComboBox = nullptr;
    QHBoxLayout* sizeRow = nullptr;
    QGroupBox* ptSizeGroupBox = nullptr;
    QLabel* ptSizeLabel = nullptr;
    QSlider* ptSizeSlider = nullptr;
    // The preview and the fitting to a path read the point size here, not from ptSizeSlider.
    QSpinBox* ptSizeSpinBox = nullptr;
    // Page 0 is arcWidget and page 1 is warpWidget; just one of them is visible at a time.
    QStackedWidget* arcWarpStack = nullptr;
    QWidget* arcWidget = nullptr;
    QGroupBox* arcGroupBox = nullptr;
    QLabel* arcLabel = nullptr;
    QSlider* arcSlider = nullptr;
    QSpinBox* arcSpinBox = nullptr;
    QWidget* warpWidget = nullptr;
    QGroupBox* warpGroupBox = nullptr;
    // Consulted when the preview is laid along a path; text placed in a box ignores it.
    QCheckBox* warpToFitCheckBox = nullptr;
    QPushButton* buttonOk = nullptr;
    // Why OK is disabled while the chosen mode cannot make the text's outline.
    QLabel* okReasonLabel = nullptr;
    QPushButton* buttonCancel = nullptr;

    // Fills every field above.
    void setupUi(QDialog* dialog);
};

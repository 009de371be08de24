// The shared form of the two import dialogs (one model, one picture): a source
// page with the file buttons, the six orientation faces and the model or picture
// preview, and a relief page with size, options, smoothing and the relief view.
#pragma once

#include <QtCore/QCoreApplication>

#include <functional>

class ImageEdit;
class QCheckBox;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class QWizard;
class QWizardPage;
class ViewArea;

class Ui_AImportDialog {
public:
    QWizardPage* TwoDPage = nullptr;
    QLabel* subtitleLabel = nullptr;
    QGroupBox* sourceGroupBox = nullptr;
    QPushButton* filePushButton = nullptr;
    QPushButton* clipboardPushButton = nullptr;
    QGroupBox* orientationGroupBox = nullptr;
    QPushButton* pushButton_1 = nullptr;
    QPushButton* pushButton_2 = nullptr;
    QPushButton* pushButton_3 = nullptr;
    QPushButton* pushButton_4 = nullptr;
    QPushButton* pushButton_5 = nullptr;
    QPushButton* pushButton_6 = nullptr;
    QButtonGroup* orientationButtonGroup = nullptr;
    QStackedWidget* selectStackedWidget = nullptr;
    QWidget* imagePage = nullptr;
    ImageEdit* _2dva = nullptr;
    QWidget* stlPage = nullptr;
    ViewArea* StlPreview = nullptr;

    QWizardPage* ThreeDPage = nullptr;
    // The relief page's left column (size, options, smoothing).
    QVBoxLayout* verticalLayout_8 = nullptr;
    QLabel* errorTextLabel = nullptr;
    QGroupBox* sizeGroupBox = nullptr;
    QLabel* widthTextLabel = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLabel* heightTextLabel = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLabel* depthTextLabel = nullptr;
    QLineEdit* depthEdit = nullptr;
    QPushButton* lockAspectButton = nullptr;
    QRadioButton* inRadioButton = nullptr;
    QRadioButton* cmRadioButton = nullptr;
    QButtonGroup* unitsButtonGroup = nullptr;
    QGroupBox* optionsGroupBox = nullptr;
    QLabel* raiseLowerTextLabel = nullptr;
    QSlider* raiseLowerSlider = nullptr;
    QPushButton* raisePushButton = nullptr;
    QPushButton* centerPushButton = nullptr;
    QPushButton* lowerPushButton = nullptr;
    QPushButton* invertPushButton = nullptr;
    QCheckBox* roundEdgesCheckBox = nullptr;
    QGroupBox* smoothingGroupBox = nullptr;
    QLabel* smoothStepsLabel = nullptr;
    QSlider* smoothStepsSlider = nullptr;
    QLabel* kernelSizeLabel = nullptr;
    QSlider* kernelSizeSlider = nullptr;
    ViewArea* preview = nullptr;

    // Builds the widgets on the wizard and connects its slots by object name.
    void setupUi(QWizard* wizard);
    void retranslateUi(QWizard* wizard);
    // Adds a widget at the bottom of the left column, above its stretch.
    void addToLeftColumn(QWidget* widget);
    // A refused size as the error label shows it, in red.
    static QString errorText(const char* text);

    // What both import dialogs do with their size edits. Lengths are inches,
    // shown in the unit chosen with `cmPerInch` (each dialog's own factor) at
    // 4 significant digits.
    QString sizeText(double inches, double cmPerInch) const;
    double sizeValue(const QString& text, double cmPerInch) const;
    void showSizes(double width, double height, double depth, double cmPerInch) const;
    // A side typed into its edit: the other follows at the ratio when locked
    // (a side of 0 gives no ratio); both are shown and kept when `accept`
    // agrees (it validates what the edits show).
    void applySide(bool widthTyped, double* width, double* height, bool locked, double cmPerInch,
                   const std::function<bool()>& accept) const;
    // The first of the limits a relief of w x h x d inches at u cells per
    // inch breaks (too large as the caller counts it), shown in the error
    // label; false then, else the label is cleared.
    bool checkSize(bool tooLarge, double w, double h, double d, double u, double maxDepth) const;
};

namespace Ui {
class AImportDialog : public Ui_AImportDialog {};
} // namespace Ui

// The form of the tracing picture import: the source buttons, scale and size
// entries with their unit, the picture with its selection, Help, OK, Cancel.
#pragma once

class ImageEdit;
class QButtonGroup;
class QDialog;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class Ui_ImportTextureDialog {
public:
    QVBoxLayout* dialogLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* msgTextLabel = nullptr;
    QHBoxLayout* mainHLayout = nullptr;
    QGroupBox* sourceGroupBox = nullptr;
    QVBoxLayout* sourceHLayout = nullptr;
    QPushButton* filePushButton = nullptr;
    QPushButton* clipboardPushButton = nullptr;
    QGroupBox* scaleGroupBox = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLineEdit* scaleEdit = nullptr;
    QGroupBox* sizeGroupBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* widthLabel = nullptr;
    QLineEdit* widthLineEdit = nullptr;
    QLabel* heightLabel = nullptr;
    QLineEdit* heightLineEdit = nullptr;
    QLabel* depthLabel = nullptr;
    QLineEdit* depthLineEdit = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QRadioButton* inRadioButton = nullptr;
    QRadioButton* cmRadioButton = nullptr;
    QButtonGroup* unitsButtonGroup = nullptr;
    ImageEdit* _2dva = nullptr;
    QHBoxLayout* okHLayout = nullptr;
    QPushButton* helpPushButton = nullptr;
    QPushButton* okPushButton = nullptr;
    QPushButton* cancelPushButton = nullptr;

    // Builds the widgets on the dialog and connects its slots by object name.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class ImportTextureDialog : public Ui_ImportTextureDialog {};
} // namespace Ui

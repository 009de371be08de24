// The form of the "Copy Array" dialog: a grid of rows and columns, or a ring
// of copies on a circle.
#pragma once

#include <QDialog>

class FractionEdit;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The constructor sets all of these pointers and places each widget under the dialog, so Qt
// deletes them with it and nobody else should. Members starting with h sit in groupBox1, those
// with v in groupBox2 and those with c in groupBox3.
class VOffsetDialog : public QDialog {
    Q_OBJECT
public:
    explicit VOffsetDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    QGroupBox* groupBox1;
    QCheckBox* hCheckbox;
    QCheckBox* hReverseCheckbox;
    QLabel* hCountLabel;
    QSpinBox* hCountBox;
    QLabel* hSpacingLabel;
    FractionEdit* hSpacingBox;
    QLabel* hSpacingUnits;
    QGroupBox* groupBox2;
    QCheckBox* vCheckbox;
    QCheckBox* vReverseCheckbox;
    QLabel* vCountLabel;
    QSpinBox* vCountBox;
    QLabel* vSpacingLabel;
    FractionEdit* vSpacingBox;
    QLabel* vSpacingUnits;
    QCheckBox* vIndentCheckbox;
    FractionEdit* vIndentBox;
    QLabel* vIndentUnits;
    QCheckBox* vIndentAltCheckbox;
    QGroupBox* groupBox3;
    QCheckBox* cCheckbox;
    QLabel* cDiameterLabel;
    FractionEdit* cDiameterBox;
    QLabel* cDiameterUnits;
    QLabel* cCountLabel;
    QSpinBox* cCountBox;
    QLabel* cDiameterLabel1;
    // A second diameter field, in the row of the ring's count; the constructor does not link its
    // value to cDiameterBox.
    FractionEdit* cDiameterBox1;
    QLabel* cDiameterUnits1;
    QLabel* cIndentLabel;
    // An angle in degrees, from -360 to 360 with one decimal.
    QDoubleSpinBox* cIndentBox;
    QLabel* cIndentUnits;
    QPushButton* buttonHelp;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;
};

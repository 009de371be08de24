// "Drill Tool": the settings of a drilled hole on one board face (plain hole,
// counterbore or countersink; bits, diameters, depth or through the board,
// depth per pass). It changes nothing in the document: the editor and the
// main window read its values after an accepted run. Lengths of its public
// operations are inches on every board; the fields show the board's unit.
#pragma once

#include "widgets/TYKValidatorHelper.h"

#include "ui_DrillDialog.h"

#include <QDialog>

class Bit;
class Board;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DrillDialog : public QDialog, public Ui_DrillDialog, protected TYKValidatorHelper {
    Q_OBJECT
public:
    enum DrillType { Standard = 0, Counterbore = 1, Countersink = 2 };
    // What a run ends with when Choose Bit is pressed; exec() never returns it.
    static constexpr int ChooseBit = 999;

    DrillDialog(Board* board, int face, QWidget* parent, const char* name = nullptr, bool modal = true);

    // 1 accepted, 0 rejected; the bit chooser runs in between.
    int exec() override;

    // Editing (OK reads "&OK", the default button, no hint) or placing.
    void setEditMode(bool editing);

    void setCurrentBit(Bit* bit);
    Bit* currentBit() const { return _bit; }
    void setDiameter(double inches);
    double diameter() const { return _diameter; }
    void setDepth(double inches);
    // 0 while the depth field is empty.
    double depth() const;
    // true empties the depth field; false does nothing.
    void setThruDrill(bool through);
    bool thruDrill() const;
    void setPassDepth(double inches);
    double passDepth() const { return _passDepth; }
    void setDrillType(DrillType type);
    DrillType drillType() const;
    void setBoreBit(Bit* bit);
    Bit* boreBit() const { return _boreBit; }
    void setSinkBit(Bit* bit);
    Bit* sinkBit() const { return _sinkBit; }
    void setBoreDiameter(double inches);
    double boreDiameter() const;
    void setBoreDepth(double inches);
    double boreDepth() const;
    void setSinkDiameter(double inches);
    double sinkDiameter() const;
    // Degrees; an angle the list lacks is added.
    void setSinkAngle(double degrees);
    double sinkAngle() const;

    // The type controls, made at construction.
    QLabel* typeLabel = nullptr;
    QComboBox* typeComboBox = nullptr;
    QLabel* placeHintLabel = nullptr;
    QLabel* boreBitLabel = nullptr;
    QPushButton* boreBitPushButton = nullptr;
    QLabel* boreDiameterLabel = nullptr;
    QLineEdit* boreDiameterLineEdit = nullptr;
    QLabel* boreDiameterUnitLabel = nullptr;
    QLabel* boreDepthLabel = nullptr;
    QLineEdit* boreDepthLineEdit = nullptr;
    QLabel* boreDepthUnitLabel = nullptr;
    QLabel* sinkBitLabel = nullptr;
    QPushButton* sinkBitPushButton = nullptr;
    QLabel* sinkDiameterLabel = nullptr;
    QLineEdit* sinkDiameterLineEdit = nullptr;
    QLabel* sinkDiameterUnitLabel = nullptr;
    QLabel* angleLabel = nullptr;
    QComboBox* angleComboBox = nullptr;

public slots:
    void on_ChooseBitPushButton_clicked();
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();
    void on_HelpPushButton_clicked();
    void on_DiameterLineEdit_editingFinished();
    void on_DepthLineEdit_editingFinished();
    void on_PassDepthLineEdit_editingFinished();
    void onTypeChanged(int index);
    void onChooseBoreBit();
    void onChooseSinkBit();

private:
    // Display units per inch: 2.54 on a metric board.
    double _scale() const;
    void _buildTypeControls();
    void _applyLimits();
    void _setDiameter(double inches);
    void _setDepth(double inches);
    void _setPassDepth(double inches);
    void _setBoreDepthRange();
    // The field's number in inches; a text the field's check does not accept
    // reads as the check corrects it (an empty bore field is never 0 wide).
    double _read(const QLineEdit* edit) const;
    void _showBit(QPushButton* button, const Bit* bit);
    Bit* _chooseExtra(int operation, Bit* current);
    void _updateOk();

    Bit* _bit = nullptr;
    Board* _board = nullptr;
    float _thickness = 0;
    int _face = 0;
    float _diameter = 0;
    // -1 while the hole goes through the board.
    float _depth = -1;
    float _passDepth = 0;
    Bit* _boreBit = nullptr;
    Bit* _sinkBit = nullptr;
};

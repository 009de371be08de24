// "Pocket Region Tool": the pocketing settings of a carving (bit, step over,
// depth, depth per pass and, for the newer machine line, climbing cut and
// cleaning pass), on the drill dialog's form showing its pocket page. It
// writes the settings it was given only on OK. Inches on every board.
#pragma once

#include "widgets/TYKValidatorHelper.h"

#include "ui_DrillDialog.h"

#include <QDialog>

class Bit;
class Board;
class PocketRegionData;

class PocketRegionDialog : public QDialog, public Ui_DrillDialog, protected TYKValidatorHelper {
    Q_OBJECT
public:
    // `options` shows the climbing cut and cleaning pass rows.
    PocketRegionDialog(Board* board, int face, PocketRegionData* data, bool options, QWidget* parent = nullptr,
                       const char* name = nullptr, bool modal = true);

    // Null after the chooser's no-bit entry: the caller then removes the pocketing.
    Bit* bit() const { return _bit; }
    int stepOver() const { return _stepOver; }
    double depth() const { return _depth; }
    double passDepth() const { return _passDepth; }

public slots:
    void on_ChooseBitPushButton_clicked();
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();
    void on_HelpPushButton_clicked();
    void on_StepoverLineEdit_editingFinished();
    void on_DepthLineEdit_editingFinished();
    void on_PassDepthLineEdit_editingFinished();

private:
    void _setDepthRange();
    void _setPassDepthRange();
    void _showPassDepth();

    Board* _board = nullptr;
    double _thickness = 0;
    Bit* _bit = nullptr;
    int _stepOver = 0;
    float _depth = 0;
    float _inset = 0;
    float _passDepth = 0;
    int _face = 0;
    PocketRegionData* _data = nullptr;
};

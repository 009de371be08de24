// "Mortise Tool": a rectangular mortise on one board face (bit, width and
// height, depth or through the board, depth per pass, the relief cut at its
// corners). It changes nothing in the document: the editor builds or
// rebuilds the mortise group from its values. Inches on every board; the
// fields show the board's unit.
#pragma once

#include "widgets/TYKValidatorHelper.h"

#include "ui_MortiseDialog.h"

#include <QDialog>

class Bit;
class Board;
class QLabel;

class MortiseDialog : public QDialog, public Ui_MortiseDialog, protected TYKValidatorHelper {
    Q_OBJECT
public:
    enum Relief { Dogbone = 0, HorizontalTBone = 1, VerticalTBone = 2 };
    static constexpr int ChooseBit = 999;

    MortiseDialog(Board* board, int face, QWidget* parent, const char* name = nullptr, bool modal = true);

    // 1 accepted, 0 rejected; the bit chooser runs in between.
    int exec() override;
    void setEditMode(bool editing);
    // A null bit keeps the current one; a depth of 0 or less shows 0.25, a
    // pass depth of 0 or less keeps the current one.
    void setValues(double width, double height, double depth, bool thru, double passDepth, Relief relief, Bit* bit);
    // Only the bit and its button.
    void setCurrentBit(Bit* bit);
    Bit* currentBit() const { return _bit; }
    double width() const { return _width; }
    double height() const { return _height; }
    // 0 while Through is checked.
    double depth() const;
    bool thru() const;
    double passDepth() const { return _passDepth; }
    Relief relief() const;

    QLabel* placeHintLabel = nullptr;

public slots:
    void on_ChooseBitPushButton_clicked();
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();
    void on_HelpPushButton_clicked();
    void on_ThruCheckBox_toggled(bool on);
    void on_WidthLineEdit_editingFinished();
    void on_HeightLineEdit_editingFinished();
    void on_DepthLineEdit_editingFinished();
    void on_PassDepthLineEdit_editingFinished();

private:
    double _scale() const;
    void _setWidth(double inches);
    void _setHeight(double inches);
    void _setDepth(double inches);
    void _setPassDepth(double inches);
    double _read(const QLineEdit* edit) const;

    Bit* _bit = nullptr;
    Board* _board = nullptr;
    float _thickness = 0;
    int _face = 0;
    float _width = 0;
    float _height = 0;
    float _depth = 0;
    float _passDepth = 0;
};

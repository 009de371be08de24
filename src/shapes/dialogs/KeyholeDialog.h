// "Keyhole Tool": a keyhole slot on one board face (the keyhole bit, depth,
// direction and length of the slot). It changes nothing in the document:
// its callers make or change the keyhole carving, whose two vertices are the
// plunge point and the end of the slot. Depth and length are inches; the
// slot vector is in board units.
#pragma once

#include "mainwindow/OperationDialogs.h"
#include "widgets/TYKValidatorHelper.h"

#include "ui_KeyholeDialog.h"

#include <QDialog>
#include <QMap>

class Bit;
class Board;

class KeyholeDialog : public QDialog, public Ui_KeyholeDialog, public KeyholeDialogIF, protected TYKValidatorHelper {
    Q_OBJECT
public:
    enum DirEnum { Up = 0, Down = 1, Left = 2, Right = 3 };
    static constexpr int ChooseBit = 999;

    // Each direction's name, the text of its list entry.
    static const QMap<DirEnum, QString>& directionNames();

    KeyholeDialog(Board* board, int face, QWidget* parent, const char* name = nullptr, bool modal = true);

    // 1 accepted, 0 rejected; the bit chooser runs in between.
    int exec() override;

    // KeyholeDialogIF
    void setBit(Bit* bit) override;
    Bit* bit() const override { return _bit; }
    void setDepth(double inches) override;
    double depth() const override { return _depth; }
    void setLength(double inches) override;
    double length() const { return _length; }
    void setDirection(const TykMath::Vector2d& slot) override;
    TykMath::Vector2d slotVector() const override;

    void setDirection(DirEnum direction);
    DirEnum direction() const { return _direction; }
    int keyholeBitCount() const { return _keyholeBits; }

public slots:
    void on_BitSelectPushButton_clicked();
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();
    void on_HelpPushButton_clicked();
    void on_DepthLineEdit_editingFinished();
    void on_LengthLineEdit_editingFinished();
    void on_DirectionComboBox_currentIndexChanged(int index);

private:
    double _scale() const;
    void _setDepth(double inches);
    void _setLength(double inches);
    void _updateOk();

    Bit* _bit = nullptr;
    int _keyholeBits = 0;
    DirEnum _direction = Up;
    double _thickness = 0;
    double _depth = 0;
    double _length = 0;
    Board* _board = nullptr;
    int _face = 0;
};

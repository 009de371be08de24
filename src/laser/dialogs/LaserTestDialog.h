// The set-up of a laser material test sheet: the operation, the setting
// varied across the columns and down the rows with their ranges and counts,
// the cell size and gap, the engraved labels, and whether the sheet goes on a
// new board. It shows the cell count and the board size the sheet needs.
#pragma once

#include "carving/LaserMaterial.h"
#include "laser/LaserTestGrid.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class LaserTestDialog : public QDialog {
    Q_OBJECT
public:
    LaserTestDialog(const LaserMaterial& material, bool allowCurrentBoard, QWidget* parent);

    const LaserTestGrid::Spec& spec() const { return _spec; }
    static LaserTestGrid::Param paramOf(const QComboBox* combo);
    // A field's text: four decimals, trailing zeros and point removed.
    static QString fieldText(double value);

public slots:
    void refresh();
    void accept() override;

private:
    void fillParamCombo(QComboBox* combo, LaserTestGrid::Param wanted);
    void loadAxisDefaults();
    QLineEdit* numberField(int decimals, double minimum, double maximum, double value);
    void refuse(const QString& text);

    LaserTestGrid::Spec _spec;
    LaserMaterial _material;
    bool _busy = true;
    int _lastOp = 0;

    QComboBox* _op = nullptr;
    QComboBox* _xParam = nullptr;
    QLineEdit* _xFrom = nullptr;
    QLineEdit* _xTo = nullptr;
    QSpinBox* _columns = nullptr;
    // The unit of each axis's values, beside its From and To fields.
    QList<QLabel*> _xUnits;
    QList<QLabel*> _yUnits;
    QComboBox* _yParam = nullptr;
    QLineEdit* _yFrom = nullptr;
    QLineEdit* _yTo = nullptr;
    QSpinBox* _rows = nullptr;
    QLineEdit* _cellW = nullptr;
    QLineEdit* _cellH = nullptr;
    QLineEdit* _gap = nullptr;
    QCheckBox* _labels = nullptr;
    QRadioButton* _newBoard = nullptr;
    QRadioButton* _currentBoard = nullptr;
    QLabel* _info = nullptr;
};

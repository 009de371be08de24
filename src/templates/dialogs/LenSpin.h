// A length entry that shows its value without trailing zeros (72, 5.5,
// 0.125), as the fence form's picket sizes read best.
#pragma once

#include <QDoubleSpinBox>

// Three decimals with trailing zeros and a trailing point removed.
QString compactLength(double value);

class LenSpin : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override;
};

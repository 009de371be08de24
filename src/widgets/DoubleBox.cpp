// The scaled integer spin box.
#include "widgets/DoubleBox.h"

#include <QLineEdit>

// Links the integer spin box to its scaled view: each valueChanged passes through intValueChanged
// and leaves as dblValueChanged, multiplied by the factor.
DoubleBox::DoubleBox(int min, int max, int step, QWidget* parent, const char* name) : QSpinBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    init(min, max, step);
    connect(this, &QSpinBox::valueChanged, this, &DoubleBox::intValueChanged);
}

DoubleBox::DoubleBox(QWidget* parent, const char* name) : DoubleBox(1, 1, 1, parent, name) {}

void DoubleBox::init(int min, int max, int step)
{
    setRange(min, max);
    setSingleStep(step);
}

// Keeps the integer and changes only what is shown: 250 with factor 0.01 and three places reads
// 2.500. Since the value is unchanged, no dblValueChanged is sent.
void DoubleBox::setScalar(double scalar)
{
    m_scalar = scalar;
    setValue(value());
    lineEdit()->setText(mapValueToText(value()));
    update();
}

QString DoubleBox::mapValueToText(int value) const
{
    return QString::number(value * m_scalar, 'f', m_places);
}

int DoubleBox::mapTextToValue(bool* ok) const
{
    if (!ok)
        return 0;
    const double number = cleanText().toDouble(ok);
    // Stops before the division when the factor is zero.
    if (!*ok || m_scalar == 0)
        return 0;
    return int(number / m_scalar);
}

void DoubleBox::intValueChanged(int value)
{
    emit dblValueChanged(value * m_scalar);
}

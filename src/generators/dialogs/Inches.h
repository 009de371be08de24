// Lengths in inches as the generator dialogs write them in messages: three
// decimals with trailing zeros and a trailing point dropped (8, 0.75, 12.5);
// the machines' width limit the dialogs hold plaques and panels to; and the
// numbers of the layer slicer's fields.
#pragma once

#include <QLineEdit>
#include <QString>

#include <cmath>

// The widest board the machines take across, whatever the machine.
inline constexpr double MachineWidthIn = 15.5;

inline QString formatInchesText(double inches)
{
    QString text = QString::number(inches, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A setting as its field first shows it: at most four significant digits.
inline QString fourDigits(double value)
{
    return QString::number(value, 'g', 4);
}

// The number typed in a field; 0 for text that is no finite number.
inline double fieldNumber(const QLineEdit* field)
{
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

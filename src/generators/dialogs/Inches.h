// Lengths in inches as the generator dialogs write them in messages: three
// decimals with trailing zeros and a trailing point dropped (8, 0.75, 12.5);
// and the machines' width limit the dialogs hold plaques and panels to.
#pragma once

#include <QString>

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

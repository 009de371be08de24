/*
 * Prints a length to three decimals and trims it from the right: 5.500 becomes 5.5, 72.000 becomes
 * 72.
 */
#include "templates/dialogs/LenSpin.h"

QString compactLength(double value)
{
    QString text = QString::number(value, 'f', 3);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

QString LenSpin::textFromValue(double value) const
{
    return compactLength(value);
}

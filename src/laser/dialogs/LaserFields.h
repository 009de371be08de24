// How the laser dialogs write and read their numeric fields: reals with four
// decimals, trailing zeros and then a trailing point removed ("0" when nothing
// remains); texts read in the C locale, the validators' own.
#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <cmath>

namespace LaserFields {

inline QString text(double value)
{
    QString out = QString::number(value, 'f', 4);
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    if (out.isEmpty() || out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return out;
}

// The field's value; 0 when it does not read as a finite number.
inline double read(const QLineEdit* field)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(field->text().trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace LaserFields

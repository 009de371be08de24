// Unit labels and the inch/centimetre conversion of typed lengths.
#include "widgets/Units.h"

namespace {

constexpr double CmPerInch = 2.54;

// Both branches pass true to the Units helpers, since the direction lies in the choice of helper:
// shownLength multiplies by 2.54 and inchesOf divides by it. "2" becomes "5.08" one way and
// "0.787402" the other.
QString convert(const QString& text, bool toMetric)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return text;
    // The 'g' format drops trailing zeros and turns to an exponent for large values: "1000000"
    // inches come back as "2.54e+06". The rounding to six digits means that converting there and
    // back may not restore the typed text.
    return QString::number(toMetric ? Units::shownLength(v, true) : Units::inchesOf(v, true), 'g', 6);
}

} // namespace

QString Units::metricUnits()
{
    return QStringLiteral("cm");
}

QString Units::imperialUnits()
{
    return QStringLiteral("in");
}

QString Units::unitLabel(bool metric)
{
    return metric ? metricUnits() : imperialUnits();
}

double Units::shownLength(double inches, bool metric)
{
    return metric ? inches * CmPerInch : inches;
}

double Units::inchesOf(double shown, bool metric)
{
    return metric ? shown / CmPerInch : shown;
}

QString Units::inToCm(const QString& text)
{
    return convert(text, true);
}

QString Units::cmToIn(const QString& text)
{
    return convert(text, false);
}

QString Units::perSecLabel(bool metric)
{
    return unitLabel(metric) + QStringLiteral("/s");
}

QString Units::perMinLabel(bool metric)
{
    return unitLabel(metric) + QStringLiteral("/min");
}

QString Units::perMinuteSuffix(double perSecond, bool metric, int decimals)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in an inserted text
    // could not be taken for a placeholder.
    return QStringLiteral("(%1 %2)").arg(QString::number(perSecond * 60.0, 'f', decimals),
                                         perMinLabel(metric));
}

QString Units::speedWithPerMinute(double perSecond, bool metric, int decimals, int suffixDecimals)
{
    return QStringLiteral("%1 %2").arg(QString::number(perSecond, 'f', decimals),
                                       perMinuteSuffix(perSecond, metric, suffixDecimals));
}

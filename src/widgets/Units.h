// Unit labels of the two measure systems, length conversion of typed text
// between inches and centimetres, and feed speeds with their per-minute form.
#pragma once

#include <QString>

class Units {
public:
    static QString metricUnits();
    static QString imperialUnits();
    // "cm" when metric, else "in".
    static QString unitLabel(bool metric);
    // A length kept in inches as the user sees it (centimetres when metric),
    // and a length the user typed back in inches.
    static double shownLength(double inches, bool metric);
    static double inchesOf(double shown, bool metric);
    // A text that reads as a number comes back converted (six significant
    // digits); anything else (empty, a fraction, a unit) comes back unchanged.
    static QString inToCm(const QString& text);
    static QString cmToIn(const QString& text);
    static QString perSecLabel(bool metric);
    static QString perMinLabel(bool metric);
    // "(90.0 in/min)" for 1.5 in/s.
    static QString perMinuteSuffix(double perSecond, bool metric, int decimals);
    // "1.50 (90.0 in/min)": the first number carries no unit, the caller shows
    // the per-second label beside the field.
    static QString speedWithPerMinute(double perSecond, bool metric, int decimals, int suffixDecimals);
};

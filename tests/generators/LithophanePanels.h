// The lithophane panels the tests build, as the lithophane dialog asks for
// them.
#pragma once

#include "generators/Lithophane.h"

#include <QString>

#include <cmath>

namespace lithophanepanels {

// A flat panel of the size (inches) for the machine.
inline Lithophane::Spec flat(double widthIn, double heightIn, const QString& machine)
{
    Lithophane::Spec spec;
    spec.widthIn = widthIn;
    spec.heightIn = heightIn;
    spec.machine = machine;
    return spec;
}

// The panel round a 3.5 in cylinder, 6 in long, for the Tarvish.
inline Lithophane::Spec cylinder()
{
    Lithophane::Spec spec = flat(3.5 * M_PI, 6, QStringLiteral("Tarvish"));
    spec.rotary = true;
    spec.diameterIn = 3.5;
    return spec;
}

} // namespace lithophanepanels

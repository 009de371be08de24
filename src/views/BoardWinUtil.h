// Text and colour rules of the board view's dimensions and markers: numbers
// without needless zeros, value labels with the variable's name, and the
// colour of each kind of vertex marker.
#pragma once

#include "views/GLWin.h"

#include <QString>

class ConsValue;
class Vertex;

struct BoardWinUtil {
    // Outline points Red (Magenta at a tangent join), midpoints and
    // construction points Yellow, rotation handles and distance points Green.
    static GLWin::Color vertexColor(const Vertex* vertex);
    // x with the decimals (at least 1), trailing zeros dropped but one digit
    // kept after the point: 1.500 gives "1.5", 2.000 "2.0".
    static QString fmtFloat(double x, int decimals);
    // fmtFloat, preceded by "name=" when the value is a named variable.
    static QString fmtLabel(const ConsValue* value, double x, int decimals);
};

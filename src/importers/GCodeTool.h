// A tool a G-code program names (its T number), with the bit that its
// comment describes: diameter, kind and included angle.
#pragma once

#include <QString>

#include <cstdint>

struct GCodeTool {
    int32_t number = 0;
    QString description; // empty when the file gives none
    double diameter = 0; // inches; 0 when the description gives none
    QString kind;        // "ball", "vbit", "taper", "flat" or empty
    int32_t angle = 0;   // included angle in degrees, 10 to 180; 0 when none
    int32_t line = 0;    // where the number was first met
};

// The programs that rs274 and the G-code reader must agree on: both units,
// both distance modes, both arc-centre modes, G92, arcs by radius and by
// centre both ways, drilling cycles. The agreement test runs them; the
// fuzz target starts from them.
#pragma once

namespace gcodeprograms {

struct AgreementProgram {
    const char* label;
    const char* text;
    unsigned feeds; // the feed moves the controller makes
};

inline const AgreementProgram kAgreement[] = {
    {"inches",
     "G20 G90 G17\n"
     "G0 X0 Y0 Z0.25\n"
     "F30\n"
     "G1 Z-0.125\n"
     "G1 X1 Y0.5\n"
     "G2 X3 Y0.5 R1.25\n"
     "G3 X1 Y0.5 R-1.25\n"
     "G2 X2 Y1.5 I1 J0\n"
     "G91\n"
     "G1 X0.5 Y-0.25\n"
     "G3 X-1 Y0 R0.5\n"
     "G2 X1 Y1 I0 J1\n"
     "G90\n"
     "G92 X0 Y0 Z0\n"
     "G1 X1 Y1 Z-0.0625\n"
     "G90.1\n"
     "G2 X2 Y0 I2 J1\n"
     "G91.1\n"
     "G3 X3 Y1 I1 J0\n"
     "G0 Z0.25\n"
     "M2\n",
     11},
    {"millimetres and drilling",
     "G21 G90 G17\n"
     "G0 Z5\n"
     "G0 X10 Y10\n"
     "G81 X10 Y10 Z-3 R2 F200\n"
     "X20\n"
     "Y20 Z-4\n"
     "G80\n"
     "G0 Z5\n"
     "G82 X30 Y10 Z-2.5 R1 P0.5\n"
     "G80\n"
     "G83 X40 Y10 Z-6 R2 Q10\n"
     "G80\n"
     "G0 Z5\n"
     "G1 Z-1 F300\n"
     "G91 G1 X5 Y5\n"
     "G2 X10 Y0 I5 J0\n"
     "G3 X-10 Y0 R5\n"
     "G90\n"
     "G92 X0 Y0 Z0\n"
     "G1 X5 Y0 Z-0.5\n"
     "G90.1 G3 X15 Y0 I10 J0\n"
     "G0 Z5\n"
     "M2\n",
     11},
    {"drilling after a feed, incremental arcs in inches",
     "G20 G90\n"
     "G1 Z0.2 F20\n"
     "G81 X1 Y1 Z-0.25 R0.1\n"
     "X2 Y1\n"
     "G1 X2 Y2 Z-0.1\n"
     "G91 G2 X1 Y-1 R1\n"
     "G3 X-1 Y1 R-1\n"
     "G90 G0 Z0.2\n"
     "M30\n",
     6},
};

} // namespace gcodeprograms

// The outline of a gear in board units about its centre: a spur gear with
// involute flanks approximated by biarcs and an optional bore, an internal
// ring gear with straight-sided teeth inside a rim, or a straight rack.
#pragma once

#include <QList>

struct GearParams {
    int type = 0; // 0 spur, 1 internal ring, 2 rack
    int teeth = 18;
    double module = 16;        // board units of pitch diameter per tooth
    double pressureAngle = 20; // degrees
    double bore = 0;           // board units, 0 for none
    double addendum = 1.0;
    double dedendum = 1.25;
};

// One point of an outline; the flag describes the segment to the next point
// of the run: straight, or a circular arc about (xc, yc).
struct GearPoint {
    double x = 0, y = 0;
    unsigned char arc = 0;
    double xc = 0, yc = 0;
};

using GearRun = QList<GearPoint>;

// What the flank fit did for one piece of a flank: its radii, the depth of
// the split it was made at, whether a biarc was fitted and its error at the
// check radii.
struct GearFlankPiece {
    double r0 = 0, r1 = 0;
    int depth = 0;
    bool fitted = false;
    double error = 0;
};

// The closed runs of the gear: spur (toothed outline, bore circle when there
// is a bore), ring (rim circle, toothed inner outline), rack (its outline).
QList<GearRun> buildGearProfile(const GearParams& params, QList<GearFlankPiece>* pieces = nullptr);

// The parts of the profile.
GearRun gearSpurOutline(const GearParams& params, QList<GearFlankPiece>* pieces = nullptr);
GearRun gearRingTeeth(const GearParams& params);
GearRun gearRackPoints(const GearParams& params);
GearRun gearCircleRun(double a, double b, double r);
// One involute flank of the tooth at angle psi (side -1 left, +1 right) from
// radius r0 to r1 as biarcs within tol, appended to out without the point at r1.
void gearToothRun(GearRun& out, int side, double psi, double r0, double r1, double rb, double thetaB, double tol,
                  int depth, QList<GearFlankPiece>* pieces = nullptr);

// The involute function tan(a) - a.
double gearInvolute(double a);
// The spur gear's radii: pitch, base, tip, root and where the flanks start;
// the tip is held where the tooth comes to a point.
struct GearRadii {
    int teeth = 3;
    double pitch = 0, base = 0, tip = 0, root = 0, start = 0;
    double thetaB = 0; // the tooth's half-angle at the base circle
    double tolerance = 0;
    // Neighbouring teeth would overlap at the root: the flanks start where
    // they meet, and there is no root land.
    bool pointedRoot = false;
};
GearRadii gearRadii(const GearParams& params);
// The tooth's half-angle at radius r.
double gearHalfAngle(const GearRadii& radii, double r);

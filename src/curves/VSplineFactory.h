// Reads one spline item of any kind from a spline list record.
#pragma once

class Fio;
class VSplineBase;

class VSplineFactory {
public:
    // A new item the caller owns, or null when the stream is short or the
    // kind code is not one of the five known kinds.
    static VSplineBase* load(Fio* fio);
};

// The pocket-clearing settings a region carving owns. The compiler's pocket
// data implements it and registers its record reader at start-up; without a
// reader a pocket record cannot be read.
#pragma once

#include "geometry/PathList.h"

class Bit;
class Carving;
class Fio;

class CarvingPocketData {
public:
    using Loader = CarvingPocketData* (*)(Fio* fio, Carving* carving);

    virtual ~CarvingPocketData() = default;

    // Writes the pocket record nested in a carving record.
    virtual bool save(Fio* fio) const = 0;

    // The clearing paths at the scale (grid steps per board unit) for the
    // board's render and compile walk: the roughing pass, which leaves the
    // bit's clean reserve on the floor, or the final pass; ccw picks the
    // orientation of the loops.
    virtual PathList regionPath(int scale, bool ccw, bool roughing) = 0;

    // The bit the pocket is cleared with (null: none) and its floor depth
    // in inches.
    virtual Bit* cutBit() const { return nullptr; }
    virtual double cutDepth() const { return 0; }

    // Reads a pocket record through the registered reader; null on failure or
    // when none is registered (the stream then carries the error).
    static CarvingPocketData* load(Fio* fio, Carving* carving);
    static void setLoader(Loader loader);
    static Loader loader();

    // Set when the carving changes: the pocket paths are rebuilt before use.
    bool rebuild = true;
    // Cut the loops climbing ("Climbing Cut"): decides their orientation.
    bool trailingCut = false;
    // Cut a roughing pass that leaves a clean reserve before the final pass.
    bool cleaningPass = true;
    // Set by the compile walk once the roughing pass has been handed over.
    bool roughingDone = false;
};

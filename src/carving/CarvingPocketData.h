// The pocket-clearing settings a region carving owns. The compiler's pocket
// data implements it and registers its record reader at start-up; without a
// reader a pocket record cannot be read.
#pragma once

class Carving;
class Fio;

class CarvingPocketData {
public:
    using Loader = CarvingPocketData* (*)(Fio* fio, Carving* carving);

    virtual ~CarvingPocketData() = default;

    // Writes the pocket record nested in a carving record.
    virtual bool save(Fio* fio) const = 0;

    // Reads a pocket record through the registered reader; null on failure or
    // when none is registered (the stream then carries the error).
    static CarvingPocketData* load(Fio* fio, Carving* carving);
    static void setLoader(Loader loader);
    static Loader loader();

    // Set when the carving changes: the pocket paths are rebuilt before use.
    bool rebuild = true;
};

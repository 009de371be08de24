// The compile's walk of many outlines at once. While the carvings of a face
// render one after the other, helper threads walk ahead the outlines that
// will certainly cut one constant-depth section over their whole raster path:
// into the builder's detached cuts, with the cells they rout recorded in
// order. At an outline's turn its render takes the walk, routs the recorded
// cells on the board and commits the cut, which gives the same program and
// face maps as walking it there.
#pragma once

#include "carving/CarvingScript.h"
#include "geometry/PathList.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class Bit;
class Carving;
class Cut;
class Path;

class CarvingWalkAhead {
public:
    // Whether compiles walk outlines ahead (on by default; tests compare
    // both ways).
    static bool enabled;
    // Whether a turn the helpers have not reached waits for them rather than
    // walking the outline itself, and a walk started before the reliefs' cuts
    // waits for the outlines' raster paths (tests: every walk that qualifies
    // is taken, and started as early as it can be).
    static bool awaitHelpers;
    // The walks taken at their turns since the count was last set to 0
    // (render thread).
    static int taken;
    // About the most points held walked and not yet taken (some 32 bytes a
    // point for each quality compiled); the outlines past it wait for room.
    static constexpr qsizetype budget = qsizetype(1) << 20;

    // One outline's section walked ahead: the values its turn checks it
    // against, then what the walk left.
    struct Walk {
        const Path* path = nullptr;
        Cut* cut = nullptr;
        Bit* bit = nullptr;
        // The routs' flags, and the cut's with its clean pass.
        unsigned short flags = 0;
        unsigned short sectionFlags = 0;
        double passDepth = 0;
        double cutDepth = 0;
        // The board's cell factor, rotary wrap and face width of the render.
        int factor = 1;
        bool rotary = false;
        double width0 = 0;

        // The path's walked length, the section's end (whole units along the
        // path; 0: nothing walked) and the depth of its routs (1/16 units).
        double length = 0;
        int end = 0;
        int depth16 = 0;
        // The stored cells the walk routs, in order.
        std::vector<std::pair<int, int>> routs;
        // The builder's cut, closed; null when not walked.
        std::unique_ptr<CarvingScript::Section> section;
    };

    // Starts walking ahead those of the carvings (in their render order) a
    // compile can take, right after their raster paths are built. Null when
    // off, not compiling, when the builder has no detached cuts or fewer than
    // `fewest` outlines qualify (a lone outline walked ahead just before its
    // turn would save nothing; one started while other work goes on does).
    // Keep it until the carvings have rendered.
    [[nodiscard]] static std::unique_ptr<CarvingWalkAhead> start(const std::vector<Carving*>& carvings,
                                                                 size_t fewest = 2);
    // Stops the helpers and drops the walks not taken.
    ~CarvingWalkAhead();
    CarvingWalkAhead(const CarvingWalkAhead&) = delete;
    CarvingWalkAhead& operator=(const CarvingWalkAhead&) = delete;

    // At the carving's turn, on the render thread: its walk once done. Null
    // when it has none here or the helpers had not begun it (its turn then
    // walks it as always).
    std::unique_ptr<Walk> take(Carving* carving);

private:
    enum State { Waiting, Walking, Done, Skipped, Taken };
    struct Job {
        Carving* carving = nullptr;
        // Holds the path for the helper whatever the carving does meanwhile.
        PathList keep;
        Walk walk;
        qsizetype cost = 0;
        State state = Waiting;
    };

    CarvingWalkAhead() = default;
    // Whether the carving's turn certainly walks its whole path as one
    // constant-depth section; fills the values it would walk with.
    static bool _qualifies(Carving& carving, Walk& walk);
    // A helper: takes the long walk if it is still waiting, else the next
    // jobs in order while there is room.
    void _help();
    // The length scan and the section walk of the carving's turn.
    static void _walk(Walk& walk);

    std::vector<Job> _jobs;
    std::mutex _mutex;
    std::condition_variable _changed;
    // The next job a helper takes, and the points of the jobs begun and not
    // yet taken.
    size_t _next = 0;
    qsizetype _held = 0;
    // The first job whose turn has not come: the turns come in job order, and
    // a turn passes by the jobs before it that were never asked for.
    size_t _turn = 0;
    // The long walk a helper takes before the others (see start); none past
    // the jobs.
    size_t _early = size_t(-1);
    bool _stop = false;
    // The helpers begun and not yet ended.
    int _helping = 0;
};

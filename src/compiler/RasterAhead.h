// The passes of a face's relief rasters worked out on pool helpers from when
// the builder has written each one (a raster is written whole, at once),
// while the builder still walks the face's outlines: the raster's turn takes
// its plan, waits for the helper making it, or makes it itself.
#pragma once

#include "compiler/Piece.h"

#include <QHash>

#include <condition_variable>
#include <deque>
#include <mutex>

class RasterAhead {
public:
    // The plans not yet taken are of at most `budget` cells in all.
    RasterAhead(Piece& piece, qsizetype budget);
    ~RasterAhead();
    RasterAhead(const RasterAhead&) = delete;
    RasterAhead& operator=(const RasterAhead&) = delete;

    // Queues the element's plan; false when it would overrun the budget or
    // no helper could be had (the turn then makes it).
    bool add(RasterElement* element, const Bit* bit, const Piece::RasterSetup& setup);
    // The element's plan and the setup it was made for, waiting for a helper
    // making it (the element may be read once this returns); false when
    // there is none (not queued, or it could not be made whole: its turn
    // makes it).
    bool take(const CutElement* element, Piece::RasterPlan& plan, Piece::RasterSetup& setup);
    // Drops the plans no helper has started and waits for the rest: the
    // piece, its elements and this may go once this returns.
    void finish();

    // Makes a plan on the calling thread as a helper does; false when it
    // could not be made whole.
    static bool makePlan(Piece& piece, RasterElement& element, const Bit& bit, const Piece::RasterSetup& setup,
                         Piece::RasterPlan& plan);

private:
    enum State : int { Free, Running, Done, Dropped };
    struct Entry {
        RasterElement* element = nullptr;
        const Bit* bit = nullptr;
        Piece::RasterSetup setup;
        Piece::RasterPlan plan;
        qsizetype cells = 0;
        State state = Free;
        bool whole = false;
    };
    void _make(Entry& entry);

    Piece& _piece;
    const qsizetype _budget;
    // Everything below is under _lock, but for the plan of an entry being
    // made, which only its maker touches.
    std::mutex _lock;
    std::condition_variable _ended;
    // Helpers started and not yet gone.
    int _helpers = 0;
    qsizetype _held = 0;
    std::deque<Entry> _entries;
    QHash<const CutElement*, Entry*> _index;
};

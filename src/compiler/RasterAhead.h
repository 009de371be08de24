// The passes of a face's relief rasters worked out on pool helpers from when
// the builder has written each one (a raster is written whole, at once),
// while the builder still walks the face's outlines: the raster's turn takes
// its plan, waits for the helper making it, or makes it itself.
#pragma once

#include "compiler/HeldPlans.h"
#include "compiler/Piece.h"

struct RasterJob {
    RasterElement* element = nullptr;
    const Bit* bit = nullptr;
    Piece::RasterSetup setup;
};

class RasterAhead : public HeldPlans<RasterJob, Piece::RasterPlan> {
public:
    // The plans not yet taken are of at most `budget` cells in all.
    RasterAhead(Piece& piece, qsizetype budget);
    ~RasterAhead() override;

    // Queues the element's plan; false when it would overrun the budget or
    // no helper could be had (the turn then makes it).
    bool add(RasterElement* element, const Bit* bit, const Piece::RasterSetup& setup);
    // The element's plan and the setup it was made for (the element may be
    // read once this returns); false when there is none.
    bool take(const CutElement* element, Piece::RasterPlan& plan, Piece::RasterSetup& setup);

    // Makes a plan on the calling thread as a helper does; false when it
    // could not be made whole.
    static bool makePlan(Piece& piece, RasterElement& element, const Bit& bit, const Piece::RasterSetup& setup,
                         Piece::RasterPlan& plan);

private:
    bool _makePlan(Entry& entry) override;

    Piece& _piece;
    const qsizetype _budget;
};

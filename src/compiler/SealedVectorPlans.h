// The tool paths of a face's vector cuts worked out while the builder is
// still collecting the face: once the builder starts the next element, the
// one before it is sealed (nothing writes it again) and pool helpers make its
// plan, so that the plans are ready when the turns come.
#pragma once

#include "compiler/HeldPlans.h"
#include "compiler/VectorStretch.h"

#include <deque>

class SealedVectorPlans : public HeldPlans<VectorStretch::Job, Piece::VectorPlan> {
public:
    // At most `helpers` pool threads at once; the plans not yet taken hold
    // at most `budget` points (an element's points times its passes).
    SealedVectorPlans(Piece& piece, int helpers, qsizetype budget);
    ~SealedVectorPlans() override;

    // Queues the job's plan; false when it would overrun the budget (the
    // element is then made later, with the rest of the face).
    bool add(const VectorStretch::Job& job, qsizetype points);
    // The builder has collected the whole face and put its cuts in the order
    // of their turns: the plans no helper has started are made in that order,
    // by up to `helpers` helpers now that the walk's own have left.
    void arrange(const QList<CutElement*>& turns, int helpers);
    // The walk has let its own helpers go: up to `helpers` helpers make the
    // plans from now on, in the order they were sealed.
    void widen(int helpers);
    // The element's plan, made by a helper or here; false when there is none
    // for it (not queued, or it could not be made whole): its turn makes it
    // then.
    bool take(const CutElement* element, Piece::VectorPlan& plan);

private:
    bool _makePlan(Entry& entry) override;
    void _dropQueued() override { _queue.clear(); }
    void _help();
    // Starts a helper, up to the most allowed and one per waiting plan (under
    // _lock).
    bool _startHelper();
    // Allows up to `helpers` helpers at once and starts them (under _lock).
    void _allowHelpers(int helpers);

    Piece& _piece;
    int _maxHelpers;
    const qsizetype _budget;
    // The entries waiting for a helper (under _lock).
    std::deque<Entry*> _queue;
};

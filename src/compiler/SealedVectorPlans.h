// The tool paths of a face's vector cuts worked out while the builder is
// still collecting the face: once the builder starts the next element, the
// one before it is sealed (nothing writes it again) and pool helpers make its
// plan, so that the plans are ready when the turns come.
#pragma once

#include "compiler/VectorStretch.h"

#include <QHash>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class SealedVectorPlans {
public:
    // At most `helpers` pool threads at once; the plans not yet taken hold
    // at most `budget` points (an element's points times its passes).
    SealedVectorPlans(Piece& piece, int helpers, qsizetype budget);
    ~SealedVectorPlans();
    SealedVectorPlans(const SealedVectorPlans&) = delete;
    SealedVectorPlans& operator=(const SealedVectorPlans&) = delete;

    // Queues the job's plan; false when it would overrun the budget (the
    // element is then made later, with the rest of the face).
    bool add(const VectorStretch::Job& job, qsizetype points);
    bool holds(const CutElement* element);
    // The builder has collected the whole face and put its cuts in the order
    // of their turns: the plans no helper has started are made in that order,
    // by up to `helpers` helpers now that the walk's own have left.
    void arrange(const QList<CutElement*>& turns, int helpers);
    // The element's plan, made by a helper or here; false when there is none
    // for it (not queued, or it could not be made whole): its turn makes it
    // then.
    bool take(const CutElement* element, Piece::VectorPlan& plan);
    // Forgets the element's plan, waiting for a helper making it: the element
    // may be written once this returns.
    void drop(const CutElement* element);
    // Drops what no helper has started and waits for the rest and for every
    // helper to leave: the piece, its elements and this may go once this
    // returns.
    void finish();

private:
    enum State : int { Free, Running, Done, Dropped };
    struct Entry {
        VectorStretch::Job job;
        Piece::VectorPlan plan;
        qsizetype points = 0;
        State state = Free;
        bool whole = false;
    };
    void _help();
    // Starts a helper, up to the most allowed and one per waiting plan (under
    // _lock).
    bool _startHelper();
    // Makes the plan of an entry this thread marked Running.
    void _make(Entry& entry);
    // Forgets an entry that no one is making (under _lock).
    void _forget(QHash<const CutElement*, Entry*>::iterator at);

    Piece& _piece;
    int _maxHelpers;
    const qsizetype _budget;
    // Everything below is under _lock, but for the plan of an entry being
    // made, which only its maker touches.
    std::mutex _lock;
    std::condition_variable _ended;
    int _helpers = 0;
    qsizetype _held = 0;
    // A deque keeps its entries where they are as it grows.
    std::deque<Entry> _entries;
    std::deque<Entry*> _queue;
    QHash<const CutElement*, Entry*> _index;
};

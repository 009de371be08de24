// The plans of a face's elements made ahead of their turns on pool helpers
// and held until the turns take them: the entries, their states, the waits
// of the turns and of the piece's end. The vector cuts sealed while the face
// is collected and the relief rasters keep theirs here.
#pragma once

#include "compiler/CutElement.h"

#include <QHash>

#include <condition_variable>
#include <deque>
#include <mutex>

template <typename Job, typename Plan>
class HeldPlans {
public:
    HeldPlans(const HeldPlans&) = delete;
    HeldPlans& operator=(const HeldPlans&) = delete;

    bool holds(const CutElement* element)
    {
        const std::lock_guard<std::mutex> lock(_lock);
        return _index.contains(element);
    }
    // The element's plan, made by a helper or here, and the job it was made
    // of; false when there is none (not queued, or it could not be made
    // whole: its turn makes it). The element may be read once this returns.
    bool take(const CutElement* element, Plan& plan, Job* job = nullptr)
    {
        std::unique_lock<std::mutex> lock(_lock);
        const auto at = _index.find(element);
        if (at == _index.end())
            return false;
        Entry* entry = *at;
        if (entry->state == Free) {
            // No helper got to it: made here, as a helper makes it.
            entry->state = Running;
            lock.unlock();
            _make(*entry);
            lock.lock();
        }
        _ended.wait(lock, [entry] { return entry->state != Running; });
        const bool made = entry->state == Done && entry->whole;
        if (made) {
            plan = std::move(entry->plan);
            if (job)
                *job = entry->job;
        }
        _forget(at);
        return made;
    }
    // Forgets the element's plan, waiting for a helper making it: the element
    // may be written once this returns.
    void drop(const CutElement* element)
    {
        std::unique_lock<std::mutex> lock(_lock);
        const auto at = _index.find(element);
        if (at == _index.end())
            return;
        Entry* entry = *at;
        if (entry->state == Free)
            entry->state = Dropped;
        _ended.wait(lock, [entry] { return entry->state != Running; });
        _forget(_index.find(element));
    }
    // Drops what no helper has started and waits for the rest and for every
    // helper to leave: the piece, its elements and this may go once this
    // returns.
    void finish()
    {
        std::unique_lock<std::mutex> lock(_lock);
        for (Entry& entry : _entries)
            if (entry.state == Free)
                entry.state = Dropped;
        _dropQueued();
        // A helper not yet run by the pool finds nothing left and leaves.
        _ended.wait(lock, [this] { return _helpers == 0; });
        _index.clear();
        _held = 0;
        _entries.clear();
    }

protected:
    enum State : int { Free, Running, Done, Dropped };
    struct Entry {
        Job job;
        Plan plan;
        qsizetype cost = 0;
        State state = Free;
        bool whole = false;
    };

    HeldPlans() = default;
    // Every helper has left before the plans go (finish, in the derived
    // class's destructor).
    virtual ~HeldPlans() = default;

    // Makes the plan of an entry; false when it could not be made whole.
    virtual bool _makePlan(Entry& entry) = 0;
    // Forgets the plans queued for helpers (under _lock).
    virtual void _dropQueued() {}

    // Makes the plan of an entry this thread marked Running.
    void _make(Entry& entry)
    {
        const bool whole = _makePlan(entry);
        {
            const std::lock_guard<std::mutex> lock(_lock);
            entry.whole = whole;
            entry.state = Done;
        }
        _ended.notify_all();
    }
    // A new entry of the job, indexed by its element (under _lock).
    Entry& _enter(const CutElement* element, const Job& job, qsizetype cost)
    {
        Entry& entry = _entries.emplace_back();
        entry.job = job;
        entry.cost = cost;
        _held += cost;
        _index.insert(element, &entry);
        return entry;
    }
    // Forgets an entry that no one is making (under _lock).
    void _forget(typename QHash<const CutElement*, Entry*>::iterator at)
    {
        Entry* entry = *at;
        if (entry->state == Free)
            entry->state = Dropped;
        entry->plan = Plan();
        _held -= entry->cost;
        _index.erase(at);
    }

    // Everything below is under _lock, but for the plan of an entry being
    // made, which only its maker touches.
    std::mutex _lock;
    std::condition_variable _ended;
    // Helpers started and not yet gone.
    int _helpers = 0;
    // The cost of the plans not yet taken.
    qsizetype _held = 0;
    // A deque keeps its entries where they are as it grows.
    std::deque<Entry> _entries;
    QHash<const CutElement*, Entry*> _index;
};

// A stretch of a face's vector cuts whose tool paths helper threads work out
// while the face's earlier cuts are written: each cut's turn takes its plan,
// waits for the helper that is making it, or makes it itself.
#pragma once

#include "compiler/Piece.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class VectorStretch : public std::enable_shared_from_this<VectorStretch> {
public:
    struct Job {
        const VectorElement* element = nullptr;
        const Bit* bit = nullptr;
        Piece::VectorSchedule schedule;
    };
    // `end`: the index in the face's cut order after the stretch.
    VectorStretch(Piece& piece, std::vector<Job> jobs, qsizetype end);
    VectorStretch(const VectorStretch&) = delete;
    VectorStretch& operator=(const VectorStretch&) = delete;

    // Makes the job's plan on the calling thread; false when it could not be
    // made whole (its turn then makes it).
    static bool makePlan(Piece& piece, const Job& job, Piece::VectorPlan& plan);
    // Hands the jobs to up to `helpers` threads of the process's pool.
    void start(int helpers);
    // The element's plan, made by a helper or here; false when the element
    // is not in the stretch or its plan could not be made.
    bool take(const CutElement* element, Piece::VectorPlan& plan);
    // Drops the jobs no one has started and waits for those running: the
    // piece may go once this returns.
    void finish();
    qsizetype end() const { return _end; }

private:
    enum State : int { Free, Running, Done, Dropped };
    // Makes job k if no one has; true when this call made it.
    bool _make(int k);
    void _help();

    Piece& _piece;
    qsizetype _end;
    std::vector<Job> _jobs;
    std::vector<Piece::VectorPlan> _plans;
    std::unique_ptr<std::atomic<int>[]> _states;
    std::vector<char> _made; // whether a job's plan came out whole (under _lock)
    QHash<const CutElement*, int> _index;
    std::atomic<int> _next{0};
    std::mutex _lock;
    std::condition_variable _ended;
};

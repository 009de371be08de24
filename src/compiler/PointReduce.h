// The reduction of tool-path point blocks: points that lie on a straight
// line within a tolerance are dropped, so the machine gets fewer, longer
// moves. A block is cut into chunks that are reduced on the process-wide
// thread pool and joined in chunk order.
#pragma once

#include <vector>

// One chunk of a point block: `count` floats, `stride` a point, the first
// `dims` of them the coordinates distances are measured over.
struct GDataType {
    // The floats: the chunk's own when it holds any, else the view of the
    // block it was cut from.
    const float* data() const { return own.empty() ? view : own.data(); }

    const float* view = nullptr;
    std::vector<float> own;
    int count = 0;
    int stride = 4;
    int dims = 3;
    double tolerance = 0;
};

// The kept points of a chunk, in order, with the chunk's stride and dims and
// tolerance 0. The first and last point always survive; a change of the
// value after the coordinates ends a run.
GDataType reduceFn(const GDataType& chunk);
// The same into out, whose storage is reused: its floats are replaced (it
// must hold none of chunk's).
void reduceFn(const GDataType& chunk, GDataType& out);
// The same worked in `stretches` stretches one after the other, as threads
// share a large chunk's work (any count of 1 or more, however short they
// get): the same floats. A stretch k with joined[k] set is taken on by the
// pass that reaches it, as a thread's pass takes on a stretch no other
// thread has begun; every other one is reduced from its own first point.
GDataType reduceInStretches(const GDataType& chunk, int stretches, const std::vector<bool>& joined = {});
// The same worked in up to `stretches` stretches shared with the pool's
// helpers, as reduceEach shares a large chunk's work: the same floats;
// waits for the result.
GDataType reduceShared(const GDataType& chunk, int stretches);
// Appends part's floats to result and takes part's stride, dims and
// tolerance.
void mergeFn(GDataType& result, const GDataType& part);
// Whether this processor runs the reduction's VEX-encoded build (it has AVX
// and the build was made), and whether the reduction uses it, as it does
// wherever it can; tests switch it off and on to compare the two builds,
// which keep the very same floats.
bool reduceVexAvailable();
bool reduceVex();
void setReduceVex(bool on);
// Reduces the chunks in parallel and joins them in order; waits for the result.
GDataType reduceChunks(const std::vector<GDataType>& chunks);
// The chunks reduced in parallel, each as by reduceFn, in chunk order; waits
// for all of them. For a caller that joins them into storage of its own.
std::vector<GDataType> reduceEach(const std::vector<GDataType>& chunks);
// Hands the floats of reduced chunks a caller is done with back for later
// reductions to reuse (a reduction's room taken fresh costs a page fault per
// page it writes); the chunks are left empty.
void recycleReduced(std::vector<GDataType>& parts);

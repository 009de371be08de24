// Helpers the sweep and the fast fit of the bit application share.
#pragma once

#include <functional>

class OfflineTask;

namespace BitApplication::Detail {

// Sets the task's progress row (an ApplyBitTask) and tells the row hook.
void reportRow(OfflineTask* task, int row);
// True without a task or while the task runs.
bool running(const OfflineTask* task);
void countOutOfRange(int n);
// The environment variable is the single character 0.
bool envIsZero(const char* name);
// Threads for a run of `jobs` parallel jobs: max(1, min(band count, jobs)).
int threadsFor(int jobs);
// Runs jobs 0..n-1 on threadsFor(n) threads taking the next job number from
// a shared counter; false when a job ran out of memory.
bool runJobs(int n, const std::function<void(int)>& job);
// Window minima over [y, y + K) x [x, x + K) of `src` (rows x w), K at most
// 16, clipped at the right edge and the last row; `tmp` as large as `src`.
void windowMinima(const float* src, float* tmp, float* dst, int rows, int w, int K);

// Up to this radius the searches take every cell of the footprint, a row of
// the cross-section at a time over a run of cells: cheaper than the tiles'
// bounds when the footprint is small.
constexpr int DirectRadius = 16;
// out[x] = min(out[x], q + in[x]) for x in [0, n), four cells at a time.
void minPlus(float* out, const float* in, float q, int n);
// Where row[x] < best[x]: best[x] = row[x] and which[x] = tag.
void takeSmaller(float* best, int* which, const float* row, int tag, int n);

} // namespace BitApplication::Detail

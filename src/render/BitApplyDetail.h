// Helpers the sweep and the fast fit of the bit application share.
#pragma once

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

} // namespace BitApplication::Detail

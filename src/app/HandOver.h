// A start that finds the program already running hands it its files (or asks
// it to come forward) and ends; when the crash marker names a live instance
// that does not answer yet, the start waits for it a while first.
#pragma once

#include "app/AppArguments.h"

#include <QString>

#include <functional>

namespace HandOver {

// The waits of the hand-over; tests shorten them.
struct Waits {
    int limitMs = 60000; // the whole wait for a silent live instance
    int stepMs = 500;    // the sleep between attempts
};

// One attempt to reach a running instance; true when one answered (and the
// request is then sent through `send`).
using Attempt = std::function<bool()>;

// Tries `attempt` once; when it fails and `otherAlive()` holds, sleeps and
// tries again until an attempt succeeds, the other instance is gone, or the
// limit has passed. The time an attempt itself takes (a client may wait
// seconds for an answer) counts towards the limit. Returns whether an
// instance answered.
bool reachInstance(const Attempt& attempt, const std::function<bool()>& otherAlive, const Waits& waits);

// The whole hand-over of a desktop start: reaches a running instance through
// IpcClient (waiting for `otherPid` while it lives) and sends an open
// request with the files, or "notify". Returns true when the request was
// handed over. `crashArmed` is re-read from the crash marker when, after the
// wait, no instance answered.
bool tryHandOver(const AppArguments::Desktop& desktop, long long otherPid, bool& crashArmed,
                 const Waits& waits = Waits());

} // namespace HandOver

// The base of objects that take part in the machine's safety system: the
// cover, the stop key, a stalled cutter or board raise a safety system and
// its owner decides how to go on. Under emulation nothing is ever unsafe
// and no prompt is shown or answered.
#pragma once

#include "machine/firmware/SafeLinkedListItem.h"

enum SafeSystem_enum : int {
    SAFE_NONE = 0,
    SAFE_COVER = 1,
    SAFE_CARD = 2,
    SAFE_BOARD_PROBLEM = 32,
    SAFE_CUTMOTOR = 128,
    SAFE_BOARD = 512,
    SAFE_STOP_KEY = 1024,
    SAFE_HIGH_LOAD = 2048,
};

enum SafeResult_enum : int {
    SAFE_RESUME = 0,
    SAFE_STILL_UNSAFE = 1,
    SAFE_STOP = 2,
};

class SafeHandler : public SafeLinkedListItem {
public:
    virtual bool isSafe() const { return false; }
    // Raise a safety system, with or without a prompt: nothing is shown and
    // no completion is ever reported.
    virtual void _safe(SafeSystem_enum) {}
    virtual void _safePrompt(SafeSystem_enum, const char*) {}
    virtual int _safeTest(SafeSystem_enum) { return 0; }
    virtual void _safePromptComplete(SafeSystem_enum, SafeResult_enum) {}
};

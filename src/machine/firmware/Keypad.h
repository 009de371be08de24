// The machine's keypad under emulation: no key is ever pressed.
#pragma once

#include "machine/firmware/UIKeypadCallback.h"

class Keypad {
public:
    Keypad() {}
    ~Keypad() {}

    // The key pressed, 0 at once.
    int waitForKey(KeyMaskEnum, unsigned) { return 0; }
};

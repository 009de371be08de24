// The base through which firmware objects claim keys of the machine's
// keypad; the keypad hands a claimed key's events to its claimer.
#pragma once

#include "machine/firmware/LinkedListItem.h"

#include <cstdint>

enum KeyMaskEnum : uint32_t {
    KEY_NONE = 0,
    KEY_UP = 1u << 0,
    KEY_DOWN = 1u << 1,
    KEY_LEFT = 1u << 2,
    KEY_RIGHT = 1u << 3,
    KEY_IN = 1u << 4,
    KEY_OUT = 1u << 5,
    KEY_OK = 1u << 6,
    KEY_CANCEL = 1u << 7,
    KEY_MENU = 1u << 8,
    KEY_START = 1u << 9,
    KEY_PAUSE = 1u << 10,
    KEY_STOP = 1u << 11,
    KEY_HOME = 1u << 12,
    KEY_JOG = 1u << 13,
    KEY_SPEED = 1u << 14,
    KEY_LASER = 1u << 15,
    KEY_HELP = 1u << 16,
};

class UIKeypadCallback : public LinkedListItem {
public:
    ~UIKeypadCallback() override { _mask = 0; }

    void hookKey(KeyMaskEnum keys) { _mask |= keys; }
    // Releases the keys; returns the keys still claimed.
    uint32_t unHookKey(KeyMaskEnum keys)
    {
        if (_mask)
            _mask &= ~uint32_t(keys);
        return _mask;
    }
    uint32_t _getAcquiredKeyMask() const { return _mask; }

    virtual void _keypadEvent(KeyMaskEnum, int) {}

private:
    // Wide enough for all 17 keys.
    uint32_t _mask = 0;
};

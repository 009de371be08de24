// A periodically updated firmware object: its update runs when a countdown
// of ticks has run out.
#pragma once

#include "machine/firmware/LinkedListItem.h"
#include "machine/stream/Error.h"

#include <cstdint>

class IUpdate : public LinkedListItem {
public:
    virtual Error update() = 0;
    // True when the countdown is 0; otherwise counts one tick down.
    virtual bool isDue()
    {
        if (_countdown == 0)
            return true;
        --_countdown;
        return false;
    }
    // Due again after n ticks (n above 0).
    virtual void setInterval(unsigned char n)
    {
        if (n > 0)
            _countdown = uint8_t(n - 1);
    }

private:
    uint8_t _countdown = 0;
};

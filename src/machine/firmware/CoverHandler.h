// The base of objects that watch the machine's cover; under emulation the
// cover never opens.
#pragma once

#include "machine/firmware/LinkedListItem.h"

enum CoverStateEnum : int {
    COVER_CLOSED = 0,
    COVER_OPEN = 1,
};

class CoverHandler : public LinkedListItem {
public:
    void _coverEnable() {}
    void _coverDisable() {}
    virtual void coverAlert(CoverStateEnum) {}
};

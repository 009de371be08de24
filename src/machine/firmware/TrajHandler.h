// The events the trajectory processor raises to its handler (the motion
// service), which halts on any of them.
#pragma once

class TrajHandler {
public:
    enum MessageEnum : int {
        MSG_NONE = 0,
        MSG_HALT = 1,
        MSG_FAULT = 2,
    };

    virtual ~TrajHandler() = default;
    virtual void _trajEvent(MessageEnum message, void* data) = 0;
};

// The newer-line motion stack as the emulator wires it, with a small servo
// consumer that takes every point the planner puts, follows it with the
// emulated servo and keeps it for the test.
#pragma once

#include "machine/firmware/CircularBuffer.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/RampBufferManager.h"
#include "machine/firmware/ServoDummy.h"
#include "machine/firmware/SettingsData.h"
#include "machine/firmware/TrajProc.h"
#include "machine/firmware/TrajSegmentManager.h"

#include <vector>

class CountingConsumer : public CircularBufferAccess {
public:
    const char* name() const override { return "servo points"; }
    bool threaded() const override { return false; }
    bool signalsReader() const override { return true; }
    int postSemRead() override
    {
        ServoPoint point;
        while (proc && proc->nextServoPoint(&point)) {
            if (servo)
                servo->updateState(point);
            OSCore::servoPointTaken();
            ++count;
            if (keep)
                points.push_back(point);
        }
        return 0;
    }

    TrajProc* proc = nullptr;
    ServoDummy* servo = nullptr;
    bool keep = true;
    unsigned long count = 0;
    std::vector<ServoPoint> points;
};

struct MotionRig {
    MotionRig()
    {
        OSCore::resetWaitWatch();
        Debug::resetFatal();
        consumer.proc = &proc;
        consumer.servo = &servo;
        SettingsData settings;
        settings.setDefaults(0);
        motion.setup(&proc, &servo, &servo, settings, nullptr);
        motion.enable(true);
    }

    // Points in inches, W X Y Z.
    static HB2::Point<int> counts(float w, float x, float y, float z)
    {
        return Machine::inToEncoder(HB2::Point<float>(w, x, y, z));
    }

    CountingConsumer consumer;
    CircularBuffer<ServoPoint> buffer{256, &consumer};
    TrajSegmentManager segments; // outlives the planner's references
    RampBufferManager ramp{&buffer};
    ServoDummy servo;
    TrajProc proc{&ramp, &segments, &buffer, &servo};
    Motion motion;
};

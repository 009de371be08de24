// The machine side the emulated firmware drives inside the program: the
// motion chain (planner, servo-point ring, dummy servo and Motion, with the
// machine's encoder scales), the output that counts every servo point as
// one millisecond of the running operation, and the project manager that
// tells the operation monitor what runs.
#pragma once

#include "machine/firmware/CircularBuffer.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/ProjectManager.h"
#include "machine/firmware/RampBufferManager.h"
#include "machine/firmware/ServoDummy.h"
#include "machine/firmware/TrajProc.h"
#include "machine/firmware/TrajSegmentManager.h"

#include <QThread>

#include <atomic>

class iOpMonitorControl;
class iOpMonitorData;
class OpMonitor;

// Where the ring's points go: drained at once, on the thread that put them.
class IMotionOutput {
public:
    virtual ~IMotionOutput() = default;
    virtual void drain() = 0;
};

// The ring's access policy: no locks; a put drains the ring through the
// output at once.
class CircularBufferAccessOutput : public CircularBufferAccess {
public:
    explicit CircularBufferAccessOutput(IMotionOutput* out) : _out(out) {}
    const char* name() const override { return "servo points"; }
    bool threaded() const override { return false; }
    bool signalsReader() const override { return true; }
    int postSemRead() override
    {
        if (_out)
            _out->drain();
        return 0;
    }

private:
    IMotionOutput* _out;
};

// The planner's thread on the machine; never started under emulation
// (planning runs inside the motion calls).
class TrajThread : public QThread {
public:
    explicit TrajThread(TrajProc* proc) : _proc(proc) {}
    void stop() { _running = false; }
    bool finished() const { return _finished; }

protected:
    void run() override;

private:
    TrajProc* _proc;
    std::atomic<bool> _running{false};
    std::atomic<bool> _finished{true};
};

// The whole emulated motion chain; becomes Motion::instance().
template<unsigned N>
class ServoPointQUnthreaded {
public:
    explicit ServoPointQUnthreaded(IMotionOutput* out);
    ~ServoPointQUnthreaded();
    ServoPointQUnthreaded(const ServoPointQUnthreaded&) = delete;
    ServoPointQUnthreaded& operator=(const ServoPointQUnthreaded&) = delete;

    CircularBufferAccessOutput access;
    CircularBuffer<ServoPoint> ring{N, &access};
    TrajSegmentManager segments;
    RampBufferManager ramp{&ring};
    ServoDummy servo;
    TrajProc proc{&ramp, &segments, &ring, &servo};
    TrajThread thread{&proc};
    Motion motion;
};

class MotionDriverEmu : public IMotionOutput {
public:
    explicit MotionDriverEmu(iOpMonitorData* monitor);
    ~MotionDriverEmu() override;
    void drain() override;
    Motion& motion() { return _chain->motion; }

    // The servo points (ticks) the run may take; past them the run ends as
    // an operator's abort would and overBudget() tells why. 0: no bound.
    void setTickBudget(qint64 ticks) { _budget = ticks; }
    qint64 ticks() const { return _ticks; }
    bool overBudget() const { return _overBudget; }

private:
    iOpMonitorData* _monitor;
    ServoPointQUnthreaded<50>* _chain;
    qint64 _budget = 0;
    qint64 _ticks = 0;
    bool _overBudget = false;
};

class ProjectManagerMonitor : public ProjectManager {
public:
    ProjectManagerMonitor(AbstractUI* ui, iOpMonitorControl* monitor);
    void onCommand(Cmd* record) override;
    void onOperation(CmdOp* op, bool starting) override;

private:
    iOpMonitorControl* _monitor;
};

extern template class ServoPointQUnthreaded<50>;

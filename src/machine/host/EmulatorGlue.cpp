/*
 * Joins the emulated motion chain to the operation monitor, without a second thread. A point put
 * into the ring makes its access policy call MotionDriverEmu::drain(), which passes it to the
 * dummy servo and ticks the monitor before the put returns. Meanwhile ProjectManagerMonitor tells
 * the monitor which record or operation those ticks belong to.
 */
#include "machine/host/EmulatorGlue.h"

#include "machine/firmware/Board.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/SettingsData.h"
#include "machine/host/OpMonitor.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/Error.h"
#include "machine/stream/Op.h"

void TrajThread::run()
{
    _running = true;
    _finished = false;
    // stop() only clears the flag, so the loop ends after the current rampSegment() call returns.
    while (_running)
        _proc->rampSegment();
    _finished = true;
}

template<unsigned N>
ServoPointQUnthreaded<N>::ServoPointQUnthreaded(IMotionOutput* out) : access(out)
{
    SettingsData settings;
    settings.setDefaults(0);
    motion.setup(&proc, &servo, &servo, settings, nullptr);
    motion.enable(true);
}

template<unsigned N>
ServoPointQUnthreaded<N>::~ServoPointQUnthreaded()
{
    // Runs while all members still exist; motion is declared last and is therefore destroyed
    // before the planner and servo it was set up with.
    motion._disableStall(AXIS_ALL);
    motion._disableAuxStall();
}

template class ServoPointQUnthreaded<50>;

MotionDriverEmu::MotionDriverEmu(iOpMonitorData* monitor) : _monitor(monitor)
{
    OSCore::resetWaitWatch();
    _chain = new ServoPointQUnthreaded<50>(this);
}

MotionDriverEmu::~MotionDriverEmu() { delete _chain; }

void MotionDriverEmu::drain()
{
    ServoPoint point;
    while (_chain->proc.nextServoPoint(&point)) {
        // The servo follows every point, even past the budget, so its state stays in step with the
        // planned motion.
        _chain->servo.updateState(point);
        OSCore::servoPointTaken();
        if (_overBudget)
            continue; // the planned rest drains untimed
        // With a budget of 3 the first three points are timed; the fourth sets the flag, raises
        // the abort and is not passed to the monitor. _ticks then stays at 4.
        if (++_ticks > _budget && _budget > 0) {
            _overBudget = true;
            Error::abort(true);
            continue;
        }
        if (_monitor)
            _monitor->tick();
    }
}

ProjectManagerMonitor::ProjectManagerMonitor(AbstractUI* ui, iOpMonitorControl* monitor)
    : ProjectManager(ui), _monitor(monitor)
{
}

void ProjectManagerMonitor::onCommand(Cmd* record)
{
    if (!_monitor || !record)
        return;
    QString name;
    switch (record->type()) {
    case StreamFormat::KIND_FACE: {
        const FaceEnum face = static_cast<CmdFace*>(record)->data().face();
        name = QString::fromLatin1(HB2::Board::faceName(face));
        break;
    }
    case StreamFormat::KIND_PIECE:
        name = QString::fromUtf8(static_cast<CmdPiece*>(record)->data().name());
        break;
    case StreamFormat::KIND_PROJECT:
        name = QString::fromUtf8(static_cast<CmdProject*>(record)->data().name());
        break;
    default:
        break;
    }
    // Every kind of record is reported; those without a case above go with an empty name.
    _monitor->noteCommand(unsigned(record->type()), name);
}

void ProjectManagerMonitor::onOperation(CmdOp* op, bool starting)
{
    if (!_monitor)
        return;
    // A missing operation is reported as type 0.
    if (starting)
        _monitor->startOp(op && op->op() ? unsigned(op->op()->type()) : 0);
    else
        _monitor->endOp();
}

// The aux roller: an encoder wheel on the board that tells how far the
// board has drifted under the rollers against the X axis. The drift becomes
// an X correction that moves apply a little at a time, and that a flush
// works off before the machine waits. Under emulation none is created
// (instance() is null) and the motion flush skips it.
#pragma once

#include "machine/firmware/AbstractDriver.h"
#include "machine/firmware/BoardHandler.h"
#include "machine/firmware/IUpdate.h"
#include "machine/firmware/SafeHandler.h"

class IServoView;
class Machine;

class Auxroll : public AbstractDriver, public IUpdate, public BoardHandler, public SafeHandler {
public:
    enum AuxStateEnum : int {
        AUX_NONE = 0,       // no driver
        AUX_DISABLED = 1,
        AUX_ENABLED = 2,    // without a reference
        AUX_TRACKING = 3,
        AUX_CORRECTING = 4, // tracking a large correction
    };

    static constexpr unsigned AUX_FREQUENCY = 50;
    static constexpr int MAX_CORRECTION = 50; // counts per apply
    static constexpr float AUX_FRONT_ROLLER_OFFSET = 0.7f;
    static constexpr float AUX_BACK_ROLLER_OFFSET = 0.2f;
    static constexpr float AUX2FRONT_DIST = 2.0f;
    static constexpr float AUX2BACK_DIST = 2.5f;
    static constexpr float AUX_LO_LIMIT = 0.005f; // inches

    Auxroll(InitRegistry* registry, unsigned priority, IServoView* view);
    ~Auxroll() override;

    // Takes the machine, becomes the instance and joins the board handlers.
    bool init() override;
    static Auxroll* instance() { return _pSelf; }

    void enable() { _state = AUX_ENABLED; }
    void disable() { _state = AUX_DISABLED; }
    bool isEnabled() const { return _state > AUX_ENABLED; }
    static AuxStateEnum state() { return _state; }
    bool suspend();
    bool isSuspended() const { return _suspended; }
    void resume() { _suspended = false; }

    static int xCorrection() { return _xCorrection; }
    void adjust(int d) { _xCorrection += d; }
    void clear() { _xCorrection = 0; }
    void reset();

    void boardAlert(BoardStateEnum state) override;
    // Moves part of the correction into the X step dx.
    void apply(int& dx);
    // The correction exceeds 0.005 inch of X.
    bool needFlush() const;
    // Works the correction off before the machine waits; `force` also when
    // it is small.
    void flush(bool force);
    // Reads the aux and X positions and derives the correction.
    Error update() override;
    unsigned updateCount() const { return _updates; }

    int _safeTest(SafeSystem_enum) override { return 0; }
    void _safePromptComplete(SafeSystem_enum, SafeResult_enum result) override;

    static inline bool _suspended = false;
    static inline bool _flushing = false;
    static inline AuxStateEnum _state = AUX_NONE;
    static inline int _xCorrection = 0;

private:
    IServoView* _view;
    Machine* _machine = nullptr;
    bool _boardLoading = false;
    unsigned _updates = 0;
    bool _flushed = false;
    int _refAux = 0;
    int _refX = 0;
    int _lastCorrection = 0;

    static inline Auxroll* _pSelf = nullptr;
};

/*
 * Corrects X moves when the board's travel, measured by the aux encoder, differs from the X
 * position. A loading board enables tracking, the next usable update() takes a reference, and
 * later ones compute the correction. apply() works that off in small steps added to moves, and
 * flush() waits until little is left.
 */
#include "machine/firmware/Auxroll.h"

#include "machine/firmware/IServoView.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/OSCore.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Updates that may pass while the correction is worked off before the user
// is asked about the board.
constexpr unsigned kPromptUpdates = 60;
constexpr int kFlushedCorrection = 40;
} // namespace

Auxroll::Auxroll(InitRegistry* registry, unsigned priority, IServoView* view)
    : AbstractDriver(registry, priority), _view(view)
{
}

Auxroll::~Auxroll()
{
    // Only the registered instance may clear the shared pointer.
    if (_pSelf == this) {
        _pSelf = nullptr;
        _state = AUX_NONE;
        _flushing = false;
    }
}

bool Auxroll::init()
{
    _machine = Machine::instance();
    _state = AUX_DISABLED;
    _pSelf = this;
    _registerBoardHandler();
    return true;
}

bool Auxroll::suspend()
{
    // Returns the earlier setting so a caller can restore it.
    bool previous = _suspended;
    _suspended = true;
    return previous;
}

void Auxroll::reset()
{
    _xCorrection = 0;
    // AUX_ENABLED makes the next update take a fresh reference; before init() the state is left
    // alone.
    if (_state != AUX_NONE)
        _state = AUX_ENABLED;
}

void Auxroll::boardAlert(BoardStateEnum state)
{
    if (state == BOARD_STATE_LOADING || state == BOARD_STATE_LOADED) {
        _boardLoading = true;
        if (_state != AUX_NONE)
            _state = AUX_ENABLED;
        _xCorrection = 0;
    } else if (state == BOARD_STATE_UNLOADED) {
        if (_state != AUX_NONE)
            _state = AUX_DISABLED;
        _boardLoading = false;
    }
}

void Auxroll::apply(int& dx)
{
    if (_suspended || _xCorrection == 0)
        return;
    int step = std::min(std::abs(_xCorrection), MAX_CORRECTION);
    // Normally a correction is no larger than the move itself: −50 pending and a move of 10 gives
    // at most −10. While flushing this limit is lifted, so even a zero move can carry a
    // correction.
    if (!_flushing)
        step = std::min(step, std::abs(dx));
    if (_xCorrection < 0)
        step = -step;
    dx += step;
    _xCorrection -= step;
}

bool Auxroll::needFlush() const
{
    return std::abs(_xCorrection) > Machine::inToEncoder(AXIS_X, AUX_LO_LIMIT);
}

Error Auxroll::update()
{
    if (_state != AUX_NONE && _state != AUX_DISABLED && _view) {
        HB2::Point<int> position = _view->currentPosition();
        int aux = _view->currentAux();
        if (!(_view->currentSetFlags() & 0xC)) {
            if (_state == AUX_ENABLED) {
                _refAux = aux;
                // The pending correction is included so that a new reference doesn't lose it.
                _refX = position.x + _xCorrection;
                _state = AUX_TRACKING;
            } else {
                int drift = _machine ? _machine->auxToX(aux - _refAux) : 0;
                // With _refX 1000, a drift of 20 and X at 1010, the correction is 10.
                int correction = _refX + drift - position.x;
                _xCorrection = correction;
                if (correction != _lastCorrection) {
                    // A changed correction lets flush() run again.
                    _flushed = false;
                    _lastCorrection = correction;
                }
                if (std::abs(correction) > Machine::inToEncoder(AXIS_X, 0.3f))
                    _state = AUX_CORRECTING;
                else if (_state == AUX_CORRECTING)
                    _state = AUX_TRACKING;
            }
        }
    }
    // Counted even when nothing was measured, since flush() uses it as its clock.
    ++_updates;
    setInterval(20);
    return ERR_NONE;
}

void Auxroll::flush(bool force)
{
    if (_state < AUX_TRACKING || (!force && !needFlush()) || _flushed)
        return;
    _flushing = true;
    // Nothing schedules updates under emulation: the wait for the next one
    // runs it here.
    update();
    unsigned since = _updates;
    while (std::abs(_xCorrection) > kFlushedCorrection && !_suspended && _flushing) {
        // The unsigned difference stays right when the counter wraps.
        if (_updates - since > kPromptUpdates) {
            _safePrompt(SAFE_BOARD_PROBLEM, "Possible Board Problem");
            since = _updates;
            // A prompt that nobody answers (none is shown under emulation)
            // ends the flush instead of waiting for ever.
            if (_flushing)
                break;
        }
        OSCore::delayMs(1);
        if (OSCore::runawayWait())
            break;
        update();
    }
    if (_state == AUX_CORRECTING)
        _state = AUX_TRACKING;
    _flushing = false;
    _flushed = true;
}

void Auxroll::_safePromptComplete(SafeSystem_enum, SafeResult_enum result)
{
    // Clearing the flag ends the wait loop in flush().
    if (result != SAFE_RESUME)
        _flushing = false;
}

/*
 * Runs the dialogue that brings a board and a bit into the machine. The parameters choose the
 * board object, _loadBoard() places or homes it and touches off its edges, and _loadBit() changes
 * the bit and finds the surface. _readyState records how far this has got, and the keypad, cover
 * and cut motor events consult it to decide whether to prompt. Answers to those prompts come back
 * as flags, which _ready() and _loadBit() test between steps. Failures are left in _error.
 * _unloadBoard() gives back the key hook and the drivers that _loadBoard() takes.
 */
#include "machine/firmware/BoardManagerBase.h"

#include "machine/firmware/AbstractUI.h"
#include "machine/firmware/BoardNormal.h"
#include "machine/firmware/BoardRotary.h"
#include "machine/firmware/Jog.h"
#include "machine/firmware/Keypad.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Home.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kJogMode = 13;

std::string bitText(const HB2::Bit* bit)
{
    std::string s = " ";
    s += bit ? bit->name() : "";
    return s;
}

} // namespace

BoardManagerBase::BoardManagerBase(AbstractUI* ui) : _ui(ui), _machine(Machine::instance()) {}

BoardManagerBase::~BoardManagerBase()
{
    // The unload comes first because it still calls into the bit, which clearCurrentBit() then
    // deletes.
    _unloadBoard();
    HB2::Bit::clearCurrentBit();
    _bit = nullptr;
    _disableRoller();
    _coverDisable();
    _cutmotorDisable();
}

Error BoardManagerBase::init()
{
    // A UI is a precondition of the load steps, which prompt through it directly.
    _error = _ui ? ERR_NONE : ERR_DRIVER_UNAVAILABLE;
    _bitIntent = BIT_TYPE_CUT;
    _carveType = BIT_CARVE_NONE;
    _boardKind = 0;
    _boardSize = {};
    return _error;
}

void BoardManagerBase::setBitParms(BitIntentEnum intent, BitCarveTypeEnum type)
{
    _bitIntent = short(intent);
    _carveType = short(type);
    if (_bit)
        _bit->unload();
    // Drops only the pointer. The bit lives on as Bit::currentBit() until another one is made or
    // clearCurrentBit() is called.
    _bit = nullptr;
}

Error BoardManagerBase::setBoardParms(BoardFlagsEnum flags, HB2::Point<float> size)
{
    const short kind = short(flags & BOARD_KIND_MASK);
    // A board of the same kind is kept with whatever load state it has; only a change of kind
    // replaces the object.
    if (kind != _boardKind) {
        _boardKind = kind;
        if (_board) {
            _board->unload();
            delete _board;
            _board = nullptr;
        }
    }
    if (!_board) {
        if (kind == BOARD_ROTARY)
            _board = new BoardRotary;
        else if (kind == BOARD_FLAT)
            _board = new BoardNormal;
        else
            return _error = ERR_NO_MEMORY;
    }
    _board->useFeelpoint(flags & BOARD_TOUCH_PROBE);
    _board->manualPlacement(flags & BOARD_MANUAL_PLACEMENT);
    _board->usesWAxis(flags & BOARD_USES_W_AXIS);
    _board->setSize(size);
    _boardSize = size;
    return _error;
}

bool BoardManagerBase::_chooseBit(const CmdBit* record, QualityEnum quality)
{
    // The constructor deletes the current bit before this one, so the old pointer needs no delete
    // here.
    _bit = new HB2::Bit(record, quality);
    return true;
}

bool BoardManagerBase::_chooseTouchBit()
{
    _bit = new HB2::Bit(HB2::Bit::BIT_FEELPOINT);
    return true;
}

// Enters a step of the load and tells whether to go on. False means that the abort flag is set,
// with ERR_ABORTED in _error. The flag is not cleared by the failure, so the next step fails as
// well until something like READY_IDLE or _unloadBoard() resets it.
bool BoardManagerBase::_ready(BoardReadyEnum state)
{
    _readyState = state;
    // Forgetting both readings lets _checkForLoad() and _checkForUnload() start again with their
    // prompt.
    if (state == READY_UNLOAD_FLIPPED || state == READY_LOADING) {
        _rollerReading = NO_READING;
        _lastRollerReading = NO_READING;
        _enableRoller();
    }
    if (state == READY_IDLE) {
        _flags &= ~FLAG_ABORT;
        return true;
    }
    if (state != READY_HOMING && state != READY_BIT_LOADING && state != READY_CARVING) {
        bool shown = false;
        Keypad keypad;
        while (_readyState == READY_BIT_LOADED && (_flags & FLAG_COVER_OPEN) && !(_flags & FLAG_ABORT)) {
            if (!shown && _ui)
                _ui->uiProgressSetText(nullptr, nullptr, " Please close the cover", nullptr, nullptr);
            shown = true;
            if (keypad.waitForKey(KEY_STOP, 0) == int(KEY_STOP))
                _flags |= FLAG_ABORT;
            else if (!(_flags & FLAG_ABORT))
                break; // no key comes under emulation: the cover stays as it is
        }
        if (shown && _ui)
            _ui->uiProgressSetText(nullptr, nullptr, "", nullptr, nullptr);
    }
    if (_flags & FLAG_ABORT) {
        _error = ERR_ABORTED;
        return false;
    }
    // Going on to READY_CARVING arms the cover and cut motor prompts, which stay quiet before that
    // state.
    if (_readyState == READY_BIT_LOADED)
        _readyState = READY_CARVING;
    return true;
}

int BoardManagerBase::_jog(const char* title, const char* line1, const char* line2, HB2::Point<float>& at)
{
    Jog jog(_board);
    HB2::Point<int> result;
    Error e = jog.run(Jog::JogMode(kJogMode), HB2::Point<float>(), _boardSize, title, line1, line2, &result);
    // A failed jog hands back the zero point, and its error is reported only through the return
    // value.
    at = e ? HB2::Point<float>() : jog.posIn();
    return int(e);
}

float BoardManagerBase::_touchDepth() const
{
    const float depth = _bit ? _bit->depth() : 0;
    // Leaves 0.25 inch between the bit's reach and the end of the Z travel: a travel of 5.0 and
    // the touch bit's depth of 1.25 would give 3.5.
    float z = std::max(Machine::BOARD_SURFACE_OFFSET_Z, Machine::axisLimitIn(AXIS_Z) - depth - 0.25f);
    return std::isnan(z) ? Machine::BOARD_SURFACE_OFFSET_Z : z;
}

float BoardManagerBase::_searchStart() const
{
    // Here the margin is 0.75 inch: a travel of 5.0 and a bit depth of 1.25 would start the search
    // at 3.0. An expanded range begins at 0, and the next line raises either start to
    // TOUCH_SEARCH_MIN_Z if it lies below that.
    float s = _bit && _bit->searchExpandedRange() ? 0.0f
                                                 : Machine::axisLimitIn(AXIS_Z) - (_bit ? _bit->depth() : 0) - 0.75f;
    s = std::max(Machine::TOUCH_SEARCH_MIN_Z, s);
    return std::isnan(s) ? Machine::TOUCH_SEARCH_MIN_Z : s;
}

// Repeats until the edge is measured or the user gives up; an answer of 2 from uiAbortRetry()
// means retry. W, X and Y come from where the bit was put, while Z is replaced by _touchDepth().
Error BoardManagerBase::_touchEdge(Axis axis, bool flipped)
{
    for (;;) {
        _board->findEdge(axis);
        HB2::Point<float> p;
        if (axis == AXIS_Y) {
            _jog(flipped ? "Locate Far Edge (Y)" : "Locate Near Edge (Y)",
                 flipped ? " Place plate on far edge." : " Place plate on near edge.", " Move bit inside hole.", p);
        } else {
            _board->disable(true);
            _ui->uiOK(" Find back edge (X)", " Place plate on back edge.\n Move bit inside hole.\n Press ENTER to proceed.");
            _board->disable(false);
            // Read only after the prompt, because the user positions the bit while it is shown.
            p = _board->position();
        }
        Error e = _board->measureEdge(axis, HB2::Point<float>(p.w, p.x, p.y, _touchDepth()));
        if (!e)
            return ERR_NONE;
        if (_ui->uiAbortRetry("Touch failed", " Reposition plate") != 2)
            return ERR_ABORTED;
    }
}

// Moves the axis by 1.0 and back to prove that it follows. Starting from 2.0, the first reading
// must be at least 2.99 and the second between 1.99 and 2.01. A retry runs the whole test again,
// and a board without a W axis passes at once.
void BoardManagerBase::_testWAxis()
{
    while (_board->usesWAxis()) {
        qDebug("about to test W axis");
        _board->enable();
        const float c = _board->position().w;
        _board->axisMoveBy(AXIS_W, 1.0f, true);
        const float n1 = _board->position().w;
        _board->axisMoveBy(AXIS_W, -1.0f, true);
        const float n2 = _board->position().w;
        if (n1 >= c + 0.99f && n2 >= c - 0.01f && n2 <= c + 0.01f) {
            qDebug("after test W axis");
            return;
        }
        qWarning("Error: cp.w = %f, np1.w = %f, np2.w = %f", c, n1, n2);
        if (_ui->uiAbortRetry("4th Axis Failed", "Is 4th Axis on?") != 2) {
            _error = ERR_ABORTED;
            qDebug("after test W axis");
            return;
        }
    }
}

bool BoardManagerBase::_loadBoard(const char*, FaceEnum face)
{
    if (!_board) {
        _error = ERR_NO_MEMORY;
        return false;
    }
    hookKey(KEY_STOP);
    _coverEnable();
    _cutmotorEnable();

    bool flipped = false;
    if (_board->isLoaded() && _board->isFlipped(face)) {
        _board->unload();
        // If this fails on an abort, the flag is still set and the READY_LOADING step below
        // returns.
        flipped = _ready(READY_UNLOAD_FLIPPED);
    }
    if (!_ready(READY_LOADING))
        return false;
    if (_board->usesWAxis())
        _board->enableWAxisEncoders();

    if (_board->manualPlacement()) {
        _error = _board->loadManual(face);
        if (_error) {
            _board->unload();
            return false;
        }
        HB2::Point<float> p;
        const bool w = _board->usesWAxis();
        _error = ErrEnum(_jog(w ? "Jog to 4th Start" : "Jog to Origin", w ? " L/R along, U/D turn." : " Manually move Y.",
                              w ? " Seam ends up on top." : " Use arrows to move X.", p));
        if (!_error) {
            const float d = w ? Machine::FOURTH_AXIS_START_OFFSET_X : 0.0f;
            // The jogged X enters with its sign turned: 3.0 without a W axis gives an origin of
            // -3.0 inches in counts. Z is 0, which _rapidAndPlunge() takes to mean that no surface
            // has been found yet.
            HB2::Point<int> origin(Machine::inToEncoder(AXIS_W, p.w), Machine::inToEncoder(AXIS_X, -(p.x + d)),
                                   Machine::inToEncoder(AXIS_Y, p.y), 0);
            if (auto* flat = dynamic_cast<BoardNormal*>(_board))
                flat->setOrigin(origin);
            if (!w)
                _board->moveToLoadPosition();
            _board->clearSurface();
        }
    } else {
        if (_ui)
            _ui->uiProgressSet(" Homing. . .", " Finding Back Edge. . .", -1);
        // In this state keypadEvent() answers the stop key with a prompt, so it is set before
        // load() runs.
        _readyState = READY_HOMING;
        if (_flags & FLAG_ABORT) {
            _error = ERR_ABORTED;
        } else {
            _error = _board->load(face);
            // An abort ends the loop without another prompt. For a size error the text gives the
            // requested size before each slash and the measured one after it.
            while (_error && _error.code() != ERR_ABORTED) {
                char text[96];
                int answer;
                if (_error.code() == ERR_BOARD_SIZE) {
                    const HB2::Point<float> m = _board->getSizePhys();
                    std::snprintf(text, sizeof text, " %s W:%6.3f/%6.3f L:%7.3f/%7.3f", _error.message(),
                                  _boardSize.y, m.y, _boardSize.x, m.x);
                    answer = _ui->uiAbortRetry("Load Failed", text);
                } else {
                    std::snprintf(text, sizeof text, " %s", _error.message());
                    answer = _ui->uiAbortRetry("Load Board", text);
                }
                if (answer != 2)
                    break;
                _error = _board->load(face);
            }
            if (_error) {
                // Kept across the teardown so that the caller gets the load's own error. The
                // teardown also deletes the board, which is why _board is tested again before the
                // W axis test.
                Error keep = _error;
                _unloadBoard();
                _error = keep;
            }
        }
        if (!_error) {
            bool touchLoaded = false;
            // A flipped board has its Y edge touched, now on the far side; a feelpoint board has Y
            // and then X touched. touchLoaded lets both edges share one loading of the touch bit.
            if (flipped || _board->useFeelpoint()) {
                _chooseTouchBit();
                if (_loadBit(true, false)) {
                    _board->clearSurface();
                    _error = _touchEdge(AXIS_Y, flipped);
                    if (_error)
                        return false;
                    _ui->uiOK(" Remove Touch plate", " Remove Touch Plate.\n Press ENTER to proceed.");
                    touchLoaded = true;
                }
            }
            if (_board->useFeelpoint()) {
                bool ready = touchLoaded;
                if (!ready) {
                    _chooseTouchBit();
                    ready = _loadBit(true, false);
                    if (ready)
                        _board->clearSurface();
                }
                if (ready) {
                    _error = _touchEdge(AXIS_X, false);
                    if (_error)
                        return false;
                    _ui->uiOK(" Remove Touch Plate", " Remove Touch Plate.\n Press ENTER to proceed.");
                    _board->clearSurface();
                    _board->moveToLoadPosition();
                }
            }
        }
    }
    if (_board)
        _testWAxis();
    return !_error;
}

// Takes the chosen bit through change, load and surface search, and starts over with the same bit
// when FLAG_RELOAD_BIT is set along the way. With `touch` on a board without a W axis it stops
// after the load, since the caller then measures edges. With `rotary` the surface search is given
// no bit.
bool BoardManagerBase::_loadBit(bool touch, bool rotary)
{
    for (;;) {
        _flags &= ~FLAG_RELOAD_BIT;
        if (!_bit)
            return !(_error = ERR_BIT_NOT_LOADED);
        _error = _bit->moveToLoadPosition(_board && _board->usesWAxis());
        if (!_error) {
            if (!_ready(READY_BIT_CHANGE)) {
                _error = ERR_ABORTED;
            } else if (_ui->uiOK("Load Bit", (bitText(_bit) + "\n  \n  Press ENTER to proceed.").c_str()) != 1) {
                _error = ERR_ABORTED;
            } else {
                // From here to the end of the surface search, the stop key makes _safeTest() offer
                // a reload of the bit instead of the pause menu.
                _readyState = READY_BIT_LOADING;
                if (_flags & FLAG_ABORT) {
                    _error = ERR_ABORTED;
                } else {
                    _ui->uiProgressSet(" Loading bit", bitText(_bit).c_str(), -1);
                    _error = _bit->load();
                }
            }
        }
        if (!_error) {
            if (!_board || !_board->isLoaded()) {
                _error = ERR_BOARD_NOT_LOADED;
            } else if (rotary) {
                _error = _board->findSurface(HB2::Point<float>(), nullptr);
                _ready(READY_BIT_LOADED);
            } else if (touch && !_board->usesWAxis()) {
                // the edge touch-offs of the board load follow
            } else if (_board->usesWAxis()) {
                const float s = _searchStart();
                const float travel = Machine::axisLimitIn(AXIS_Z);
                _error = _board->findSurfaceHere(s, false, _bit);
                if (_error) {
                    char text[96];
                    std::snprintf(text, sizeof text, "%s\n st %.2f rng %.2f", "find failed", s, travel - s);
                    qWarning("4th Axis find failed: %s, start %.3f below home, range %.3f", "find failed", s,
                             travel - s);
                    if (_ui->uiAbortRetry("No Surface", text) == 2)
                        _flags |= FLAG_RELOAD_BIT;
                    else
                        _error = ERR_ABORTED;
                } else {
                    _ui->uiOK(" Touch Plate", " Disconnect plate.\n Press Enter to proceed.");
                    const float measured = _board->getSizePhys().z;
                    if (auto* flat = dynamic_cast<BoardNormal*>(_board)) {
                        HB2::Point<int> o = flat->origin();
                        // Larger Z is deeper, so a measured value 0.1 under the constant puts the
                        // origin 0.1 inch lower.
                        o.z += Machine::inToEncoder(AXIS_Z, Machine::FOURTH_AXIS_TOUCH_RADIUS - measured);
                        flat->setOrigin(o);
                    }
                    _laserOriginNeedleToBeam();
                    float surface = 0;
                    if (auto* flat = dynamic_cast<BoardNormal*>(_board))
                        surface = Machine::encoderToIn(AXIS_Z, flat->origin().z - Home::_homePoint.z);
                    // A bit that could reach past the axis counts only as far as the axis. With
                    // 1.0 measured and a maxZ of 1.5 the usable depth is 1.0; a surface 2.0 below
                    // home then needs 3.0 of travel, and 2.9 would bring up the prompt.
                    const bool held = measured > 0 && measured < _bit->maxZ();
                    const float usable = held ? measured : _bit->maxZ();
                    qInfo("4th Axis: surface %.3f below home, bit \"%s\" depth %.3f%s (axis at %.3f), need %.3f of "
                          "%.3f travel",
                          surface, _bit->name(), usable, held ? " held at the axis" : "", measured, surface + usable,
                          travel);
                    if (surface + usable > travel) {
                        qWarning("Bit won't reach!");
                        char text[64];
                        std::snprintf(text, sizeof text, "Need %.2f have %.2f", surface + usable, travel);
                        if (_ui->uiAbortRetry("Bit Too Short", text) == 2)
                            _flags |= FLAG_RELOAD_BIT;
                        else
                            _error = ERR_ABORTED;
                    } else {
                        _ready(READY_BIT_LOADED);
                    }
                }
            } else {
                HB2::Point<float> p;
                // The first choice leaves p at zero, the second fills it from the jog, and an
                // answer that is neither aborts the load.
                const int choice = _ui->uiSelect("Place Touch Plate", "", 2, " Home Location", " Jog to Location");
                if (choice == 2)
                    _jog("Jog to Touch", " Manually move Y.", " Use arrows to move X.", p);
                else if (choice != 1)
                    _error = ERR_ABORTED;
                if (!_error) {
                    _error = _board->findSurface(
                        HB2::Point<float>(p.w, p.x, p.y, std::max(Machine::TOUCH_SEARCH_MIN_Z, _searchStart())), _bit);
                    if (!_error) {
                        _ui->uiOK(" Touch Plate", " Remove touch plate.\n Press Enter to proceed.");
                        _laserOriginNeedleToBeam();
                        _ready(READY_BIT_LOADED);
                    }
                }
            }
        }
        // A reload is asked for by a prompt above or through the stop key, whose completion raises
        // Error::abort(true). Both that state and the stored error have to be cleared, or the test
        // below would return instead of going round again.
        if (_flags & FLAG_RELOAD_BIT) {
            Error::abort(false);
            _error = ERR_NONE;
        }
        _ui->uiProgressSet("", "", -1);
        if (_error)
            return false;
        if (!(_flags & FLAG_RELOAD_BIT))
            return true;
    }
}

// The surface is found with the needle but cut with the beam, so the origin moves by the fixed
// distance between the two. This applies to boards placed by hand with a bit that carries the
// laser offset flag; others are left alone.
void BoardManagerBase::_laserOriginNeedleToBeam()
{
    if (!_bit || !_bit->laserSurfaceOffset() || !_board || !_board->manualPlacement())
        return;
    if (auto* flat = dynamic_cast<BoardNormal*>(_board)) {
        HB2::Point<int> o = flat->origin();
        o.x -= Machine::inToEncoder(AXIS_X, Machine::LASER_PROBE_FORWARD);
        o.y -= Machine::inToEncoder(AXIS_Y, Machine::LASER_PROBE_TOWARD_HOME);
        flat->setOrigin(o);
    }
    qInfo("Laser: origin moved needle->beam by X %.3f Y %.3f", -Machine::LASER_PROBE_FORWARD,
          -Machine::LASER_PROBE_TOWARD_HOME);
}

// Also works with no bit or board present, as it may be when the destructor calls it. Clearing the
// abort flag lets the next load pass _ready(). The bit is let go but not deleted, while the board
// is deleted.
void BoardManagerBase::_unloadBoard()
{
    _readyState = READY_IDLE;
    _flags &= ~FLAG_ABORT;
    if (_bit)
        _bit->unload();
    _bit = nullptr;
    if (_board) {
        _board->disableWAxisEncoders();
        delete _board;
        _board = nullptr;
    }
    _cutmotorDisable();
    _coverDisable();
    unHookKey(KEY_STOP);
}

void BoardManagerBase::_helpForLoad()
{
    if (_ui)
        _ui->uiOK("Loading", "This is help loading a board");
}

void BoardManagerBase::_helpForUnload()
{
    if (_ui)
        _ui->uiOK("Unloading", "This is help unloading a board");
}

bool BoardManagerBase::_checkForBitLoad()
{
    return _ui && _ui->uiOK("Load Bit", (bitText(_bit) + "\n  \n  Press ENTER to proceed.").c_str()) == 1;
}

// Meant to be called repeatedly, with the caller keeping the countdown. It succeeds once the
// pressure is within 2 of the target and has stopped changing. With `reload` 3, a new reading in
// range sets the countdown and the fourth unchanged call after it returns true. An accepted ENTER
// ends the wait at any pressure, provided a reading has arrived.
bool BoardManagerBase::_checkForLoad(short& countdown, short reload, bool enterAccepted, bool enterPressed)
{
    if (_lastRollerReading == NO_READING && _pressureTarget == NO_READING) {
        if (_boardKind == BOARD_ROTARY) {
            _ui->uiLoadStart("Set Pressure to 100", "");
            _pressureTarget = 100;
        } else {
            _ui->uiLoadStart("Set Pressure to 85", enterAccepted ? "or ENTER to accept" : "");
            // With the tolerance of 2 this accepts readings from 82 to 86.
            _pressureTarget = 84;
        }
    }
    if (_rollerReading == NO_READING)
        return false;
    const int diff = _rollerReading - _pressureTarget;
    _ui->uiLoadWeight(_rollerReading, diff <= -3 ? -1 : (diff >= 3 ? 1 : 0));
    const bool enter = enterAccepted && enterPressed;
    if (std::abs(diff) > 2 || _rollerReading != _lastRollerReading) {
        _lastRollerReading = _rollerReading;
        countdown = reload;
        if (!enter)
            return false;
    } else if (--countdown >= 0 && !enter) {
        return false;
    }
    _ui->uiLoadStop();
    _disableRoller();
    // The prompt at the top comes back only when this and the last reading are both NO_READING;
    // _ready() resets the reading.
    _pressureTarget = NO_READING;
    return true;
}

// Counts down like the load check, but waits for a steady reading of at most 10 and has no ENTER
// to cut it short. It leaves the roller enabled on success.
bool BoardManagerBase::_checkForUnload(short& countdown, short reload)
{
    if (_lastRollerReading == NO_READING && _pressureTarget == NO_READING) {
        _ui->uiProgressSetText(" ", nullptr, nullptr, nullptr, nullptr);
        _ui->uiLoadStart("Flip Board", "");
        _pressureTarget = 0;
    }
    if (_rollerReading == NO_READING)
        return false;
    _ui->uiLoadWeight(_rollerReading, _rollerReading > 10 ? 1 : 0);
    if (_rollerReading > 10 || _rollerReading != _lastRollerReading) {
        _lastRollerReading = _rollerReading;
        countdown = reload;
        return false;
    }
    if (--countdown >= 0)
        return false;
    _ui->uiLoadStop();
    _pressureTarget = NO_READING;
    return true;
}

// Returns 0 to resume, 1 when the user resumes with the cover still open, and 2 to stop. Replacing
// the bit and aborting both return 2, and FLAG_REPLACE_BIT tells them apart. Without a UI the
// result is an abort.
int BoardManagerBase::_pausePrompt(const char* text)
{
    const int answer = _ui ? _ui->uiSelect("Paused", text, 3, " Resume", " Replace Bit", " Abort") : 3;
    if (answer == 1)
        return (_flags & FLAG_COVER_OPEN) ? 1 : 0;
    if (answer == 2)
        _flags |= FLAG_REPLACE_BIT;
    return 2;
}

int BoardManagerBase::_safeTest(SafeSystem_enum system)
{
    int result;
    // Both answers return 2 to end the search. The reload flag later decides in
    // _safePromptComplete() whether the bit is loaded again or the project aborted.
    if (system == SAFE_STOP_KEY && _readyState == READY_BIT_LOADING) {
        if (_ui && _ui->uiSelect("Finding Surface", "Reload bit?", 2, " Yes", " Abort Project") == 1)
            _flags |= FLAG_RELOAD_BIT;
        result = 2;
    } else if (system == SAFE_STOP_KEY) {
        result = _pausePrompt("Stop Pressed");
    } else if (system == SAFE_COVER) {
        result = _pausePrompt("Close cover to resume");
    } else if (system == SAFE_CUTMOTOR) {
        // Motor state 0 and those from 6 up count as a condition that persists. This return leaves
        // _lastSafeResult and _promptShown as they were.
        return (_cutmotorState == 0 || _cutmotorState >= 6) ? 1 : 0;
    } else {
        return 2;
    }
    _lastSafeResult = result;
    if (result != 1)
        _promptShown = 0;
    return result;
}

void BoardManagerBase::_safePromptComplete(SafeSystem_enum system, SafeResult_enum result)
{
    if (result == SAFE_STOP)
        _flags |= FLAG_ABORT;
    // Clearing the flag of the system that prompted lets its next event prompt again.
    if (system == SAFE_COVER)
        _flags &= ~FLAG_COVER_PROMPT;
    else if (system == SAFE_CUTMOTOR)
        _flags &= ~FLAG_CUT_PROMPT;
    else if (system == SAFE_STOP_KEY)
        _flags &= ~FLAG_STOP_PROMPT;
    if (_flags & FLAG_ABORT) {
        // For a reload the project goes on, so the abort flag is dropped, and Error::abort(true)
        // stands until _loadBit() takes it back before its next try. Any other stop is passed to
        // the UI as an abort.
        if (_flags & FLAG_RELOAD_BIT) {
            _flags &= ~FLAG_ABORT;
            Error::abort(true);
            if (Cutmotor* motor = Cutmotor::instance()) {
                motor->disable();
                motor->enable();
            }
        } else if (_ui) {
            _ui->abort();
        }
    }
}

void BoardManagerBase::_keypadEvent(KeyMaskEnum key, int state) { keypadEvent(key, state); }

// Returns false while an abort is pending or when the stop key is dealt with here, and true
// otherwise. The stop key counts only with state 0, and only while homing, loading a bit or
// carving.
bool BoardManagerBase::keypadEvent(KeyMaskEnum key, int state)
{
    if (_flags & FLAG_ABORT)
        return false;
    if (key != KEY_STOP || state != 0)
        return true;
    const bool stopState =
        _readyState == READY_HOMING || _readyState == READY_BIT_LOADING || _readyState == READY_CARVING;
    // Another stop key event while the flag is set is swallowed, so that prompts do not pile up.
    if (!stopState || (_flags & FLAG_STOP_PROMPT))
        return !stopState;
    _flags |= FLAG_STOP_PROMPT;
    if (_readyState == READY_BIT_LOADING)
        _safe(SAFE_STOP_KEY);
    else if (!_promptShown)
        _safePrompt(SAFE_STOP_KEY, nullptr);
    return false;
}

void BoardManagerBase::cutmotorAlert(CutmotorStateEnum state)
{
    _cutmotorState = int(state);
    const char* text = nullptr;
    if (_cutmotorState == 0)
        text = "Cut Comms";
    else if (_cutmotorState == 6)
        text = "Cut Stalled";
    else if (_cutmotorState == 7)
        text = "Cut Overcurrent";
    // A motor that keeps reporting a stall raises no second prompt until _safePromptComplete()
    // clears the flag.
    if (text && _readyState >= READY_CARVING && !(_flags & FLAG_CUT_PROMPT)) {
        _flags |= FLAG_CUT_PROMPT;
        _safePrompt(SAFE_CUTMOTOR, text);
    }
}

void BoardManagerBase::coverAlert(CoverStateEnum state)
{
    // The cover reports open (1) and closed (0).
    const bool open = state == COVER_OPEN;
    // Recorded in every state, because _ready() and _pausePrompt() read the flag even where no
    // prompt is raised here.
    if (open)
        _flags |= FLAG_COVER_OPEN;
    else
        _flags &= ~FLAG_COVER_OPEN;
    if ((_flags & FLAG_ABORT) || _readyState < READY_CARVING)
        return;
    if (open) {
        _flags |= FLAG_COVER_PROMPT;
        // A prompt that is already up only gets new text. Closing the cover empties that text but
        // does not resume; that takes an answer to the prompt.
        if (_promptShown && _ui)
            _ui->uiPromptSetText("Please Close Cover");
        else
            _safePrompt(SAFE_COVER, nullptr);
    } else if (_promptShown && _ui) {
        _ui->uiPromptSetText("");
    }
}

// Holds the reading within 0 to 255, so -5 is stored as 0 and 300 as 255.
void BoardManagerBase::rollerAlert(short reading) { _rollerReading = reading < 0 ? 0 : std::min<short>(reading, 255); }

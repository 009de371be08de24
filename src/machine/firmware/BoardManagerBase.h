// The keeper of the workpiece and the tool during a program run: makes the
// board object a piece needs, loads it (homing, edge finding, manual
// placement, touch-offs), chooses and loads bits (with the surface touch-off
// that sets the Z origin), unloads, and answers the machine's safety events
// (cover, stop key, cut motor, rollers) with pauses and prompts. The
// project manager derives from it.
#pragma once

#include "bits/QualityEnum.h"
#include "machine/firmware/Bit.h"
#include "machine/firmware/Board.h"
#include "machine/firmware/CoverHandler.h"
#include "machine/firmware/Cutmotor.h"
#include "machine/firmware/Roller.h"
#include "machine/firmware/SafeHandler.h"
#include "machine/firmware/UIKeypadCallback.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

class AbstractUI;
class CmdBit;
class Machine;

class BoardManagerBase : public UIKeypadCallback,
                         public CutmotorHandler,
                         public CoverHandler,
                         public SafeHandler,
                         public RollerHandler {
public:
    enum BoardReadyEnum : int {
        READY_IDLE = 0,
        READY_UNLOAD_FLIPPED = 1,
        READY_LOADING = 2,
        READY_HOMING = 4,
        READY_BIT_CHANGE = 8,
        READY_BIT_LOADING = 16,
        READY_BIT_LOADED = 32,
        READY_CARVING = 128,
    };
    enum FlagsEnum : uint8_t {
        FLAG_CUT_PROMPT = 0x01,
        FLAG_STOP_PROMPT = 0x02,
        FLAG_COVER_PROMPT = 0x04,
        FLAG_RELOAD_BIT = 0x08,
        FLAG_COVER_OPEN = 0x10,
        FLAG_COVER_TEXT = 0x20,
        FLAG_ABORT = 0x40,
        FLAG_REPLACE_BIT = 0x80,
    };
    static constexpr short NO_READING = -32768;

    explicit BoardManagerBase(AbstractUI* ui);
    // Unloads the board, deletes the current bit.
    ~BoardManagerBase() override;
    BoardManagerBase(const BoardManagerBase&) = delete;
    BoardManagerBase& operator=(const BoardManagerBase&) = delete;

    Error init();
    void setBitParms(BitIntentEnum intent, BitCarveTypeEnum type);
    // Makes (or keeps) the board object of the piece's kind: 28 for a kind
    // other than flat or rotary.
    Error setBoardParms(BoardFlagsEnum flags, HB2::Point<float> size);

    bool _chooseBit(const CmdBit* record, QualityEnum quality);
    bool _chooseTouchBit();
    bool _loadBoard(const char* name, FaceEnum face);
    bool _loadBit(bool touch, bool rotary);
    void _unloadBoard();
    bool _ready(BoardReadyEnum state);
    void _laserOriginNeedleToBeam();
    void _helpForLoad();
    void _helpForUnload();
    bool _checkForBitLoad();
    bool _checkForLoad(short& countdown, short reload, bool enterAccepted, bool enterPressed);
    bool _checkForUnload(short& countdown, short reload);

    void _keypadEvent(KeyMaskEnum key, int state) override;
    bool keypadEvent(KeyMaskEnum key, int state);
    void cutmotorAlert(CutmotorStateEnum state) override;
    void coverAlert(CoverStateEnum state) override;
    void rollerAlert(short reading) override;
    int _safeTest(SafeSystem_enum system) override;
    void _safePromptComplete(SafeSystem_enum system, SafeResult_enum result) override;

    HB2::Board* board() const { return _board; }
    HB2::Bit* bit() const { return _bit; }
    const Error& error() const { return _error; }
    uint8_t flags() const { return _flags; }
    BoardReadyEnum readyState() const { return _readyState; }
    short boardKind() const { return _boardKind; }
    short rollerReading() const { return _rollerReading; }
    bool replaceBitRequested() const { return _flags & FLAG_REPLACE_BIT; }
    void clearReplaceBit() { _flags &= ~FLAG_REPLACE_BIT; }
    void clearAbortRequest() { _flags &= ~FLAG_ABORT; }

protected:
    int _pausePrompt(const char* text);
    float _touchDepth() const;
    float _searchStart() const;
    Error _touchEdge(Axis axis, bool flipped);
    void _testWAxis();
    int _jog(const char* title, const char* line1, const char* line2, HB2::Point<float>& at);

    AbstractUI* _ui;
    Machine* _machine;
    HB2::Board* _board = nullptr;
    HB2::Bit* _bit = nullptr;
    Error _error;
    uint8_t _promptShown = 0;
    int _lastSafeResult = 0;
    short _bitIntent = 0;
    short _carveType = 0;
    short _boardKind = 7;
    HB2::Point<float> _boardSize;
    uint8_t _flags = 0;
    short _rollerReading = NO_READING;
    short _lastRollerReading = NO_READING;
    short _pressureTarget = NO_READING;
    BoardReadyEnum _readyState = READY_IDLE;
    int _cutmotorState = 1;
};

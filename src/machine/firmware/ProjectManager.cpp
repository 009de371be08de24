/*
 * Plays a project file record by record on the machine and keeps the counters and texts its
 * display shows. open() loads the project record, then run() verifies the checksum and version and
 * passes each further record through _execCmd() to the handler for its kind. The handlers share
 * the board, the bit, the run flags and _resumeOffset, a file offset they compare with their
 * record's extent to decide what to skip. A bit replacement sets a new resume offset and reads the
 * file again from the start. The describing methods at the end use a separate reader and leave a
 * run alone.
 */
#include "machine/firmware/ProjectManager.h"

#include "machine/firmware/AbstractUI.h"
#include "machine/firmware/BoardNormal.h"
#include "machine/firmware/Cutmotor.h"
#include "machine/firmware/GCode.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/ProjectTracker.h"
#include "machine/firmware/SafeTask.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdEnd.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/Fio.h"
#include "machine/stream/FioFile.h"
#include "machine/stream/OpGCode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const char* const ProjectManager::_qualityName[4] = {"Draft", "Good", "Best", "Optimal"};
const char* const ProjectManager::_boardName[4] = {"Board", "CO2 Car", "Rotary", "Fitjig"};
const char* const ProjectManager::_faceName[5] = {"Any", "Front", "Back", "Left", "Right"};

namespace {

const char* const kSizeFormat = " L:%6.2f W: %5.2f D: %4.2f";

// The operation kinds whose seconds count on the machine's display.
bool countsTime(const Cmd* record)
{
    if (!record || record->type() != StreamFormat::KIND_OP)
        return false;
    const Op* op = static_cast<const CmdOp*>(record)->op();
    if (!op)
        return false;
    switch (op->type()) {
    case OP_GCODE:
    case OP_RASTER:
    case OP_VECTOR:
    case OP_DRILL:
    case OP_EDGEROUT:
    case OP_KEYHOLE:
        return true;
    default:
        return false;
    }
}

// An upi of 0 would divide by zero, so the value is then taken as inches unchanged. Otherwise 2500
// at 1000 per inch gives 2.5.
float inches(uint32_t value, uint16_t upi) { return upi ? float(value) / float(upi) : float(value); }

// Whether every length of a piece record fits the largest board the machine
// takes: its size, carve margins and jig offsets. A longer one would make
// counts no int holds, or motion no real program asks for.
bool pieceFitsMachine(const CmdPiece::DataType& piece)
{
    const uint16_t upi = piece.upi();
    for (uint32_t v :
         {piece.length(), piece.width(), piece.depth(), piece.xMin(), piece.xMax(), piece.zMax(),
          piece.jigWidthOfs1(), piece.jigWidthOfs2(), piece.jigLengthOfs(), piece.jigCornerOfs()})
        if (!Machine::withinReach(inches(v, upi)))
            return false;
    return true;
}

void formatRemaining(char* out, const char* label, unsigned elapsed, unsigned target)
{
    // Clamped at zero because the subtraction is unsigned and would wrap once the elapsed time
    // passes the target.
    const unsigned r = target > elapsed ? target - elapsed : 0;
    if (r == 0)
        std::snprintf(out, ProjectManager::LINE_SIZE, "%s --h:--m", label);
    else
        std::snprintf(out, ProjectManager::LINE_SIZE, "%s %02uh:%02um", label, r / 3600,
                      (r + 59) / 60 - 60 * (r / 3600));
}

} // namespace

// Captures the Z tuning in force now as the one _defaultZ() restores later, so the normal tuning
// must already be set when this object is made.
ProjectManager::ProjectManager(AbstractUI* ui) : BoardManagerBase(ui)
{
    init();
    if (Motion* motion = Motion::instance())
        _defaultZTune = motion->zTuning();
}

ProjectManager::~ProjectManager()
{
    // The abort state belongs to Error rather than to this object, so it is cleared here instead
    // of outliving the run. The tracker is told of an unsuccessful stop before it is destroyed.
    Error::abort(false);
    if (_tracker)
        _tracker->stop(false);
    _tracker.reset();
    _reader.close();
}

void ProjectManager::setQuality(QualityEnum quality)
{
    // Values beyond QUALITY_OPTIMAL are ignored. A quality set here before open() wins over the
    // project's own, because _execProject() fills _quality in only while it is out of range.
    if (quality <= QUALITY_OPTIMAL)
        _quality = quality;
}

// Takes ownership; a tracker held before is destroyed without a stop() call.
void ProjectManager::setTracker(std::unique_ptr<ProjectTracker> tracker) { _tracker = std::move(tracker); }

Error ProjectManager::open(HB2::Fio* file)
{
    // The pointer is kept, since _checkStream() reads the same file again when run() starts, so
    // the file must stay valid until the run is over.
    _file = file;
    Error e = _reader.init(file, 0, false);
    if (e)
        return e;
    return _initProject();
}

Error ProjectManager::run(HB2::Fio* file)
{
    Error e = open(file);
    if (e)
        return e;
    return run(0, true);
}

Error ProjectManager::_initProject()
{
    Error e = _reader.reload();
    if (e)
        return e;
    Cmd* record = nullptr;
    e = _reader.getNextCmd(record);
    if (e)
        return e;
    // The first record has to be the project record: its version and quality are needed before
    // anything else can be run.
    if (!record || record->type() != StreamFormat::KIND_PROJECT)
        return ERR_INVALID_PROJECT;
    _current = record;
    return _execCmd(record);
}

// Compares a CRC-32 of everything but the last four bytes with the value stored in those four. A
// null file, a file under four bytes, a failed read and a mismatch all give ERR_INVALID_PROJECT.
Error ProjectManager::_checkStream()
{
    Error result(ERR_INVALID_PROJECT);
    if (!_file)
        return result;
    const int length = _file->length();
    if (length < 4)
        return result;
    _file->seek(0, HB2::Fio::FROM_START);
    HB2::Crc32 crc;
    unsigned char buffer[512];
    int left = length - 4;
    // Rounded up to count a last partial block: 1000 bytes make (1000 + 511) / 512 = 2 pieces.
    const unsigned pieces = unsigned((length + 511) / 512);
    unsigned read = 0;
    unsigned last = OSCore::getTimestamp();
    while (left > 0) {
        const int n = _file->read(reinterpret_cast<char*>(buffer), std::min(left, 512));
        if (n <= 0)
            return result;
        crc.update(buffer, size_t(n));
        left -= n;
        ++read;
        if (OSCore::getTimestamp() - last > 1000 && _ui) {
            last = OSCore::getTimestamp();
            char text[32];
            std::snprintf(text, sizeof text, "  Progress:  %u%%", read * 100 / pieces);
            _ui->uiProgressSetText(nullptr, text, nullptr, nullptr, nullptr);
        }
    }
    unsigned char trailer[4];
    if (_file->read(reinterpret_cast<char*>(trailer), 4) == 4) {
        // The stored value is big-endian: bytes 12 34 56 78 in hex read as 0x12345678. Each byte
        // is widened before the shift so that the top one cannot overflow a signed int.
        const uint32_t stored = uint32_t(trailer[0]) << 24 | uint32_t(trailer[1]) << 16 | uint32_t(trailer[2]) << 8
                                | uint32_t(trailer[3]);
        if (stored == crc.getCrc32())
            result = ERR_NONE;
    }
    _file->seek(4, HB2::Fio::FROM_START);
    return result;
}

// Needs a successful open() first, which supplies the file to check and the project version tested
// below. An offset of 0 means a run from the beginning, as every handler treats 0 as no resume.
// loadBitOnResume makes the bit in use at the resume point load even if its record says to skip
// loading.
Error ProjectManager::run(unsigned resumeOffset, bool loadBitOnResume)
{
    if (_ui) {
        _ui->uiProgressStartNobar("Project", this, 1000);
        _ui->uiProgressSetText(" Checking Project", " Please wait...", "", nullptr, nullptr);
    }
    Error error = _checkStream();
    if (error)
        return error;
    if (_project.major() != 2 || _project.minor() != 0)
        return ERR_UNSUPPORTED_VERSION;

    _progressOffset = 0;
    _resumeOffset = resumeOffset;
    // Both flags are cleared first, so that a forced bit load or a board left in place by an
    // earlier run does not leak into this one.
    _runFlags = uint8_t((_runFlags & ~(RUN_FORCE_BIT_LOAD | RUN_BOARD_LOADED))
                        | (loadBitOnResume ? RUN_FORCE_BIT_LOAD : 0));
    if (Motion* motion = Motion::instance())
        motion->resetLoadStats();
    SafeTask::_overloadCount = 0;
    SafeTask::_stopCount = 0;
    _runFlags |= RUN_RUNNING;
    Error::abort(false);
    _error = ERR_NONE;
    if (!_reader.isOpen())
        error = ERR_FATAL;
    _progress = 0;
    std::fill(std::begin(_seconds), std::end(_seconds), 0u);
    _targets[0] = 0;
    _lastFaceTime = 0;
    if (_tracker && _reader.fileName())
        _tracker->init(_reader.fileName());
    clearReplaceBit();

    // The reader is past the project record since open().
    for (bool again = true; again && !error;) {
        again = false;
        _rerunOffset = 0;
        while (!error) {
            Cmd* record = nullptr;
            error = _reader.getNextCmd(record);
            if (error)
                break;
            if (!record) {
                error = ERR_FATAL;
                break;
            }
            _current = record;
            error = _execCmd(record);
            // Runs on this thread after each record, whether it succeeded or not, so that a
            // request from abort() switches the board off here.
            _takeAbort();
            if (record->type() == StreamFormat::KIND_END)
                break;
        }
        // The error that ended the pass is replaced by the result of the reload, so an
        // interruption made for a new bit does not end the run. The flags force the new bit to
        // load and tell the piece and face handlers that the board is still in the machine.
        if (replaceBitRequested() && _rerunOffset) {
            _resumeOffset = _rerunOffset;
            _runFlags |= RUN_FORCE_BIT_LOAD | RUN_BOARD_LOADED;
            Error::abort(false);
            error = _reader.reload();
            if (!error) {
                Cmd* project = nullptr;
                error = _reader.getNextCmd(project); // past the project record again
            }
            // The request is cleared only here, after it has been used, which lets the next pass
            // ask for another replacement. If the reload failed, no further pass starts and the
            // error is returned.
            again = !error && replaceBitRequested();
            if (again)
                clearReplaceBit();
        } else {
            clearReplaceBit();
        }
    }

    if (_ui)
        _ui->uiProgressStop();
    _runFlags &= ~RUN_RUNNING;
    if (_tracker)
        _tracker->stop(!error);
    if (!error) {
        // _seconds[3] covers the whole run: the seconds counted while carving plus the planned
        // times of skipped pieces and faces.
        const unsigned t = _seconds[3];
        char text[40];
        std::snprintf(text, sizeof text, "Carve Time:\n%02u:%02u:%02u", t / 3600 % 60, t % 3600 / 60, t % 60);
        if (Motion* motion = Motion::instance())
            motion->finalizeLoadStats();
        if (_ui)
            _ui->uiOK("Project Complete", text);
    }
    return error;
}

void ProjectManager::abort()
{
    // Another thread may call this: the run's own thread switches motion
    // off when it sees the request.
    _abortRequested = true;
    Error::abort(true);
}

void ProjectManager::_takeAbort()
{
    // The exchange consumes the request in one step, so one abort() disables the board at most
    // once. Without a board the request is dropped.
    if (_abortRequested.exchange(false) && _board)
        _board->disable(false);
}

Error ProjectManager::_execCmd(Cmd* record)
{
    Error e;
    // Operations are announced through onOperation() before and after they run, all other records
    // once through onCommand(). A null record takes the default case and ends as ERR_FATAL.
    if (record && record->type() == StreamFormat::KIND_OP) {
        e = _execOp(record);
    } else {
        onCommand(record);
        switch (record ? record->type() : -1) {
        case StreamFormat::KIND_PROJECT:
            e = _execProject(record);
            break;
        case StreamFormat::KIND_PIECE:
            e = _execPiece(record);
            break;
        case StreamFormat::KIND_FACE:
            e = _execFace(record);
            break;
        case StreamFormat::KIND_BIT:
            e = _execBit(record);
            break;
        case StreamFormat::KIND_END:
            e = _execEnd(record);
            break;
        default:
            e = ERR_FATAL;
        }
    }
    _error = e;
    return e;
}

Error ProjectManager::_execOp(Cmd* record)
{
    auto* op = static_cast<CmdOp*>(record);
    onOperation(op, true);
    _seconds[0] = 0;
    _targets[0] = op->data().carveTime();
    Error e = _execOpGCode(op);
    // Also reached when the operation failed, so each opening call has its closing one.
    onOperation(op, false);
    return e;
}

// Undoes the special Z settings _execBit() makes for a bit with a programmed speed of 0. Does
// nothing while there is no Motion instance.
void ProjectManager::_defaultZ()
{
    if (Motion* motion = Motion::instance()) {
        motion->tuneZ(_defaultZTune);
        motion->setLimitPercent(AXIS_Z, 100);
        motion->setThrottleIgnoreZ(false);
    }
}

Error ProjectManager::_execProject(Cmd* record)
{
    if (!record)
        return ERR_FATAL;
    _project = static_cast<CmdProject*>(record)->data();
    if (_quality > QUALITY_OPTIMAL)
        _quality = _project.quality();
    _defaultZ();
    return ERR_NONE;
}

Error ProjectManager::_execPiece(Cmd* record)
{
    if (!record)
        return ERR_FATAL;
    const CmdPiece::DataType& piece = static_cast<CmdPiece*>(record)->data();
    const int64_t o = _reader.fileOffset();
    const int64_t n = piece.next();
    _keepBoard = false;
    if (_resumeOffset) {
        // A piece that ends before the resume point only adds its planned time. With o = 1000 and
        // n = 500, a resume offset of 1501 skips it and 1500 does not.
        if (o + n < int64_t(_resumeOffset)) {
            _seconds[3] += piece.carveTime();
            return ERR_NONE;
        }
        // When resuming inside this piece without a forced bit load, the board is taken to be in
        // place still, and _execFace() then neither loads nor enables it.
        if (o <= int64_t(_resumeOffset) && int64_t(_resumeOffset) <= o + n && !(_runFlags & RUN_FORCE_BIT_LOAD))
            _keepBoard = true;
    }
    // Checked before the piece is stored or the board touched, so a refused piece changes neither.
    if (!pieceFitsMachine(piece))
        return ERR_BOARD_SIZE;
    _piece = piece;
    if (_ui)
        _ui->uiProgressSetTitle(_project.name());
    const uint16_t upi = piece.upi();
    const HB2::Point<float> size(0, inches(piece.length(), upi), inches(piece.width(), upi),
                                 inches(piece.depth(), upi));
    if (!_keepBoard) {
        // On a pass after a bit replacement the existing board object is used again, because
        // setting it up anew would lose its loaded state.
        if (!(_runFlags & RUN_BOARD_LOADED))
            setBoardParms(piece.flags(), size);
        if (!_board)
            return ERR_NO_MEMORY;
        _board->setName(piece.name());
        if (auto* flat = dynamic_cast<BoardNormal*>(_board))
            flat->enableZStall(true);
    }
    if (Machine* machine = Machine::instance())
        machine->setMode((piece.flags() & BOARD_KIND_MASK) == BOARD_ROTARY ? Machine::MODE_ROTARY
                                                                           : Machine::MODE_NORMAL);
    _targets[3] = piece.carveTime() + 60;
    return ERR_NONE;
}

Error ProjectManager::_execFace(Cmd* record)
{
    if (!record)
        return ERR_INVALID_PARAMETERS;
    const CmdFace::DataType& face = static_cast<CmdFace*>(record)->data();
    const int64_t o = _reader.fileOffset();
    if (_resumeOffset && o + int64_t(face.next()) < int64_t(_resumeOffset)) {
        // A skipped face adds the time held from the face before.
        _seconds[3] += _lastFaceTime;
        return ERR_NONE;
    }
    _faceHeader = face;
    _lastFaceTime = face.carveTime();
    _targets[2] = face.carveTime();
    // The bit comes out before the board is loaded or turned, and also when the board is kept.
    if (_bit)
        _bit->unload();
    if (!_board || _keepBoard)
        return ERR_NONE;
    // The flag holds for one face only: it is cleared here, so the next face in the same pass goes
    // through _loadBoard() again.
    if (_runFlags & RUN_BOARD_LOADED) {
        _runFlags &= ~RUN_BOARD_LOADED;
        if (!_board->isLoaded())
            return ERR_NONE;
    } else if (!_loadBoard(_piece.name(), face.face())) {
        // A reason already recorded in _error is reported in preference to the general code.
        return _error ? _error : Error(ERR_BOARD_NOT_LOADED);
    }
    _board->enable();
    if (auto* flat = dynamic_cast<BoardNormal*>(_board)) {
        // Jig offsets take precedence over the keep-under-rollers limits. A board with neither
        // gets its margins set to zero, which removes those of an earlier piece.
        if (_piece.isJigged()) {
            float w1, w2;
            _piece.jigWidthOfsF(w1, w2);
            flat->setJigMargins(w1, w2, _piece.jigLengthOfsF(), _piece.jigCornerOfsF());
        } else if (_piece.flags() & BOARD_KEEP_UNDER_ROLLERS) {
            const uint16_t upi = _piece.upi();
            flat->setCarveMargins(inches(_piece.xMin(), upi), inches(_piece.xMax(), upi));
            flat->setMaxZ(inches(_piece.zMax(), upi));
        } else {
            flat->setCarveMargins(0, 0);
        }
    }
    return ERR_NONE;
}

Error ProjectManager::_execBit(Cmd* record)
{
    if (!record)
        return ERR_FATAL;
    auto* bitRecord = static_cast<CmdBit*>(record);
    const CmdBit::DataType& d = bitRecord->data();
    _seconds[1] = 0;
    _targets[1] = d.secondsToNextChange();
    const int64_t o = _reader.fileOffset();
    const int64_t n = d.next();
    const int64_t r = _resumeOffset;
    // The bit's stretch of the file ends at or before the resume point, so the bit is neither
    // chosen nor loaded. Operations skipped by the same rule therefore have to cope with having no
    // bit.
    if (r && o + n <= r)
        return ERR_NONE;
    // True when the resume point lies between the start of this bit's record and the end of its
    // stretch. Only that bit overrides skipBitLoad(); later ones follow their records again.
    const bool forced = r && o - StreamFormat::BIT_SIZE <= r && r < o + n && (_runFlags & RUN_FORCE_BIT_LOAD);
    // Stall detection and Z tuning return to normal before the new bit is chosen, since the bit
    // before may have changed both. This has to come ahead of the return for a skipped load.
    if (auto* flat = dynamic_cast<BoardNormal*>(_board))
        flat->enableZStall(true);
    _defaultZ();
    _chooseBit(bitRecord, QualityEnum(_quality & 3));
    if (d.skipBitLoad() && !forced)
        return ERR_NONE;
    const bool rotary = _board && _board->boardType() == HB2::Board::BOARD_ROTARY;
    // Repeats until the bit loads or the user gives up. Without a user interface the first failure
    // is final. Before a retry the abort request and the old error are cleared, so that they do
    // not carry over into the next attempt.
    while (!_loadBit(rotary, rotary)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.47s\nTry again?", _error.message());
        if (!_ui || _ui->uiAbortRetry("Load bit Failed", text) == 0)
            return ERR_BIT_NOT_LOADED;
        clearAbortRequest();
        _error = ERR_NONE;
    }
    // A programmed speed of 0 gets a softer Z loop, half the Z limit and no Z stall detection.
    // These settings last until the next bit that is not skipped, or the next project record.
    if (_bit && _bit->programmedRpm() == 0) {
        if (Motion* motion = Motion::instance()) {
            PidTune tune = _defaultZTune;
            tune.kp = 0.003f;
            tune.ki = 0;
            motion->tuneZ(tune);
            motion->setLimitPercent(AXIS_Z, 50);
            motion->setThrottleIgnoreZ(true);
        }
        if (auto* flat = dynamic_cast<BoardNormal*>(_board))
            flat->enableZStall(false);
    }
    return ERR_NONE;
}

Error ProjectManager::_execOpGCode(CmdOp* record)
{
    if (!record || !record->op() || !_board)
        return ERR_FATAL;
    if (record->op()->type() == OP_DISPLAY)
        return ERR_NONE; // nothing to carve
    if (record->op()->type() != OP_GCODE)
        return ERR_FATAL;
    auto* op = static_cast<OpGCode*>(record->op());
    const int64_t o = _reader.fileOffset();
    const int64_t m = op->length();
    const int64_t r = _resumeOffset;
    // Carved before the resume point: read past it (its bit may not have
    // been chosen).
    if (r && o + m <= r) {
        _seconds[1] += record->data().carveTime();
        GCode runner(_bit, _board, op, &_reader, this);
        // A non-zero result from init() means failure. The reader stands at the start of the
        // block's data, so a skipped block still needs a runner to move it on to the next record.
        if (runner.init())
            return ERR_FATAL;
        return runner.skip(0);
    }
    if (!_bit)
        return ERR_FATAL;
    if (_tracker)
        _tracker->setOffset(unsigned(o));
    _progress = 0;
    GCode runner(_bit, _board, op, &_reader, this);
    if (runner.init())
        return ERR_FATAL;
    unsigned start = 0;
    const int64_t headSize = op->size() - m;
    if (r && o <= r && r < o + m && o - headSize + m <= r) {
        const unsigned pointBytes = 4 * unsigned(op->floatsPerPoint());
        // Rounded down to a whole point, as starting inside one would misread its floats. With 3
        // floats a point is 12 bytes, so an offset 100 bytes into the data starts at 96.
        start = unsigned(r - o) / pointBytes * pointBytes;
    }
    // Non-zero only during a raster operation. While it is set, _updateProgress() reports this
    // offset to the tracker and a bit replacement repeats the whole block.
    _progressOffset = op->opType() == GCODE_RASTER ? unsigned(o) : 0;
    unsigned trackerOffset = _progressOffset;
    Error e = runner.run(_progress, &trackerOffset, start);
    // Other operations resume at the point reached: data at offset 5000 with 10 points of 12 bytes
    // done gives 5120. This must be read while the runner still exists and before _progressOffset
    // is cleared.
    if (replaceBitRequested())
        _rerunOffset = _progressOffset ? _progressOffset : unsigned(o) + runner.pointCounter() * runner.bytesPerPoint();
    _progressOffset = 0;
    return e;
}

Error ProjectManager::_execEnd(Cmd* record)
{
    if (!record)
        return ERR_FATAL;
    _unloadBoard();
    return ERR_NONE;
}

// Both arrays must hold four entries, ordered as the counters are: operation, bit, face, then
// whole run.
void ProjectManager::setCounters(const unsigned elapsed[4], const unsigned targets[4])
{
    std::copy(elapsed, elapsed + 4, _seconds);
    std::copy(targets, targets + 4, _targets);
}

void ProjectManager::_updateTimeDisplay()
{
    formatRemaining(_lines[2], "Time Remaining:", _seconds[3], _targets[3]);
    // On the front face there is no flip to announce, so that line is blank, and so is the bit
    // line when no further change is planned. On other faces a zero target shows as dashes
    // instead.
    const bool front = _faceHeader.face() == FACE_FRONT;
    if (front && _targets[1] == 0)
        _lines[1][0] = 0;
    else
        formatRemaining(_lines[1], "Bit Change in:", _seconds[1], _targets[1]);
    if (front)
        _lines[0][0] = 0;
    else
        formatRemaining(_lines[0], "Flip Board in:", _seconds[2], _targets[2]);
}

void ProjectManager::_updateProgress(const char*& line1, const char*& line2, const char*& line3)
{
    // Time stands still during a safety stop and during records that do not carve; the caller's
    // line pointers are then left as they were.
    if (isSafe() || !countsTime(_current))
        return;
    // Each call counts as one second on all four counters, so the displayed times are right only
    // if it is called once a second.
    for (unsigned& s : _seconds)
        ++s;
    // The tracker is updated on every sixteenth second of a raster operation rather than on each
    // call.
    if (_progressOffset && _tracker && _seconds[0] % 16 == 0)
        _tracker->setOffset(_progressOffset);
    _updateTimeDisplay();
    line1 = _lines[2];
    line2 = _lines[1];
    line3 = _lines[0];
}

int ProjectManager::_safeTest(SafeSystem_enum system)
{
    int result = BoardManagerBase::_safeTest(system);
    if (system == SAFE_HIGH_LOAD) {
        static const char* const text[] = {"Clean X Rail", "Clean Y Rail", "Clean Z Rail"};
        // Without a user interface the answer is 3, which is treated as an abort.
        const int answer =
            _ui ? _ui->uiSelect("High Load", text[std::min<int>(_highLoadAxis, 2)], 3, " Resume", " Replace Bit",
                                " Abort")
                : 3;
        if (answer == 1)
            return 0;
        // Replacing the bit returns the same result as an abort, because carving has to stop
        // either way. The flag is what later makes run() start another pass.
        if (answer == 2)
            _flags |= FLAG_REPLACE_BIT;
        return 2;
    }
    if (system == SAFE_CARD) {
        if (!(_runFlags & RUN_CARD_REOPEN))
            return 1;
        _reader.safe(false);
        return 0;
    }
    return result;
}

void ProjectManager::_safePromptComplete(SafeSystem_enum system, SafeResult_enum result)
{
    BoardManagerBase::_safePromptComplete(system, result);
    // The stop was only a means to change the bit, so the abort request is dropped and does not
    // end the pass that follows.
    if (replaceBitRequested())
        clearAbortRequest();
}

void ProjectManager::onHighLoad(char axis)
{
    const char up = char(std::toupper(static_cast<unsigned char>(axis)));
    // Stored before _safe() is called, as _safeTest() picks the rail named in its prompt by this
    // index. Any letter other than Y or Z, in either case, counts as X.
    _highLoadAxis = up == 'Y' ? 1 : (up == 'Z' ? 2 : 0);
    _safe(SAFE_HIGH_LOAD);
}

float ProjectManager::getEffectiveLength(const CmdPiece* piece) const
{
    if (!piece)
        return 0;
    const CmdPiece::DataType& d = piece->data();
    const float length = inches(d.length(), d.upi());
    if (!(d.flags() & BOARD_KEEP_UNDER_ROLLERS))
        return length;
    const float m = Machine::KEEP_UNDER_ROLLERS_MARGIN;
    const float xMin = inches(d.xMin(), d.upi());
    const float xMax = inches(d.xMax(), d.upi());
    // The board must reach at least the margin beyond the carving at both ends, and what is
    // missing is added. If the margin were 3, a length of 20 carved from 1 to 18 would need 2 + 1
    // more, giving 23.
    float l = length;
    if (xMin < m)
        l += m - xMin;
    if (length - xMax < m)
        l += m - (length - xMax);
    return l;
}

// Reads the named program with a reader of its own; any of the outputs may
// be null.
bool ProjectManager::_describe(const char* file, char* name, char* type, char* sizeText, char* infoText)
{
    if (name)
        name[0] = 0;
    HB2::FioFile fio(file);
    ProjectFile reader;
    if (reader.init(&fio, 0, false)) {
        if (type)
            *type = ' ';
        return false;
    }
    std::string info;
    Error e;
    for (;;) {
        Cmd* record = nullptr;
        e = reader.getNextCmd(record);
        if (e || !record)
            break;
        const int kind = record->type();
        if (kind == StreamFormat::KIND_PROJECT && name) {
            // The name buffer must hold 32 bytes; strncpy does not terminate a longer name, so the
            // last byte is set by hand.
            std::strncpy(name, static_cast<CmdProject*>(record)->data().name(), 31);
            name[31] = 0;
        } else if (kind == StreamFormat::KIND_PIECE) {
            auto* piece = static_cast<CmdPiece*>(record);
            const CmdPiece::DataType& d = piece->data();
            const int boardKind = d.flags() & BOARD_KIND_MASK;
            // With only the type wanted, the first piece settles it and reading stops. A board
            // kind of 0 leaves the caller's value unchanged.
            if (type && !infoText && !sizeText) {
                *type = boardKind == 1 ? 'C' : boardKind == 2 ? 'R' : boardKind == 3 ? 'J' : *type;
                break;
            }
            char buf[128];
            std::snprintf(buf, sizeof buf, kSizeFormat, getEffectiveLength(piece), inches(d.width(), d.upi()),
                          inches(d.depth(), d.upi()));
            if (sizeText) {
                // The buffer needs at least 27 bytes, as the format yields 26 characters or more
                // plus the terminator.
                std::strcpy(sizeText, buf);
                break;
            }
            const unsigned t = d.carveTime();
            char line[96];
            std::snprintf(line, sizeof line, " Time: %2u:%02u Qual: %7s\n", (t / 3600) & 63, t % 3600 / 60,
                          _qualityName[_quality & 3]);
            info += line;
            std::snprintf(line, sizeof line, " Type: %7s\n", boardKind < 4 ? _boardName[boardKind] : "");
            info += line;
            info += buf;
            if (d.isJigged()) {
                info += "\n Jig: ";
                info += d.jigName();
            }
            info += "\n";
        } else if (kind == StreamFormat::KIND_FACE && infoText) {
            const CmdFace::DataType& d = static_cast<CmdFace*>(record)->data();
            const unsigned t = d.carveTime();
            char line[64];
            std::snprintf(line, sizeof line, " Face: %5s\n Time: %2u:%02u\n", d.face() <= FACE_RIGHT ? _faceName[d.face()] : "",
                          t / 3600, t % 3600 / 60);
            info += line;
        } else if (kind == StreamFormat::KIND_BIT && infoText) {
            info += " Bit: ";
            info += static_cast<CmdBit*>(record)->data().name();
            info += "\n";
        } else if (kind == StreamFormat::KIND_END) {
            break;
        }
        // When only the name was asked for, the first record is enough.
        if (!infoText && !sizeText && !type)
            break;
    }
    // Appended, not copied, so the caller's buffer must already hold a terminated string and have
    // room for the whole text. Whatever was gathered before a read error is still delivered.
    if (infoText)
        std::strcat(infoText, info.c_str());
    reader.close();
    return !e;
}

bool ProjectManager::projName(const char* file, char* name, char& type)
{
    return _describe(file, name, &type, nullptr, nullptr);
}

bool ProjectManager::projSize(const char* file, char* text)
{
    text[0] = 0;
    return _describe(file, nullptr, nullptr, text, nullptr);
}

bool ProjectManager::projInfo(const char* file, char* text) { return _describe(file, nullptr, nullptr, nullptr, text); }

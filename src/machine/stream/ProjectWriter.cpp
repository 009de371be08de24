/*
 * Collects a project's records in memory and writes them out as a finished stream. Records are
 * appended in stream order, and because a section's byte count is known only once it ends, the
 * _end methods walk back from the last record and fill it in. They therefore have to run before
 * the next record is appended. Bits and operations can be created first, filled by the caller and
 * handed back for appending. write closes what is still open, stores the records through a
 * ProjectFile and appends the checksum that ProjectFile::checkStream verifies.
 */
#include "machine/stream/ProjectWriter.h"

#include "bits/BitDefType.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdEnd.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/Fio.h"
#include "machine/stream/Op.h"
#include "machine/stream/ProjectFile.h"

#include <QtGlobal>

#include <algorithm>

using namespace StreamFormat;

ProjectWriter::ProjectWriter(const char* name, const char* timestamp, MachinesEnum machine, QualityEnum quality)
    : _machine(machine)
    , _quality(quality)
{
    auto project = std::make_unique<CmdProject>();
    project->init();
    auto& d = project->data();
    d.setName(name);
    d.setTimestamp(timestamp);
    d.setMachine(machine);
    d.setMajor(VERSION_MAJOR);
    d.setMinor(VERSION_MINOR);
    d.setQuality(quality);
    d.setNumPieces(0);
    // The project record stays at the front for good: setMachine and _endProject reach it through
    // _records.front(), and a new ProjectFile accepts no other record first.
    _records.push_back({std::move(project)});
}

ProjectWriter::~ProjectWriter()
{
    for (auto& e : _records)
        e.cmd->deleteData();
    // Operations created but never handed to addOp are still here and need the same release.
    for (auto& op : _pendingOps)
        op->deleteData();
}

const Cmd* ProjectWriter::record(int index) const
{
    return index >= 0 && index < int(_records.size()) ? _records[size_t(index)].cmd.get() : nullptr;
}

// Pieces already added keep the compact setting chosen from the earlier machine, so call this
// before addPiece.
void ProjectWriter::setMachine(MachinesEnum machine)
{
    _machine = machine;
    static_cast<CmdProject*>(_records.front().cmd.get())->data().setMachine(machine);
}

Error ProjectWriter::_append(std::unique_ptr<Cmd> cmd)
{
    _records.push_back({std::move(cmd)});
    return ERR_NONE;
}

// Walks back from the last record, adding up the sizes passed, to the most
// recent record of the kind, and stores the sum as its `next`.
Error ProjectWriter::_close(int kind)
{
    // The record found is not counted itself: an operation directly followed by another gets 0,
    // while one followed by a bit record of 60 bytes gets 60.
    int64_t sum = 0;
    for (auto it = _records.rbegin(); it != _records.rend(); ++it) {
        Cmd* cmd = it->cmd.get();
        if (cmd->type() != kind) {
            sum += cmd->size();
            continue;
        }
        const auto next = uint32_t(sum);
        switch (kind) {
        case KIND_PIECE:
            static_cast<CmdPiece*>(cmd)->data().setNext(next);
            break;
        case KIND_FACE:
            static_cast<CmdFace*>(cmd)->data().setNext(next);
            break;
        case KIND_OP:
            static_cast<CmdOp*>(cmd)->data().setNext(next);
            break;
        default:
            return ERR_FATAL;
        }
        it->closed = true;
        return ERR_NONE;
    }
    return ERR_FATAL;
}

// Completes the latest piece with what was gathered since addPiece, then closes it. Fails when
// there is no piece yet.
Error ProjectWriter::_endPiece()
{
    auto it = std::find_if(_records.rbegin(), _records.rend(),
                           [](const Entry& e) { return e.cmd->type() == KIND_PIECE; });
    if (it == _records.rend())
        return ERR_FATAL;
    auto& d = static_cast<CmdPiece*>(it->cmd.get())->data();
    const int64_t length = d.length();
    // Limits outside the board fall back to its ends, which also covers the INT_MAX and INT_MIN
    // that addPiece leaves when no limits are set. For a length of 5000, limits 200 and 6000 give
    // 200 and 5000.
    const int64_t lo = _xMin < 0 || _xMin > length ? 0 : _xMin;
    const int64_t hi = _xMax < 0 || _xMax > length ? length : _xMax;
    d.setMinMaxUpi(uint32_t(lo), uint32_t(hi));
    d.setMaxZUpi(uint32_t(std::max(_zMax, 0)));
    d.setNumFaces(_numFaces);
    // The count starts again for the next piece.
    _numFaces = 0;
    return _close(KIND_PIECE);
}

Error ProjectWriter::_endFace()
{
    return _close(KIND_FACE);
}

Error ProjectWriter::_endOp()
{
    return _close(KIND_OP);
}

// Gives the open bit section its byte count (operation records only) and,
// on a real bit change, gives every bit back to the previous real change its
// seconds to this change. Stops at the face record: counts never cross faces.
// Each record's closed marks keep an empty section (next 0) or one of 0
// seconds from being taken for open and overwritten later.
Error ProjectWriter::_endBit(bool realChange)
{
    // Both sums grow over the whole walk. Take a real bit with 30 s of work, then a skip-load bit
    // with 20 s: at the next real change the second bit gets 20 and the first 50.
    int64_t bytes = 0;
    int64_t seconds = 0;
    for (auto it = _records.rbegin(); it != _records.rend(); ++it) {
        Cmd* cmd = it->cmd.get();
        const int kind = cmd->type();
        if (kind == KIND_OP) {
            bytes += cmd->size();
            seconds += static_cast<CmdOp*>(cmd)->data().carveTime();
        } else if (kind == KIND_FACE) {
            return ERR_NONE;
        } else if (kind == KIND_BIT) {
            auto& d = static_cast<CmdBit*>(cmd)->data();
            if (!it->closed) {
                d.setNext(uint32_t(bytes));
                it->closed = true;
                // Without a real change only the byte count is due; the seconds wait for a later
                // call.
                if (!realChange)
                    return ERR_NONE;
            }
            if (realChange) {
                // Seconds already set mark the previous real change's stretch, which must not be
                // counted again.
                if (it->secondsSet)
                    return ERR_NONE;
                d.setSecondsToNextChange(uint32_t(seconds));
                it->secondsSet = true;
            }
        }
    }
    return ERR_FATAL;
}

// Unlike the add methods, this passes failures on, so a project without an operation, a face or a
// piece cannot be written.
Error ProjectWriter::_endProject()
{
    if (Error e = _endOp())
        return e;
    if (Error e = _endBit(false))
        return e;
    if (Error e = _endFace())
        return e;
    if (Error e = _endPiece())
        return e;
    static_cast<CmdProject*>(_records.front().cmd.get())->data().setNumPieces(_numPieces);
    // Appended after the closing, so that the end record's size enters no section's count.
    auto end = std::make_unique<CmdEnd>();
    end->init();
    return _append(std::move(end));
}

Error ProjectWriter::addPiece(const char* name, BoardFlagsEnum flags, unsigned short upi, unsigned width,
                              unsigned length, unsigned depth, const char* jigName, unsigned jigWidthOfs1,
                              unsigned jigWidthOfs2, unsigned jigLengthOfs, unsigned jigCornerOfs,
                              unsigned carveTime)
{
    // The first piece has nothing to close: those failures mean nothing.
    (void)_endBit(false);
    (void)_endPiece();
    auto piece = std::make_unique<CmdPiece>();
    piece->init();
    // Fixed here from the machine currently set.
    piece->setCompact(_machine != MACHINE_TARVISH2);
    auto& d = piece->data();
    d.setName(name);
    d.setFlags(flags);
    d.setUpi(upi);
    d.setWidth(width);
    d.setLength(length);
    d.setDepth(depth);
    d.setJigName(jigName);
    d.setJigWidthOfs(jigWidthOfs1, jigWidthOfs2);
    d.setJigLengthOfs(jigLengthOfs);
    d.setJigCornerOfs(jigCornerOfs);
    d.setCarveTime(carveTime);
    ++_numPieces;
    // Impossible limits stand for "not set". setMinMaxUPI and setMaxZUPI apply to the current
    // piece, so they have to be called after its addPiece and before the next one.
    _xMin = INT_MAX;
    _xMax = INT_MIN;
    _zMax = 0;
    return _append(std::move(piece));
}

Error ProjectWriter::addFace(FaceEnum face, unsigned carveTime)
{
    // The open bit section ends here; no real change follows it in this face,
    // so its seconds stay 0.
    (void)_endBit(false);
    (void)_endFace();
    auto record = std::make_unique<CmdFace>();
    record->init();
    record->data().setFace(face);
    record->data().setCarveTime(carveTime);
    ++_numFaces;
    return _append(std::move(record));
}

namespace {
// What a bit record's scaled bytes hold.
constexpr float kMaxLength = 255.0f / LENGTH_SCALE;
constexpr float kMaxVelocity = 255.0f / VELOCITY_SCALE;
constexpr int kMaxRpm = 255 * RPM_UNIT;

// Limits values to 0..max and remembers whether any was out of range. One object serves a whole
// bit, so many clamped fields lead to a single warning.
struct Clamp {
    bool clamped = false;
    float operator()(float v, float max)
    {
        if (v > max || v < 0)
            clamped = true;
        return v > 0 ? std::min(v, max) : 0.0f;
    }
};
} // namespace

// Builds a bit record from a definition, limiting each scaled value to what a byte can carry. The
// previous section is closed first, and counts as ended by a real bit change unless this bit has
// SkipBitLoad.
Error ProjectWriter::addBit(const BitDefType* def)
{
    if (!def)
        return ERR_FATAL;
    (void)_endBit(!(def->flags & BitDefType::SkipBitLoad));
    auto bit = std::make_unique<CmdBit>();
    bit->init();
    auto& d = bit->data();
    Clamp len;
    d.setVersion(BIT_VERSION);
    // Starts at 0 and is raised by noteBitMaxZ.
    d.setMaxZ(0);
    d.setId(uint16_t(def->id));
    d.setName(def->name);
    d.setTouchBoardSurface(def->flags & BitDefType::TouchBoardSurface);
    d.setLaserSurfaceOffset(def->flags & BitDefType::LaserSurfaceOffset);
    d.setSearchExpandedRange(def->flags & BitDefType::SearchExpanded);
    d.setRelativeVelocity(def->flags & BitDefType::RelativeVelocity);
    d.setSkipBitLoad(def->flags & BitDefType::SkipBitLoad);
    d.setRadius(len(def->diameter / 2, kMaxLength));
    d.setDepth(len(def->maxDepth, kMaxLength));
    d.setPlungeVel(len(def->plungeVel, kMaxVelocity));
    d.setCleanVel(len(def->cleanVel, kMaxVelocity));
    d.setCleanDepth(len(def->cleanDepth, kMaxLength));
    d.setMaxPass(len(def->maxPass, kMaxLength));
    d.setFillet(len(def->fillet, kMaxLength));
    const int rpm = std::clamp(def->rpm, 0, kMaxRpm);
    len.clamped |= rpm != def->rpm;
    d.setRPM(rpm);
    // Depth and velocity alternate in the output, in the order the table setters take them.
    auto table = [&](const BitDefType::VelType& v, float out[6]) {
        out[0] = len(v.depth0, kMaxLength);
        out[1] = len(v.vel0, kMaxVelocity);
        out[2] = len(v.depth1, kMaxLength);
        out[3] = len(v.vel1, kMaxVelocity);
        out[4] = len(v.depth2, kMaxLength);
        out[5] = len(v.vel2, kMaxVelocity);
    };
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        float t[6];
        table(def->carve[q].vel, t);
        const int stepover = std::clamp(def->carve[q].stepover, 0, 255);
        len.clamped |= stepover != def->carve[q].stepover;
        d.setCarveVelTbl(QualityEnum(q), t[0], t[1], t[2], t[3], t[4], t[5], uint8_t(stepover));
    }
    float v[6];
    table(def->vector, v);
    d.setVectorVelTbl(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (len.clamped)
        qWarning("ProjectWriter: bit \"%s\" has values beyond what the machine's bit record holds; they were clamped",
                 def->name);
    // A borrowed pointer: _records owns the bit, and growth of the vector moves only the
    // unique_ptr, not the bit itself.
    _lastBit = bit.get();
    return _append(std::move(bit));
}

// The writer keeps ownership; the pointer is for filling in the bit before passing it to addBit.
CmdBit* ProjectWriter::createBit()
{
    auto bit = std::make_unique<CmdBit>();
    bit->init();
    _pendingBits.push_back(std::move(bit));
    return _pendingBits.back().get();
}

// Accepts only a bit from createBit that has not been added yet, so a second call with the same
// pointer fails. The comparison looks at the address alone and does not touch the bit until it is
// found.
Error ProjectWriter::addBit(CmdBit* bit, bool skipBitLoad)
{
    auto it = std::find_if(_pendingBits.begin(), _pendingBits.end(),
                           [bit](const std::unique_ptr<CmdBit>& p) { return p.get() == bit; });
    if (!bit || it == _pendingBits.end())
        return ERR_FATAL;
    bit->data().setSkipBitLoad(skipBitLoad);
    std::unique_ptr<CmdBit> owned = std::move(*it);
    _pendingBits.erase(it);
    _lastBit = owned.get();
    return _append(std::move(owned));
}

// Keeps the greatest depth reported for the bit added last, so it must be called after that bit's
// addBit. The negated test also drops a NaN depth.
void ProjectWriter::noteBitMaxZ(float depth)
{
    if (!(depth > 0) || !_lastBit)
        return;
    auto& d = _lastBit->data();
    if (depth > d.maxZ())
        d.setMaxZ(depth);
}

// Returns null for a kind Op::create does not know. As with createBit, the writer owns the result.
Op* ProjectWriter::createOp(OperationsEnum kind)
{
    auto op = Op::create(kind);
    if (!op)
        return nullptr;
    _pendingOps.push_back(std::move(op));
    return _pendingOps.back().get();
}

// Moves a pending operation into a record of its own. carveTime is what _endBit later sums into
// the seconds to the next bit change.
Error ProjectWriter::addOp(Op* op, unsigned carveTime)
{
    auto it = std::find_if(_pendingOps.begin(), _pendingOps.end(),
                           [op](const std::unique_ptr<Op>& p) { return p.get() == op; });
    if (!op || it == _pendingOps.end())
        return ERR_FATAL;
    std::unique_ptr<Op> owned = std::move(*it);
    _pendingOps.erase(it);
    (void)_endOp(); // the first operation has none to close
    auto record = std::make_unique<CmdOp>();
    record->init();
    record->setCarveTime(carveTime);
    record->setOp(std::move(owned));
    return _append(std::move(record));
}

void ProjectWriter::setMinMaxUPI(int min, int max)
{
    // An empty or reversed range is ignored and leaves the limits as they were.
    if (min < max) {
        _xMin = min;
        _xMax = max;
    }
}

void ProjectWriter::setMaxZUPI(int z)
{
    _zMax = z;
}

Error ProjectWriter::write(HB2::Fio* fio)
{
    if (!fio)
        return ERR_FATAL;
    // Closing happens once, so the same project can be written to several files. Records added
    // after the first write would land behind the end record.
    if (!_ended) {
        if (Error e = _endProject())
            return e;
        _ended = true;
    }
    ProjectFile file;
    if (Error e = file.init(fio, 0, true))
        return e;
    Error result;
    for (auto& entry : _records) {
        result = file.setNextCmd(entry.cmd.get());
        if (result)
            break;
    }
    file.close();
    if (result)
        return result;

    // The trailer: CRC-32 of every byte written, appended big-endian.
    if (fio->open(HB2::Fio::MODE_READ) != 0)
        return ERR_FATAL;
    HB2::Crc32 crc;
    std::vector<char> block(64 * 1024);
    // A short read marks the end of the file. When the size is an exact multiple of the block, one
    // more read of 0 bytes ends the loop and leaves the checksum unchanged.
    for (;;) {
        const int n = fio->read(block.data(), int(block.size()));
        crc.update(block.data(), size_t(n));
        if (n < int(block.size()))
            break;
    }
    fio->close();
    unsigned char trailer[TRAILER_SIZE];
    putU32BE(trailer, crc.getCrc32());
    // Append mode keeps the records in place; MODE_CREATE would start the file anew.
    if (fio->open(HB2::Fio::MODE_APPEND) != 0)
        return ERR_FATAL;
    const int written = fio->write(reinterpret_cast<const char*>(trailer), TRAILER_SIZE);
    fio->close();
    return written == TRAILER_SIZE ? Error() : Error(ERR_FATAL);
}

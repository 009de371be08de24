// Builds one command stream in memory while the compiler walks boards, faces,
// bits and cuts, then writes it through a firmware file with its CRC-32
// trailer. It fills in what is only known later: the byte counts to the next
// record of a kind, each bit's seconds to the next real bit change, a piece's
// face count, carved range and depth, and the project's piece count.
//
// Calling order: construct; per board setMachine and addPiece; per face
// addFace; per bit section addBit; per cut createOp, fill it, addOp; while
// generating points noteBitMaxZ; per piece after its last operation
// setMinMaxUPI and setMaxZUPI; finally write. One thread uses a writer.
#pragma once

#include "bits/QualityEnum.h"
#include "machine/stream/Error.h"
#include "machine/stream/StreamFormat.h"

#include <climits>
#include <memory>
#include <vector>

class BitDefType;
class Cmd;
class CmdBit;
class Op;

namespace HB2 {
class Fio;
}

class ProjectWriter {
public:
    ProjectWriter(const char* name, const char* timestamp, MachinesEnum machine, QualityEnum quality);
    ~ProjectWriter();
    ProjectWriter(const ProjectWriter&) = delete;
    ProjectWriter& operator=(const ProjectWriter&) = delete;

    // 1 the first newer-line model, 2 the second; also in the project record.
    void setMachine(MachinesEnum machine);
    // Closes the open bit section and the previous piece, and appends a piece
    // record (100 bytes for machine 2, else 96).
    Error addPiece(const char* name, BoardFlagsEnum flags, unsigned short upi, unsigned width, unsigned length,
                   unsigned depth, const char* jigName, unsigned jigWidthOfs1, unsigned jigWidthOfs2,
                   unsigned jigLengthOfs, unsigned jigCornerOfs, unsigned carveTime);
    // Closes the open bit section and the previous face, and appends a face.
    Error addFace(FaceEnum face, unsigned carveTime);
    // Closes the previous bit section (as a real change unless the definition
    // skips the bit load) and appends a bit record made from the definition.
    // Values beyond what their byte holds are clamped (and logged once).
    Error addBit(const BitDefType* def);
    // An empty bit record kept pending until addBit(CmdBit*, ...).
    CmdBit* createBit();
    // Appends a pending bit record without closing the previous section.
    Error addBit(CmdBit* bit, bool skipBitLoad);
    // Raises the deepest Z of the most recent bit record (capped at 3.98 in).
    void noteBitMaxZ(float depth);
    // A new operation of the kind, kept pending until addOp; null for an
    // unknown kind.
    Op* createOp(OperationsEnum kind);
    // Closes the previous operation and appends a record carrying the pending
    // operation. 2 for null or an operation not made by createOp.
    Error addOp(Op* op, unsigned carveTime);
    // The current piece's carved range, only when min is below max.
    void setMinMaxUPI(int min, int max);
    void setMaxZUPI(int z);
    // Closes everything, writes the stream through `fio` and appends the
    // trailer. A stream that cannot be closed (no piece, face, bit or
    // operation) or whose records fail to write gets no trailer, so its bytes
    // never pass as a program; the error is answered.
    Error write(HB2::Fio* fio);

    // The records in stream order, for inspection.
    int recordCount() const { return int(_records.size()); }
    const Cmd* record(int index) const;

private:
    struct Entry {
        std::unique_ptr<Cmd> cmd;
        bool closed = false;      // `next` is final
        bool secondsSet = false;  // a bit's seconds to the next change are final
    };

    Error _append(std::unique_ptr<Cmd> cmd);
    Error _close(int kind);
    Error _endPiece();
    Error _endFace();
    Error _endOp();
    Error _endBit(bool realChange);
    Error _endProject();

    std::vector<Entry> _records;
    std::vector<std::unique_ptr<Op>> _pendingOps;
    std::vector<std::unique_ptr<CmdBit>> _pendingBits;
    CmdBit* _lastBit = nullptr;
    uint16_t _numPieces = 0;
    uint16_t _numFaces = 0;
    int _xMin = INT_MAX;
    int _xMax = INT_MIN;
    int _zMax = 0;
    MachinesEnum _machine;
    QualityEnum _quality;
    bool _ended = false;
};

// The vector group data record: region choices and settings; masks, levels,
// outlines and paths are rebuilt after reading.
#include "compiler/VectorGroupData.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/CarvingBoard.h"
#include "compiler/PocketGeometry.h"
#include "core/Fio.h"

#include <QDebug>

#include <memory>

namespace {

// Writes and reads a vector group's settings and region choices as one versioned, tagged record.
// Saving first settles which bits to write, then emits magic, tag, a packed flag word, bits,
// depths and one type, state and id triple per region. Loading takes the fields back in exactly
// that order, skipping those that the record's version predates. The tag ties repeated saves of
// the same object to one body, and a repeated read yields a copy of the first object.
enum Flag : int {
    Hidden = 1 << 0,
    CleanPass = 1 << 1,
    Laser = 1 << 2,
    NoBoundary = 1 << 3,
    ModeShift = 4,
    ModeMask = 3 << 4,
};

} // namespace

// The address of a dead bit may be logged but must not be dereferenced, so the liveness check
// comes before any use.
Bit* VectorGroupData::boundaryBitToSave() const
{
    if (Pocket::liveBit(boundaryBit))
        return boundaryBit;
    if (boundaryBit)
        qWarning().noquote() << QString::asprintf("VectorGroupData::save: DEAD boundary bit %p -- dropping it",
                                                  static_cast<void*>(boundaryBit));
    Bit* stand = BitManager::getInstance()->getBit(QString::fromUtf8(DefaultBoundaryBitName));
    if (stand)
        qWarning().noquote() << "VectorGroupData::save: no boundary bit, saving with" << stand->description.name;
    return stand;
}

// Although const, it updates the bit pointers through a cast, so dead bits are gone from the
// object afterwards, even when the save is refused.
bool VectorGroupData::save(Fio* fio) const
{
    // Everything that can refuse is settled before the first byte, so a
    // record is either whole or absent.
    auto* self = const_cast<VectorGroupData*>(this);
    // A pocket bit is optional, so a dead one is cleared and the save goes on; a boundary bit is
    // mandatory.
    if (pocketBit && !Pocket::liveBit(pocketBit)) {
        qWarning().noquote() << QString::asprintf("VectorGroupData::save: DEAD pocket bit %p -- dropping it",
                                                  static_cast<void*>(pocketBit));
        self->pocketBit = nullptr;
    }
    Bit* boundary = boundaryBitToSave();
    if (!boundary) {
        self->boundaryBit = nullptr;
        fio->setError(QStringLiteral("A vector group has no boundary bit and the library has no \"%1\" to put in "
                                     "its place.")
                          .arg(QString::fromUtf8(DefaultBoundaryBitName)));
        return false;
    }
    self->boundaryBit = boundary;

    bool known = false;
    // The object's address is its identity in the stream. If it was written before, the magic and
    // tag are the whole entry and no body follows.
    if (!fio->writeMagic(RecordMagic, RecordVersion) || !fio->writeTag(RecordMagic, self, &known))
        return false;
    if (known)
        return true;
    int flags = 0;
    if (hidden)
        flags |= Hidden;
    if (cleanPass)
        flags |= CleanPass;
    if (laser)
        flags |= Laser;
    // Stored inverted, so a clear bit means the boundary is enabled.
    if (!boundaryEnabled)
        flags |= NoBoundary;
    // The mode is stored plus one, leaving zero to mean that none was recorded. Alternating is 1,
    // so it is written as 2 << 4 = 32; All gives 48, the most the two bits hold.
    flags |= (int(toolMode) + 1) << ModeShift;
    if (!fio->writeInt(int(regions.size())) || !fio->writeInt(flags) || !boundary->save(fio) ||
        !fio->writeFloat(maxDepth) || !fio->writeFloat(pocketMaxPassDepth) || !fio->writeInt(pocketBit ? 1 : 0))
        return false;
    if (pocketBit && !pocketBit->save(fio))
        return false;
    if (!fio->writeFloat(stepOverPercent) || !fio->writeFloat(boundaryMaxPassDepth))
        return false;
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        if (!fio->writeShort(short(it->type)) || !fio->writeShort(short(it->state)) || !fio->writeInt(it.key()))
            return false;
    return true;
}

VectorGroupData* VectorGroupData::load(Fio* fio, CarvingBoard* board)
{
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    if (known) {
        // Each group owns its data: one read before is copied.
        return new VectorGroupData(*static_cast<VectorGroupData*>(known));
    }

    auto data = std::make_unique<VectorGroupData>();
    // Registered before the body is read, so every later failure has to go through fail, which
    // removes the tag before the unique_ptr deletes the object. A plain return would leave a
    // dangling pointer in the stream.
    fio->setTag(RecordMagic, data.get());
    const auto fail = [&]() -> VectorGroupData* {
        fio->forgetTag(RecordMagic, data.get());
        // An error already set by a deeper read is kept, as it says more than the general text.
        if (fio->errorText.isEmpty())
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    };
    if (board)
        data->resolution = board->unitsPerInch();
    Board* bitBoard = board ? board->bitBoard() : nullptr;

    int count = 0, flags = 0;
    if (!fio->readInt(&count) || !fio->readInt(&flags) || count < 0)
        return fail();
    data->hidden = flags & Hidden;
    data->cleanPass = flags & CleanPass;
    data->laser = flags & Laser;
    data->boundaryEnabled = !(flags & NoBoundary);
    const int mode = (flags & ModeMask) >> ModeShift;
    // A flag word of 32 gives mode 2, hence ToolMode 1, Alternating; zero gives Alternating too.
    data->toolMode = mode == 0 ? Alternating : ToolMode(mode - 1);

    data->boundaryBit = Bit::load(fio, bitBoard);
    if (!data->boundaryBit)
        return fail();
    // Version 1 records carry no depths, so they load as 0 and not as the member default of 0.375.
    data->maxDepth = 0;
    data->pocketMaxPassDepth = 0;
    // Each version appended fields, so these checks are cumulative and must stay in the order save
    // writes. A field too new for the record keeps the value set before its check.
    if (version >= 2) {
        float depth = 0, pass = 0;
        int hasPocket = 0;
        if (!fio->readFloat(&depth) || !fio->readFloat(&pass) || !fio->readInt(&hasPocket))
            return fail();
        data->maxDepth = depth;
        data->pocketMaxPassDepth = pass;
        if (hasPocket != 0) {
            data->pocketBit = Bit::load(fio, bitBoard);
            if (!data->pocketBit)
                return fail();
        }
    }
    if (version >= 3) {
        float percent = 0;
        if (!fio->readFloat(&percent))
            return fail();
        data->stepOverPercent = percent;
    }
    if (version >= 4) {
        float pass = 0;
        if (!fio->readFloat(&pass))
            return fail();
        data->boundaryMaxPassDepth = pass;
    }
    for (int i = 0; i < count; ++i) {
        short type = 0, state = 0;
        int id = 0;
        if (!fio->readShort(&type) || !fio->readShort(&state) || !fio->readInt(&id))
            return fail();
        // Ids are written as ints but keyed by 16 bits: 65537 would land on region 1. A repeated
        // id overwrites the earlier entry.
        RegionInfo& r = data->regions[static_cast<unsigned short>(id & 0xFFFF)];
        // Values no writer produces are read as not cut.
        r.type = type >= RegionInfo::None && type <= RegionInfo::Pocket ? RegionInfo::RegionType(type)
                                                                         : RegionInfo::None;
        r.state = state >= RegionInfo::Off && state <= RegionInfo::Unset ? RegionInfo::State(state)
                                                                         : RegionInfo::Off;
    }
    // The regions now hold just type and state, with level -1 and no paths, so the data is marked
    // for rebuilding.
    data->rebuild = true;
    return data.release();
}

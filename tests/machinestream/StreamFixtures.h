// Builds, through the stream writer, the streams that data/make_streams.py
// lays out byte by byte, and small helpers shared by the stream tests.
#pragma once

#include "bits/BitDefType.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectWriter.h"

#include <QByteArray>
#include <QFile>

#include <memory>
#include <vector>

namespace fixtures {

// Returns an empty array when the file can't be opened, so a caller can't tell a missing file from
// an empty one. HB_TEST_DATA has to be a string literal for the concatenation with "/" to compile.
inline QByteArray readData(const char* name)
{
    QFile f(QStringLiteral(HB_TEST_DATA "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline BitDefType ballNose()
{
    BitDefType d(7, "1/8 Ball Nose", 0.125f, 0.5f);
    d.setTouchBoardSurface(true);
    d.setPlungeVelocity(0.5f);
    d.setCleanVelocity(1.0f);
    d.setCleanDepth(0.03125f);
    d.setMaxPass(0.25f);
    d.setFillet(0);
    d.setRPM(15000);
    for (int q = 0; q < 4; ++q) {
        // The second value and the last argument below change with the quality (2.0 and 10 up to
        // 5.0 and 13), so a stream shows which quality's data was used.
        BitDefType::VelType v{0.125f, 2.0f + q, 0.25f, 1.5f, 0.5f, 1.0f};
        d.addCarveData(QualityEnum(q), &v, 10 + q);
    }
    BitDefType::VelType vec{0.0625f, 3.0f, 0.125f, 2.0f, 0.25f, 1.0f};
    d.addVectorData(&vec);
    return d;
}

// Unlike ballNose(), this bit has the same carve data for every quality. With skip set, its
// section does not count as a bit change for the countdown of the section before it.
inline BitDefType vBit(bool skip)
{
    BitDefType d(12, "60 Degree V Bit", 0.5f, 0.4375f);
    d.setPlungeVelocity(0.75f);
    d.setCleanVelocity(1.5f);
    d.setMaxPass(0.125f);
    d.setFillet(1.0f / 64);
    d.setRPM(18000);
    for (int q = 0; q < 4; ++q) {
        BitDefType::VelType v{0.125f, 2.0f, 0.25f, 1.0f, 0.375f, 0.5f};
        d.addCarveData(QualityEnum(q), &v, 25);
    }
    BitDefType::VelType vec{0.125f, 2.0f, 0.25f, 1.0f, 0.375f, 0.5f};
    d.addVectorData(&vec);
    d.setSkipBitLoad(skip);
    return d;
}

// Point data must outlive the writer's write(): the G-code operation keeps
// the caller's buffer.
struct PointStore {
    // Each block is held through its own pointer: when this vector grows it moves the pointers,
    // not the float vectors, so data() addresses already handed to operations stay valid.
    std::vector<std::unique_ptr<std::vector<float>>> blocks;
    const std::vector<float>& add(std::vector<float> floats)
    {
        blocks.push_back(std::make_unique<std::vector<float>>(std::move(floats)));
        return *blocks.back();
    }
};

// Creates the operation through the same writer that adds it, because addOp() refuses one made
// elsewhere. The store has to live until the stream is written.
inline Error addGCode(ProjectWriter& w, PointStore& store, unsigned seconds, GCodeKindEnum kind, uint16_t flags,
                      std::vector<float> floats)
{
    auto* op = static_cast<OpGCode*>(w.createOp(OP_GCODE));
    op->setOpType(kind);
    op->setFlags(flags);
    const auto& data = store.add(std::move(floats));
    // The size is in bytes and comes from the stored block, since floats has been moved from: four
    // floats give 16.
    op->setData(data.data(), uint32_t(data.size() * sizeof(float)));
    return w.addOp(op, seconds);
}

// Returns whatever reached the buffer even when write() fails. A caller that passes no result gets
// no sign of the error, apart from the bytes themselves.
inline QByteArray written(ProjectWriter& w, Error* result = nullptr)
{
    HB2::FioMem mem;
    Error e = w.write(&mem);
    if (result)
        *result = e;
    return mem.toByteArray();
}

inline QByteArray buildMinimal(MachinesEnum machine)
{
    PointStore store;
    ProjectWriter w("Minimal", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_GOOD);
    w.setMachine(machine);
    w.addPiece("Board", BOARD_KEEP_UNDER_ROLLERS, 1000, 5000, 10000, 750, "", 0, 0, 0, 0, 0);
    w.addFace(FACE_FRONT, 0);
    BitDefType bit = ballNose();
    w.addBit(&bit);
    addGCode(w, store, 0, GCODE_VECTOR, 0x03, {1.0f, 2.0f, 0.1f, 1.5f});
    w.noteBitMaxZ(0.1f);
    w.setMinMaxUPI(1000, 9000);
    w.setMaxZUPI(100);
    return written(w);
}

// The last arguments of addPiece() and addFace() are sums kept by hand. The front face takes 10 +
// 20 + 7 + 5 = 42 seconds and the back 11, so the first board takes 53; the second takes 9. Change
// an operation's seconds and these have to follow.
inline QByteArray buildSections()
{
    PointStore store;
    ProjectWriter w("Sections", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_OPTIMAL);
    w.setMachine(MACHINE_TARVISH2);
    w.addPiece("Board", BOARD_KEEP_UNDER_ROLLERS, 1000, 5000, 10000, 750, "", 0, 0, 0, 0, 53);
    w.addFace(FACE_FRONT, 42);
    BitDefType a = ballNose();
    w.addBit(&a);
    addGCode(w, store, 10, GCODE_RASTER, 0x01, {0, 0, 0.25f, 2, 4, 0, 0.25f, 2});
    w.noteBitMaxZ(0.25f);
    addGCode(w, store, 20, GCODE_RASTER, 0x02, {4, 0.5f, 0.25f, 2});
    BitDefType b = vBit(true);
    w.addBit(&b);
    addGCode(w, store, 7, GCODE_VECTOR, 0x03, {1, 1, 0.125f, 1, 2, 1, 0.125f, 1, 2, 2, 0.125f, 1});
    w.addBit(&a);
    addGCode(w, store, 5, GCODE_DRILL, 0x03, {3, 3, 0.5f, 0.5f});
    w.addFace(FACE_BACK, 11);
    w.addBit(&a);
    addGCode(w, store, 11, GCODE_EDGEROUT, 0x03, {0, 0, 0.0625f, 3});
    // The ranges go to the board added last, so they have to be set before the next addPiece().
    w.setMinMaxUPI(1000, 9000);
    w.setMaxZUPI(250);
    w.addPiece("Sign", BOARD_KEEP_UNDER_ROLLERS, 1000, 5000, 10000, 750, "", 0, 0, 0, 0, 9);
    w.addFace(FACE_FRONT, 9);
    BitDefType c = vBit(false);
    w.addBit(&c);
    addGCode(w, store, 9, GCODE_VECTOR, 0x03, {5, 1, 0.125f, 1});
    w.setMinMaxUPI(1000, 9000);
    w.setMaxZUPI(125);
    return written(w);
}

} // namespace fixtures

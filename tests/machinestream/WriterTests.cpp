// The stream writer: byte counts by hand from the record sizes, countdowns,
// scaling and the trailer, read back through the record reader.
#include "StreamFixtures.h"

#include "support/LogCapture.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/FioFile.h"
#include "machine/stream/ProjectFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace writertests {

using namespace StreamFormat;
using namespace fixtures;

namespace {

// The records of a written stream, read back in order.
struct ReadBack {
    // Fields that a record's kind does not have stay 0, so a test should read just those that the
    // switch below fills for that kind.
    struct Rec {
        int kind;
        int64_t size;
        uint32_t next;
        uint32_t seconds = 0;
        uint32_t numFaces = 0;
        uint32_t xMin = 0, xMax = 0, zMax = 0;
        uint16_t numPieces = 0;
        uint8_t maxZ = 0, plunge = 0, radius = 0, rpm = 0, depth = 0;
    };
    std::vector<Rec> recs;
    Error error;

    // Takes the bytes by value because FioMem wants a writable pointer. The buffer and the reader
    // end with the constructor, so everything a test needs is copied into recs.
    explicit ReadBack(QByteArray bytes)
    {
        HB2::FioMem mem(bytes.data(), int(bytes.size()));
        ProjectFile file;
        error = file.init(&mem, 0, false);
        // An error from init() skips the loop, and a read error ends it with the records so far
        // kept. The end record is stored before the break, so it counts in recs.size().
        for (Cmd* c = nullptr; !error;) {
            error = file.getNextCmd(c);
            if (error)
                break;
            Rec r{c->type(), c->size(), 0};
            switch (c->type()) {
            case KIND_PROJECT:
                r.numPieces = static_cast<CmdProject*>(c)->data().numPieces();
                break;
            case KIND_PIECE: {
                const auto& d = static_cast<CmdPiece*>(c)->data();
                r.next = d.next();
                r.numFaces = d.numFaces();
                r.xMin = d.xMin();
                r.xMax = d.xMax();
                r.zMax = d.zMax();
                break;
            }
            case KIND_FACE:
                r.next = static_cast<CmdFace*>(c)->data().next();
                break;
            case KIND_BIT: {
                const auto& d = static_cast<CmdBit*>(c)->data();
                r.next = d.next();
                r.seconds = d.secondsToNextChange();
                r.maxZ = d.maxZByte();
                r.plunge = d.plungeVelByte();
                r.radius = d.radiusByte();
                r.rpm = d.rpmByte();
                // Turns the depth back into 64ths of an inch, the unit in which the clamp tests
                // state their numbers.
                r.depth = uint8_t(d.depth() * 64);
                break;
            }
            case KIND_OP:
                r.next = static_cast<CmdOp*>(c)->data().next();
                r.seconds = static_cast<CmdOp*>(c)->data().carveTime();
                break;
            }
            recs.push_back(r);
            if (c->type() == KIND_END)
                break;
        }
    }
    // Keeps stream order, so index i of the bits and index i of the operations belong together
    // when each section has one operation.
    std::vector<Rec> of(int kind) const
    {
        std::vector<Rec> out;
        for (const auto& r : recs)
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
};

// The checksum is the last four bytes, big-endian. The array must hold at least four bytes.
uint32_t trailer(const QByteArray& b)
{
    return getU32BE(reinterpret_cast<const unsigned char*>(b.constData()) + b.size() - 4);
}

// Computes the expected checksum with zlib directly, so that the writer's own result is not
// compared with itself.
uint32_t zlibCrc(const QByteArray& b, int n)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(n)));
}

// Leaves the writer with an open board and face, ready for addBit(). The returned pointer is owned
// by w, and a second call on the same w destroys the earlier writer.
ProjectWriter* start(std::unique_ptr<ProjectWriter>& w, MachinesEnum machine = MACHINE_TARVISH)
{
    w = std::make_unique<ProjectWriter>("Test", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_GOOD);
    w->setMachine(machine);
    w->addPiece("Board", BOARD_FLAT, 1000, 5000, 4000, 750, "", 0, 0, 0, 0, 0);
    w->addFace(FACE_FRONT, 0);
    return w.get();
}

// A G-code operation of `payload` bytes (12-byte head included).
Error addPayload(ProjectWriter& w, PointStore& store, int payload, unsigned seconds)
{
    // The division drops a remainder, so payload should be 12 plus a multiple of 4. For 100 this
    // gives 88 / 4 = 22 floats; the record then measures 112 bytes with its own 12-byte head.
    return addGCode(w, store, seconds, GCODE_VECTOR, 0, std::vector<float>(size_t(payload - 12) / 4, 0.5f));
}

} // namespace

TEST(ProjectWriter, MinimalStream)
{
    for (auto [machine, size] : {std::pair{MACHINE_TARVISH, 314}, {MACHINE_TARVISH2, 318}}) {
        const QByteArray b = buildMinimal(machine);
        ASSERT_EQ(b.size(), size);
        // The checksum covers all bytes before itself, hence size - 4.
        EXPECT_EQ(trailer(b), zlibCrc(b, size - 4));
        ReadBack r(b);
        ASSERT_FALSE(bool(r.error));
        ASSERT_EQ(r.recs.size(), 6u);
        EXPECT_EQ(r.recs[0].numPieces, 1);
        // Each count leaves out its own record. The operation is 12 + 12 + 16 = 40 bytes, the bit
        // adds 90 to make 130, and the face adds 12 to make 142.
        EXPECT_EQ(r.recs[1].next, 142u);
        EXPECT_EQ(r.recs[1].numFaces, 1u);
        EXPECT_EQ(r.recs[2].next, 130u);
        EXPECT_EQ(r.recs[3].next, 40u);
        EXPECT_EQ(r.recs[4].next, 0u);
        EXPECT_EQ(r.recs[5].kind, KIND_END);
        HB2::FioMem mem(const_cast<char*>(b.constData()), int(b.size()));
        EXPECT_FALSE(bool(ProjectFile::checkStream(&mem)));
    }
}

TEST(ProjectWriter, SectionCounts)
{
    std::unique_ptr<ProjectWriter> w;
    PointStore store;
    start(w);
    BitDefType bit = ballNose();
    w->addBit(&bit);
    addPayload(*w, store, 100, 0);
    addPayload(*w, store, 200, 0);
    ReadBack r(written(*w));
    ASSERT_FALSE(bool(r.error));
    const auto ops = r.of(KIND_OP);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].size, 112);
    // An operation counts the bytes between its end and the next operation. These two are adjacent
    // and the second is the last, so both hold 0; with a bit record between them the count would
    // be 90.
    EXPECT_EQ(ops[0].next, 0u);
    EXPECT_EQ(ops[1].next, 0u);
    // 112 + 212 = 324 for the two operations; the face adds the 90-byte bit record and the piece
    // the 12-byte face record.
    EXPECT_EQ(r.of(KIND_BIT)[0].next, 324u);
    EXPECT_EQ(r.of(KIND_BIT)[0].seconds, 0u);
    EXPECT_EQ(r.of(KIND_FACE)[0].next, 414u);
    EXPECT_EQ(r.of(KIND_PIECE)[0].next, 426u);
}

TEST(ProjectWriter, BitCountdowns)
{
    struct Case {
        std::vector<bool> skips;
        std::vector<uint32_t> next, seconds;
        std::vector<uint32_t> opNext;
        const char* label;
    } cases[] = {
        {{false, false}, {112, 112}, {10, 0}, {90, 0}, "two real sections"},
        {{false, true, false}, {112, 112, 112}, {20, 10, 0}, {90, 90, 0}, "middle section skips the bit load"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ProjectWriter> w;
        PointStore store;
        start(w);
        for (bool skip : c.skips) {
            BitDefType bit = ballNose();
            bit.setSkipBitLoad(skip);
            w->addBit(&bit);
            addPayload(*w, store, 100, 10);
        }
        ReadBack r(written(*w));
        ASSERT_FALSE(bool(r.error)) << c.label;
        const auto bits = r.of(KIND_BIT);
        const auto ops = r.of(KIND_OP);
        ASSERT_EQ(bits.size(), c.skips.size()) << c.label;
        for (size_t i = 0; i < bits.size(); ++i) {
            EXPECT_EQ(bits[i].next, c.next[i]) << c.label << " bit " << i;
            EXPECT_EQ(bits[i].seconds, c.seconds[i]) << c.label << " bit " << i;
            EXPECT_EQ(ops[i].next, c.opNext[i]) << c.label << " op " << i;
        }
    }
}

TEST(ProjectWriter, EveryFaceClosesItsLastBitSection)
{
    std::unique_ptr<ProjectWriter> w;
    PointStore store;
    start(w);
    BitDefType bit = ballNose();
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    addPayload(*w, store, 100, 10);
    w->addFace(FACE_BACK, 0);
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    // A second board's face closes the first board's last section too.
    w->addPiece("Second", BOARD_FLAT, 1000, 5000, 4000, 750, "", 0, 0, 0, 0, 0);
    w->addFace(FACE_FRONT, 0);
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    ReadBack r(written(*w));
    ASSERT_FALSE(bool(r.error));
    const auto bits = r.of(KIND_BIT);
    ASSERT_EQ(bits.size(), 3u);
    EXPECT_EQ(bits[0].next, 224u);
    // The section took 20 seconds and another bit follows on the back face, yet the countdown is
    // 0: it does not run across a face.
    EXPECT_EQ(bits[0].seconds, 0u);
    EXPECT_EQ(bits[1].next, 112u);
    EXPECT_EQ(bits[1].seconds, 0u);
    EXPECT_EQ(bits[2].next, 112u);
    // The first face runs to the second; the second face across the piece
    // record to the third.
    const auto faces = r.of(KIND_FACE);
    EXPECT_EQ(faces[0].next, 90u + 224u);
    // 96 is the second board's piece record, which lies between this face's last operation and the
    // next face.
    EXPECT_EQ(faces[1].next, 90u + 112u + 96u);
    EXPECT_EQ(faces[2].next, 90u + 112u);
    // Both faces of the first board with their own records, 540 bytes in all. The count stops at
    // the second piece record.
    EXPECT_EQ(r.of(KIND_PIECE)[0].next, 12u + 90 + 224 + 12 + 90 + 112);
    EXPECT_EQ(r.of(KIND_PIECE)[0].numFaces, 2u);
    EXPECT_EQ(r.recs[0].numPieces, 2);
}

TEST(ProjectWriter, EmptySectionKeepsItsZeroCount)
{
    std::unique_ptr<ProjectWriter> w;
    PointStore store;
    start(w);
    BitDefType bit = ballNose();
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    w->addBit(&bit); // a generator that made nothing
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    w->addBit(&bit);
    addPayload(*w, store, 100, 10);
    ReadBack r(written(*w));
    ASSERT_FALSE(bool(r.error));
    const auto bits = r.of(KIND_BIT);
    ASSERT_EQ(bits.size(), 4u);
    // The empty section holds 0 instead of taking over the length or time of the one after it. It
    // also ends the first bit's countdown, which stays at 10 and does not become 20.
    EXPECT_EQ(bits[1].next, 0u);
    EXPECT_EQ(bits[1].seconds, 0u);
    EXPECT_EQ(bits[2].next, 112u);
    EXPECT_EQ(bits[2].seconds, 10u);
    EXPECT_EQ(bits[0].seconds, 10u);
}

TEST(ProjectWriter, PieceRangeAndForm)
{
    for (MachinesEnum machine : {MACHINE_TARVISH, MACHINE_TARVISH2}) {
        std::unique_ptr<ProjectWriter> w;
        PointStore store;
        start(w, machine);
        BitDefType bit = ballNose();
        w->addBit(&bit);
        addPayload(*w, store, 100, 0);
        // The minimum lies above the maximum, so this is no usable range and the piece falls back
        // to its full width, 0 to 4000.
        w->setMinMaxUPI(50, 10);
        w->setMaxZUPI(300);
        ReadBack r(written(*w));
        ASSERT_FALSE(bool(r.error));
        const auto piece = r.of(KIND_PIECE)[0];
        EXPECT_EQ(piece.size, machine == MACHINE_TARVISH2 ? 100 : 96);
        EXPECT_EQ(piece.xMin, 0u);
        EXPECT_EQ(piece.xMax, 4000u);
        // The longer piece record has four more bytes and carries the Z maximum. The shorter form
        // has no place for it, so the 300 set above reads back as 0.
        EXPECT_EQ(piece.zMax, machine == MACHINE_TARVISH2 ? 300u : 0u);
    }
    std::unique_ptr<ProjectWriter> w;
    PointStore store;
    start(w);
    BitDefType bit = ballNose();
    w->addBit(&bit);
    addPayload(*w, store, 100, 0);
    // Here the order is right but both ends lie outside the board; they come back as its edges.
    w->setMinMaxUPI(-5, 5000);
    ReadBack r(written(*w));
    EXPECT_EQ(r.of(KIND_PIECE)[0].xMin, 0u);
    EXPECT_EQ(r.of(KIND_PIECE)[0].xMax, 4000u);
}

TEST(ProjectWriter, BitScalingAndClamps)
{
    std::unique_ptr<ProjectWriter> w;
    PointStore store;
    start(w);
    BitDefType bit(1, "Wide", 1.0f, 5.0f);
    bit.setPlungeVelocity(1.5f);
    bit.setRPM(15000);
    w->addBit(&bit);
    // The largest value counts, whatever the order: 0.5 stays, and neither 0.25 nor -1 lowers it.
    // In 64ths that is the 32 expected below.
    w->noteBitMaxZ(0.5f);
    w->noteBitMaxZ(0.25f);
    w->noteBitMaxZ(-1.0f);
    addPayload(*w, store, 100, 0);
    BitDefType fast(2, "Fast", 1.0f, 0.5f);
    fast.setPlungeVelocity(9.0f);
    // Starts capturing after the first bit, so the single line expected comes from adding the fast
    // one.
    LogCapture log;
    w->addBit(&fast);
    EXPECT_EQ(log.lines().size(), 1);
    w->noteBitMaxZ(5.0f);
    addPayload(*w, store, 100, 0);
    ReadBack r(written(*w));
    ASSERT_FALSE(bool(r.error));
    const auto bits = r.of(KIND_BIT);
    // Radius and depth are in 64ths of an inch and plunge in 32nds per second: 1.0 / 2 * 64 = 32
    // and 1.5 * 32 = 48.
    EXPECT_EQ(bits[0].radius, 32);
    EXPECT_EQ(bits[0].plunge, 48);
    EXPECT_EQ(bits[0].rpm, 118);
    EXPECT_EQ(bits[0].maxZ, 32);
    EXPECT_EQ(bits[0].depth, 255);  // 5 inches clamped to 255/64
    EXPECT_EQ(bits[1].plunge, 255); // 9 in/s would wrap to 32
    // 5 * 64 = 320 does not fit the byte. This field stops at 254, one below the limit of the
    // depth and plunge bytes.
    EXPECT_EQ(bits[1].maxZ, 254);
}

TEST(ProjectWriter, FailedStreamGetsNoTrailer)
{
    std::unique_ptr<ProjectWriter> w;
    start(w);
    BitDefType bit = ballNose();
    w->addBit(&bit);
    // The project has a bit but no operation at all, which makes write() fail. An empty section
    // among filled ones, as in EmptySectionKeepsItsZeroCount, is accepted.
    Error e;
    const QByteArray b = written(*w, &e);
    EXPECT_EQ(int(e), 2);
    // The size test comes first because trailer() reads the last four bytes, and a failed write
    // may leave fewer.
    EXPECT_TRUE(b.size() < 8 || trailer(b) != zlibCrc(b, int(b.size()) - 4));
    HB2::FioMem mem(const_cast<char*>(b.constData()), int(b.size()));
    EXPECT_EQ(int(ProjectFile::checkStream(&mem)), 20);
}

TEST(ProjectWriter, NullAndForeignOperations)
{
    std::unique_ptr<ProjectWriter> w;
    start(w);
    EXPECT_EQ(int(w->addOp(nullptr, 0)), 2);
    EXPECT_EQ(w->createOp(OperationsEnum(9)), nullptr);
    // Made outside the writer, so it is refused although its kind is valid. It stays owned by this
    // local pointer.
    auto foreign = Op::create(OP_GCODE);
    EXPECT_EQ(int(w->addOp(foreign.get(), 0)), 2);
    // The cast picks the CmdBit overload; addBit() also takes a BitDefType pointer, so a bare
    // nullptr would not say which is meant.
    EXPECT_EQ(int(w->addBit(static_cast<CmdBit*>(nullptr), false)), 2);
    CmdBit* pending = w->createBit();
    ASSERT_NE(pending, nullptr);
    pending->data().setName("Pending");
    EXPECT_FALSE(bool(w->addBit(pending, true)));
    // Project, piece, face and the pending bit: the refused calls above added no record.
    EXPECT_EQ(w->recordCount(), 4);
}

TEST(ProjectWriter, WritesIntoAFileToo)
{
    const QByteArray expected = buildMinimal(MACHINE_TARVISH);
    PointStore store;
    // Repeats the calls of buildMinimal(), which writes to memory. There is no setMachine() here,
    // as the constructor already gets the machine that expected was built for.
    ProjectWriter w("Minimal", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_GOOD);
    w.addPiece("Board", BOARD_KEEP_UNDER_ROLLERS, 1000, 5000, 10000, 750, "", 0, 0, 0, 0, 0);
    w.addFace(FACE_FRONT, 0);
    BitDefType bit = ballNose();
    w.addBit(&bit);
    addGCode(w, store, 0, GCODE_VECTOR, 0x03, {1.0f, 2.0f, 0.1f, 1.5f});
    w.noteBitMaxZ(0.1f);
    w.setMinMaxUPI(1000, 9000);
    w.setMaxZUPI(100);
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/minimal.tvp").toUtf8();
    HB2::FioFile file(path.constData());
    ASSERT_FALSE(bool(w.write(&file)));
    QFile back(QString::fromUtf8(path));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // file is still in scope here, so write() itself has to get all bytes to disk, without waiting
    // for the destructor.
    EXPECT_EQ(back.readAll(), expected);
}

} // namespace writertests

// Record framing, the five plain record kinds and the operation kinds: bytes
// worked out from the format, round trips through a memory stream, and the
// reader's refusals.
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdEnd.h"
#include "machine/stream/CmdFace.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpDisplay.h"
#include "machine/stream/OpDrill.h"
#include "machine/stream/OpEdgerout.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/OpKeyhole.h"
#include "machine/stream/OpRaster.h"
#include "machine/stream/OpVector.h"
#include "machine/stream/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace recordtests {

using namespace StreamFormat;

namespace {

// Writes the records after the magic, as the writer does (no trailer).
QByteArray streamOf(const std::vector<Cmd*>& records)
{
    // The memory stream is declared before the project file that uses it, so it is destroyed after
    // it.
    HB2::FioMem mem;
    ProjectFile file;
    EXPECT_FALSE(bool(file.init(&mem, 0, true)));
    for (Cmd* r : records)
        EXPECT_FALSE(bool(file.setNextCmd(r)));
    file.close();
    return mem.toByteArray();
}

// A complete project record of version 2.0, the version the reader accepts. The machine passed in
// matters beyond this record, as it decides the form in which later piece records are read.
std::unique_ptr<CmdProject> projectRecord(MachinesEnum machine, const char* name = "Sign")
{
    auto p = std::make_unique<CmdProject>();
    p->init();
    p->data().setName(name);
    p->data().setTimestamp("2026-01-02T03:04:05");
    p->data().setMachine(machine);
    p->data().setMajor(2);
    p->data().setMinor(0);
    p->data().setQuality(QUALITY_BEST);
    p->data().setNumPieces(1);
    return p;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A stream reader over bytes held in a test.
struct Reader {
    // The order of these members is needed: mem points into bytes and file reads from mem, so they
    // must be built in this order and destroyed in reverse. The constructor uses the member bytes,
    // because the parameter of the same content has been moved from.
    QByteArray bytes;
    HB2::FioMem mem;
    ProjectFile file;
    explicit Reader(QByteArray b) : bytes(std::move(b)), mem(bytes.data(), int(bytes.size())) {}
    Error open() { return file.init(&mem, 0, false); }
    Error next(Cmd*& record) { return file.getNextCmd(record); }
};

} // namespace

TEST(Framing, MagicThenRecords)
{
    auto project = projectRecord(MACHINE_TARVISH);
    const QByteArray bytes = streamOf({project.get()});
    ASSERT_EQ(bytes.size(), 4 + 66);
    EXPECT_EQ(bytes.left(4), hex("48424d01"));
    EXPECT_EQ(bytes.mid(4, 4), hex("38830000"));
}

TEST(Framing, OnlyTheMagicFailsAtTheFirstRecord)
{
    Reader r(hex("48424d01"));
    ASSERT_FALSE(bool(r.open()));
    Cmd* record = nullptr;
    // The magic alone is enough to open the stream; the missing record is reported as 2 when it is
    // asked for, and the caller's pointer stays null.
    EXPECT_EQ(int(r.next(record)), 2);
    EXPECT_EQ(record, nullptr);
}

TEST(Framing, WrongOrShortMagicIsNoProject)
{
    for (const char* h : {"48424d02", "48424d", ""}) {
        Reader r(hex(h));
        EXPECT_EQ(int(r.open()), 20) << h;
    }
    ProjectFile none;
    EXPECT_EQ(int(none.init(nullptr, 0, false)), 20);
}

TEST(Framing, UnknownTags)
{
    struct Case {
        const char* tag;
        int error;
    } cases[] = {{"3113", 21}, {"1234", 2}};
    for (const auto& c : cases) {
        // The 64 zero bytes give the reader enough data for a record, so the error comes from the
        // tag and not from a stream that ends too soon. Tag 3113 is answered as an unsupported
        // version (21), an unknown one as 2.
        Reader r(hex("48424d01") + hex(c.tag) + QByteArray(64, '\0'));
        ASSERT_FALSE(bool(r.open()));
        Cmd* record = nullptr;
        EXPECT_EQ(int(r.next(record)), c.error) << c.tag;
        // A refused record does not move the reader on: the next offset is still the one just
        // after the magic.
        EXPECT_EQ(r.file.nextOffset(), 4) << c.tag;
    }
}

TEST(Framing, NewStreamTakesTheProjectRecordFirst)
{
    HB2::FioMem mem;
    ProjectFile file;
    ASSERT_FALSE(bool(file.init(&mem, 0, true)));
    CmdFace face;
    face.init();
    // A record offered before the project record is dropped without an error, and only the
    // unchanged length of 4 shows it. A caller can't rely on the return value to learn that a
    // record was written.
    EXPECT_FALSE(bool(file.setNextCmd(&face)));
    EXPECT_EQ(mem.length(), 4);
    auto project = projectRecord(MACHINE_TARVISH);
    EXPECT_FALSE(bool(file.setNextCmd(project.get())));
    EXPECT_FALSE(bool(file.setNextCmd(&face)));
    EXPECT_EQ(mem.length(), 4 + 66 + 12);
}

TEST(Framing, NeverOpenedReadsNothing)
{
    ProjectFile file;
    Cmd* record = nullptr;
    // No error together with a null record is the answer of a file that was never opened, so code
    // that reads in a loop has to look at the pointer as well as the error.
    EXPECT_FALSE(bool(file.getNextCmd(record)));
    EXPECT_EQ(record, nullptr);
    unsigned char b[4];
    EXPECT_EQ(file.readData(b, 4), 0);
    EXPECT_EQ(file.dataOffset(), -1);
}

TEST(Framing, DataWindowOfAnOperation)
{
    auto project = projectRecord(MACHINE_TARVISH);
    CmdOp op;
    op.init();
    auto g = Op::create(OP_GCODE);
    // The array stays in scope until streamOf has written the record, since setData is given only
    // a pointer and a length in bytes, here 32.
    const float pts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static_cast<OpGCode*>(g.get())->setData(pts, sizeof pts);
    op.setOp(std::move(g));
    CmdEnd end;
    end.init();
    Reader r(streamOf({project.get(), &op, &end}));
    ASSERT_FALSE(bool(r.open()));
    EXPECT_EQ(r.file.dataOffset(), -1);
    Cmd* record = nullptr;
    ASSERT_FALSE(bool(r.next(record)));
    ASSERT_FALSE(bool(r.next(record)));
    ASSERT_EQ(record->type(), KIND_OP);
    auto* read = static_cast<OpGCode*>(static_cast<CmdOp*>(record)->op());
    // The window counts from the start of the operation's data, not of the file. Outside an
    // operation record, as before the first read, the answer is -1.
    EXPECT_EQ(r.file.dataOffset(), 0);
    float got[4];
    ASSERT_FALSE(bool(read->data(&r.file, got, 16)));
    EXPECT_EQ(got[3], 4.0f);
    EXPECT_EQ(r.file.dataOffset(), 16);
    // Offsets are in bytes, so 4 is the second float and the read that follows yields 2.
    EXPECT_EQ(r.file.setDataOffset(4), 4);
    ASSERT_FALSE(bool(read->data(&r.file, got, 4)));
    EXPECT_EQ(got[0], 2.0f);
    // Beyond the file's length the position stays.
    EXPECT_EQ(r.file.setDataOffset(100000), 8);
    // The operation holds 32 bytes, so a request for 36 fails instead of running into the end
    // record.
    EXPECT_EQ(int(read->data(&r.file, got, 36)), 2);
    // The next record is found by its offset, so it does not matter where reading within the
    // operation stopped.
    ASSERT_FALSE(bool(r.next(record)));
    EXPECT_EQ(record->type(), KIND_END);
}

TEST(Framing, RecordRunningPastTheEndIsRefused)
{
    // An operation record whose G-code length claims far more than the file.
    QByteArray bytes = hex("48424d01") + hex("3ee3000100000000000000000102000000000000") + hex("fffffff0");
    Reader r(bytes);
    ASSERT_FALSE(bool(r.open()));
    Cmd* record = nullptr;
    EXPECT_EQ(int(r.next(record)), 2);
    EXPECT_EQ(r.file.nextOffset(), 4);
}

TEST(Records, ProjectBytes)
{
    auto project = projectRecord(MACHINE_TARVISH2, "0123456789012345678901234567890123456789");
    const QByteArray b = streamOf({project.get()}).mid(4);
    ASSERT_EQ(b.size(), 66);
    // The writer fills all 32 bytes of the name and leaves no closing zero. The reader gives back
    // 31 characters, keeping the last place for the terminator, so a name this long loses one
    // character on the way.
    EXPECT_EQ(b.mid(4, 32), QByteArray("01234567890123456789012345678901"));
    // The timestamp field has 20 bytes: 19 characters and a zero.
    EXPECT_EQ(b.mid(36, 20), QByteArray("2026-01-02T03:04:05") + '\0');
    EXPECT_EQ(b.mid(56), hex("00020002000002000001"));
    Reader r(hex("48424d01") + b);
    ASSERT_FALSE(bool(r.open()));
    Cmd* record = nullptr;
    ASSERT_FALSE(bool(r.next(record)));
    const auto& d = static_cast<CmdProject*>(record)->data();
    EXPECT_STREQ(d.name(), "0123456789012345678901234567890");
    EXPECT_STREQ(d.timestamp(), "2026-01-02T03:04:05");
    EXPECT_EQ(d.quality(), QUALITY_BEST);
    EXPECT_EQ(d.machine(), MACHINE_TARVISH2);
    // Reading the project record also sets the piece form for the rest of the stream. For this
    // machine pieces are in the long form.
    EXPECT_FALSE(r.file.compactPiece);
}

TEST(Records, PieceFormByMachine)
{
    for (MachinesEnum machine : {MACHINE_TARVISH, MACHINE_TARVISH2}) {
        const bool compact = machine != MACHINE_TARVISH2;
        auto project = projectRecord(machine);
        CmdPiece piece;
        piece.init();
        // On the writing side the form is set on the piece by hand and must match the machine in
        // the project record, because the reader takes it from there. A mismatch would shift
        // whatever follows by four bytes.
        piece.setCompact(compact);
        auto& d = piece.data();
        d.setName("A board name that is long");
        d.setFlags(BoardFlagsEnum(BOARD_ROTARY | BOARD_USES_W_AXIS));
        d.setUpi(1000);
        d.setWidth(5500);
        d.setLength(24000);
        d.setDepth(750);
        d.setMinMaxUpi(100, 23000);
        d.setMaxZUpi(400);
        d.setJigName("Corner jig");
        d.setJigWidthOfs(0, 0);
        d.setJigCornerOfs(250);
        d.setNumFaces(2);
        d.setCarveTime(3600);
        d.setNext(777);
        CmdEnd end;
        end.init();
        const QByteArray bytes = streamOf({project.get(), &piece, &end});
        // Magic, project record, piece and the two-byte end record. The two piece forms differ by
        // the four bytes of the greatest z, which the short form does not store.
        ASSERT_EQ(bytes.size(), 4 + 66 + (compact ? 96 : 100) + 2);
        const QByteArray p = bytes.mid(70, compact ? 96 : 100);
        EXPECT_EQ(p.left(2), hex("3223"));
        // The name field is 20 bytes and here always ends in a zero, so 19 characters are kept,
        // unlike the project name, which may fill its field.
        EXPECT_EQ(p.mid(2, 20), QByteArray("A board name that i") + '\0');
        EXPECT_EQ(p.mid(22, 4), hex("008203e8"));
        EXPECT_EQ(p.right(4), hex("00000309"));
        Reader r(bytes);
        ASSERT_FALSE(bool(r.open()));
        Cmd* record = nullptr;
        ASSERT_FALSE(bool(r.next(record)));
        ASSERT_FALSE(bool(r.next(record)));
        ASSERT_EQ(record->size(), compact ? 96 : 100);
        const auto& got = static_cast<CmdPiece*>(record)->data();
        // The 400 set above has no place in the short form, so it reads back as 0 there.
        EXPECT_EQ(got.zMax(), compact ? 0u : 400u);
        EXPECT_STREQ(got.name(), "A board name that i");
        EXPECT_STREQ(got.jigName(), "Corner jig");
        EXPECT_EQ(got.xMax(), 23000u);
        // The F getters divide by the units per inch of the piece: 24000 / 1000 = 24, and 250 /
        // 1000 = 0.25 for the jig offset.
        EXPECT_FLOAT_EQ(got.lengthF(), 24.0f);
        EXPECT_FLOAT_EQ(got.jigCornerOfsF(), 0.25f);
        EXPECT_TRUE(got.isJigged());
        EXPECT_EQ(got.numFaces(), 2);
        EXPECT_EQ(got.carveTime(), 3600u);
        EXPECT_EQ(got.next(), 777u);
        ASSERT_FALSE(bool(r.next(record)));
        EXPECT_EQ(record->type(), KIND_END);
    }
    CmdPiece plain;
    plain.init();
    EXPECT_FALSE(plain.data().isJigged());
}

// A test accessor over fixed bytes.
struct BytesAccessor : DataAccessor {
    // Reads come from bytes at pos and writes gather in out, so writing a record never disturbs
    // what is being read.
    QByteArray bytes;
    int pos = 0;
    QByteArray out;
    int dataOffset() const override { return pos; }
    int setDataOffset(int o) override { return pos = o; }
    int readData(unsigned char* b, int n) override
    {
        n = std::min(n, int(bytes.size()) - pos);
        std::memcpy(b, bytes.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    int writeData(const unsigned char* b, int n) override
    {
        out.append(reinterpret_cast<const char*>(b), n);
        return n;
    }
};

TEST(Records, FaceChecksItsTag)
{
    BytesAccessor a;
    a.bytes = hex("3443000200000005000000f0");
    CmdFace face;
    ASSERT_FALSE(bool(face.read(&a)));
    EXPECT_EQ(face.data().face(), FACE_BACK);
    EXPECT_EQ(face.data().carveTime(), 5u);
    EXPECT_EQ(face.data().next(), 240u);
    BytesAccessor wrong;
    // Only the second tag byte differs from the valid record, so the refusal can only come from
    // the tag.
    wrong.bytes = hex("3444000200000005000000f0");
    EXPECT_EQ(int(face.read(&wrong)), 2);
    BytesAccessor out;
    // The same face object was just refused the wrong record, and it still writes the first one's
    // bytes: a failed read leaves the earlier fields in place.
    ASSERT_FALSE(bool(face.write(&out)));
    EXPECT_EQ(out.out, a.bytes);
}

TEST(Records, BitScaling)
{
    CmdBit bit;
    bit.init();
    auto& d = bit.data();
    d.setMaxZ(5.0f);
    // Depths saturate at both ends, with 254 as the upper limit and not 255.
    EXPECT_EQ(d.maxZByte(), 254);
    d.setMaxZ(-1.0f);
    EXPECT_EQ(d.maxZByte(), 0);
    d.setRPM(10000);
    // Speed is stored in steps of 128 and rounded up: 10000 / 128 = 78.1 becomes 79, which reads
    // back as 10112. The value read is therefore never below the one set.
    EXPECT_EQ(d.rpmByte(), 79);
    EXPECT_EQ(d.rpm(), 10112);
    d.setRadius(0.5f);
    // Lengths are stored in 64ths of an inch, so 0.5 gives 32. Plunge velocity uses 32nds, so 1.5
    // gives 48.
    EXPECT_EQ(d.radiusByte(), 32);
    d.setPlungeVel(1.5f);
    EXPECT_EQ(d.plungeVelByte(), 48);
    d.setRPM(15000);
    EXPECT_EQ(d.rpmByte(), 118);
    // The first four table values saturate, the last pair keeps its low bits.
    d.setCarveVelTbl(QUALITY_GOOD, 5.0f, -1.0f, 1.0f, 1.0f, 4.0f, 8.0f, 30);
    const uint8_t* row = d.carveRow(QUALITY_GOOD);
    EXPECT_EQ(row[0], 30);
    EXPECT_EQ(row[1], 255);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[3], 64);
    EXPECT_EQ(row[4], 32);
    EXPECT_EQ(row[5], 0);   // 256 wraps
    EXPECT_EQ(row[6], 0);   // 256 wraps
}

TEST(Records, BitBytesAndRoundTrip)
{
    CmdBit bit;
    bit.init();
    auto& d = bit.data();
    d.setId(0x1234);
    d.setSecondsToNextChange(0x01020304);
    d.setNext(90);
    d.setName("A bit whose name runs past thirty-one characters");
    d.setRelativeVelocity(true);
    d.setLaserSurfaceOffset(true);
    d.setRadius(0.125f);
    d.setDepth(1.0f);
    d.setVectorVelTbl(0.25f, 2.0f, 0.5f, 1.0f, 0.75f, 0.5f);
    BytesAccessor out;
    ASSERT_FALSE(bool(bit.write(&out)));
    ASSERT_EQ(out.out.size(), 90);
    // After the tag, the fields of a bit record are stored low byte first, unlike those of face
    // and piece records: 0x1234 becomes 34 12 and the offset 90 becomes 5a 00 00 00.
    EXPECT_EQ(out.out.left(14), hex("35530100341204030201" "5a000000"));
    // The name occupies bytes 14 to 45, and its last byte is kept as the terminator.
    EXPECT_EQ(out.out.at(45), '\0');
    EXPECT_EQ(out.out.mid(46, 4), hex("12000840"));
    // The six values again alternate between 64ths and 32nds: 0.25 x 64 = 0x10, 2 x 32 = 0x40, 0.5
    // x 64 = 0x20. As each is a whole number of steps, it can be compared exactly after reading
    // back.
    EXPECT_EQ(out.out.right(6), hex("104020203010"));
    BytesAccessor in;
    in.bytes = out.out;
    in.bytes[2] = 2; // version 2: read without error, left to the firmware
    CmdBit back;
    ASSERT_FALSE(bool(back.read(&in)));
    EXPECT_EQ(back.data().version(), 2);
    EXPECT_EQ(back.data().id(), 0x1234);
    EXPECT_EQ(back.data().secondsToNextChange(), 0x01020304u);
    EXPECT_STREQ(back.data().name(), "A bit whose name runs past thir");
    EXPECT_TRUE(back.data().relativeVelocity());
    EXPECT_TRUE(back.data().laserSurfaceOffset());
    EXPECT_FALSE(back.data().touchBoardSurface());
    float t[6];
    back.data().getVectorVelTbl(t[0], t[1], t[2], t[3], t[4], t[5]);
    EXPECT_EQ(t[4], 0.75f);
    EXPECT_EQ(t[5], 0.5f);
}

TEST(Records, BitFlagSettersTouchOnlyTheirBit)
{
    CmdBit bit;
    bit.init();
    auto& d = bit.data();
    d.setTouchBoardSurface(true);
    d.setSkipBitLoad(true);
    // Setting and then clearing the middle flag must leave the first one standing; the result 0x09
    // holds just the two flags that remain set.
    d.setSkipBitLoad(false);
    d.setSearchExpandedRange(true);
    EXPECT_EQ(d.flags(), 0x09);
}

TEST(Operations, UnknownKindFails)
{
    BytesAccessor a;
    // The tag is valid and the remaining bytes suffice for a head, so only the kind number 9 can
    // cause the failure.
    a.bytes = hex("3ee3000900000000000000000000000000000000");
    CmdOp op;
    EXPECT_EQ(int(op.read(&a)), 2);
    EXPECT_EQ(Op::create(OperationsEnum(9)), nullptr);
}

TEST(Operations, EmptyGCode)
{
    CmdOp op;
    op.init();
    op.setOp(Op::create(OP_GCODE));
    // Twelve bytes of record head and twelve of G-code head, with no data behind them.
    EXPECT_EQ(op.size(), 24);
    BytesAccessor out;
    ASSERT_FALSE(bool(op.write(&out)));
    EXPECT_EQ(out.out, hex("3ee30001000000000000000001020000" "0000000000000000"));
    BytesAccessor in;
    // Four extra bytes follow the record. A read that trusted the stream alone would succeed on
    // them; it must fail because the operation's own length is 0, and the position must stay at
    // 24.
    in.bytes = out.out + hex("00000000");
    CmdOp back;
    ASSERT_FALSE(bool(back.read(&in)));
    float f;
    EXPECT_EQ(int(static_cast<OpGCode*>(back.op())->data(&in, &f, 4)), 2);
    EXPECT_EQ(in.pos, 24);
}

TEST(Operations, FloatsPerPoint)
{
    auto op = Op::create(OP_GCODE);
    auto* g = static_cast<OpGCode*>(op.get());
    // 0x0C sets W axis and laser in the first format, which stays at four floats. 0x10 marks the
    // second format, where one of the two makes five and both make six.
    for (auto [flags, n] : {std::pair{0x0C, 4}, {0x14, 5}, {0x1C, 6}}) {
        g->setFlags(uint16_t(flags));
        EXPECT_EQ(g->floatsPerPoint(), n) << flags;
    }
}

// Writes an operation, puts a record head in front and reads it back as a CmdOp. The returned
// pointer belongs to the record in keep, so it is valid only as long as the caller holds that. The
// accessor is gone on return, so only the head fields can be examined afterwards, not the data.
template<class T>
T* roundTrip(Op& op, std::unique_ptr<CmdOp>& keep)
{
    BytesAccessor out;
    EXPECT_FALSE(bool(op.write(&out)));
    EXPECT_EQ(out.out.size(), op.size());
    keep = std::make_unique<CmdOp>();
    BytesAccessor in;
    // The head is twelve bytes: the tag, the kind as a 16-bit number with the high byte first, and
    // eight zeros. The kind must match the operation written, or the bytes would be read by
    // another class.
    in.bytes = hex("3ee3") + QByteArray(1, '\0') + QByteArray(1, char(op.type())) + QByteArray(8, '\0') + out.out;
    EXPECT_FALSE(bool(keep->read(&in)));
    return static_cast<T*>(keep->op());
}

TEST(Operations, VectorSwappedFields)
{
    auto op = Op::create(OP_VECTOR);
    auto* v = static_cast<OpVector*>(op.get());
    v->setUpi(1000);
    v->setLoop(true);
    v->setThruCut(true);
    // The fraction in y is lost, as these floats are cut to whole numbers before their bytes are
    // swapped: 12.7 comes back as 12.
    v->setOrigin({0, 2500, 12.7f, 0});
    v->setMaxDepth(12.7f);
    // Tab height uses the 16-bit form, so 70000 wraps to 4464, while maximum depth and origin are
    // stored in 32 bits.
    v->setTabHeight(70000);
    v->setMaxPass(125);
    v->setMinimumTabs(3);
    v->setTabsPerFoot(2);
    const unsigned char pts[6] = {1, 2, 3, 4, 5, 6};
    v->setData(pts, 6);
    v->setPoints(1);
    std::unique_ptr<CmdOp> keep;
    auto* back = roundTrip<OpVector>(*v, keep);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->maxDepth(), 12.0f);
    EXPECT_EQ(back->tabHeight(), 4464.0f);
    EXPECT_EQ(back->maxPass(), 125.0f);
    EXPECT_EQ(back->origin().x, 2500.0f);
    EXPECT_EQ(back->origin().y, 12.0f);
    EXPECT_TRUE(back->isLoop());
    EXPECT_TRUE(back->isThruCut());
    // Setting a minimum number of tabs and tabs per foot does not switch tabs on; that is a flag
    // of its own.
    EXPECT_FALSE(back->doTabs());
    EXPECT_EQ(back->length(), 6u);
    EXPECT_EQ(back->minimumTabs(), 3);
}

TEST(Operations, DrillEdgeroutKeyholeDisplayRoundTrip)
{
    auto d = Op::create(OP_DRILL);
    auto* drill = static_cast<OpDrill*>(d.get());
    // Four different coordinates make any exchange of two fields visible, and the negative depth
    // shows that its sign survives.
    drill->setOriginUPI({3, 5, 7, 0});
    drill->setThru(true);
    drill->setDepthUPI(-250);
    drill->setDiameterUPI(125);
    std::unique_ptr<CmdOp> k1;
    auto* dback = roundTrip<OpDrill>(*drill, k1);
    EXPECT_EQ(dback->originUPI(), HB2::Point<int32_t>(3, 5, 7, 0));
    EXPECT_TRUE(dback->isThru());
    EXPECT_EQ(dback->depthUPI(), -250);
    EXPECT_EQ(dback->diameterUPI(), 125u);

    auto e = Op::create(OP_EDGEROUT);
    auto* edge = static_cast<OpEdgerout*>(e.get());
    edge->setClean(true);
    edge->setChainEnd(true);
    edge->setInsetUPI(-10);
    edge->setPassUPI(60);
    std::unique_ptr<CmdOp> k2;
    auto* eback = roundTrip<OpEdgerout>(*edge, k2);
    EXPECT_TRUE(eback->doClean());
    EXPECT_TRUE(eback->chainEnd());
    // Only the end of the chain was set, so this also shows that the two chain marks are stored
    // apart.
    EXPECT_FALSE(eback->chainBegin());
    EXPECT_EQ(eback->insetUPI(), -10);
    EXPECT_EQ(eback->passUPI(), 60u);

    auto kh = Op::create(OP_KEYHOLE);
    auto* key = static_cast<OpKeyhole*>(kh.get());
    key->setDirection(0x20);
    key->setStyle(0x100);
    key->setOriginUPI({0, 100, 200, 0});
    key->setLengthUPI(500);
    std::unique_ptr<CmdOp> k3;
    auto* kback = roundTrip<OpKeyhole>(*key, k3);
    EXPECT_EQ(kback->direction(), 0x20);
    EXPECT_EQ(kback->style(), 0x100);
    EXPECT_EQ(kback->originUPI().y, 200);
    EXPECT_EQ(kback->lengthUPI(), 500u);

    auto ds = Op::create(OP_DISPLAY);
    auto* disp = static_cast<OpDisplay*>(ds.get());
    disp->setContentType(0x3000);
    disp->setContentLanguage(0x0ABC);
    // All bits are offered but only 0x4000 comes back. The type and language set before it must
    // read back unchanged, so an overlay value that is too wide can't spill into them.
    disp->setContentOverlay(0xFFFF);
    disp->setRow(2);
    disp->setColumn(5);
    // The length counts the four letters only, with no closing zero.
    disp->setData("Flip", 4);
    std::unique_ptr<CmdOp> k4;
    auto* sback = roundTrip<OpDisplay>(*disp, k4);
    EXPECT_EQ(sback->contentType(), 0x3000);
    EXPECT_EQ(sback->contentLanguage(), 0x0ABC);
    EXPECT_EQ(sback->contentOverlay(), 0x4000);
    EXPECT_EQ(sback->length(), 4);
}

TEST(Operations, RasterHeadAndEncoderChoice)
{
    auto r = Op::create(OP_RASTER);
    auto* raster = static_cast<OpRaster*>(r.get());
    raster->setUpi(100);
    raster->setOriginUPI({0, 10, 20, 0});
    raster->setSizeUPI({0, 300, 400, 100});
    raster->setDataPpi({0, 1, 1, 64});
    raster->setCarvePpi(10);
    raster->setPatternType(PATTERN_RAW);
    std::vector<short> heights(12, 7);
    // setData encodes at once, so size, resolution and pattern type have to be set before it. 300
    // by 400 units at 100 per inch is 3 by 4 inches, which at one sample per inch makes 12
    // samples, or 24 bytes in the raw form.
    raster->setData(heights.data(), 12, 0);
    EXPECT_EQ(raster->dataLen(), 24u);
    std::unique_ptr<CmdOp> keep;
    auto* back = roundTrip<OpRaster>(*raster, keep);
    EXPECT_EQ(back->patternType(), 1u);
    EXPECT_EQ(back->sizeUPI(), HB2::Point<int32_t>(0, 300, 400, 100));
    EXPECT_EQ(back->dataPpi().z, 64);
    EXPECT_EQ(back->dataLen(), 24u);

    auto r2 = Op::create(OP_RASTER);
    auto* other = static_cast<OpRaster*>(r2.get());
    other->setPatternType(2);
    other->setDataLen(5);
    // No encoding belongs to pattern type 2 here, so the call leaves the length set by hand at 5.
    other->setData(heights.data(), 12, 0);
    EXPECT_EQ(other->dataLen(), 5u);
}

} // namespace recordtests

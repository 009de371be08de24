// The firmware project manager and the carve-time emulator host: stream
// checks, resume, time display, the operation monitor's tree and report,
// the host's qualities, status, abort and run lock, the program dump, and
// the older-line time parsing.
#include "machine/firmware/ConsoleUI.h"
#include "machine/firmware/ProjectManager.h"
#include "machine/firmware/ProjectTracker.h"
#include "machine/host/Emulator.h"
#include "machine/host/EmulatorGlue.h"
#include "machine/host/KTEmulator.h"
#include "machine/host/OpMonitor.h"
#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectFile.h"
#include "machine/stream/ProjectWriter.h"
#include "machine/stream/StreamFormat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Points = std::vector<float>; // x, y, z, feed per point

// A straight cut along X at depth 0.1 from x0 to x1 at y, with a stop at
// each end.
Points line(float x0, float x1, float y, float feed)
{
    // The doubled end points make four points of four floats, 64 bytes in all, which is the
    // operation length the dump test expects.
    return {x0, y, 0.1f, feed, x0, y, 0.1f, feed, x1, y, 0.1f, feed, x1, y, 0.1f, feed};
}

// One bit and the operations cut with it; each entry of ops becomes one GCode operation record.
// skipLoad is handed on to the bit record, asking for the bit not to be loaded.
struct Section {
    const char* bit;
    std::vector<Points> ops;
    bool skipLoad = false;
};
struct FaceSpec {
    FaceEnum face;
    std::vector<Section> sections;
};
// A board described in inches and written in its own units: program() multiplies 12 wide, 30 long
// and 0.75 deep by upi, so 1000 gives 12000, 30000 and 750.
struct PieceSpec {
    const char* name;
    std::vector<FaceSpec> faces;
    // Units per inch; 0 is allowed and makes program() scale the sizes by 1 while the record still
    // says 0.
    unsigned short upi = 1000;
    unsigned length = 0; // units; 0: 30 inches
};

// Keeps the point buffers alive until the writer has written them.
QByteArray program(const std::vector<PieceSpec>& pieces, QualityEnum quality = QUALITY_GOOD, int minor = 0)
{
    ProjectWriter w("Sign", "2026-01-02T03:04:05", MACHINE_TARVISH, quality);
    // When this vector grows, the inner vectors are moved and their float buffers stay where they
    // are, so the addresses already given to setData remain valid until write.
    std::vector<Points> keep;
    for (const PieceSpec& p : pieces) {
        // The max keeps a upi of 0 from turning the width and length into 0. The depth is cut to a
        // whole number, so with upi 0 or 1 the 0.75 becomes 0.
        w.addPiece(p.name, BOARD_FLAT, p.upi, 12 * std::max<unsigned>(p.upi, 1),
                   p.length ? p.length : 30 * std::max<unsigned>(p.upi, 1),
                   unsigned(0.75f * std::max<unsigned>(p.upi, 1)), "", 0, 0, 0, 0, 100);
        for (const FaceSpec& f : p.faces) {
            w.addFace(f.face, 50);
            for (const Section& s : f.sections) {
                CmdBit* bit = w.createBit();
                bit->data().setName(s.bit);
                bit->data().setRadius(0.0625f);
                bit->data().setDepth(1.0f);
                bit->data().setMaxPass(0.25f);
                bit->data().setPlungeVel(1.0f);
                // Qualities 0 to 3 get the same carving values, so any of them finds a filled row
                // in the table.
                for (int q = 0; q < 4; ++q)
                    bit->data().setCarveVelTbl(QualityEnum(q), 0, 2, 0, 0, 0, 0, 20);
                bit->data().setVectorVelTbl(0, 1, 0, 0, 0, 0);
                w.addBit(bit, s.skipLoad);
                for (const Points& pts : s.ops) {
                    keep.push_back(pts);
                    auto* g = static_cast<OpGCode*>(w.createOp(OP_GCODE));
                    g->setOpType(GCODE_VECTOR);
                    g->setChainEnd(true);
                    g->setData(keep.back().data(), uint32_t(keep.back().size() * sizeof(float)));
                    w.addOp(g, 10);
                }
            }
        }
    }
    // Record 0 is the project record. Its minor version is changed before write, so the trailer
    // matches the changed bytes and a reader refuses the version, not the checksum.
    if (minor)
        const_cast<CmdProject*>(static_cast<const CmdProject*>(w.record(0)))->data().setMinor(uint16_t(minor));
    HB2::FioMem mem;
    EXPECT_EQ(w.write(&mem), ERR_NONE);
    return mem.toByteArray();
}

// Appends the CRC-32 of the whole body, magic included, as four bytes with the most significant
// first. Tests that build or alter a stream by hand need it to get past the checksum test.
QByteArray withTrailer(QByteArray body)
{
    HB2::Crc32 crc;
    crc.update(body.constData(), size_t(body.size()));
    const uint32_t v = crc.getCrc32();
    body.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return body;
}

// The smallest useful program: one piece, its front face, and one bit named Eighth that cuts all
// the given operations.
PieceSpec onePiece(std::vector<Points> ops) { return {"Piece", {{FACE_FRONT, {{"Eighth", std::move(ops)}}}}}; }

// A project manager on the emulated motion chain, recording what each
// operation saw.
struct Seen {
    QString bit;
    bool bitLoaded = false;
    HB2::Point<float> boardSize;
};

// Adds one entry to seen for each operation start that the manager reports, including starts of
// operations it skips on a resume. Ends of operations are passed to the base class and not
// recorded.
class RecordingManager : public ProjectManagerMonitor {
public:
    RecordingManager(AbstractUI* ui, OpMonitor* monitor) : ProjectManagerMonitor(ui, monitor) {}
    void onOperation(CmdOp* op, bool starting) override
    {
        // The base class goes first so the monitor is still told. Bit and board may be null at
        // this point, which is recorded as an empty name, not loaded, and a default size.
        ProjectManagerMonitor::onOperation(op, starting);
        if (starting)
            seen.push_back({_bit ? QString::fromLatin1(_bit->name()) : QString(), _bit && _bit->isLoaded(),
                            _board ? _board->getSize() : HB2::Point<float>()});
    }
    std::vector<Seen> seen;
};

// Everything one manager run needs, built in declaration order: mem points into data's buffer, and
// driver and pm take the address of monitor. Moving a member above one it uses would hand out
// something not yet constructed.
struct ManagerRun {
    explicit ManagerRun(const QByteArray& bytes) : data(bytes), mem(data.data(), int(data.size())) {}
    QByteArray data;
    HB2::FioMem mem;
    OpMonitor monitor;
    MotionDriverEmu driver{&monitor};
    ConsoleUI ui{[](const QString&) {}};
    RecordingManager pm{&ui, &monitor};
};

TEST(ProjectManagerStream, trailerThatIsNotTheCrcFailsBeforeAnyRecord)
{
    QByteArray bytes = program({onePiece({line(1, 3, 2, 2)})});
    // Flipping the lowest bit of the last byte damages the trailer alone; all records stay intact.
    // open still succeeds, so the refusal has to come from run, and the empty piece list shows
    // that no piece was noted before it.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    ManagerRun r(bytes);
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    EXPECT_EQ(r.pm.run(0, true), ERR_INVALID_PROJECT);
    EXPECT_TRUE(r.monitor.pieces().isEmpty());
}

TEST(ProjectManagerStream, magicAloneFails)
{
    const QByteArray whole = program({onePiece({line(1, 3, 2, 2)})});
    // Four bytes hold just the magic, with no room for a record or a trailer. The result of open
    // is left unchecked, because the test is about what run answers.
    ManagerRun r(whole.left(4));
    r.pm.open(&r.mem);
    EXPECT_EQ(r.pm.run(0, true), ERR_INVALID_PROJECT);
}

TEST(ProjectManagerStream, versionTwoOneIsUnsupported)
{
    // Minor 1 turns version 2.0 into 2.1 under a matching trailer, so the error is about the
    // version and not about a damaged stream.
    ManagerRun r(program({onePiece({line(1, 3, 2, 2)})}, QUALITY_GOOD, 1));
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    EXPECT_EQ(r.pm.run(0, true), ERR_UNSUPPORTED_VERSION);
}

TEST(ProjectManagerStream, stopsAtTheFirstEndRecord)
{
    const QByteArray once = program({onePiece({line(1, 3, 2, 2)})});
    // Every record again after the end record, under a valid trailer.
    const QByteArray body = once.left(once.size() - 4);
    // mid(4) leaves out the second magic, so a complete second set of records follows the first
    // end record directly. One piece and one operation afterwards show that reading stopped at
    // that first end record.
    ManagerRun r(withTrailer(body + body.mid(4)));
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    EXPECT_EQ(r.pm.run(0, true), ERR_NONE);
    EXPECT_EQ(r.monitor.pieces().size(), 1);
    EXPECT_EQ(r.pm.seen.size(), 1u);
}

TEST(ProjectManagerStream, unitsPerInchZeroKeepsSizesUnscaled)
{
    PieceSpec p = onePiece({line(1, 3, 2, 2)});
    p.upi = 0;
    ManagerRun r(program({p}));
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    ASSERT_EQ(r.pm.run(0, true), ERR_NONE);
    ASSERT_EQ(r.pm.seen.size(), 1u);
    // With upi 0 the record holds 30 by 12 units and a depth of 0, since 0.75 is cut to 0. The
    // manager passes these numbers on without dividing by the 0.
    EXPECT_EQ(r.pm.seen[0].boardSize, HB2::Point<float>(0, 30, 12, 0));
}

TEST(ProjectManagerStream, defaultQualityIsIgnored)
{
    ManagerRun r(program({onePiece({line(1, 3, 2, 2)})}, QUALITY_BEST));
    // The default value set before open leaves room for the quality stored in the project, so BEST
    // shows afterwards.
    r.pm.setQuality(QUALITY_DEFAULT);
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    EXPECT_EQ(r.pm.quality(), QUALITY_BEST);
    r.pm.setQuality(QUALITY_GOOD);
    // A number outside the known qualities is ignored as well, and the GOOD set just before stays
    // in force.
    r.pm.setQuality(QualityEnum(7));
    EXPECT_EQ(r.pm.quality(), QUALITY_GOOD);
}

// The offsets just after each record, in stream order.
std::vector<std::pair<int, int>> recordOffsets(QByteArray bytes)
{
    // The bytes come in by value because FioMem is given a writable pointer; the reader works on
    // this function's own copy.
    HB2::FioMem mem(bytes.data(), int(bytes.size()));
    ProjectFile reader;
    std::vector<std::pair<int, int>> out;
    if (reader.init(&mem, 0, false))
        return out;
    for (;;) {
        Cmd* record = nullptr;
        // Reading stops on an error, when no record comes back, or after the end record, which is
        // still listed. A damaged stream therefore gives a shorter list and no failure here.
        if (reader.getNextCmd(record) || !record)
            break;
        out.push_back({record->type(), reader.fileOffset()});
        if (record->type() == StreamFormat::KIND_END)
            break;
    }
    return out;
}

TEST(ProjectManagerResume, insideTheLastBitSectionOfAFaceLoadsItsBit)
{
    // The front face has two bit sections, the second marked to skip its load, and the back face
    // has a third. Resuming in the second section means the first bit is passed over, so the skip
    // mark can't be trusted.
    PieceSpec p{"Piece",
                {{FACE_FRONT, {{"First", {line(1, 3, 2, 2)}}, {"Second", {line(4, 6, 2, 2)}, true}}},
                 {FACE_BACK, {{"Third", {line(1, 2, 2, 2)}}}}}};
    const QByteArray bytes = program({p});
    // Resume at the start of the second section's operation record.
    const auto offsets = recordOffsets(bytes);
    int secondBit = 0, bits = 0;
    // The offset just after a record is where the next one starts, so the offset kept for the
    // second bit record is the start of the operation cut with it. The count goes up for bit
    // records alone, because the kind is tested first.
    for (auto [kind, offset] : offsets)
        if (kind == StreamFormat::KIND_BIT && ++bits == 2)
            secondBit = offset;
    // An offset of 0 would start the run from the beginning, and the checks below would then
    // describe an ordinary run.
    ASSERT_GT(secondBit, 0);

    ManagerRun r(bytes);
    ASSERT_EQ(r.pm.open(&r.mem), ERR_NONE);
    ASSERT_EQ(r.pm.run(unsigned(secondBit), true), ERR_NONE);
    // The first operation was skipped; the second runs with its bit loaded
    // although its record says to skip the load.
    ASSERT_EQ(r.pm.seen.size(), 3u);
    EXPECT_EQ(r.pm.seen[0].bit, QString()); // skipped: no bit chosen yet
    EXPECT_EQ(r.pm.seen[1].bit, QStringLiteral("Second"));
    EXPECT_TRUE(r.pm.seen[1].bitLoaded);
    const auto pieces = r.monitor.pieces();
    ASSERT_EQ(pieces.size(), 1);
    // A skipped operation keeps its place in the tree with 0 ms, so the second operation is still
    // found at index 1.
    EXPECT_EQ(pieces[0].faces[0].ops[0].ms, 0);
    EXPECT_GT(pieces[0].faces[0].ops[1].ms, 0);
}

TEST(ProjectManagerInfo, fileBrowserTexts)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("sign.tvp")));
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program({onePiece({line(1, 3, 2, 2)})}));
    file.close();
    ConsoleUI ui{[](const QString&) {}};
    ProjectManager pm(&ui);
    char name[64] = "x";
    char type = 'F';
    // type is both input and output: the caller's letter survives for a flat board, while the
    // failing call further down sets it to a space and empties the name.
    EXPECT_TRUE(pm.projName(path.constData(), name, type));
    EXPECT_STREQ(name, "Sign");
    EXPECT_EQ(type, 'F'); // a flat board leaves the letter as it was
    char text[512] = {};
    EXPECT_TRUE(pm.projSize(path.constData(), text));
    // Sizes are shown in inches: 30000, 12000 and 750 units at 1000 units per inch.
    EXPECT_STREQ(text, " L: 30.00 W: 12.00 D: 0.75");
    text[0] = 0;
    EXPECT_TRUE(pm.projInfo(path.constData(), text));
    EXPECT_TRUE(QByteArray(text).contains(" Type:   Board\n"));
    EXPECT_TRUE(QByteArray(text).contains(" Face: Front\n Time:  0:00\n"));
    EXPECT_TRUE(QByteArray(text).endsWith(" Bit: Eighth\n"));
    EXPECT_FALSE(pm.projName(dir.filePath(QStringLiteral("none.tvp")).toUtf8().constData(), name, type));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(type, ' ');
}

// Counts the offsets handed to a tracker while the base class still stores them, so lastOffset can
// be checked beside the number of writes.
class CountingTracker : public ProjectTracker {
public:
    void setOffset(unsigned offset) override
    {
        ProjectTracker::setOffset(offset);
        ++writes;
    }
    int writes = 0;
};

TEST(ProjectManagerTime, countdownLines)
{
    ConsoleUI ui{[](const QString&) {}};
    ProjectManager pm(&ui);
    const unsigned elapsed[4] = {0, 0, 0, 1};
    // Entry 3 feeds the remaining time and entry 2 the board flip, both in seconds. 3600 - 1 =
    // 3599 s shows 0 whole hours with the minutes rounded up to 60; 600 s shows as 10 minutes.
    const unsigned targets[4] = {0, 0, 600, 3600};
    pm.setCounters(elapsed, targets);
    pm.setCurrentFace(FACE_FRONT);
    pm._updateTimeDisplay();
    EXPECT_STREQ(pm.line(2), "Time Remaining: 00h:60m");
    EXPECT_STREQ(pm.line(1), ""); // face 1 and no bit change to come
    EXPECT_STREQ(pm.line(0), "");
    // The flip and bit change lines stay empty for the front face and are filled once the back
    // face is current. A bit change with no target shows dashes in place of a time.
    pm.setCurrentFace(FACE_BACK);
    pm._updateTimeDisplay();
    EXPECT_STREQ(pm.line(1), "Bit Change in: --h:--m");
    EXPECT_STREQ(pm.line(0), "Flip Board in: 00h:10m");
}

TEST(ProjectManagerTime, trackerGetsAnOffsetEverySixteenSeconds)
{
    ConsoleUI ui{[](const QString&) {}};
    ProjectManager pm(&ui);
    // A GCode operation has to be the current record here, as it would be while the machine is
    // cutting. It is set up by hand because no stream is read.
    CmdOp op;
    op.setOp(Op::create(OP_GCODE));
    pm.setCurrentRecord(&op);
    pm.setProgressOffset(1234);
    const char *l1 = nullptr, *l2 = nullptr, *l3 = nullptr;
    // Each call counts as one second, so 32 calls give 32 total seconds even without a tracker.
    for (int i = 0; i < 32; ++i)
        pm._updateProgress(l1, l2, l3); // no tracker: nothing written
    EXPECT_EQ(pm.totalSeconds(), 32u);
    EXPECT_STREQ(l1, "Time Remaining: --h:--m");

    auto tracker = std::make_unique<CountingTracker>();
    // The manager takes over the tracker in setTracker. This plain pointer stays usable for the
    // checks because the manager still holds the tracker when they run.
    CountingTracker* t = tracker.get();
    pm.setTracker(std::move(tracker));
    const unsigned zero[4] = {0, 0, 0, 0};
    // Counting starts again from zero, so the next 32 seconds hold exactly two spans of 16 and
    // give two writes.
    pm.setCounters(zero, zero);
    for (int i = 0; i < 32; ++i)
        pm._updateProgress(l1, l2, l3);
    EXPECT_EQ(t->writes, 2);
    EXPECT_EQ(t->lastOffset(), 1234u);
}

TEST(ProjectTrackerFile, offsetsNextToTheProgram)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("sign.tvp")));
    // The tracker file's name is the program's name with its last letter replaced by r, so
    // sign.tvp gets sign.tvr in the same directory.
    EXPECT_EQ(ProjectTracker::_getTrackerName(path.constData()), path.left(path.size() - 1).toStdString() + "r");
    {
        ProjectTracker tracker;
        ASSERT_TRUE(tracker.init(path.constData()));
        tracker.setOffset(900);
        tracker.setOffset(12345);
        // A smaller offset after a larger one must not move the resume point back: of 900, 12345
        // and 700, getOffset returns 12345.
        tracker.setOffset(700);
        tracker.stop(false);
    }
    EXPECT_EQ(ProjectTracker::getOffset(path.constData()), 12345u);
    // After clear the offset reads as 0, the same value that makes run start from the beginning.
    ProjectTracker::clear(path.constData());
    EXPECT_EQ(ProjectTracker::getOffset(path.constData()), 0u);
}

TEST(OpMonitorTree, runtimesAndReport)
{
    OpMonitor m;
    m.noteCommand(StreamFormat::KIND_PROJECT, QStringLiteral("Sign"));
    m.noteCommand(StreamFormat::KIND_PIECE, QStringLiteral("Piece"));
    m.noteCommand(StreamFormat::KIND_FACE, QStringLiteral("Front"));
    m.startOp(OP_GCODE);
    // One tick stands for one millisecond, so 1500 ticks make the first operation 1500 ms long.
    for (int i = 0; i < 1500; ++i)
        m.tick();
    m.endOp();
    m.noteCommand(StreamFormat::KIND_FACE, QStringLiteral("Back"));
    m.startOp(OP_GCODE);
    for (int i = 0; i < 2600; ++i)
        m.tick();
    m.endOp();
    m.noteCommand(StreamFormat::KIND_END, QString());
    // The list walks the tree from the top: project, piece, then each face followed by its
    // operations. Entries are whole seconds with the rest cut off: 4100 ms gives 4, 1500 gives 1
    // and 2600 gives 2.
    EXPECT_EQ(m.runtimes(), (QList<int>{4, 4, 1, 1, 2, 2}));
    EXPECT_EQ(m.report(), QStringLiteral("Project is 4100 ms.\n"
                                         "  Piece is 4100 ms.\n"
                                         "    Face is 1500 ms.\n"
                                         "      Op 1 took 1500 ms.\n"
                                         "    Face is 2600 ms.\n"
                                         "      Op 1 took 2600 ms.\n"));
}

TEST(OpMonitorTree, faceSecondsAreTruncatedOneByOne)
{
    OpMonitor m;
    m.noteCommand(StreamFormat::KIND_PROJECT, QStringLiteral("Sign"));
    m.noteCommand(StreamFormat::KIND_PIECE, QStringLiteral("Piece"));
    m.noteCommand(StreamFormat::KIND_FACE, QStringLiteral("Front"));
    for (int ms : {1500, 499, 1000}) {
        m.startOp(OP_GCODE);
        for (int i = 0; i < ms; ++i)
            m.tick();
        m.endOp();
    }
    m.startOp(OP_DISPLAY); // no moves: 0 ms
    m.endOp();
    m.noteCommand(StreamFormat::KIND_END, QString());
    // The operations give 1, 0, 1 and 0 s. Face, piece and project hold 2999 ms in all and show 2,
    // where rounding would give 3. The display operation without a tick still gets its own entry.
    EXPECT_EQ(m.runtimes(), (QList<int>{2, 2, 2, 1, 0, 1, 0}));
}

TEST(OpMonitorTree, aSecondPieceClosesTheFirstPiecesLastFace)
{
    OpMonitor m;
    m.noteCommand(StreamFormat::KIND_PROJECT, QStringLiteral("Sign"));
    for (const char* piece : {"One", "Two"}) {
        m.noteCommand(StreamFormat::KIND_PIECE, QString::fromLatin1(piece));
        // Each piece gets a face of 1000 ms and one of 2000 ms. Nothing reports the end of a face,
        // so the next piece or the end record has to close it; otherwise a piece would miss its
        // last 2000 ms.
        for (int face = 0; face < 2; ++face) {
            m.noteCommand(StreamFormat::KIND_FACE, QStringLiteral("Front"));
            m.startOp(OP_GCODE);
            for (int i = 0; i < 1000 * (face + 1); ++i)
                m.tick();
            m.endOp();
        }
    }
    m.noteCommand(StreamFormat::KIND_END, QString());
    const auto pieces = m.pieces();
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].ms, 3000);
    EXPECT_EQ(pieces[1].ms, 3000);
    EXPECT_EQ(m.projectMs(), 6000);
}

TEST(EmulatorHost, qualities)
{
    const QByteArray bytes = program({onePiece({line(1, 3, 2, 2)})}, QUALITY_BEST);
    // The default keeps the program's own BEST, and known values replace it. The unknown 7 ends as
    // DRAFT here, unlike ProjectManager::setQuality, which ignores it.
    const struct {
        Emulator::QualEnum asked;
        int used;
    } cases[] = {{Emulator::QUAL_DEFAULT, QUALITY_BEST}, {Emulator::QUAL_GOOD, QUALITY_GOOD},
                 {Emulator::QualEnum(7), QUALITY_DRAFT}, {Emulator::QUAL_OPTIMAL, QUALITY_OPTIMAL}};
    for (auto c : cases) {
        // A new emulator for each case keeps one run's quality from reaching the next.
        Emulator e(bytes);
        EXPECT_EQ(e.run(c.asked), ERR_NONE);
        EXPECT_EQ(e.firmwareQuality(), c.used) << int(c.asked);
    }
}

TEST(EmulatorHost, statusLines)
{
    Emulator idle{QByteArray()};
    // Before a run the line holds the quality alone, with no piece, face, operation or time.
    EXPECT_EQ(idle.status(), QStringLiteral("Quality: Default"));
    idle.setQuality(Emulator::QUAL_BEST);
    EXPECT_EQ(idle.status(), QStringLiteral("Quality: Best"));
    // The time comes in as milliseconds: 75000 is 1 minute 15 seconds, shown without hours. The
    // 3725000 below is 1 hour, 2 minutes and 5 seconds, and gets the hours field as well.
    const QString line =
        Emulator::statusLine(2, QStringLiteral("Piece"), QStringLiteral("Front"), QStringLiteral("GCode"), 75000, true);
    EXPECT_EQ(line, QStringLiteral("Quality: Good, Piece: Piece, Face: Front, Op: GCode, Est. Time: 01:15"));
    EXPECT_TRUE(Emulator::statusLine(1, {}, {}, {}, 3725000, true).endsWith(QStringLiteral(", Est. Time: 01:02:05")));
}

TEST(EmulatorHost, infoOnAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.tvp"));
    Emulator e(path);
    // A non-zero result means failure. The reason goes into the same text the dump would fill,
    // with the path in it.
    EXPECT_TRUE(e.info());
    EXPECT_EQ(e.getInfo(), QStringLiteral("Error initializing project ") + path + QLatin1Char('\n'));
}

TEST(EmulatorHost, dumpOfASmallProgram)
{
    Emulator e(program({onePiece({line(1, 3, 2, 2)})}));
    EXPECT_EQ(e.info(), ERR_NONE);
    const QStringList lines = e.getInfo().split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("Project:"), QStringLiteral("\tName: Sign"), QString(), // the date line, checked apart
        QStringLiteral("\tMachine: 0x0001"), QStringLiteral("\tVersion: 2.0"), QStringLiteral("\tQuality: Good"),
        QStringLiteral("\tPieces: 1"), QStringLiteral("Piece:"), QStringLiteral("\tName: Piece(Board)"),
        QStringLiteral("\tFlags: 0x0000"), QStringLiteral("\tUPI: 1000"), QStringLiteral("\tLength: 30000(30\")"),
        QStringLiteral("\tWidth: 12000(12\")"), QStringLiteral("\tDepth: 750(0.75\")"), QStringLiteral("\tTime: 100"),
        QStringLiteral("\tFaces: 1")};
    // The loop below indexes lines by the expected positions, so a dump that is too short has to
    // end the test here.
    ASSERT_GE(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (i == 2)
            continue;
        EXPECT_EQ(lines[i], expected[i]) << i;
    }
    EXPECT_TRUE(lines[2].startsWith(QLatin1Char('\t')));
    EXPECT_TRUE(lines.contains(QStringLiteral("Bit:")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tName: Eighth")));
    // The diameter is twice the radius of 0.0625 that program() gives each bit.
    EXPECT_TRUE(lines.contains(QStringLiteral("\tDiameter: 0.125")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tFlags: Touch Plate Absolute Velocity")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tType: GCode")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tChainBegin: off")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tChainEnd on")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\tOp: Vector")));
    // Four points of four 4-byte floats make 64 bytes.
    EXPECT_TRUE(lines.contains(QStringLiteral("\tLength 64")));
    // The text ends with a line break, so the split leaves an empty last entry and End is the one
    // before it.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("End"));
}

TEST(KTEmulatorParse, timesMessagesAndErrors)
{
    KTEmulator kt{QByteArray()};
    // Lines are read in order, and a message belongs to the quality named before it: this one
    // follows DRAFT and comes before GOOD, so GOOD has none. Three-digit hours must be accepted
    // too.
    EXPECT_TRUE(kt.parse({QStringLiteral("DRAFT: 00:01:00"), QStringLiteral("MESSAGE: 1,2: Load board"),
                          QStringLiteral("GOOD: 00:12:05"), QStringLiteral("OPTIMAL: 123:00:01")}));
    EXPECT_EQ(kt.getTimeString(Emulator::QUAL_GOOD), QStringLiteral("00:12:05"));
    // 12 minutes and 5 seconds are 12 * 60 + 5 = 725 s.
    EXPECT_EQ(kt.getTimeSeconds(Emulator::QUAL_GOOD), 725);
    EXPECT_EQ(kt.getTimeSeconds(Emulator::QUAL_OPTIMAL), 123 * 3600 + 1);
    // A quality with no line in the output reads as 0 seconds and is no error.
    EXPECT_EQ(kt.getTimeSeconds(Emulator::QUAL_BEST), 0);
    EXPECT_EQ(kt.getMessages(Emulator::QUAL_DRAFT), QStringList{QStringLiteral("1,2: Load board")});
    EXPECT_TRUE(kt.getMessages(Emulator::QUAL_GOOD).isEmpty());

    KTEmulator failed{QByteArray()};
    // An error line makes the parse fail even though a valid time came first. The error text is
    // kept without its ERROR prefix. Empty output also counts as a failure.
    EXPECT_FALSE(failed.parse({QStringLiteral("DRAFT: 00:01:00"), QStringLiteral("ERROR: Exception 3 (0x3) at line 10")}));
    EXPECT_EQ(failed.getError(), QStringList{QStringLiteral("Exception 3 (0x3) at line 10")});
    KTEmulator nothing{QByteArray()};
    EXPECT_FALSE(nothing.parse({}));
}

TEST(KTEmulatorParse, refusedProgramReportsItsError)
{
    KTEmulator kt(QByteArray("not a program"));
    EXPECT_FALSE(kt.run());
    EXPECT_FALSE(kt.getError().isEmpty());
}

// One cut of 10 inches at 1 in/s on a flat board of 30 x 12 inches, from 2
// inches along at y 2. The operation's time, worked out by hand: from home
// (the machine's 0, where loading and the touch-off leave it) to the
// clearance above the start: 28.0 in of X (the board is measured from its
// far end), 2.0 in of Y and 0.51 in of Z (0.25 in above a surface found
// 5000 counts below home), together 28.076 in; then down 0.35 in to the
// cut depth, the 10-inch cut, and 0.35 in back up to the clearance: 38.776
// inches at 1 in/s. Each of the four moves starts and ends at rest, and the
// ramps take a few milliseconds each.
TEST(EmulatorEndToEnd, straightCutTakesItsHandWorkedTime)
{
    Emulator e(program({onePiece({line(2, 12, 2, 1)})}));
    ASSERT_EQ(e.run(Emulator::QUAL_DEFAULT), ERR_NONE);
    const QList<int> runtime = e.getRuntime();
    // The four entries are project, piece, face and the single operation.
    ASSERT_EQ(runtime.size(), 4);
    const QString report = e.getInfo();
    const QString op = report.split(QLatin1Char('\n')).filter(QStringLiteral("Op 1 took")).value(0);
    // The second field from the end is the number in front of "ms." in the report line. If no such
    // line exists, value(0) gives an empty string and the time becomes 0, so the check below fails
    // instead of the test crashing.
    const double ms = op.section(QLatin1Char(' '), -2, -2).toDouble();
    // Five percent, about 1939 ms, leaves room for the ramps that the hand-worked time does not
    // count.
    EXPECT_NEAR(ms, 38776, 0.05 * 38776) << report.toStdString();
    EXPECT_EQ(runtime[0], int(ms) / 1000);
}

// A long program: 40 passes of 100 inches at 2 in/s (about 2000 s).
QByteArray longProgram()
{
    Points pts;
    // Even passes run from X 5 to 105 and odd ones back, with Y 0.1 further on each time, so the
    // cut is one zigzag in a single operation. 40 passes of 100 inches at 2 in/s give the 2000 s.
    for (int i = 0; i < 40; ++i) {
        const float y = 1 + 0.1f * float(i);
        const float x0 = i % 2 ? 105.0f : 5.0f, x1 = i % 2 ? 5.0f : 105.0f;
        pts.insert(pts.end(), {x0, y, 0.1f, 2, x1, y, 0.1f, 2});
    }
    PieceSpec p{"Long", {{FACE_FRONT, {{"Eighth", {pts}}}}}};
    return program({p});
}

TEST(EmulatorEndToEnd, abortEndsALongRunQuickly)
{
    Emulator e(longProgram());
    e.start();
    // Wait until the operation runs.
    QElapsedTimer wait;
    wait.start();
    // The abort has to arrive while the operation is running, since that is the case being timed.
    // The status is polled for up to 20 seconds, and the assertion after the loop catches a run
    // that did not get there.
    while (!e.status().contains(QStringLiteral("Op: GCode")) && wait.elapsed() < 20000)
        QThread::msleep(2);
    ASSERT_TRUE(e.status().contains(QStringLiteral("Op: GCode")));
    QElapsedTimer timer;
    timer.start();
    e.abort();
    // The wait allows 5 seconds so that a slow abort shows up as a measured time over 100 ms and
    // not as a thread still running.
    ASSERT_TRUE(e.wait(5000));
    const qint64 took = timer.elapsed();
    EXPECT_LT(took, 100);
    EXPECT_EQ(e.getError(), ERR_ABORTED);
    EXPECT_STREQ(e.getError().message(), "Aborted");
    EXPECT_FALSE(Error::aborted()); // the flag does not outlive the run
}

TEST(EmulatorEndToEnd, secondRunWaitsAndGivesTheSameResult)
{
    const QByteArray bytes = program({onePiece({line(2, 12, 2, 2), line(2, 12, 3, 2)})});
    Emulator alone(bytes);
    ASSERT_EQ(alone.run(Emulator::QUAL_GOOD), ERR_NONE);

    // The long run holds the run lock, so the second emulator has to wait its turn. It must not be
    // started before the first is seen working, or it might take the lock itself.
    Emulator first(longProgram());
    Emulator second(bytes);
    second.setQuality(Emulator::QUAL_GOOD);
    first.start();
    QElapsedTimer wait;
    wait.start();
    while (!first.status().contains(QStringLiteral("Op: GCode")) && wait.elapsed() < 20000)
        QThread::msleep(2);
    second.start();
    bool sawWaiting = false;
    // The waiting text is polled for up to 500 rounds of at least a millisecond each, as the
    // second thread needs a moment to reach the lock.
    for (int i = 0; i < 500 && !sawWaiting; ++i) {
        sawWaiting = second.status().endsWith(QStringLiteral(", waiting for another estimate"));
        QThread::msleep(1);
    }
    EXPECT_TRUE(sawWaiting);
    // Aborting the first run frees the lock. The second must then finish without an error and
    // match the run made alone, which shows that neither the abort nor any state of the first run
    // carries over.
    first.abort();
    ASSERT_TRUE(first.wait(10000));
    ASSERT_TRUE(second.wait(60000));
    EXPECT_EQ(second.getError(), ERR_NONE);
    EXPECT_EQ(second.getRuntime(), alone.getRuntime());
    EXPECT_EQ(second.getInfo(), alone.getInfo());
}

// Two bit sections: the program's time is the sum of its operations', and
// each operation takes what it takes in a program of its own.
TEST(EmulatorEndToEnd, bitChangeAddsTheOperationsTimes)
{
    const Points a = line(2, 8, 2, 2), b = line(3, 9, 4, 1);
    PieceSpec both{"Piece", {{FACE_FRONT, {{"First", {a}}, {"Second", {b}}}}}};
    Emulator two(program({both}));
    ASSERT_EQ(two.run(Emulator::QUAL_DEFAULT), ERR_NONE);

    auto opMs = [](const QString& report) {
        QList<double> out;
        // Both operations are listed as Op 1, one for each bit section, so this filter finds two
        // lines although there is one face.
        for (const QString& l : report.split(QLatin1Char('\n')).filter(QStringLiteral("Op 1 took")))
            out.append(l.section(QLatin1Char(' '), -2, -2).toDouble());
        return out;
    };
    const QList<double> ops = opMs(two.getInfo());
    ASSERT_EQ(ops.size(), 2);
    const QString project = two.getInfo().section(QLatin1Char('\n'), 0, 0);
    // The sum is a double, which arg prints with six significant digits; whole milliseconds below
    // 1,000,000 therefore come out as plain integers, as in the report.
    EXPECT_EQ(project, QStringLiteral("Project is %1 ms.").arg(ops[0] + ops[1]));
    EXPECT_EQ(two.getRuntime()[0], int(ops[0] + ops[1]) / 1000);

    Emulator first(program({onePiece({a})}));
    ASSERT_EQ(first.run(Emulator::QUAL_DEFAULT), ERR_NONE);
    // The first operation is compared to the millisecond with the same cut in a program without a
    // bit change.
    EXPECT_EQ(opMs(first.getInfo()).value(0), ops[0]);
}

// A program the machine cannot carry out ends the estimate with the
// firmware's error, at once: a coordinate that is no number, an infinite
// feed, a board longer than any the machine takes (the record holds whole
// units: 2^32 - 1 inches is the longest it can say). The same board's
// program as the project writes it times as before.
TEST(EmulatorEndToEnd, programsPastWhatTheMachineCanDoCannotBeTimed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PieceSpec huge = onePiece({line(2, 12, 2, 1)});
    // With one unit per inch the largest length the record can hold is read as that many inches.
    // Width 12 and depth 0 follow from the same upi.
    huge.upi = 1;
    huge.length = 0xFFFFFFFFu;
    struct Case {
        QByteArray program;
        ErrEnum expected;
        const char* label;
    };
    const Case cases[] = {
        {program({onePiece({{2, 2, 0.1f, 1, nan, 2, 0.1f, 1}})}), ERR_INVALID_PARAMETERS, "NaN coordinate"},
        {program({onePiece({{2, 2, 0.1f, 1, 12, 2, 0.1f, inf}})}), ERR_INVALID_PARAMETERS, "infinite feed"},
        {program({huge}), ERR_BOARD_SIZE, "board of 4e9 inches"},
    };
    for (const Case& c : cases) {
        Emulator e(c.program);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(int(e.run(Emulator::QUAL_DEFAULT)), int(c.expected)) << c.label;
        // The refusal must come early, not after planning the motion, and the next check makes
        // sure that it was not the tick budget that ended the run.
        EXPECT_LT(timer.elapsed(), 1000) << c.label;
        EXPECT_FALSE(e.endedByBudget()) << c.label;
    }

    // The straight cut above: 39,226 ms before the checks came (the
    // hand-worked 38.776 s and the ramps).
    Emulator good(program({onePiece({line(2, 12, 2, 1)})}));
    ASSERT_EQ(good.run(Emulator::QUAL_DEFAULT), ERR_NONE);
    ASSERT_FALSE(good.getRuntime().isEmpty());
    // 39226 ms cut to whole seconds. The exact report text below pins the time to the millisecond,
    // so any change in motion planning shows up here.
    EXPECT_EQ(good.getRuntime()[0], 39);
    EXPECT_TRUE(good.getInfo().contains(QStringLiteral("took 39226 ms"))) << good.getInfo().toStdString();
}

// The inputs the fuzzer found, in the emulator target's own form: a program
// without its magic (added when missing) and without its checksum (always
// added). Each ends within a second with the firmware's error.
TEST(EmulatorEndToEnd, fuzzerFindingsEndQuicklyWithTheFirmwaresError)
{
    const char* const names[] = {"fcast-calcsize.bin",   "fcast-normalized.bin", "fcast-target.bin",
                                 "fcast-velocity.bin",   "fcast-vmax.bin",       "hang-original-1050b.bin",
                                 "hang-servo-points.bin"};
    for (const char* name : names) {
        QFile file(QStringLiteral(HB_TEST_DATA "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray raw = file.readAll();
        const QByteArray magic(reinterpret_cast<const char*>(StreamFormat::MAGIC), 4);
        QElapsedTimer timer;
        timer.start();
        // The dump gets the raw bytes with neither magic nor trailer added. Its result does not
        // matter; it has to return within the time limit shared with the run.
        Emulator dump(raw);
        dump.info();
        Emulator run(withTrailer(raw.startsWith(magic) ? raw : magic + raw));
        const Error e = run.run(Emulator::QUAL_DRAFT);
        EXPECT_LT(timer.elapsed(), 1000) << name;
        EXPECT_TRUE(e.code() == ERR_BOARD_SIZE || e.code() == ERR_INVALID_PARAMETERS)
            << name << ": " << e.message();
        EXPECT_FALSE(Error::aborted()) << name;
    }
}

// Past its budget of servo ticks a run ends as an abort would, and says why.
TEST(EmulatorEndToEnd, theTickBudgetEndsARunAndTheReportSaysSo)
{
    const QByteArray bytes = longProgram(); // about 2,000 s of motion
    // What a real program of this size may plan: one longest move (the
    // travel's diagonal, about 238 inches, at one count per tick) per four
    // bytes and 16 for the run's own moves.
    const double longest = std::sqrt(168.0 * 168 * 2 + 15.75 * 15.75 + 2.84 * 2.84) * 38400;
    // The size is divided as an integer, so up to three leftover bytes add nothing. The tolerance
    // is one millionth of the expected value, enough for floating-point rounding.
    EXPECT_NEAR(double(Emulator::tickBudget(bytes.size())), (bytes.size() / 4 + 16) * longest,
                1e-6 * (bytes.size() / 4 + 16) * longest);
    // The same program must finish under its normal budget, which shows that the stop further down
    // comes from the lowered limit.
    Emulator whole(bytes);
    ASSERT_EQ(whole.run(Emulator::QUAL_DEFAULT), ERR_NONE);
    EXPECT_FALSE(whole.endedByBudget());

    // The limit is static and applies to every emulator in the process, and it replaces the budget
    // worked out from the program's size.
    Emulator::limitTicks(100000);
    EXPECT_EQ(Emulator::tickBudget(bytes.size()), 100000);
    Emulator cut(bytes);
    QElapsedTimer timer;
    timer.start();
    const Error e = cut.run(Emulator::QUAL_DEFAULT);
    // Zero restores the budget worked out from the size. It is set right after the run, before any
    // check, so that later tests are not cut short; the last line confirms it.
    Emulator::limitTicks(0);
    EXPECT_EQ(e.code(), ERR_MOTION_FAILURE);
    EXPECT_TRUE(cut.endedByBudget());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(cut.getInfo().contains(QStringLiteral("Stopped after 0.0 hours of planned motion")))
        << cut.getInfo().toStdString();
    EXPECT_FALSE(Error::aborted());
    EXPECT_GT(Emulator::tickBudget(bytes.size()), 100000);
}

} // namespace

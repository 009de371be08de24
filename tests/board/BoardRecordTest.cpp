// The project board record and project files: the bytes of a default board,
// round trips, records of older versions, refusals of damaged files, and a
// save that fails without harming the old file.
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "support/Absent.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/Prefs.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "core/Md5.h"
#include "core/RecordChecksumTrailer.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <QPointF>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace boardrecordtest {

namespace {

// Checks a board's record by writing boards to memory or disk, reading them back and comparing
// fields, bytes and error texts. writeWith and readRecord wrap a Fio stream round a byte array,
// and recordOf joins the former to the board's own save. For layouts of lower versions, an Old
// description goes through oldRecord, which writes the fields one by one as that version orders
// them and closes with the digest. Some tests then patch such bytes in place. The default bit and
// the constraint list are shared by the whole process, so tests reset the one and compare counts
// of the other.
std::unique_ptr<Board> defaultBoard()
{
    auto board = std::make_unique<Board>(128, 1536, 1024, 96, Board::Inches, QStringLiteral("A"), false, false,
                                         false, false);
    // A fixed id of 0 keeps the record's bytes the same from run to run, which the byte-for-byte
    // test needs.
    board->boardId = Base32();
    board->boardId.fromUInt(0);
    return board;
}

// Runs the body against a stream over a growing byte array. A body that returns false fails the
// test with the stream's error text, yet the bytes written so far still come back.
QByteArray writeWith(const std::function<bool(Fio*)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(body(&fio)) << fio.errorText.toStdString();
    fio.close();
    return bytes;
}

// This is the bare record without the file header that ProjectFile puts before it. Saving is not
// free of side effects: it drops dead bits from the board.
QByteArray recordOf(Board* board)
{
    return writeWith([&](Fio* f) { return board->save(f); });
}

// Reads a record; the board (owned by the caller) and the first error.
std::unique_ptr<Board> readRecord(QByteArray bytes, QString* error = nullptr)
{
    // QBuffer needs an array it may modify, which is why the bytes are taken by value; the
    // caller's copy stays as it was.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    std::unique_ptr<Board> board(Board::load(&fio));
    if (error)
        *error = fio.errorText;
    return board;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reading a project checks its carvings' depths against the board's own
// carving bit, as the compile does, not against the program's default bit the
// board holds until its bits are read: a region cut 0.375 in deep with a bit
// that reaches half an inch says nothing, one cut 0.6 in deep says so once.
TEST(ProjectRecord, TheDepthCheckOnReadingUsesTheBoardsOwnBits)
{
    // The fallback reaches 0.25 in, less than both depths tested, so if the reader measured
    // against it the 0.375 in case would warn as well.
    Bit fallback(QStringLiteral("Quarter reach"), Bit::Straight, 0.0625f, 0, 0);
    fallback.description.maxDepth = 0.25f;
    // The board's bit is read back by its name from the bit library.
    auto* made = new Bit(QStringLiteral("Half reach"), Bit::Straight, 0.125f, 0, 0);
    made->description.maxDepth = 0.5f;
    Bit* own = BitManager::getInstance()->addBit(made);
    ASSERT_NE(own, nullptr);
    // A bit of that name held already (this test run before in the process)
    // is the one given back: the caller keeps and frees its own.
    if (own != made)
        delete made;
    struct Case {
        double depth; // units of 1/128 in
        int warnings;
    } const cases[] = {{48, 0}, {77, 1}};
    // In units, 48 / 128 = 0.375 in stays within the board bit's 0.5 in, and 77 / 128 = 0.602 in
    // goes past it.
    for (const Case& k : cases) {
        auto board = defaultBoard();
        board->setPatternBit(own, false);
        board->roughingBit = own;
        // Two carvings of the same depth are made so that "once" means once for the board and not
        // once for each carving.
        for (int i = 0; i < 2; ++i) {
            auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
            for (const QPointF& p : {QPointF(100, 100), QPointF(300, 100), QPointF(300, 300)})
                c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
            c->setAutoClose(true);
            c->setRegion(true);
            c->currentCut->setDepth(Dim(k.depth));
        }
        const QByteArray bytes = recordOf(board.get());
        // Set after writing and before reading, so that the board made by the reader starts with
        // the fallback and has to replace it with its own bit before the check.
        prefs.selBit = &fallback;
        LogCapture log;
        std::unique_ptr<Board> read = readRecord(bytes);
        // Cleared before the assertion below, because a failed ASSERT leaves the test and the
        // global would go on pointing at a bit on this stack frame.
        prefs.selBit = nullptr;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(int(log.lines().filter(QStringLiteral("Maximum Depth Exceeded")).size()), k.warnings)
            << k.depth << "\n" << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    // The library outlives the test, so the bit is taken out again once the boards that pointed at
    // it are gone.
    BitManager::getInstance()->deleteBit(own);
}

TEST(ProjectRecord, ADefaultBoardIsTheBytesWorkedByHand)
{
    auto board = defaultBoard();
    // Without bits the flag word is 0 and no bit records stand in the middle of the bytes, which
    // keeps the expected record short enough to work out by hand.
    board->setPatternBit(nullptr, false);
    board->roughingBit = nullptr;
    const QByteArray bytes = recordOf(board.get());
    // Numbers are big-endian: 1E58 is the magic 7768, 0020 is version 32, then the board's tag 0
    // and flags 0. Text carries a two-byte length, so "A" is 0001 41. The sizes follow: 0080 is
    // 128 units an inch, 0600 is 1536, 0400 is 1024 and 60 is 96.
    QByteArray expected = hex("1E580020 00000000 00000000 000141 00 0080 0000 00000600 00000400 00000060");
    // A null string is the length FFFF with nothing after it, and a float is stored as text, so 0
    // becomes 0001 30.
    expected += hex("000132 0001 0000 FFFF FFFF 000130 000130 0003 0001 0001 00000030");
    expected += hex("0005") + "K/L/M";
    expected += hex("00000000 00000000 00 00000000 00000000 00000000 00000000 FFFFFFFF 00 000130");
    // Six node counts, one for each face, six reserved values and the texture flag, four bytes
    // each and zero on an empty board.
    expected += QByteArray(6 * 4 + 6 * 4 + 4, 0);
    // Tags are numbered in the order objects are first written. The board took 0, so the 43 anchor
    // registers take 1 to 43 and the two shared constants below take 44 and 45, or 2C and 2D.
    for (int id = 1; id <= 43; ++id) {
        QByteArray tag(4, 0);
        qToBigEndian(qint32(id), tag.data());
        expected += tag;
    }
    expected += hex("4A880002 0000002C 0000002D 00000000 000132");
    // The length is checked apart from the content, so a missing or extra field shows up as a
    // plain number. The sum is 32 + 27 + 7 + 33 + 52 + 172 + 19 = 342.
    EXPECT_EQ(bytes.size(), 342);
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

// The view's turn is stored as a number's text and held as whole degrees: a
// damaged file's infinite, not-a-number or too-large turn is refused, a real
// one kept. The cases keep the written text's length, padded with the spaces
// a number may end with.
TEST(ProjectRecord, AViewTurnNoIntHoldsIsRefused)
{
    auto board = defaultBoard();
    // A ten-digit turn leaves room for the replacement texts and is distinctive enough to be found
    // by searching the record.
    board->viewSpin = 1234567890;
    const QByteArray record = recordOf(board.get());
    const QByteArray written("1234567890");
    const qsizetype at = record.indexOf(written);
    ASSERT_GE(at, 0);
    // Keeping the length at ten characters means that the text's length prefix stays right and the
    // fields after it do not shift.
    auto withTurn = [&](const char* turn) {
        QByteArray patched = record;
        QByteArray text(turn);
        text = text.leftJustified(written.size(), ' ');
        patched.replace(at, written.size(), text);
        return patched;
    };
    // 2147483648 is one more than the largest int, and -2.15e+09 lies below the smallest; both are
    // finite, so a test for infinity and not-a-number alone would let them through.
    for (const char* bad : {"inf", "-inf", "nan", "3e+09", "-2.15e+09", "2147483648"}) {
        QString error;
        EXPECT_EQ(readRecord(withTurn(bad), &error), nullptr) << bad;
        EXPECT_EQ(error, QString::fromLatin1(Fio::corruptedText())) << bad;
    }
    const struct {
        const char* text;
        int turn;
    } kept[] = {{"-90.5", -90}, {"2147483520", 2147483520}};
    // -90.5 becomes -90, so the fraction is cut off towards zero. 2147483520 is 2^31 - 128, the
    // largest single-precision value that still fits an int.
    for (const auto& c : kept) {
        auto loaded = readRecord(withTurn(c.text));
        ASSERT_NE(loaded, nullptr) << c.text;
        EXPECT_EQ(loaded->viewSpin, c.turn) << c.text;
    }
}

TEST(ProjectRecord, NotesMakeVersionThirtyThree)
{
    auto board = defaultBoard();
    board->setNotes(QStringLiteral("Sand first"));
    const QByteArray bytes = recordOf(board.get());
    // 0x21 is 33. A board without notes is written as version 32, as the default board's bytes
    // show, so it is the notes that raise the number.
    EXPECT_EQ(bytes.left(4).toHex(), QByteArray("1e580021"));
    auto back = readRecord(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->notes(), QStringLiteral("Sand first"));
}

TEST(ProjectRecord, DeadBitsAreDroppedNotWritten)
{
    auto board = defaultBoard();
    auto dead = std::make_unique<Bit>();
    // A magic of 0 is what marks a bit as dead; the object itself stays allocated, so the save can
    // look at it.
    dead->magic = 0;
    board->setPatternBit(dead.get(), false);
    board->roughingBit = dead.get();
    const QByteArray bytes = recordOf(board.get());
    // Saving clears the board's own pointers too, not just the record, so nothing later in the
    // program follows them.
    EXPECT_EQ(board->patternBit(), nullptr);
    EXPECT_EQ(board->roughingBit, nullptr);
    // The flag word starts at byte 8, after the four bytes of magic and version and the four of
    // the tag. Bit 0x01 says that a pattern bit follows and 0x80 that a roughing bit does.
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 8) & 0x81u, 0u);
}

TEST(ProjectRecord, AProjectSavedOpenedAndSavedAgainIsTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto board = defaultBoard();
    board->setNotes(QStringLiteral("Notes"));
    board->tiled = true;
    // The two lengths add up to the board's width, 700 + 836 = 1536.
    board->tileLengths = {700, 836};
    board->tileSupport = 64;
    board->laser = true;
    board->viewSpin = 90;
    auto* group = new CarvingGroup(board.get(), 0, nullptr);
    group->name = QStringLiteral("Holes");
    auto* drill = new Carving(board.get(), 0, Carving::Drill);
    drill->name = QStringLiteral("Drill");
    drill->moveTo(group, nullptr);
    auto* line = new Carving(board.get(), 1, Carving::VectorOutline);
    line->name = QStringLiteral("Line");
    for (QPointF p : {QPointF(10, 10), QPointF(100, 10)}) {
        auto* v = new Vertex(line, Vertex::OutlinePoint, p.x(), p.y());
        line->vertices().append(v);
        // The vertex is put into the list by hand instead of through addVertex, so the test sets
        // the membership flag itself and then calls updateVertices.
        v->inList = true;
    }
    line->updateVertices(false);
    // A linked copy points at its source, so this pair shows whether references between carvings
    // survive the file.
    auto* copy = new Carving(line, Carving::MirrorX, D<double>(), nullptr, -1);
    copy->name = QStringLiteral("Copy");

    const QString path = dir.filePath(QStringLiteral("project.tyk"));
    QString error;
    ASSERT_TRUE(ProjectFile::save(board.get(), path, &error)) << error.toStdString();
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray saved = first.readAll();
    EXPECT_TRUE(saved.startsWith("TYKB"));

    std::unique_ptr<Board> opened(ProjectFile::open(path, &error));
    ASSERT_NE(opened, nullptr) << error.toStdString();
    EXPECT_EQ(opened->filePath(), path);
    EXPECT_EQ(opened->notes(), QStringLiteral("Notes"));
    EXPECT_EQ(opened->tileLengths, (QList<int>{700, 836}));
    EXPECT_TRUE(opened->laser);
    EXPECT_EQ(opened->viewSpin, 90);
    // The drill was moved into the group, so the group is the one root of face 0 and the drill is
    // found among its children.
    ASSERT_EQ(opened->rootList(0).size(), 1);
    auto* g = dynamic_cast<CarvingGroup*>(opened->rootList(0).first());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.size(), 1);
    EXPECT_EQ(g->children.first()->name, QStringLiteral("Drill"));
    ASSERT_EQ(opened->rootList(1).size(), 2);
    auto* c0 = static_cast<Carving*>(opened->rootList(1)[0]);
    auto* c1 = static_cast<Carving*>(opened->rootList(1)[1]);
    // The copy stands before its source in the list, so the reader meets the reference first.
    // Comparing with c1 by address proves that it made one source object and not a second one for
    // the copy.
    EXPECT_EQ(c0->name, QStringLiteral("Copy"));
    EXPECT_EQ(c0->mirrorSource(), c1);
    EXPECT_EQ(c1->board(), opened.get());

    const QString again = dir.filePath(QStringLiteral("again.tyk"));
    ASSERT_TRUE(ProjectFile::save(opened.get(), again, &error)) << error.toStdString();
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Equal bytes catch a field that the checks above do not name, if it is lost or changed on
    // reading. Comparing as hex makes a failure readable.
    EXPECT_EQ(second.readAll().toHex(), saved.toHex());
}

TEST(ProjectRecord, WrittenTwiceTheBodyIsWrittenOnce)
{
    auto board = defaultBoard();
    const QByteArray once = recordOf(board.get());
    QByteArray bytes = writeWith([&](Fio* f) {
        return board->save(f) && board->save(f);
    });
    // The second save writes just the four bytes of magic and version and the four-byte tag, since
    // this stream has already seen the board.
    EXPECT_EQ(bytes.size(), once.size() + 8);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    std::unique_ptr<Board> a(Board::load(&fio));
    ASSERT_NE(a, nullptr);
    // The second load hands back the board made by the first. It must not go into another
    // unique_ptr, or the board would be deleted twice.
    EXPECT_EQ(Board::load(&fio), a.get());
}

// ---- Older versions, built field by field ----

struct Old {
    int version = 32;
    // Written as it stands. A test that adds bits or a material must also set the matching flag,
    // 0x1 for the pattern bit, 0x80 for a roughing bit and 0x400 for the laser material, or the
    // reader will take those bytes for the next field.
    unsigned int flags = 0;
    int width = 1536;
    int upm = 128;
    QString target = QStringLiteral("K/L/M");
    QList<int> tiles;
    // Has an effect from version 31 on; lower versions have no byte for it.
    bool fence = false;
    // Appended where face 0's nodes go (the count is written first).
    std::function<int(Fio*)> face0;
    // Where the oldest records keep their old constraints.
    std::function<int(Fio*)> oldConstraints;
    // Bits stand before the face lists from version 14 on; below that the pattern bit comes after
    // the reserved values, which is what oldPatternBit is for.
    std::function<bool(Fio*)> bits;
    std::function<bool(Fio*)> oldPatternBit;
    std::function<bool(Fio*)> material;
    QList<int> reserved = {0, 0, 0, 0, 0, 0};
    // Null means that the right digest is computed; any other text is stored as given, which is
    // how a test forges a mismatch.
    QString digest;
};

// Each `if` adds the fields that came with that version, in the order the reader expects, so the
// order of the steps is the format itself. Moving one shifts everything behind it.
QByteArray oldRecord(const Old& o)
{
    // Tags go by address: this int stands for the board, and each element of the array below for
    // one anchor or constant. Different addresses get different numbers.
    int board = 0;
    std::array<int, 45> anchors{};
    QByteArray bytes = writeWith([&](Fio* f) {
        const int v = o.version;
        bool ok = f->writeMagic(7768, static_cast<unsigned short>(v)) &&
                  f->writeTag(7768, &board, nullptr) && f->writeInt(static_cast<int>(o.flags)) &&
                  f->writeString(QStringLiteral("Old"));
        if (v >= 4)
            ok = ok && f->writeByte(0);
        ok = ok && f->writeShort(static_cast<short>(o.upm)) && f->writeShort(0) && f->writeInt(o.width) &&
             f->writeInt(1024) && f->writeInt(96);
        // In version 5 and above these fields go between the sizes and the rest, and the digest at
        // the end of the record begins with the same version.
        if (v >= 5)
            ok = ok && f->writeString(QStringLiteral("2")) && f->writeShort(1) && f->writeShort(0) &&
                 f->writeString(QString());
        if (v >= 14)
            ok = ok && f->writeString(QString()) && f->writeFloat(0);
        if (v >= 16)
            ok = ok && f->writeFloat(0);
        if (v >= 6)
            ok = ok && f->writeShort(3) && f->writeShort(1) && f->writeShort(1);
        if (v >= 15)
            ok = ok && f->writeInt(48);
        if (v >= 19)
            ok = ok && f->writeString(o.target);
        if (v >= 24) {
            ok = ok && f->writeInt(static_cast<int>(o.tiles.size()));
            for (int t : o.tiles)
                ok = ok && f->writeInt(t);
        }
        if (v >= 29)
            ok = ok && f->writeInt(0) && f->writeByte(0) && f->writeInt(0) && f->writeInt(0) && f->writeInt(0) &&
                 f->writeInt(0);
        if (v >= 30)
            ok = ok && f->writeInt(-1);
        if (v >= 31)
            ok = ok && f->writeByte(o.fence ? 1 : 0);
        if (v >= 32)
            ok = ok && f->writeFloat(0);
        if (o.bits)
            ok = ok && o.bits(f);
        // One list for each of the six faces, in order. An empty face is just a count of 0.
        for (int face = 0; face < 6; ++face) {
            if (face == 0 && o.face0) {
                o.face0(f);
                continue;
            }
            ok = ok && f->writeInt(0);
        }
        for (int r : o.reserved)
            ok = ok && f->writeInt(r);
        // Version 1 has no anchor registers or shared constants; it keeps its constraints here,
        // and a plain 0 says that there are none.
        if (v == 1) {
            if (o.oldConstraints)
                o.oldConstraints(f);
            else
                ok = ok && f->writeInt(0);
        }
        if (o.oldPatternBit)
            ok = ok && o.oldPatternBit(f);
        if (v >= 12)
            ok = ok && f->writeInt(0);
        if (v >= 2) {
            // Fresh tags: the anchor registers, then the two shared constants.
            const int registers = v <= 8 ? 18 : v == 9 ? 42 : 43;
            for (int i = 0; i < registers; ++i)
                ok = ok && f->writeTag(1, &anchors[size_t(i)], nullptr);
            // The constants use slots 43 and 44 whatever the number of registers, so with 18 or 42
            // registers the slots between stay unused and the tags still run on without a gap.
            ok = ok && f->writeMagic(0x4A88, 2) && f->writeTag(1, &anchors[43], nullptr) &&
                 f->writeTag(1, &anchors[44], nullptr) && f->writeInt(0);
            if (o.material)
                ok = ok && o.material(f);
        }
        return ok;
    });
    // The digest covers all bytes before it, so it can be worked out only once the body is
    // finished. Below version 5 the record simply ends.
    if (o.version >= 5) {
        QString text = o.digest;
        if (text.isNull()) {
            Md5 md5;
            md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned int>(bytes.size()));
            text = RecordChecksumTrailer::fromDigest(md5.finish());
        }
        bytes += writeWith([&](Fio* f) { return f->writeString(text); });
    }
    return bytes;
}

TEST(ProjectRecord, OlderVersionsRead)
{
    // The numbers sit on both sides of the layout changes in oldRecord, for example 4 and 5, 8, 9
    // and 10, 13 and 14, 19 and 20, and 28 and 29.
    for (int version : {2, 4, 5, 8, 9, 10, 12, 13, 14, 16, 19, 20, 23, 24, 28, 29, 31, 32}) {
        Old o;
        o.version = version;
        QString error;
        auto board = readRecord(oldRecord(o), &error);
        ASSERT_NE(board, nullptr) << version << " " << error.toStdString();
        EXPECT_EQ(board->name(), QStringLiteral("Old")) << version;
        EXPECT_EQ(board->faceWidthUnits(0), 1536) << version;
        EXPECT_EQ(board->faceDepthUnits(0), 96) << version;
        EXPECT_EQ(board->recordWord, 1) << version;
        // The target is stored from version 19 on; for the lower versions this is the default the
        // reader fills in.
        EXPECT_EQ(board->machineTarget, QStringLiteral("K/L/M")) << version;
        // Lower versions have no field for the core radius, so no value is promised for them.
        if (version >= 15) {
            EXPECT_EQ(board->coreRadius, 48) << version;
        }
    }
}

// A record whose face 0 holds the nodes, written in this order, read back.
std::unique_ptr<Board> readWithRoots(const QList<CarvingNode*>& nodes)
{
    // Writes the nodes into a record that is not their own board's. The order counts, because an
    // object is written in full where the stream first meets it and as a mere tag afterwards.
    Old o;
    o.face0 = [&](Fio* f) {
        f->writeInt(static_cast<int>(nodes.size()));
        for (CarvingNode* n : nodes)
            n->save(f);
        return 0;
    };
    QString error;
    auto read = readRecord(oldRecord(o), &error);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value;
    // callers check for null themselves.
    EXPECT_NE(read, nullptr) << error.toStdString();
    return read;
}

// Our writer leaves root unions out (they are rebuilt from their sources);
// a record that holds one anyway, as a linked copy whose master a later group
// names by its tag, loses the union but keeps the master where the group put it.
TEST(ProjectRecord, ARootUnionGoesButTheMasterReadInsideItStaysInTheGroupThatHoldsIt)
{
    auto scratch = defaultBoard();
    auto* master = new Carving(scratch.get(), 0, Carving::Union);
    master->name = QStringLiteral("Master");
    for (QPointF p : {QPointF(10, 10), QPointF(100, 10), QPointF(100, 90)}) {
        auto* v = new Vertex(master, Vertex::OutlinePoint, p.x(), p.y());
        master->vertices().append(v);
        v->inList = true;
    }
    master->updateVertices(false);
    auto* group = new CarvingGroup(scratch.get(), 0, nullptr);
    // The master leaves the root list, so in the record it is reached first through the copy and
    // then, by its tag, as a child of the group.
    master->moveTo(group, nullptr);
    auto* copy = new Carving(master, Carving::MirrorX, D<double>(), nullptr, -1);
    // The copy takes its source's type, which makes it a root union as well and so one of the
    // nodes the reader removes.
    ASSERT_EQ(copy->carvingType(), Carving::Union);
    ASSERT_EQ(copy->mirrorSource(), master);

    // The copy first: its record holds the master's.
    auto read = readWithRoots({copy, group});
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rootList(0).size(), 1);
    auto* g = dynamic_cast<CarvingGroup*>(read->rootList(0).first());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.size(), 1);
    // Removing the copy must not take the master with it: the name and the three vertices show
    // that it is whole, and the parent shows that it belongs to the group read after it.
    auto* kept = static_cast<Carving*>(g->children.first());
    EXPECT_EQ(kept->name, QStringLiteral("Master"));
    EXPECT_EQ(kept->parent, g);
    EXPECT_EQ(kept->vertices().size(), 3);
    EXPECT_EQ(kept->mirrorSource(), nullptr);
}

// A root union no later record names goes, and so does the master read
// inside it that nothing placed.
TEST(ProjectRecord, ARootUnionAndTheMasterOnlyItHeldGo)
{
    auto scratch = defaultBoard();
    auto* master = new Carving(scratch.get(), 0, Carving::Union);
    auto* copy = new Carving(master, Carving::MirrorX, D<double>(), nullptr, -1);
    auto* line = new Carving(scratch.get(), 0, Carving::VectorOutline);
    line->name = QStringLiteral("Line");
    // The group is missing this time, so nothing but the removed copy refers to the master. The
    // plain line is there to show that the clearing stops at unions.
    auto read = readWithRoots({copy, line});
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rootList(0).size(), 1);
    EXPECT_EQ(read->rootList(0).first()->name, QStringLiteral("Line"));
}

TEST(ProjectRecord, AnEmptyTargetBecomesTheDefault)
{
    Old o;
    // 19 is the lowest version with a target field, so the reader really meets the empty text here
    // and does not merely lack the field.
    o.version = 19;
    o.target.clear();
    auto board = readRecord(oldRecord(o));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->machineTarget, QStringLiteral("K/L/M"));
}

TEST(ProjectRecord, TilesOfOlderRecordsGainTheirSupport)
{
    Old o;
    o.version = 28;
    o.width = 1500;
    o.tiles = {500, 500, 500};
    auto board = readRecord(oldRecord(o));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->tileSupport, 64);
    // Each seam adds 64 units to the tiles on both sides. The outer tiles touch one seam, 500 + 64
    // = 564, and the middle one touches two, 500 + 128 = 628.
    EXPECT_EQ(board->tileLengths, (QList<int>{564, 628, 564}));
}

// A tile length a damaged file gives (negative, or so long that adding the
// support rows of older records overflowed) is refused, for every version
// that keeps tiles; the longest a record can hold is read.
TEST(ProjectRecord, ATileLengthPastAnyBoardIsRefused)
{
    struct Case {
        int version, length;
        bool read;
    };
    // Version 28 has the support added on reading, where 2147483647 + 64 would pass the largest
    // int; version 32 keeps lengths as stored. The limit of twice MaxRecordUnits is itself
    // allowed, and so is 0. The lengths need not add up to the board's width to be read.
    const Case cases[] = {
        {28, -1, false}, {28, 2147483647, false}, {28, 2 * Board::MaxRecordUnits + 1, false},
        {32, -1, false}, {32, 2 * Board::MaxRecordUnits + 1, false},
        {28, 2 * Board::MaxRecordUnits, true}, {32, 0, true},
    };
    for (const Case& k : cases) {
        Old o;
        o.version = k.version;
        o.tiles = {500, k.length};
        QString error;
        auto board = readRecord(oldRecord(o), &error);
        EXPECT_EQ(board != nullptr, k.read) << k.version << " " << k.length;
        if (!k.read) {
            EXPECT_EQ(error, QString::fromLatin1(Fio::corruptedText())) << k.version << " " << k.length;
        }
    }
}

TEST(ProjectRecord, AFenceOfVersionThirtyOneIsWorkedTurned)
{
    Old o;
    o.version = 31;
    o.fence = true;
    auto board = readRecord(oldRecord(o));
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isFence);
    // Version 31 has the fence byte but no field for the view's turn, which comes with 32, so the
    // reader must supply the -90 from the fence flag alone.
    EXPECT_EQ(board->viewSpin, -90);
}

TEST(ProjectRecord, BitsStandWhereTheirVersionPutsThem)
{
    Bit pattern(QStringLiteral("Pattern bit"), Bit::BitType(0), 0.25f, 0, 0);
    Bit rough(QStringLiteral("Roughing bit"), Bit::BitType(0), 0.5f, 0, 0);
    struct Case {
        int version;
        bool roughOwn;
    };
    // 13 has the bit after the reserved values, 14 before the faces, and 20 is the case with a
    // roughing bit of its own. The two diameters, 0.25 and 0.5, tell which bit ended up where.
    for (const Case& k : {Case{13, false}, Case{14, false}, Case{20, true}}) {
        Old o;
        o.version = k.version;
        // The flags must agree with what is written: 0x1 for the pattern bit alone, 0x81 when the
        // roughing bit follows it.
        o.flags = 0x1 | (k.roughOwn ? 0x80 : 0);
        auto both = [&](Fio* f) { return pattern.save(f) && (!k.roughOwn || rough.save(f)); };
        if (k.version >= 14)
            o.bits = both;
        else
            o.oldPatternBit = both;
        QString error;
        auto board = readRecord(oldRecord(o), &error);
        ASSERT_NE(board, nullptr) << k.version << " " << error.toStdString();
        ASSERT_NE(board->patternBit(), nullptr) << k.version;
        EXPECT_FLOAT_EQ(board->patternBit()->description.diameter, 0.25f) << k.version;
        ASSERT_NE(board->roughingBit, nullptr);
        // Before version 20 the roughing bit is the pattern bit.
        EXPECT_FLOAT_EQ(board->roughingBit->description.diameter, k.roughOwn ? 0.5f : 0.25f) << k.version;
    }
}

TEST(ProjectRecord, ALaserMaterialFollowsTheConstraints)
{
    // The material's own layout follows the board record's version; this
    // one is the newest.
    Old o;
    o.version = 32;
    // Tells the reader that a material comes after the constants; without it the material's bytes
    // would be read as the digest.
    o.flags = 0x400;
    LaserMaterial birch;
    birch.name = QStringLiteral("Birch");
    o.material = [&](Fio* f) { return birch.saveTo(f); };
    QString error;
    auto board = readRecord(oldRecord(o), &error);
    ASSERT_NE(board, nullptr) << error.toStdString();
    EXPECT_EQ(board->laserMaterial().name, QStringLiteral("Birch"));
    // Read from a project: the project's own material.
    EXPECT_TRUE(board->laserMaterial().project);
}

TEST(ProjectRecord, CutsOfVersionNineteenAdoptTheirInset)
{
    auto source = defaultBoard();
    auto* c = new Carving(source.get(), 0, Carving::VectorOutline);
    // The two insets differ on purpose, so the result shows which one the reader used: a version
    // 19 cut takes 5 from inset, and a version 20 cut keeps its stored cutInset of 0.
    c->defaultCut->inset = 5;
    c->defaultCut->cutInset = 0;
    for (int version : {19, 20}) {
        Old o;
        o.version = version;
        o.face0 = [&](Fio* f) {
            f->writeInt(1);
            // The same carving is saved in both rounds. Each round has its own stream with its own
            // tags, so it is written in full both times.
            c->save(f);
            return 0;
        };
        QString error;
        auto board = readRecord(oldRecord(o), &error);
        ASSERT_NE(board, nullptr) << error.toStdString();
        ASSERT_EQ(board->rootList(0).size(), 1);
        auto* read = static_cast<Carving*>(board->rootList(0).first());
        EXPECT_DOUBLE_EQ(read->defaultCut->cutInset.value(), version < 20 ? 5 : 0) << version;
    }
}

// Old-style circles (a centre and four outline points on one circle) are
// turned into four arcs whenever a project is read; an oval is left alone.
TEST(ProjectRecord, OldCirclesBecomeArcsOnReading)
{
    auto source = defaultBoard();
    // With ry = 100 the four points all lie 100 units from (100, 100). With ry = 60 two of them
    // are only 60 away, so no single circle fits them.
    auto figure = [&](double ry) {
        auto* c = new Carving(source.get(), 0, Carving::OvalOutline);
        for (QPointF p : {QPointF(200, 100), QPointF(100, 100 + ry), QPointF(0, 100), QPointF(100, 100 - ry)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->addVertex(100, 100, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->closed = true;
        return c;
    };
    figure(100)->name = QStringLiteral("circle");
    figure(60)->name = QStringLiteral("oval");
    QString error;
    auto board = readRecord(recordOf(source.get()), &error);
    ASSERT_NE(board, nullptr) << error.toStdString();
    ASSERT_EQ(board->rootList(0).size(), 2);
    auto* circle = static_cast<Carving*>(board->rootList(0)[0]);
    auto* oval = static_cast<Carving*>(board->rootList(0)[1]);
    // The test does not count on the order of the two in the root list and finds them by name.
    if (circle->name != QStringLiteral("circle"))
        std::swap(circle, oval);
    ASSERT_EQ(circle->name, QStringLiteral("circle"));
    EXPECT_EQ(circle->carvingType(), Carving::VectorOutline);
    int arcs = 0;
    for (Vertex* v : circle->vertices())
        arcs += v->vertexType == Vertex::OutlinePoint && v->form == Vertex::ArcForm;
    // Four arcs need five outline points, since the last one lies on the first to close the ring.
    EXPECT_EQ(arcs, 5);
    EXPECT_EQ(oval->carvingType(), Carving::OvalOutline);

    // One turn round, now and when the four arcs are read back from a project that stored them,
    // also one stored with a centre on the closing point over the first (as earlier reads made it).
    const auto oneTurn = [](Carving* c, const char* label) {
        SmPath* path = c->getSmPath();
        ASSERT_NE(path, nullptr) << label;
        EXPECT_EQ(path->curveCount(), 4) << label;
        EXPECT_NEAR(path->length(), 2 * M_PI * 100, 0.5) << label;
    };
    oneTurn(circle, "converted");
    // The first round stores the carving as converted, with no centre on the closing point. The
    // end of that round sets one, so the second round stores and reads the other form.
    for (bool closingCentre : {false, true}) {
        const char* label = closingCentre ? "stored with a closing centre" : "stored as arcs";
        Vertex* closing = circle->vertices().at(4);
        ASSERT_EQ(closing->vertexType, Vertex::OutlinePoint);
        EXPECT_EQ(closing->hasCenter(), closingCentre) << label;
        auto again = readRecord(recordOf(board.get()), &error);
        ASSERT_NE(again, nullptr) << error.toStdString();
        for (CarvingNode* node : again->rootList(0)) {
            auto* c = static_cast<Carving*>(node);
            // The oval is in the record too and is not made of arcs, so it is passed over.
            if (c->name != QStringLiteral("circle"))
                continue;
            EXPECT_EQ(c->carvingType(), Carving::VectorOutline) << label;
            EXPECT_EQ(c->vertices().at(4)->hasCenter(), closingCentre) << label;
            oneTurn(c, label);
        }
        // (100, 100) is the centre the other arcs share, so the closing point now looks like the
        // start of one more arc on the same circle.
        ASSERT_TRUE(closing->setCenter(100, 100, false, nullptr, true));
        circle->setDirty();
    }
}

TEST(ProjectRecord, AVersionOneConstraintBecomesADistanceFromTheOrigin)
{
    // A carving with one vertex at (40, 30); the old record holds vertex A
    // by its tag, reference kind 0 (origin), axis kind 0 (x), value -5.
    auto source = defaultBoard();
    auto* c = new Carving(source.get(), 0, Carving::VectorOutline);
    auto* v = new Vertex(c, Vertex::OutlinePoint, 40, 30);
    c->vertices().append(v);
    v->inList = true;
    c->updateVertices(false);
    Old o;
    o.version = 1;
    o.face0 = [&](Fio* f) {
        f->writeInt(1);
        c->save(f);
        return 0;
    };
    o.oldConstraints = [&](Fio* f) {
        f->writeInt(1);
        // Its address serves as the constraint's identity for the tag; the value is never read.
        int marker = 0;
        f->writeMagic(28387, 1);
        f->writeTag(28387, &marker, nullptr);
        f->writeInt(0);
        // The carving was saved earlier on this stream and took the vertex with it, so this call
        // adds a reference and not a second vertex.
        v->save(f);
        f->writeByte(0);
        f->writeByte(0);
        f->writeInt(-5);
        return 0;
    };
    // The list is shared by all boards in the process, so the test compares with the count before
    // reading and does not expect exactly one.
    const int before = Constraint::constraints().count;
    QString error;
    auto board = readRecord(oldRecord(o), &error);
    ASSERT_NE(board, nullptr) << error.toStdString();
    ASSERT_EQ(Constraint::constraints().count, before + 1);
    auto* d = dynamic_cast<DistanceCons*>(Constraint::constraints().last());
    ASSERT_NE(d, nullptr);
    // Axis kind 0 in the old record becomes axis 1 here, and the stored -5 becomes a distance of
    // 5, with the direction given by the order of the two ends.
    EXPECT_EQ(d->axis, 1);
    EXPECT_DOUBLE_EQ(d->c()->value, 5);
    // From vertex A to the face origin.
    EXPECT_EQ(d->b(), board->anchorPoint(Board::AnchorOrigin, 0));
    ASSERT_EQ(board->rootList(0).size(), 1);
    // The constraint must hold the very vertex of the carving that was read, not another one at
    // the same place.
    EXPECT_EQ(d->a(), static_cast<Carving*>(board->rootList(0).first())->vertices().first());
}

TEST(ProjectRecord, DamagedRecordsAreRefused)
{
    // `what` labels a failure and also picks the cases whose bytes are patched below. An empty
    // `error` means that some message is required but its wording is left open.
    struct Case {
        const char* what;
        Old o;
        QString error;
    };
    const QString corrupted = QString::fromLatin1(Fio::corruptedText());
    std::vector<Case> cases;
    {
        Old o;
        o.reserved = {0, 0, 1, 0, 0, 0};
        cases.push_back({"reserved value", o, corrupted});
    }
    // One width below the allowed range and one above it.
    for (int width : {0, 200001}) {
        Old o;
        o.width = width;
        cases.push_back({"size", o, corrupted});
    }
    {
        Old o;
        o.upm = 0;
        cases.push_back({"upm", o, corrupted});
    }
    {
        Old o;
        o.face0 = [](Fio* f) {
            f->writeInt(-1);
            return 0;
        };
        cases.push_back({"negative node count", o, corrupted});
    }
    {
        Old o;
        o.face0 = [](Fio* f) {
            // The count promises far more nodes than there are bytes, so reading has to stop at
            // the end of the data.
            f->writeInt(0x7FFFFFFF);
            return 0;
        };
        cases.push_back({"huge node count", o, QString()});
    }
    {
        Old o;
        o.version = 24;
        // One tile makes sure that a count is there to be patched; the loop below turns it into
        // -1.
        o.tiles = {1};
        cases.push_back({"negative tile count", o, QString()});
    }
    {
        // The stored digest is "2"; the record is changed until its MD5
        // text holds neither 0 nor 1, so the computed text is not "2".
        Old o;
        o.digest = QStringLiteral("2");
        cases.push_back({"digest", o, QStringLiteral("Checksum failed on Board::load")});
    }
    for (Case& k : cases) {
        QByteArray bytes = oldRecord(k.o);
        if (QByteArray(k.what) == "negative tile count")
            bytes.replace(bytes.indexOf(QByteArray::fromHex("00054B2F4C2F4D")) + 7, 4, QByteArray::fromHex("FFFFFFFF"));
        if (QByteArray(k.what) == "digest") {
            // Vary the name until the digest text is not "2".
            bool found = false;
            const qsizetype at = bytes.indexOf("Old");
            // The name's three letters are changed in place, so the record keeps its length. They
            // count up in base 26: i = 27 gives "BBA".
            for (int i = 0; i < 4096 && !found; ++i) {
                QByteArray changed = bytes;
                changed[at] = char('A' + i % 26);
                changed[at + 1] = char('A' + (i / 26) % 26);
                changed[at + 2] = char('A' + (i / 676) % 26);
                Md5 md5;
                // The last three bytes are the stored digest itself, a two-byte length and "2",
                // and the digest does not cover them.
                const qsizetype covered = changed.size() - 3;
                md5.addBlock(reinterpret_cast<const unsigned char*>(changed.constData()),
                             static_cast<unsigned int>(covered));
                if (RecordChecksumTrailer::fromDigest(md5.finish()) != QLatin1String("2")) {
                    bytes = changed;
                    found = true;
                }
            }
            ASSERT_TRUE(found);
        }
        QString error;
        auto board = readRecord(bytes, &error);
        EXPECT_EQ(board, nullptr) << k.what;
        if (k.error.isEmpty())
            EXPECT_FALSE(error.isEmpty()) << k.what;
        else
            EXPECT_EQ(error, k.error) << k.what;
    }
}

TEST(ProjectRecord, ATruncatedOrFlippedProjectFailsCleanly)
{
    auto board = defaultBoard();
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(100, 10), QPointF(100, 80)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->updateVertices(false);
    // An empty group on another face, so that the cuts and flips below also fall inside a group's
    // record.
    new CarvingGroup(board.get(), 2, nullptr);
    const QByteArray bytes = recordOf(board.get());
    const int constraints = Constraint::constraints().count;
    // Every proper beginning of the record, the empty one included, has to be refused with a
    // message; just the full length is left out.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QString error;
        auto back = readRecord(bytes.left(n), &error);
        EXPECT_EQ(back, nullptr) << n;
        EXPECT_FALSE(error.isEmpty()) << n;
    }
    // A changed byte may still give a readable board, for example inside a name, so either outcome
    // is accepted. The read only has to come back, and the board it may give is freed in each
    // round.
    for (qsizetype n = 0; n < bytes.size(); n += 3) {
        QByteArray flipped = bytes;
        flipped[n] = char(flipped[n] ^ 0x5A);
        auto back = readRecord(flipped);
        (void)back;
    }
    // Nothing the failed reads made is left behind.
    EXPECT_EQ(Constraint::constraints().count, constraints);
}

TEST(ProjectRecord, AHugeTexturePictureFailsWithoutALargeAllocation)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no memory cap under a sanitizer");
    // A PNG head claiming 100000 x 100000 pixels in a texture record.
    QByteArray png = hex("89504E470D0A1A0A0000000D49484452000186A0000186A00806000000");
    png += QByteArray(64, 0);
    Old o;
    o.version = 12;
    QByteArray bytes = oldRecord(o);
    // The texture flag is the 32-bit value before the 18 registers.
    const qsizetype at = bytes.size() - (18 * 4 + 4 + 8 + 4) - 4;
    QByteArray image(4, 0);
    qToBigEndian(qint32(png.size()), image.data());
    bytes = bytes.left(at) + hex("00000001") + image + png + bytes.mid(at + 4);
    // At four bytes a pixel, the 100000 x 100000 picture in the PNG head would need 40 GB, against
    // the 256 MB allowed from here on.
    MemoryLimit limit(256LL * 1024 * 1024);
    QString error;
    auto board = readRecord(bytes, &error);
    EXPECT_EQ(board, nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProjectFile, ASaveFailingHalfWayLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keep.tyk"));
    {
        // The inner block closes the file, so its text is on disk before the size limit starts.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old project");
    }
    auto board = defaultBoard();
    board->textureImage = QImage(256, 256, QImage::Format_ARGB32);
    // A varied pattern, so that the picture does not pack down to almost nothing and the project
    // stays well above the limit of 1024 bytes.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            board->textureImage.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255));
    board->hasTexture = true;
    // The file may grow to 1 kB only; the write beyond fails (the signal
    // that would end the process is ignored).
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    QString error;
    const bool saved_ok = ProjectFile::save(board.get(), path, &error);
    // Lifted before the checks, so that a failure message written to a file does not run into the
    // limit itself.
    limit.lift();
    EXPECT_FALSE(saved_ok) << QFileInfo(path).size();
    EXPECT_FALSE(error.isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The content is compared in full: a save that cut the old file short or wrote its own first
    // bytes over it would fail here.
    EXPECT_EQ(old.readAll(), QByteArray("the old project"));
}

// A relief of several of the save's pieces goes to the file while its
// digests run: the file holds the very bytes the record makes in memory.
TEST(ProjectFile, AStreamedSaveWritesTheBytesMadeInMemory)
{
    QTemporaryDir dir;
    auto board = defaultBoard();
    // 2048 x 1100 floats of four bytes are 9,011,200 bytes, above the 8 MiB (8,388,608) asked for
    // below; 1024 rows would give exactly 8 MiB.
    constexpr int W = 2048, H = 1100;
    std::vector<float> heights(size_t(W) * H);
    unsigned state = 86;
    for (float& h : heights) {
        // A fixed start value makes the heights look random and yet the same in each run. The
        // unsigned product wraps by definition, and the shift by 12 leaves 20 bits, so each height
        // is below 1 << 20 and exact as a float.
        state = state * 1664525u + 1013904223u;
        h = float(state >> 12);
    }
    const Pattern pattern(QStringLiteral("Relief"), W, H, heights.data(), 1 << 20, 0, 0, W, int(heights.size()));
    new Carving(board.get(), 0, pattern, 0, 0, W, H, 0);
    QByteArray made;
    QString error;
    ASSERT_TRUE(ProjectFile::toBytes(*board, made, &error)) << error.toStdString();
    // Guards the test's own purpose: a smaller record might be written in one go and would prove
    // nothing about the pieces.
    ASSERT_GT(made.size(), 8 << 20);
    const QString path = dir.filePath(QStringLiteral("relief.tyk"));
    ASSERT_TRUE(ProjectFile::save(board.get(), path, &error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A plain truth check, because EXPECT_EQ would print both arrays, several megabytes each, when
    // they differ.
    EXPECT_TRUE(saved.readAll() == made);
    // The project must be the one file in the folder, so a helper file left over from saving would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("relief.tyk")});
}

TEST(ProjectFile, AFileOfAnotherKindIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.tyk"));
    {
        // The header is well formed but names a surface file, so the refusal rests on the file's
        // type and not on unreadable bytes.
        Fio fio(path, Fio::Write);
        Fio::Header header(Fio::FileTypeSurface, 1);
        ASSERT_TRUE(header.save(&fio));
        fio.close();
    }
    QString error;
    EXPECT_EQ(ProjectFile::open(path, &error), nullptr);
    EXPECT_EQ(error, QString::fromLatin1(Fio::corruptedText()));
    EXPECT_EQ(ProjectFile::open(dir.filePath(QStringLiteral("missing.tyk")), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

} // namespace boardrecordtest

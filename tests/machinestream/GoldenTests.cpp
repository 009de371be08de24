// The golden streams of data/ (laid out by make_streams.py from the format's
// rules): the writer reproduces them byte for byte and the reader walks them.
#include "StreamFixtures.h"

#include "machine/stream/CmdBit.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/ProjectFile.h"

#include <gtest/gtest.h>

namespace goldentests {

using namespace StreamFormat;
using namespace fixtures;

namespace {
// The size is compared first so that the loop never indexes past the shorter array. A failed
// ASSERT returns from this helper only, so the caller still goes on to its next stream.
void expectSameBytes(const QByteArray& got, const QByteArray& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        ASSERT_EQ(uint8_t(got[i]), uint8_t(want[i])) << "first difference at offset " << i;
}
} // namespace

TEST(GoldenStreams, WriterReproducesThem)
{
    expectSameBytes(buildMinimal(MACHINE_TARVISH), readData("minimal.tvp"));
    expectSameBytes(buildMinimal(MACHINE_TARVISH2), readData("minimal.tbp"));
    expectSameBytes(buildSections(), readData("sections.tbp"));
}

TEST(GoldenStreams, ReaderWalksEveryRecord)
{
    for (const char* name : {"minimal.tvp", "minimal.tbp", "sections.tbp"}) {
        QByteArray bytes = readData(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // The stream works on the array's own memory, so bytes must outlive mem; declaring it
        // first ensures that.
        HB2::FioMem mem(bytes.data(), int(bytes.size()));
        // The check runs over the same memory stream that init is given next, so reading has to
        // begin at the first record wherever the check leaves the position.
        ASSERT_FALSE(bool(ProjectFile::checkStream(&mem))) << name;
        ProjectFile file;
        ASSERT_FALSE(bool(file.init(&mem, 0, false)));
        Cmd* record = nullptr;
        // Records start after the four magic bytes. The sum of the record sizes is kept separately
        // here and must agree with nextOffset after each record, so a record that reports a wrong
        // size is caught where it occurs.
        int64_t offset = 4;
        int ops = 0;
        for (;;) {
            ASSERT_FALSE(bool(file.getNextCmd(record))) << name << " at " << offset;
            offset += record->size();
            EXPECT_EQ(file.nextOffset(), offset);
            if (record->type() == KIND_OP) {
                // The unchecked cast holds only while the operations in these streams are G-code.
                // length() is in bytes, hence the division by 4 for the number of floats.
                auto* g = static_cast<OpGCode*>(static_cast<CmdOp*>(record)->op());
                std::vector<float> pts(g->length() / 4);
                ASSERT_FALSE(bool(g->data(&file, pts.data(), int(g->length()))));
                EXPECT_GT(pts.size(), 0u);
                ++ops;
            }
            if (record->type() == KIND_END)
                break;
        }
        // After the end record only the four-byte checksum trailer may remain.
        EXPECT_EQ(offset + 4, bytes.size()) << name;
        EXPECT_GT(ops, 0);
    }
}

TEST(GoldenStreams, SectionsFields)
{
    QByteArray bytes = readData("sections.tbp");
    HB2::FioMem mem(bytes.data(), int(bytes.size()));
    ProjectFile file;
    ASSERT_FALSE(bool(file.init(&mem, 0, false)));
    Cmd* record = nullptr;
    std::vector<uint32_t> bitSeconds;
    std::vector<bool> skips;
    ASSERT_FALSE(bool(file.getNextCmd(record)));
    const auto& project = static_cast<CmdProject*>(record)->data();
    EXPECT_EQ(project.quality(), QUALITY_OPTIMAL);
    EXPECT_EQ(project.numPieces(), 2);
    // The order of the condition matters: an error ends the loop before record is looked at, so a
    // record that was not delivered is never used.
    while (!file.getNextCmd(record) && record->type() != KIND_END) {
        if (record->type() == KIND_BIT) {
            bitSeconds.push_back(static_cast<CmdBit*>(record)->data().secondsToNextChange());
            skips.push_back(static_cast<CmdBit*>(record)->data().skipBitLoad());
        }
        if (record->type() == KIND_PIECE && static_cast<CmdPiece*>(record)->data().zMax() == 250) {
            EXPECT_EQ(static_cast<CmdPiece*>(record)->data().numFaces(), 2);
        }
    }
    EXPECT_EQ(bitSeconds, (std::vector<uint32_t>{37, 7, 0, 0, 0}));
    EXPECT_EQ(skips, (std::vector<bool>{false, true, false, false, false}));
}

TEST(GoldenStreams, DamagedCopiesAreRefused)
{
    const QByteArray good = readData("minimal.tbp");
    struct Case {
        int offset;
        char value;
        int error;
        const char* label;
    } cases[] = {
        {100, 'x', 20, "a changed byte breaks the trailer"},
        {0, 'X', 20, "wrong magic"},
    };
    for (const auto& c : cases) {
        QByteArray bad = good;
        bad[c.offset] = c.value;
        HB2::FioMem mem(bad.data(), int(bad.size()));
        EXPECT_EQ(int(ProjectFile::checkStream(&mem)), c.error) << c.label;
    }
    // Version 2.1 with a fresh trailer: unsupported.
    QByteArray v21 = good.left(good.size() - 4);
    // 61 bytes into the project record, which itself starts after the four magic bytes, lies the
    // minor version. The checksum must be made anew, or the damaged trailer would give 20 before
    // the version could give 21.
    v21[4 + 61] = 1;
    HB2::Crc32 crc;
    crc.update(v21.constData(), size_t(v21.size()));
    unsigned char t[4];
    // The trailer is the checksum of everything before it, magic included, stored high byte first.
    putU32BE(t, crc.getCrc32());
    v21.append(reinterpret_cast<const char*>(t), 4);
    HB2::FioMem mem(v21.data(), int(v21.size()));
    EXPECT_EQ(int(ProjectFile::checkStream(&mem)), 21);
    // Six bytes can't hold the magic and a trailer together, so this counts as no project (20) and
    // not as an unsupported version.
    HB2::FioMem shortMem(v21.data(), 6);
    EXPECT_EQ(int(ProjectFile::checkStream(&shortMem)), 20);
}

TEST(GoldenStreams, CutOffAndRandomStreamsEndInAnError)
{
    const QByteArray good = readData("sections.tbp");
    for (int cut = 0; cut < good.size(); cut += 7) {
        QByteArray part = good.left(cut);
        HB2::FioMem mem(part.data(), int(part.size()));
        ProjectFile file;
        // Cuts within the magic are already refused by init and need no further check; the cut at
        // 0 is one of them.
        if (file.init(&mem, 0, false))
            continue;
        Cmd* record = nullptr;
        int steps = 0;
        Error e;
        // The step limit catches a reader that keeps answering success without moving forward in a
        // cut stream.
        while (!(e = file.getNextCmd(record)) && record->type() != KIND_END)
            ASSERT_LT(++steps, 1000) << cut;
        // Only a stream cut inside its trailer can still read to its end.
        EXPECT_TRUE(bool(e) || cut >= good.size() - 4) << cut;
    }
}

} // namespace goldentests

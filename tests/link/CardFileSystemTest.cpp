/*
 * Exercises the flash_* calls against a SimulatedCardWriter, whose memory image, packet log and
 * power switch let the tests look beneath the file system. The CardFiles fixture installs a fresh
 * writer as the transport before each test; a test then mounts the card, works through write(),
 * read() and list(), and in places unmounts and mounts again to compare what the card itself
 * holds. The mount and the transport are shared global state, so a writer may be replaced only
 * after flash_unmount. Files are addressed by their header block.
 */
#include "link/CardFileSystem.h"

#include "link/CardWriterPackets.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace cardfilesystemtest {

namespace {

// Repeatable filler: the same size and seed give the same bytes, so a test can rebuild the
// expected content instead of storing it. Unsigned arithmetic wraps by design, and the odd
// multiplier gives different seeds different starting states.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        b[i] = char(x >> 16);
    }
    return b;
}

class CardFiles : public ::testing::Test {
protected:
    void SetUp() override { use(std::make_unique<SimulatedCardWriter>()); }

    void TearDown() override
    {
        // Unmounts while the transport is still installed; card itself is destroyed later,
        // together with the fixture.
        flash_unmount();
        CardWriterTransport::setInstance(nullptr);
    }

    void use(std::unique_ptr<SimulatedCardWriter> writer)
    {
        // Must come before the assignment below, which destroys the old writer. SetUp also arrives
        // here with no card mounted by the test.
        flash_unmount();
        card = std::move(writer);
        CardWriterTransport::setInstance(card.get());
    }

    // A small card: 1 MiB in 16 KiB sectors, 16 blocks of 1 KiB each.
    void useSmallCard() { use(std::make_unique<SimulatedCardWriter>(1024 * 1024, 16 * 1024)); }

    // Creates, fills and closes one file, and returns the first error or 0. The header address is
    // handed out as soon as the file is created, so it is set even when the write then fails.
    int write(const QByteArray& name, const QByteArray& data, quint32* header = nullptr)
    {
        file_info info;
        std::memset(&info, 0, sizeof info);
        // The name field holds 32 bytes. A longer name is cut, and one of 32 bytes or more has no
        // terminator, which is why list() bounds its length too.
        std::memcpy(info.name, name.constData(), size_t(std::min<qsizetype>(name.size(), 32)));
        info.time = 1700000000;
        info.kind = 0x39;
        file_handle h;
        if (const int rc = flash_create(&info, &h))
            return rc;
        if (header)
            *header = h.header;
        int rc = flash_write(&h, data.constData(), quint32(data.size()), nullptr);
        const int closed = flash_close(&h);
        // The file is closed after a failed write as well, but the write's error is the one
        // reported.
        return rc ? rc : closed;
    }

    // Reads from the header address until a read returns no bytes or an error. On an error it
    // returns what it has so far, so a caller that compares contents sees a mismatch when bytes
    // are lacking.
    QByteArray read(quint32 header, int* result = nullptr)
    {
        file_handle h;
        int rc = flash_open(header, &h);
        QByteArray out;
        while (!rc) {
            // 700 does not divide the 1024-byte block, so successive reads start at shifting
            // offsets and run across block borders.
            char buf[700];
            quint32 n = sizeof buf;
            rc = flash_read(&h, buf, &n, nullptr);
            if (n == 0)
                break;
            out.append(buf, n);
        }
        flash_close(&h);
        if (result)
            *result = rc;
        return out;
    }

    // Name and header address of every file, in directory order.
    QList<QPair<QByteArray, quint32>> list()
    {
        QList<QPair<QByteArray, quint32>> out;
        // Starting at 0, flash_dir moves the address on to the next header until it returns
        // nonzero. The result is a snapshot, so callers can delete files while looping over it.
        quint32 at = 0;
        while (flash_dir(&at, 0) == 0) {
            file_info info;
            EXPECT_EQ(flash_stat(at, &info), 0);
            out.append({QByteArray(info.name, int(qstrnlen(info.name, 32))), at});
        }
        return out;
    }

    // Sums over 256 sectors whatever the card's size; the 4 MiB card has 64, so the exact totals
    // the tests expect need the sectors beyond the end to add nothing.
    int usedBlocks()
    {
        int total = 0;
        for (quint32 s = 0; s < 256; ++s)
            total += flash_usedblocks(s);
        return total;
    }

    // Owns the writer; the transport holds only the raw pointer.
    std::unique_ptr<SimulatedCardWriter> card;
};

TEST_F(CardFiles, LayoutOfFourMegabyteCard)
{
    ASSERT_EQ(flash_mount(), 0);
    const FlashLayout l = flash_layout();
    EXPECT_EQ(l.first, 4u);
    EXPECT_EQ(l.sectors, 64u);
    EXPECT_EQ(l.blockSize, 1024u);
    EXPECT_EQ(l.blocks, 64u);
    EXPECT_EQ(flash_freespace(), 3761u);
}

TEST_F(CardFiles, MountFailures)
{
    // One sector more than the 256 that usedBlocks() walks is refused with FLASH_MEMORY.
    card->reportGeometry(257 * 65536, 65536);
    EXPECT_EQ(flash_mount(), FLASH_MEMORY);
    // Two bytes over 4 MiB is not a whole number of sectors.
    card->reportGeometry(4 * 1024 * 1024 + 2, 65536);
    EXPECT_EQ(flash_mount(), FLASH_IO);
    // 0x40000 bytes are just four 64 KiB sectors, and files start at sector 4, so no sector is
    // left for them.
    card->reportGeometry(0x40000, 65536);
    EXPECT_EQ(flash_mount(), FLASH_IO);
    card->setAttached(false);
    EXPECT_EQ(flash_mount(), FLASH_INIT);
    // A failed mount leaves nothing mounted.
    quint32 at = 0;
    EXPECT_NE(flash_dir(&at, 0), 0);
}

TEST_F(CardFiles, CorruptBlockTableFailsMount)
{
    // Sector 4 is the first one used for files. These are the two bytes ChecksumsOfSmallFiles
    // finds there after writing, so the sector looks in use and the stray byte at offset 146 is
    // what makes the mount fail.
    card->image()[4 * 65536] = char(0xA3);
    card->image()[4 * 65536 + 1] = char(0x3A);
    card->image()[4 * 65536 + 128 + 6 * 3] = char(0x55);
    EXPECT_EQ(flash_mount(), FLASH_CORRUPT);
}

TEST_F(CardFiles, ChecksumsOfSmallFiles)
{
    const struct {
        const char* data;
        quint32 size;
        // The values fit a sum over 16-bit words, high byte first, with an odd tail filled up with
        // 0xFF: "A" counts as 0x41FF. For "ABCD" the low half is 0x4142 xor 0x4344 = 0x0206; the
        // high half doubles 0x4142 to 0x8284 before the xor, giving 0xC1C0.
        quint32 sum;
    } cases[] = {{"AB", 2, 0x41424142}, {"A", 1, 0x41FF41FF}, {"ABCD", 4, 0xC1C00206}, {"", 0, 0}};
    ASSERT_EQ(flash_mount(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        quint32 header = 0;
        ASSERT_EQ(write("f", QByteArray(c.data, int(c.size)), &header), 0);
        file_info info;
        ASSERT_EQ(flash_stat(header, &info), 0);
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.cksum, c.sum);
        EXPECT_EQ(info.kind, 0x39);
        EXPECT_EQ(read(header), QByteArray(c.data, int(c.size)));
    }
    EXPECT_EQ(QByteArray(card->image().constData() + 4 * 65536, 2).toHex(), "a33a");
}

TEST_F(CardFiles, ThousandByteFileTakesHeaderAndOneDataBlock)
{
    ASSERT_EQ(flash_mount(), 0);
    const QByteArray data = pattern(1000, 1);
    quint32 header = 0;
    ASSERT_EQ(write("program.tbc", data, &header), 0);
    // One header block plus one data block, since 1000 bytes fit in 1024.
    EXPECT_EQ(usedBlocks(), 2);
    EXPECT_EQ(read(header), data);
    quint32 sum = 0;
    ASSERT_EQ(flash_cksum(header, &sum), 0);
    // The stored sum must agree with the one the writer computes over the data block, which here
    // follows the header directly.
    EXPECT_EQ(sum, card->checksum(header + 1024, 1000, 0));
    // The unused tail of the data block stays erased.
    EXPECT_EQ(card->image().mid(header + 1024 + 1000, 24), QByteArray(24, char(0xFF)));
}

TEST_F(CardFiles, LongFileChainsIndexBlockAndSeeks)
{
    ASSERT_EQ(flash_mount(), 0);
    // 245750 bytes: 240 data blocks, the last one 10 bytes short.
    const QByteArray data = pattern(240 * 1024 - 10, 2);
    quint32 header = 0;
    ASSERT_EQ(write("long", data, &header), 0);
    // Header, 240 data blocks and one further index block.
    EXPECT_EQ(usedBlocks(), 1 + 240 + 1);
    // The last four bytes of the header block lead to the index block; left erased they would read
    // ffffffff.
    EXPECT_NE(QByteArray(card->image().constData() + header + 1020, 4).toHex(), "ffffffff");
    EXPECT_EQ(read(header), data);

    file_handle h;
    ASSERT_EQ(flash_open(header, &h), 0);
    // Jumps into the last block, back to the first, then one byte backwards from 5000 to 4999. The
    // final target is the end of the file, where seeking is allowed and the read gives 0 bytes.
    for (quint32 to : {239u * 1024 + 5, 10u, 5000u, 4999u, quint32(data.size())}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(flash_seek(&h, to), 0);
        EXPECT_EQ(flash_tell(&h), to);
        char buf[64];
        quint32 n = sizeof buf;
        ASSERT_EQ(flash_read(&h, buf, &n, nullptr), 0);
        EXPECT_EQ(QByteArray(buf, int(n)), data.mid(to, 64));
    }
    EXPECT_EQ(flash_seek(&h, quint32(data.size()) + 1), FLASH_ARGUMENT);
    flash_close(&h);
}

TEST_F(CardFiles, SeekOnWritingHandleFails)
{
    ASSERT_EQ(flash_mount(), 0);
    file_info info{};
    file_handle h;
    ASSERT_EQ(flash_create(&info, &h), 0);
    ASSERT_EQ(flash_write(&h, "abc", 3, nullptr), 0);
    EXPECT_EQ(flash_tell(&h), 3u);
    EXPECT_EQ(flash_seek(&h, 0), FLASH_ARGUMENT);
    EXPECT_EQ(flash_close(&h), 0);
}

TEST_F(CardFiles, DeleteLowersUsedCounts)
{
    ASSERT_EQ(flash_mount(), 0);
    quint32 a = 0, b = 0;
    ASSERT_EQ(write("a", pattern(3000, 3), &a), 0);
    ASSERT_EQ(write("b", pattern(241 * 1024, 4), &b), 0);
    // 3000 bytes take 3 data blocks and a header, 4 in all; 241 KiB take 241 data blocks, a header
    // and an index block, 243 in all.
    EXPECT_EQ(usedBlocks(), 4 + 243);
    ASSERT_EQ(flash_delete(b), 0);
    EXPECT_EQ(usedBlocks(), 4);
    ASSERT_EQ(list().size(), 1);
    EXPECT_EQ(list()[0].first, "a");
    // An address inside a header block, but not at its start, is refused.
    EXPECT_EQ(flash_delete(a + 2), FLASH_IO);
    // The counts come back the same from the card.
    flash_unmount();
    ASSERT_EQ(flash_mount(), 0);
    EXPECT_EQ(usedBlocks(), 4);
}

TEST_F(CardFiles, ProgressCanAbort)
{
    ASSERT_EQ(flash_mount(), 0);
    file_info info{};
    file_handle h;
    ASSERT_EQ(flash_create(&info, &h), 0);
    const QByteArray data = pattern(5000, 5);
    // A callback that returns false stops the write with FLASH_ABORTED.
    EXPECT_EQ(flash_write(&h, data.constData(), 5000, [](quint32) { return false; }), FLASH_ABORTED);
    flash_close(&h);
}

TEST_F(CardFiles, ErrorTexts)
{
    // Codes without a text of their own fall back to the number, negative ones included.
    EXPECT_STREQ(flash_errstr(13), "Error 13");
    EXPECT_STREQ(flash_errstr(-1), "Error -1");
    EXPECT_STREQ(flash_errstr(5), "Flash card is full");
    EXPECT_STREQ(flash_errstr(12), "Command aborted");
}

// Fills the small card with files of three data blocks, deletes every
// other one and writes again: the sectors are reclaimed, and every file
// reads back the same, also after a remount.
TEST_F(CardFiles, FullCardReclaimsAfterDeletes)
{
    useSmallCard();
    ASSERT_EQ(flash_mount(), 0);
    QList<QPair<QByteArray, QByteArray>> files;
    int rc = 0;
    // 1000 is only a bound; the loop is meant to end when the card is full. A file of 2972 bytes
    // takes four blocks with its header.
    for (int i = 0; i < 1000 && rc == 0; ++i) {
        const QByteArray name = "file" + QByteArray::number(i);
        const QByteArray data = pattern(3 * 1024 - 100, i);
        rc = write(name, data);
        if (rc == 0)
            files.append({name, data});
    }
    EXPECT_EQ(rc, FLASH_FULL);
    // The file that did not fit is left without a size; it goes too.
    for (const auto& [name, at] : list()) {
        // Skips "file" to get the number back. An index equal to files.size() belongs to the write
        // that failed.
        const int i = name.mid(4).toInt();
        if (i % 2 || i >= files.size()) {
            ASSERT_EQ(flash_delete(at), 0) << name.constData();
        }
    }
    QList<QPair<QByteArray, QByteArray>> kept;
    for (const auto& f : files)
        if (f.first.mid(4).toInt() % 2 == 0)
            kept.append(f);
    const int before = kept.size();
    // Half as many new files as were kept, so they need about half the space the deletes gave up.
    for (int i = 0; i < before / 2; ++i) {
        const QByteArray name = "new" + QByteArray::number(i);
        const QByteArray data = pattern(3 * 1024 - 100, 5000 + i);
        ASSERT_EQ(write(name, data), 0) << i;
        kept.append({name, data});
    }
    auto check = [&] {
        const auto names = list();
        ASSERT_EQ(names.size(), kept.size());
        for (const auto& [name, at] : names) {
            // Looks files up by name, so the check does not depend on header addresses staying the
            // same.
            const auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& f) { return f.first == name; });
            ASSERT_NE(it, kept.end()) << name.constData();
            EXPECT_EQ(read(at), it->second) << name.constData();
        }
    };
    check();
    flash_unmount();
    ASSERT_EQ(flash_mount(), 0);
    check();
}

TEST_F(CardFiles, PowerLostMidWriteLeavesFileWithoutSize)
{
    ASSERT_EQ(flash_mount(), 0);
    const QByteArray kept = pattern(2000, 7);
    ASSERT_EQ(write("kept", kept), 0);
    file_info info{};
    std::strcpy(info.name, "lost");
    file_handle h;
    ASSERT_EQ(flash_create(&info, &h), 0);
    // Power goes during the write or, failing that, the close, so either may report the error; -1
    // below turns the power back on.
    card->losePowerAfter(12);
    const QByteArray data = pattern(5000, 8);
    int rc = flash_write(&h, data.constData(), quint32(data.size()), nullptr);
    if (!rc)
        rc = flash_close(&h);
    EXPECT_NE(rc, 0);
    card->losePowerAfter(-1);
    flash_unmount();

    ASSERT_EQ(flash_mount(), 0);
    const auto names = list();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1].first, "lost");
    file_info stat;
    ASSERT_EQ(flash_stat(names[1].second, &stat), 0);
    // The size field was never written, so it still reads as erased flash, all ones.
    EXPECT_EQ(stat.size, 0xFFFFFFFFu);
    ASSERT_EQ(flash_delete(names[1].second), 0);
    ASSERT_EQ(list().size(), 1);
    EXPECT_EQ(read(names[0].second), kept);
    // The card must stay usable: the same data now goes in whole.
    quint32 again = 0;
    ASSERT_EQ(write("again", data, &again), 0);
    EXPECT_EQ(read(again), data);
}

TEST_F(CardFiles, PowerLostDuringReclaimKeepsCompleteFiles)
{
    // Cards whose next write must reclaim a sector.
    useSmallCard();
    ASSERT_EQ(flash_mount(), 0);
    QList<QPair<QByteArray, QByteArray>> files;
    for (int i = 0; write("f" + QByteArray::number(i), pattern(3 * 1024 - 100, i)) == 0; ++i)
        files.append({"f" + QByteArray::number(i), pattern(3 * 1024 - 100, i)});
    for (const auto& [name, at] : list())
        if (name.mid(1).toInt() % 2 || name.mid(1).toInt() >= files.size()) {
            ASSERT_EQ(flash_delete(at), 0);
        }
    QList<QPair<QByteArray, QByteArray>> kept;
    for (const auto& f : files)
        if (f.first.mid(1).toInt() % 2 == 0)
            kept.append(f);
    flash_unmount();
    // Copied while unmounted, so that each later run can start from exactly this card.
    const QByteArray image = card->image();

    // Where the reclaim marks its spare as being filled.
    ASSERT_EQ(flash_mount(), 0);
    // The log is cleared after the mount, so packets are counted from the start of the write, the
    // same point at which losePowerAfter is called in the runs below.
    card->clearLog();
    ASSERT_EQ(write("new", pattern(3000, 99)), 0);
    int filling = 0, packet = 0;
    for (const auto& e : card->log()) {
        if (!e.sent)
            continue;
        // Counts sent packets from 1 and keeps the position of the first match only.
        ++packet;
        if (quint8(e.report[3]) == 0x83 && e.report[4] == 2 && quint8(e.report[5]) == 0xF3
            && quint8(e.report[6]) == 0xFF && !filling)
            filling = packet;
    }
    // Without a reclaim in this write, the runs below would cut the power at a meaningless point.
    ASSERT_GT(filling, 0);
    flash_unmount();

    // Cuts the power at the mark itself and 6 and 20 packets later. Restoring the image and
    // writing the same data again makes the packet sequence repeat.
    for (int extra : {0, 6, 20}) {
        SCOPED_TRACE(extra);
        card->image() = image;
        ASSERT_EQ(flash_mount(), 0);
        card->losePowerAfter(filling + extra);
        EXPECT_NE(write("new", pattern(3000, 99)), 0);
        card->losePowerAfter(-1);
        flash_unmount();
        ASSERT_EQ(flash_mount(), 0);
        auto names = list();
        // Only the files that were complete before are checked; whether "new" shows up in the list
        // is left open.
        for (const auto& f : kept) {
            const auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == f.first; });
            ASSERT_NE(it, names.end()) << f.first.constData();
            EXPECT_EQ(read(it->second), f.second) << f.first.constData();
        }
        EXPECT_EQ(write("after", pattern(3000, 98)), 0);
        flash_unmount();
    }
}

TEST_F(CardFiles, FormatEmptiesCard)
{
    ASSERT_EQ(flash_mount(), 0);
    ASSERT_EQ(write("a", pattern(5000, 1)), 0);
    flash_unmount();
    // The quick format meets the card holding "a", the full one the card holding "b" from the
    // first pass. Both run unmounted.
    for (int quick : {1, 0}) {
        SCOPED_TRACE(quick);
        ASSERT_EQ(flash_format(quick), 0);
        ASSERT_EQ(flash_mount(), 0);
        EXPECT_TRUE(list().isEmpty());
        // The same free space LayoutOfFourMegabyteCard finds on an untouched card.
        EXPECT_EQ(flash_freespace(), 3761u);
        ASSERT_EQ(write("b", pattern(5000, 2)), 0);
        flash_unmount();
    }
}

} // namespace

} // namespace cardfilesystemtest

/*
 * Drives the FLS_ functions against a simulated card writer and compares the reports sent, the
 * waits, the result codes and the bytes returned with the simulator's own log and image. Tests on
 * Packets run over two wires, directly and through the hidraw transport; those on PacketTimings
 * run directly. The transport instance, the log stream and the FLS_ state are global, so the
 * fixture installs the first two before a test opens the device and closes the device before
 * taking them away.
 */
#include "link/CardWriterPackets.h"

#include "core/LogStream.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include "HidrawRelay.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// The first address above the firmware area, 0x00040000. Reads from here on may be served from the
// cache; reads below it go to the device each time.
constexpr quint32 Base = FLS_FIRMWARE_AREA;

QByteArray bytes(const unsigned char* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// The wire under the packet layer: the simulated writer itself, or the
// hidraw transport over a fake node with the simulated writer behind it.
enum class Wire { Simulated, Hidraw };

class Packets : public ::testing::TestWithParam<Wire> {
protected:
    // Tests that time the waits run on the simulated writer's own clock.
    virtual Wire wire() const { return GetParam(); }

    // The transport has to be installed before open(), because FLS_init works on whichever
    // instance is set. The log goes to a temporary file that logText() reads back.
    void SetUp() override
    {
        if (wire() == Wire::Hidraw) {
            relay = std::make_unique<HidrawRelay>(card);
            CardWriterTransport::setInstance(&relay->writer());
        } else {
            CardWriterTransport::setInstance(&card);
        }
        logFile = std::tmpfile();
        setLogStream(logFile);
    }

    void TearDown() override
    {
        // FLS_close comes first, while the transport is still there, and must also cope with a
        // test whose FLS_init failed. The instance pointer is cleared before the relay that owns
        // the writer is destroyed, and the log stream is detached before its file is closed.
        FLS_close();
        CardWriterTransport::setInstance(nullptr);
        relay.reset();
        setLogStream(nullptr);
        std::fclose(logFile);
    }

    // Clearing the log drops the packets of FLS_init, so tests count from zero. A failed assertion
    // leaves just this helper; the calling test goes on.
    void open(int flags = 0)
    {
        ASSERT_EQ(FLS_init(flags), 0);
        card.clearLog();
    }

    QString logText()
    {
        // C requires a flush or a seek between writing a stream and reading it. Reading on to the
        // end of the file then allows later messages to be written without another seek. The text
        // starts at the beginning each time, so it includes messages from earlier steps of the
        // test.
        std::fflush(logFile);
        std::rewind(logFile);
        QByteArray text;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, logFile)) > 0)
            text.append(buf, qsizetype(n));
        return QString::fromLatin1(text);
    }

    QList<QByteArray> sent() const
    {
        QList<QByteArray> out;
        for (const auto& e : card.log())
            if (e.sent)
                out.append(e.report);
        return out;
    }

    // Log entries that are not sent reports are waits for a reply, so the size of this list is the
    // number of waits and each value is the limit given to that wait.
    QList<int> timeouts() const
    {
        QList<int> out;
        for (const auto& e : card.log())
            if (!e.sent)
                out.append(e.timeoutMs);
        return out;
    }

    // FLS_ref may lower the count, so the copy uses the count after the call. Null becomes a
    // marker text, which lets a test compare success and failure in the same way.
    QByteArray ref(quint32 address, int count)
    {
        const unsigned char* p = FLS_ref(address, &count);
        return p ? bytes(p, count) : QByteArray("<null>");
    }

    // What the device holds now, read past the packet layer and its cache.
    QByteArray image(quint32 address, int count) { return card.image().mid(address, count); }

    SimulatedCardWriter card;
    // Declared after card, so that it is destroyed before the writer it refers to.
    std::unique_ptr<HidrawRelay> relay;
    FILE* logFile = nullptr;
};

// Lost replies, stale replies and the power going: the waits they cost run
// on the simulated writer's own clock, so these talk to it directly.
class PacketTimings : public Packets {
protected:
    // A TEST_F has no parameter, so the base version, which calls GetParam(), must not be reached
    // from SetUp().
    Wire wire() const override { return Wire::Simulated; }
};

TEST_F(PacketTimings, NoDeviceGivesMinusOne)
{
    // Two ways of having no device: no transport at all, and a transport with nothing attached.
    // The raw read and write calls report the second one with -1 too.
    CardWriterTransport::setInstance(nullptr);
    EXPECT_EQ(FLS_init(0), -1);
    CardWriterTransport::setInstance(&card);
    card.setAttached(false);
    EXPECT_EQ(FLS_init(0), -1);
    unsigned char r[65] = {};
    EXPECT_EQ(FLS_iowrite(r, 65), -1);
    EXPECT_EQ(FLS_ioread(r, 65, 0), -1);
}

TEST_P(Packets, InitReadsGeometry)
{
    open();
    EXPECT_EQ(FLS_totalsize, 4 * 1024 * 1024);
    EXPECT_EQ(FLS_sectorsize, 64 * 1024);
}

TEST_P(Packets, ReadRequestBytes)
{
    open();
    // Three reads, two packets: the first is cold, the second comes from the cache, and the third
    // lies in the firmware area.
    ASSERT_NE(ref(Base, 60), "<null>");
    ASSERT_NE(ref(Base, 60), "<null>");  // warm: no packet
    ASSERT_NE(ref(0x100, 2), "<null>");
    const QList<QByteArray> s = sent();
    ASSERT_EQ(s.size(), 2);
    // Layout of a request: the sequence number in bytes 1 and 2, the command in byte 3, the
    // address in bytes 5 to 8 and the count in bytes 9 and 10, high byte first.
    QByteArray expected(65, '\0');
    expected[3] = 0x04;
    expected[6] = 0x04;    // address 00 04 00 00
    expected[10] = 0x3C;   // count 00 3C
    QByteArray first = s[0];
    // The starting sequence number is not laid down, so it is read out and blanked before the
    // comparison. The next request must carry one more, with 65535 followed by 0.
    const int seq = quint8(first[1]) << 8 | quint8(first[2]);
    first[1] = first[2] = 0;
    EXPECT_EQ(first.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(quint8(s[1][1]) << 8 | quint8(s[1][2]), (seq + 1) & 0xFFFF);
}

TEST_P(Packets, RefColdReadsInPiecesWarmReadsNothing)
{
    for (int i = 0; i < 100; ++i)
        card.image()[Base + i] = char(i);
    open();
    // A read packet asks for at most 60 bytes, so 100 bytes take 60 and then 40, the second from
    // Base + 60, which is 0x0004003c. The later read of bytes 10 to 59 lies wholly inside what was
    // fetched.
    EXPECT_EQ(ref(Base, 100), image(Base, 100));
    const QList<QByteArray> s = sent();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(quint8(s[0][10]), 60);
    EXPECT_EQ(quint8(s[1][10]), 40);
    EXPECT_EQ(s[1].mid(5, 4).toHex(), "0004003c");
    card.clearLog();
    EXPECT_EQ(ref(Base + 10, 50), image(Base + 10, 50));
    EXPECT_TRUE(card.log().isEmpty());
}

TEST_P(Packets, FirmwareAreaAlwaysFromDevice)
{
    open();
    ref(0x100, 10);
    ref(0x100, 10);
    EXPECT_EQ(sent().size(), 2);
}

TEST_P(Packets, RefCountLimits)
{
    open();
    // The count must be from 1 to 4096. Zero, 4097 and a null pointer are refused before a packet
    // is sent.
    int n = 0;
    EXPECT_EQ(FLS_ref(Base, &n), nullptr);
    n = 4097;
    EXPECT_EQ(FLS_ref(Base, &n), nullptr);
    EXPECT_EQ(FLS_ref(Base, nullptr), nullptr);
    EXPECT_TRUE(sent().isEmpty());
    // At the end of the card the count shrinks to what is there.
    n = 4096;
    ASSERT_NE(FLS_ref(FLS_totalsize - 10, &n), nullptr);
    EXPECT_EQ(n, 10);
}

TEST_P(Packets, WriteStoresOldAndNewAndCacheFollows)
{
    open();
    // Writing can only clear bits, so the card ends up with the AND of both writes: F0 and 3C give
    // 30, FF and 00 give 00, 0F and FF give 0F. The cache has to hold that result, not the bytes
    // last passed in.
    const unsigned char first[] = {0xF0, 0xF0, 0xFF, 0x0F};
    const unsigned char second[] = {0x3C, 0x3C, 0x00, 0xFF};
    ref(Base, 4);
    int n = 4;
    EXPECT_EQ(FLS_write(Base, first, &n), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(FLS_write(Base, second, &n), 0);
    EXPECT_EQ(image(Base, 4).toHex(), "3030000f");
    card.clearLog();
    EXPECT_EQ(ref(Base, 4).toHex(), "3030000f");
    EXPECT_TRUE(card.log().isEmpty());
}

TEST_F(PacketTimings, StaleReplyIsSkipped)
{
    open();
    card.staleReplies(1);
    EXPECT_EQ(FLS_erase(Base), 0);
    EXPECT_TRUE(logText().contains("FLS_ioquery: seq mismatch"));
    // The first wait brings a reply with another sequence number, which is logged and passed over;
    // the second brings the right one.
    EXPECT_EQ(timeouts().size(), 2);
}

TEST_F(PacketTimings, EndlessStaleRepliesEndAtTheTimeOut)
{
    open();
    ASSERT_EQ(FLS_unlock(), 0);
    card.staleReplies(-1);
    // The 30000 ms limit covers the whole request. If each stale reply started it afresh, this
    // call would never return.
    const qint64 start = card.clockMs();
    EXPECT_EQ(FLS_erase(Base), 2);
    EXPECT_LE(card.clockMs() - start, 30000);
    EXPECT_GE(card.clockMs() - start, 29999);
}

TEST_P(Packets, WrongKindOfReplyGivesFive)
{
    open();
    // Erase is request 2 and read is request 4 in the log messages. The erase returns the code 5,
    // while a failed read can only show as null.
    card.wrongKindReplies(1);
    EXPECT_EQ(FLS_erase(Base), 5);
    EXPECT_TRUE(logText().contains("FLS_ioquery: RSP packet rcvd for 2 request"));
    card.wrongKindReplies(1);
    EXPECT_EQ(ref(Base, 10), "<null>");
    EXPECT_TRUE(logText().contains("FLS_ioquery: DATA packet rcvd for 4 request"));
}

TEST_P(Packets, ShortDataReplyFails)
{
    open();
    card.shortReplies(1);
    EXPECT_EQ(ref(Base, 60), "<null>");
    // Nothing half-read was kept.
    EXPECT_EQ(ref(Base, 60), image(Base, 60));
}

TEST_P(Packets, StatusOfTheDevicePassesThrough)
{
    open();
    // A status from the device is returned unchanged. The second erase fails because Base + 1 is
    // not the start of a sector.
    card.failWith(0x42);
    EXPECT_EQ(FLS_erase(Base), 0x42);
    EXPECT_EQ(FLS_erase(Base + 1), SimulatedCardWriter::BadAddress);
}

// One request whose reply is lost: the code it must return and the limit in milliseconds of its
// last wait. The code tells which step failed, and erase alone gets the longer limit.
struct LostReply {
    const char* what;
    int result;
    int timeout;
};

TEST_F(PacketTimings, LostRepliesTimeOut)
{
    const unsigned char data[100] = {};
    const LostReply cases[] = {
        {"erase", 2, 30000},
        {"write command", 3, 5000},
        {"write data packet", 5, 5000},
        {"read", 5, 5000},
        {"unlock", 11, 5000},
    };
    open();
    for (const LostReply& c : cases) {
        SCOPED_TRACE(c.what);
        card.clearLog();
        const QString what = c.what;
        int n = 100;
        int rc = 0;
        if (what == "erase") {
            card.dropReplies(1);
            rc = FLS_erase(Base);
        } else if (what == "write command") {
            card.dropReplies(1);
            rc = FLS_write(Base, data, &n);
        } else if (what == "write data packet") {
            // The 100 bytes go out as packets of 60 and 40. Power lasts for the command and the
            // first data packet, so the second gets no reply and n reports 60. The log is cleared
            // after the erase so that the last wait belongs to the write, and -1 gives the power
            // back for the next case.
            ASSERT_EQ(FLS_erase(Base), 0);
            card.clearLog();
            card.losePowerAfter(2);
            rc = FLS_write(Base, data, &n);
            card.losePowerAfter(-1);
            EXPECT_EQ(n, 60);
        } else if (what == "read") {
            card.dropReplies(1);
            // FLS_ref gives no code, so null is mapped to the 5 in the table. The address has not
            // been read before, since a cached one would send no packet to lose.
            rc = ref(Base + 0x20000, 10) == "<null>" ? 5 : 0;
        } else {
            card.dropReplies(1);
            rc = FLS_unlock();
        }
        EXPECT_EQ(rc, c.result);
        ASSERT_FALSE(timeouts().isEmpty());
        EXPECT_EQ(timeouts().last(), c.timeout);
    }
}

TEST_F(PacketTimings, PowerLostMidWriteKeepsWhatWasWritten)
{
    open();
    unsigned char data[200];
    for (int i = 0; i < 200; ++i)
        data[i] = (unsigned char)i;
    card.losePowerAfter(3);  // the command and two data packets
    int n = 200;
    EXPECT_EQ(FLS_write(Base, data, &n), 5);
    // 200 bytes would take packets of 60, 60, 60 and 20; two of them arrive, so 120 bytes are on
    // the card and the rest still read as FF.
    EXPECT_EQ(n, 120);
    EXPECT_EQ(image(Base, 120), bytes(data, 120));
    EXPECT_EQ(image(Base + 120, 80), QByteArray(80, char(0xFF)));
}

TEST_P(Packets, FirmwareAreaLock)
{
    open();
    const unsigned char data[2] = {1, 2};
    int n = 2;
    // The area below Base is locked after FLS_init. Unlocking allows the write, and setLock(0)
    // locks it again; a repeated setLock(0) gives 127 and the lock stays on.
    EXPECT_EQ(FLS_write(0x100, data, &n), SimulatedCardWriter::Locked);
    EXPECT_EQ(FLS_unlock(), 0);
    EXPECT_EQ(FLS_write(0x100, data, &n), 0);
    EXPECT_EQ(image(0x100, 2).toHex(), "0102");
    EXPECT_EQ(FLS_setLock(0), 0);
    EXPECT_EQ(FLS_setLock(0), 127);
    EXPECT_EQ(FLS_erase(0), SimulatedCardWriter::Locked);
}

TEST_P(Packets, NoCacheForGeometryTheFileSystemCannotMount)
{
    // These geometries get no cache: a size that is not a whole number of sectors, more than 256
    // sectors, a negative or zero sector size, and a card with no room above the firmware area.
    const struct {
        qint32 total;
        qint32 sector;
    } cases[] = {{4 * 1024 * 1024 + 1, 65536}, {257 * 65536, 65536}, {0x7FFFFFFF, 65536},
                 {4 * 1024 * 1024, -65536}, {4 * 1024 * 1024, 0}, {0x40000, 0x10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        card.reportGeometry(c.total, c.sector);
        open();
        EXPECT_EQ(FLS_totalsize, c.total);
        ref(Base, 10);
        ref(Base, 10);
        // Without a cache both reads go to the device. In the last case the card ends exactly at
        // Base, so there is nothing to read and no packet is sent.
        EXPECT_EQ(sent().size(), c.total > qint32(Base) ? 2 : 0);
        FLS_close();
    }
    // 256 sectors is the largest number that still gets a cache: the second read sends nothing.
    card.reportGeometry(256 * 16384, 16384);
    card.image().resize(256 * 16384);
    open();
    ref(Base, 10);
    ref(Base, 10);
    EXPECT_EQ(sent().size(), 1);
}

TEST_P(Packets, NoCacheFlag)
{
    open(FLS_NOCACHE);
    ref(Base, 10);
    ref(Base, 10);
    EXPECT_EQ(sent().size(), 2);
}

TEST_P(Packets, WriteInvalidatesEveryWordOfAnOddRange)
{
    open();
    ref(Base, 16);
    const unsigned char zeros[3] = {};
    int n = 2;
    // The write covers Base + 1 and Base + 2, so it neither starts nor ends on an even boundary.
    // The neighbouring bytes have to stay right as well.
    ASSERT_EQ(FLS_write(Base + 1, zeros, &n), 0);
    EXPECT_EQ(ref(Base, 16), image(Base, 16));
    ASSERT_EQ(FLS_copy(Base + 0x1000, Base + 5, 3), 0);
    EXPECT_EQ(ref(Base, 16), image(Base, 16));
}

TEST_P(Packets, CopyCarriesCachedBytes)
{
    open();
    const unsigned char data[4] = {9, 8, 7, 6};
    int n = 4;
    ASSERT_EQ(FLS_write(Base + 0x2000, data, &n), 0);
    // Both ranges are cached before the copy. The one packet in the log afterwards is the copy
    // itself, so the cached target must have taken over the new bytes without a read.
    ref(Base + 0x2000, 4);
    ref(Base + 0x3000, 4);
    card.clearLog();
    ASSERT_EQ(FLS_copy(Base + 0x2000, Base + 0x3000, 4), 0);
    EXPECT_EQ(ref(Base + 0x3000, 4).toHex(), "09080706");
    EXPECT_EQ(sent().size(), 1);
    // After command 07 come the source 00042000, the count 0004 and the target 00043000.
    EXPECT_EQ(sent()[0].mid(3, 12).toHex(), "070000042000000400043000");
}

TEST_P(Packets, ChecksumChainsPieces)
{
    open();
    for (int i = 0; i < 70000; ++i)
        card.image()[Base + i] = char(i * 7);
    // The variable is both the starting value and the result. 70000 bytes are asked for in pieces
    // of 32736 (7fe0), 32736 and 4528 (11b0), each continuing from the sum of the one before.
    quint32 sum = 0x12345678;
    ASSERT_EQ(FLS_cksum(Base, 70000, &sum), 0);
    EXPECT_EQ(sum, card.checksum(Base, 70000, 0x12345678));
    const QList<QByteArray> s = sent();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].mid(9, 2).toHex(), "7fe0");
    EXPECT_EQ(s[2].mid(9, 2).toHex(), "11b0");
}

// Whatever the card is made to do, and whichever replies get lost, the
// cache never serves bytes that differ from the card.
TEST_F(PacketTimings, CacheNeverDiffersFromCard)
{
    // The assignment keeps the object's address, so the installed transport pointer stays valid. 1
    // MiB in sectors of 4096 makes 256 sectors, which still gets a cache.
    card = SimulatedCardWriter(1024 * 1024, 4096);
    open();
    ASSERT_EQ(FLS_unlock(), 0);
    // A fixed seed makes a failure repeatable, and the trace names the step.
    std::mt19937 rng(69);
    auto pick = [&](quint32 lo, quint32 hi) { return std::uniform_int_distribution<quint32>(lo, hi)(rng); };
    const quint32 size = quint32(card.image().size());
    unsigned char data[300];
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // About one step in 31 loses a reply. The results of erase, write and copy are ignored on
        // purpose: the device may have acted although the call failed, and the cache must still
        // match it.
        if (pick(0, 30) == 0)
            card.dropReplies(1);
        const quint32 op = pick(0, 9);
        if (op == 0) {
            FLS_erase(pick(0, size / 4096 - 1) * 4096);
        } else if (op <= 3) {
            const quint32 len = pick(1, 300);
            const quint32 at = pick(0, size - len);
            // With two random bytes combined by OR, a bit is set three times out of four. As
            // writes only clear bits, this slows the card's drift towards all zeros.
            for (quint32 i = 0; i < len; ++i)
                data[i] = (unsigned char)pick(0, 255) | (unsigned char)pick(0, 255);
            int n = int(len);
            FLS_write(at, data, &n);
        } else if (op <= 5) {
            const quint32 len = pick(1, 300);
            FLS_copy(pick(0, size - len), pick(0, size - len), int(len));
        } else {
            // A loss still pending would make this read fail, and it has to succeed to be
            // compared.
            card.dropReplies(0);
            const int len = int(pick(1, 4096));
            // Starting up to 100 bytes below Base lets some reads cross from the uncached firmware
            // area into the cached part.
            const quint32 at = pick(Base - 100, size - quint32(len));
            ASSERT_EQ(ref(at, len), image(at, len));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wires, Packets, ::testing::Values(Wire::Simulated, Wire::Hidraw),
                         [](const ::testing::TestParamInfo<Wire>& info) {
                             return info.param == Wire::Hidraw ? std::string("Hidraw") : std::string("Simulated");
                         });

} // namespace

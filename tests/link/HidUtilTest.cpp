/*
 * Drives FlashUtil and HidUtil down to a simulated card writer, covering files, metadata, firmware
 * and failures. The fixture installs the writer as the global CardWriterTransport instance and
 * formats its card before it makes the FlashUtil, so calls from the top reach the simulated card.
 * Many tests then damage the card's image directly, or swap the writer, and check both the
 * returned value and the text of lastError. The global transport and progress pointers do not own
 * their objects here, so each must be reset before its object goes.
 */
#include "link/CardFileSystem.h"
#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "link/TransferProgress.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace hidutiltest {

namespace {

const QString Writer = QStringLiteral("Hobbelstane Flash Programmer");

// Gives repeatable noise: the same size and seed yield the same bytes, so a test can build the
// expected content again instead of keeping it. The arithmetic is unsigned and wraps by
// definition.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 7;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // cycle.
        b[i] = char(x >> 16);
    }
    return b;
}

void putBe32(QByteArray& b, int at, quint32 v)
{
    // Most significant byte first: 5000 is 0x1388 and is stored as 00 00 13 88.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

// An older-line firmware image of `size` bytes with a correct checksum.
QByteArray firmwareImage(int size, int a = 1, int b = 45)
{
    // The size must be at least 1044, because the last header field fills bytes 1040 to 1043 and
    // memcpy checks no bounds.
    QByteArray image = pattern(size, 99);
    const char marker[] = "\xBE\xEF\xBE\xEF";
    std::memcpy(image.data() + 1024, marker, 4);
    // Bytes 1032 and 1033 carry the major and minor version, and the two after them come back as
    // build 7.
    image[1032] = char(a);
    image[1033] = char(b);
    image[1034] = 0;
    image[1035] = 7;
    putBe32(image, 1036, quint32(size));
    // Must come last: the version and length are already in place, and afterwards nothing but the
    // checksum field itself changes.
    putBe32(image, 1040, FirmwareImage::checksum(image, quint32(size)));
    return image;
}

// A simulated writer with a formatted card, and the FlashUtil that reaches it.
class CardWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        use(std::make_unique<SimulatedCardWriter>(1024 * 1024, 16 * 1024));
        flash = std::make_unique<FlashUtil>();
    }

    void TearDown() override
    {
        // The FlashUtil goes while the transport is still installed. The writer itself is a member
        // and outlives both steps, so the global pointer is cleared before its object is
        // destroyed.
        flash.reset();
        CardWriterTransport::setInstance(nullptr);
    }

    // Takes ownership of the writer, while the global transport gets a plain pointer to it.
    void use(std::unique_ptr<SimulatedCardWriter> writer)
    {
        card = std::move(writer);
        CardWriterTransport::setInstance(card.get());
        ASSERT_EQ(flash_format(0), 0);
    }

    HidUtil& hid() { return *FlashUtil::hidUtil(); }

    QString firmwareFile(const QByteArray& bytes)
    {
        // One fixed name for all calls, so each call replaces the file of the one before. Truncate
        // keeps a shorter file from ending in old bytes, and the QFile is closed on return, before
        // the caller uses the path.
        const QString path = dir.filePath(QStringLiteral("firmware.mwm"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    std::unique_ptr<SimulatedCardWriter> card;
    std::unique_ptr<FlashUtil> flash;
    QTemporaryDir dir;
};

TEST_F(CardWriter, FullLengthNamesAndKinds)
{
    // 26 letters and 6 digits make a name of 32 characters, which must come back whole.
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    // The first two bytes are what makes this a program: with them the entry is listed as
    // FileProgram, while "plain" below becomes FileOther. The size is 2 + 3000 = 3002.
    const QByteArray program = QByteArray("\xE3\x3E", 2) + pattern(3000, 1);
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/") + name, program), program.size());
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/notes"), "plain"), 5);
    const QList<DirEntry> entries = flash->dir(QStringLiteral("HB:"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_EQ(entries[0].type, int(FlashUtil::FileProgram));
    EXPECT_EQ(entries[0].size, program.size());
    EXPECT_EQ(entries[1].type, int(FlashUtil::FileOther));
    // A length of 0 reads the whole file. A length beyond the end, such as 100000 for 3002 bytes,
    // gives the whole file too, and 10 gives the first ten bytes.
    EXPECT_EQ(flash->read(Writer, name, 0), program);
    // The id from the directory serves in place of the name.
    EXPECT_EQ(flash->read(Writer, entries[1].id, 0), QByteArray("plain"));
    EXPECT_EQ(flash->read(Writer, name, 100000), program);
    EXPECT_EQ(flash->read(Writer, name, 10), program.left(10));
    // The drive prefix is accepted in lower case as well.
    EXPECT_TRUE(flash->remove(QStringLiteral("hb:/") + name));
    EXPECT_EQ(flash->dir(QStringLiteral("HB:")).size(), 1);
}

TEST_F(CardWriter, KindTable)
{
    // Kind bytes outside the table, such as 0x12, map to type 0. As several kinds share that type,
    // the way back is checked for the other types alone.
    for (const auto& [kind, type] : {std::pair{0x39, 2}, {0x53, 3}, {0xD5, 4}, {0x00, 0}, {0x12, 0}}) {
        EXPECT_EQ(HidUtil::_flashToType(quint8(kind)), type);
        if (type) {
            EXPECT_EQ(HidUtil::_typeToFlash(type), kind);
        }
    }
    EXPECT_EQ(HidUtil::_typeToFlash(1), 0);
}

TEST_F(CardWriter, NoWriterFailsWithTheMountMessage)
{
    card->setAttached(false);
    // The writer is still listed when it is not attached; the failure shows up at the mount.
    EXPECT_EQ(flash->findDevices(false), QStringList{Writer});
    // An empty list also stands for an empty card, so lastError is what tells the two apart.
    EXPECT_TRUE(flash->dir(QStringLiteral("HB:")).isEmpty());
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 8: Unable to mount device"));
}

TEST_F(CardWriter, ASwappedCardIsWrittenAsItIsNow)
{
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/one"), pattern(5000, 1)), 5000);
    // Listing the first card gives the FlashUtil a picture of it that the swap below makes out of
    // date.
    EXPECT_EQ(flash->dir(QStringLiteral("HB:")).size(), 1);

    // Another card with files of its own goes in.
    auto second = std::make_unique<SimulatedCardWriter>(1024 * 1024, 16 * 1024);
    CardWriterTransport::setInstance(second.get());
    ASSERT_EQ(flash_format(0), 0);
    ASSERT_EQ(flash_mount(), 0);
    for (int i = 0; i < 6; ++i) {
        // Zeroed so that the copied name, which brings no terminator of its own, is followed by
        // zero bytes.
        file_info info{};
        const QByteArray name = "theirs" + QByteArray::number(i);
        std::memcpy(info.name, name.constData(), size_t(name.size()));
        file_handle h;
        ASSERT_EQ(flash_create(&info, &h), 0);
        const QByteArray data = pattern(7000, 10 + i);
        ASSERT_EQ(flash_write(&h, data.constData(), quint32(data.size()), nullptr), 0);
        ASSERT_EQ(flash_close(&h), 0);
    }
    flash_unmount();
    // Swaps the owners and not the objects, so the installed pointer to the second writer stays
    // valid. The first writer lives on in `second` until the test ends.
    std::swap(card, second);

    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/two"), pattern(9000, 2)), 9000);
    EXPECT_EQ(flash->dir(QStringLiteral("HB:")).size(), 7);
    // Placing "two" by what was known of the first card could overwrite these files, so each is
    // compared in full and not just counted.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flash->read(Writer, QStringLiteral("theirs%1").arg(i), 0), pattern(7000, 10 + i));
    EXPECT_EQ(flash->read(Writer, QStringLiteral("two"), 0), pattern(9000, 2));
}

TEST_F(CardWriter, AMissingBlockFailsTheRead)
{
    // Long enough for the tail to lie in another sector than the header, which the ASSERT_NE below
    // confirms.
    const QByteArray data = pattern(40000, 3);
    ASSERT_EQ(flash->write(Writer, QStringLiteral("HB:/long"), data), data.size());
    // Erase the sector holding the file's last bytes (not its header's).
    const qsizetype at = card->image().indexOf(data.right(500));
    ASSERT_GT(at, 0);
    const qsizetype sector = at / card->sectorSize();
    // An entry's id is the header's address in hexadecimal. With an empty list value(0) is a
    // default entry, whose id converts to 0.
    const quint32 header = hid().dir(Writer).value(0).id.toUInt(nullptr, 16);
    ASSERT_NE(qsizetype(header / quint32(card->sectorSize())), sector);
    // Erased flash reads as 0xFF, so filling the sector with it looks like an erase.
    std::memset(card->image().data() + sector * card->sectorSize(), 0xFF, size_t(card->sectorSize()));
    // The image was changed behind the file system's back, so the card is ejected before the file
    // is read again.
    hid().eject(Writer);

    EXPECT_TRUE(flash->read(Writer, QStringLiteral("long"), 0).isEmpty());
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 9: Unable to read file"));
}

TEST_F(CardWriter, AChangedByteFailsAWholeFileRead)
{
    const QByteArray data = pattern(3000, 4);
    ASSERT_EQ(flash->write(Writer, QStringLiteral("HB:/f"), data), data.size());
    const qsizetype at = card->image().indexOf(data.mid(1500, 64));
    ASSERT_GT(at, 0);
    // The mask can clear bits but not set them, which is how flash changes without an erase.
    card->image()[at] = char(card->image()[at] & 0x0F);
    hid().eject(Writer);
    // Length 0 asks for the whole file, the case in which a single changed byte has to be noticed
    // although every block is present.
    EXPECT_TRUE(flash->read(Writer, QStringLiteral("f"), 0).isEmpty());
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 9: Unable to read file"));
}

TEST_F(CardWriter, ABitThatDidNotStickFailsTheWrite)
{
    card->flipBitInDataPacket(30);
    // The write itself runs through; the damage is found by the check that follows it, as the
    // error text below shows. The empty directory then proves that the bad file was taken away
    // again.
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/flip"), pattern(8000, 5)), -1);
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 9: Unable to verify write"));
    EXPECT_TRUE(flash->dir(QStringLiteral("HB:")).isEmpty());
    // The next write goes through.
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/flip"), pattern(8000, 5)), 8000);
}

// Records what the display is asked to show; aborts at a chosen value.
class RecordingProgress final : public TransferProgress {
public:
    QStringList events;
    // A negative value means that no abort is asked for.
    int abortAt = -1;

    void start(const QString& text, int maximum) override { events << QStringLiteral("start %1 %2").arg(text).arg(maximum); }
    void setMaximum(int maximum) override { events << QStringLiteral("max %1").arg(maximum); }
    void setValue(int value) override
    {
        // Cancels from inside the transfer's own progress call. The test is >= because values may
        // step past the chosen one without hitting it. Values are not recorded, so the expected
        // events do not depend on the step size.
        if (abortAt >= 0 && value >= abortAt)
            FlashUtil::hidUtil()->progressCancel();
    }
    void stop() override { events << QStringLiteral("stop"); }
};

TEST_F(CardWriter, AnAbortedWriteLeavesNoFile)
{
    RecordingProgress progress;
    progress.abortAt = 2000;
    // Registers a local object globally, so it has to be taken out again before the test returns.
    TransferProgress::setInstance(&progress);
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/big"), pattern(20000, 6)), -1);
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 12: Unable to write to flash"));
    // The stop event must come after an abort too, or the display would stay open.
    EXPECT_EQ(progress.events, (QStringList{QStringLiteral("start Writing file... 20000"), QStringLiteral("stop")}));
    EXPECT_TRUE(flash->dir(QStringLiteral("HB:")).isEmpty());
    // The next transfer starts without the old abort.
    progress.abortAt = -1;
    EXPECT_EQ(flash->write(Writer, QStringLiteral("HB:/big"), pattern(20000, 6)), 20000);
    TransferProgress::setInstance(nullptr);
}

TEST_F(CardWriter, MetadataReport)
{
    // A program: its quality at offset 38, an information block, and the
    // trailer naming where the block starts.
    QByteArray p("\xE3\x3E", 2);
    // 2 + 36 = 38, so the next five bytes start at the offset where the quality is looked for.
    p += QByteArray(36, '\0');
    p += QByteArray("\xE3\x3E\x08\x00\x03", 5);
    p += QByteArray(21, '\0');
    // 2 + 36 + 5 + 21 = 64, the offset that the trailer has to name.
    const int info = int(p.size());
    p += QByteArray("\xE3\x3E\x0E\x00", 4);
    // Each record is one id byte, a three-byte length with the high byte first, then the data.
    // This one holds 1 byte of value 2, reported as Best.
    p += QByteArray("\x01\x00\x00\x01\x02", 5);                 // quality index 2
    // 0x0E8D is 3725 seconds, or 1 h 2 min 5 s. The record names no quality, so the time goes to
    // the one set before it, giving "At Best: 01:02:05".
    p += QByteArray("\x02\x00\x00\x04\x00\x00\x0E\x8D", 8);     // 3725 s
    // The literal is split because \x06 would otherwise take the digit 1 into its escape. The six
    // data bytes include the closing zero.
    p += QByteArray("\x03\x00\x00\x06" "1.2.3\0", 10);          // version
    p += QByteArray("\x06\x00\x00\x01\x02", 5);                 // rotary
    // States two bytes of data, yet the next record follows at once: the reader goes on right
    // after the four-byte head of an id it does not know.
    p += QByteArray("\x09\x00\x00\x02", 4);                     // unknown, data not read
    // A time needs four bytes. This one has two and must leave the earlier 01:02:05 as it is.
    p += QByteArray("\x02\x00\x00\x02\x00\x07", 6);             // too short for a time
    p += QByteArray("\xE3\x00\x00\x00", 4);
    QByteArray trailer("\xE3\x3E\x0F\x00\x00\x00\x00\x00\x00\x00\x00", 11);
    trailer[4] = 0;
    trailer[5] = 0;
    // Bytes 4 to 7 hold the offset with the high byte first, so 64 is stored as 00 00 00 40.
    trailer[6] = char(info >> 8);
    trailer[7] = char(info);
    p += trailer;
    ASSERT_EQ(flash->write(Writer, QStringLiteral("HB:/prog"), p), p.size());
    EXPECT_EQ(flash->getFileInfo(QStringLiteral("HB:/prog")),
              QStringLiteral("File: prog\nType: Rotary\nQuality: Best\nGui Version: 1.2.3\nTimes:\n"
                             "  At Draft: 00:00:00\n  At Normal: 00:00:00\n  At Best: 01:02:05\n"
                             "  At Optimal: 00:00:00\n"));
    EXPECT_EQ(flash->getFileInfo(QStringLiteral("HB:/none")), QString());
    EXPECT_EQ(hid().lastError(), QStringLiteral("HID Err 6: Unable to locate file"));
}

TEST_F(CardWriter, BadFirmwareFilesLeaveTheCardAlone)
{
    const QByteArray before = card->image();
    const QByteArray good = firmwareImage(5000);
    QByteArray changed = good;
    // Flips one bit of the body and leaves the stored checksum as it was.
    changed[3000] = char(changed[3000] ^ 0x40);
    QByteArray longer = firmwareImage(FirmwareImage::MaxSize);
    longer.append('x');
    // Keeps the length field in step with the extra byte, so that the two do not disagree.
    putBe32(longer, 1036, quint32(longer.size()));
    struct Row {
        const char* label;
        QByteArray file;
    };
    const Row rows[] = {
        {"no magic", "TYKF" + good},
        {"bad checksum", "TYKE" + changed},
        {"262144 bytes", "TYKE" + longer},
        {"length field disagrees", "TYKE" + good.left(4000)},
        {"the magic alone", "TYKE"},
    };
    // A firmware file is the four-byte magic followed by the image. Each row must be refused
    // before the first byte of the card changes, and the card must be found locked afterwards.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(flash->burnFirmware(QStringLiteral("HB:"), firmwareFile(row.file)));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole images on a
        // failure.
        EXPECT_TRUE(card->image() == before);
        EXPECT_TRUE(card->locked());
    }
}

TEST_F(CardWriter, FirmwareIsWrittenCheckedAndReadBack)
{
    // An odd size, so the last piece written is not a full block of any even length.
    const QByteArray image = firmwareImage(70001, 1, 46);
    ASSERT_TRUE(flash->burnFirmware(QStringLiteral("HB:"), dir.path().isEmpty() ? QString() : firmwareFile("TYKE" + image)));
    // The image starts at offset 0 of the card, without the magic of the file.
    EXPECT_EQ(card->image().left(image.size()), image);
    EXPECT_TRUE(card->locked());
    int major, minor, build, revision;
    EXPECT_TRUE(flash->getFirmwareVersion("HB:", &major, &minor, &build, &revision, true));
    EXPECT_EQ((std::array{major, minor, build}), (std::array{1, 46, 7}));
    // A null name reads the firmware instead of a file, cut to the 70001 bytes of the image and
    // not the whole area.
    EXPECT_EQ(flash->read(Writer, QString(), 0), image);
}

TEST_F(CardWriter, AnErasedFirmwareAreaReadsTheHeaderAlone)
{
    std::memset(card->image().data(), 0xFF, FirmwareImage::AreaSize);
    // With everything erased the length field reads 0xFFFFFFFF, which is no usable length, so the
    // read ends with the header.
    EXPECT_EQ(flash->read(Writer, QString(), 0).size(), FirmwareImage::HeaderSize);
    int major, minor, build, revision;
    // Made before the call so that its message is caught.
    LogCapture log;
    EXPECT_FALSE(flash->getFirmwareVersion("hb:", &major, &minor, &build, &revision, true));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to read MWM file from flash")));
}

} // namespace

} // namespace hidutiltest

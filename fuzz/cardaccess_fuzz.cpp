// Reads what card access takes from outside: the mount table, older-line firmware images, newer-line firmware headers and the program metadata of card-writer files.
#include "FuzzSupport.h"

#include "link/CardFileSystem.h"
#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "link/MountTable.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QFile>

#include <cstring>

namespace {

QByteArray handImage()
{
    QByteArray image(1024, '\0');
    image += QByteArray::fromHex("beefbeef00000000012d000000000414c14c0539");
    return image;
}

// A program whose information block holds a quality, a time, a version and a type.
QByteArray program()
{
    QByteArray p("\xE3\x3E", 2);
    p += QByteArray(36, '\0') + QByteArray("\xE3\x3E\x08\x00\x03", 5) + QByteArray(21, '\0');
    p += QByteArray("\xE3\x3E\x0E\x00\x01\x00\x00\x01\x02\x02\x00\x00\x04\x00\x00\x0E\x8D", 17);
    p += QByteArray("\x03\x00\x00\x06" "1.2.3\0\x06\x00\x00\x01\x02\xE3\x00\x00\x00", 18);
    p += QByteArray("\xE3\x3E\x0F\x00\x00\x00\x00\x40\x00\x00\x00", 11);
    return p;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("mounts"), 0,
              "/dev/sdb1 /media/u/NO\\040NAME vfat rw 0 0\nproc /proc proc rw 0 0\n");
    seeds.add(QStringLiteral("mwm"), 1, handImage());
    QByteArray tvf("HB2A\0\0\0\0\x05\0\x01\0\x1d\0\0\0\0\0\0\0\0\0\0\0", 24);
    seeds.add(QStringLiteral("tvf"), 2, tvf);
    seeds.add(QStringLiteral("program"), 3, program());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        for (const MountEntry& e : parseMountTable(input))
            (void)e.mountPoint.size();
        break;
    case 1: {
        FirmwareImage::check(input, true);
        const QString path = FuzzSupport::file("TYKE" + input, QStringLiteral(".mwm"));
        FlashUtil flash;
        int a, b, c, d;
        flash.getFirmwareVersion(QFile::encodeName(path).constData(), &a, &b, &c, &d, true);
        break;
    }
    case 2: {
        const QString path = FuzzSupport::file(input, QStringLiteral(".tvf"));
        FlashUtil flash;
        int a, b, c, d;
        flash.getFirmwareVersion(QFile::encodeName(path).constData(), &a, &b, &c, &d, false);
        break;
    }
    case 3: {
        if (input.isEmpty() || input.size() > 64 * 1024)
            break;
        // A card just past the firmware area: mounting mirrors every byte
        // above it in the read cache and each input refills the image, so
        // the card's size is a per-input cost; 256 KiB of files still hold
        // the largest input.
        static SimulatedCardWriter card(SimulatedCardWriter::FirmwareAreaSize + 256 * 1024, 16 * 1024);
        // The card is formatted once; each input starts from a copy of that
        // image (formatting erases every sector through the transport, a
        // fixed cost that is not the metadata reader).
        static const QByteArray formatted = [] {
            card.image().fill(char(0xFF));
            CardWriterTransport::setInstance(&card);
            flash_format(0);
            CardWriterTransport::setInstance(nullptr);
            return card.image();
        }();
        // Copied into the card's own bytes: sharing the formatted image would
        // make the first erase copy the whole card into a fresh allocation.
        std::memcpy(card.image().data(), formatted.constData(), size_t(formatted.size()));
        card.clearLog();
        CardWriterTransport::setInstance(&card);
        if (flash_mount() == 0) {
            file_info info{};
            std::memcpy(info.name, "p", 1);
            info.kind = 0x39;
            file_handle h;
            quint32 header = 0;
            if (flash_create(&info, &h) == 0) {
                header = h.header;
                flash_write(&h, input.constData(), quint32(input.size()), nullptr);
                flash_close(&h);
            }
            if (header && flash_open(header, &h) == 0) {
                HidUtil::FileInfoStruct metadata;
                HidUtil::_readProjectMetadata(h, metadata);
                flash_close(&h);
            }
        }
        flash_unmount();
        CardWriterTransport::setInstance(nullptr);
        break;
    }
    }
    return 0;
}

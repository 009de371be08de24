/*
 * Checks firmware images built by hand: the marker, version, length and checksum in the header,
 * then the version read from an mwm file or folder. The header takes the 20 bytes from offset
 * 1024, so 1044 bytes is the smallest image. Tests change bytes of handImage() by offset: version
 * at 1032 to 1035, length at 1036 to 1039, checksum at 1040 to 1043.
 */
#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

namespace {

// 1024 zero bytes, then BE EF BE EF, 00 00 00 00, A=01 B=2D, word 0000,
// length 00000414, checksum C14C0539: the 520 header words fold to it.
QByteArray handImage()
{
    QByteArray image(1024, '\0');
    image += QByteArray::fromHex("beefbeef00000000012d000000000414c14c0539");
    return image;
}

TEST(FirmwareImage, AHandMadeImageVerifies)
{
    const FirmwareImage::Check c = FirmwareImage::check(handImage(), true);
    EXPECT_TRUE(c.accepted);
    EXPECT_TRUE(c.intact);
    EXPECT_EQ((std::array{c.major, c.minor, c.build}), (std::array{1, 45, 0}));
}

TEST(FirmwareImage, OneChangedByteFails)
{
    // The places cover the body, the field after the marker, the version word and the last
    // checksum byte. Flipping one bit makes sure that the byte really changes.
    for (int at : {0, 500, 1023, 1028, 1035, 1043}) {
        QByteArray image = handImage();
        image[at] = char(image[at] ^ 0x10);
        SCOPED_TRACE(at);
        EXPECT_FALSE(FirmwareImage::check(image, true).intact);
    }
}

TEST(FirmwareImage, ByteBZeroMakesByteAHighByteOfMajor)
{
    QByteArray image = handImage();
    // With byte B zero, A counts as the high byte of major: 5 * 256 = 1280. Minor is then the word
    // 0x0102 = 258 and build is 0. The checksum no longer fits, yet the image is accepted, as the
    // second argument is false.
    image[1032] = 5;
    image[1033] = 0;
    image[1034] = 0x01;
    image[1035] = 0x02;
    const FirmwareImage::Check c = FirmwareImage::check(image, false);
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ((std::array{c.major, c.minor, c.build}), (std::array{1280, 258, 0}));
}

TEST(FirmwareImage, RefusedShapes)
{
    // The length field is set to 0x00040000 to agree with the real size, so it is the size itself
    // that gets this image refused.
    QByteArray big(0x40000, '\0');
    big.replace(0, 1044, handImage());
    big[1036] = 0x00;
    big[1037] = 0x04;
    big[1038] = 0x00;
    big[1039] = 0x00;
    QByteArray noMarker = handImage();
    noMarker[1026] = 0;
    QByteArray longer = handImage() + "xy";
    struct Row {
        const char* label;
        QByteArray image;
    };
    const Row rows[] = {
        {"262144 bytes", big},
        {"no marker", noMarker},
        {"longer than its length field", longer},
        {"shorter than the header", handImage().left(1043)},
        {"empty", QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const FirmwareImage::Check c = FirmwareImage::check(row.image, true);
        EXPECT_FALSE(c.accepted);
        EXPECT_EQ(c.major, 0);
    }
}

TEST(FirmwareImage, AHeaderOfALongerImageIsAcceptedButNotIntact)
{
    QByteArray image = handImage();
    // The header now promises 5140 bytes and 1044 are there. Too little data still leaves the
    // version readable, whereas data beyond the stated length is refused.
    image[1038] = 0x10;  // length 0x1414
    const FirmwareImage::Check c = FirmwareImage::check(image, true);
    EXPECT_TRUE(c.accepted);
    EXPECT_FALSE(c.intact);
}

TEST(FirmwareImage, MwmFilesAndFolders)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("firmware.mwm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An mwm file has four bytes in front of the image, so the offsets in the file are 4 higher.
    f.write("TYKE" + handImage());
    // Closing writes out buffered data, which the copy and the version check below depend on.
    f.close();
    FlashUtil flash;
    int major, minor, build, revision;
    // A folder whose name ends in "mwm" gets "firmware.mwm" added.
    const QString folder = dir.filePath(QStringLiteral("fw.mwm"));
    QDir().mkpath(folder);
    QFile::copy(f.fileName(), folder + QStringLiteral("/firmware.mwm"));
    for (const QString& path : {f.fileName(), folder}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(flash.getFirmwareVersion(QFile::encodeName(path).constData(), &major, &minor, &build, &revision,
                                             false));
        EXPECT_EQ((std::array{major, minor, build, revision}), (std::array{1, 45, 0, 0}));
    }
}

} // namespace

/*
 * Tests a bit's outline made of lines and arcs: its picture, its grid of samples and its binary
 * form. Shapes are added first, and getPixmap() or the stream operators then work on them; a
 * picture once drawn is kept until clear(). Writing is compared byte for byte, and reading is
 * tried with false counts and early ends.
 */
#include "bits/BitProfile.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BitProfile, ArcsAloneDrawAWhitePicture)
{
    BitProfile profile;
    profile.addArc(QVector2D(0, 1), QVector2D(1, 0), QVector2D(0.7f, 0.7f));
    // Arcs add no black, yet they count as shapes, so the picture is blank rather than null.
    const QImage image = profile.getPixmap(QSize(20, 20), QSizeF(1, 1)).toImage();
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(BitProfile, ALineFillsTheBandToItsMirror)
{
    BitProfile profile;
    EXPECT_TRUE(profile.getPixmap(QSize(100, 100), QSizeF(1, 1)).isNull()) << "no shapes, no picture";
    profile.addLine(QVector2D(0, 0), QVector2D(1, 1));
    const QImage image = profile.getPixmap(QSize(100, 100), QSizeF(1, 1)).toImage();
    // The triangle (50, 0), (100, 100), (0, 100).
    auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; };
    // x = 0 falls on column 50, x = 1 on column 100 and its mirror on column 0. Row 40 is black
    // from 30 to 70, so (20, 40) stays white.
    EXPECT_TRUE(black(50, 90));
    EXPECT_TRUE(black(50, 10));
    EXPECT_TRUE(black(10, 95));
    EXPECT_TRUE(black(90, 95));
    EXPECT_FALSE(black(10, 10));
    EXPECT_FALSE(black(90, 10));
    EXPECT_FALSE(black(20, 40));

    // The picture is kept: a later line does not redraw it.
    profile.addLine(QVector2D(1, 0), QVector2D(1, 1));
    // If drawn, the new line at x = 1 would blacken the full width, so an equal image must be the
    // kept one.
    const QImage again = profile.getPixmap(QSize(100, 100), QSizeF(1, 1)).toImage();
    EXPECT_EQ(again, image);
    profile.clear();
    EXPECT_TRUE(profile.isEmpty());
    EXPECT_TRUE(profile.getPixmap(QSize(100, 100), QSizeF(1, 1)).isNull());
}

TEST(BitProfile, SampleGridAndItsCopies)
{
    BitProfile profile;
    qint16* samples = profile.getData(8, 0.5);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(profile.sampleCount(), 81);
    // 81 samples are 9 by 9, and index 4 * 9 + 4 = 40 is the middle one.
    samples[40] = 7;

    BitProfile copy(profile);
    ASSERT_EQ(copy.sampleCount(), 81);
    samples[40] = 9;
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.txt");
    ASSERT_TRUE(copy.dumpData(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The one sample that was set prints as X, the other 80 as O.
    EXPECT_EQ(text.count('X'), 1);
    EXPECT_EQ(text.count('O'), 80);

    // A negative scale and a grid too large to hold both give null.
    EXPECT_EQ(profile.getData(8, -1), nullptr);
    EXPECT_EQ(profile.getData(1000000, 1000000.0), nullptr);

    BitProfile empty;
    const QString emptyPath = dir.filePath("empty.txt");
    ASSERT_TRUE(empty.dumpData(emptyPath));
    QFile emptyFile(emptyPath);
    ASSERT_TRUE(emptyFile.open(QIODevice::ReadOnly));
    // Without samples, a blank grid of 33 by 33 is written.
    EXPECT_EQ(emptyFile.readAll().count('O'), 33 * 33);
}

TEST(BitProfile, DataStreamCountsPastTheStreamAreRefused)
{
    struct Case {
        const char* what;
        const char* hex;
    };
    // The second case claims 2^30 points but carries only 8 bytes after the count, so the count
    // cannot be believed before the data is there.
    const Case cases[] = {
        {"2^31 shapes", "80000000"},
        {"one shape of 2^30 points", "00000001 00000000 40000000 3fe0000000000000"},
        {"count cut short", "0000"},
    };
    for (const Case& c : cases) {
        BitProfile back;
        QDataStream in(QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")));
        in >> back;
        EXPECT_NE(in.status(), QDataStream::Ok) << c.what;
        EXPECT_TRUE(back.shapeList().isEmpty()) << c.what;
    }
}

TEST(BitProfile, DataStreamForm)
{
    BitProfile profile;
    profile.addLine(QVector2D(0.5f, 1), QVector2D(1, 0));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << profile;
    }
    // Count 1; type 0; two points of two doubles each.
    QByteArray expected = QByteArray::fromHex("00000001"
                                              "00000000"
                                              "00000002"
                                              "3fe0000000000000"
                                              "3ff0000000000000"
                                              "3ff0000000000000"
                                              "0000000000000000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    profile.addArc(QVector2D(0, 1), QVector2D(1, 0), QVector2D(0.25f, 0.75f));
    bytes.clear();
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Coordinates shrink to 4 bytes each, for 4 + 24 + 32 = 60 bytes. The precision is not
        // part of the data, so the reader must set the same.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << profile;
    }
    EXPECT_EQ(bytes.size(), 4 + (4 + 4 + 2 * 8) + (4 + 4 + 3 * 8));
    BitProfile back;
    // Makes samples beforehand, to show below that reading drops them.
    back.getData(4, 1);
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    in >> back;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back.shapeList(), profile.shapeList());
    EXPECT_EQ(back.sampleCount(), 0);

    // Ten bytes end in the middle of the first shape's point count.
    QDataStream truncated(bytes.left(10));
    BitProfile broken;
    truncated >> broken;
    EXPECT_NE(truncated.status(), QDataStream::Ok);
}

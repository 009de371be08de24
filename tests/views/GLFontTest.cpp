/*
 * Builds GLFont objects from ordinary Qt fonts, with nullptr as the first argument, and checks
 * their measurements and the image they paint, without drawing any text. Character widths must add
 * up to string widths, and the cells must follow one another across the atlas. The last test reads
 * the atlas pixels, using a cell's offset and width to find its glyph.
 */
#include "views/GLFont.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

TEST(GLFont, TextWidthsAddUpPerCharacter)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const GLFont glFont(nullptr, font, Qt::white, Qt::black);
    // No character list is given, so this counts the default set, which has A, 1 and the comma but
    // not U+00E9.
    EXPECT_EQ(glFont.characters().size(), 65);
    const float sum = glFont.width(QChar('A'), 1) + glFont.width(QChar('1'), 1) + glFont.width(QChar(','), 1);
    EXPECT_GT(sum, 0.0f);
    EXPECT_FLOAT_EQ(glFont.width(QStringLiteral("A1,"), 1.0f), sum);
    EXPECT_FLOAT_EQ(glFont.width(QStringLiteral("A1,"), 2.5f), 2.5f * sum);
    // Outside the set: nothing.
    EXPECT_EQ(glFont.width(QChar(0xE9), 1.0f), 0.0f);
    // An unknown character adds no width and does not stop the ones after it from counting.
    EXPECT_FLOAT_EQ(glFont.width(QString(QChar(0xE9)) + QStringLiteral("A"), 1.0f), glFont.width(QChar('A'), 1));
    EXPECT_EQ(glFont.height(), QFontMetrics(font).height());
}

TEST(GLFont, AtlasSizesArePowersOfTwo)
{
    const struct {
        int width, height;
        QSize atlas;
    } cases[] = {{70, 13, {128, 16}}, {10, 2, {64, 4}}, {64, 4, {64, 4}}, {65, 5, {128, 8}}, {1000, 40, {1024, 64}}};
    // Each side is rounded up by itself to the next power of two, and one that already is a power
    // stays: 64 remains 64, while 65 becomes 128.
    for (const auto& c : cases)
        EXPECT_EQ(GLFont::atlasSize(c.width, c.height), c.atlas) << c.width << "x" << c.height;
}

TEST(GLFont, CellsLieSideBySide)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const GLFont glFont(nullptr, font, Qt::white, Qt::black, QStringLiteral("abc"));
    EXPECT_EQ(glFont.offset(QChar('a')), 0);
    EXPECT_EQ(glFont.offset(QChar('b')), glFont.cellWidth(QChar('a')));
    EXPECT_EQ(glFont.offset(QChar('c')), glFont.cellWidth(QChar('a')) + glFont.cellWidth(QChar('b')));
    // Zero is the first cell's real offset, so a missing character is reported as -1.
    EXPECT_EQ(glFont.offset(QChar('z')), -1);
    EXPECT_EQ(glFont.atlas().size(), QSize(glFont.atlasWidth(), glFont.atlasHeight()));
}

TEST(GLFont, AGlyphReachingLeftIsPaintedIntoItsCell)
{
    // An italic j reaches left of its origin.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setItalic(true);
    font.setPixelSize(48);
    const QFontMetrics metrics(font);
    const QChar j('j');
    const int left = metrics.leftBearing(j);
    // Without an overhang to the left, the test would pass without proving anything.
    ASSERT_LT(left, 0);
    const GLFont glFont(nullptr, font, Qt::white, Qt::black, QStringLiteral("ij"));
    const QImage& atlas = glFont.atlas();
    // The leftmost inked column of j's cell.
    const int x0 = glFont.offset(j);
    // Stays -1 until a bright pixel turns up; the outer loop tests it too, since the break leaves
    // only the inner one.
    int ink = -1;
    for (int x = x0; x < x0 + glFont.cellWidth(j) && ink < 0; ++x)
        for (int y = 0; y < atlas.height(); ++y)
            if (qRed(atlas.pixel(x, y)) > 128) {
                ink = x;
                break;
            }
    ASSERT_GE(ink, 0);
    // Drawn at its cell plus the bearing's magnitude, the ink starts at the cell's left edge.
    const int inkLeft = metrics.boundingRect(j).left();
    // With a bearing of -5 and ink that also begins at -5, the ink should start in column 0 of the
    // cell. One pixel is allowed for soft edges.
    EXPECT_NEAR(ink - x0, inkLeft - left, 1) << "bearing " << left;
}

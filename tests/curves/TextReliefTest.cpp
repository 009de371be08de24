// Text reliefs made from real glyph outlines: the pattern body through the
// curve layer's outline, its raster grid, and its record.
#include "core/Fio.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutline.h"
#include "curves/SplineOutlineProvider.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFontDatabase>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Shared set-up for the relief tests: the font is registered once for the suite, while the outline
// provider is installed before each test and removed after it. Loading a record that has only text
// relies on that installed provider to make the outline.
class TextRelief : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    }
    void SetUp() override { SplineOutlineProvider::installSplineOutlines(); }
    void TearDown() override { PatternOutlineProvider::install(nullptr); }

    // Makes an outline directly, without going through the installed provider. The caller owns the
    // result, which has to outlive the local provider it came from.
    static std::unique_ptr<PatternOutline> glyphs(const QString& text)
    {
        SplineOutlineProvider provider;
        return std::unique_ptr<PatternOutline>(provider.generateGlyphs(
            text, {}, QStringLiteral("DejaVu Sans"), 40, 400, QString(), false, false, 48, 0));
    }
};

} // namespace

TEST_F(TextRelief, RasterTextHasInsideRimAndBorder)
{
    const auto outline = glyphs(QStringLiteral("AB"));
    ASSERT_TRUE(outline);
    const TykMath::Rect2d box = outline->boundingBox();
    EXPECT_GT(box.width(), 40);
    EXPECT_GT(box.height(), 20);
    Pattern p("sign", "AB", outline.get(), {}, QFont("DejaVu Sans", 40), 48, 0, Pattern::Raster, false);
    ASSERT_NE(p.body->grid, nullptr);
    const int w = p.width(), h = p.height();
    // The raster grid is wider than the outline by a margin. For an outline 52.3 wide, widths from
    // 60 to 63 pass.
    EXPECT_GE(w, int(box.width()) + 8);
    EXPECT_LE(w, int(box.width()) + 11);
    long inside = 0, rim = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Cells are stored row by row, so the index is y * w + x.
            const float v = p.body->grid[y * w + x];
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                EXPECT_EQ(v, 0);
            }
            // Each comparison adds 0 or 1 to its count. Exact equality works because both 1048576,
            // a power of two, and 1 are represented exactly in a float.
            inside += v == 1048576.0f;
            rim += v == 1.0f;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_GT(rim, 50);
}

TEST_F(TextRelief, OutlineTextRecordRoundTrip)
{
    const auto outline = glyphs(QStringLiteral("Oak"));
    ASSERT_TRUE(outline);
    Pattern p("sign", "Oak", outline.get(), {{0, 0}, {2, 0}, {2, 0}}, QFont("DejaVu Sans", 40), 48, 0,
              Pattern::Outline, true);
    // Outline mode keeps the curves and builds no grid. The width is therefore the outline's own,
    // cut to a whole number, without the margin a raster relief gets.
    EXPECT_EQ(p.body->grid, nullptr);
    EXPECT_EQ(p.width(), int(outline->boundingBox().width()));

    QByteArray bytes;
    {
        // The buffer writes into bytes, which is declared outside this block so that it survives.
        // The writer is closed and gone before the same bytes are opened for reading.
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(p.save(&fio, nullptr)) << qPrintable(fio.errorText);
        fio.close();
    }
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    const Pattern r = Pattern::load(&fio);
    ASSERT_TRUE(fio.errorText.isEmpty()) << qPrintable(fio.errorText);
    ASSERT_NE(r.body, nullptr);
    // This body was built from an outline and is recorded as version 9. The bodies made below from
    // text alone are recorded as version 7.
    EXPECT_EQ(r.body->recordVersion, 9);
    EXPECT_EQ(r.body->points, p.body->points);
    // vdata is held through a base type, so the cast gives null for any other kind of outline.
    // Both results are checked before the curve lists are compared, and that comparison covers the
    // number of items, not their coordinates.
    auto* read = dynamic_cast<SplineOutline*>(r.body->vdata);
    auto* written = dynamic_cast<SplineOutline*>(p.body->vdata);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(read->data()->splines->items.size(), written->data()->splines->items.size());
    EXPECT_EQ(r.width(), p.width());
    EXPECT_EQ(r.height(), p.height());
    EXPECT_FALSE(r.itemThumb().isNull());
}

TEST_F(TextRelief, OldTextRecordIsGeneratedAgain)
{
    Pattern p("words");
    // No outline is passed in here, so the one found after loading has to come from the text, font
    // and mode in the record.
    p.body = new Pattern::Data("Hi", QFont("DejaVu Sans", 30), 48, false, 0, Pattern::Centerline, false,
                               nullptr, false);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(p.save(&fio, nullptr));
        fio.close();
    }
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    const Pattern r = Pattern::load(&fio);
    ASSERT_TRUE(fio.errorText.isEmpty()) << qPrintable(fio.errorText);
    EXPECT_EQ(r.body->recordVersion, 7);
    auto* outline = dynamic_cast<SplineOutline*>(r.body->vdata);
    ASSERT_NE(outline, nullptr);
    // The centerline mode has to reach the newly made outline as well, not just the pattern body.
    EXPECT_EQ(outline->data()->centerline, 1);
    EXPECT_GT(r.width(), 20);
}

// A damaged text record (letter spacing 0x6b002d44) whose outline, made again
// from its text, is about 3.6e9 cells wide: refused instead of becoming a
// pattern of that extent.
TEST_F(TextRelief, DamagedTextRecordIsRefused)
{
    QByteArray bytes = QByteArray::fromHex(
        "47fe000200056d6f74746f774f00070000000000000a484250415448445230310005302e313235ffffffff001a374d4c"
        "5151344a32524742424c415445394c533435474b555a430001ffff000a484250415444544c30310000000000034f616b"
        "002d44656a6156752053616e732c312c322d312c352c3430302c302c302c302c302c302c302c302c302c302c302c3100"
        "0000006b002d44000000000000000000000132000132");
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    const Pattern r = Pattern::load(&fio);
    // A refused record still returns a Pattern, but one with a null body, and the reason is left
    // in errorText. Callers have to check one of these before using the body.
    EXPECT_EQ(r.body, nullptr);
    EXPECT_EQ(fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
}

// The oldest text record (version 3, kind 5) holds the text, font, spacing
// and mode only: its raster relief is made again from the glyphs and comes
// out cell for cell as the current record's.
TEST_F(TextRelief, OldestRasterTextRecordGetsTheCurrentGrid)
{
    // Both records use this same font, text and zero spacing. The cell comparison at the end
    // depends on it, since a different size would change the grid.
    const QFont font(QStringLiteral("DejaVu Sans"), 60);
    QByteArray oldest;
    {
        QBuffer buffer(&oldest);
        Fio fio(buffer, Fio::Write);
        // The && chain writes the fields strictly from left to right and stops at the first
        // failure, so the order here is the byte order of the record.
        ASSERT_TRUE(fio.writeMagic(0x47fe, 2) && fio.writeString(QStringLiteral("old")));
        // The body: its head and a new tag, kind 5, the rise, an empty id
        // list and its check value, then text, font, alignment, spacing and
        // the raster mode.
        ASSERT_TRUE(fio.writeMagic(0x774f, 3) && fio.writeInt(0) && fio.writeByte(5) && fio.writeFloat(0.125) &&
                    fio.writeShort(0) && fio.writeInt(0) && fio.writeString(QStringLiteral("Oak")) &&
                    fio.writeFont(font) && fio.writeInt(0) && fio.writeInt(0) && fio.writeByte(Pattern::Raster));
        fio.close();
    }
    QByteArray current;
    {
        Pattern p(QStringLiteral("new"));
        p.body = new Pattern::Data(QStringLiteral("Oak"), font, 0, false, 0, Pattern::Raster, false, nullptr, false);
        QBuffer buffer(&current);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(p.save(&fio, nullptr));
        fio.close();
    }
    // The bytes are taken by value because QBuffer needs a modifiable array that lives as long as
    // the reading does.
    auto load = [](QByteArray bytes) {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        Pattern r = Pattern::load(&fio);
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // lambda that returns a Pattern.
        EXPECT_TRUE(fio.errorText.isEmpty()) << qPrintable(fio.errorText);
        return r;
    };
    const Pattern a = load(oldest);
    const Pattern b = load(current);
    ASSERT_NE(a.body, nullptr);
    ASSERT_NE(b.body, nullptr);
    EXPECT_EQ(a.body->recordVersion, 3);
    EXPECT_EQ(b.body->recordVersion, 7);
    ASSERT_NE(a.body->grid, nullptr);
    ASSERT_NE(b.body->grid, nullptr);
    // Equal sizes must be established first, because the comparison below walks both grids with
    // the cell count taken from a.
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    EXPECT_GT(a.width(), 100);
    const size_t cells = size_t(a.width()) * size_t(a.height());
    // Two blank grids would also compare equal, so this first makes sure that the text really
    // filled a good number of cells.
    EXPECT_GT(std::count(a.body->grid, a.body->grid + cells, 1048576.0f), 1000);
    EXPECT_TRUE(std::equal(a.body->grid, a.body->grid + cells, b.body->grid));
}

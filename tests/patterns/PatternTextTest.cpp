// Text and vector reliefs: outline and raster bodies, the rasterised grid,
// outline changes, thumbnails, the text renderer and the text records.
#include "FakeOutline.h"
#include "RecordBytes.h"

#include "core/Fio.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

namespace patterntexttest {

namespace {

// Two to the power of 20, the height that rasterOf expects for a cell inside the mask. The tests
// expect the same number as the depth of a text body.
constexpr float full = 1048576.0f;

// Installs a fake outline provider for the length of one test. The provider is a member, so each
// test starts with empty lastText and similar records, and TearDown uninstalls it before the
// member is destroyed. A test may install nullptr itself halfway, because SetUp installs the
// provider again for the next one.
class PatternText : public ::testing::Test {
protected:
    void SetUp() override
    {
        PatternOutlineProvider::install(&provider);
        // The counter is static and would carry over from earlier tests, while
        // DetachCopiesTheOutline expects exactly 1. The alive count is not reset but remembered in
        // baseline, so outlines that exist before the test do not disturb the comparison.
        FakeOutline::deepCopies = 0;
        baseline = FakeOutline::alive;
    }
    void TearDown() override { PatternOutlineProvider::install(nullptr); }

    FakeOutlineProvider provider;
    int baseline = 0;
};

// Returns the saved record as bytes. A failed save is reported with EXPECT, because the ASSERT
// macros cannot be used in a function that returns a value; the caller then still gets whatever
// was written. With version 0 the tests below read back version 9 for a text with an outline and
// version 7 for one without.
QByteArray write(const Pattern& p, int version = 0)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(p.save(&fio, nullptr, version)) << qPrintable(fio.errorText);
    fio.close();
    return out;
}

// Loads a pattern from a record. The error text is overwritten on each call, so one QString can
// serve several reads in a test; it must not be null. A failed load shows as a null body together
// with a non-empty error.
Pattern read(const QByteArray& bytes, QString* error)
{
    // QBuffer needs a non-const array to work on, and the caller's bytes are often read a second
    // time.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    Pattern p = Pattern::load(&fio);
    *error = fio.errorText;
    return p;
}

// The expected raster grid of a filled mask: border 0, inside full height,
// a one-cell rim of 1 around it (across edges, not corners).
std::vector<float> rasterOf(const std::vector<bool>& in, int w, int h)
{
    std::vector<float> out(size_t(w) * h, 0);
    auto inside = [&](int x, int y) { return bool(in[size_t(y) * w + x]); };
    // Starting at 1 and stopping one short keeps the four neighbour look-ups within the mask. The
    // outermost cells stay 0 even if the mask marks them.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            out[size_t(y) * w + x] =
                inside(x, y)                                                                     ? full
                : (inside(x + 1, y) || inside(x, y + 1) || inside(x - 1, y) || inside(x, y - 1)) ? 1
                                                                                                 : 0;
    return out;
}

} // namespace

// Outline and centerline bodies have no grid, so their size must come from the outline: the
// corners (2, 3) and (12, 8) give 12 - 2 = 10 by 8 - 3 = 5.
TEST_F(PatternText, OutlineBodyTakesItsExtentFromTheOutline)
{
    for (Pattern::RenderMode mode : {Pattern::Outline, Pattern::Centerline}) {
        std::unique_ptr<FakeOutline> outline(FakeOutline::rect(2, 3, 12, 8));
        Pattern p("sign", "Oak", outline.get(), {{1, 0}, {2, 0}, {3, 0}}, QFont("Serif", 12), 48, 0, mode,
                  true);
        ASSERT_NE(p.body, nullptr);
        EXPECT_EQ(p.body->grid, nullptr);
        EXPECT_EQ(p.width(), 10);
        EXPECT_EQ(p.height(), 5);
        EXPECT_EQ(p.body->depth, 1048576);
        EXPECT_FLOAT_EQ(p.body->rise, 0.125f);
        EXPECT_EQ(p.body->resolution, 128);
        EXPECT_TRUE(p.body->conform);
        EXPECT_EQ(p.body->points, (QList<QPoint>{{1, 0}, {2, 0}, {3, 0}}));
        auto* kept = dynamic_cast<FakeOutline*>(p.body->vdata);
        ASSERT_NE(kept, nullptr);
        EXPECT_NE(kept, outline.get()); // a copy sharing the items
        // This compares pointers, not contents: the body has its own outline object, but both
        // refer to the same polygons. Only detach() makes separate ones.
        EXPECT_EQ(kept->polygons, outline->polygons);
        EXPECT_EQ(kept->centerline, mode == Pattern::Centerline);
        EXPECT_GE(kept->updates, 1);

        // The thumbnail is the outline's drawing.
        const QImage thumb = p.itemThumb();
        ASSERT_EQ(thumb.size(), QSize(32, 32));
        // The box is 10 by 5, so its perimeter is 2 * (10 + 5) = 30 steps. Asking for 20 leaves
        // room for steps that fall on the same pixel.
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                drawn += thumb.pixel(x, y) == 0xFFA0522D;
        EXPECT_GE(drawn, 20);                      // one pixel per raster step of the 30 steps round the box
        EXPECT_EQ(thumb.pixel(0, 0), 0xFFA0522Du); // the box's corner, measured from the outline's corner
        EXPECT_EQ(thumb.pixel(16, 16), 0x00FFFFFFu); // the inside stays clear
    }
}

// Checks the grid cell by cell against a mask worked out by hand. The size follows from the box:
// 10 + 2 + 6 = 18 columns and 5 + 2 + 6 = 13 rows.
TEST_F(PatternText, RasterBodyGridHasBorderRimAndInside)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(2, 3, 12, 8));
    // The box (2, 3)-(12, 8) grown by 1, enclosed in whole cells and widened
    // by 3: (-2, -1)-(16, 12), cell centres inside for columns 4..13 and rows 4..8.
    const int w = 18, h = 13;
    // Column 4 has its centre at -2 + 4.5 = 2.5, the first one right of the box's edge at 2;
    // column 13 has its centre at 11.5, the last one before 12. Rows 4 and 8 follow in the same
    // way from 3.5 and 7.5.
    std::vector<bool> in(size_t(w) * h, false);
    for (int y = 4; y <= 8; ++y)
        for (int x = 4; x <= 13; ++x)
            in[size_t(y) * w + x] = true;

    Pattern p("sign", "Oak", outline.get(), {}, QFont("Serif", 12), 48, 0, Pattern::Raster, false);
    ASSERT_NE(p.body->grid, nullptr);
    ASSERT_EQ(p.width(), w);
    ASSERT_EQ(p.height(), h);
    EXPECT_EQ(std::vector<float>(p.body->grid, p.body->grid + w * h), rasterOf(in, w, h));
    // Cell (3, 3) touches the inside cell (4, 4) only diagonally and stays 0, while (3, 4) shares
    // an edge with it and gets 1.
    EXPECT_EQ(p.body->grid[3 * w + 3], 0); // corners of the rim are not touched across an edge
    EXPECT_EQ(p.body->grid[4 * w + 3], 1);

    // The inverted body has neither a rim nor full height: inside cells hold 1 and all others 0.
    Pattern::Data inverted("Oak", QFont("Serif", 12), 48, true, 0, Pattern::Raster, false, outline.get(),
                           true);
    ASSERT_NE(inverted.grid, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(inverted.grid[y * w + x], in[size_t(y) * w + x] ? 1.0f : 0.0f) << x << "," << y;

    // Without buildGrid the extent is set but no grid is made.
    Pattern::Data bare("Oak", QFont("Serif", 12), 48, false, 0, Pattern::Raster, false, outline.get(), false);
    EXPECT_EQ(bare.grid, nullptr);
    EXPECT_EQ(bare.width(), w);
}

TEST_F(PatternText, SetRenderModeKeepsTheGrid)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(0, 0, 6, 6));
    Pattern p("sign", "A", outline.get(), {}, QFont(), 48, 0, Pattern::Raster, false);
    // The address is kept, so the comparison after the switch shows that the grid was left alone
    // and not rebuilt with equal contents.
    const float* grid = p.body->grid;
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(p.setRenderMode(Pattern::Outline));
    EXPECT_EQ(p.body->renderMode, Pattern::Outline);
    EXPECT_EQ(p.body->grid, grid);
    // The raster was 6 + 2 + 6 = 14 cells wide. After the switch width() no longer gives the row
    // length of the grid that was kept.
    EXPECT_EQ(p.width(), 6); // now measured from the outline

    // A pattern made from a name alone has no body, so there is no mode to set and the call
    // answers false.
    Pattern empty("none");
    EXPECT_FALSE(empty.setRenderMode(Pattern::Outline));
}

// Follows who owns an outline passed to setVdata: the caller gives it up in every case, whether
// the pattern rasterises it, keeps it or has no body to put it in. The inner block ends the life
// of all patterns and outlines before the final count.
TEST_F(PatternText, SetVdata)
{
    {
        std::unique_ptr<FakeOutline> first(FakeOutline::rect(0, 0, 6, 6));
        Pattern raster("sign", "A", first.get(), {}, QFont(), 48, 0, Pattern::Raster, false);
        // Counted once the pattern holds its first outline. An equal count after the call means
        // that the old outline went as the new one came.
        const int alive = FakeOutline::alive;
        raster.setVdata(FakeOutline::rect(0, 0, 20, 4)); // rasterised again, the handed one freed
        EXPECT_EQ(FakeOutline::alive, alive);
        EXPECT_EQ(raster.width(), 20 + 2 + 6);
        EXPECT_EQ(raster.height(), 4 + 2 + 6);
        ASSERT_NE(raster.body->grid, nullptr);

        Pattern outline("sign", "A", first.get(), {}, QFont(), 48, 0, Pattern::Outline, false);
        std::unique_ptr<FakeOutline> upright(FakeOutline::rect(0, 0, 9, 3));
        // rotated() returns a new object that no unique_ptr holds. In outline mode the pattern
        // keeps this very object, as the pointer comparison shows, and the quarter turn makes 9 by
        // 3 into 3 by 9.
        PatternOutline* handed = upright->rotated(M_PI / 2);
        outline.setVdata(handed);
        EXPECT_EQ(outline.body->vdata, handed);
        EXPECT_EQ(outline.width(), 3); // the turned outline's extent
        EXPECT_EQ(outline.height(), 9);

        Pattern none("none");
        // Taken before the argument is created, so the count matches again only if the call
        // deletes the outline it could not use.
        const int before = FakeOutline::alive;
        none.setVdata(FakeOutline::rect(0, 0, 1, 1));
        EXPECT_EQ(FakeOutline::alive, before);
    }
    EXPECT_EQ(FakeOutline::alive, baseline);
}

// A copied pattern shares its body until detach() gives it one of its own. The total of one deep
// copy also shows that constructing the pattern counted none, since that copy shares its polygons.
TEST_F(PatternText, DetachCopiesTheOutline)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(0, 0, 8, 5));
    Pattern a("sign", "Ab", outline.get(), {{4, 0}}, QFont("Serif", 9), 49, 15, Pattern::Raster, true);
    Pattern b = a;
    b.detach();
    ASSERT_NE(a.body, b.body);
    EXPECT_EQ(FakeOutline::deepCopies, 1);
    auto* copied = dynamic_cast<FakeOutline*>(b.body->vdata);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->polygons, dynamic_cast<FakeOutline*>(a.body->vdata)->polygons);
    EXPECT_EQ(*b.body->text, "Ab");
    EXPECT_EQ(b.body->align, 49);
    EXPECT_EQ(b.body->arcDegrees, 15);
    EXPECT_TRUE(b.body->points.isEmpty()); // offsets are those of a new text body
    EXPECT_EQ(b.width(), a.width());
    ASSERT_NE(b.body->grid, nullptr);
    EXPECT_EQ(std::vector<float>(b.body->grid, b.body->grid + b.width() * b.height()),
              std::vector<float>(a.body->grid, a.body->grid + a.width() * a.height()));
}

// With text but no outline the thumbnail falls back to an icon. A body with neither text, outline
// nor cells has nothing to draw and gives a null image.
TEST_F(PatternText, ThumbnailOfTextWithoutOutlineIsTheTextIcon)
{
    Pattern p("words");
    p.body = new Pattern::Data("Oak", QFont(), 48, false, 0, Pattern::Outline, false, nullptr, false);
    const QImage thumb = p.itemThumb();
    EXPECT_FALSE(thumb.isNull());
    Pattern blank("blank");
    blank.body = new Pattern::Data(0, 0, nullptr, false);
    EXPECT_TRUE(blank.itemThumb().isNull());
}

TEST_F(PatternText, RecordKeepsOutlineAndOffsets)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(1, 1, 31, 11));
    Pattern p("sign", "Oak", outline.get(), {{5, 0}, {0, -3}}, QFont("Serif", 14), 50, 20, Pattern::Outline,
              true);
    const QByteArray bytes = write(p);

    // The detail: the outline record, then the offsets as counted int32 pairs.
    QByteArray outlineBytes;
    {
        QBuffer buffer(&outlineBytes);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(p.body->vdata->save(&fio));
        fio.close();
    }
    RecordBytes tail;
    // The count 2 comes first, then (5, 0) and (0, -3); as a 32-bit two's complement number -3 is
    // 0xFFFFFFFD.
    tail.raw(outlineBytes).u32(2).u32(5).u32(0).u32(0).u32(0xFFFFFFFD);
    EXPECT_TRUE(bytes.contains(tail.bytes));

    QString error;
    const Pattern r = read(bytes, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(r.body->recordVersion, 9);
    EXPECT_EQ(*r.body->text, "Oak");
    EXPECT_EQ(r.body->points, (QList<QPoint>{{5, 0}, {0, -3}}));
    ASSERT_NE(r.body->vdata, nullptr);
    // Reading creates new polygons, so here the contents are compared, not the pointers.
    EXPECT_EQ(*dynamic_cast<FakeOutline*>(r.body->vdata)->polygons, *outline->polygons);
    EXPECT_EQ(r.width(), 30);
    EXPECT_EQ(r.height(), 10);
    EXPECT_EQ(r.body->grid, nullptr);
    // The provider is asked to generate an outline only when the record holds none.
    EXPECT_TRUE(provider.lastText.isEmpty()); // nothing was generated

    // A raster text read back has its grid rasterised again.
    Pattern raster("sign", "Oak", outline.get(), {}, QFont("Serif", 14), 50, 0, Pattern::Raster, false);
    const Pattern rr = read(write(raster), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_NE(rr.body->grid, nullptr);
    EXPECT_EQ(rr.width(), raster.width());
    EXPECT_EQ(std::vector<float>(rr.body->grid, rr.body->grid + rr.width() * rr.height()),
              std::vector<float>(raster.body->grid, raster.body->grid + raster.width() * raster.height()));

    // Without the curve layer the outline cannot be read.
    PatternOutlineProvider::install(nullptr);
    const Pattern none = read(bytes, &error);
    EXPECT_EQ(none.body, nullptr);
    EXPECT_EQ(error, "Text and vector relief outlines cannot be read by this version");
}

TEST_F(PatternText, DamagedOffsetsFail)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(0, 0, 4, 4));
    Pattern p("sign", "A", outline.get(), {{1, 1}}, QFont(), 48, 0, Pattern::Outline, false);
    QByteArray bytes = write(p);
    RecordBytes count;
    // A count of 1 followed by the offset (1, 1) gives twelve known bytes to search for, so the
    // test need not know the layout of the fields before them.
    count.u32(1).u32(1).u32(1);
    const qsizetype at = bytes.indexOf(count.bytes);
    ASSERT_GT(at, 0);
    QString error;
    QByteArray negative = bytes;
    // The count is stored with its highest byte first, so this changes 0x00000001 to 0xFF000001.
    negative[at] = char(0xFF); // a count of -16777215
    EXPECT_EQ(read(negative, &error).body, nullptr);
    EXPECT_EQ(error, "Corrupted or not a recognized format.");
    QByteArray large = bytes;
    // The count becomes 0x7F000001, over two thousand million offsets, so the load has to fail
    // when the data runs out. The wording of the error is left open.
    large[at] = char(0x7F); // more offsets than the stream holds
    EXPECT_EQ(read(large, &error).body, nullptr);
    EXPECT_FALSE(error.isEmpty());
}

// A text saved without an outline has to be generated again on loading. The fake provider records
// what it was asked for, which shows that font, alignment and arc survive the record.
TEST_F(PatternText, OldTextRecordGetsItsOutlineFromTheGenerator)
{
    Pattern p("words");
    QFont font("Serif", 18);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    p.body = new Pattern::Data("Oak", font, 2, false, 30, Pattern::Raster, true, nullptr, false);
    // Set to a value other than 0 so that the zero offsets expected below, one for each of the
    // three letters, show that the spacing was not carried over.
    p.body->spacing = 5;
    QString error;
    const Pattern r = read(write(p), &error); // no outline: written as version 7
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(r.body->recordVersion, 7);
    EXPECT_EQ(provider.lastText, "Oak");
    EXPECT_EQ(provider.lastOffsets, QList<QPoint>(3, QPoint(0, 0))); // spacing is written as 0
    EXPECT_EQ(provider.lastFamily, "Serif");
    EXPECT_EQ(provider.lastPointSize, 18);
    EXPECT_EQ(provider.lastWeight, 700);
    EXPECT_EQ(provider.lastStyle, "Italic");
    EXPECT_TRUE(provider.lastUnderline);
    EXPECT_FALSE(provider.lastStrikeOut);
    EXPECT_EQ(provider.lastAlign, 2);
    EXPECT_EQ(provider.lastArc, 30);
    ASSERT_NE(r.body->vdata, nullptr);
    // Raster: a 30 x 12 box grown by 1 and widened by 3 on every side.
    ASSERT_NE(r.body->grid, nullptr);
    // 30 + 2 + 6 = 38 columns and 12 + 2 + 6 = 20 rows.
    EXPECT_EQ(r.width(), 38);
    EXPECT_EQ(r.height(), 20);

    // Without a generator the text still reads, with no outline.
    PatternOutlineProvider::install(nullptr);
    const Pattern plain = read(write(p), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(*plain.body->text, "Oak");
    EXPECT_EQ(plain.body->vdata, nullptr);
}

TEST(PatternDrawText, RightAlignmentAgainstTheWidestLine)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QFont font("DejaVu Sans", 20);
    const QImage image = Pattern::drawText("\r\nA wide line\nab\n", font, 2, 0, 4, 0);
    ASSERT_FALSE(image.isNull());
    // The rightmost white column of each line's band.
    auto rightEdge = [&](int y0, int y1) {
        // Stays -1 when the band has no bright pixel, which the ASSERT_GT checks below catch
        // before the edges are compared.
        int right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 128)
                    right = std::max(right, x);
        return right;
    };
    const QFontMetrics m(font);
    // Baseline of the first visible line, below a margin of 2. The second lies one line spacing
    // plus the extra 4 further down, so the bands searched below do not overlap.
    const int first = m.ascent() + 2;
    const int second = first + m.lineSpacing() + 4;
    const int a = rightEdge(0, first + m.descent());
    const int b = rightEdge(second - m.ascent(), second + m.descent());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The lines end in different letters, whose ink need not reach equally far, hence the
    // tolerance.
    EXPECT_NEAR(a, b, 2);
    // The last column is width - 1, and a margin of 2 puts the ink's edge at width - 3.
    EXPECT_NEAR(a, image.width() - 3, 3);

    // Left alignment puts the short line at the left margin instead.
    const QImage left = Pattern::drawText("A wide line\nab", font, 1, 0, 4, 0);
    ASSERT_FALSE(left.isNull());
    // Equal sizes also show that the line breaks at the start and end of the first text took up no
    // room.
    EXPECT_EQ(left.size(), image.size());
}

// Text with nothing to draw and text too large for an image both give a null image, so callers
// have to test for it. The arched text is checked only for having visible pixels, not for its
// shape.
TEST(PatternDrawText, NullWhenEmptyOrTooLarge)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    EXPECT_TRUE(Pattern::drawText("", font, 1, 0, 0, 0).isNull());
    EXPECT_TRUE(Pattern::drawText("\n\n", font, 1, 0, 0, 0).isNull());
    QFont huge = font;
    huge.setPixelSize(4000);
    EXPECT_TRUE(Pattern::drawText("MMMMMMMM", huge, 1, 0, 0, 0).isNull());
    const QImage arc = Pattern::drawText("Arched", font, 132, 2, 0, 90);
    ASSERT_FALSE(arc.isNull());
    int lit = 0;
    for (int y = 0; y < arc.height(); ++y)
        for (int x = 0; x < arc.width(); ++x)
            lit += qRed(arc.pixel(x, y)) > 128;
    EXPECT_GT(lit, 20);
}

TEST_F(PatternText, VectorReliefKeepsItsOwnThumbnail)
{
    Pattern p("vector");
    p.body = new Pattern::Data(4, 4, nullptr, true);
    p.body->vdata = FakeOutline::rect(0, 0, 4, 4);
    p.body->thumb = new QImage(32, 32, QImage::Format_ARGB32);
    // This colour differs from the one used for drawing outlines, 0xFFA0522D, so the pixel read
    // back tells the stored picture from one drawn anew from the outline.
    p.body->thumb->fill(0xFFC00000);
    QString error;
    const Pattern r = read(write(p), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_NE(r.body->thumb, nullptr);
    EXPECT_EQ(r.body->thumb->pixel(5, 5), 0xFFC00000u);
}

} // namespace patterntexttest

// The line drawing: what loads as a stroke, the thinning on the grid of the
// spacing (whole drawing and area), appending a finer trace, and the text
// that build writes.
#include "importers/LineArtDrawing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString Head = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\">");

// The double quotes are part of the form: the row singleQuotedDataIsNoStroke shows the same data
// in single quotes giving no stroke. Tests also compare this exact text with a stroke's element
// and with what build writes.
QString path(const QString& d)
{
    return QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"black\"/>").arg(d);
}

QString drawing(const QStringList& paths, const QString& head = Head)
{
    return head + paths.join(u'\n') + QStringLiteral("</svg>");
}

} // namespace

struct Loading {
    const char* label;
    QString text;
    bool loads;
    int strokes;
    // A width of 0 means the row leaves the size unchecked, as refused texts and rows about
    // strokes alone do.
    double width, height;
};

class LineArtLoading : public ::testing::TestWithParam<Loading> {};

TEST_P(LineArtLoading, ReadsStrokesAndSize)
{
    const Loading& c = GetParam();
    LineArtDrawing d;
    EXPECT_EQ(d.loadFromText(c.text), c.loads);
    EXPECT_EQ(d.strokes.size(), c.strokes);
    if (c.width > 0) {
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    }
}

// Numbers pair up into points and a lone last one is dropped: "M 1 2 L 3" gives just (1, 2), too
// few for a stroke, while "M 1 2 L 3 4 5" gives (1, 2) and (3, 4). A text left without strokes is
// refused, but a bad stroke beside a good one is merely skipped. In the 1024 box 5121, one past
// 1024 + 4 * 1024, is too far out, while -4096, which is -4 * 1024, still loads.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineArtLoading,
    ::testing::Values(
        Loading{"noSvg", QStringLiteral("<html>") + path(QStringLiteral("M0 0 L 5 5")), false, 0, 0, 0},
        Loading{"noCloseAfterSvg", QStringLiteral("<path d=\"M0 0 L5 5\"/><svg viewBox=\"0 0 5 5\""), false, 0, 0, 0},
        Loading{"viewBox", drawing({path(QStringLiteral("M0 0 L 5 5"))},
                                   QStringLiteral("<svg viewBox = ' 10 -20 640.5 480'>")),
                true, 1, 640.5, 480},
        Loading{"noViewBox", drawing({path(QStringLiteral("M0 0 L 5 5"))}, QStringLiteral("<svg>")), true, 1, 1024,
                1024},
        Loading{"negativeWidth", drawing({path(QStringLiteral("M0 0 L 5 5"))},
                                         QStringLiteral("<svg viewBox=\"0 0 -640 480\">")),
                true, 1, 1024, 1024},
        Loading{"threeNumbersIsOnePoint", drawing({path(QStringLiteral("M 1 2 L 3"))}), false, 0, 0, 0},
        Loading{"fiveNumbersAreTwoPoints", drawing({path(QStringLiteral("M 1 2 L 3 4 5"))}), true, 1, 0, 0},
        Loading{"closingTagIsNoStroke",
                drawing({QStringLiteral("<path d=\"M 1 2 L 3 4\"></path>"), path(QStringLiteral("M0 0 L 9 9"))}), true,
                1, 0, 0},
        Loading{"singleQuotedDataIsNoStroke", drawing({QStringLiteral("<path d='M 1 2 L 3 4'/>")}), false, 0, 0, 0},
        Loading{"otherElementsDropped",
                drawing({QStringLiteral("<g><rect width=\"5\" height=\"5\"/><pathology d=\"M0 0 L1 1\"/></g>"),
                         path(QStringLiteral("M0 0 L 9 9"))}),
                true, 1, 0, 0},
        Loading{"overflowingNumberSkipsItsStroke",
                drawing({path(QStringLiteral("M 0 0 L 1e999 5")), path(QStringLiteral("M0 0 L 9 9"))}), true, 1, 0, 0},
        Loading{"farOutsideSkipsItsStroke",
                drawing({path(QStringLiteral("M 0 0 L 5121 5")), path(QStringLiteral("M0 0 L -4096 -4096"))}), true, 1,
                0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineArtDrawing, NumbersAreReadAsThePatternFindsThem)
{
    // "M.5-1.5e1,+2" holds .5, -1.5e1 and +2; "3." ends at the 3; "e5" alone is no number.
    LineArtDrawing d;
    // After +2 come 3, 7, 1.5 and .5: the "e" behind the 7 has no digits and is passed over, and a
    // second dot starts a new number. Seven numbers make three points, and the last .5 has no
    // partner.
    ASSERT_TRUE(d.loadFromText(drawing({path(QStringLiteral("M.5-1.5e1,+2 3. L 7e 1.5.5"))})));
    const QList<QPointF> pts = d.strokes[0].points;
    ASSERT_EQ(pts.size(), 3);
    EXPECT_EQ(pts[0], QPointF(0.5, -15));
    EXPECT_EQ(pts[1], QPointF(2, 3));
    EXPECT_EQ(pts[2], QPointF(7, 1.5));
    EXPECT_DOUBLE_EQ(d.strokes[0].length, std::hypot(1.5, 18) + std::hypot(5, 1.5));
    EXPECT_EQ(d.strokes[0].element, path(QStringLiteral("M.5-1.5e1,+2 3. L 7e 1.5.5")));
}

TEST(LineArtDrawing, NumbersReadToTheNearestDouble)
{
    // Short numbers take a quicker path than long ones; both must give the
    // value a full conversion gives.
    const QStringList texts{QStringLiteral("0.1"), QStringLiteral("-0.3"), QStringLiteral("123456789012345"),
                            QStringLiteral("1234567890123456"), QStringLiteral("3.14159265358979"),
                            QStringLiteral("0.000000000000001"), QStringLiteral("1023.99"), QStringLiteral("007.50")};
    LineArtDrawing d;
    // A view box wide enough for all of them.
    ASSERT_TRUE(d.loadFromText(
        drawing({path(texts.join(u' '))}, QStringLiteral("<svg viewBox=\"0 0 9999999999999999 9999999999999999\">"))));
    ASSERT_EQ(d.strokes[0].points.size(), texts.size() / 2);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QPointF p = d.strokes[0].points[i / 2];
        // Compared for equality, not nearness, so a value one step off in its last place fails.
        // Even indices are the x of point i / 2, odd ones its y.
        EXPECT_EQ(i % 2 ? p.y() : p.x(), std::strtod(texts[i].toLatin1().constData(), nullptr)) << qPrintable(texts[i]);
    }
}

TEST(LineArtDrawing, BuildWritesHeadElementsAndTail)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(QStringLiteral("<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 8 8\"><g>") +
                               path(QStringLiteral("M0 0 L1 1")) + path(QStringLiteral("M2 2 L3 3")) +
                               QStringLiteral("</g></svg>")));
    // The indices set the order of writing, so {1, 0} swaps the strokes. What stands before the
    // svg tag is kept, while the g element around the strokes is not.
    EXPECT_EQ(d.build({1, 0}), QStringLiteral("<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 8 8\">\n") +
                                   path(QStringLiteral("M2 2 L3 3")) + u'\n' + path(QStringLiteral("M0 0 L1 1")) +
                                   QStringLiteral("\n\n</svg>\n"));
    // What build writes loads back to the same strokes.
    LineArtDrawing again;
    ASSERT_TRUE(again.loadFromText(d.build({0, 1})));
    ASSERT_EQ(again.strokes.size(), 2);
    EXPECT_EQ(again.strokes[1].points, d.strokes[1].points);
    EXPECT_EQ(again.width, 8);
}

TEST(LineArtDrawing, KeepDropsCrowdedStrokesLongestFirst)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({
        path(QStringLiteral("M 100 100 L 300 100")),  // 0: kept, longest
        path(QStringLiteral("M 100 100 L 300 100")),  // 1: the same again, dropped
        path(QStringLiteral("M 200 90 L 200 110")),   // 2: crosses 0, mostly its own cells
        path(QStringLiteral("M 120 101 L 220 101")),  // 3: beside 0 within a cell, dropped
        path(QStringLiteral("M 100 500 L 300 500")),  // 4: far away, kept
    })));
    EXPECT_EQ(d.keep(0), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(d.keep(0, QRectF(), {1, 4}), (QList<int>{0, 2, 3}));
    // On cells of 4.95 counted from 0, y = 100 and y = 101 both fall in row 20 (20.2 and 20.4), so
    // stroke 3 lies on cells 0 has taken. Stroke 2 spans rows 18 to 22 and shares one. Of the
    // equal strokes 0 and 1 the earlier wins, and the result is in drawing order, not by length.
    // With the spacing of 60 further down, y = 90 to 110 is all in row 1, so stroke 2 has no cell
    // of its own.
    EXPECT_EQ(d.keep(4.95), (QList<int>{0, 2, 4}));
    // Taken out beforehand, the copy is the one kept.
    EXPECT_EQ(d.keep(4.95, QRectF(), {0}), (QList<int>{1, 2, 4}));
    // A wide spacing takes the crossing stroke too: its few cells lie on 0's.
    EXPECT_EQ(d.keep(60), (QList<int>{0, 4}));
}

TEST(LineArtDrawing, KeepInARegionJudgesOnlyTheStrokesMostlyInside)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({
        path(QStringLiteral("M 100 100 L 300 100")),  // 0: outside, kept, a neighbour
        path(QStringLiteral("M 100 500 L 300 500")),  // 1: inside, longest there
        path(QStringLiteral("M 100 501 L 300 501")),  // 2: inside, crowded by 1
        path(QStringLiteral("M 100 101 L 280 101")),  // 3: inside, crowded by 0 outside
    })));
    // The top edge at 100.5 runs between y = 100 and y = 101, which puts stroke 0 outside and
    // stroke 3 inside.
    const QRectF region(50, 100.5, 400, 450);
    // A stroke outside is kept unjudged, yet its cells count as taken, which is why 3 goes. The
    // last check in this test gives the same list for another reason: a region of width 0, taken
    // literally, would hold no stroke and so keep all four.
    EXPECT_EQ(d.keep(4.95, region), (QList<int>{0, 1}));
    // A region with no stroke mostly inside keeps all.
    EXPECT_EQ(d.keep(4.95, QRectF(600, 600, 100, 100)), (QList<int>{0, 1, 2, 3}));
    // A region without area is the whole drawing.
    EXPECT_EQ(d.keep(4.95, QRectF(50, 50, 0, 500)), (QList<int>{0, 1}));
}

TEST(LineArtDrawing, MostlyInsideNeedsMoreThanHalf)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({path(QStringLiteral("M 0 0 L 10 0 L 20 0 L 30 0"))})));
    // The box holds the points at 0 and 10, two of four, and exactly half is not enough; the next
    // one reaches x = 21 and holds three.
    EXPECT_FALSE(d.strokeMostlyIn(0, QRectF(-1, -1, 12, 2)));
    EXPECT_TRUE(d.strokeMostlyIn(0, QRectF(-1, -1, 22, 2)));
    // The edge counts as inside.
    EXPECT_TRUE(d.strokeMostlyIn(0, QRectF(0, 0, 20, 0)));
    // An index off either end of the list answers false; stroke 0 is the only one here.
    EXPECT_FALSE(d.strokeMostlyIn(1, QRectF(-1, -1, 100, 100)));
    EXPECT_FALSE(d.strokeMostlyIn(-1, QRectF(-1, -1, 100, 100)));
}

TEST(LineArtDrawing, AppendsOnlyADrawingOfTheSameSize)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({path(QStringLiteral("M0 0 L 9 9"))})));
    struct Case {
        const char* box;
        bool appended;
    };
    // Sizes have to agree to about half a unit: a width 0.4 over or a height 0.4 under is taken,
    // 0.6 is refused. d keeps what is appended, so it grows from one stroke to three over the
    // loop.
    for (const Case& c : {Case{"0 0 1024.4 1024", true}, Case{"0 0 1024.6 1024", false},
                          Case{"0 0 1024 1023.6", true}, Case{"0 0 1024 1023.4", false}}) {
        LineArtDrawing other;
        ASSERT_TRUE(other.loadFromText(drawing({path(QStringLiteral("M1 1 L 2 2"))},
                                               QStringLiteral("<svg viewBox=\"%1\">").arg(QLatin1String(c.box)))));
        const qsizetype before = d.strokes.size();
        int first = -1;
        EXPECT_EQ(d.appendFrom(other, &first), c.appended) << c.box;
        // The index where appended strokes begin, which is the count before the call. It is set on
        // a refusal too, or the -1 would still stand.
        EXPECT_EQ(first, int(before));
        EXPECT_EQ(d.strokes.size(), before + (c.appended ? 1 : 0));
    }
    EXPECT_FALSE(d.appendFrom(LineArtDrawing()));
    LineArtDrawing empty;
    LineArtDrawing one;
    ASSERT_TRUE(one.loadFromText(drawing({path(QStringLiteral("M0 0 L 9 9"))})));
    EXPECT_FALSE(empty.appendFrom(one));

    // The argument is how many strokes to take away, not a size to cut down to as in
    // QString::truncate: 3 less 0, then 3 less 2. Asking for more than are left empties the list.
    d.truncate(0);
    EXPECT_EQ(d.strokes.size(), 3);
    d.truncate(2);
    EXPECT_EQ(d.strokes.size(), 1);
    d.truncate(5);
    EXPECT_TRUE(d.strokes.isEmpty());
}

TEST(LineArtDrawing, PixelsForInches)
{
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({path(QStringLiteral("M0 0 L 9 9"))})));
    // 0.058 * 1024 / 12 is 4.949, the spacing the keep tests round to 4.95.
    EXPECT_NEAR(d.pixelsForInches(0.058, 12), 4.95, 0.005);
    // Zero inches gives 0 where a plain division would have no finite result, and keep thins
    // nothing at a spacing of 0.
    EXPECT_EQ(d.pixelsForInches(0.058, 0), 0);
    EXPECT_EQ(LineArtDrawing().pixelsForInches(0.058, 12), 0);
}

TEST(LineArtDrawing, TinySpacingStaysBounded)
{
    // A segment across the drawing at a spacing far below a pixel samples a
    // bounded number of cells, and columns stay within their 32 bits.
    LineArtDrawing d;
    ASSERT_TRUE(d.loadFromText(drawing({path(QStringLiteral("M -4000 -4000 L 5000 5000")),
                                        path(QStringLiteral("M -4000 -4000 L 5000 5000"))})));
    // 9000 / 1e-300 is 9e303, beyond any built-in integer, so neither a step count nor a column
    // can be taken straight from the division. The second stroke must still meet the cells of the
    // first and go.
    EXPECT_EQ(d.keep(1e-300), (QList<int>{0}));
}

TEST(LineArtDrawing, LoadsAFileAndRefusesWhatCannotBeRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("art.svg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(drawing({path(QStringLiteral("M0 0 L 9 9"))}).toUtf8().replace("\n", "\r\n"));
    // Closing writes out what QFile still buffers; load gets only the path and would not see those
    // bytes otherwise.
    f.close();
    LineArtDrawing d;
    EXPECT_TRUE(d.load(file));
    EXPECT_FALSE(LineArtDrawing().load(dir.filePath(QStringLiteral("missing.svg"))));
}

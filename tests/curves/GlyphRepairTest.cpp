// Glyph outline repair: when overlapping contours are merged, and thickening.
#include "curves/GlyphRepair.h"

#include <QRawFont>

#include <gtest/gtest.h>

namespace {

const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A closed rectangle contour, counter-clockwise in y-down coordinates when
// reversed is false.
void addRect(QPainterPath& path, double x, double y, double w, double h, bool reversed = false)
{
    path.moveTo(x, y);
    if (!reversed) {
        path.lineTo(x + w, y);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
    } else {
        path.lineTo(x, y + h);
        path.lineTo(x + w, y + h);
        path.lineTo(x + w, y);
    }
    path.closeSubpath();
}

QPainterPath glyphOf(QChar c)
{
    QRawFont font(QString::fromLatin1(dejaVuSans), 40);
    if (!font.isValid())
        return QPainterPath();
    const QList<quint32> index = font.glyphIndexesForString(QString(c));
    return index.isEmpty() ? QPainterPath() : font.pathForGlyph(index.first());
}

} // namespace

TEST(GlyphRepair, OutlineArea)
{
    QPainterPath square;
    addRect(square, 0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(GlyphRepair::glyphOutlineArea(square), 100);
    addRect(square, 3, 3, 2, 2, true); // a hole of the other orientation
    EXPECT_DOUBLE_EQ(GlyphRepair::glyphOutlineArea(square), 96);
    EXPECT_EQ(GlyphRepair::glyphOutlineArea(QPainterPath()), 0);
}

TEST(GlyphRepair, FontLettersKeepTheirHoles)
{
    for (QChar c : {QChar('O'), QChar('i'), QChar('B')}) {
        QPainterPath path = glyphOf(c);
        ASSERT_FALSE(path.isEmpty()) << "the test font is missing: " << dejaVuSans;
        const QPainterPath before = path;
        EXPECT_FALSE(GlyphRepair::repair(path, false, 0)) << c.toLatin1();
        EXPECT_EQ(path, before) << c.toLatin1();
    }
}

TEST(GlyphRepair, OverlappingStrokesAreMerged)
{
    QPainterPath path;
    addRect(path, 0, 0, 10, 4);
    addRect(path, 6, -3, 4, 10);
    EXPECT_TRUE(GlyphRepair::repair(path, false, 0));
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform());
    ASSERT_EQ(polygons.size(), 1);
    EXPECT_NEAR(GlyphRepair::glyphOutlineArea(path), 40 + 40 - 16, 1e-9);
}

TEST(GlyphRepair, MergeDecisions)
{
    struct Case {
        const char* what;
        QPainterPath path;
        bool merged;
    };
    QList<Case> cases;
    {
        QPainterPath p;
        addRect(p, 0, 0, 5, 5);
        addRect(p, 5, 5, 5, 5); // corners meet, nothing crosses
        cases.append({"end to end", p, false});
    }
    {
        QPainterPath p;
        addRect(p, 0, 10, 2, 10);
        addRect(p, 0, 0, 2, 2); // the dot of an i
        cases.append({"apart", p, false});
    }
    {
        QPainterPath p;
        addRect(p, 0, 0, 100, 100);
        addRect(p, 40, 40, 1, 1); // same orientation, 0.01 % of the area
        cases.append({"nested, areas agree", p, false});
    }
    {
        QPainterPath p;
        addRect(p, 0, 0, 100, 100);
        addRect(p, 20, 20, 50, 50); // same orientation: odd-even would carve a hole
        cases.append({"nested, areas differ", p, true});
    }
    {
        QPainterPath p;
        addRect(p, 0, 0, 100, 100);
        addRect(p, 20, 20, 50, 50, true);
        cases.append({"proper hole", p, false});
    }
    {
        QPainterPath p;
        p.moveTo(0, 0);
        p.lineTo(10, 0);
        p.lineTo(0, 10);
        p.closeSubpath();
        cases.append({"one triangle", p, false});
    }
    for (Case& c : cases)
        EXPECT_EQ(GlyphRepair::repair(c.path, false, 0), c.merged) << c.what;
}

TEST(GlyphRepair, SimplifyKeepMarks)
{
    // The peak is kept first; against the chords to the peak its neighbours
    // stray too, while point 4 lies within 0.001 of the chord from 3 to 5.
    const QList<QPointF> points = {{0, 0}, {1, 0.001}, {2, 0.5}, {3, 0.002}, {4, 0}, {5, 0}};
    QList<bool> keep(points.size(), false);
    GlyphRepair::simplifyKeepMarks(points, 0, 5, keep, 0.01);
    EXPECT_EQ(keep, (QList<bool>{false, true, true, true, false, false}));
    const QList<QPointF> flat = {{0, 0}, {1, 0.001}, {2, 0.5}, {3, 0.001}, {4, 0}};
    QList<bool> peak(flat.size(), false);
    GlyphRepair::simplifyKeepMarks(flat, 0, 4, peak, 0.3);
    EXPECT_EQ(peak, (QList<bool>{false, false, true, false, false}));

    QList<bool> none(points.size(), false);
    GlyphRepair::simplifyKeepMarks(points, 0, 5, none, 1.0); // nothing strays that far
    EXPECT_EQ(none, QList<bool>(points.size(), false));

    // A chord of no length measures straight distances from its end.
    const QList<QPointF> loop = {{0, 0}, {3, 4}, {0, 0}};
    QList<bool> marks(3, false);
    GlyphRepair::simplifyKeepMarks(loop, 0, 2, marks, 4.9);
    EXPECT_TRUE(marks[1]);
}

TEST(GlyphRepair, ThickeningGrowsByHalfTheWidth)
{
    // 20 pt: w = 0.8, so the outline grows by 0.4 on every side.
    QPainterPath path;
    addRect(path, 0, 0, 10, 10);
    EXPECT_FALSE(GlyphRepair::repair(path, true, 0.8));
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), -0.4, 0.01);
    EXPECT_NEAR(box.top(), -0.4, 0.01);
    EXPECT_NEAR(box.right(), 10.4, 0.01);
    EXPECT_NEAR(box.bottom(), 10.4, 0.01);
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform());
    ASSERT_EQ(polygons.size(), 1);
    // Closed, and no two kept points repeat.
    EXPECT_EQ(polygons[0].first(), polygons[0].last());
    EXPECT_NEAR(GlyphRepair::glyphOutlineArea(path), 10.8 * 10.8 - 0.16 * (4 - M_PI), 0.1);

    QPainterPath untouched;
    addRect(untouched, 0, 0, 10, 10);
    const QPainterPath before = untouched;
    GlyphRepair::repair(untouched, true, 0);
    EXPECT_EQ(untouched, before);
}

TEST(GlyphRepair, ThickeningALetterKeepsItsHole)
{
    QPainterPath o = glyphOf('O');
    ASSERT_FALSE(o.isEmpty());
    const double before = GlyphRepair::glyphOutlineArea(o);
    GlyphRepair::repair(o, true, 40 * 0.04);
    EXPECT_EQ(o.toSubpathPolygons(QTransform()).size(), 2);
    EXPECT_GT(GlyphRepair::glyphOutlineArea(o), before);
}

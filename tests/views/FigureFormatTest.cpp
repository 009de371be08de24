// The board view's text and colour rules and the edge-profile outlines: pure
// functions without GL.
#include "views/BoardTool.h"
#include "views/BoardWinUtil.h"
#include "views/ProfileFigurePath.h"

#include "constraints/ConsValue.h"
#include "constraints/Vertex.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(FigureFormat, NumbersKeepOneDecimalAtLeast)
{
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    // Asking for 0 decimals still gives one, so 10 reads "10.0", while unneeded zeros go: 1.5 at 3
    // decimals stays "1.5". A value that rounds away, 0.0004 at 3, still reads "0.0".
    const Case cases[] = {{2, 3, "2.0"},   {0.125, 1, "0.1"}, {1.5, 3, "1.5"},     {1.25, 3, "1.25"},
                          {-0.5, 0, "-0.5"}, {10, 0, "10.0"}, {0.0004, 3, "0.0"}, {3.14159, 2, "3.14"}};
    for (const Case& c : cases)
        EXPECT_EQ(BoardWinUtil::fmtFloat(c.x, c.decimals), QString::fromLatin1(c.text)) << c.x << " " << c.decimals;
}

TEST(FigureFormat, LabelsCarryTheVariableName)
{
    // 64 units on a board of 128 units per inch.
    ConsValue gap(64);
    gap.name = QStringLiteral("gap");
    // The label shows the number passed in, not the variable's own value: 64 / 128 gives 0.5, and
    // the variable adds only its name.
    EXPECT_EQ(BoardWinUtil::fmtLabel(&gap, gap.value / 128, 3), QStringLiteral("gap=0.5"));
    ConsValue plain(64);
    EXPECT_EQ(BoardWinUtil::fmtLabel(&plain, 0.5, 3), QStringLiteral("0.5"));
    // A null variable is allowed and reads like an unnamed one.
    EXPECT_EQ(BoardWinUtil::fmtLabel(nullptr, 0.5, 3), QStringLiteral("0.5"));
    // A name too long to show leaves the number alone.
    ConsValue longName(1);
    longName.name = QString(60, QLatin1Char('n'));
    EXPECT_EQ(BoardWinUtil::fmtLabel(&longName, 1, 3), QStringLiteral("1.0"));
    // Each call hands back its own text.
    const QString a = BoardWinUtil::fmtFloat(1, 1), b = BoardWinUtil::fmtFloat(2, 1);
    // Both texts are made before either is checked; with one buffer shared between calls, a would
    // read "2.0" here.
    EXPECT_EQ(a, QStringLiteral("1.0"));
    EXPECT_EQ(b, QStringLiteral("2.0"));
}

TEST(FigureFormat, VertexColourByTypeAndJoin)
{
    struct Case {
        Vertex::Type type;
        Vertex::Intersect join;
        GLWin::Color colour;
    };
    // A tangent join changes the colour of an outline point only: the midpoint with the same join
    // stays yellow.
    const Case cases[] = {
        {Vertex::OutlinePoint, Vertex::PlainJoin, GLWin::Red},
        {Vertex::OutlinePoint, Vertex::PathJoin, GLWin::Red},
        {Vertex::OutlinePoint, Vertex::TangentJoin, GLWin::Magenta},
        {Vertex::MidPoint, Vertex::TangentJoin, GLWin::Yellow},
        {Vertex::ConstructionPoint, Vertex::PlainJoin, GLWin::Yellow},
        {Vertex::RotationHandle, Vertex::PlainJoin, GLWin::Green},
        {Vertex::DistancePoint, Vertex::PlainJoin, GLWin::Green},
    };
    for (const Case& c : cases) {
        Vertex v(nullptr, c.type, 0, 0);
        v.join = c.join;
        EXPECT_EQ(BoardWinUtil::vertexColor(&v), c.colour) << c.type << " " << c.join;
    }
}

namespace {

// The order matters: the piece counts in the test of every profile are matched to these entries by
// index.
constexpr int Profiles[] = {BoardTool::CoveTool, BoardTool::ClassicOgeeTool, BoardTool::RomanOgeeTool,
                            BoardTool::CoveAndBeadTool};

// Distance from the centre to one end of a segment. A true arc gives the same answer for both
// ends, which is how the tests check that a centre belongs to its arc.
double radius(const ProfileSegment& s, bool atEnd)
{
    return atEnd ? std::hypot(s.endX - s.centreX, s.endY - s.centreY)
                 : std::hypot(s.startX - s.centreX, s.startY - s.centreY);
}

// The signed turn of an arc from its start to its end about its centre, in (-180, 180].
double sweep(const ProfileSegment& s)
{
    // The two angles can differ by nearly a full turn when the arc crosses the negative x axis:
    // from 170 to -170 degrees the difference is -340, which the loops below bring to 20. A half
    // turn always comes out as +180, so its direction is lost.
    double d = (std::atan2(s.endY - s.centreY, s.endX - s.centreX) -
                std::atan2(s.startY - s.centreY, s.startX - s.centreX)) *
               180 / M_PI;
    while (d <= -180)
        d += 360;
    while (d > 180)
        d -= 360;
    return d;
}

} // namespace

TEST(ProfileFigure, CoveFromTheOriginIsOneQuarterCircle)
{
    const QList<ProfileSegment> s = buildProfileFigurePath(BoardTool::CoveTool, 0, 0, 10, 10);
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].arc);
    EXPECT_DOUBLE_EQ(s[0].endX, 10);
    EXPECT_DOUBLE_EQ(s[0].endY, 10);
    // The centre (10, 0) is 10 from both the start (0, 0) and the end (10, 10). A centre at (0,
    // 10) would fit those ends as well but bulge the other way, so the position is pinned and not
    // just the radius.
    EXPECT_DOUBLE_EQ(s[0].centreX, 10);
    EXPECT_DOUBLE_EQ(s[0].centreY, 0);
    EXPECT_DOUBLE_EQ(radius(s[0], false), 10);
}

TEST(ProfileFigure, EveryProfileRunsFromStartToEndOnTrueArcs)
{
    // Both signs of each extent are covered, as a drag can go any way, and both wide and tall
    // boxes, so neither side can be taken for the shorter one.
    const double extents[][2] = {{10, 6}, {-10, 6}, {10, -6}, {-10, -6}, {6, 10}};
    const int counts[] = {1, 2, 2, 4};
    for (int t = 0; t < 4; ++t)
        for (const auto& e : extents) {
            // Starting away from the origin catches a point that is computed without adding the
            // start.
            const double x = 3, y = 5, dx = e[0], dy = e[1];
            const QList<ProfileSegment> s = buildProfileFigurePath(Profiles[t], x, y, dx, dy);
            const QString label = QStringLiteral("tool %1 extent %2,%3").arg(Profiles[t]).arg(dx).arg(dy);
            // This must stop the test on a mismatch, because the checks below index segments up to
            // s[3].
            ASSERT_EQ(s.size(), counts[t]) << qPrintable(label);
            EXPECT_DOUBLE_EQ(s.first().startX, x) << qPrintable(label);
            EXPECT_DOUBLE_EQ(s.first().startY, y) << qPrintable(label);
            EXPECT_NEAR(s.last().endX, x + dx, 1e-9) << qPrintable(label);
            EXPECT_NEAR(s.last().endY, y + dy, 1e-9) << qPrintable(label);
            for (int i = 0; i < s.size(); ++i) {
                if (i > 0) {
                    // Each piece has to begin where the one before it ended, or the outline would
                    // have a gap.
                    EXPECT_NEAR(s[i].startX, s[i - 1].endX, 1e-9) << qPrintable(label) << " " << i;
                    EXPECT_NEAR(s[i].startY, s[i - 1].endY, 1e-9) << qPrintable(label) << " " << i;
                }
                if (s[i].arc) {
                    EXPECT_NEAR(radius(s[i], false), radius(s[i], true), 1e-9) << qPrintable(label) << " " << i;
                }
            }
            if (Profiles[t] == BoardTool::ClassicOgeeTool || Profiles[t] == BoardTool::RomanOgeeTool) {
                // The two arcs meet in the middle with equal radii and turn opposite ways.
                EXPECT_NEAR(s[0].endX, x + dx / 2, 1e-9);
                EXPECT_NEAR(s[0].endY, y + dy / 2, 1e-9);
                EXPECT_NEAR(radius(s[0], false), radius(s[1], false), 1e-9);
                // A negative product means one arc turns anticlockwise and the other clockwise,
                // which makes the S shape.
                EXPECT_LT(sweep(s[0]) * sweep(s[1]), 0) << qPrintable(label);
            }
            if (Profiles[t] == BoardTool::CoveAndBeadTool) {
                // The bead radius follows the shorter side, whatever the drag's direction: for -10
                // by 6 it is 0.4 * 6 = 2.4. Without the absolute values the negative side would be
                // picked as the smaller.
                const double b = 0.4 * std::min(std::fabs(dx), std::fabs(dy));
                EXPECT_FALSE(s[0].arc);
                EXPECT_TRUE(s[1].arc);
                EXPECT_FALSE(s[2].arc);
                EXPECT_TRUE(s[3].arc);
                EXPECT_NEAR(radius(s[1], false), b, 1e-9);
                EXPECT_NEAR(radius(s[3], false), b, 1e-9);
                EXPECT_NEAR(std::fabs(sweep(s[1])), 90, 1e-9);
                EXPECT_NEAR(std::fabs(sweep(s[3])), 90, 1e-9);
                EXPECT_LT(sweep(s[1]) * sweep(s[3]), 0) << qPrintable(label);
                // Inside the drag box.
                for (const ProfileSegment& g : s)
                    for (double px : {g.startX, g.endX})
                        EXPECT_TRUE(px >= std::min(x, x + dx) - 1e-9 && px <= std::max(x, x + dx) + 1e-9);
            }
        }
}

TEST(ProfileFigure, ALevelOrUprightExtentGivesFiniteSegments)
{
    // The width of 1e-12 is not equal to zero, so it gets past an exact comparison, yet dividing
    // by it gives huge numbers.
    const double extents[][2] = {{0, 8}, {8, 0}, {0, 0}, {1e-12, 8}};
    for (int tool : Profiles)
        for (const auto& e : extents) {
            const QList<ProfileSegment> s = buildProfileFigurePath(tool, 2, 2, e[0], e[1]);
            // The list has to be non-empty before last() is called on it below.
            ASSERT_FALSE(s.isEmpty()) << tool;
            for (const ProfileSegment& g : s)
                for (double v : {g.startX, g.startY, g.endX, g.endY, g.centreX, g.centreY})
                    EXPECT_TRUE(std::isfinite(v)) << tool << " " << e[0] << "," << e[1];
            EXPECT_NEAR(s.last().endX, 2 + e[0], 1e-9);
            EXPECT_NEAR(s.last().endY, 2 + e[1], 1e-9);
        }
    // A tool that is not an edge profile yields an empty list rather than some default outline.
    EXPECT_TRUE(buildProfileFigurePath(BoardTool::CircleTool, 0, 0, 5, 5).isEmpty());
}

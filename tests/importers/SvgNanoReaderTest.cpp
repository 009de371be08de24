// The fill-resolving reader: the ink threshold, the composition of painted
// shapes into visible outlines, the fallback to every path as it is, closing,
// the drop point, the centre-line switch and the resolved SVG file.
#include "SvgTestSupport.h"

#include "LogCapture.h"

#include "importers/SvgShapeRecorder.h"
#include "geometry/Path.h"

#include <QDir>

namespace svgtest {

namespace {

// Runs small drawings through importNanoText and checks what ends up on the board, in resolvedRuns
// and in the written SVG file. Many drawings are put together from rect() inside svgBox(), and
// extentOf() measures a resolved run. Settings such as resolveFills and the drop point have to
// reach the importer before it reads, so tests pass them in a setup function. A few tests instead
// build an SvgImporter by hand and call a single step of it.
QByteArray rect(double x, double y, double w, double h, const char* fill)
{
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// The extent of a run (board units).
TykMath::Rect2d extentOf(const ResolvedRun& r)
{
    // The run needs at least one point, as the first one seeds the box. Handles are not looked at,
    // so a curve that bulges past its points is measured too small.
    TykMath::Rect2d e(r.points[0].x, r.points[0].y, 0, 0);
    for (const TykMath::Point2d& p : r.points) {
        e.x1 = std::min(e.x1, p.x);
        e.y1 = std::min(e.y1, p.y);
        e.x2 = std::max(e.x2, p.x);
        e.y2 = std::max(e.y2, p.y);
    }
    return e;
}

} // namespace

struct Resolving {
    const char* label;
    QByteArray body;
    int threshold;      // the logged split
    int runs;           // resolved runs laid down; 0: the fallback ran
    int fallbackPaths;  // carvings of the fallback
};

class FillResolving : public SvgBoard, public ::testing::WithParamInterface<Resolving> {};

TEST_P(FillResolving, SplitsInkFromPaperAndComposes)
{
    const Resolving& c = GetParam();
    // Must exist before the import, because the split is checked only through the line that the
    // import logs.
    LogCapture log;
    QString error;
    ASSERT_TRUE(importNanoText(svgBox(c.body), &error, [](SvgImporter& i) { i.resolveFills = true; }))
        << qPrintable(error);
    EXPECT_TRUE(log.contains(QStringLiteral("ink/paper split at luminance %1").arg(c.threshold))) << qPrintable(log.lines().join(u'\n'));
    EXPECT_EQ(importer->resolvedRuns.size(), c.runs);
    // Only without runs does the number of carvings tell what the fallback laid down.
    if (c.runs == 0) {
        EXPECT_EQ(carvings().size(), c.fallbackPaths);
    }
    for (Carving* carving : carvings())
        EXPECT_TRUE(carving->importedOutline);
}

// Drawings of one tone log 128, those with both black and white log 0. In allWhite nothing counts
// as ink, so no run comes out and each square becomes a carving of its own. A hole is a run too,
// which makes two for a white square on a black one. In the ring rows the inner square has winding
// number 2: even, so a hole under even-odd, but not zero, so filled under the default rule.
INSTANTIATE_TEST_SUITE_P(
    Drawings, FillResolving,
    ::testing::Values(
        Resolving{"strokesOnly", "<path d=\"M0 0 L 50 50 L 100 0\" fill=\"none\" stroke=\"black\"/>", 128, 0, 1},
        Resolving{"allWhite", rect(0, 0, 40, 40, "white") + rect(60, 0, 40, 40, "#ffffff"), 128, 0, 2},
        Resolving{"allBlackUnite", rect(0, 0, 40, 40, "black") + rect(30, 0, 40, 40, "black"), 128, 1, 0},
        Resolving{"blackAndWhiteOfEqualArea", rect(0, 0, 40, 40, "black") + rect(60, 0, 40, 40, "white"), 0, 1, 0},
        Resolving{"gradientIsInk",
                  "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"white\"/></linearGradient></defs>" +
                      rect(0, 0, 40, 40, "url(#g)"),
                  128, 1, 0},
        Resolving{"whiteOverBlackCutsAHole", rect(0, 0, 100, 100, "black") + rect(25, 25, 50, 50, "white"), 0, 2, 0},
        Resolving{"blackOverWhiteShowsWhole", rect(0, 0, 100, 100, "white") + rect(25, 25, 50, 50, "black"), 0, 1, 0},
        // Both squares run the same way: only the even-odd rule makes the
        // inner one a hole.
        Resolving{"evenOddRingKeepsItsHole",
                  "<path fill-rule=\"evenodd\" d=\"M0 0 L100 0 L100 100 L0 100 Z M25 25 L75 25 L75 75 L25 75 Z\"/>",
                  128, 2, 0},
        Resolving{"nonZeroRingIsFilled",
                  "<path d=\"M0 0 L100 0 L100 100 L0 100 Z M25 25 L75 25 L75 75 L25 75 Z\"/>", 128, 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, HiddenShapesNeitherWidenTheFitNorReachTheFallback)
{
    // The hidden rect reaches to 510 both ways, so counting it would move both bounds and add a
    // second carving.
    ASSERT_TRUE(importNanoText(svgBox(rect(0, 0, 100, 50, "gray") + "<g style=\"display:none\">" +
                                   rect(500, 500, 10, 10, "black") + "</g>")));
    EXPECT_DOUBLE_EQ(importer->bounds.x2, 100);
    EXPECT_DOUBLE_EQ(importer->bounds.y2, 50);
    EXPECT_EQ(carvings().size(), 1);
}

TEST_F(SvgBoard, DiscWithAStarHoleLandsAsTwoOutlinesAndWritesThem)
{
    const QByteArray star = "<path fill=\"white\" d=\"M50 20 L57 40 L78 40 L61 53 L68 75 L50 62 L32 75 L39 53 L22 40 "
                            "L43 40 Z\"/>";
    ASSERT_TRUE(importNanoText(svgBox("<circle cx=\"50\" cy=\"50\" r=\"45\" fill=\"black\"/>" + star), nullptr,
                               [](SvgImporter& i) { i.resolveFills = true; }));
    ASSERT_EQ(importer->resolvedRuns.size(), 2);
    // The group is the only root node on the face; the two outlines are not roots beside it.
    EXPECT_EQ(board->rootList(0), QList<CarvingNode*>{importer->group});
    // The star lies inside the disc.
    const TykMath::Rect2d disc = extentOf(importer->resolvedRuns[0]);
    const TykMath::Rect2d hole = extentOf(importer->resolvedRuns[1]);
    EXPECT_GT(disc.x2 - disc.x1, hole.x2 - hole.x1);
    EXPECT_GT(hole.x1, disc.x1);
    EXPECT_LT(hole.x2, disc.x2);
    for (Carving* c : carvings())
        EXPECT_TRUE(c->selected);

    // Read back, the file holds the same two outlines.
    const QString out = dir.filePath(QStringLiteral("resolved.svg"));
    ASSERT_TRUE(importer->writeResolvedSvg(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    SvgShapeImage image;
    ASSERT_TRUE(SvgShapeRecorder::record(f.readAll(), &image));
    ASSERT_EQ(image.shapes.size(), 2);
    // The file counts from the left edge of the box around all runs, which is the disc's, as the
    // star lies inside it. Two decimals can be off by 0.005, hence the tolerance.
    EXPECT_NEAR(image.shapes[0].paths[0].xy[0], importer->resolvedRuns[0].points[0].x - disc.x1, 0.006);
}

TEST_F(SvgBoard, DrawingOnOneHorizontalLineHasNothingToDraw)
{
    QString error;
    EXPECT_FALSE(importNanoText(svgBox("<path d=\"M0 10 L 50 10 L 90 10\" stroke=\"black\"/>"), &error));
    EXPECT_EQ(error, QStringLiteral("SVG contains no drawable paths."));
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_FALSE(importNanoText(svgBox(""), &error));
    EXPECT_EQ(error, QStringLiteral("SVG contains no drawable paths."));
}

TEST_F(SvgBoard, NanoPathsOfFewPointsGiveNothingAndNearGapsClose)
{
    // Set up by hand, with a group for the carvings, since addNanoPath is called here without an
    // import around it.
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->group = new CarvingGroup(board.get(), 0, nullptr);
    // The count passed below is in points, not doubles. One cubic takes four points (start, two
    // controls, end), so one to three cannot make a segment.
    const double line[] = {0, 0, 10, 0, 20, 0, 30, 0};
    for (int count = 1; count <= 3; ++count)
        importer->addNanoPath(line, count, true);
    importer->addNanoPath(nullptr, 4, true);
    EXPECT_TRUE(carvings().isEmpty());

    // Three sides of a square and back to within 2 units of the start: a
    // fiftieth of an inch is 2.56 units on this board. 5 units stay open.
    auto side = [](double x0, double y0, double x1, double y1) {
        // Gives a straight side as a cubic, with controls at one and two thirds, and leaves out
        // the start point, which the side before has already added. The side from (0, 0) to (100,
        // 0) gives x = 33.3, 66.7 and 100.
        return std::vector<double>{x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3, x0 + 2 * (x1 - x0) / 3,
                                   y0 + 2 * (y1 - y0) / 3, x1, y1};
    };
    for (double gap : {2.0, 5.0}) {
        std::vector<double> pts{0, 0};
        for (const auto& s : {side(0, 0, 100, 0), side(100, 0, 100, 100), side(100, 100, 0, 100),
                              side(0, 100, 0, gap)})
            pts.insert(pts.end(), s.begin(), s.end());
        // The path has 13 points, the start and three for each side. It is passed as not closed,
        // so an autoClose found below comes from the gap alone.
        importer->addNanoPath(pts.data(), int(pts.size() / 2), false);
    }
    ASSERT_EQ(carvings().size(), 2);
    EXPECT_TRUE(carvings()[0]->autoClose);
    EXPECT_FALSE(carvings()[1]->autoClose);
    // Straight segments make line vertices only.
    for (Vertex* v : outline(carvings()[1]))
        EXPECT_EQ(v->form, Vertex::LineForm);
}

struct Drop {
    const char* label;
    TykMath::Point2d point;
    TykMath::Point2d offset;
};

class DropPoints : public SvgBoard, public ::testing::WithParamInterface<Drop> {};

TEST_P(DropPoints, CentreTheDrawingInsideTheFace)
{
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    // The offset is worked out from bounds and scale, so both are set before the call. At scale 2
    // the drawing covers 200 x 100 units.
    importer->bounds = TykMath::Rect2d(0, 0, 100, 50);
    importer->scale = 2;
    importer->dropAtPoint = true;
    importer->dropPoint = GetParam().point;
    importer->applyDropCenterOffset(1536, 1024);
    EXPECT_DOUBLE_EQ(importer->offset.x, GetParam().offset.x);
    EXPECT_DOUBLE_EQ(importer->offset.y, GetParam().offset.y);
}

// In the middle half the size is taken off: 700 - 100 = 600 and 500 - 50 = 450. Near the far edge
// 1430 would push the drawing off the face, so x stops at 1536 - 200 = 1336 and y at 1024 - 100 =
// 924. Near the origin 10 - 100 is negative and becomes 0.
INSTANTIATE_TEST_SUITE_P(Points, DropPoints,
                         ::testing::Values(Drop{"middle", {700, 500}, {600, 450}},
                                           Drop{"nearTheFarEdge", {1530, 1020}, {1336, 924}},
                                           Drop{"nearTheOrigin", {10, 10}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, ImportNanoCentresOnTheDropPoint)
{
    ASSERT_TRUE(importNanoText(svgBox(rect(0, 0, 100, 50, "black")), nullptr, [](SvgImporter& i) {
        i.dropAtPoint = true;
        i.dropPoint = TykMath::Point2d(1500, 500);
    }));
    // The drawing lands 1382.4 x 691.2 units. Centred on 1500 it would start at 808.8 and run past
    // the face, so x is held at the largest offset that fits, 153.6; y is simply centred.
    EXPECT_NEAR(importer->offset.x, 1536 - 1382.4, 1e-9);
    EXPECT_NEAR(importer->offset.y, 500 - 691.2 / 2, 1e-9);
}

struct CentreSwitch {
    const char* label;
    bool member;
    const char* env; // null: unset
    bool centre;
};

class CentreLineSwitch : public SvgBoard, public ::testing::WithParamInterface<CentreSwitch> {};

TEST_P(CentreLineSwitch, DecidesBetweenCentreLineAndOutline)
{
    const CentreSwitch& c = GetParam();
    // Set before the import and kept until the test ends, so that the importer sees this row's
    // value.
    ScopedEnv env("HB_SVG_CENTERLINE", c.env);
    // A strip 100 x 2 lands 1382 x 28 units: thin enough to collapse.
    ASSERT_TRUE(importNanoText(svgBox(rect(0, 0, 100, 2, "black")), nullptr, [&](SvgImporter& i) {
        i.resolveFills = true;
        i.centreLines = c.member;
    }));
    ASSERT_EQ(importer->resolvedRuns.size(), 1);
    const TykMath::Rect2d e = extentOf(importer->resolvedRuns[0]);
    // The outline keeps the strip's height of about 27.6 units, while a centre line has next to
    // none; the two bounds lie far from both results.
    if (c.centre)
        EXPECT_LT(e.y2 - e.y1, 3);
    else
        EXPECT_GT(e.y2 - e.y1, 25);
}

// A value of 0 or 1 in the environment wins over the member, in either direction.
INSTANTIATE_TEST_SUITE_P(Values, CentreLineSwitch,
                         ::testing::Values(CentreSwitch{"memberOff", false, nullptr, false},
                                           CentreSwitch{"memberOn", true, nullptr, true},
                                           CentreSwitch{"zeroTurnsItOff", true, "0", false},
                                           CentreSwitch{"oneTurnsItOn", false, "1", true},
                                           CentreSwitch{"emptyLeavesTheMember", true, "", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, ResolveFillsSwitchFromTheEnvironment)
{
    ScopedEnv env("HB_SVG_RESOLVE_FILLS", "");
    // No setup function is passed, so it is the environment that turns resolving on; the black
    // square and its hole make the two runs.
    ASSERT_TRUE(importNanoText(svgBox(rect(0, 0, 100, 100, "black") + rect(25, 25, 50, 50, "white"))));
    EXPECT_EQ(importer->resolvedRuns.size(), 2);
}

// The resolved file, worked out by hand: the box of all runs starts at
// (10, 20) and is 20 x 20, every number has two decimals, the stroke is at
// least 1 wide.
TEST(SvgResolvedFile, WritesTheRunsAsPathsAgainstTheirBox)
{
    QTemporaryDir dir;
    // Writing needs nothing but resolvedRuns, so the importer gets neither a board nor a history.
    SvgImporter importer(nullptr, 0, nullptr);
    // With no runs the call fails and must not leave an empty file behind.
    EXPECT_FALSE(importer.writeResolvedSvg(dir.filePath(QStringLiteral("none.svg"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.svg"))));

    ResolvedRun corners;
    corners.points = {{10, 20}, {30, 20}, {30, 40}, {10, 20}};
    corners.handlesIn = corners.handlesOut = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    corners.corners = {1, 1, 1, 1};
    // Handles are offsets from their own point. After the box corner (10, 20) is taken off, the
    // first curve starts at (0, 10), with controls (0 + 1, 10 + 2) = (1, 12) and (10 - 1.5, 5 +
    // 0.25) = (8.5, 5.25). The second segment ends on a corner and is written as a line, so the
    // handle (0.125, 3) does not show up in the file.
    ResolvedRun smooth;
    smooth.points = {{10, 30}, {20, 25}, {10, 30}};
    smooth.handlesIn = {{0, 0}, {-1.5, 0.25}, {0, 0}};
    smooth.handlesOut = {{1, 2}, {0.125, 3}, {0, 0}};
    smooth.corners = {0, 0, 1};
    // Two points are too few for a path, so this run is missing from the expected text. It lies
    // inside the box of the others and could not change the viewBox either.
    ResolvedRun shortRun;
    shortRun.points = {{12, 22}, {14, 24}};
    shortRun.handlesIn = shortRun.handlesOut = {{0, 0}, {0, 0}};
    shortRun.corners = {1, 1};
    importer.resolvedRuns = {corners, smooth, shortRun};

    const QString path = dir.filePath(QStringLiteral("resolved.svg"));
    ASSERT_TRUE(importer.writeResolvedSvg(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0.00 0.00 20.00 20.00\" "
                             "width=\"20.00\" height=\"20.00\">\n"
                             "<path fill=\"none\" stroke=\"black\" stroke-width=\"1.00\" "
                             "d=\"M 0.00 0.00 L 20.00 0.00 L 20.00 20.00 L 0.00 0.00\"/>\n"
                             "<path fill=\"none\" stroke=\"black\" stroke-width=\"1.00\" "
                             "d=\"M 0.00 10.00 C 1.00 12.00 8.50 5.25 10.00 5.00 L 0.00 10.00\"/>\n"
                             "</svg>\n"));
    // A folder that does not exist cannot take it; a file in the way stays.
    EXPECT_FALSE(importer.writeResolvedSvg(dir.filePath(QStringLiteral("no/such/folder/r.svg"))));
    // A folder of that name takes the place of the file, so opening it for writing has to fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.svg")));
    EXPECT_FALSE(importer.writeResolvedSvg(dir.filePath(QStringLiteral("taken.svg"))));
}

} // namespace svgtest

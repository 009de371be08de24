// Models wrapped round their Y axis into rotary and fourth-axis projects:
// the radius and length checks with their messages, the board and carving
// sizes, facets that straddle angle 0, a plain dowel, the seam constraints,
// cancelling, a model no ray meets, and the jig constants beside the
// renderer's own copies.
#include "MeshTestSupport.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "mesh/MeshDocumentHost.h"
#include "mesh/StlShape.h"
#include "patterns/Pattern.h"
#include "render/RotaryKeepOut.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Records what the operation asks and keeps the board it opens.
class RecordingHost : public MeshDocumentHost {
public:
    RecordingHost() { setInstance(this); }
    ~RecordingHost() override { setInstance(nullptr); }
    int warning(int id, const QString& arguments, const QStringList& buttons) override
    {
        warnings << QStringLiteral("%1 %2").arg(id).arg(arguments);
        lastButtons = buttons;
        return answer;
    }
    void warn(const QString& title, const QString&) override { warnings << title; }
    void openBoard(Board* board) override { boards.emplace_back(board); }

    QStringList warnings;
    QStringList lastButtons;
    int answer = 1; // Ignore
    std::vector<std::unique_ptr<Board>> boards;
};

// The side of a cylinder round the Y axis, facing out: n segments,
// radius r, from y0 to y1 (model units).
StlShape cylinder(double r, double y0, double y1, int n = 96)
{
    StlShape shape;
    const auto at = [r](double phi, double y) { return Point3d<double>(-r * std::sin(phi), y, -r * std::cos(phi)); };
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, b = 2 * std::numbers::pi * (i + 1) / n, m = (a + b) / 2;
        for (int half = 0; half < 2; ++half) {
            StlFile::Facet f;
            f.normal = Point3d<double>(-std::sin(m), 0, -std::cos(m));
            if (half == 0) {
                f.vertex[0] = at(a, y0);
                f.vertex[1] = at(b, y0);
                f.vertex[2] = at(b, y1);
            } else {
                f.vertex[0] = at(a, y0);
                f.vertex[1] = at(b, y1);
                f.vertex[2] = at(a, y1);
            }
            shape.append(f);
        }
    }
    shape.updateExtents();
    shape.name = QStringLiteral("Dowel");
    return shape;
}

class RotaryProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
    }
    void TearDown() override
    {
        QDir::setCurrent(saved);
        BitManager::getInstance()->revert();
    }
    QTemporaryDir work;
    QString saved;
    RecordingHost host;
};

} // namespace

TEST(RotaryConstants, TheJigsLimitsMatchTheRenderersCopies)
{
    EXPECT_DOUBLE_EQ(StlShape::MAX_CYLINDER_RADIUS, double(4.25f) * 0.5 + 1e-6);
    EXPECT_DOUBLE_EQ(StlShape::PARTING_REGION_HEIGHT, double(0.1f) + 1e-6);
    const auto units = [](double inches) { return int(std::floor(inches * 128)); };
    EXPECT_EQ(units(StlShape::HEAD_KEEPOUT_REGION_HEIGHT + StlShape::PARTING_REGION_HEIGHT), 76);
    EXPECT_EQ(units(StlShape::PARTING_REGION_HEIGHT + StlShape::TAIL_KEEPOUT_REGION_HEIGHT), 51);
    EXPECT_EQ(units(RotaryKeepOut::HeadRegion + RotaryKeepOut::PartingRegion), 76);
    EXPECT_EQ(units(RotaryKeepOut::PartingRegion + RotaryKeepOut::TailRegion), 51);
}

TEST_F(RotaryProject, ATenInchModelOnTheJigAndOnTheFourthAxis)
{
    StlShape rotary = cylinder(2, 0, 10);
    EXPECT_NEAR(rotary.getMaxRadius(), 2, 1e-9);
    rotary.makeRotaryProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.boards.size(), 1u);
    EXPECT_TRUE(host.warnings.isEmpty()) << qPrintable(host.warnings.join(QLatin1Char('|')));
    Board* board = host.boards[0].get();
    EXPECT_TRUE(board->rotary);
    EXPECT_EQ(board->unitsPerInch(), 128);
    EXPECT_EQ(board->faceWidthUnits(0), 1710);
    EXPECT_EQ(board->faceHeightUnits(0), 1407);
    EXPECT_EQ(board->faceDepthUnits(0), 272);
    EXPECT_EQ(board->name(), QStringLiteral("Dowel"));
    ASSERT_EQ(board->rootList(Board::Face0).size(), 1);
    auto* carving = static_cast<Carving*>(board->rootList(Board::Face0).first());
    double x, y, w, h;
    carving->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(y, 76, 0.5);
    EXPECT_NEAR(w, 1710, 0.5);
    EXPECT_NEAR(h, 1280, 0.5);
    ASSERT_TRUE(carving->pattern.body);
    EXPECT_EQ(carving->pattern.body->width(), 1710);
    EXPECT_EQ(carving->pattern.body->height(), 1280);
    EXPECT_EQ(carving->pattern.name, QStringLiteral("Rotary"));
    // The empty cells (none here) and the cut both lie at R x 128 - rmin.
    EXPECT_NEAR(double(carving->currentCut->depth), StlShape::MAX_CYLINDER_RADIUS * 128 - 256, 0.5);
    // The seam: vertex 6 at x 0, vertex 8 at the circumference.
    const QList<Vertex*>& outline = carving->vertices();
    ASSERT_GT(outline.size(), 8);
    EXPECT_NEAR(outline[6]->x(), 0, 1e-6);
    EXPECT_NEAR(outline[8]->x(), 1710, 1e-6);
    EXPECT_NE(board->patternBit(), nullptr);

    StlShape fourth = cylinder(2, 0, 10);
    fourth.make4thAxisProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.boards.size(), 2u);
    board = host.boards[1].get();
    EXPECT_TRUE(board->fourthAxis);
    EXPECT_EQ(board->faceWidthUnits(0), 1280);
    EXPECT_EQ(board->faceHeightUnits(0), 2011);
    EXPECT_EQ(board->faceDepthUnits(0), 320);
    carving = static_cast<Carving*>(board->rootList(Board::Face0).first());
    EXPECT_EQ(carving->pattern.name, QStringLiteral("4thAxis"));
    EXPECT_EQ(carving->pattern.body->width(), 1280);
    EXPECT_EQ(carving->pattern.body->height(), 2011);
    EXPECT_NEAR(double(carving->currentCut->depth), 320 - 256, 0.5);
}

TEST_F(RotaryProject, TheRadiusAndLengthChecks)
{
    // 2.2 in: asked, with Cancel and Ignore; Ignore builds on the jig's cylinder.
    StlShape wide = cylinder(2.2, 0, 4);
    wide.makeRotaryProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.warnings, QStringList{QStringLiteral("10 4.4:4.25")});
    EXPECT_EQ(host.lastButtons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Ignore")}));
    ASSERT_EQ(host.boards.size(), 1u);
    EXPECT_EQ(host.boards[0]->faceWidthUnits(0), 1710);
    host.answer = 0;
    StlShape again = cylinder(2.2, 0, 4);
    again.makeRotaryProject(1, 0, 0, 0, nullptr);
    EXPECT_EQ(host.boards.size(), 1u) << "Cancel makes no board";

    // 13.2 in is too long for the jig, not for the fourth axis.
    host.warnings.clear();
    StlShape longer = cylinder(1, 0, 13.2);
    longer.makeRotaryProject(1, 0, 0, 0, nullptr);
    EXPECT_EQ(host.warnings, QStringList{QStringLiteral("11 14.2:14")});
    EXPECT_EQ(host.boards.size(), 1u);
    StlShape fourth = cylinder(1, 0, 13.2);
    fourth.make4thAxisProject(1, 0, 0, 0, nullptr);
    EXPECT_EQ(host.boards.size(), 2u);

    // A millimetre model read as inches: no grid of gigabytes on the fourth axis.
    host.warnings.clear();
    StlShape huge = cylinder(1, 0, 254);
    huge.make4thAxisProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.warnings.size(), 1);
    EXPECT_TRUE(host.warnings[0].startsWith(QStringLiteral("11 254:"))) << qPrintable(host.warnings[0]);
    EXPECT_EQ(host.boards.size(), 2u);
}

TEST_F(RotaryProject, AFacetAcrossAngleZeroWrapsItsColumns)
{
    // One outward facet from 350 to 10 degrees at radius 1, and a wider
    // cylinder behind it so that the relief has a range.
    StlShape shape = cylinder(0.5, 0, 1);
    const auto at = [](double degrees, double y) {
        const double phi = degrees * std::numbers::pi / 180;
        return Point3d<double>(-std::sin(phi), y, -std::cos(phi));
    };
    StlFile::Facet f;
    f.normal = Point3d<double>(0, 0, -1);
    // Wound counter-clockwise seen from outside: the turn recomputes normals.
    f.vertex[0] = at(350, 0);
    f.vertex[1] = at(10, 0);
    f.vertex[2] = at(5, 1);
    shape.append(f);
    shape.updateExtents();
    shape.makeRotaryProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.boards.size(), 1u);
    auto* carving = static_cast<Carving*>(host.boards[0]->rootList(Board::Face0).first());
    const Pattern::Data& p = *carving->pattern.body;
    const int columns = p.width();
    // Near y 0, where the facet is widest: its cells lie above the
    // cylinder's on both sides of the seam (the carving, not the pattern,
    // is flipped top to bottom).
    const int row = 2;
    const double behind = p.cell(columns / 2, row);
    EXPECT_GT(p.cell(2, row), behind);
    EXPECT_GT(p.cell(columns - 3, row), behind);
    // Elsewhere only the cylinder, at its own height.
    EXPECT_LT(p.cell(columns / 4, row), p.cell(2, row) / 10);
}

TEST_F(RotaryProject, ADowelCancelAndAModelNoRaySees)
{
    // Every hit at one radius: finite cells, a board.
    StlShape dowel = cylinder(1, 0, 2, 400);
    FakeProgress progress(100);
    dowel.makeRotaryProject(1, 0, 0, 0, &progress);
    ASSERT_EQ(host.boards.size(), 1u);
    const Pattern::Data& p = *static_cast<Carving*>(host.boards[0]->rootList(Board::Face0).first())->pattern.body;
    for (int r = 0; r < p.height(); r += 17)
        for (int c = 0; c < p.width(); c += 13)
            ASSERT_TRUE(std::isfinite(p.cell(c, r))) << c << ", " << r;
    EXPECT_FALSE(progress.values.isEmpty());

    FakeProgress cancelled(100);
    cancelled.cancelAt = 3;
    StlShape second = cylinder(1, 0, 2, 400);
    second.makeRotaryProject(1, 0, 0, 0, &cancelled);
    EXPECT_EQ(host.boards.size(), 1u) << "a cancel opens no board";

    // Only faces across the axis (two end plates): no ray meets a face,
    // a warning, no board.
    StlShape plates;
    for (const double y : {0.0, 2.0}) {
        StlFile::Facet f;
        f.normal = Point3d<double>(0, y > 0 ? 1 : -1, 0);
        f.vertex[0] = Point3d<double>(-1, y, -1);
        f.vertex[1] = Point3d<double>(1, y, -1);
        f.vertex[2] = Point3d<double>(0, y, 1);
        plates.append(f);
    }
    plates.updateExtents();
    plates.makeRotaryProject(1, 0, 0, 0, nullptr);
    EXPECT_EQ(host.boards.size(), 1u);
    EXPECT_EQ(host.warnings.value(host.warnings.size() - 1), QStringLiteral("No Surface Found"));
}

TEST_F(RotaryProject, ALibraryWithoutAnEighthInchBitStillGivesABoard)
{
    QFile::remove(work.filePath(QStringLiteral("hbbits.xml")));
    BitManager::getInstance()->revert();
    StlShape dowel = cylinder(1, 0, 2);
    dowel.makeRotaryProject(1, 0, 0, 0, nullptr);
    ASSERT_EQ(host.boards.size(), 1u);
}

// The picture-carving plaque: the profile cross-sections, the plaque geometry
// and the board with its profile and cut-out carvings.
#include "generators/PictureCarving.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "generators/EdgeProfileMaker.h"
#include "patterns/Surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using P = PictureCarving;

// The arguments of one makeEdgeProfile call. The fields keep the order of its parameters because
// the recorder fills them by position.
struct MadeProfile {
    int profile;
    EdgeProfileMaker::SideEnum side;
    double depth, width, clear, inset;
};

// Registers itself as the shared maker for as long as it lives, so a test must create it before
// building the board. The destructor clears the instance again, without which later tests would
// call a destroyed object and the test without a maker would not run without one.
class RecordingMaker : public EdgeProfileMaker {
public:
    RecordingMaker() { setInstance(this); }
    ~RecordingMaker() override { setInstance(nullptr); }
    // Records what the generator asked for and answers with a new, empty Surface, so the tests
    // check the requests and not the shape of any profile.
    Surface* makeEdgeProfile(int profile, SideEnum side, double depthIn, double widthIn, double clearIn,
                             double insetIn) override
    {
        made.push_back({profile, side, depthIn, widthIn, clearIn, insetIn});
        return new Surface();
    }
    std::vector<MadeProfile> made;
};

// Null when the name is missing or the first node bearing it is not a Carving.
Carving* plaqueCarving(Board* b, const QString& name)
{
    for (CarvingNode* n : b->rootList(Board::Face0))
        if (n->name == name)
            return dynamic_cast<Carving*>(n);
    return nullptr;
}

// Keeps the root list order, so the comparisons also pin which carving lies above which.
QStringList plaqueRoots(Board* b)
{
    QStringList names;
    for (CarvingNode* n : b->rootList(Board::Face0))
        names << n->name;
    return names;
}

// Keeps only the vertices that are outline points, in the order of the path; other vertex types
// would upset the point counts and positions the tests compare.
QList<QPointF> outline(Carving* c)
{
    QList<QPointF> points;
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            points << QPointF(v->x(), v->y());
    return points;
}

} // namespace

TEST(PlaqueGeometry, WorkedExamples)
{
    // The defaults take a 1 in border from each side of 8 x 10 in, leaving 6 x 8 in. An outer edge
    // adds 0.25 in of support all round: the board grows by 0.5 in each way and the picture moves
    // by 0.25 in but keeps its size.
    struct Row {
        const char* label;
        bool outerEdge;
        double support, boardW, boardH, outerWidth, innerWidth, margin;
        QRectF picture;
    } rows[] = {
        {"defaults", false, 0, 8, 10, 0, 0.375, 0.28125, QRectF(1, 1, 6, 8)},
        {"outer edge", true, 0.25, 8.5, 10.5, 0.5, 0.375, 0.28125, QRectF(1.25, 1.25, 6, 8)},
    };
    for (const Row& r : rows) {
        P::Spec s;
        s.outerEdge = r.outerEdge;
        EXPECT_DOUBLE_EQ(P::supportIn(s), r.support) << r.label;
        EXPECT_DOUBLE_EQ(P::boardWidthIn(s), r.boardW) << r.label;
        EXPECT_DOUBLE_EQ(P::boardHeightIn(s), r.boardH) << r.label;
        EXPECT_DOUBLE_EQ(P::outerProfileWidthIn(s), r.outerWidth) << r.label;
        EXPECT_DOUBLE_EQ(P::outerProfileDepthIn(s), 0.5625) << r.label;
        EXPECT_DOUBLE_EQ(P::innerProfileWidthIn(s), r.innerWidth) << r.label;
        EXPECT_DOUBLE_EQ(P::reliefMarginIn(s), r.margin) << r.label;
        EXPECT_EQ(P::pictureRectIn(s), r.picture) << r.label;
    }
    P::Spec wide;
    // A 5 in border on both sides of 8 in would leave -2 in; the width stops at 0 instead of going
    // negative.
    wide.borderIn = 5;
    EXPECT_EQ(P::pictureRectIn(wide).width(), 0);
}

TEST(PlaqueProfiles, EndsAreTopAndFullDepth)
{
    // The loop runs to 8, a value that has no profile name, so even that must give a usable curve.
    // Every curve starts at the top and ends at full depth, and positions outside 0 to 1 count as
    // the nearer end.
    for (int p = 0; p <= 8; ++p)
        for (double aspect : {0.0, 0.5, 2.0}) {
            const auto profile = P::Profile(p);
            EXPECT_NEAR(P::profileDrop(profile, 0, aspect), 0, 1e-6) << p << " " << aspect;
            EXPECT_NEAR(P::profileDrop(profile, 1, aspect), 1, 1e-6) << p << " " << aspect;
            EXPECT_EQ(P::profileDrop(profile, -0.3, aspect), P::profileDrop(profile, 0, aspect));
            EXPECT_EQ(P::profileDrop(profile, 1.7, aspect), P::profileDrop(profile, 1, aspect));
        }
}

TEST(PlaqueProfiles, CrossSectionPoints)
{
    // Cove at 0.5 is the quarter circle sqrt(1 - 0.25) = 0.8660254, and Bead is one minus that.
    // With aspect 0.5, Cove & Bead stays level at 0.45 from 0.225 and steps to 0.55 at exactly
    // 0.775, which is why 0.7749 is tested beside it.
    struct Row {
        P::Profile p;
        double t, aspect, drop;
    } rows[] = {
        {P::Cove, 0.5, 0, 0.8660254},        {P::InsetBead, 0.12, 0, 1},
        {P::InsetBead, 0.56, 0, 0.1},        {P::Bevel, 0.3, 0, 0.3},
        {P::CoveAndBead, 0.225, 0.5, 0.45},  {P::CoveAndBead, 0.5, 0.5, 0.45},
        {P::CoveAndBead, 0.7749, 0.5, 0.45}, {P::CoveAndBead, 0.775, 0.5, 0.55},
        {P::CoveAndBead, 0.4, 0, 0.35},      {P::Bead, 0.5, 0, 1 - 0.8660254},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(P::profileDrop(r.p, r.t, r.aspect), r.drop, 1e-6) << r.p << " at " << r.t;
}

TEST(PlaqueProfiles, NamesAndOfferedList)
{
    // Inset Bead is not offered but still has a name. The position of an entry is pinned too, so
    // reordering the list fails here.
    const QList<P::Profile> offered = P::allProfiles();
    EXPECT_EQ(offered.size(), 7);
    EXPECT_FALSE(offered.contains(P::InsetBead));
    EXPECT_EQ(offered[4], P::RomanOgee);
    EXPECT_EQ(P::profileName(P::CoveAndBead), QStringLiteral("Cove & Bead"));
    EXPECT_EQ(P::profileName(P::InsetBead), QStringLiteral("Inset Bead"));
    EXPECT_TRUE(P::profileName(P::Profile(8)).isEmpty());
}

TEST(PlaqueBoard, DefaultsOnTheOlderMachine)
{
    RecordingMaker maker;
    P::Spec s;
    s.widthIn = 8;
    s.heightIn = 10;
    s.cutOut = true;
    s.machine = QStringLiteral("K/L/M");
    s.outerEdge = true;
    std::unique_ptr<Board> b(P::buildBoard(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->unitsPerInch(), 128);
    // 8 in plus 0.25 in of support on both sides is 8.5 in, and 8.5 x 128 = 1088; likewise 10.5 x
    // 128 = 1344. The depth of 96 units is 0.75 in.
    EXPECT_EQ(b->faceWidthUnits(0), 1088);
    EXPECT_EQ(b->faceHeightUnits(0), 1344);
    EXPECT_EQ(b->faceDepthUnits(0), 96);
    EXPECT_EQ(plaqueRoots(b.get()), (QStringList{"Cutout", "Inner Profile", "Outer Profile"}));

    // The surface for the inside of the line is requested first, then the one for the outside.
    // Only the inner one gets a clearance; the outer one has 0.
    ASSERT_EQ(maker.made.size(), 2u);
    EXPECT_EQ(maker.made[0].profile, P::Bead);
    EXPECT_EQ(maker.made[0].side, EdgeProfileMaker::InsideTheLine);
    EXPECT_DOUBLE_EQ(maker.made[0].clear, 0.125);
    EXPECT_EQ(maker.made[1].profile, P::Cove);
    EXPECT_EQ(maker.made[1].side, EdgeProfileMaker::OutsideTheLine);
    EXPECT_DOUBLE_EQ(maker.made[1].depth, 0.25);
    EXPECT_DOUBLE_EQ(maker.made[1].clear, 0);

    Carving* inner = plaqueCarving(b.get(), QStringLiteral("Inner Profile"));
    ASSERT_TRUE(inner);
    // The cut of 32 units is 0.25 in at 128 units per inch.
    EXPECT_DOUBLE_EQ(double(inner->currentCut->depth), 32);
    EXPECT_TRUE(inner->region);
    EXPECT_EQ(inner->optLevel, 100);
    Carving* outer = plaqueCarving(b.get(), QStringLiteral("Outer Profile"));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->feather, 16);
    Carving* cut = plaqueCarving(b.get(), QStringLiteral("Cutout"));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->cutOut);
    EXPECT_FALSE(cut->cutInner);
    for (CarvingNode* n : b->rootList(Board::Face0))
        EXPECT_FALSE(n->selected) << n->name.toStdString();
}

TEST(PlaqueBoard, InnerOutlineWithoutSupport)
{
    RecordingMaker maker;
    P::Spec s;
    s.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> b(P::buildBoard(s));
    EXPECT_EQ(b->faceWidthUnits(0), 1024);
    EXPECT_EQ(b->faceHeightUnits(0), 1280);
    EXPECT_EQ(b->faceDepthUnits(0), 96);
    EXPECT_EQ(plaqueRoots(b.get()), QStringList{"Inner Profile"});
    Carving* inner = plaqueCarving(b.get(), QStringLiteral("Inner Profile"));
    ASSERT_TRUE(inner);
    // 1 in of border is 128 units, so the far edges are at 1024 - 128 = 896 and 1280 - 128 = 1152.
    // The start corner and direction are part of the comparison.
    EXPECT_EQ(outline(inner), (QList<QPointF>{{128, 128}, {128, 1152}, {896, 1152}, {896, 128}}));
    EXPECT_TRUE(inner->autoClose);

    // 4 in from both sides uses up the whole 8 in width. The board is still built, but with no
    // inner profile on it.
    s.borderIn = 4;
    std::unique_ptr<Board> none(P::buildBoard(s));
    EXPECT_TRUE(plaqueRoots(none.get()).isEmpty());
}

TEST(PlaqueBoard, WithoutAMakerTheProfilesArePlainRegions)
{
    // No RecordingMaker is created here, so no maker is registered while the board is built; the
    // inner profile must still come out as a closed region.
    P::Spec s;
    s.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> b(P::buildBoard(s));
    Carving* inner = plaqueCarving(b.get(), QStringLiteral("Inner Profile"));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->region);
    EXPECT_TRUE(inner->closed);
}

TEST(PlaqueShapes, OvalBelowOneUnitKeepsOneUnitAxes)
{
    Board board(128, 512, 512, 96, Board::Inches, QString(), false, false, false, false);
    // The centre rounds to (100, 201), and the sizes of 0.2 and 0.3 are raised to 1 so that the
    // oval does not collapse to a point. Its first four points therefore lie one unit right, up,
    // left and down from the centre.
    Carving* c = P::makeShapeCarving(&board, P::Oval, 100.4, 200.6, 0.2, 0.3);
    const QList<QPointF> pts = outline(c);
    ASSERT_EQ(pts.size(), 5);
    EXPECT_EQ(pts[0], QPointF(101, 201));
    EXPECT_EQ(pts[1], QPointF(100, 202));
    EXPECT_EQ(pts[2], QPointF(99, 201));
    EXPECT_EQ(pts[3], QPointF(100, 200));
    EXPECT_TRUE(c->closed);

    P::Spec s;
    s.innerShape = P::Oval;
    s.cutOut = true;
    s.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> b(P::buildBoard(s));
    // The outside stays a rectangle unless it follows the inner shape.
    EXPECT_EQ(outline(plaqueCarving(b.get(), QStringLiteral("Cutout"))).size(), 4);
    // The point count tells the shapes apart: five outline points for an oval, four for a
    // rectangle.
    EXPECT_EQ(outline(plaqueCarving(b.get(), QStringLiteral("Inner Profile"))).size(), 5);
}

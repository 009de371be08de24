// Surfaces: the closed-form fills of every style, the material fill, height
// grid normalisation, copies and comparison, thumbnails, library items and the
// relief a mirrored carving borrows.
#include "support/LogCapture.h"

#include "patterns/Material.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "patterns/SurfaceCarving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Returns a row-major grid, so cell (column j, row i) sits at j + i * w. The mask, when given,
// needs w * h entries; null means no mask is applied.
std::vector<float> fillOf(const Surface& s, int w, int h, float scale = 128, int x0 = 0, int y0 = 0,
                          const float* mask = nullptr)
{
    // The -7 is a sentinel that no fill is expected to produce. A cell the fill skips keeps it and
    // fails both the exact comparisons and the checks for at least 1.
    std::vector<float> out(static_cast<size_t>(w) * h, -7.0f);
    s.fill(out.data(), w, h, scale, x0, y0, mask);
    return out;
}

// Style and interval are written straight into the fields after construction, so out-of-range
// styles such as -4 and a zero interval reach fill() unaltered.
Surface styled(Surface::Type type, int style, float interval = 1.0f)
{
    Surface s(type);
    s.style = style;
    s.interval = interval;
    return s;
}

// A scripted carving whose answers are plain fields the test sets. Being a mirror follows from
// source being set, so the two cannot disagree. The source and rail pointers are borrowed and must
// outlive their use, while own holds a counted reference to its surface.
class FakeCarving : public SurfaceCarving {
public:
    bool isMirror() const override { return source != nullptr; }
    void setDirty() override { ++dirtied; }
    SurfaceCarving* mirrorSource() const override { return source; }
    int mirrorType() const override { return mirror; }
    TykPtr<Surface> surface() const override { return own; }
    SurfaceCarving* otherRail() const override { return rail; }

    SurfaceCarving* source = nullptr;
    SurfaceCarving* rail = nullptr;
    int mirror = 1;
    TykPtr<Surface> own;
    // Counts the setDirty() calls, so a test can tell one notification from several.
    int dirtied = 0;
};

} // namespace

// Cells where the periodic shapes meet whole quarter periods: scale 6 and
// interval 1 make a column or row step of 30 degrees, so cell 3 lies at 90.
TEST(Surface, PeriodicStylesAtQuarterPeriods)
{
    struct Case {
        int style;
        float origin;  // cell (0, 0): both angles 0
        float quarter; // cell (3, 3): both angles 90 degrees
    };
    // Full scale is 1048576 (2 to the power 20) and the lowest filled height is 1. Style 3 shows
    // the wrap: 2 x 1048575 = 2097150, less 1048576, leaves 1048574, where clamping would have
    // given the top of the scale.
    const Case cases[] = {
        {1, 1, 1048576},      {2, 1, 1048576},
        {3, 1, 1048574}, // the sum 2 wraps instead of clamping to full scale
        {4, 1048575, 1}, // |cos c| + 1 - |sin r|: 2 wraps at the origin
        {5, 1, 1048575},      {6, 1, 1048576},
        {22, 522232, 522232}, // the weave at angles 0 and 180
    };
    for (const Case& c : cases) {
        // Seven cells a side leave room for cell (3, 3), index 3 + 3 * 7 = 24, and the row stride
        // of 7 is what the lookup below depends on.
        const std::vector<float> cells = fillOf(styled(Surface::TypeTexture, c.style), 7, 7, 6);
        EXPECT_EQ(cells[0], c.origin) << "style " << c.style;
        EXPECT_EQ(cells[3 + 3 * 7], c.quarter) << "style " << c.style;
    }
}

TEST(Surface, PeriodicStylesFollowTheOrigin)
{
    // Shifting the grid's origin by a period gives the same heights.
    const Surface s = styled(Surface::TypeContour, 6, 0.5f);
    // The spacing is scale times interval, 64 x 0.5 = 32 cells. The second grid is moved by one
    // spacing in x and by two, backwards, in y, so negative origins are covered too.
    const std::vector<float> a = fillOf(s, 40, 30, 64, 0, 0);
    const std::vector<float> b = fillOf(s, 40, 30, 64, 32, -64);
    // A tolerance of 1 is allowed because the angles are computed from different cell positions
    // and may round differently in the last digits.
    for (size_t k = 0; k < a.size(); ++k)
        EXPECT_NEAR(a[k], b[k], 1.0f) << k;
    // Contours and textures fill alike.
    EXPECT_EQ(fillOf(styled(Surface::TypeTexture, 6, 0.5f), 40, 30, 64), a);
}

TEST(Surface, SingleShapesOverTheRegion)
{
    // A 5 x 3 region: u = j / 4, v = i / 2, centre cell (2, 1).
    struct Case {
        int style;
        // Row first, then column: i runs over the 3 rows and j over the 5 columns, the reverse of
        // the (column, row) order used for cells elsewhere.
        int i, j;
        float height;
    };
    // A fraction f of full scale becomes trunc(f x 1048575 + 0.5) + 1. One half gives 524287.5 +
    // 0.5 = 524288, plus 1 = 524289, and one quarter gives 262145, the values expected of styles
    // 18 and 20. The added 1 keeps a filled cell at height 1 or more, apart from the 0 of a masked
    // cell.
    const Case cases[] = {
        {7, 0, 0, 1},        {7, 1, 2, 1048576},  {8, 1, 0, 1048576},  {8, 2, 4, 1},
        {9, 1, 2, 1048576},  {9, 0, 0, 1},        {11, 1, 2, 1},       {12, 0, 4, 1048576},
        {13, 0, 0, 1048576}, {14, 2, 3, 1048576}, {15, 2, 3, 1},       {17, 1, 2, 1048576},
        {17, 1, 0, 1},       {18, 1, 0, 524289},  {19, 0, 2, 1048576}, {20, 0, 1, 262145},
        {21, 2, 4, 1},       {10, 1, 2, 1},
    };
    for (const Case& c : cases) {
        const std::vector<float> cells = fillOf(styled(Surface::TypeTexture, c.style), 5, 3);
        EXPECT_EQ(cells[size_t(c.j + c.i * 5)], c.height)
            << "style " << c.style << " at " << c.j << ", " << c.i;
    }
}

TEST(Surface, UnknownStylesAreFlat)
{
    // 0 and 23 lie directly outside the styles 1 to 22 that have a shape; -4 and 1000 lie far
    // outside. They must give a defined flat height, not leave the buffer unwritten.
    for (int style : {0, 23, -4, 1000}) {
        for (float v : fillOf(styled(Surface::TypeTexture, style), 6, 4))
            EXPECT_EQ(v, 1.0f) << "style " << style;
    }
}

TEST(Surface, RaisedPanel)
{
    // Narrower than 32 cells every cell lies within 16 cells of an edge.
    for (float v : fillOf(styled(Surface::TypeContour, 16), 31, 200))
        EXPECT_EQ(v, 1.0f);

    // An odd side gives an exact centre: column 200 has 200 cells on either side.
    const int side = 401;
    const std::vector<float> cells = fillOf(styled(Surface::TypeContour, 16), side, side);
    // For columns up to 200 in the middle row the nearest edge is the left one, j cells away. The
    // row therefore reads as the panel's section from the frame inwards: frame, bevel, groove,
    // cove, cushion.
    auto at = [&](int j) { return cells[size_t(j + 200 * side)]; }; // along the middle row
    EXPECT_EQ(at(0), 1.0f);
    EXPECT_EQ(at(15), 1.0f);
    EXPECT_EQ(at(16), 1.0f) << "the bevel starts at the frame's height";
    // The bevel tops out at five sixths of full scale.
    EXPECT_NEAR(at(95), 0.625 / 0.75 * 1048575, 2000);
    EXPECT_EQ(at(100), 255.0f) << "groove";
    // Exact comparison works here because heights are whole numbers far below 2 to the power 24,
    // which a float holds without loss.
    EXPECT_EQ(at(122), std::trunc(std::cos(0.4 * 0.03125 * M_PI / 2) * 1048575 + 0.5) + 1) << "cove";
    // The sum 835571.65 truncates to 835571, and the offset of 1 makes it 835572.
    EXPECT_EQ(at(200), std::trunc(835571.1498039215 + 0.5) + 1) << "cushion top at the centre";
    // The cushion rises towards the centre, so a cell 40 columns out must be lower.
    EXPECT_LT(at(160), at(200));
}

TEST(Surface, MaskedCellsAreEmpty)
{
    // The mask is a yes-or-no test and not a weight: 0 empties the cell, and anything else, be it
    // a fraction or the negative -2, keeps it filled.
    std::vector<float> mask = {0, 0.5f, 1, 0, -2, 3};
    // Style 40 has no shape, so this also checks that the flat fallback obeys the mask.
    for (int style : {1, 9, 16, 17, 22, 40}) {
        const std::vector<float> cells =
            fillOf(styled(Surface::TypeTexture, style), 3, 2, 128, 0, 0, mask.data());
        for (size_t k = 0; k < mask.size(); ++k) {
            if (mask[k] == 0)
                EXPECT_EQ(cells[k], 0.0f) << "style " << style << " cell " << k;
            else
                EXPECT_GE(cells[k], 1.0f) << "style " << style << " cell " << k;
        }
    }
}

TEST(Surface, DegenerateRegionsAndScalesStayDefined)
{
    struct Case {
        int w, h;
        float scale, interval;
    };
    // Each entry threatens a division by zero. A single row or column makes the span w - 1 or h -
    // 1 zero in positions such as j / (w - 1), and a scale or interval of 0 makes the period zero.
    const Case cases[] = {{1, 1, 128, 1}, {1, 9, 128, 1}, {9, 1, 128, 1},
                          {5, 5, 0, 1},   {5, 5, 128, 0}, {2, 2, 128, 1}};
    for (const Case& c : cases) {
        // The range goes one past the shaped styles at both ends, so the flat fallback meets the
        // same degenerate sizes.
        for (int style = 0; style <= 23; ++style) {
            for (float v : fillOf(styled(Surface::TypeTexture, style, c.interval), c.w, c.h, c.scale)) {
                EXPECT_TRUE(std::isfinite(v)) << "style " << style << " " << c.w << " x " << c.h;
                EXPECT_GE(v, 1.0f) << "style " << style << " " << c.w << " x " << c.h;
                EXPECT_LE(v, 1048576.0f) << "style " << style << " " << c.w << " x " << c.h;
            }
        }
    }
    // Nothing is written without rows or columns.
    std::vector<float> out(4, -7.0f);
    styled(Surface::TypeTexture, 1).fill(out.data(), 0, 2, 128, 0, 0, nullptr);
    styled(Surface::TypeTexture, 1).fill(out.data(), 2, 0, 128, 0, 0, nullptr);
    // The sentinels survive in all four cells, which shows that an empty region returns without
    // touching the buffer.
    EXPECT_EQ(out, std::vector<float>(4, -7.0f));
}

TEST(Surface, MaterialFillSamplesAtMost128PerInch)
{
    // Without a material the fill is flat, and its log line gives the size
    // it would have sampled.
    Surface s(Surface::TypeMaterial);
    // The capture has to be in place before the first fill, since the sampled size is read from
    // the log and appears nowhere in the result.
    LogCapture log;
    std::vector<float> mask(1000 * 500, 1.0f);
    mask[0] = 0;
    const std::vector<float> cells = fillOf(s, 1000, 500, 256, 0, 0, mask.data());
    // 256 cells per inch is twice the cap, so both sides are halved: 1000 x 128 / 256 = 500 and
    // 500 x 128 / 256 = 250. At 64 per inch, further down, the region is sampled at its own 300 x
    // 200.
    EXPECT_TRUE(log.contains("Surface::fill: no material for 500 x 250 -- leaving the region flat"));
    // The masked cell stays empty even though the missing material sends the rest down the flat
    // path.
    EXPECT_EQ(cells[0], 0.0f);
    EXPECT_EQ(cells[1], 1.0f);
    EXPECT_EQ(cells.back(), 1.0f);
    fillOf(s, 300, 200, 64);
    EXPECT_TRUE(log.contains("Surface::fill: no material for 300 x 200 -- leaving the region flat"));
}

TEST(Surface, MaterialFillSpansTheFullScale)
{
    Surface s(Surface::TypeMaterial);
    s.setMaterial(new Material(0.05, 0.05, 3, true, 0.5, 0, 1, 0, false));
    // A scale of 100 is below the cap of 128, so the material is sampled at exactly 60 x 40. The
    // cell-for-cell comparison further down depends on that.
    const std::vector<float> cells = fillOf(s, 60, 40, 100);
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    EXPECT_FLOAT_EQ(*lo, 1.0f);
    EXPECT_FLOAT_EQ(*hi, 1048576.0f);

    // The grid it samples comes from the material, cell for cell.
    std::unique_ptr<float, decltype(&std::free)> grid(s.material->getMaterial(60, 40), &std::free);
    // The buffer from getMaterial() is released with std::free by the pointer's deleter; plain
    // delete would not match.
    ASSERT_TRUE(grid);
    const float* g = grid.get();
    // 2400 is the whole 60 x 40 grid. Both extremes are needed to repeat the stretch that fill()
    // applies.
    const float gl = *std::min_element(g, g + 2400);
    const float gh = *std::max_element(g, g + 2400);
    // The grid's lowest value maps to 1 and its highest to 1048576. The samples are the first
    // cell, the second cell of the second row (60 + 1), one in the middle and the last.
    for (int k : {0, 61, 1234, 2399})
        EXPECT_NEAR(cells[size_t(k)], (g[k] - gl) * 1048575.0 / (gh - gl) + 1, 0.5);

    // A single cell and a single row still sample defined positions.
    for (float v : fillOf(s, 1, 1, 100))
        EXPECT_TRUE(std::isfinite(v));
    // Above the cap the single row would scale to 1 x 128 / 500 = 0.256 of a row, so the sample
    // size must not collapse to nothing.
    for (float v : fillOf(s, 30, 1, 500))
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Surface, FixNormalisesAndFillsHoles)
{
    {
        // A hole between two valid cells takes their mean; filled cells do
        // not move the range.
        std::vector<double> in = {2, -1, 4};
        std::vector<float> out(3);
        // Negative cells are holes. The last argument chooses whether holes are filled from their
        // neighbours, and the result goes to out.
        EXPECT_TRUE(Surface::fix(in.data(), 3, 1, 0, out.data(), true));
        // The hole takes (2 + 4) / 2 = 3, halfway through the range 2 to 4, which gives 0.5 x
        // 1048575 + 1 = 524288.5. Heights are not rounded here.
        EXPECT_EQ(out, (std::vector<float>{1, 524288.5f, 1048576}));
        EXPECT_TRUE(Surface::fix(in.data(), 3, 1, 0, out.data(), false));
        // Without filling, the hole becomes 0 while the valid cells keep the same heights.
        EXPECT_EQ(out, (std::vector<float>{1, 0, 1048576}));
        EXPECT_EQ(in, (std::vector<double>{2, -1, 4})) << "the input grid is left alone";
    }
    {
        // A hole surrounded by holes becomes 0, and so does a valid 0 or less.
        std::vector<double> in = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 5, 0, -3};
        std::vector<float> out(in.size());
        Surface::fix(in.data(), 3, 4, 0, out.data(), true);
        // The grid is 3 wide and 4 high, so index 4 is the middle of row 1. Rows 0 to 2 are all
        // holes, and it has no valid neighbour to take a value from.
        EXPECT_EQ(out[4], 0.0f);
        EXPECT_EQ(out[9], 1048576.0f);
        EXPECT_EQ(out[10], 0.0f);
        EXPECT_EQ(out[11], 0.0f);
        EXPECT_EQ(out[6], 1048576.0f) << "the hole above the 5 takes its value";
    }
    {
        // A flat grid has no range: its raised cells become 1.
        std::vector<double> in = {3, 3, -1, 3};
        std::vector<float> out(4);
        Surface::fix(in.data(), 2, 2, 0, out.data(), true);
        // The hole takes the mean 3 of its neighbours and so joins the flat cells at 1. With equal
        // extremes the usual stretch would divide by zero.
        EXPECT_EQ(out, (std::vector<float>{1, 1, 1, 1}));
    }
}

TEST(Surface, ConstructionAndKinds)
{
    // A bare number means a texture of that style, not a surface type.
    const Surface byNumber(7);
    EXPECT_EQ(byNumber.type, Surface::TypeTexture);
    EXPECT_EQ(byNumber.style, 7);
    EXPECT_EQ(byNumber.itemName, "Unknown");
    EXPECT_FLOAT_EQ(byNumber.interval, 1.0f);
    ASSERT_NE(byNumber.pattern, nullptr);
    // The pattern object exists from construction but has no body yet, so a test for a relief has
    // to look at body and not at pattern.
    EXPECT_EQ(byNumber.pattern->body, nullptr);
    EXPECT_STREQ(byNumber.itemType(), "Texture");

    const Surface none;
    EXPECT_FALSE(none.isValid());
    // The kind's name is a null pointer here, hence a pointer comparison and not a string one.
    EXPECT_EQ(none.itemType(), nullptr);

    struct Case {
        Surface::Type type;
        const char* name;
        // The two flags are separate: every kind with profile data builds a relief, but Puff and
        // EdgeProfile build one without such data.
        bool profile, builds;
    };
    const Case cases[] = {
        {Surface::TypeContour, "Contour", false, false},
        {Surface::TypeTexture, "Texture", false, false},
        {Surface::TypeExtrude, "Extrude", true, true},
        {Surface::TypeRevolve, "Revolve", true, true},
        {Surface::TypeSweepCorner, "SweepCorner", true, true},
        {Surface::TypeSweepRound, "SweepRound", true, true},
        {Surface::TypePuff, "Puff", false, true},
        {Surface::TypeSweepRail, "SweepRail", true, true},
        {Surface::TypeMaterial, "Material", false, false},
        {Surface::TypeEdgeProfile, "EdgeProfile", false, true},
    };
    for (const Case& c : cases) {
        const Surface s(c.type);
        EXPECT_STREQ(s.itemType(), c.name);
        EXPECT_EQ(s.hasProfileData(), c.profile) << c.name;
        EXPECT_EQ(s.buildsPattern(), c.builds) << c.name;
        EXPECT_TRUE(s.isValid());
    }
    EXPECT_EQ(Surface::typeName(static_cast<Surface::Type>(11)), nullptr);
}

TEST(Surface, CopiesOwnTheirPatternAndMaterial)
{
    // Allocated on the heap so that it can be destroyed before the copy is read again.
    auto* source = new Surface(Surface::TypeMaterial);
    source->setMaterial(new Material(0.1, 0.1, 2, false, 0.5, 0, 3, 0, false));
    source->profileData = TykPtrToConst<QByteArray>(new QByteArray("abc"));
    *source->pattern = Pattern("relief", 2, 2, static_cast<const float*>(nullptr), 0, 0, 0, 0, 0);
    source->itemName = "Walnut";
    source->_patternDepth = 12;

    Surface copy(*source);
    // Material and pattern are new objects with equal content, so changing one surface's leaves
    // the other's alone. The relief body and the profile bytes are shared instead.
    EXPECT_NE(copy.material, source->material);
    EXPECT_TRUE(*copy.material == *source->material);
    EXPECT_NE(copy.pattern, source->pattern);
    EXPECT_EQ(copy.pattern->body, source->pattern->body) << "the relief body is shared";
    EXPECT_EQ(copy.profileData.get(), source->profileData.get()) << "profile bytes are shared";
    EXPECT_EQ(copy.itemName, "Walnut");
    EXPECT_EQ(copy._patternDepth, 12);
    EXPECT_TRUE(copy == *source);
    // With the source gone, the checks after this hold only if the copy keeps its own references
    // to the shared bytes and its own pattern.
    delete source;
    EXPECT_EQ(*copy.profileData, QByteArray("abc"));
    EXPECT_EQ(copy.pattern->width(), 2);
}

TEST(Surface, Comparison)
{
    Surface a(Surface::TypeTexture);
    Surface b(Surface::TypeTexture);
    a.itemName = "One";
    b.itemName = "Two";
    EXPECT_TRUE(a == b) << "textures differing only in name are equal";
    b.interval = 2;
    EXPECT_TRUE(a != b);

    Surface m1(Surface::TypeMaterial);
    Surface m2(Surface::TypeMaterial);
    m1.setMaterial(new Material(0.1, 0.1, 2, false, 0.5, 0, 3, 0, false));
    // A separate material with the same parameters, so equality has to come from comparing values
    // and not addresses.
    m2.setMaterial(new Material(*m1.material));
    m1.itemName = "Oak";
    m2.itemName = "Oak";
    EXPECT_TRUE(m1 == m2);
    m2.itemName = "Ash";
    EXPECT_FALSE(m1 == m2) << "materials of equal parameters but other names differ";
    m2.setMaterial(nullptr);
    EXPECT_FALSE(m1 == m2);

    Surface e1(Surface::TypeExtrude);
    Surface e2(Surface::TypeExtrude);
    e2.profileData = TykPtrToConst<QByteArray>(new QByteArray());
    EXPECT_FALSE(e1 == e2) << "no profile bytes and an empty buffer differ";
    e1.profileData = TykPtrToConst<QByteArray>(new QByteArray());
    // Two distinct empty buffers are equal, so profile bytes are compared by content once both
    // sides have some.
    EXPECT_TRUE(e1 == e2);
    e1.profileData = TykPtrToConst<QByteArray>(new QByteArray("x"));
    EXPECT_FALSE(e1 == e2);
}

TEST(Surface, CloneTiesTheCopyToItsCarving)
{
    FakeCarving carving;
    Surface s(Surface::TypeContour);
    s.style = 9;
    // The caller owns the clone. The carving is declared first and so is destroyed last, which
    // keeps the clone's pointer to it valid.
    std::unique_ptr<Surface> copy(s.clone(&carving));
    EXPECT_EQ(copy->_regionCarv, &carving);
    EXPECT_TRUE(copy->regionChanged);
    EXPECT_EQ(carving.dirtied, 1);
    // The carving link and the regionChanged flag differ between the two, so neither takes part in
    // equality.
    EXPECT_TRUE(*copy == s);
}

TEST(Surface, Thumbnails)
{
    Surface s(Surface::TypeTexture);
    s.style = 6;
    // No sample has been drawn yet, so thumb(false) has to make one when nothing is held.
    const QImage thumb = s.thumb(false);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(32, 32));
    EXPECT_EQ(s.itemThumb(), thumb);

    // thumb(false) answers whatever is held; thumb(true) rebuilds the sample.
    QImage marker(32, 32, QImage::Format_ARGB32);
    marker.fill(Qt::red);
    s.thumbnail = marker;
    EXPECT_EQ(s.thumb(false), marker);
    EXPECT_EQ(s.thumb(true), thumb);
}

TEST(Surface, LibraryItemsCloneAndCompareAsSurfaces)
{
    Surface material(Surface::TypeMaterial);
    material.setMaterial(new Material(0.1, 0.1, 2, false, 0.5, 0, 3, 0, false));
    material.itemName = "Maple";
    // Working through the base reference makes the clone and the comparisons take the library
    // item's interface and not Surface's own.
    const CollectionItem& item = material;
    std::unique_ptr<CollectionItem> clone(item.itemClone());
    ASSERT_TRUE(clone);
    // The kind is confirmed before the static_cast below, which checks nothing itself.
    ASSERT_TRUE(clone->itemIsA("Material"));
    auto* surface = static_cast<Surface*>(clone.get());
    EXPECT_NE(surface->material, material.material);
    EXPECT_TRUE(*clone == item);
    // Changing the clone's material breaks equality, which shows that the comparison reaches into
    // the material and that the original did not change along with it.
    surface->material->octaves = 3;
    EXPECT_FALSE(*clone == item);

    const Surface contour(Surface::TypeContour);
    std::unique_ptr<CollectionItem> contourClone(static_cast<const CollectionItem&>(contour).itemClone());
    ASSERT_TRUE(contourClone);
    EXPECT_TRUE(*contourClone == contour);
    EXPECT_FALSE(*contourClone == item);
    // An item of another class must compare unequal and not be read as a surface.
    EXPECT_FALSE(static_cast<const CollectionItem&>(contour) == Pattern("p"));

    // Profile kinds are not library items.
    const Surface extrude(Surface::TypeExtrude);
    EXPECT_EQ(static_cast<const CollectionItem&>(extrude).itemClone(), nullptr);
}

TEST(Surface, MirrorCopyBorrowsItsSourcesRelief)
{
    const float cells[] = {1, 2, 3, 4, 5, 6};
    // Declared before the mirror that points at it, so it is destroyed after it.
    FakeCarving sourceCarving;
    sourceCarving.own = TykPtr<Surface>(new Surface(Surface::TypePuff));
    *sourceCarving.own->pattern = Pattern("puff", 3, 2, cells, 0, 0, 0, 0, 0);
    // A marker depth, looked for in the copy at the end of the cases.
    sourceCarving.own->_patternDepth = 77;

    FakeCarving mirrorCarving;
    mirrorCarving.source = &sourceCarving;
    Surface copy(Surface::TypePuff);
    copy.setRegion(&mirrorCarving, true);
    int x = 5, y = 6;

    struct Case {
        int mirror;
        std::vector<float> expected;
    };
    // In the 3 x 2 grid, 1 reverses the columns of each row, 2 swaps the rows, 3 does both and 0
    // copies the cells as they are.
    const Case cases[] = {
        {1, {3, 2, 1, 6, 5, 4}}, {2, {4, 5, 6, 1, 2, 3}}, {3, {6, 5, 4, 3, 2, 1}}, {0, {1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        mirrorCarving.mirror = c.mirror;
        Pattern* p = copy.patternFill(128, 3, 2, &x, &y);
        // The result is the surface's own pattern, refilled on each call, so callers must not
        // delete it.
        ASSERT_EQ(p, copy.pattern);
        ASSERT_TRUE(p->body);
        EXPECT_EQ(std::vector<float>(p->body->grid, p->body->grid + 6), c.expected) << "mirror " << c.mirror;
        EXPECT_NE(p->body, sourceCarving.own->pattern->body) << "the source's heights are not touched";
    }
    EXPECT_EQ(copy._patternDepth, 77) << "a puff copy takes its source's depth";
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);

    // A source without a relief, which cannot build one, leaves an empty relief.
    *sourceCarving.own->pattern = Pattern();
    EXPECT_EQ(copy.patternFill(128, 3, 2, &x, &y)->body, nullptr);

    // A carving that is not a mirror (or is a rail of a pair) fills itself;
    // the base kinds build nothing there and keep their relief.
    *copy.pattern = Pattern("kept", 1, 1, cells, 0, 0, 0, 0, 0);
    FakeCarving other;
    // The mirror source is still set here, so the presence of a rail alone is enough to stop the
    // borrowing.
    mirrorCarving.rail = &other;
    EXPECT_EQ(copy.patternFill(128, 3, 2, &x, &y)->name, "kept");
    copy.setRegion(nullptr, false);
    EXPECT_EQ(copy.patternFill(128, 3, 2, &x, &y)->name, "kept");
}

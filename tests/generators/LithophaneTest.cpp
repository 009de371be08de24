// The lithophane toolkit: the resolution rule, the panel board and the
// picture preparation whose numbers the machine carves.
#include "generators/Lithophane.h"

#include "LithophanePanels.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "patterns/Pattern.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Wraps the values as a picture named "Photo", the name under which the board tests look up its
// carving. v must hold at least w x h values, row by row, because only its pointer is passed on.
Pattern grid(int w, int h, const std::vector<float>& v, int full = 0)
{
    return Pattern(QStringLiteral("Photo"), w, h, v.data(), full, 0, 0, 0, 0);
}

// Every cell is 500 out of 1000, so the picture has no tonal spread. The default 8 x 10 cells have
// the same proportions as the 8 x 10 in panel and fill it without a gap.
Pattern plainPicture(int w = 8, int h = 10)
{
    return grid(w, h, std::vector<float>(static_cast<size_t>(w) * h, 500.0f), 1000);
}

// The names come in root list order, so a comparison with a list checks the stacking as well as
// the presence of the carvings.
QStringList rootNames(Board* board)
{
    QStringList names;
    for (CarvingNode* n : board->rootList(Board::Face0))
        names << n->name;
    return names;
}

// Gives null both when no node has the name and when the first one that has it is not a Carving,
// so callers assert on the result before using it.
Carving* carvingNamed(Board* board, const QString& name)
{
    for (CarvingNode* n : board->rootList(Board::Face0))
        if (n->name == name)
            return dynamic_cast<Carving*>(n);
    return nullptr;
}

} // namespace

TEST(LithophaneResolution, FollowsMachineAndSize)
{
    // Each group of rows pins one limit: "Tarvish" has 1024 units per inch at 10 x 10 in but 512
    // once a side passes 10 in, as 10.01 does. The name is matched with its case, so "tarvish"
    // gets the same 128 as an empty or different machine.
    struct Row {
        const char* machine;
        bool rotary;
        double w, h;
        int upm;
    } rows[] = {
        {"Tarvish", false, 10, 10, 1024}, {"Tarvish", false, 10.01, 8, 512}, {"Tarvish2", true, 4, 6, 128},
        {"", false, 4, 6, 128},           {"Tarvish2", false, 8, 14, 512},   {"K/L/M", false, 4, 6, 128},
        {"tarvish", false, 4, 6, 128},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Lithophane::upmFor(QString::fromLatin1(r.machine), r.rotary, r.w, r.h), r.upm)
            << r.machine << " " << r.w << " x " << r.h;
}

TEST(LithophaneResolution, SpecCanOnlyAskForLess)
{
    // At 4 x 6 in this machine allows 1024. A request for 256 is below that and is kept, 2048 is
    // cut to 1024, and zero or a negative number counts as no request.
    for (auto [asked, built] : {std::pair{256, 256}, {2048, 1024}, {0, 1024}, {-5, 1024}}) {
        Lithophane::Spec spec = lithophanepanels::flat(4, 6, QStringLiteral("Tarvish"));
        spec.upm = asked;
        std::unique_ptr<Board> b(Lithophane::buildBoard(plainPicture(), spec));
        ASSERT_TRUE(b) << asked;
        EXPECT_EQ(b->unitsPerInch(), built) << asked;
    }
}

TEST(LithophaneBoard, FlatPanelSizeAndFlag)
{
    const Lithophane::Spec spec = lithophanepanels::flat(8, 10, QStringLiteral("Tarvish"));
    std::unique_ptr<Board> b(Lithophane::buildBoard(plainPicture(), spec));
    ASSERT_TRUE(b);
    // At 1024 units per inch, 8 in is 8192 units and 10 in is 10240, while the depth of 256 units
    // is 1/4 in.
    EXPECT_EQ(b->faceWidthUnits(0), 8192);
    EXPECT_EQ(b->faceHeightUnits(0), 10240);
    EXPECT_EQ(b->faceDepthUnits(0), 256);
    EXPECT_TRUE(b->lithophane);
    EXPECT_FALSE(b->rotary);
    EXPECT_EQ(b->machineTarget, QStringLiteral("Tarvish"));
    // Fitted: 8 x 10 cells fill the 8 x 10 in panel; feather 1/4 in, cut 1/8 in.
    Carving* pic = carvingNamed(b.get(), QStringLiteral("Photo"));
    ASSERT_TRUE(pic);
    double x, y, w, h;
    pic->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(w, 8192, 1);
    EXPECT_NEAR(h, 10240, 1);
    EXPECT_EQ(pic->feather, 256);
    EXPECT_EQ(pic->optLevel, 100);
    EXPECT_DOUBLE_EQ(double(pic->currentCut->depth), 128);
}

TEST(LithophaneBoard, CylinderPanel)
{
    const Lithophane::Spec spec = lithophanepanels::cylinder();
    std::unique_ptr<Board> b(Lithophane::buildBoard(plainPicture(), spec));
    ASSERT_TRUE(b);
    // The numbers hang together at 128 units per inch: 3.5 in x pi x 128 is 1407.4, kept as 1407
    // across, 6 in is 768 along, and half of 3.5 in is 224, which is both the depth and the core
    // radius.
    EXPECT_EQ(b->unitsPerInch(), 128);
    EXPECT_EQ(b->faceWidthUnits(0), 1407);
    EXPECT_EQ(b->faceHeightUnits(0), 768);
    EXPECT_EQ(b->faceDepthUnits(0), 224);
    EXPECT_TRUE(b->rotary);
    EXPECT_TRUE(b->lithophane);
    EXPECT_EQ(b->coreRadius, 224);
    EXPECT_DOUBLE_EQ(b->lithophaneReal, 3.5);
}

TEST(LithophaneBoard, BorderStripsInOrder)
{
    Lithophane::Spec spec = lithophanepanels::flat(8, 10, QStringLiteral("Tarvish"));
    spec.borderIn = 0.25;
    std::unique_ptr<Board> b(Lithophane::buildBoard(plainPicture(), spec));
    ASSERT_TRUE(b);
    const QStringList names = rootNames(b.get());
    // New carvings go to the top of the root list.
    EXPECT_EQ(names, (QStringList{"Border Top", "Border Bottom", "Border Right", "Border Left", "Photo"}));
    // The strips are wider than the border asked for: 0.25 in is 256 units, and each strip has 72
    // more, 328 in all. Left and right run the full height and top and bottom the full width, so
    // they overlap in the corners. Y grows upward, with Border Bottom at 0.
    struct Want {
        const char* name;
        double x, y, w, h;
    } want[] = {{"Border Left", 0, 0, 328, 10240},
                {"Border Right", 8192 - 328, 0, 328, 10240},
                {"Border Bottom", 0, 0, 8192, 328},
                {"Border Top", 0, 10240 - 328, 8192, 328}};
    for (const Want& s : want) {
        Carving* c = carvingNamed(b.get(), QString::fromLatin1(s.name));
        ASSERT_TRUE(c) << s.name;
        double x, y, w, h;
        c->dimensions(&x, &y, &w, &h);
        EXPECT_NEAR(x, s.x, 0.5) << s.name;
        EXPECT_NEAR(y, s.y, 0.5) << s.name;
        EXPECT_NEAR(w, s.w, 0.5) << s.name;
        EXPECT_NEAR(h, s.h, 0.5) << s.name;
        EXPECT_TRUE(c->region) << s.name;
        EXPECT_TRUE(c->autoClose) << s.name;
        EXPECT_EQ(c->draft, 2) << s.name;
    }

    // Without a border no strips of zero width may be left behind; the picture is the only root
    // carving.
    spec.borderIn = 0;
    std::unique_ptr<Board> plain(Lithophane::buildBoard(plainPicture(), spec));
    ASSERT_TRUE(plain);
    EXPECT_EQ(rootNames(plain.get()), QStringList{"Photo"});
}

TEST(LithophaneBoard, RefusalsLogTheirReason)
{
    // The valid base from which each refused spec is copied with one thing spoiled. With no
    // machine named it builds at 128 units per inch.
    Lithophane::Spec good;
    good.widthIn = 4;
    good.heightIn = 6;
    struct Row {
        const char* label;
        Pattern picture;
        Lithophane::Spec spec;
        const char* line;
    };
    Lithophane::Spec empty = good;
    empty.heightIn = 0;
    // 2 in from both sides of a 4 in width leaves 4 - 2 x 2 = 0 in for the picture.
    Lithophane::Spec halfBorder = good;
    halfBorder.borderIn = 2;
    // Under half a unit wide at 128 units per inch: no relief to carve.
    Lithophane::Spec sliver = good;
    sliver.pictureRectIn = QRectF(1, 1, 0.003, 2);
    const Row rows[] = {
        {"no picture", Pattern(), good, "Lithophane: no usable picture"},
        {"empty size", plainPicture(), empty, "Lithophane: board size is empty"},
        {"half border", plainPicture(), halfBorder, "Lithophane: the border leaves no room for the picture"},
        {"sliver", plainPicture(), sliver, "Lithophane: the border leaves no room for the picture"},
    };
    for (const Row& r : rows) {
        // A new capture for each row keeps a line logged by an earlier row from passing this one,
        // which matters since the last two rows expect the same text.
        LogCapture log;
        EXPECT_EQ(Lithophane::buildBoard(r.picture, r.spec), nullptr) << r.label;
        EXPECT_TRUE(log.contains(QString::fromLatin1(r.line)))
            << r.label << " " << log.lines().join(", ").toStdString();
    }
}

TEST(LithophanePicture, DespeckleChangesOnlyInnerCells)
{
    const std::vector<float> v = {1, 2, 3, 4, 900, 6, 7, 8, 9};
    const Pattern p = grid(3, 3, v, 1000);
    const Pattern d = Lithophane::despeckle(p);
    // Copies of a Pattern can share one body, so a filter that changes cells has to return a new
    // body or it would alter the source too.
    ASSERT_NE(d.body, p.body);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(d.body->grid[i], i == 4 ? 6.0f : v[i]) << i; // 1 2 3 4 6 7 8 9 900
    EXPECT_FLOAT_EQ(p.body->grid[4], 900.0f);                        // the source is untouched
    EXPECT_EQ(d.name, p.name);

    // A picture two cells wide has no cell with neighbours on all sides, so nothing can change and
    // the source's body comes back shared.
    const Pattern narrow = plainPicture(2, 50);
    EXPECT_EQ(Lithophane::despeckle(narrow).body, narrow.body);
}

TEST(LithophanePicture, DespeckleTruncatesBeforeComparing)
{
    std::vector<float> v(25, 10.7f);
    // Cell 12 is the centre of the 5 x 5 picture. Its neighbours of 10.7 are compared as whole
    // numbers, so the median is 10, while the corner is never filtered and keeps its fraction.
    v[12] = 300.2f;
    const Pattern d = Lithophane::despeckle(grid(5, 5, v, 1000));
    EXPECT_FLOAT_EQ(d.body->grid[12], 10.0f);
    EXPECT_FLOAT_EQ(d.body->grid[0], 10.7f);
}

TEST(LithophanePicture, ContrastSpansOneToFullScale)
{
    const Pattern p = grid(3, 1, {100, 150, 200}, 1000);
    // Values set apart from the cells, to show that the new body takes over the rise and
    // resolution as well as the picture.
    p.body->rise = 0.4f;
    p.body->resolution = 300;
    const Pattern c = Lithophane::contrast(p, 1.0);
    ASSERT_NE(c.body, p.body);
    EXPECT_FLOAT_EQ(c.body->grid[0], 1.0f);
    EXPECT_FLOAT_EQ(c.body->grid[2], 1000.0f);
    // 150 lies halfway between 100 and 200, so it lands halfway up the range from 1 to 1000, at
    // 500.5.
    EXPECT_NEAR(c.body->grid[1], 1 + 0.5 * 999, 1.0);
    EXPECT_FLOAT_EQ(c.body->rise, 0.4f);
    EXPECT_EQ(c.body->resolution, 300);
    EXPECT_FLOAT_EQ(p.body->grid[0], 100.0f);
}

TEST(LithophanePicture, ContrastKeepsUncarvedCellsAndFlatPictures)
{
    // Zero marks a cell that is not carved and must stay zero. Carved cells must end at 1 or more,
    // or the darkest of them would turn into uncarved ones.
    const Pattern p = grid(3, 1, {0, 100, 200}, 1000);
    const Pattern c = Lithophane::contrast(p, 1.0);
    EXPECT_FLOAT_EQ(c.body->grid[0], 0.0f);
    EXPECT_GE(c.body->grid[1], 1.0f);
    EXPECT_FLOAT_EQ(c.body->grid[2], 1000.0f);

    // With a single tone there is no range to stretch, and a strength of 0 asks for no change;
    // both return the body they were given.
    const Pattern flat = plainPicture();
    EXPECT_EQ(Lithophane::contrast(flat, 1.0).body, flat.body);
    EXPECT_EQ(Lithophane::contrast(p, 0).body, p.body);
}

TEST(LithophanePicture, ToneRange)
{
    // The start values lie outside the possible results, so an output that is not written shows
    // up. A picture of one tone reports the full range, 0 to 1.
    double low = -1, high = -1;
    Lithophane::toneRange(plainPicture(), &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);

    // An even ramp from 0 to 1023, where v[2] is 10.28 and rounds to 10, giving a low of 10 /
    // 1023, and v[197] is 1012.7 and rounds to 1013.
    std::vector<float> v(200);
    for (int i = 0; i < 200; ++i)
        v[i] = 1023.0f * i / 199;
    Lithophane::toneRange(grid(200, 1, v, 1023), &low, &high);
    // 200 cells: t = 2, so the third cell from each end.
    EXPECT_NEAR(low, std::floor(v[2] + 0.5) / 1023, 1e-9);
    EXPECT_NEAR(high, std::floor(v[197] + 0.5) / 1023, 1e-9);
    // Either output may be null. The last call left high near 0.99, so reading 1 here proves that
    // the empty picture wrote it again.
    Lithophane::toneRange(Pattern(), nullptr, &high);
    EXPECT_EQ(high, 1);
}

TEST(LithophaneSizes, FourStandardPanels)
{
    const auto& s = Lithophane::standardSizes();
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].label, QStringLiteral("4 x 6"));
    EXPECT_EQ(s[3].label, QStringLiteral("11 x 14"));
    EXPECT_EQ(s[2].width, 8);
    EXPECT_EQ(s[2].height, 10);
    // The same list is handed out by reference on each call, so references to its entries stay
    // usable between calls.
    EXPECT_EQ(&s, &Lithophane::standardSizes());
}

// Two passes of the plain nine-value median, for comparison.
TEST(LithophanePicture, DespeckleMatchesTwoPlainMedianPasses)
{
    const int w = 9, h = 7;
    std::vector<float> v(static_cast<size_t>(w) * h);
    // A fixed seed gives the same picture on every run, and the unsigned arithmetic wraps without
    // undefined behaviour. The 0.75 added to each value makes a missing truncation visible.
    unsigned seed = 12345;
    for (float& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = float((seed >> 8) % 1000) + 0.75f;
    }
    // Reads from in and writes to out, so no cell sees a neighbour already filtered in the same
    // pass. The outermost rows and columns are copied as they are.
    const auto pass = [&](const std::vector<float>& in) {
        std::vector<float> out = in;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                std::vector<int> n;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        n.push_back(int(in[static_cast<size_t>(y + dy) * w + x + dx]));
                std::sort(n.begin(), n.end());
                out[static_cast<size_t>(y) * w + x] = float(n[4]);
            }
        return out;
    };
    const std::vector<float> want = pass(pass(v));
    const Pattern d = Lithophane::despeckle(grid(w, h, v, 1000));
    // Exact comparison is right here: inner cells are whole numbers and edge cells are unchanged
    // copies, so no rounding can creep in.
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(d.body->grid[i], want[i]) << i;
}

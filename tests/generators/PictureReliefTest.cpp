// The plaque's relief sources: height images and relief meshes read from
// outside files, the background tidy-up, and the placing into the plaque.
#include "generators/PictureCarving.h"
#include "generators/PictureDecode.h"

#include "TestZip.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "patterns/Pattern.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using P = PictureCarving;

struct Tri {
    float v[9];
};

QByteArray stlBytes(const std::vector<Tri>& tris, qint64 countOverride = -1)
{
    QByteArray b(80, ' ');
    const quint32 n = countOverride >= 0 ? quint32(countOverride) : quint32(tris.size());
    uchar c[4];
    qToLittleEndian(n, c);
    b.append(reinterpret_cast<const char*>(c), 4);
    for (const Tri& t : tris) {
        b.append(QByteArray(12, '\0'));
        for (float f : t.v) {
            qToLittleEndian(f, c);
            b.append(reinterpret_cast<const char*>(c), 4);
        }
        b.append(QByteArray(2, '\0'));
    }
    return b;
}

QString writeFile(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A square in the x-z plane (the depth along y), with a ridge standing up
// along +y at its top edge (z = 10) so the two sides differ.
std::vector<Tri> standingSquare()
{
    return {{{0, 0, 0, 10, 0, 0, 10, 5, 10}}, {{0, 0, 0, 10, 5, 10, 0, 5, 10}}};
}

int row(const Pattern& p, int r, int c)
{
    return static_cast<int>(p.body->grid[static_cast<size_t>(r) * p.body->width() + c]);
}

Carving* reliefCarving(Board* b, const QString& name)
{
    for (CarvingNode* n : b->rootList(Board::Face0))
        if (n->name == name)
            return dynamic_cast<Carving*>(n);
    return nullptr;
}

} // namespace

TEST(ReliefHeightmap, RedAndGreenAreTheHeightAlphaTheInside)
{
    QTemporaryDir dir;
    QImage img(6, 1, QImage::Format_ARGB32);
    img.fill(qRgba(0x80, 0x40, 0x77, 255));
    img.setPixel(5, 0, qRgba(0xff, 0xff, 0, 127));
    const QString path = dir.filePath(QStringLiteral("h.png"));
    ASSERT_TRUE(img.save(path));
    const Pattern p = P::loadHeightmap(path, QStringLiteral("Relief"));
    ASSERT_TRUE(p.body && p.body->grid);
    EXPECT_EQ(p.name, QStringLiteral("Relief"));
    const float want = float((0x80 * 256 + 0x40) / 65535.0 * 16384);
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(p.body->grid[c], want, 0.01) << c;
    EXPECT_EQ(p.body->grid[5], 0);
    EXPECT_EQ(p.body->depth, 16384);
    EXPECT_FLOAT_EQ(p.body->rise, 0.4f);
    EXPECT_EQ(p.body->resolution, 48);
}

TEST(ReliefHeightmap, ResolutionAndSmoothingFollowTheLargestSide)
{
    QTemporaryDir dir;
    for (auto [side, res, radius] : {std::tuple{1800, 225, 2}, {4000, 400, 4}}) {
        // One raised pixel in the middle of a flat line: the smoothing window
        // (2r + 1 wide, twice) spreads it over 4r + 1 pixels.
        QImage img(side, 1, QImage::Format_ARGB32);
        img.fill(qRgba(0, 0, 0, 255));
        img.setPixel(side / 2, 0, qRgba(0x40, 0, 0, 255));
        const QString path = dir.filePath(QStringLiteral("h%1.png").arg(side));
        ASSERT_TRUE(img.save(path));
        const Pattern p = P::loadHeightmap(path, QString());
        ASSERT_TRUE(p.body && p.body->grid) << side;
        EXPECT_EQ(p.body->resolution, res) << side;
        int raised = 0;
        for (int c = 0; c < side; ++c)
            raised += p.body->grid[c] > 1;
        EXPECT_EQ(raised, 4 * radius + 1) << side;
    }
}

TEST(ReliefHeightmap, UnreadableAndOversizeImagesGiveNoPattern)
{
    QTemporaryDir dir;
    const QString svg = writeFile(dir, QStringLiteral("a.png"),
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    const QString junk = writeFile(dir, QStringLiteral("b.png"), "\x89PNG not really");
    // 9000 x 8000 pixels are 288 MB at 32 bits: past the allocation limit.
    QImage big(9000, 8000, QImage::Format_Mono);
    big.fill(0);
    const QString bigPath = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(big.save(bigPath));
    for (const QString& path : {svg, junk, bigPath, dir.filePath(QStringLiteral("missing.png"))}) {
        const Pattern p = P::loadHeightmap(path, QStringLiteral("X"));
        EXPECT_FALSE(p.body && p.body->grid) << path.toStdString();
        EXPECT_TRUE(p.name.isEmpty());
    }
    EXPECT_TRUE(PictureDecode::read(svg).isNull());
}

TEST(ReliefMesh, BrokenFilesGiveEmptyPatterns)
{
    QTemporaryDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Tri> poisoned = standingSquare();
    poisoned.push_back({{nan, 0, 0, 1, 1, 1, 2, 2, 2}});
    poisoned.push_back({{0, inf, 0, 1, 1, 1, 2, 2, 2}});
    // The good two are enough on their own; poisoned with only one good left not.
    std::vector<Tri> mostlyBad = {standingSquare()[0], {{nan, nan, nan, 1, 1, 1, 2, 2, 2}}};
    QByteArray longer = stlBytes(standingSquare());
    longer.append('\0');
    struct Row {
        const char* label;
        QByteArray bytes;
        bool readable;
    } rows[] = {
        {"one byte", QByteArray(1, 'x'), false},
        // 84 + 50 x 85899346 is 88 in 32 bits.
        {"count wraps", stlBytes({}, 85899346) + QByteArray(4, '\0'), false},
        {"one byte more", longer, false},
        {"one good triangle", stlBytes(mostlyBad), false},
        {"non-finite skipped", stlBytes(poisoned), true},
        {"plain", stlBytes(standingSquare()), true},
    };
    for (const Row& r : rows) {
        const Pattern p =
            P::loadReliefMesh(writeFile(dir, QStringLiteral("m.stl"), r.bytes), QStringLiteral("M"));
        EXPECT_EQ(p.body && p.body->grid, r.readable) << r.label;
    }
}

TEST(ReliefMesh, StandingMeshProjectsAlongYRowsUpward)
{
    QTemporaryDir dir;
    const Pattern p = P::loadReliefMesh(writeFile(dir, QStringLiteral("s.stl"), stlBytes(standingSquare())),
                                        QStringLiteral("Stand"));
    ASSERT_TRUE(p.body && p.body->grid);
    const int W = p.body->width(), H = p.body->height();
    EXPECT_EQ(W, H);
    EXPECT_EQ(p.body->depth, 16384);
    // Seen from +y, rows run upward in z: row 0 is z = 0 (low), the last
    // row z = 10 (the ridge, full scale).
    EXPECT_EQ(row(p, 0, W / 2), 1);
    EXPECT_EQ(row(p, H - 1, W / 2), 16384);
}

// A 200 x 200 floor at z = 0 with raised needles and wedges at z = 1 in
// every direction, from level through steep to upright: each sliver's first
// edge is 1.5 long, so the grid has a cell per unit and a sliver reaches
// across a hundred rows or more while covering few cells in each.
std::vector<Tri> floorWithSlivers()
{
    const float L = 200;
    std::vector<Tri> tris = {{{0, 0, 0, L, 0, 0, L, L, 0}}, {{0, 0, 0, L, L, 0, 0, L, 0}}};
    const double degrees[] = {0, 0.4, 3, 10, 27, 45, 60, 83, 89.6, 90, 90.3, 100, 135, 160, 177, 179.7};
    for (double a : degrees) {
        const double c = std::cos(a * M_PI / 180), s = std::sin(a * M_PI / 180);
        for (int kind = 0; kind < 2; ++kind) {
            // Through the middle, a little aside per kind so the two differ.
            const double px = 100 - 60 * c + 7 * kind * s, py = 100 - 60 * s - 7 * kind * c;
            auto at = [&](double along, double across) {
                return std::pair<float, float>{float(px + along * c - across * s),
                                               float(py + along * s + across * c)};
            };
            // A wedge tapers from its 1.5 wide end to a point; a needle is
            // never wider than 0.3.
            const auto a0 = at(0, 0);
            const auto a1 = kind == 0 ? at(0, 1.5) : at(1.5, 0);
            const auto a2 = kind == 0 ? at(120, 0.75) : at(120, 0.3);
            tris.push_back({{a0.first, a0.second, 1, a1.first, a1.second, 1, a2.first, a2.second, 1}});
        }
    }
    return tris;
}

TEST(ReliefMesh, LongThinTrianglesRaiseTheCellsTheyCover)
{
    QTemporaryDir dir;
    const std::vector<Tri> tris = floorWithSlivers();
    const Pattern p =
        P::loadReliefMesh(writeFile(dir, QStringLiteral("s.stl"), stlBytes(tris)), QStringLiteral("Slivers"));
    ASSERT_TRUE(p.body && p.body->grid);
    const int W = p.body->width(), H = p.body->height();
    ASSERT_EQ(W, H);
    ASSERT_NEAR(W, 200, 1);
    // Grid points in mesh units: seen from +z, row 0 is y = 200.
    const double step = 200.0 / (W - 1);
    int inside = 0, outside = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const double x = c * step, y = 200 - r * step;
            // The smallest weight of the point in the sliver it is most inside.
            double best = -1e9;
            for (size_t t = 2; t < tris.size(); ++t) {
                const float* v = tris[t].v;
                const double d = (v[3] - v[0]) * (v[7] - v[1]) - (v[6] - v[0]) * (v[4] - v[1]);
                const double w1 = ((x - v[0]) * (v[7] - v[1]) - (v[6] - v[0]) * (y - v[1])) / d;
                const double w2 = ((v[3] - v[0]) * (y - v[1]) - (x - v[0]) * (v[4] - v[1])) / d;
                best = std::max(best, std::min({w1, w2, 1 - w1 - w2}));
            }
            // Points within rounding of an edge may go either way.
            if (best > 1e-3) {
                ++inside;
                ASSERT_EQ(row(p, r, c), 16384) << "row " << r << " column " << c;
            } else if (best < -1e-3) {
                ++outside;
                ASSERT_EQ(row(p, r, c), 1) << "row " << r << " column " << c;
            }
        }
    EXPECT_GT(inside, 400);
    EXPECT_GT(outside, W * H / 2);
}

// Tall enough to be split into bands of rows when its triangles are many:
// 40 x 400 quads, every second triangle a sliver 30 quads long, every
// triangle's first edge one diagonal long.
std::vector<Tri> slantedField()
{
    std::vector<Tri> tris;
    const auto z = [](double x, double y) { return float(2 + std::sin(x * 0.3) * std::cos(y * 0.05)); };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 400; ++j) {
            const float x = float(i), y = float(j);
            tris.push_back({{x, y, z(x, y), x + 1, y + 1, z(x + 1, y + 1), x + 1, y, z(x + 1, y)}});
            const float fx = float(std::min(40, i + 30)), fy = float(std::min(400, j + 31));
            if (j % 2)
                tris.push_back({{x, y, z(x, y), x + 1, y + 1, z(x + 1, y + 1), fx, fy, z(fx, fy)}});
            else
                tris.push_back({{x, y, z(x, y), x + 1, y + 1, z(x + 1, y + 1), x, y + 1, z(x, y + 1)}});
        }
    return tris;
}

TEST(ReliefMesh, BandsAndDroppedTrianglesLeaveTheReliefAsItIs)
{
    QTemporaryDir dir;
    const std::vector<Tri> field = slantedField();
    const Pattern plain =
        P::loadReliefMesh(writeFile(dir, QStringLiteral("f.stl"), stlBytes(field)), QStringLiteral("F"));
    ASSERT_TRUE(plain.body && plain.body->grid);
    ASSERT_GE(plain.body->height(), 400);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Triangles that add no cells: points inside the box (many of them, so
    // that the work is shared out in bands of rows), or with a corner at NaN
    // (dropped before anything is measured).
    std::vector<Tri> points, poisoned;
    for (size_t t = 0; t < field.size(); ++t) {
        points.push_back(field[t]);
        poisoned.push_back(field[t]);
        for (int k = 0; k < 2; ++k)
            points.push_back({{20, 200, 2, 20, 200, 2, 20, 200, 2}});
        if (t % 997 == 0)
            poisoned.push_back({{1, 2, 2, 3, 4, nan, 5, 6, 2}});
    }
    const struct {
        const char* label;
        const std::vector<Tri>& tris;
    } rows[] = {{"in bands", points}, {"dropped", poisoned}};
    for (const auto& r : rows) {
        const Pattern p =
            P::loadReliefMesh(writeFile(dir, QStringLiteral("m.stl"), stlBytes(r.tris)), QStringLiteral("F"));
        ASSERT_TRUE(p.body && p.body->grid) << r.label;
        ASSERT_EQ(p.body->width(), plain.body->width()) << r.label;
        ASSERT_EQ(p.body->height(), plain.body->height()) << r.label;
        const size_t cells = static_cast<size_t>(p.body->width()) * p.body->height();
        EXPECT_EQ(std::memcmp(p.body->grid, plain.body->grid, cells * sizeof(float)), 0) << r.label;
    }
}

TEST(ReliefBackground, SmallIslandsAreHalvedAndSharedBodiesKept)
{
    const int w = 40, h = 20;
    std::vector<float> g(static_cast<size_t>(w) * h, 1.0f);
    // A main region of 100 cells at full height and an island of 39.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            g[static_cast<size_t>(r) * w + c] = 1001;
    for (int c = 0; c < 39; ++c)
        g[static_cast<size_t>(15) * w + c] = 801;
    Pattern relief(QStringLiteral("R"), w, h, g.data(), 16384, 0, 0, 0, 0);
    Pattern shared(relief);
    P::lowerReliefBackground(relief);
    ASSERT_NE(relief.body, shared.body);
    EXPECT_FLOAT_EQ(shared.body->grid[15 * w], 801); // the other holder is untouched
    EXPECT_FLOAT_EQ(relief.body->grid[0], 1001);
    EXPECT_FLOAT_EQ(relief.body->grid[15 * w], 0.4f * 1000 + 1);  // t 0.8 halved
    EXPECT_FLOAT_EQ(relief.body->grid[19 * w], 0.15f * 1000 + 1); // background floor
}

TEST(ReliefPlacement, FillsTheOpeningWithItsMargin)
{
    P::Spec spec;
    spec.widthIn = 8;
    spec.heightIn = 10;
    spec.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> board(P::buildBoard(spec));
    std::vector<float> g(900 * 1200, 500.0f);
    g[0] = 900;
    const Pattern relief(QString(), 900, 1200, g.data(), 16384, 0, 0, 0, 0);
    ASSERT_TRUE(P::placeRelief(board.get(), spec, relief));
    Carving* pic = reliefCarving(board.get(), QStringLiteral("Picture"));
    Carving* back = reliefCarving(board.get(), QStringLiteral("Background"));
    ASSERT_TRUE(pic && back);
    const Pattern& placed = pic->pattern;
    ASSERT_TRUE(placed.body);
    EXPECT_EQ(placed.body->width(), 985);
    EXPECT_EQ(placed.body->height(), 1285);
    EXPECT_EQ(placed.body->resolution, 150);
    double x, y, w, h;
    pic->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, (1 - 0.28125) * 128, 0.5);
    EXPECT_NEAR(w, 6.5625 * 128, 0.5);
    back->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, (1 - 0.28125) * 128, 0.5);
    EXPECT_NEAR(h, 8.5625 * 128, 0.5);
    EXPECT_TRUE(back->region);
}

TEST(ReliefPlacement, EqualHeightsGiveOneAndRefusalsTouchNothing)
{
    P::Spec spec;
    spec.machine = QStringLiteral("K/L/M");
    std::unique_ptr<Board> board(P::buildBoard(spec));
    const int before = board->rootList(Board::Face0).size();
    std::vector<float> zeros(16, 0.0f);
    EXPECT_FALSE(P::placeRelief(board.get(), spec, Pattern()));
    EXPECT_FALSE(
        P::placeRelief(board.get(), spec, Pattern(QString(), 4, 4, zeros.data(), 16384, 0, 0, 0, 0)));
    P::Spec closed = spec;
    closed.borderIn = 5;
    std::vector<float> flat(16, 7.0f);
    const Pattern level(QString(), 4, 4, flat.data(), 16384, 0, 0, 0, 0);
    EXPECT_FALSE(P::placeRelief(board.get(), closed, level));
    EXPECT_FALSE(P::placeRelief(nullptr, spec, level));
    EXPECT_EQ(board->rootList(Board::Face0).size(), before);

    ASSERT_TRUE(P::placeRelief(board.get(), spec, level));
    const Pattern& placed = reliefCarving(board.get(), QStringLiteral("Picture"))->pattern;
    const long long cells = static_cast<long long>(placed.body->width()) * placed.body->height();
    for (long long i = 0; i < cells; ++i)
        ASSERT_EQ(placed.body->grid[i], 1.0f) << i;
}

TEST(ReliefMesh, ThreeMfFlatMeshProjectsAlongZ)
{
    QTemporaryDir dir;
    // A square lying in the x-y plane with one corner raised: seen along z.
    const QByteArray model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        " <resources><object id=\"1\" type=\"model\"><mesh>\n"
        "  <vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"10\" y=\"0\" z=\"0\"/>"
        "<vertex x=\"0\" y=\"10\" z=\"0\"/><vertex x=\"10\" y=\"10\" z=\"3\"/></vertices>\n"
        "  <triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/><triangle v1=\"1\" v2=\"3\" "
        "v3=\"2\"/></triangles>\n"
        " </mesh></object></resources>\n"
        " <build><item objectid=\"1\"/></build>\n"
        "</model>\n";
    const QString path = dir.filePath(QStringLiteral("r.3mf"));
    ASSERT_TRUE(TestZip::write(path, {TestZipEntry("3D/3dmodel.model", model)}));
    const Pattern p = P::loadReliefMesh(path, QStringLiteral("Flat"));
    ASSERT_TRUE(p.body && p.body->grid);
    EXPECT_EQ(p.name, QStringLiteral("Flat"));
    const int W = p.body->width(), H = p.body->height();
    // Seen from +z rows run downward: the raised corner (10, 10) is row 0.
    EXPECT_EQ(row(p, 0, W - 1), 16384);
    EXPECT_EQ(row(p, H - 1, 0), 1);

    const QString broken =
        writeFile(dir, QStringLiteral("b.3mf"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x'));
    EXPECT_FALSE(P::loadReliefMesh(broken, QStringLiteral("B")).body);
}

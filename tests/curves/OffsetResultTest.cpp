// The offset of text-like outlines, pinned to the exact curves it gives: every control point,
// weight and knot of the cleaned chain, bit for bit. Making the offset faster must not move a
// single bit of its answer; a change that means to move them updates the digests here, once it
// has shown the new curves lie within 1e-3 of the old (tests/nurbs/PlanarOffsetTest.cpp holds
// the round-cornered loop offset against the kernel's).
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace offsetresulttest {

using nurbs::Spline;

namespace {

void add(SmCompositeCurve& c, SmCurve& piece)
{
    c.addCurve(piece.getCurve());
}

void addLine(SmCompositeCurve& c, double x0, double y0, double x1, double y1)
{
    SmCurve s;
    s.makeLine(x0, y0, 0, x1, y1, 0);
    add(c, s);
}

// A closed loop of n pieces about (cx, cy), lines and bulging Beziers in turn, its radius
// wobbling like a glyph of a script font; clockwise when asked (a hole).
void addWobblyLoop(SmCompositeCurve& c, double cx, double cy, double r0, int n, bool clockwise)
{
    auto at = [&](int i) {
        double a = 2 * M_PI * (clockwise ? n - i : i) / n;
        double r = r0 * (1 + 0.13 * std::sin(7 * a) + 0.05 * std::cos(23 * a));
        return std::pair{cx + r * std::cos(a), cy + r * std::sin(a)};
    };
    for (int i = 0; i < n; ++i) {
        auto [px, py] = at(i);
        auto [qx, qy] = at((i + 1) % n);
        SmCurve s;
        if (i % 2 == 0) {
            s.makeLine(px, py, 0, qx, qy, 0);
        } else {
            double dx = qx - px, dy = qy - py;
            double nx = -dy * 0.1, ny = dx * 0.1;
            s.makeBezier(px, py, 0, px + dx / 3 + nx, py + dy / 3 + ny, 0, px + 2 * dx / 3 + nx,
                         py + 2 * dy / 3 + ny, 0, qx, qy, 0);
        }
        add(c, s);
    }
}

// A five-pointed star of straight sides: sharp corners, convex and reflex.
SmCompositeCurve star()
{
    SmCompositeCurve c;
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        auto at = [](int k) {
            double a = M_PI / 2 + 2 * M_PI * k / n;
            double r = k % 2 ? 18.0 : 50.0;
            return std::pair{60 + r * std::cos(a), 60 + r * std::sin(a)};
        };
        auto [px, py] = at(i);
        auto [qx, qy] = at((i + 1) % n);
        addLine(c, px, py, qx, qy);
    }
    return c;
}

// A square with a narrow notch (0.6 wide, 3 deep) in its bottom side and a spike (0.4 wide)
// on its top: features that vanish at the distances below.
SmCompositeCurve notchedSquare()
{
    SmCompositeCurve c;
    const double pts[][2] = {{0, 0},   {20, 0},  {20, 3},  {20.6, 3}, {20.6, 0},  {40, 0},
                             {40, 40}, {20.4, 40}, {20.2, 43}, {20, 40}, {0, 40}};
    const int n = int(std::size(pts));
    for (int i = 0; i < n; ++i)
        addLine(c, pts[i][0], pts[i][1], pts[(i + 1) % n][0], pts[(i + 1) % n][1]);
    return c;
}

// A rounded slot: two straight sides and two half circles.
SmCompositeCurve slot()
{
    SmCompositeCurve c;
    addLine(c, 10, 0, 50, 0);
    SmCurve right;
    right.makeArc(50, 10, 0, 10, -M_PI / 2, M_PI / 2, false);
    add(c, right);
    addLine(c, 50, 20, 10, 20);
    SmCurve left;
    left.makeArc(10, 10, 0, 10, M_PI / 2, 3 * M_PI / 2, false);
    add(c, left);
    return c;
}

// An "o": a wobbly outer loop with a wobbly hole.
SmCompositeCurve letterO()
{
    SmCompositeCurve c;
    addWobblyLoop(c, 100, 100, 60, 40, false);
    addWobblyLoop(c, 100, 100, 30, 24, true);
    return c;
}

// A line of four "o"s: eight loops, which the offset takes side by side.
SmCompositeCurve textLine()
{
    SmCompositeCurve c;
    for (int i = 0; i < 4; ++i) {
        addWobblyLoop(c, 100 + 140 * i, 100, 60, 40, false);
        addWobblyLoop(c, 100 + 140 * i, 100, 30, 24, true);
    }
    return c;
}

SmCompositeCurve script()
{
    SmCompositeCurve c;
    addWobblyLoop(c, 400, 400, 300, 160, false);
    return c;
}

// The first half of the script loop, left open: each piece is offset on its own and the
// cleaning chains the pieces.
SmCompositeCurve openScript()
{
    SmCompositeCurve whole = script(), c;
    for (size_t i = 0; i < whole.curves().size() / 2; ++i)
        c.addCurve(&whole.curves()[i]);
    return c;
}

// FNV-1a over the bytes of every number that describes the pieces.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void number(double v) { bytes(&v, sizeof v); }
    void count(size_t v)
    {
        std::uint64_t x = v;
        bytes(&x, sizeof x);
    }
};

std::uint64_t digestOf(const SmCompositeCurve& result)
{
    Digest d;
    d.count(result.curves().size());
    for (const Spline& s : result.curves()) {
        d.count(size_t(s.degree()));
        d.count(s.controlPoints().size());
        for (const nurbs::Vec3& p : s.controlPoints()) {
            d.number(p.x);
            d.number(p.y);
            d.number(p.z);
        }
        for (double w : s.weights())
            d.number(w);
        for (double k : s.innerKnots())
            d.number(k);
        for (double k : s.knots())
            d.number(k);
        d.number(s.startParam());
        d.number(s.endParam());
    }
    return d.h;
}

struct Case {
    const char* label;
    std::function<SmCompositeCurve()> outline;
    double distance;
    bool side;
    bool sharp;
    long long pieces;
    std::uint64_t digest;
};

} // namespace

TEST(OffsetResult, PinnedCurves)
{
    const Case cases[] = {
        {"script out", script, 4.0, false, false, 273, 0x734f8c0bfbccac90},
        {"script in", script, 4.0, true, false, 202, 0xe3f35b216ce1486c},
        // A negative distance offsets to the other side: the same curves as "script in".
        {"script negative", script, -4.0, false, false, 202, 0xe3f35b216ce1486c},
        // Sharp corners that open are mitred by our own offset, each mitre two straight legs (the
        // kernel's answer for the star lies within 1e-9 of it; for the script it had none, and
        // the raw pieces were chained instead).
        {"script sharp", script, 4.0, false, true, 384, 0x984e67d1b6d1da78},
        {"o out", letterO, 3.0, false, false, 68, 0xeb34dc2bc703214},
        {"o in", letterO, 3.0, true, false, 51, 0x9f41ae4b3a401070},
        {"o hole closes", letterO, 35.0, false, false, 34, 0x150a8ca392422c},
        {"star round out", star, 5.0, false, false, 15, 0x22a255db28ee9eed},
        {"star sharp out", star, 5.0, false, true, 20, 0xce0123e19eac564f},
        {"star sharp in", star, 5.0, true, true, 20, 0xe2fdadf7cca4f0ff},
        {"star in vanishes", star, 30.0, true, false, 0, 0x47fe0d7eaf8e51e3},
        {"notch fills", notchedSquare, 2.0, false, false, 15, 0x95725d74fec9968e},
        {"spike vanishes", notchedSquare, 2.0, true, true, 9, 0x672bbcc0fbb6b0ec},
        {"slot out", slot, 2.5, false, false, 6, 0xfa9fe8200838bae0},
        {"slot in", slot, 2.5, true, true, 6, 0xaf4382602fa9c94b},
        {"text line out", textLine, 3.0, false, false, 68, 0xeb34dc2bc703214},
        {"text line in", textLine, 3.0, true, false, 51, 0x9f41ae4b3a401070},
        {"open out", openScript, 4.0, false, false, 137, 0x34f9a90e6352310a},
        {"open in", openScript, 4.0, true, true, 98, 0xb433dd86ce891e7f},
    };
    for (const Case& c : cases) {
        SmCompositeCurve outline = c.outline();
        SmCompositeCurve result;
        long long n = outline.offset(c.distance, c.side, c.sharp, &result);
        EXPECT_EQ(n, c.pieces) << c.label;
        EXPECT_EQ(digestOf(result), c.digest) << c.label << ": 0x" << std::hex << digestOf(result);
    }
}

// The sweep keeps every chain's offset, each in its place, however many run at once.
TEST(OffsetResult, PinnedSweepOfEveryChain)
{
    const struct {
        double distance;
        bool side;
        int pieces;
        std::uint64_t digest;
    } cases[] = {{3.0, false, 416, 0xcddfa77fb38b80dd}, {3.0, true, 352, 0x341faea3f40f0b2d}};
    for (const auto& c : cases) {
        SmCompositeCurve line = textLine();
        std::vector<SmCompositeCurve::KernelComposite> chains;
        ASSERT_TRUE(line.buildCompositeCurve(chains));
        ASSERT_EQ(chains.size(), 8u);
        for (int round = 0; round < 3; ++round) {
            std::vector<Spline> out;
            EXPECT_EQ(SmCompositeCurve::sweep(chains, c.distance, c.side, false, out), c.pieces);
            SmCompositeCurve all;
            for (const Spline& s : out)
                all.addCurve(&s);
            EXPECT_EQ(digestOf(all), c.digest) << "0x" << std::hex << digestOf(all);
        }
    }
}

} // namespace offsetresulttest

// A thorough solve of a sketch of chained rectangles whose every free point
// was knocked off by up to 1 % of a side: it ends with every constraint
// within the solver's tolerance, or says that it could not.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsMath.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/LineMirrorCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Solver.h"

#include <QtGlobal>

#include <cmath>
#include <random>
#include <vector>

namespace perturbedsketchtest {
namespace {

constexpr double side = 100;

// Rectangle i: corners P0 (bottom left), P1, P2, P3, the midpoint M of the top
// edge and the mirror image Q of P2 across the bottom edge's line. Both
// horizontal edges horizontal, the right edge vertical, a right angle at P0;
// even rectangles are squares of a fixed side (a fixed width and an equal
// height), odd ones have a free width and height. Rectangle i starts where
// rectangle i - 1 ends; rectangle 0's P0 is fixed.
struct ChainedRectangles {
    std::vector<ConsPoint*> points; // 6 per rectangle
    std::vector<Constraint*> all;

    ConsPoint* at(int i, int p) const { return points[static_cast<size_t>(i) * 6 + static_cast<size_t>(p)]; }

    explicit ChainedRectangles(int k)
    {
        for (int i = 0; i < k; ++i) {
            const double left = i * side;
            const double xs[6] = {left, left + side, left + side, left, left + side / 2, left + side};
            const double ys[6] = {0, 0, side, side, side, -side};
            for (int p = 0; p < 6; ++p)
                points.push_back(ConsPoint::global(xs[p], ys[p], i == 0 && p == 0));
        }
        ConsValue* zero = ConsValue::zero();
        for (int i = 0; i < k; ++i) {
            ConsPoint* p0 = at(i, 0);
            ConsPoint* p1 = at(i, 1);
            ConsPoint* p2 = at(i, 2);
            ConsPoint* p3 = at(i, 3);
            all.push_back(new DistanceCons(p0, p1, zero, 2, nullptr));
            all.push_back(new DistanceCons(p3, p2, zero, 2, nullptr));
            all.push_back(new DistanceCons(p1, p2, zero, 1, nullptr));
            all.push_back(new AngleCons(p3, p0, p1, ConsValue::square(), nullptr));
            ConsValue* width = ConsValue::global(side, i % 2 == 0);
            ConsValue* height = ConsValue::global(side, false);
            all.push_back(new DistanceCons(p0, p1, width, 0, nullptr));
            all.push_back(new DistanceCons(p0, p3, height, 0, nullptr));
            if (i % 2 == 0)
                all.push_back(new EqualCons(height, width, nullptr));
            all.push_back(new MidpointCons(at(i, 4), p3, p2, nullptr));
            all.push_back(new LineMirrorCons(at(i, 5), p2, p0, p1, nullptr));
            if (i > 0)
                all.push_back(new DistanceCons(at(i - 1, 1), p0, zero, 0, nullptr));
        }
        for (Constraint* c : all)
            c->active = true;
    }

    void perturb(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-0.01 * side, 0.01 * side);
        for (ConsPoint* p : points)
            if (!p->readOnly) {
                p->x += jitter(rng);
                p->y += jitter(rng);
            }
    }

    int violated() const
    {
        int n = 0;
        for (const Constraint* c : all)
            n += Cons::violated(std::fabs(c->error()));
        return n;
    }
};

QStringList messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

class PerturbedSketchTest : public ConsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PerturbedSketchTest, IsSolvedWithEveryConstraintWithinTolerance)
{
    const int k = GetParam();
    for (unsigned seed : {7u, 135u}) {
        Constraint::clearAll();
        ChainedRectangles sketch(k);
        ASSERT_EQ(sketch.violated(), 0);
        sketch.perturb(seed);
        ASSERT_GT(sketch.violated(), k); // perturbed as a whole
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        Solver solver(sketch.points.back());
        solver.reset();
        const bool ok = solver.solve(SolveThorough, 0);
        solver.finish(ok, nullptr);
        qInstallMessageHandler(previous);
        if (!ok) {
            // Only the largest sketch may be beyond the fallback, and then it says so.
            ASSERT_EQ(k, 500) << "seed " << seed;
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages.last().contains(QStringLiteral("too large"))) << qPrintable(messages.last());
            continue;
        }
        for (const Constraint* c : sketch.all)
            ASSERT_FALSE(Cons::violated(std::fabs(c->error())))
                << k << " rectangles, seed " << seed << ": " << c->kind << " off by " << c->error();
    }
}

INSTANTIATE_TEST_SUITE_P(ChainedRectangles, PerturbedSketchTest, ::testing::Values(10, 100, 500),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Rectangles";
                         });

} // namespace
} // namespace perturbedsketchtest

// Timing of V-bit centre-line tool paths: a line of ten letters 2 inches tall
// and a 24 x 18 inch sign, at 128 units per inch with a half-inch 90 degree
// V-bit. Each figure also comes as a ratio to the Voronoi diagram of the same
// outline points, the step every centre line starts from, measured in the
// same run; the counters give the paths and raster points made.
#include "bits/Bit.h"
#include "curves/CenterlinePointPath.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/SegmentChain.h"
#include "geometry/VoronoiGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

using TykMath::Point2d;
using TykMath::Point3d;

namespace {

constexpr double UnitsPerInch = 128;

// Outlines are drawn into a list with a pen that is placed, scaled and
// closed by the caller; letters are built from lines and elliptic arcs.
class Pen {
public:
    Pen(SplineList* list, double x, double y, double s) : m_list(list), m_x(x), m_y(y), m_s(s) {}

    Point3d at(double x, double y) const { return {m_x + m_s * x, m_y + m_s * y, 0}; }

    void polygon(std::initializer_list<Point2d> points)
    {
        const QList<Point2d> p(points);
        for (qsizetype i = 0; i < p.size(); ++i)
            line(p[i], p[(i + 1) % p.size()]);
    }
    void line(const Point2d& a, const Point2d& b)
    {
        m_list->append(new VLinearSpline(at(a.x, a.y), at(b.x, b.y)));
    }
    // An elliptic arc about (cx, cy) from angle a0 to a1 (degrees), in Beziers of at most 90 degrees.
    void arc(double cx, double cy, double rx, double ry, double a0, double a1)
    {
        const int n = int(std::ceil(std::abs(a1 - a0) / 90));
        const double step = (a1 - a0) / n * M_PI / 180;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            const double t0 = a0 * M_PI / 180 + i * step, t1 = t0 + step;
            const Point2d p0(cx + rx * std::cos(t0), cy + ry * std::sin(t0));
            const Point2d p3(cx + rx * std::cos(t1), cy + ry * std::sin(t1));
            const Point2d p1(p0.x - k * rx * std::sin(t0), p0.y + k * ry * std::cos(t0));
            const Point2d p2(p3.x + k * rx * std::sin(t1), p3.y - k * ry * std::cos(t1));
            m_list->append(new VCubicSpline(at(p0.x, p0.y), at(p1.x, p1.y), at(p2.x, p2.y), at(p3.x, p3.y)));
        }
    }
    void ellipse(double cx, double cy, double rx, double ry) { arc(cx, cy, rx, ry, 0, 360); }

private:
    SplineList* m_list;
    double m_x, m_y, m_s;
};

// One letter in a 150 x 256 box with strokes 36 wide, y down.
void letter(Pen& p, char c)
{
    const double w = 150, h = 256, t = 36;
    switch (c) {
    case 'H':
        p.polygon({{0, 0},
                   {t, 0},
                   {t, 110},
                   {w - t, 110},
                   {w - t, 0},
                   {w, 0},
                   {w, h},
                   {w - t, h},
                   {w - t, 146},
                   {t, 146},
                   {t, h},
                   {0, h}});
        break;
    case 'E':
        p.polygon({{0, 0},
                   {w, 0},
                   {w, t},
                   {t, t},
                   {t, 110},
                   {w - 20, 110},
                   {w - 20, 146},
                   {t, 146},
                   {t, h - t},
                   {w, h - t},
                   {w, h},
                   {0, h}});
        break;
    case 'L': p.polygon({{0, 0}, {t, 0}, {t, h - t}, {w, h - t}, {w, h}, {0, h}}); break;
    case 'I': p.polygon({{57, 0}, {93, 0}, {93, h}, {57, h}}); break;
    case 'T': p.polygon({{0, 0}, {w, 0}, {w, t}, {93, t}, {93, h}, {57, h}, {57, t}, {0, t}}); break;
    case 'N':
        p.polygon(
            {{0, 0}, {t, 0}, {w - t, 190}, {w - t, 0}, {w, 0}, {w, h}, {w - t, h}, {t, 66}, {t, h}, {0, h}});
        break;
    case 'O':
        p.ellipse(w / 2, h / 2, w / 2, h / 2);
        p.ellipse(w / 2, h / 2, w / 2 - t, h / 2 - t);
        break;
    case 'C':
        p.arc(w / 2, h / 2, w / 2, h / 2, 45, 315);
        p.line({w / 2 + (w / 2) * std::cos(M_PI * 315 / 180), h / 2 + (h / 2) * std::sin(M_PI * 315 / 180)},
               {w / 2 + (w / 2 - t) * std::cos(M_PI * 315 / 180),
                h / 2 + (h / 2 - t) * std::sin(M_PI * 315 / 180)});
        p.arc(w / 2, h / 2, w / 2 - t, h / 2 - t, 315, 45);
        p.line({w / 2 + (w / 2 - t) * std::cos(M_PI / 4), h / 2 + (h / 2 - t) * std::sin(M_PI / 4)},
               {w / 2 + (w / 2) * std::cos(M_PI / 4), h / 2 + (h / 2) * std::sin(M_PI / 4)});
        break;
    case 'D':
        p.line({0, 0}, {40, 0});
        p.arc(40, h / 2, w - 40, h / 2, -90, 90);
        p.line({40, h}, {0, h});
        p.line({0, h}, {0, 0});
        p.line({t, t}, {t, h - t});
        p.line({t, h - t}, {40, h - t});
        p.arc(40, h / 2, w - 40 - t, h / 2 - t, 90, -90);
        p.line({40, t}, {t, t});
        break;
    case 'U':
        p.line({0, 0}, {t, 0});
        p.line({t, 0}, {t, h - w / 2});
        p.arc(w / 2, h - w / 2, w / 2 - t, w / 2 - t, 180, 0);
        p.line({w - t, h - w / 2}, {w - t, 0});
        p.line({w - t, 0}, {w, 0});
        p.line({w, 0}, {w, h - w / 2});
        p.arc(w / 2, h - w / 2, w / 2, w / 2, 0, 180);
        p.line({0, h - w / 2}, {0, 0});
        break;
    default: break;
    }
}

void text(SplineList* list, const char* s, double x, double y, double scale)
{
    for (const char* c = s; *c; ++c) {
        Pen pen(list, x + (c - s) * 180 * scale, y, scale);
        letter(pen, *c);
        list->append(new VSpacerSpline());
    }
}

// Ten letters, 2 inches tall.
std::unique_ptr<SplineData> textLine()
{
    auto data = std::make_unique<SplineData>();
    text(data->splines, "HOLIDUCENT", 0, 0, 1);
    return data;
}

// A 24 x 18 inch sign: a rounded border, a title 4 inches tall, a line of
// smaller letters, a star and two rings.
std::unique_ptr<SplineData> sign()
{
    auto data = std::make_unique<SplineData>();
    SplineList* l = data->splines;
    const double W = 24 * UnitsPerInch, H = 18 * UnitsPerInch, r = 160;
    Pen pen(l, 0, 0, 1);
    const auto rounded = [&](double m, double rr) {
        pen.line({m + rr, m}, {W - m - rr, m});
        pen.arc(W - m - rr, m + rr, rr, rr, -90, 0);
        pen.line({W - m, m + rr}, {W - m, H - m - rr});
        pen.arc(W - m - rr, H - m - rr, rr, rr, 0, 90);
        pen.line({W - m - rr, H - m}, {m + rr, H - m});
        pen.arc(m + rr, H - m - rr, rr, rr, 90, 180);
        pen.line({m, H - m - rr}, {m, m + rr});
        pen.arc(m + rr, m + rr, rr, rr, 180, 270);
    };
    rounded(64, r);
    rounded(124, r - 60);
    l->append(new VSpacerSpline());
    text(l, "HOTEL", 520, 300, 2);
    text(l, "DUNE", 900, 1000, 1);
    QList<Point2d> star;
    for (int i = 0; i < 10; ++i) {
        const double a = M_PI / 2 + i * M_PI / 5, rr = i % 2 ? 110 : 280;
        star.append({2350 + rr * std::cos(a), 1650 - rr * std::sin(a)});
    }
    for (int i = 0; i < 10; ++i)
        pen.line(star[i], star[(i + 1) % 10]);
    l->append(new VSpacerSpline());
    pen.ellipse(700, 1800, 260, 180);
    pen.ellipse(700, 1800, 200, 120);
    l->append(new VSpacerSpline());
    pen.ellipse(1500, 1800, 300, 300);
    pen.ellipse(1500, 1800, 150, 150);
    l->append(new VSpacerSpline());
    return data;
}

std::unique_ptr<Bit> vBit()
{
    auto bit = std::make_unique<Bit>(QStringLiteral("90 V"), Bit::VGroove, 0.5f, 90, 0.0f);
    bit->description.toolType = Bit::VBit;
    bit->description.maxDepth = 0.25f;
    return bit;
}

// The Voronoi diagrams of the same outline points the centre lines start from:
// each group's polylines doubled, with midpoints between points at least one
// doubled unit apart.
double voronoiSeconds(const SplineData& data)
{
    const CenterlinePointPath path(&data, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    qsizetype line = 0;
    for (int count : path.groupCounts()) {
        QList<Point2d> sites;
        for (int k = 0; k < count; ++k, ++line) {
            const QList<Point2d>& poly = path.polylines()[line];
            Point2d last(2 * poly.first().x, 2 * poly.first().y);
            sites.append(last);
            for (qsizetype i = 1; i < poly.size(); ++i) {
                const Point2d q(2 * poly[i].x, 2 * poly[i].y);
                if (i == poly.size() - 1 || std::hypot(q.x - last.x, q.y - last.y) >= 1) {
                    sites.append({(q.x + last.x) / 2, (q.y + last.y) / 2});
                    sites.append(q);
                    last = q;
                }
            }
        }
        Voronoi::VoronoiGenerator g(sites);
        QList<Voronoi::SegmentChain*> chains = g.generate(0.8, false);
        benchmark::DoNotOptimize(chains.size());
        qDeleteAll(chains);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run(benchmark::State& state, const SplineData& data)
{
    const auto bit = vBit();
    double reference = 0;
    for (int i = 0; i < 3; ++i)
        reference += voronoiSeconds(data) / 3;
    long points = 0;
    int paths = 0;
    QString error;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const CenterlinePointPath path(&data, bit.get());
        const PathList list = path.getPaths(32, UnitsPerInch, false, false, false);
        paths = list.count();
        points = 0;
        for (int i = 0; i < list.count(); ++i)
            points += list.at(i)->stepCount() + 1;
        error = path.lastError();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    state.counters["paths"] = paths;
    state.counters["points"] = double(points);
    state.counters["x_voronoi"] = seconds / double(state.iterations()) / reference;
}

void BM_CenterlineTextLine(benchmark::State& state)
{
    run(state, *textLine());
}
BENCHMARK(BM_CenterlineTextLine)->Unit(benchmark::kMillisecond);

void BM_CenterlineSign(benchmark::State& state)
{
    run(state, *sign());
}
BENCHMARK(BM_CenterlineSign)->Unit(benchmark::kMillisecond);

} // namespace

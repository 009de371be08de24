// The solver's last resort: damped Gauss-Newton least squares over every free
// coordinate, with a numerical Jacobian and dense normal equations.
#include "constraints/Solver.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int freeLimit = 600;
constexpr double lambdaStart = 1e-6;
constexpr double lambdaMin = 1e-10;
constexpr double lambdaMax = 1e6;
constexpr double converged = 1e-10;
constexpr double step = 1e-5;
constexpr double pivotMin = 1e-14;
constexpr int halvings = 8;
int skipMessages = 0;

struct Column {
    ConsVar* var;
    bool point;
    int first;
};

double getCoord(const Column& c, int k)
{
    if (!c.point)
        return static_cast<ConsValue*>(c.var)->value;
    auto* p = static_cast<ConsPoint*>(c.var);
    return k == 0 ? p->x : p->y;
}

void setCoord(const Column& c, int k, double v)
{
    if (!c.point) {
        static_cast<ConsValue*>(c.var)->value = v;
        return;
    }
    auto* p = static_cast<ConsPoint*>(c.var);
    (k == 0 ? p->x : p->y) = v;
}

struct Rows {
    std::vector<Constraint*> cons;
    std::vector<int> axis; // -1 whole error, 0 midpoint x, 1 midpoint y

    void evaluate(std::vector<double>& r) const
    {
        for (size_t i = 0; i < cons.size(); ++i) {
            const Constraint* c = cons[i];
            if (axis[i] < 0) {
                r[i] = c->error();
                continue;
            }
            const ConsPoint* a = c->point(0);
            const ConsPoint* b = c->point(1);
            const ConsPoint* e = c->point(2);
            r[i] = axis[i] == 0 ? a->x - (b->x + e->x) / 2 : a->y - (b->y + e->y) / 2;
        }
    }
};

double sumSquares(const std::vector<double>& r)
{
    double s = 0.0;
    for (double v : r)
        s += v * v;
    return s;
}

} // namespace

void Solver::nrSolve(int maxIter, int ms)
{
    if (broken.isEmpty())
        return;
    QElapsedTimer timer;
    if (ms > 0)
        timer.start();
    const auto timeUp = [&] { return ms > 0 && timer.elapsed() > ms; };

    std::vector<Column> columns;
    int n = 0;
    for (int i = 0; i < vars.count; ++i) {
        ConsVar* var = vars.at(i);
        if (var->readOnly)
            continue;
        columns.push_back({var, var->isPoint(), n});
        n += var->isPoint() ? 2 : 1;
    }
    if (n > freeLimit) {
        if (skipMessages < 5) {
            ++skipMessages;
            qDebug(
                "Solver::nrSolve: %d free variables (%d unsolved constraint(s)) -- too large for the dense "
                "fallback, skipped",
                n, broken.count);
        }
        return;
    }
    // Which coordinate each column index stands for.
    std::vector<std::pair<int, int>> coordOf(static_cast<size_t>(n));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        coordOf[static_cast<size_t>(columns[c].first)] = {c, 0};
        if (columns[c].point)
            coordOf[static_cast<size_t>(columns[c].first + 1)] = {c, 1};
    }
    const auto get = [&](int j) { return getCoord(columns[coordOf[j].first], coordOf[j].second); };
    const auto put = [&](int j, double v) { setCoord(columns[coordOf[j].first], coordOf[j].second, v); };

    Rows rows;
    for (int i = 0; i < cons.count; ++i) {
        Constraint* c = cons.at(i);
        if (!c->active || c->count == 0)
            continue;
        if (c->kind == Constraint::Midpoint) {
            rows.cons.push_back(c);
            rows.axis.push_back(0);
            rows.cons.push_back(c);
            rows.axis.push_back(1);
        } else {
            rows.cons.push_back(c);
            rows.axis.push_back(-1);
        }
    }
    const int m = static_cast<int>(rows.cons.size());
    std::vector<double> x0(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        x0[j] = get(j);

    std::vector<double> r(static_cast<size_t>(m)), rPlus(static_cast<size_t>(m)),
        rMinus(static_cast<size_t>(m));
    std::vector<double> jac(static_cast<size_t>(m) * static_cast<size_t>(n));
    std::vector<double> a(static_cast<size_t>(n) * static_cast<size_t>(n));
    std::vector<double> g(static_cast<size_t>(n)), d(static_cast<size_t>(n));
    double lambda = lambdaStart;

    for (int iter = 0; iter < maxIter && !broken.isEmpty(); ++iter) {
        if (timeUp())
            break;
        rows.evaluate(r);
        const double s = sumSquares(r);
        if (s < converged)
            break;
        for (int j = 0; j < n; ++j) {
            put(j, x0[j] + step);
            rows.evaluate(rPlus);
            put(j, x0[j] - step);
            rows.evaluate(rMinus);
            put(j, x0[j]);
            for (int i = 0; i < m; ++i)
                jac[static_cast<size_t>(i) * n + j] = (rPlus[i] - rMinus[i]) / (2 * step);
        }
        bool stop = false;
        for (int p = 0; p < n && !stop; ++p) {
            if (p % 32 == 0 && timeUp()) {
                stop = true;
                break;
            }
            for (int q = 0; q < n; ++q) {
                double sum = 0.0;
                for (int i = 0; i < m; ++i)
                    sum += jac[static_cast<size_t>(i) * n + p] * jac[static_cast<size_t>(i) * n + q];
                a[static_cast<size_t>(p) * n + q] = sum + (p == q ? lambda : 0.0);
            }
            double gs = 0.0;
            for (int i = 0; i < m; ++i)
                gs += jac[static_cast<size_t>(i) * n + p] * r[i];
            g[p] = -gs;
        }
        if (stop)
            break;
        // Gaussian elimination with partial pivoting.
        for (int col = 0; col < n && !stop; ++col) {
            int pivot = col;
            for (int row = col + 1; row < n; ++row)
                if (std::fabs(a[static_cast<size_t>(row) * n + col]) >
                    std::fabs(a[static_cast<size_t>(pivot) * n + col]))
                    pivot = row;
            if (std::fabs(a[static_cast<size_t>(pivot) * n + col]) < pivotMin) {
                stop = true;
                break;
            }
            if (pivot != col) {
                for (int k = 0; k < n; ++k)
                    std::swap(a[static_cast<size_t>(pivot) * n + k], a[static_cast<size_t>(col) * n + k]);
                std::swap(g[pivot], g[col]);
            }
            const double diag = a[static_cast<size_t>(col) * n + col];
            for (int row = col + 1; row < n; ++row) {
                const double f = a[static_cast<size_t>(row) * n + col] / diag;
                if (f == 0.0)
                    continue;
                for (int k = col; k < n; ++k)
                    a[static_cast<size_t>(row) * n + k] -= f * a[static_cast<size_t>(col) * n + k];
                g[row] -= f * g[col];
            }
        }
        if (stop)
            break;
        for (int row = n - 1; row >= 0; --row) {
            double sum = g[row];
            for (int k = row + 1; k < n; ++k)
                sum -= a[static_cast<size_t>(row) * n + k] * d[k];
            d[row] = sum / a[static_cast<size_t>(row) * n + row];
        }
        bool accepted = false;
        double t = 1.0;
        for (int tries = 0; tries < halvings; ++tries, t /= 2) {
            for (int j = 0; j < n; ++j)
                put(j, x0[j] + t * d[j]);
            rows.evaluate(rPlus);
            if (sumSquares(rPlus) < s) {
                accepted = true;
                for (int j = 0; j < n; ++j)
                    x0[j] = get(j);
                lambda = std::max(lambdaMin, lambda / 2);
                break;
            }
        }
        if (!accepted) {
            for (int j = 0; j < n; ++j)
                put(j, x0[j]);
            lambda = std::min(10 * lambda, lambdaMax);
            if (lambda >= lambdaMax) {
                updateCons(cons);
                break;
            }
        }
        updateCons(cons);
    }

    ++level;
    for (const Column& c : columns) {
        if (c.point) {
            auto* p = static_cast<ConsPoint*>(c.var);
            p->lockX = std::max(p->lockX, level);
            p->lockY = std::max(p->lockY, level);
        } else {
            auto* v = static_cast<ConsValue*>(c.var);
            v->lock = std::max(v->lock, level);
        }
    }
}

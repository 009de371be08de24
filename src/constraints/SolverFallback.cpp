// The solver's last resort: damped Gauss-Newton least squares over every free
// coordinate, with a numerical Jacobian and dense normal equations. A residual
// row reads only its own constraint's variables, so each coordinate's nudge
// re-evaluates just the rows that use it and the products skip the entries
// that are zero by structure; the sums come out bit for bit as the full ones.
#include "constraints/Solver.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <unordered_map>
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

    double row(size_t i) const
    {
        const Constraint* c = cons[i];
        if (axis[i] < 0)
            return c->error();
        const ConsPoint* a = c->point(0);
        const ConsPoint* b = c->point(1);
        const ConsPoint* e = c->point(2);
        return axis[i] == 0 ? a->x - (b->x + e->x) / 2 : a->y - (b->y + e->y) / 2;
    }

    void evaluate(std::vector<double>& r) const
    {
        for (size_t i = 0; i < cons.size(); ++i)
            r[i] = row(i);
    }
};

bool allFinite(const std::vector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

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

    // The coordinates each row reads and the rows that read each coordinate,
    // both ascending, so the sparse sums add their terms in the full order.
    std::unordered_map<const ConsVar*, int> columnOf;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        columnOf.emplace(columns[c].var, c);
    std::vector<std::vector<int>> colsOf(static_cast<size_t>(m));
    std::vector<std::vector<int>> rowsOf(static_cast<size_t>(n));
    for (int i = 0; i < m; ++i) {
        const Constraint* c = rows.cons[i];
        std::vector<int>& cols = colsOf[i];
        for (int k = 0; k < c->count; ++k) {
            const auto it = columnOf.find(c->vars[k]);
            if (it == columnOf.end())
                continue;
            const Column& col = columns[it->second];
            for (int e = 0; e < (col.point ? 2 : 1); ++e)
                if (std::find(cols.begin(), cols.end(), col.first + e) == cols.end())
                    cols.push_back(col.first + e);
        }
        std::sort(cols.begin(), cols.end());
        for (int j : cols)
            rowsOf[j].push_back(i);
    }
    // Two coordinates meet in the normal equations only through a shared row,
    // so no entry lies further than this from the diagonal.
    int band = 0;
    for (const std::vector<int>& cols : colsOf)
        if (!cols.empty())
            band = std::max(band, cols.back() - cols.front());

    std::vector<double> x0(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        x0[j] = get(j);

    std::vector<double> r(static_cast<size_t>(m)), rPlus(static_cast<size_t>(m)),
        rMinus(static_cast<size_t>(m));
    // The two matrices run to megabytes on a large figure and a drag asks
    // for them several times a step; their storage stays with the thread,
    // so a solve clears it instead of mapping fresh pages.
    thread_local std::vector<double> jacStore;
    thread_local std::vector<double> aStore;
    std::vector<double>& jac = jacStore;
    std::vector<double>& a = aStore;
    jac.assign(static_cast<size_t>(m) * static_cast<size_t>(n), 0.0);
    a.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
    std::vector<double> g(static_cast<size_t>(n)), d(static_cast<size_t>(n));
    // The columns of each row of `a` that may hold anything but +0; rows
    // carry their span when swapped, so clearing it clears the row.
    std::vector<int> spanLo(static_cast<size_t>(n), 0), spanHi(static_cast<size_t>(n), -1);
    double lambda = lambdaStart;
    // Whether the last Jacobian filled every entry (non-finite residuals),
    // leaving entries the sparse fill does not clear.
    bool jacFull = false;

    for (int iter = 0; iter < maxIter && !broken.isEmpty(); ++iter) {
        if (timeUp())
            break;
        rows.evaluate(r);
        const double s = sumSquares(r);
        if (s < converged)
            break;
        // Skipping a structural zero leaves a sum unchanged only while every
        // other factor is finite; otherwise this step takes the full path.
        bool sparse = allFinite(r);
        if (sparse) {
            if (jacFull) {
                std::fill(jac.begin(), jac.end(), 0.0);
                jacFull = false;
            }
            for (int j = 0; j < n; ++j) {
                const std::vector<int>& touched = rowsOf[j];
                put(j, x0[j] + step);
                for (int i : touched)
                    rPlus[i] = rows.row(i);
                put(j, x0[j] - step);
                for (int i : touched)
                    rMinus[i] = rows.row(i);
                put(j, x0[j]);
                for (int i : touched) {
                    const double v = (rPlus[i] - rMinus[i]) / (2 * step);
                    jac[static_cast<size_t>(i) * n + j] = v;
                    sparse = sparse && std::isfinite(v);
                }
            }
        }
        if (!sparse) {
            jacFull = true;
            for (int j = 0; j < n; ++j) {
                put(j, x0[j] + step);
                rows.evaluate(rPlus);
                put(j, x0[j] - step);
                rows.evaluate(rMinus);
                put(j, x0[j]);
                for (int i = 0; i < m; ++i)
                    jac[static_cast<size_t>(i) * n + j] = (rPlus[i] - rMinus[i]) / (2 * step);
            }
        }
        bool stop = false;
        for (int p = 0; p < n; ++p) {
            if (sparse) {
                std::fill(a.begin() + static_cast<ptrdiff_t>(p) * n + spanLo[p],
                          a.begin() + static_cast<ptrdiff_t>(p) * n + spanHi[p] + 1, 0.0);
                spanLo[p] = std::max(0, p - band);
                spanHi[p] = std::min(n - 1, p + band);
            } else {
                spanLo[p] = 0;
                spanHi[p] = n - 1;
            }
        }
        for (int p = 0; p < n && !stop; ++p) {
            if (p % 32 == 0 && timeUp()) {
                stop = true;
                break;
            }
            double* ap = &a[static_cast<size_t>(p) * n];
            double gs = 0.0;
            if (sparse) {
                for (int i : rowsOf[p]) {
                    const double* ji = &jac[static_cast<size_t>(i) * n];
                    const double jp = ji[p];
                    for (int q : colsOf[i])
                        ap[q] += jp * ji[q];
                    gs += jp * r[i];
                }
                ap[p] += lambda;
            } else {
                for (int q = 0; q < n; ++q) {
                    double sum = 0.0;
                    for (int i = 0; i < m; ++i)
                        sum += jac[static_cast<size_t>(i) * n + p] * jac[static_cast<size_t>(i) * n + q];
                    ap[q] = sum + (p == q ? lambda : 0.0);
                }
                for (int i = 0; i < m; ++i)
                    gs += jac[static_cast<size_t>(i) * n + p] * r[i];
            }
            g[p] = -gs;
        }
        if (stop)
            break;
        // Gaussian elimination with partial pivoting. A figure's coordinates
        // mostly meet only their neighbours', so the matrix is banded: more
        // than `lower` rows under the diagonal a column holds exact zeros,
        // which neither win a pivot search nor change a row, and a pivot row
        // holds exact zeros beyond `lower + upper` columns right of the
        // diagonal. With a non-finite entry a zero no longer stays one, so the
        // whole matrix is swept then.
        int lower = n - 1;
        int upper = n - 1;
        if (sparse) {
            bool finite = true;
            for (int p = 0; p < n && finite; ++p)
                for (int k = spanLo[p]; k <= spanHi[p]; ++k)
                    finite = finite && std::isfinite(a[static_cast<size_t>(p) * n + k]);
            if (finite)
                lower = upper = band;
        }
        for (int col = 0; col < n && !stop; ++col) {
            const int lastRow = std::min(n - 1, col + lower);
            const int lastCol = std::min(n - 1, col + lower + upper);
            int pivot = col;
            for (int row = col + 1; row <= lastRow; ++row)
                if (std::fabs(a[static_cast<size_t>(row) * n + col]) >
                    std::fabs(a[static_cast<size_t>(pivot) * n + col]))
                    pivot = row;
            if (std::fabs(a[static_cast<size_t>(pivot) * n + col]) < pivotMin) {
                stop = true;
                break;
            }
            if (pivot != col) {
                const int lo = std::min(spanLo[pivot], spanLo[col]);
                const int hi = std::max(spanHi[pivot], spanHi[col]);
                for (int k = lo; k <= hi; ++k)
                    std::swap(a[static_cast<size_t>(pivot) * n + k], a[static_cast<size_t>(col) * n + k]);
                std::swap(g[pivot], g[col]);
                std::swap(spanLo[pivot], spanLo[col]);
                std::swap(spanHi[pivot], spanHi[col]);
            }
            const double diag = a[static_cast<size_t>(col) * n + col];
            for (int row = col + 1; row <= lastRow; ++row) {
                const double f = a[static_cast<size_t>(row) * n + col] / diag;
                if (f == 0.0)
                    continue;
                for (int k = col; k <= lastCol; ++k)
                    a[static_cast<size_t>(row) * n + k] -= f * a[static_cast<size_t>(col) * n + k];
                g[row] -= f * g[col];
                spanLo[row] = std::min(spanLo[row], col);
                spanHi[row] = std::max(spanHi[row], lastCol);
            }
        }
        if (stop)
            break;
        // Past its span a row holds +0, whose products with finite values
        // leave a non-zero sum as it is; a zero sum may still change sign,
        // so that case and non-finite values take the whole row.
        bool dFinite = true;
        for (int row = n - 1; row >= 0; --row) {
            const double* ar = &a[static_cast<size_t>(row) * n];
            double sum = g[row];
            const int last = std::min(n - 1, spanHi[row]);
            for (int k = row + 1; k <= last; ++k)
                sum -= ar[k] * d[k];
            if (sum == 0.0 || !dFinite) {
                sum = g[row];
                for (int k = row + 1; k < n; ++k)
                    sum -= ar[k] * d[k];
            }
            d[row] = sum / ar[row];
            dFinite = dFinite && std::isfinite(d[row]);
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

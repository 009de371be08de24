// The solver's last resort: damped Gauss-Newton least squares over every free
// coordinate, with a numerical Jacobian. A residual row reads only its own
// constraint's variables, so the Jacobian is kept row by row over the columns
// each row reads, and the normal matrix is banded: two coordinates meet in it
// only through a shared row. The columns are numbered so that the band stays
// narrow (a figure's points mostly meet only their neighbours'), and the
// matrix is kept and eliminated as a band, so the cost of an iteration grows
// with the number of columns times the square of the band, not the cube of
// the number of columns.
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
#include <utility>
#include <vector>

namespace {

// The fallback takes a system when one iteration's elimination costs no more
// than that of the largest dense system it has always taken (600 columns), or
// than the solve's time budget allows at a rate any machine reaches.
constexpr double denseColumns = 600;
constexpr double workPerMs = 1e6;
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

// Multiply-adds of one banded elimination: each of the n pivots updates up to
// `lower` rows over `lower + upper + 1` columns.
double eliminationWork(double n, double lower, double upper)
{
    return n * (lower + 1) * (lower + upper + 1);
}

// A numbering of the variables that keeps neighbours close (reverse
// Cuthill-McKee): breadth first from a far end of each connected part,
// neighbours by rising degree, then reversed.
std::vector<int> narrowOrder(const std::vector<std::vector<int>>& adj)
{
    const int n = static_cast<int>(adj.size());
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<int> level(static_cast<size_t>(n), -1);
    const auto degree = [&](int v) { return adj[v].size(); };
    const auto farthest = [&](int from) {
        // The last level of a breadth-first walk, its lowest-degree member.
        std::vector<int> front{from}, all{from};
        level[from] = 0;
        int last = from;
        for (size_t head = 0; head < all.size(); ++head) {
            const int v = all[head];
            for (int w : adj[v])
                if (level[w] < 0) {
                    level[w] = level[v] + 1;
                    all.push_back(w);
                }
        }
        const int deepest = level[all.back()];
        for (int v : all)
            if (level[v] == deepest && degree(v) < degree(last))
                last = v;
        if (level[last] != deepest)
            last = all.back();
        for (int v : all)
            level[v] = -1;
        return std::pair<int, int>(last, deepest);
    };
    for (int s = 0; s < n; ++s) {
        if (seen[s])
            continue;
        // A start of low degree, moved out to a far end of its part.
        int start = s;
        int depth = -1;
        for (int round = 0; round < 4; ++round) {
            const auto [far, d] = farthest(start);
            if (d <= depth)
                break;
            depth = d;
            start = far;
        }
        const size_t first = order.size();
        order.push_back(start);
        seen[start] = 1;
        for (size_t head = first; head < order.size(); ++head) {
            std::vector<int> next;
            for (int w : adj[order[head]])
                if (!seen[w]) {
                    seen[w] = 1;
                    next.push_back(w);
                }
            std::stable_sort(next.begin(), next.end(), [&](int a, int b) { return degree(a) < degree(b); });
            order.insert(order.end(), next.begin(), next.end());
        }
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// A band matrix of n rows: row p holds columns p - lower .. p + lower + upper
// (room for the fill of partial pivoting); everything outside is zero.
struct Band {
    int n = 0, lower = 0, upper = 0, width = 1;
    std::vector<double>* store = nullptr;

    void shape(int rows, int lo, int up, std::vector<double>& s)
    {
        n = rows;
        lower = lo;
        upper = up;
        width = 2 * lower + upper + 1;
        store = &s;
        store->assign(static_cast<size_t>(n) * static_cast<size_t>(width), 0.0);
    }
    void clear() { std::fill(store->begin(), store->end(), 0.0); }
    double& at(int p, int q)
    {
        return (*store)[static_cast<size_t>(p) * width + static_cast<size_t>(q - p + lower)];
    }
    int lastStored(int p) const { return std::min(n - 1, p + lower + upper); }
};

} // namespace

int Solver::fallbackSkipsLogged()
{
    return skipMessages;
}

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

    // The variables each row reads, by their place among the columns.
    std::unordered_map<const ConsVar*, int> columnOf;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        columnOf.emplace(columns[c].var, c);
    std::vector<std::vector<int>> varsOf(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const Constraint* c = rows.cons[i];
        for (int k = 0; k < c->count; ++k) {
            const auto it = columnOf.find(c->vars[k]);
            if (it != columnOf.end() &&
                std::find(varsOf[i].begin(), varsOf[i].end(), it->second) == varsOf[i].end())
                varsOf[i].push_back(it->second);
        }
    }
    // The band of a numbering: the widest span of one row's coordinates.
    const auto bandOf = [&](const std::vector<int>& firstOf) {
        int band = 0;
        for (const std::vector<int>& vs : varsOf) {
            int lo = n, hi = -1;
            for (int v : vs) {
                lo = std::min(lo, firstOf[v]);
                hi = std::max(hi, firstOf[v] + (columns[v].point ? 1 : 0));
            }
            if (hi >= lo)
                band = std::max(band, hi - lo);
        }
        return band;
    };
    std::vector<int> listFirst(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        listFirst[c] = columns[c].first;
    int band = bandOf(listFirst);
    // The list order stands unless another numbering narrows the band.
    if (band > 2) {
        std::vector<std::vector<int>> adj(columns.size());
        for (const std::vector<int>& vs : varsOf)
            for (int a : vs)
                for (int b : vs)
                    if (a != b)
                        adj[a].push_back(b);
        for (std::vector<int>& nb : adj) {
            std::sort(nb.begin(), nb.end());
            nb.erase(std::unique(nb.begin(), nb.end()), nb.end());
        }
        const std::vector<int> order = narrowOrder(adj);
        std::vector<int> narrowFirst(columns.size());
        int next = 0;
        for (int v : order) {
            narrowFirst[v] = next;
            next += columns[v].point ? 2 : 1;
        }
        const int narrowed = bandOf(narrowFirst);
        if (narrowed < band) {
            band = narrowed;
            for (size_t c = 0; c < columns.size(); ++c)
                columns[c].first = narrowFirst[c];
        }
    }
    const double allowed = std::max(eliminationWork(denseColumns, denseColumns - 1, denseColumns - 1),
                                    workPerMs * std::max(ms, 0));
    if (eliminationWork(n, band, band) > allowed) {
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

    // The Jacobian row by row: the columns each row reads, ascending, with
    // their slopes; and for each column the rows that read it with the slot
    // of the column in that row.
    std::vector<std::vector<int>> colsOf(static_cast<size_t>(m));
    std::vector<std::vector<double>> slopes(static_cast<size_t>(m));
    std::vector<std::vector<std::pair<int, int>>> rowsOf(static_cast<size_t>(n));
    for (int i = 0; i < m; ++i) {
        std::vector<int>& cols = colsOf[i];
        for (int v : varsOf[i])
            for (int e = 0; e < (columns[v].point ? 2 : 1); ++e)
                cols.push_back(columns[v].first + e);
        std::sort(cols.begin(), cols.end());
        slopes[i].assign(cols.size(), 0.0);
        for (int k = 0; k < static_cast<int>(cols.size()); ++k)
            rowsOf[cols[k]].push_back({i, k});
    }

    std::vector<double> x0(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        x0[j] = get(j);

    std::vector<double> r(static_cast<size_t>(m)), rPlus(static_cast<size_t>(m)),
        rMinus(static_cast<size_t>(m));
    // A drag asks for the band several times a step; its storage stays with
    // the thread, so a solve clears it instead of mapping fresh pages.
    thread_local std::vector<double> bandStore;
    Band a;
    a.shape(n, band, band, bandStore);
    std::vector<double> g(static_cast<size_t>(n)), d(static_cast<size_t>(n));
    double lambda = lambdaStart;

    for (int iter = 0; iter < maxIter && !broken.isEmpty(); ++iter) {
        if (timeUp())
            break;
        rows.evaluate(r);
        const double s = sumSquares(r);
        if (s < converged)
            break;
        // A residual or slope that is no number gives no step to trust.
        if (!allFinite(r))
            break;
        bool finite = true;
        for (int j = 0; j < n; ++j) {
            const std::vector<std::pair<int, int>>& touched = rowsOf[j];
            put(j, x0[j] + step);
            for (const auto& [i, k] : touched)
                rPlus[i] = rows.row(i);
            put(j, x0[j] - step);
            for (const auto& [i, k] : touched)
                rMinus[i] = rows.row(i);
            put(j, x0[j]);
            for (const auto& [i, k] : touched) {
                const double v = (rPlus[i] - rMinus[i]) / (2 * step);
                slopes[i][k] = v;
                finite = finite && std::isfinite(v);
            }
        }
        if (!finite)
            break;
        a.clear();
        bool stop = false;
        for (int p = 0; p < n; ++p) {
            if (p % 32 == 0 && timeUp()) {
                stop = true;
                break;
            }
            double gs = 0.0;
            for (const auto& [i, k] : rowsOf[p]) {
                const double jp = slopes[i][k];
                const std::vector<int>& cols = colsOf[i];
                const std::vector<double>& js = slopes[i];
                for (size_t q = 0; q < cols.size(); ++q)
                    a.at(p, cols[q]) += jp * js[q];
                gs += jp * r[i];
            }
            a.at(p, p) += lambda;
            g[p] = -gs;
        }
        if (stop)
            break;
        // Gaussian elimination with partial pivoting inside the band: more
        // than `lower` rows under the diagonal a column holds zeros, and a
        // pivot row holds zeros more than `lower + upper` columns right of it.
        for (int col = 0; col < n && !stop; ++col) {
            const int lastRow = std::min(n - 1, col + a.lower);
            const int lastCol = a.lastStored(col);
            int pivot = col;
            for (int row = col + 1; row <= lastRow; ++row)
                if (std::fabs(a.at(row, col)) > std::fabs(a.at(pivot, col)))
                    pivot = row;
            if (!(std::fabs(a.at(pivot, col)) >= pivotMin)) {
                stop = true;
                break;
            }
            if (pivot != col) {
                for (int k = col; k <= lastCol; ++k)
                    std::swap(a.at(pivot, k), a.at(col, k));
                std::swap(g[pivot], g[col]);
            }
            const double diag = a.at(col, col);
            for (int row = col + 1; row <= lastRow; ++row) {
                const double f = a.at(row, col) / diag;
                if (f == 0.0)
                    continue;
                for (int k = col; k <= lastCol; ++k)
                    a.at(row, k) -= f * a.at(col, k);
                g[row] -= f * g[col];
            }
        }
        if (stop)
            break;
        for (int row = n - 1; row >= 0; --row) {
            double sum = g[row];
            const int last = a.lastStored(row);
            for (int k = row + 1; k <= last; ++k)
                sum -= a.at(row, k) * d[k];
            d[row] = sum / a.at(row, row);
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

// The constraint solver: component collection, constant propagation, solve
// preparation and simplification, the drivers of the rule search, and commit.
#include "constraints/Solver.h"

#include "constraints/AngleCons.h"
#include "constraints/AngleSubCons.h"
#include "constraints/CompositeCons.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/SnapShot.h"
#include "constraints/SolveNode.h"
#include "core/LogStream.h"

#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <QElapsedTimer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace {
// Gathers the variables and constraints connected to a starting variable and moves values until no
// active constraint is violated. reset takes the current values as the baseline; after the
// caller's changes, solve simplifies the system, locks what moved, runs direct solves and then the
// searches while broken is not empty; finish commits the result or returns to the baseline. Writes
// are ruled by locks: a coordinate accepts a new value when the current level is at least its
// lock, and then takes that level as its lock. The broken list, kept current by updateCons, steers
// the stages.
bool finishing = false;

// Compares the target with the reset value, not the current value, so it picks out variables the
// caller moved or a snapshot placed, and not those a direct solve shifted.
bool targetMoved(const ConsVar* var)
{
    if (var->isPoint()) {
        auto* p = static_cast<const ConsPoint*>(var);
        return !Cons::dimEqual(p->targetX, p->resetX) || !Cons::dimEqual(p->targetY, p->resetY);
    }
    auto* v = static_cast<const ConsValue*>(var);
    return !Cons::dimEqual(v->targetValue, v->resetValue);
}

// More violated constraints than the interactive search's level limit.
constexpr int searchHandOver = 50;

// Direct solves applied one after another may keep handing a coordinate
// between two constraints at the same level; the pass count is bounded so
// such a pair cannot hold the solver forever.
int passLimit(int constraints)
{
    // Ten constraints allow 104 passes; the constant leaves small systems room to settle.
    return 4 * constraints + 64;
}
} // namespace

bool solverIsFinishing()
{
    return finishing;
}

Solver::Solver(ConsVar* var)
{
    initConstraintGlobals();
    if (var)
        var->getDependencies(&vars, &cons);
}

Solver::~Solver()
{
    unpinAll();
}

void Solver::addVar(ConsVar* var)
{
    if (var)
        var->getDependencies(&vars, &cons);
}

void Solver::pin(ConsVar* var)
{
    // Variables that are already read-only are not listed, so unpinAll clears just the flags that
    // were set here.
    if (!var || var->readOnly)
        return;
    if (std::find(pinned.begin(), pinned.end(), var) != pinned.end())
        return;
    var->setReadOnly(true, nullptr);
    pinned.push_back(var);
}

void Solver::unpinAll()
{
    // A pinned variable may have died in the meantime, so its liveness is checked before its flag
    // is touched.
    for (ConsVar* var : pinned)
        if (ConsVar::isLive(var))
            var->readOnly = false;
    pinned.clear();
}

// Makes the current values the baseline that finish measures against and rolls back to. Targets
// are set as well, so distance starts from zero, and locks return to 0 so that any level may
// write.
void Solver::reset()
{
    for (int i = 0; i < vars.count; ++i) {
        ConsVar* var = vars.at(i);
        if (!ConsVar::isLive(var))
            continue;
        if (var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(var);
            p->resetX = p->targetX = p->x;
            p->resetY = p->targetY = p->y;
            p->lockX = p->lockY = 0;
        } else {
            auto* v = static_cast<ConsValue*>(var);
            v->resetValue = v->targetValue = v->value;
            v->lock = 0;
        }
    }
    level = 0;
    updateCons(cons);
}

bool Solver::write(ConsValue* value, double v)
{
    // An equal level may overwrite: a lock of 2 refuses a write at level 1 and accepts one at
    // level 2 or 3, after which the lock is that level.
    if (level < value->lock)
        return false;
    value->value = v;
    value->lock = level;
    return true;
}

bool Solver::writeX(ConsPoint* point, double x)
{
    if (level < point->lockX)
        return false;
    point->x = x;
    point->lockX = level;
    return true;
}

bool Solver::writeY(ConsPoint* point, double y)
{
    if (level < point->lockY)
        return false;
    point->y = y;
    point->lockY = level;
    return true;
}

void Solver::set(ConsValue* value, double v)
{
    write(value, v);
    updateCons(value->constraints);
}

// The two coordinates are tested separately, so one may be refused while the other is written. The
// point's constraints are measured again in either case.
void Solver::set(ConsPoint* point, double x, double y)
{
    writeX(point, x);
    writeY(point, y);
    updateCons(point->constraints);
}

void Solver::setx(ConsPoint* point, double x)
{
    writeX(point, x);
    updateCons(point->constraints);
}

void Solver::sety(ConsPoint* point, double y)
{
    writeY(point, y);
    updateCons(point->constraints);
}

// An inactive constraint counts as not broken, whatever its error. Newly broken ones go to the end
// without duplicates, and this order is the one in which directCascade and the searches ask them.
void Solver::updateCons(const DynList<Constraint>& list)
{
    for (int i = 0; i < list.count; ++i) {
        Constraint* c = list.at(i);
        if (c->active && Cons::violated(std::fabs(c->error()))) {
            if (!broken.contains(c))
                broken.append(c);
        } else {
            broken.removeOne(c);
        }
    }
}

int Solver::directPasses()
{
    // A direct solve depends only on its variables and the level, so after
    // the first pass a constraint none of whose variables changed since it was
    // last asked would give the same answer and is skipped. The constraints
    // still to ask are kept as two sets of list positions: this pass's, which
    // a change ahead of the walk joins, and the next pass's, which a change at
    // or behind it joins. The passes apply the same rules in the same order as
    // walking every constraint each time, at the cost of what changes rather
    // than of the whole list per pass (a long chain settles one link a pass).
    const int n = cons.count;
    if (n == 0)
        return 0;
    // Each variable's constraints among the active ones, as list positions.
    static long long epoch = 0;
    // A new epoch makes the slots left on variables by earlier calls stale, so they need no
    // clearing pass.
    ++epoch;
    std::vector<int> start;
    start.reserve(size_t(vars.count) + 2);
    start.push_back(0);
    int slotCount = 0;
    for (int i = 0; i < n; ++i) {
        const Constraint* c = cons.at(i);
        if (!c->active)
            continue;
        for (int j = 0; j < c->count; ++j) {
            ConsVar* v = c->vars[j];
            if (v->directEpoch != epoch) {
                v->directEpoch = epoch;
                v->directSlot = slotCount++;
                start.push_back(0);
            }
            ++start[size_t(v->directSlot) + 1];
        }
    }
    // The counts were stored one place up, so running sums turn them into ranges: three variables
    // used 2, 1 and 1 times give 0, 2, 3, 4, and the users of slot s sit from start[s] up to
    // start[s + 1].
    for (int s = 0; s < slotCount; ++s)
        start[size_t(s) + 1] += start[size_t(s)];
    std::vector<int> users(size_t(start.back()));
    {
        // A write cursor for each slot, starting at the beginning of its range.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = 0; i < n; ++i) {
            const Constraint* c = cons.at(i);
            if (!c->active)
                continue;
            for (int j = 0; j < c->count; ++j) {
                const int s = c->vars[j]->directSlot;
                // A constraint naming one variable twice is asked once.
                if (fill[size_t(s)] == start[size_t(s)] || users[size_t(fill[size_t(s)] - 1)] != i)
                    users[size_t(fill[size_t(s)]++)] = i;
            }
        }
        // Ranges were sized by counting repeated names, so a slot can end with unused places; -1
        // marks them and ends the walk below.
        for (int s = 0; s < slotCount; ++s)
            for (int k = fill[size_t(s)]; k < start[size_t(s) + 1]; ++k)
                users[size_t(k)] = -1;
    }

    // One bit per list position, rounded up to whole words: 65 constraints take two.
    const size_t words = (size_t(n) + 63) / 64;
    std::vector<quint64> now(words), next(words);
    for (int i = 0; i < n; ++i)
        if (cons.at(i)->active)
            now[size_t(i) / 64] |= quint64(1) << (i % 64);
    int applied = 0;
    const int limit = passLimit(n);
    for (int pass = 0; pass < limit; ++pass) {
        bool any = false;
        for (size_t w = 0; w < words; ++w) {
            while (now[w]) {
                // Taking the lowest set bit visits constraints in list order. With bits 2 and 3
                // set, this gives 2 and the next line leaves bit 3. The word is read again on each
                // turn because an applied rule may add bits to it.
                const int i = int(w * 64) + std::countr_zero(now[w]);
                now[w] &= now[w] - 1;
                Constraint* c = cons.at(i);
                if (!c->active)
                    continue;
                ConsRule* rule = c->simpleSolve(this);
                if (!rule)
                    continue;
                if (rule->apply(this)) {
                    any = true;
                    ++applied;
                    // The constraints that read an edited variable may now answer differently. If
                    // constraint 3 changes a variable shared by 1, 3 and 7, then 7 is asked in
                    // this pass and 1 and 3 in the next.
                    for (int e = 0; e < rule->editCount(); ++e) {
                        const ConsVar* v = rule->edit(e)->var;
                        if (v->directEpoch != epoch)
                            continue; // no active constraint of this walk reads it
                        const int s = v->directSlot;
                        for (int k = start[size_t(s)]; k < start[size_t(s) + 1]; ++k) {
                            const int u = users[size_t(k)];
                            if (u < 0)
                                break;
                            std::vector<quint64>& set = u > i ? now : next;
                            set[size_t(u) / 64] |= quint64(1) << (u % 64);
                        }
                    }
                }
                rule->free();
            }
        }
        if (!any)
            break;
        // The walk has emptied "now", so after the swap "next" starts the following pass empty.
        now.swap(next);
    }
    return applied;
}

// Works at the constant level so that values the direct solves derive from read-only variables are
// locked as firmly as those variables. For example, an active midpoint whose two ends are constant
// becomes constant too. The level has to drop back afterwards, or later writes could override
// constants.
void Solver::findConstants()
{
    level = Cons::LockConst;
    for (int i = 0; i < vars.count; ++i)
        if (vars.at(i)->readOnly)
            vars.at(i)->lockAll();
    directPasses();
    level = 0;
}

void Solver::solveInit(SnapShot* snapshot)
{
    findConstants();
    level = 1;
    // What the caller changed since the reset is locked at level 1 and becomes its own target: an
    // x reset at 10 and dragged to 14 gets lock 1 and target 14. Coordinates that findConstants
    // locked are left alone.
    for (int i = 0; i < vars.count; ++i) {
        ConsVar* var = vars.at(i);
        if (var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(var);
            if (p->lockX == 0 && !Cons::dimEqual(p->x, p->resetX)) {
                p->lockX = 1;
                p->targetX = p->x;
            }
            if (p->lockY == 0 && !Cons::dimEqual(p->y, p->resetY)) {
                p->lockY = 1;
                p->targetY = p->y;
            }
        } else {
            auto* v = static_cast<ConsValue*>(var);
            if (v->lock == 0 && !Cons::dimEqual(v->value, v->resetValue)) {
                v->lock = 1;
                v->targetValue = v->value;
            }
        }
    }
    // The previous result is a starting guess. It goes to coordinates still at lock 0, so the
    // caller's own moves win, and it leaves them unlocked so the solve can move them again.
    if (snapshot && snapshot->used) {
        std::unordered_set<const ConsVar*> inSolver;
        for (int i = 0; i < vars.count; ++i)
            inSolver.insert(vars.at(i));
        for (int i = 0; i < snapshot->used; ++i) {
            const SnapShot::Edit* e = snapshot->edits.at(i);
            // The recorded pointer is looked up among this solver's variables before it is
            // followed.
            if (!inSolver.count(e->var))
                continue;
            if (e->var->isPoint()) {
                auto* p = static_cast<ConsPoint*>(e->var);
                if (p->lockX == 0)
                    p->x = p->targetX = e->x;
                if (p->lockY == 0)
                    p->y = p->targetY = e->y;
            } else {
                auto* v = static_cast<ConsValue*>(e->var);
                if (v->lock == 0)
                    v->value = v->targetValue = e->x;
            }
        }
    }
    // Values were assigned above without going through set, so the broken list is rebuilt in full
    // once the direct solves are done.
    directPasses();
    updateCons(cons);
}

bool Solver::solve(SolveType type, int ms, SnapShot* snapshot)
{
    if (type == SolveCommit)
        return true;
    // Midpoints go first: a midpoint constraint still active on a corner would make
    // buildComposites reject that corner.
    removeMidpoints();
    buildComposites();
    solveInit(snapshot);
    // Variables with a moved target are made read-only for the searches. This waits until after
    // solveInit, since findConstants would otherwise lock them as constants, and the flags are
    // taken back before returning.
    std::vector<ConsVar*> protectedVars;
    for (int i = 0; i < vars.count; ++i) {
        ConsVar* var = vars.at(i);
        if (!var->readOnly && targetMoved(var)) {
            var->readOnly = true;
            protectedVars.push_back(var);
        }
    }
    const int iterations = type == SolveInteractive ? 20 : 60;
    // The search repairs a few constraints at a time, and its cost grows
    // with the square of the violated ones; a system further from solved
    // than its narrow form's level limit (a figure perturbed as a whole) is
    // first brought near by the fallback, and the search repairs the rest.
    if (broken.count > searchHandOver)
        nrSolve(iterations, ms);
    if (!broken.isEmpty()) {
        if (type == SolveInteractive)
            treeSolve(2, 50, 5, ms);
        else
            treeSolve(8, 250, 12, ms);
    }
    if (!broken.isEmpty())
        nrSolve(iterations, ms);
    // Simplification is undone in reverse order. restoreMidpoints looks at broken to see whether
    // the solve succeeded, so the composites have to be off that list by then.
    breakComposites();
    restoreMidpoints();
    // The composites stood in for corners whose other angles they only model
    // while those stay acute; what was replaced is checked again here, so a
    // corner the composite got wrong is reported, never taken as solved.
    updateCons(cons);
    const bool ok = broken.isEmpty();
    for (ConsVar* var : protectedVars)
        var->readOnly = false;
    return ok;
}

// Sums over the broken list alone, so constraints within tolerance add nothing and a solved system
// gives exactly 0.
double Solver::error() const
{
    double sum = 0.0;
    for (int i = 0; i < broken.count; ++i)
        sum += std::fabs(broken.at(i)->error());
    return sum;
}

// Measures how far the sticky variables have strayed from their targets; the others may move
// freely without counting. A point off by 3 in x and 4 in y adds 5. treeSolve uses this to choose
// between solutions.
double Solver::distance() const
{
    double sum = 0.0;
    for (int i = 0; i < vars.count; ++i) {
        const ConsVar* var = vars.at(i);
        if (!var->sticky)
            continue;
        if (var->isPoint()) {
            auto* p = static_cast<const ConsPoint*>(var);
            const double dx = p->x - p->targetX;
            const double dy = p->y - p->targetY;
            if (!Cons::dimZero(dx) || !Cons::dimZero(dy))
                sum += std::hypot(dx, dy);
        } else {
            auto* v = static_cast<const ConsValue*>(var);
            sum += std::fabs(v->value - v->targetValue);
        }
    }
    return sum;
}

bool Solver::simplifyCons()
{
    removeMidpoints();
    return buildComposites();
}

void Solver::unsimplifyCons()
{
    breakComposites();
    restoreMidpoints();
}

void Solver::removeMidpoints()
{
    for (int i = 0; i < cons.count; ++i) {
        Constraint* c = cons.at(i);
        if (!c->active || c->kind != Constraint::Midpoint)
            continue;
        // A midpoint that was not moved, is not read-only and has no other active constraint
        // merely follows its ends, so it can be left out and computed afterwards.
        ConsPoint* m = c->point(0);
        if (m->readOnly || !Cons::dimEqual(m->x, m->resetX) || !Cons::dimEqual(m->y, m->resetY))
            continue;
        bool alone = true;
        for (int j = 0; j < m->constraints.count && alone; ++j) {
            const Constraint* other = m->constraints.at(j);
            if (other != c && other->active)
                alone = false;
        }
        if (!alone)
            continue;
        c->active = false;
        // An inactive constraint has to leave the list here, since the stages would otherwise go
        // on trying to repair it.
        broken.removeOne(c);
        removedMidpoints.append(c);
    }
}

void Solver::restoreMidpoints()
{
    // Read once before the loop, because updateCons below may change the list. After a failed
    // solve the constraints are switched on again without placing their points.
    const bool clean = broken.isEmpty();
    while (removedMidpoints.count) {
        Constraint* c = removedMidpoints.takeAt(removedMidpoints.count - 1);
        c->active = true;
        if (!clean)
            continue;
        ConsPoint* m = c->point(0);
        const ConsPoint* b = c->point(1);
        const ConsPoint* e = c->point(2);
        // Ends at 10 and 20 put the point at 15. These writes still obey the level rule, so a
        // coordinate with a higher lock keeps its value.
        writeX(m, (b->x + e->x) / 2);
        writeY(m, (b->y + e->y) / 2);
        updateCons(m->constraints);
    }
}

// Replaces a corner that is fully determined by a fixed angle and two fixed distances with one
// composite constraint. The corner must be free, unmoved since the reset and tied to nothing else
// that would need it; when in doubt the angle is left as it is.
bool Solver::buildComposites()
{
    bool built = false;
    // Composites append to cons during the loop, so the count is taken first to keep the scan on
    // the original constraints.
    const int existing = cons.count;
    for (int i = 0; i < existing; ++i) {
        Constraint* c = cons.at(i);
        if (!c->active || c->kind != Constraint::Angle)
            continue;
        auto* angle = static_cast<AngleCons*>(c);
        if (angle->subAngle || !angle->d()->readOnly)
            continue;
        ConsPoint* a = angle->a();
        ConsPoint* b = angle->b();
        ConsPoint* e = angle->c();
        if (b->readOnly || a == e || !Cons::dimEqual(b->x, b->resetX) || !Cons::dimEqual(b->y, b->resetY))
            continue;
        const DynList<Constraint> around = b->constraints; // shares the body; edits below copy on write
        DistanceCons* distA = nullptr;
        DistanceCons* distC = nullptr;
        int distances = 0;
        bool ok = true;
        for (int j = 0; j < around.count && ok; ++j) {
            Constraint* other = around.at(j);
            if (!other->active || other == angle)
                continue;
            if (other->kind == Constraint::Angle) {
                // Another angle at this corner is tolerated if its second point is one of this
                // angle's two outer points.
                ok = other->point(1) == a || other->point(1) == e;
                continue;
            }
            if (other->kind != Constraint::Distance) {
                ok = false;
                continue;
            }
            auto* d = static_cast<DistanceCons*>(other);
            // The distance must have a read-only value used by no other constraint, have axis 0
            // and not belong to a composite already. The counter comes last in the condition, so
            // it counts distances that pass the other tests, and a third one rejects the corner.
            if (d->composite || !d->c()->readOnly || d->c()->constraints.count != 1 || d->axis != 0 ||
                ++distances > 2) {
                ok = false;
                continue;
            }
            if (d->a() == a || d->b() == a)
                distA = d;
            else if (d->a() == e || d->b() == e)
                distC = d;
            else
                ok = false;
        }
        // One distance has to reach each outer point. Two distances to the same point leave the
        // other pointer null and are rejected here.
        if (!ok || distances != 2 || !distA || !distC || distA == distC)
            continue;
        CompositeCons* composite = CompositeCons::create(angle, distA, distC);
        composites.append(composite);
        composite->appendNew(cons);
        built = true;
    }
    return built;
}

bool Solver::breakComposites()
{
    const bool had = composites.count > 0;
    // Composites are taken down newest first, the reverse of how buildComposites added them.
    while (composites.count) {
        CompositeCons* composite = composites.takeAt(composites.count - 1);
        composite->demolish();
        composite->removeNew(cons);
        // Nothing may refer to the composite or its substitutes once they are gone.
        broken.removeOne(composite);
        for (int i = 0; i < composite->subs.count; ++i)
            broken.removeOne(composite->subs.at(i));
        delete composite;
    }
    return had;
}

// Commits or rolls back against the values stored by reset. On failure the variables return to
// those values without undo records or change notices; on success, those that moved beyond
// tolerance are recorded and announced.
void Solver::finish(bool ok, Undo* undo)
{
    unpinAll();
    // Raised around the loop so that code reached through changed() can ask solverIsFinishing
    // whether the change comes from a commit.
    finishing = true;
    for (int i = 0; i < vars.count; ++i) {
        ConsVar* var = vars.at(i);
        if (!ConsVar::isLive(var))
            continue;
        if (var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(var);
            if (!ok) {
                p->x = p->resetX;
                p->y = p->resetY;
                continue;
            }
            const double dx = p->x - p->resetX;
            const double dy = p->y - p->resetY;
            if (Cons::dimZero(dx) && Cons::dimZero(dy))
                continue;
            // The undo record holds the difference, not the old position: a move from x 10 to 14
            // stores 4. Without an undo object the change is still announced.
            if (undo)
                undo->add(new UndoEv2<Dim, Dim>(p, 801, Dim(dx), Dim(dy)), true);
            p->changed();
        } else {
            auto* v = static_cast<ConsValue*>(var);
            if (!ok) {
                v->value = v->resetValue;
                continue;
            }
            const double d = v->value - v->resetValue;
            if (Cons::dimZero(d))
                continue;
            if (undo)
                undo->add(new UndoEv1<Dim>(v, 800, Dim(d)), true);
            v->changed();
        }
    }
    finishing = false;
}

void Solver::dumpVars() const
{
    for (int i = 0; i < vars.count; ++i) {
        const ConsVar* var = vars.at(i);
        logPrintf("%3d ", i);
        if (var->isPoint()) {
            auto* p = static_cast<const ConsPoint*>(var);
            logPrintf("%2d,%-2d %.2f %.2f\n", p->lockX, p->lockY, p->x, p->y);
        } else {
            auto* v = static_cast<const ConsValue*>(var);
            logPrintf("%2d    %.2f\n", v->lock, v->value);
        }
    }
}

// Decides whether a coordinate with lock m may give way to the others. An untouched one may at any
// level above 0; a touched one needs a partner with a higher, non-constant lock, or partners that
// all share its lock or are constant. At level 3, lock 1 may move against 2, while lock 2 may not
// move against 1 and 2.
bool Solver::canMove(int m, std::initializer_list<int> others) const
{
    if (m >= level)
        return false;
    if (m == 0)
        return true;
    bool allSame = true;
    for (int o : others) {
        if (o > m && o < Cons::LockConst)
            return true;
        if (o != m && o != Cons::LockConst)
            allSame = false;
    }
    return allSame;
}

// Applies direct solves one at a time and starts again at the front of broken after each, because
// applying a rule changes that list. Given a node, the rules join it, so their cost counts and the
// node can undo and repeat them; without one they are freed at once.
void Solver::directCascade(SolveNode* keep)
{
    const int limit = passLimit(cons.count);
    for (int round = 0; round < limit && !broken.isEmpty(); ++round) {
        bool applied = false;
        for (int i = 0; i < broken.count; ++i) {
            ConsRule* rule = broken.at(i)->simpleSolve(this);
            if (!rule)
                continue;
            if (!rule->apply(this)) {
                rule->unapply(this);
                rule->free();
                continue; // a rule the level rule blocks entirely is no progress
            }
            if (keep)
                keep->addRule(rule);
            else
                rule->free();
            applied = true;
            break;
        }
        if (!applied)
            break;
    }
}

// Searches breadth first with a limited number of open nodes per level. Each round takes the
// oldest node, tries every candidate repair as a child one level up, lets directCascade finish
// what follows from it, and keeps the child if it solves the system or ranks well enough. Of
// several solutions, the one with the smallest distance wins.
void Solver::treeSolve(int width, int maxLevel, int maxStall, int ms)
{
    QElapsedTimer timer;
    if (ms > 0)
        timer.start();
    SolveNode* root = new SolveNode(this, nullptr);
    std::deque<SolveNode*> queue;
    queue.push_back(root);
    SolveNode* best = nullptr;
    double bestDrift = 0.0;
    DynList<ConsRule> candidates(false, false);

    while (!queue.empty()) {
        SolveNode* node = queue.front();
        queue.pop_front();
        // Out of time: the waiting nodes are dropped. A solution already found keeps its ancestors
        // alive, so root turns null only when the whole tree has gone.
        if (ms > 0 && timer.elapsed() > ms) {
            bool rootGone = SolveNode::prune(node);
            while (!queue.empty() && !rootGone) {
                rootGone = SolveNode::prune(queue.front());
                queue.pop_front();
            }
            queue.clear();
            if (rootGone)
                root = nullptr;
            break;
        }
        node->apply();
        // Applying the node sets the solver to the node's level; the children are made one higher,
        // which lets their rules overwrite what the node's path wrote.
        ++level;
        candidates.clear();
        for (int i = 0; i < broken.count; ++i)
            broken.at(i)->query(candidates, this);

        for (int r = 0; r < candidates.count; ++r) {
            ConsRule* rule = candidates.at(r);
            auto* child = new SolveNode(this, node);
            child->addRule(rule);
            child->apply();
            directCascade(child);
            bool keep = false;
            if (broken.isEmpty()) {
                const double d = distance();
                if (!best || (d < bestDrift && !Cons::dimEqual(d, bestDrift))) {
                    if (best)
                        SolveNode::prune(best); // node keeps its new child, so the prune stops below it
                    best = child;
                    bestDrift = d;
                    // A solution also limits further depth: found at level 4 with a stall limit of
                    // 5, it lowers the level limit to at most 9.
                    maxLevel = std::min(maxLevel, level + maxStall);
                    keep = true;
                }
            } else if (level < maxLevel) {
                // Counts generations without a better bestCost; a child that improves on its
                // parent starts again at 0.
                child->stall =
                    (child->bestCost < node->bestCost && !Cons::dimEqual(child->bestCost, node->bestCost))
                        ? 0
                        : node->stall + 1;
                if (child->stall < maxStall) {
                    int atLevel = 0;
                    int worstIndex = -1;
                    // Nodes are queued in order of level, so those at the child's level form the
                    // tail and the scan can stop at the first other level. It counts them and
                    // finds the worst.
                    for (int q = static_cast<int>(queue.size()) - 1;
                         q >= 0 && queue[q]->level == child->level; --q) {
                        ++atLevel;
                        if (worstIndex < 0 || queue[q]->compareTo(queue[worstIndex]) < 0)
                            worstIndex = q;
                    }
                    if (atLevel < width) {
                        queue.push_back(child);
                        // The level is full, so the child has to beat the worst waiting node
                        // strictly; on a tie the older node stays.
                        keep = true;
                    } else if (child->compareTo(queue[worstIndex]) > 0) {
                        SolveNode* worst = queue[worstIndex];
                        queue.erase(queue.begin() + worstIndex);
                        queue.push_back(child);
                        keep = true;
                        SolveNode::prune(worst); // not on the applied path: nothing to unapply
                    }
                }
            }
            const bool last = r == candidates.count - 1;
            // Applying the node again undoes the child just tried and resets the level, which then
            // has to be raised for the next candidate. A rejected child needs this too, since
            // deleting it would leave its moves behind. After a last child that is kept, the next
            // node's apply does the work.
            if (!keep || !last) {
                node->apply();
                ++level;
            }
            if (!keep)
                delete child;
        }
        candidates.clear(); // the rules belong to the children now
        // No child survived, so this branch is a dead end and is removed together with ancestors
        // that have nothing else left.
        if (node->children.isEmpty()) {
            if (SolveNode::prune(node))
                root = nullptr;
        }
    }

    if (best) {
        best->apply();
        // Deleting the tree does not unapply: the best path's values and locks stay.
        delete root;
    } else if (root) {
        // Nothing was solved, so the search's moves are taken back and the next stage starts from
        // the values that stood before it.
        root->unapply();
        delete root;
    }
}

// Takes one greedy step: of all candidate repairs for the broken constraints, it applies the best
// ranked and keeps no way back. Null means that no constraint had a repair to offer.
Constraint* Solver::solveIterative()
{
    // The level rises before the candidates are asked for, so values written in the previous step
    // are open to change.
    ++level;
    DynList<ConsRule> candidates(true, false);
    for (int i = 0; i < broken.count; ++i)
        broken.at(i)->query(candidates, this);
    if (candidates.isEmpty())
        return nullptr;
    ConsRule* chosen = candidates.at(0);
    for (int i = 1; i < candidates.count; ++i)
        if (candidates.at(i)->compareTo(chosen) > 0)
            chosen = candidates.at(i);
    chosen->apply(this);
    return chosen->constraint;
}

// Prefers the first direct solve on offer, applied at the current level, and raises the level
// through solveIterative when there is none. Returns the constraint that was acted on, or null
// when nothing is broken or no repair exists.
Constraint* Solver::solveSingle()
{
    if (broken.isEmpty())
        return nullptr;
    for (int i = 0; i < broken.count; ++i) {
        Constraint* c = broken.at(i);
        ConsRule* rule = c->simpleSolve(this);
        if (!rule)
            continue;
        rule->apply(this);
        rule->free();
        return c;
    }
    return solveIterative();
}

// Repeats greedy steps followed by direct solves, without backtracking, until the system is solved
// or the level, time or stall limit is reached. The moves made so far stay in place when it stops
// early.
void Solver::fastSolve(int maxLevel, int maxStall, int ms)
{
    QElapsedTimer timer;
    if (ms > 0)
        timer.start();
    bool recorded = false;
    double bestSum = 0.0;
    int stall = 0;
    while (!broken.isEmpty() && level < maxLevel) {
        if (ms > 0 && timer.elapsed() > ms)
            break;
        const double e = error();
        // The first round sets the mark to beat. Later the total error has to fall below the best
        // one by more than the tolerance, or the round counts towards the stall limit.
        if (!recorded || (e < bestSum && !Cons::dimEqual(e, bestSum))) {
            recorded = true;
            bestSum = e;
            stall = 0;
        } else if (++stall >= maxStall) {
            break;
        }
        if (!solveIterative())
            break;
        directCascade(nullptr);
    }
}

// Nodes of the solver's search tree: applying and unapplying a path of moves.
#include "constraints/SolveNode.h"

#include "constraints/ConsMath.h"
#include "constraints/Solver.h"

// Each node holds the rules that lead from its parent's state to its own, while the whole tree
// shares one Solver that can show a single path at a time. The appliedChild links mark that path:
// apply drops a competing branch, brings the ancestors in and then writes the node's own rules,
// and unapply takes them back from the deepest node up. Cost and drift add up along the path and
// rank nodes in compareTo. Deleting a node does not undo its moves, so unapply comes first when
// the old values are wanted.
SolveNode::SolveNode(Solver* s, SolveNode* p) : solver(s), parent(p), level(s->level)
{
    if (parent) {
        parent->children.append(this);
        cost = parent->cost;
        drift = parent->drift;
        bestCost = parent->bestCost;
        bestDrift = parent->bestDrift;
    } else {
        bestCost = solver->error();
        bestDrift = solver->distance();
    }
}

SolveNode::~SolveNode()
{
    while (children.count)
        delete children.at(children.count - 1); // each child takes itself off the list
    if (parent) {
        if (parent->appliedChild == this)
            parent->appliedChild = nullptr;
        parent->children.removeOne(this);
    }
    // rules go back to the free list with the owning list
}

void SolveNode::addRule(ConsRule* rule)
{
    rules.append(rule);
    cost += rule->cost;
    if (cost < bestCost && !Cons::dimEqual(cost, bestCost))
        bestCost = cost;
    drift += rule->drift;
    if (drift < bestDrift && !Cons::dimEqual(drift, bestDrift))
        bestDrift = drift;
}

void SolveNode::apply()
{
    if (appliedChild)
        appliedChild->unapply();
    if (parent && parent->appliedChild == this) {
        solver->level = level;
        return;
    }
    // The recursion stops at the nearest ancestor already on the path, and that ancestor's apply
    // removes the sibling branch before these rules are written.
    if (parent)
        parent->apply();
    // The node's moves were made at its own level; they are written again there.
    solver->level = level;
    for (int i = 0; i < rules.count; ++i)
        rules.at(i)->apply(solver);
    if (parent)
        parent->appliedChild = this;
    solver->level = level;
}

void SolveNode::unapply()
{
    if (appliedChild)
        appliedChild->unapply();
    // Rules are undone last to first, because a later rule may have overwritten what an earlier
    // one wrote.
    for (int i = rules.count - 1; i >= 0; --i)
        rules.at(i)->unapply(solver);
    if (parent) {
        solver->level = parent->level;
        if (parent->appliedChild == this)
            parent->appliedChild = nullptr;
    } else {
        solver->level = level;
    }
}

bool SolveNode::prune(SolveNode* node)
{
    // Climbs from a dead leaf, deleting ancestors until one still has another child. The node is
    // unapplied before deletion so that its moves do not linger in the solver.
    while (node->parent) {
        SolveNode* up = node->parent;
        if (up->appliedChild == node)
            node->unapply();
        delete node;
        if (up->children.count)
            return false;
        node = up;
    }
    if (node->appliedChild)
        node->appliedChild->unapply();
    delete node;
    return true;
}

// A positive result means this node is better, that is, cheaper. Drift decides when the costs are
// equal within tolerance.
int SolveNode::compareTo(const SolveNode* other) const
{
    if (!Cons::dimEqual(cost, other->cost))
        return cost < other->cost ? 1 : -1;
    if (!Cons::dimEqual(drift, other->drift))
        return drift < other->drift ? 1 : -1;
    return 0;
}

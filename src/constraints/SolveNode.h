// One node of the solver's search tree: the moves it adds to its parent's
// state, their summed score along the path, and its children.
#pragma once

#include "constraints/ConsRule.h"
#include "constraints/DynList.h"

class Solver;

class SolveNode {
public:
    SolveNode(Solver* solver, SolveNode* parent);
    SolveNode(const SolveNode&) = delete;
    SolveNode& operator=(const SolveNode&) = delete;
    ~SolveNode();

    void addRule(ConsRule* rule);
    void apply();
    void unapply();
    // Deletes the node and every ancestor left without children; answers
    // whether the root went as well.
    static bool prune(SolveNode* node);
    int compareTo(const SolveNode* other) const;

    Solver* solver;
    SolveNode* parent;
    SolveNode* appliedChild = nullptr;
    DynList<ConsRule> rules{true, false};
    int level = 0;
    double cost = 0.0;
    double drift = 0.0;
    double bestCost = 0.0;
    double bestDrift = 0.0;
    DynList<SolveNode> children{false, true};
    int stall = 0;
};

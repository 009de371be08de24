// One candidate move of the solver: new values for one or two variables,
// proposed by a constraint and scored by how much it lowers the violation of
// the constraints it touches and how far it pulls sticky variables.
#pragma once

#include "constraints/ConsRuleEdit.h"
#include "constraints/DynList.h"

#include <cstdint>

class Constraint;
class ConsPoint;
class ConsValue;
class Solver;

class ConsRule {
public:
    using Edit = ConsRuleEdit;
    using Axis = int;

    static ConsRule* alloc(Constraint* constraint, const char* label);
    static DynList<ConsRule>& freeRules();
    // Gives the rule (and its edits) back to the free lists.
    void free();

    void set(ConsValue* value, double v);
    void set(ConsPoint* point, Axis axis, double x, double y);
    void end();
    void addTo(DynList<ConsRule>& list);
    // Writes the edits under the solver's level rule; answers whether any
    // coordinate changed value or lock.
    bool apply(Solver* solver);
    void unapply(Solver* solver);
    // 1 when this rule is better, -1 when worse, 0 when equal.
    int compareTo(const ConsRule* other) const;
    int editCount() const { return edits.count; }
    Edit* edit(int i) const { return edits.at(i); }

    // Refusals of non-finite values so far (all labels) and labels seen.
    static long nonFiniteTotal();
    static int nonFiniteLabels();

    Constraint* constraint = nullptr;
    const char* label = nullptr;
    uint16_t fixedCount = 0;
    uint16_t brokenCount = 0;
    double cost = 0.0;
    double drift = 0.0;
    bool ended = false;
    DynList<Edit> edits{true, false};

private:
    Edit* findEdit(const ConsVar* var) const;
    void refuse(char which, double v);
};

template <> struct DynListDeleter<ConsRule> {
    // Owned rules are emptied and go back to the free list.
    static void destroy(ConsRule* rule);
};

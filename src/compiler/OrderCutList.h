// The order in which the machine carves one face's work: router work before
// laser work; rasters, then vector work, cut-throughs and edge routs; grouped
// by tool so a bit is loaded once; pockets cleared before the cuts that reach
// below their floor; inner cut-outs before the outline that frees the part;
// otherwise the nearest next.
#pragma once

#include "compiler/CutElement.h"

#include <QHash>
#include <QList>
#include <QSet>

class OrderCutList {
public:
    // An ordered map from canonical bit entry to that tool's elements; keys
    // iterate in the order of their first insertion, so one board always
    // compiles to the same order.
    class ToolMap {
    public:
        void append(BitEntry* key, CutElement* element);
        const QList<BitEntry*>& keys() const { return _keys; }
        QList<CutElement*>& operator[](BitEntry* key) { return _lists[key]; }
        bool contains(BitEntry* key) const { return _lists.contains(key); }

    private:
        QList<BitEntry*> _keys;
        QHash<BitEntry*, QList<CutElement*>> _lists;
    };

    struct Phase {
        ToolMap rasters;
        ToolMap vectors;
        ToolMap cutThrus;
        ToolMap edgeRouts;
    };

    class OrderCutNode {
    public:
        OrderCutNode(CutElement* element, OrderCutList* owner) : element(element), owner(owner) {}
        void insertInnerNode(OrderCutNode* node) { innerNodes.append(node); }
        void removeInnerNode(OrderCutNode* node);

        CutElement* element;
        OrderCutList* owner;
        QList<OrderCutNode*> innerNodes;
        QList<OrderCutNode*> outerNodes;
    };

    OrderCutList(bool rotary, int startX) : rotary(rotary), startX(startX) {}
    // Off: the nearest next is found by scanning every cut left (tests
    // compare the two ways).
    static bool nearestByGrid;
    ~OrderCutList();
    OrderCutList(const OrderCutList&) = delete;
    OrderCutList& operator=(const OrderCutList&) = delete;

    void insert(CutElement* element);
    void sort();
    CutElement* takeNext();

    BitEntry* addUniqueBit(BitEntry* entry);
    Phase& phaseFor(BitEntry* entry);
    int pocketWaits() const { return pocketDeps.size(); }

private:
    using List = QList<CutElement*>;
    using Done = QSet<CutElement*>;

    void sortPhase(Phase& phase, CutElement*& last, bool byContainment);
    void sortByDist(List list, CutElement*& last, Done* done);
    void sortByCut(const List& list, CutElement*& last);
    void sortVectors(const List& list, CutElement*& last, bool byContainment);
    void findPocketDeps(Phase& phase);
    bool depsDone(CutElement* element, const Done& done) const;
    void insertCut(CutElement* element);
    CutElement* takeClosest(CutElement* last);
    // The indexes among the vector keys of the continuing tool (same as the
    // last element's) and the hand-over tool (the last other vector tool that
    // also cuts through), or -1.
    void findToolRoles(Phase& phase, CutElement* last, int& continuing, int& handOver) const;

    bool rotary;
    int startX;
    QList<OrderCutNode*> allNodes;
    QList<OrderCutNode*> freeNodes;
    Phase regular;
    Phase laser;
    List ordered;
    QList<BitEntry*> uniqueBits;
    QHash<CutElement*, List> pocketDeps;
};

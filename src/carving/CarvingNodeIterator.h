// A depth-first walk over a face's node tree, forward or backward, handing out
// only the nodes that pass a filter (groups, carvings, selected nodes). Each
// level walks its own copy of its list, so edits of an entered list do not
// change what the walk hands out; the nodes must stay alive meanwhile.
#pragma once

#include <QList>

class CarvingNode;

class CarvingNodeIterator {
public:
    // Filter bits; they combine (groups and carvings together pass nothing).
    enum Filter { All = 0, GroupsOnly = 1, CarvingsOnly = 2, SelectedOnly = 4 };

    CarvingNodeIterator(const QList<CarvingNode*>& roots, int filter);

    CarvingNode* toFirst();
    CarvingNode* toLast();
    // One step; null at the end (and on every further step).
    CarvingNode* nav(bool forward);

    CarvingNode* current = nullptr;
    int filter;
    const QList<CarvingNode*>* roots;

private:
    struct Level {
        QList<CarvingNode*> nodes;
        qsizetype cursor;
    };
    bool passes(const CarvingNode* node) const;

    QList<Level> stack;
};

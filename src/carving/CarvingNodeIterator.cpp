// Depth-first walks over a face tree.
#include "carving/CarvingNodeIterator.h"

#include "carving/CarvingGroup.h"

// Walks the tree with an explicit stack of levels, each a copied list with a cursor, and starts on
// the first passing node. The root list is kept by pointer and copied again by toFirst() and
// toLast(), so it must outlive the walk.
CarvingNodeIterator::CarvingNodeIterator(const QList<CarvingNode*>& rootList, int f) : filter(f), roots(&rootList)
{
    toFirst();
}

CarvingNode* CarvingNodeIterator::toFirst()
{
    stack.clear();
    stack.append(Level{*roots, 0});
    return nav(true);
}

CarvingNode* CarvingNodeIterator::toLast()
{
    stack.clear();
    // The cursor stands behind the last entry because a backward step decrements before it reads.
    stack.append(Level{*roots, roots->size()});
    return nav(false);
}

bool CarvingNodeIterator::passes(const CarvingNode* node) const
{
    if ((filter & CarvingsOnly) && node->type != CarvingNode::CarvingNodeType)
        return false;
    if ((filter & GroupsOnly) && node->type != CarvingNode::GroupNodeType)
        return false;
    if ((filter & SelectedOnly) && !node->selected)
        return false;
    return true;
}

// A group is handed out before its children in both directions, so a backward walk is not the
// exact reverse of a forward one.
CarvingNode* CarvingNodeIterator::nav(bool forward)
{
    while (!stack.isEmpty()) {
        Level& level = stack.last();
        CarvingNode* entry = nullptr;
        if (forward) {
            if (level.cursor >= level.nodes.size()) {
                stack.removeLast();
                continue;
            }
            entry = level.nodes[level.cursor++];
        } else {
            if (level.cursor <= 0) {
                stack.removeLast();
                continue;
            }
            entry = level.nodes[--level.cursor];
        }
        // Groups are entered whether or not they pass themselves.
        if (entry->type == CarvingNode::GroupNodeType) {
            // Appending may move the stack's storage, so `level` must not be used after this.
            if (const auto* group = dynamic_cast<const CarvingGroup*>(entry))
                stack.append(Level{group->children, forward ? 0 : group->children.size()});
        }
        if (passes(entry)) {
            current = entry;
            return current;
        }
    }
    current = nullptr;
    return nullptr;
}

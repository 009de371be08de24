// Reads DXF workspace item records (boards, lists, groups and shapes, which refer to each other
// by tag) and checks that what a read hands out is a sound tree with one owner per item.
#include "FuzzSupport.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFContainerRecursiveIterator.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFShape.h"

#include <QSet>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Every item of an owned tree once, listed by its parent, nested within the loader's bound.
void check(DXFModelItem* root, QSet<DXFModelItem*>* seen, QSet<DXFEntity*>* entities)
{
    std::vector<std::pair<DXFModelItem*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [item, depth] = pending.back();
        pending.pop_back();
        if (depth > DXFModelItemLoader::kMaxDepth + 1 || seen->contains(item))
            std::abort();
        seen->insert(item);
        if (auto* shape = dynamic_cast<DXFShape*>(item)) {
            for (DXFEntity* e : shape->entities()) {
                if (entities->contains(e))
                    std::abort();
                entities->insert(e);
            }
            shape->getBoundingBox();
        }
        if (auto* c = dynamic_cast<DXFContainer*>(item)) {
            for (DXFModelItem* child : c->childItems()) {
                if (child->parentItem() != c)
                    std::abort();
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    if (auto* c = dynamic_cast<DXFContainer*>(root)) {
        DXFContainerRecursiveIterator it(c);
        for (it.first(); it.isValid(); it.next())
            it.currentItem()->getBoundingBox();
    }
}

void readItems(const QByteArray& input)
{
    FuzzSupport::Stream stream(input);
    std::vector<std::unique_ptr<DXFModelItem>> owned;
    QSet<DXFModelItem*> seen;
    QSet<DXFEntity*> entities;
    // Later records may refer back to earlier items: all stay alive until the last read.
    for (int i = 0; i < 16; ++i) {
        DXFModelItem* root = nullptr;
        if (!DXFModelItemLoader::load(stream.get(), &root))
            break;
        if (root) {
            check(root, &seen, &entities);
            owned.emplace_back(root);
        }
    }
}

DXFShape* shapeIn(DXFModelItem* parent, double x)
{
    return new DXFShape(new DXFLine(DxfLineData{x, 0, 0, x + 1, 1, 0}), parent);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    DXFList unassigned(nullptr, QStringLiteral("Unassigned List"));
    DXFList deleted(nullptr, QStringLiteral("Deleted List"));
    DXFBoard board(nullptr, QStringLiteral("Board1"), DoubleRect{0, 0, 10, 10}, 0.5, 0.5);
    auto* group = new DXFGroup(&board, QStringLiteral("Group1"));
    shapeIn(group, 1);
    new DXFShape(QList<DXFEntity*>{new DXFBezierSpline(DoublePoint(0, 0), DoublePoint(1, 2),
                                                       DoublePoint(3, 2), DoublePoint(4, 0))},
                 group, QStringLiteral("S"));
    shapeIn(&board, 3);
    shapeIn(&unassigned, 20);
    shapeIn(&deleted, 30)->setActive(false);
    seeds.add(QStringLiteral("tree"), FuzzSupport::written([&](Fio* f) {
                  return board.save(f) && deleted.save(f) && unassigned.save(f);
              }));
    // A shape first: its record carries its whole board.
    DXFShape* last = shapeIn(&board, 5);
    seeds.add(QStringLiteral("shape-first"), FuzzSupport::written([&](Fio* f) { return last->save(f); }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Quiet: the readers log every refusal.
    FuzzSupport::application();
    readItems(FuzzSupport::bytes(data, size));
    return 0;
}

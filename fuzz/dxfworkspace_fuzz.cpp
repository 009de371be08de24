// Reads DXF workspace records (the model with its boards, lists, groups, shapes and undo history,
// which refer to each other by tag) and checks that what a read hands out is a sound workspace:
// one owner per item and entity, a tree without cycles, and a history that undoes and redoes.
// The first byte picks the reader: 0 the model record, 1 a whole ".dws" file (the dialog's four
// settings, then the model) read as the workspace dialog reads it.
#include "FuzzSupport.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFWorkspaceFile.h"

#include <QSet>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Every item of the tree once, listed by its parent, nested within the loader's bound.
void check(DXFModel& model)
{
    QSet<DXFModelItem*> seen;
    QSet<DXFEntity*> entities;
    for (DXFModelItem* root : model.topLevelItems()) {
        std::vector<std::pair<DXFModelItem*, int>> pending{{root, 0}};
        while (!pending.empty()) {
            auto [item, depth] = pending.back();
            pending.pop_back();
            if (depth > DXFModelItemLoader::kMaxDepth + 1 || seen.contains(item))
                std::abort();
            seen.insert(item);
            if (auto* shape = dynamic_cast<DXFShape*>(item)) {
                for (DXFEntity* e : shape->entities()) {
                    if (entities.contains(e))
                        std::abort();
                    entities.insert(e);
                }
            }
            if (auto* c = dynamic_cast<DXFContainer*>(item)) {
                for (DXFModelItem* child : c->childItems()) {
                    if (child->parentItem() != c)
                        std::abort();
                    pending.emplace_back(child, depth + 1);
                }
            }
            item->getBoundingBox();
            item->getTopLevelParent();
        }
    }
}

void readModel(const QByteArray& input, bool wholeFile)
{
    std::unique_ptr<DXFModel> model;
    if (wholeFile) {
        DXFWorkspaceFile::Settings settings;
        model.reset(DXFWorkspaceFile::read(input, &settings));
        if (model && (settings.previewUnits < 0 || settings.previewUnits > 2 || !(settings.scaleFactor > 0)))
            std::abort();
    } else {
        FuzzSupport::Stream stream(input);
        model.reset(DXFModel::load(stream.get()));
    }
    if (!model)
        return;
    check(*model);
    // A sound history walks back and forth, and the edits run on what was read.
    for (int i = 0; i < 8; ++i)
        model->undo();
    check(*model);
    for (int i = 0; i < 8; ++i)
        model->redo();
    check(*model);
    model->selectAll(true);
    model->updateItemHierarchy(true);
    model->deleteSelectedItems();
    model->undo();
    check(*model);
    // Joining and cutting work on the geometry read: each leaves a sound tree and undoes whole.
    model->selectAll(true);
    model->autoConnectSelectedItems(0.5, nullptr);
    check(*model);
    model->selectAll(true);
    model->splitSelectedItemsAcrossBoards();
    check(*model);
    model->undo();
    model->undo();
    check(*model);
}

std::unique_ptr<DXFModel> drawing()
{
    DXFEntityList list;
    for (int i = 0; i < 4; ++i)
        list.append(new DXFLine(DxfLineData{2.0 * i, 0, 0, 2.0 * i + 1, 1, 0}));
    return std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
}

QList<DXFShape*> shapes(DXFModel& m)
{
    QList<DXFShape*> out;
    for (DXFModelItem* item : m.unassignedList()->childItems())
        if (auto* s = dynamic_cast<DXFShape*>(item))
            out.append(s);
    return out;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    auto m = drawing();
    seeds.add(QStringLiteral("drawing"), 0, FuzzSupport::written([&](Fio* f) { return m->save(f); }));
    const QList<DXFShape*> s = shapes(*m);
    s[0]->setSelected(true);
    s[1]->setSelected(true);
    m->groupSelectedItems();
    m->selectAll(false);
    s[2]->setSelected(true);
    m->addBoard(DoublePoint(4, 4), true, 0.25, 0.25);
    m->addBoard(DoublePoint(3, 2), false, 0, 0);
    seeds.add(QStringLiteral("boards-and-group"), 0, FuzzSupport::written([&](Fio* f) { return m->save(f); }));
    m->selectAll(false);
    s[3]->setSelected(true);
    m->deleteSelectedItems();
    seeds.add(QStringLiteral("deletion"), 0, FuzzSupport::written([&](Fio* f) { return m->save(f); }));
    {
        // A history that holds a join and a split across the boards.
        auto joined = drawing();
        joined->createBoard(new DXFBoard(nullptr, QStringLiteral("Cut"), DoubleRect{0, 0, 3, 0.5}, 0, 0), 0);
        joined->selectAll(true);
        joined->autoConnectSelectedItems(1.5, nullptr);
        joined->selectAll(true);
        joined->splitSelectedItemsAcrossBoards();
        seeds.add(QStringLiteral("joined-and-split"), 0, FuzzSupport::written([&](Fio* f) { return joined->save(f); }));
    }
    auto* made = new DXFShape(QList<DXFEntity*>{new DXFLine(DxfLineData{9, 9, 0, 10, 10, 0})}, nullptr,
                              QStringLiteral("Made"));
    made->setParentItem(m->unassignedList());
    m->createShape(made, m->unassignedList());
    m->undoHistory()->push(new DXFCreateShapeEvent(m.get(), made, false));
    m->undoHistory()->push(new DXFDummyEvent);
    m->undo();
    m->undo();
    seeds.add(QStringLiteral("undone-creation"), 0, FuzzSupport::written([&](Fio* f) { return m->save(f); }));
    // Whole workspace files as the dialog's save writes them.
    DXFWorkspaceFile::Settings settings;
    seeds.add(QStringLiteral("workspace-file"), 1, DXFWorkspaceFile::bytes(settings, *m));
    settings.previewUnits = 2;
    settings.scaleFactor = 2.5;
    settings.horizontalMargin = settings.verticalMargin = 12.7;
    seeds.add(QStringLiteral("workspace-file-mm"), 1, DXFWorkspaceFile::bytes(settings, *drawing()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Quiet: the readers log every refusal.
    FuzzSupport::application();
    if (size == 0)
        return 0;
    readModel(FuzzSupport::bytes(data + 1, size - 1), data[0] % 2 == 1);
    return 0;
}

/*
 * Keeps a tree row in step with the piece data behind it. The constructors either clone a mesh
 * into new data or take over the data passed in, and the destructor frees whatever the item holds
 * by then, which StlModifyEvent may have swapped. Name and icon are copied into column 0, so a
 * later change has to go through setName or updatePixmap to show.
 */
#include "slicer/StlSliceItem.h"

#include "mesh/StlShape.h"
#include "mesh/dialogs/STLWin.h"

#include <QIcon>
#include <QPixmap>

StlSliceItem::StlSliceItem(QTreeWidget* tree, StlShape* mesh, StlSliceData::Type type)
    : QTreeWidgetItem(tree, 0), data(new StlSliceData(mesh, type))
{
    setText(0, data->name);
}

StlSliceItem::StlSliceItem(StlSliceItem* parent, StlShape* mesh, StlSliceData::Type type)
    : QTreeWidgetItem(parent, 0), data(new StlSliceData(mesh, type))
{
    setText(0, data->name);
    setFlags(flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

StlSliceItem::StlSliceItem(StlSliceItem* parent, StlSliceData* d) : QTreeWidgetItem(parent, 0), data(d)
{
    setText(0, data->name);
    setIcon(0, QIcon(QPixmap::fromImage(data->thumbnail)));
    if (data->type != StlSliceData::Divided)
        setFlags(flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

StlSliceItem::StlSliceItem(QTreeWidget* tree, StlSliceData* d) : QTreeWidgetItem(tree, 0), data(d)
{
    setText(0, data->name);
    setIcon(0, QIcon(QPixmap::fromImage(data->thumbnail)));
}

StlSliceItem::~StlSliceItem()
{
    delete data;
}

Qt::GlobalColor StlSliceItem::frameColor(StlSliceData::Type type)
{
    switch (type) {
    case StlSliceData::Working: return Qt::blue;
    case StlSliceData::Slice: return Qt::green;
    case StlSliceData::Divided: return Qt::black;
    // Section, the one kind without a case, lands here.
    default: return Qt::white;
    }
}

void StlSliceItem::updatePixmap(STLWin* view)
{
    if (!view || !data->shape)
        return;
    // Kept in the data as well as the icon, so an item built from this data later has its picture
    // without a view.
    data->thumbnail = view->makeImage(*data->shape, 32, 32, QColor(frameColor(data->type)));
    setIcon(0, QIcon(QPixmap::fromImage(data->thumbnail)));
}

void StlSliceItem::setName(const QString& name)
{
    // The name first: the text change reaches the wizard's rename handler,
    // which must see nothing new.
    data->name = name;
    setText(0, name);
}

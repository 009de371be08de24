/*
 * Swaps the item's data pointer; the undone flag, which the undo stack sets before it calls undo,
 * tells the destructor which data the item dropped.
 */
#include "slicer/StlModifyEvent.h"

#include "slicer/StlSliceItem.h"

#include <QIcon>
#include <QPixmap>

StlModifyEvent::~StlModifyEvent()
{
    delete (undone ? newData : oldData);
}

void StlModifyEvent::undo()
{
    item->data = oldData;
    refresh();
}

void StlModifyEvent::redo()
{
    item->data = newData;
    refresh();
}

void StlModifyEvent::refresh()
{
    item->setText(0, item->data->name);
    item->setIcon(0, QIcon(QPixmap::fromImage(item->data->thumbnail)));
}

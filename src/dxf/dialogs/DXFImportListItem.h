// One row of the workspace tree list: an item's name, kept in step with the item's selection and
// its place in the tree.
#pragma once

#include <QObject>
#include <QTreeWidgetItem>

class DXFModelItem;

class DXFImportListItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT
public:
    DXFImportListItem(QTreeWidgetItem* parent, DXFModelItem* item);
    DXFImportListItem(QTreeWidget* list, DXFModelItem* item);

    // Selects the model item, then shows the item's flag.
    virtual void setSelected(bool selected);
    // In the workspace list the deleted list sorts after every other row;
    // other rows sort by name, numbers in names by their value.
    bool operator<(const QTreeWidgetItem& other) const override;

    DXFModelItem* item() const { return _item; }

public slots:
    void doUpdate();
    void updateSelection(DXFModelItem* item);

private:
    DXFModelItem* _item;
};

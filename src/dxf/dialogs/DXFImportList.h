// The tree of the DXF workspace beside its view: one row per item, renamed in place, with drops
// that move the model's selection and the undo, redo and delete keys.
#pragma once

#include <QByteArray>
#include <QTreeWidget>

#include <map>

class DXFModel;
class DXFModelItem;
class DXFImportListItem;

class DXFImportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DXFImportList(QWidget* parent = nullptr);

    void initialize(DXFModel* model);
    void startItemRename(DXFModelItem* item);

    DXFModel* model() const { return _model; }
    DXFImportListItem* rowOf(DXFModelItem* item) const;
    size_t rowCount() const { return _rows.size(); }
    // The MIME format of the list's drags.
    static QString dragMimeType();

signals:
    void createContextMenu(const QPoint& globalPosition);

public slots:
    void importListItemChanged(QTreeWidgetItem* row, int column);
    void importListContextMenuRequested(const QPoint& position);
    void created(DXFModelItem* pItem);
    void updateAll();
    void removed(DXFModelItem* pItem);
    void dropEvent(QDropEvent* pEvent) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Where a drop came from; tests stand in for a real drag here.
    virtual QObject* dropSource(const QDropEvent* event) const;

private:
    void _forget(QTreeWidgetItem* row);

    QByteArray _dragFormat = QByteArrayLiteral("dxfTextDrag_subtype");
    DXFModel* _model = nullptr;
    std::map<DXFModelItem*, DXFImportListItem*> _rows;
};

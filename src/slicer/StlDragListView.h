// The slicing wizard's piece tree: pieces are merged by dragging one onto
// another inside the tree, and the wizard decides whether a drop is taken.
#pragma once

#include <QTreeWidget>

class QMimeData;
class StlSliceItem;

class StlDragListView : public QTreeWidget {
    Q_OBJECT
public:
    // What the wizard answers for a drop of `dragged` onto `target`.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual bool acceptDrop(StlSliceItem* target, StlSliceItem* dragged) = 0;
    };

    struct StlDrag {
        static const char* const _stlMime; // "application/vnd.tykworks.stl"
    };

    explicit StlDragListView(QWidget* parent = nullptr, const char* name = nullptr,
                             Qt::WindowFlags flags = {});
    ~StlDragListView() override;

    // The payload of a drag of `item` from this view: a token of this drag,
    // never an address. Also makes `item` the drag item.
    QMimeData* makeDragData(QTreeWidgetItem* item);

    QTreeWidgetItem* hoverItem = nullptr;
    QTreeWidgetItem* dragItem = nullptr;
    Listener* listener = nullptr; // not owned

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Names the drag this view started; 0 while none runs. Any other value in
    // a payload (another view, another program) matches nothing here.
    quint64 m_dragToken = 0;
};

// An item of the DXF workspace tree: a board or list at the top, groups inside, shapes as the
// leaves. Every item has a name, a parent that lists it, a selected flag and an active flag.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"

#include <QObject>
#include <QString>

class Fio;

class DXFModelItem : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4D49; // "MI"
    static constexpr unsigned short kVersion = 1;

    // Appends the new item to the parent's children when the parent is a container.
    DXFModelItem(DXFModelItem* parent, QString name);
    // Copies the members and the parent pointer; the copy is not listed by the parent.
    DXFModelItem(const DXFModelItem& other);
    DXFModelItem& operator=(const DXFModelItem&) = delete;
    ~DXFModelItem() override = default;

    virtual DoubleRect getBoundingBox() { return DoubleRect(); }
    virtual void moveBy(double, double) {}
    virtual void resize(double, double) {}
    virtual void setSelected(bool selected);
    virtual void scale(double factor) = 0;
    virtual void flip(double value, DoublePoint::Axis axis) = 0;
    virtual void rotate(const DoublePoint& centre, double angle) = 0;
    virtual void emitUpdate() { emit update(); }
    virtual bool save(Fio* fio) const = 0;
    // The item part: name, flags and the parent (read, not listed by it).
    virtual bool load(Fio* fio);
    virtual bool hit(DoublePoint point, double* distance, double tolerance);

    // The outermost ancestor; null for an item without parent.
    DXFModelItem* getTopLevelParent() const;
    // The head, the tag and, when the item is new to the stream, the item part.
    bool save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const;

    const QString& name() const { return _name; }
    void setName(const QString& name) { _name = name; }
    DXFModelItem* parentItem() const { return _pParent; }
    void setParentItem(DXFModelItem* parent) { _pParent = parent; }
    bool isSelected() const { return _selected; }
    bool isActive() const { return _active; }
    void setActive(bool active) { _active = active; }
    // The order the model gives its items when it makes, adopts or reads them: the selection and
    // the group set are walked in this order, the same on every run.
    quint64 serial() const { return _serial; }
    void setSerial(quint64 serial) { _serial = serial; }
    // Set while the model has taken the item out in bulk and no longer follows its selection;
    // the model's connection stays, and the model disregards what the item reports meanwhile.
    bool isUnfollowed() const { return _unfollowed; }
    // Asks for the item's object data, which its signals read, ahead of a walk over thousands
    // of items that emits them; it changes nothing.
    void prefetchObjectData() const { __builtin_prefetch(d_ptr.data()); }
    void setUnfollowed(bool unfollowed) { _unfollowed = unfollowed; }

signals:
    void update();
    void updateSelection(DXFModelItem* item);

protected:
    QString _name;
    DXFModelItem* _pParent = nullptr;
    bool _selected = false;
    bool _active = true;
    bool _unfollowed = false;
    quint64 _serial = 0;
};

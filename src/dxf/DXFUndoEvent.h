// One recorded change of the workspace. A user edit is a step: a run of events whose last has
// the step-end flag set; undo and redo walk whole steps.
#pragma once

#include <QList>

class DXFModel;
class DXFModelItem;
class Fio;

class DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5545; // "UE"
    static constexpr unsigned short kVersion = 1;

    // Whether an event brings an item into the workspace or takes it out: such an event owns
    // its item while the item is in no tree (an undone creation, a done deletion).
    enum Life { LifeNone, LifeCreates, LifeDeletes };

    explicit DXFUndoEvent(bool stepEnd = true) : _stepEnd(stepEnd) {}
    DXFUndoEvent(const DXFUndoEvent&) = delete;
    DXFUndoEvent& operator=(const DXFUndoEvent&) = delete;
    virtual ~DXFUndoEvent() = default;

    // The whole record: the head and tag, then, new to the stream, the event part and the body.
    virtual bool save(Fio* fio) const = 0;
    // From the event part on.
    virtual bool load(Fio* fio) = 0;
    virtual void execUndo() = 0;
    virtual void execRedo() = 0;

    // What a read workspace is checked against: the model and the items the event refers to,
    // and the one item a creation or deletion event is about.
    virtual DXFModel* model() const { return nullptr; }
    virtual QList<DXFModelItem*> items() const { return {}; }
    virtual Life life() const { return LifeNone; }
    virtual DXFModelItem* lifeItem() const { return nullptr; }
    // Lets go of the life item without destroying it (a refused record frees each object once).
    virtual void releaseLifeItem() {}
    // The item the event owns in its present state, or null.
    DXFModelItem* ownedItem() const
    {
        const Life l = life();
        return (l == LifeCreates && _undone) || (l == LifeDeletes && !_undone) ? lifeItem() : nullptr;
    }

    bool isUndone() const { return _undone; }
    void setUndone(bool undone) { _undone = undone; }
    bool isStepEnd() const { return _stepEnd; }

    // Writes the class head and the tag and, when the event is new to the stream, the event
    // part and the class head again; the class then writes its body.
    bool save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const;

    // Readers of an event's values. The record layer reads "nan" and "inf" as numbers: no value
    // of an event is either.
    static bool readFinite(Fio* fio, double* value);
    static bool readModel(Fio* fio, DXFModel** model);
    // Fails unless the record is an item of the kind T.
    template <class T> static bool readItem(Fio* fio, T** item)
    {
        DXFModelItem* read = nullptr;
        if (!_readAnyItem(fio, &read))
            return false;
        *item = dynamic_cast<T*>(read);
        return *item != nullptr || refuse(fio);
    }
    // Records the corrupted-record text; always false.
    static bool refuse(Fio* fio);

protected:
    // The event part and the class head; the class version read, 0 on failure.
    unsigned short _loadHead(Fio* fio, unsigned short magic, unsigned short newest);

    // True while the change is undone.
    bool _undone = false;
    bool _stepEnd = true;

private:
    static bool _readAnyItem(Fio* fio, DXFModelItem** item);
};

// The workspace's undo history: events in order, the number in effect, and the state the undo
// and redo buttons follow. It owns its events.
#pragma once

#include <QList>
#include <QObject>

class DXFUndoEvent;
class Fio;

class DXFUndo : public QObject {
    Q_OBJECT
public:
    enum UndoState { NothingToUndo = 0, CanUndo = 1, CanRedo = 2, CanUndoRedo = 3 };
    Q_ENUM(UndoState)

    static constexpr unsigned short kMagic = 0x554E; // "UN"
    static constexpr unsigned short kVersion = 1;

    DXFUndo();
    ~DXFUndo() override;

    // Drops the redo tail (last first), takes the event over and appends it.
    void push(DXFUndoEvent* event);
    // Makes room for count more events ahead of a step that records thousands of them, so that
    // the list grows once and not step by step; it records nothing.
    void reserve(qsizetype count) { _events.reserve(_events.size() + count); }
    // Back to the previous step end, newest first.
    void undo();
    // Forward through the next step end, or to the end of a tail without one.
    void redo();
    // Applies the state rule to the position and the count and announces the state.
    void updateState();

    virtual bool save(Fio* fio) const;
    // Null on failure (the events read so far are destroyed without the items they refer to);
    // *fresh tells whether the history is new rather than one read before. The stored position
    // and state are taken as they are: the reader of the workspace checks them.
    static DXFUndo* load(Fio* fio, bool* fresh = nullptr);
    // Forgets the events without destroying them (a refused workspace frees each object once).
    void releaseEvents() { _events.clear(); }

    UndoState state() const { return _state; }
    quint32 position() const { return _position; }
    const QList<DXFUndoEvent*>& events() const { return _events; }

signals:
    void stateChanged(DXFUndo::UndoState state);

private:
    // The record after its head and tag.
    static DXFUndo* _loadBody(Fio* fio);

    QList<DXFUndoEvent*> _events;
    // The events below it are done, the others undone; never above the count.
    quint32 _position = 0;
    UndoState _state = NothingToUndo;
};

// A document's undo history: the recorded changes with the split between done
// and undone ones, divided into user steps by labelled check points.
#pragma once

#include "core/UndoHistoryTarget.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Undo : public QObject, public UndoHistoryTarget {
    Q_OBJECT
public:
    // Keeps at most `maxCheckPoints` user steps (at least one).
    explicit Undo(int maxCheckPoints);
    ~Undo() override;

    // Records a change the caller has already applied; drops the undone part
    // and trims the oldest steps beyond the limit.
    void add(UndoEvent* event, bool modifies);
    // Adds a change to the current step without opening a new one.
    void insert(UndoEvent* event, bool modifies);
    // Opens a new user step; with an empty label after a change it returns a
    // bookmark (the last done event) for undo(bookmark, true).
    UndoEvent* checkPoint(const QString& label);

    // Undoes back to `to` (an event of this history) or, with null, to the
    // previous check point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual" // hides UndoHistoryTarget::undo on purpose (see there)
    bool undo(void* to, bool dropRedo);
#pragma GCC diagnostic pop
    // Undoes every done event past the first `at` (a `position` taken
    // earlier), check points or not; false when there is none or one fails
    // (what was undone then is put back).
    bool undoTo(int at, bool dropRedo);
    // Redoes up to `to` or, with null, up to and including the next check point.
    bool redo(void* to);
    bool canUndo(void* to);
    bool canRedo(void* to);

    UndoEvent* find(UndoTarget* target, int code, bool sinceCheckPoint) const;
    QString lastCheckPoint() const;
    void finalizeAfter(void* after);
    void clear();
    void clearUndone();
    void _clearUndone();
    void setState(bool canUndo, bool canRedo, bool modified);

    // Run before the history changes what it records: as a user step opens
    // (checkPoint) and before an undo or redo applies its first event. The
    // document's owner settles there what reads the document beside it (a
    // board's background render is cancelled and joined), whoever called:
    // a menu, a key, a queued call, a timer or a test. Empty: nothing runs.
    void setBeforeChange(std::function<void()> hook) { beforeChange = std::move(hook); }

    // Clears the target of every event in every history that refers to it.
    static void forgetTarget(UndoTarget* target);
    // Finalizes, as if every history dropped them now, the target's events
    // with this code, and detaches them from the target. A target that is
    // being destroyed calls it while it is still whole, so that what those
    // events keep alive is released instead of forgotten.
    static void finalizeEvents(UndoTarget* target, int code);
    void _finalizeEvents(UndoTarget* target, int code);
    void _forget(UndoTarget* target);

    bool isCheckPoint(const UndoEvent* event) const;
    bool _apply(UndoEvent* event, bool redo);
    void _dispose(UndoEvent* event, bool undone);

    QList<UndoEvent*> events; // owned, oldest first
    int position = 0;         // events below it are done
    int maxCheckPoints;
    int checkPointCount = 0;
    bool canUndoState = false;
    bool canRedoState = false;
    bool modified = false;

signals:
    void stateChanged(Undo* undo);

private:
    void aboutToChange() const
    {
        if (beforeChange)
            beforeChange();
    }
    std::function<void()> beforeChange;
    // Disposes one event and keeps checkPointCount in step.
    void disposeCounted(UndoEvent* event, bool undone);
    void dropUndone();
    // Undoes the done events above index `goal` (-1: all of them).
    bool undoAbove(int goal);
    void logFailure(const char* format, int code) const;
    void storeState(bool canUndo, bool canRedo, bool modified);
};

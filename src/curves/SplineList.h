// The item list of spline outlines, shared by reference count between the
// spline data objects that show it turned, flipped, scaled or moved.
#pragma once

#include <QList>
#include <QtGlobal>

class Fio;
class VSplineBase;

class SplineList {
public:
    static constexpr unsigned short RecordMagic = 0x534C;
    static constexpr unsigned short RecordVersion = 2;

    // Starts with one reference, no items and a recorded size of 0.
    SplineList() = default;
    // Destroys the items when the list owns them.
    ~SplineList();
    SplineList(const SplineList&) = delete;
    SplineList& operator=(const SplineList&) = delete;

    // A plain count: a list is shared on one thread at a time. deRef never
    // deletes; release() is the holder's way to let go.
    void addRef() { ++refCount; }
    void deRef() { --refCount; }
    int refs() const { return refCount; }
    // Drops one reference and destroys the list when it was the last one.
    static void release(SplineList* list);

    // The memory figure the pattern cache charges for the list.
    quint32 size() const { return recordedSize; }
    void addSize(int n) { recordedSize += quint32(n); }
    // Appends an item the list then owns and charges it to the recorded size.
    void append(VSplineBase* item);

    bool save(Fio* fio) const;
    // A list read afresh starts with one reference; one met before in the
    // stream gains a reference for its new holder. Null on failure.
    static SplineList* load(Fio* fio);

    QList<VSplineBase*> items;
    bool ownsItems = true;

private:
    qint32 refCount = 1;
    quint32 recordedSize = 0;
};

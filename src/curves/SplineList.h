// The item list of spline outlines, shared by reference count between the
// spline data objects that show it turned, flipped, scaled or moved.
#pragma once

#include <QList>
#include <QtGlobal>

#include <atomic>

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

    // The count is shared by the window's thread and a render's, which
    // copies a carving's outlines while the window holds them. deRef never
    // deletes; release() is the holder's way to let go.
    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void deRef() { refCount.fetch_sub(1, std::memory_order_acq_rel); }
    int refs() const { return refCount.load(std::memory_order_acquire); }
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
    std::atomic<qint32> refCount{1};
    quint32 recordedSize = 0;
};

// An undo record of one change to a block of data (a height grid, a mask): a
// snapshot while the change is made, then only the changed rectangle's XOR
// difference, compressed, which undoes and redoes the change in turn.
#pragma once

#include <QByteArray>
#include <QRect>

class DataCopy {
public:
    DataCopy() = default;
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;
    ~DataCopy();

    void init();
    // Watches h rows of w elements of e bytes each and takes a snapshot of
    // them. False when the snapshot cannot get its memory; then no change can
    // be recorded and the copy stays empty.
    bool begin(const void* data, int e, int w, int h);
    // Records the difference of the whole changed rectangle.
    void end();
    // Records the difference inside r (in elements), for a caller that knows
    // where it changed the block.
    void end(const QRect& r);
    // Puts the snapshot back over dst; only between begin and end.
    bool revert(void* dst) const;
    // Undoes, or applied again redoes, the change on buf. False with no
    // difference recorded, or when the difference does not fit the block.
    bool apply(void* buf) const;

    QRect changedRect() const { return m_rect; }
    const QByteArray& difference() const { return m_diff; }
    bool hasSnapshot() const { return m_snapshot != nullptr; }

private:
    qsizetype blockBytes() const;
    void releaseSnapshot();

    const void* m_data = nullptr;
    int m_e = 0;
    int m_w = 0;
    int m_h = 0;
    unsigned char* m_snapshot = nullptr;
    QRect m_rect{0, 0, 0, 0};
    QByteArray m_diff;
};

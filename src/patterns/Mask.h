// The mask of relief editing: a shared grid of 16-bit values over a rectangle,
// seen through an offset. Relief filters work only where its value is non-zero;
// its outline can be traced into paths.
#pragma once

#include "geometry/PathList.h"

#include <QRect>

#include <vector>

class Mask {
public:
    // Fixed to int, so a number outside the list is still a value (and is
    // taken as Copy), not undefined.
    enum BitBltOp : int {
        Copy = 0,  // every value, zeros included
        Add = 1,   // non-zero source values
        Clear = 2, // zero where the source is non-zero
    };

    // The shared body. Its count is plain: a mask and its copies belong to
    // one thread at a time.
    class Data {
    public:
        Data(int x, int y, int w, int h);
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        void set(bool on);
        void set(int x, int y, bool on);
        void setValue(int x, int y, unsigned short value);
        unsigned short getValue(int x, int y) const;
        bool contains(int x, int y) const { return rect.contains(x, y); }
        // The outlines of the non-zero cells; tracing first turns every
        // non-zero value into 1.
        PathList paths();
        // The smallest rectangle holding every non-zero cell, or a null one.
        QRect bounds() const;
        // Transfers the source's cells in r (absolute coordinates) to this
        // body's cells from (x, y), counted from its top-left cell.
        void bitblt(BitBltOp op, int x, int y, const Data* source, QRect r);

        int width() const { return rect.width(); }
        int height() const { return rect.height(); }
        const unsigned short* values() const { return cells.data(); }

        int refCount = 1;
        QRect rect;

    private:
        std::vector<unsigned short> cells;
        PathList outline;
        bool outlineStale = true;
    };

    Mask() = default;
    explicit Mask(const QRect& r);
    Mask(int x, int y, int w, int h);
    Mask(const Mask& other);
    Mask(const Mask& other, int ox, int oy);
    Mask& operator=(const Mask& other);
    ~Mask();

    // A mask without data lets every cell through.
    bool passes(int x, int y) const { return !data || data->getValue(x + ox, y + oy) != 0; }

    Data* data = nullptr;
    int ox = 0;
    int oy = 0;

private:
    void release();
};

// The shared mask body: values, outlines and block transfers.
#include "patterns/Mask.h"

#include "geometry/MooreTrace.h"

#include <algorithm>

// Masks are counted handles on a shared grid of values: a copy shares the body, so a write through
// one shows in the others, while each handle keeps its own offset. The setters and bitblt() mark
// the outline stale, and paths() traces again only then. Coordinates are absolute except for the
// target of bitblt(); cells outside the rectangle read as 0 and ignore writes.
Mask::Data::Data(int x, int y, int w, int h)
    : rect(x, y, std::max(w, 0), std::max(h, 0)),
      cells(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0)
{}

void Mask::Data::set(bool on)
{
    std::fill(cells.begin(), cells.end(), on ? 1 : 0);
    outlineStale = true;
}

void Mask::Data::set(int x, int y, bool on)
{
    setValue(x, y, on ? 1 : 0);
}

void Mask::Data::setValue(int x, int y, unsigned short value)
{
    outlineStale = true;
    if (!rect.contains(x, y))
        return;
    cells[static_cast<size_t>(y - rect.top()) * rect.width() + (x - rect.left())] = value;
}

unsigned short Mask::Data::getValue(int x, int y) const
{
    if (!rect.contains(x, y))
        return 0;
    return cells[static_cast<size_t>(y - rect.top()) * rect.width() + (x - rect.left())];
}

PathList Mask::Data::paths()
{
    if (outlineStale) {
        for (unsigned short& v : cells) {
            if (v)
                v = 1;
        }
        // The tracer marks the cells it walks, so it gets a copy and the
        // values stay 0 and 1.
        std::vector<unsigned short> work(cells);
        outline.clear();
        if (!work.empty())
            outline = mooreTrace2(work.data(), rect.width(), rect.height(), 0, rect.left(), rect.top(), -1);
        outlineStale = false;
    }
    PathList copy;
    for (int i = 0; i < outline.count(); ++i)
        copy.append(new Path(*outline.at(i)));
    return copy;
}

QRect Mask::Data::bounds() const
{
    const int w = rect.width();
    const int h = rect.height();
    // The limits start inverted, so the first non-zero cell sets all four and x2 stays -1 when
    // there is none.
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < h; ++y) {
        const unsigned short* row = cells.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (row[x]) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
        }
    }
    if (x2 < 0)
        return QRect();
    // Both corners are inclusive: in a body at (10, 20), non-zero columns 2 to 4 of row 1 give
    // (12, 21) to (14, 21), three cells wide.
    return QRect(QPoint(x1 + rect.left(), y1 + rect.top()), QPoint(x2 + rect.left(), y2 + rect.top()));
}

void Mask::Data::bitblt(BitBltOp op, int x, int y, const Data* source, QRect r)
{
    outlineStale = true;
    if (!source || x < 0 || y < 0)
        return;
    r = r.intersected(source->rect);
    const int w = rect.width();
    const int h = rect.height();
    // With w = 10, x = 8 and five source columns, the right edge becomes left + 1, leaving two
    // columns for cells 8 and 9. An x at or past w leaves r empty.
    if (x + r.width() > w)
        r.setRight(r.left() + w - x - 1);
    if (y + r.height() > h)
        r.setBottom(r.top() + h - y - 1);
    if (r.isEmpty())
        return;
    for (int i = 0; i < r.height(); ++i) {
        for (int j = 0; j < r.width(); ++j) {
            const unsigned short s = source->getValue(r.left() + j, r.top() + i);
            unsigned short& t = cells[static_cast<size_t>(y + i) * w + (x + j)];
            switch (op) {
            case Add:
                if (s)
                    t = s;
                break;
            case Clear:
                if (s)
                    t = 0;
                break;
            default: t = s; break;
            }
        }
    }
}

Mask::Mask(const QRect& r) : data(new Data(r.left(), r.top(), r.width(), r.height())) {}

Mask::Mask(int x, int y, int w, int h) : data(new Data(x, y, w, h)) {}

Mask::Mask(const Mask& other) : data(other.data), ox(other.ox), oy(other.oy)
{
    if (data)
        ++data->refCount;
}

// The new offset replaces the other mask's offset instead of adding to it.
Mask::Mask(const Mask& other, int offsetX, int offsetY) : data(other.data), ox(offsetX), oy(offsetY)
{
    if (data)
        ++data->refCount;
}

Mask& Mask::operator=(const Mask& other)
{
    // Assigning a mask to itself must do nothing: release() would null data before it is read
    // back, losing the body.
    if (this != &other) {
        if (other.data)
            ++other.data->refCount;
        release();
        data = other.data;
        ox = other.ox;
        oy = other.oy;
    }
    return *this;
}

Mask::~Mask()
{
    release();
}

void Mask::release()
{
    if (data && --data->refCount == 0)
        delete data;
    data = nullptr;
}

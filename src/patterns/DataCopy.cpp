// Compressed XOR differences of a changed block for undo and redo.
#include "patterns/DataCopy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

DataCopy::~DataCopy()
{
    releaseSnapshot();
}

void DataCopy::init()
{
    releaseSnapshot();
    m_data = nullptr;
    m_e = m_w = m_h = 0;
    m_rect = QRect(0, 0, 0, 0);
    m_diff.clear();
}

// The first factor is widened so that the product is not computed in int: 30000 x 30000 elements
// of 4 bytes are 3.6 billion bytes.
qsizetype DataCopy::blockBytes() const
{
    return static_cast<qsizetype>(m_e) * m_w * m_h;
}

// May be called at any time, since free accepts null. The null left behind is how end and revert
// tell that no change is being recorded.
void DataCopy::releaseSnapshot()
{
    std::free(m_snapshot);
    m_snapshot = nullptr;
}

// Keeps the pointer to the live block as well as the copy, so the block must stay at that address,
// with that size, until end has read it. A begin without an end drops the earlier snapshot.
bool DataCopy::begin(const void* data, int e, int w, int h)
{
    releaseSnapshot();
    m_diff.clear();
    m_rect = QRect(0, 0, 0, 0);
    if (!data || e <= 0 || w <= 0 || h <= 0) {
        m_data = nullptr;
        m_e = m_w = m_h = 0;
        return false;
    }
    m_data = data;
    m_e = e;
    m_w = w;
    m_h = h;
    m_snapshot = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(blockBytes())));
    if (!m_snapshot)
        return false;
    std::memcpy(m_snapshot, data, static_cast<size_t>(blockBytes()));
    return true;
}

// Finds the smallest rectangle around all changed elements and passes it on. Changes at (3, 1) and
// (7, 4) give columns 3 to 7 and rows 1 to 4.
void DataCopy::end()
{
    if (!m_snapshot)
        return;
    const auto* now = static_cast<const unsigned char*>(m_data);
    const size_t rowBytes = static_cast<size_t>(m_e) * m_w;
    // The bounds start inside out, so the first differing row sets them all; y2 still at -1
    // afterwards means nothing changed.
    int x1 = m_w, y1 = m_h, x2 = -1, y2 = -1;
    for (int y = 0; y < m_h; ++y) {
        const unsigned char* a = now + y * rowBytes;
        const unsigned char* b = m_snapshot + y * rowBytes;
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        y1 = std::min(y1, y);
        y2 = y;
        // Only the row's ends need searching past what is already known.
        int first = 0;
        // Stops at x1 because only columns left of it can widen the rectangle; the scan from the
        // right stops at x2 likewise.
        while (first < x1 && std::memcmp(a + first * size_t(m_e), b + first * size_t(m_e), m_e) == 0)
            ++first;
        x1 = std::min(x1, first);
        int last = m_w - 1;
        while (last > x2 && std::memcmp(a + last * size_t(m_e), b + last * size_t(m_e), m_e) == 0)
            --last;
        x2 = std::max(x2, last);
    }
    // An unchanged block still goes through the other end, which releases the snapshot.
    end(y2 < 0 ? QRect(0, 0, 0, 0) : QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

void DataCopy::end(const QRect& r)
{
    if (!m_snapshot)
        return;
    // Clipping keeps the offsets below inside both buffers. Changes outside r are not recorded, so
    // apply will not undo them.
    m_rect = r.intersected(QRect(0, 0, m_w, m_h));
    m_diff.clear();
    if (!m_rect.isEmpty()) {
        const size_t rowBytes = static_cast<size_t>(m_e) * m_w;
        const size_t spanBytes = static_cast<size_t>(m_e) * m_rect.width();
        try {
            QByteArray xored(static_cast<qsizetype>(spanBytes * m_rect.height()), Qt::Uninitialized);
            auto* out = reinterpret_cast<unsigned char*>(xored.data());
            const auto* now = static_cast<const unsigned char*>(m_data);
            for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
                const size_t offset = y * rowBytes + static_cast<size_t>(m_rect.left()) * m_e;
                // XOR serves both directions: old 5 and new 9 store 12, and 9 ^ 12 gives 5 while 5
                // ^ 12 gives 9. Unchanged bytes become zeros, which compress well.
                for (size_t i = 0; i < spanBytes; ++i)
                    *out++ = now[offset + i] ^ m_snapshot[offset + i];
            }
            m_diff = qCompress(xored);
        } catch (const std::bad_alloc&) {
            // Without memory for the difference the change cannot be undone;
            // the record stays empty rather than wrong.
            m_diff.clear();
            m_rect = QRect(0, 0, 0, 0);
        }
    }
    releaseSnapshot();
}

bool DataCopy::revert(void* dst) const
{
    if (!m_snapshot || !dst)
        return false;
    std::memcpy(dst, m_snapshot, static_cast<size_t>(blockBytes()));
    return true;
}

// The record itself is not altered, so the same call alternates between undo and redo. The element
// size, width and rectangle kept since recording locate the bytes, so buf must have the layout
// given to begin.
bool DataCopy::apply(void* buf) const
{
    if (m_diff.isEmpty() || !buf || m_rect.isEmpty())
        return false;
    QByteArray xored;
    try {
        xored = qUncompress(m_diff);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(m_e) * m_w;
    const size_t spanBytes = static_cast<size_t>(m_e) * m_rect.width();
    // Checked before the first byte is written, so a false answer leaves buf as it was.
    if (xored.isEmpty() || static_cast<size_t>(xored.size()) != spanBytes * m_rect.height())
        return false;
    auto* dst = static_cast<unsigned char*>(buf);
    const auto* in = reinterpret_cast<const unsigned char*>(xored.constData());
    for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
        const size_t offset = y * rowBytes + static_cast<size_t>(m_rect.left()) * m_e;
        for (size_t i = 0; i < spanBytes; ++i)
            dst[offset + i] ^= *in++;
    }
    return true;
}

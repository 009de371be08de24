/*
 * Writes a spline outline to a Fio stream and reads it back. save and load must keep the same
 * field order, with the two Z values last and present only when HasZ is set. Each stops at the
 * first failed call.
 */
#include "core/PathSplineRecord.h"

#include "core/Fio.h"
#include "geometry/PathSpline.h"

#include <QByteArray>

#include <algorithm>

bool PathSplineRecord::save(Fio* fio, const PathSpline& s)
{
    const unsigned int flags = (s.isClosed() ? Closed : 0u) | (s.hasZ() ? HasZ : 0u);
    const QByteArray& points = s.points();
    if (!fio->writeInt(static_cast<int>(flags)) || !fio->writeShort(static_cast<short>(s.scale())) ||
        !fio->writeFloat(s.originX()) || !fio->writeFloat(s.originY()) || !fio->writeFloat(s.width()) ||
        !fio->writeFloat(s.height()) || !fio->writeInt(static_cast<int>(points.size())) ||
        !fio->writeData(points.constData(), static_cast<int>(points.size())))
        return false;
    if (s.hasZ())
        return fio->writeFloat(s.originZ()) && fio->writeFloat(s.depth());
    return true;
}

bool PathSplineRecord::load(Fio* fio, PathSpline* s)
{
    unsigned int flags = 0;
    short scale = 0;
    double ox = 0, oy = 0, oz = 0, w = 0, h = 0, d = 0;
    QByteArray points;
    // Captures by reference, so each call hands over whatever has been read so far, with zeros for
    // the rest.
    auto keep = [&]() { s->assign(scale, ox, oy, oz, w, h, d, points, flags & Closed, flags & HasZ); };
    if (!fio->readInt(&flags) || !fio->readShort(&scale) || !fio->readFloat(&ox) || !fio->readFloat(&oy) ||
        !fio->readFloat(&w) || !fio->readFloat(&h)) {
        keep();
        return false;
    }
    int count = 0;
    bool ok = fio->readInt(&count) && count >= 0;
    // The count is not trusted: the string grows only as bytes really arrive.
    constexpr int Step = 1 << 16;
    // A count of 150000 is read as 65536, 65536 and 18928 bytes; zero skips the loop.
    for (int done = 0; ok && done < count;) {
        const int n = std::min(Step, count - done);
        points.resize(done + n);
        ok = fio->readData(points.data() + done, n);
        done += n;
    }
    if (!ok) {
        fio->setError(QStringLiteral("Path read error"));
        keep();
        return false;
    }
    if ((flags & HasZ) && (!fio->readFloat(&oz) || !fio->readFloat(&d))) {
        keep();
        return false;
    }
    keep();
    // Checked last, so the spline is already filled when this fails. Flags of 5 leave bit 4 over
    // and are rejected.
    if (flags & ~(Closed | HasZ)) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    return true;
}

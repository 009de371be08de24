// The outline of a bit's cutter.
#include "bits/BitProfile.h"

#include <QDataStream>
#include <QIODevice>
#include <QFile>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstring>

BitProfile::BitProfile(const QList<ShapeType>& shapes_) : shapes(shapes_) {}

BitProfile::BitProfile(const BitProfile& other) : shapes(other.shapes), pixmap(other.pixmap)
{
    if (other.samples && other._sampleCount > 0) {
        samples.reset(new qint16[other._sampleCount]);
        std::memcpy(samples.get(), other.samples.get(), sizeof(qint16) * other._sampleCount);
        _sampleCount = other._sampleCount;
    }
}

BitProfile& BitProfile::operator=(const BitProfile& other)
{
    if (this == &other)
        return *this;
    samples.reset();
    _sampleCount = 0;
    shapes = other.shapes;
    pixmap = other.pixmap;
    if (other.samples && other._sampleCount > 0) {
        samples.reset(new qint16[other._sampleCount]);
        std::memcpy(samples.get(), other.samples.get(), sizeof(qint16) * other._sampleCount);
        _sampleCount = other._sampleCount;
    }
    return *this;
}

void BitProfile::clear()
{
    shapes.clear();
    pixmap.reset();
    samples.reset();
    _sampleCount = 0;
}

void BitProfile::addLine(QVector2D p1, QVector2D p2)
{
    shapes.append(ShapeType{Line, {p1, p2}});
}

void BitProfile::addArc(QVector2D p1, QVector2D p2, QVector2D p3)
{
    shapes.append(ShapeType{Arc, {p1, p2, p3}});
}

QPixmap BitProfile::getPixmap(QSize size, QSizeF outline)
{
    if (pixmap)
        return *pixmap;
    if (shapes.isEmpty())
        return QPixmap();
    QPixmap pm(size);
    pm.fill(Qt::white);
    {
        QPainter painter(&pm);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        const QSizeF fit = outline.scaled(QSizeF(size), Qt::KeepAspectRatio);
        const float w = float(fit.width());
        const float h = float(fit.height());
        const float xm = float(size.width() / 2);
        for (const ShapeType& shape : std::as_const(shapes)) {
            if (shape.type != Line || shape.points.size() < 2)
                continue;
            const QVector2D a = shape.points[0];
            const QVector2D b = shape.points[1];
            // The band between the segment and its mirror image across the axis.
            QPolygonF band;
            band << QPointF(xm + a.x() * w / 2, a.y() * h) << QPointF(xm + b.x() * w / 2, b.y() * h)
                 << QPointF(xm - b.x() * w / 2, b.y() * h) << QPointF(xm - a.x() * w / 2, a.y() * h);
            painter.drawPolygon(band, Qt::OddEvenFill);
        }
    }
    pixmap = std::make_shared<const QPixmap>(pm);
    return pm;
}

qint16* BitProfile::getData(int resolution, double extent)
{
    samples.reset();
    _sampleCount = 0;
    const double half = std::ceil(extent * resolution);
    // A grid side of more than 4097 samples is no cutter outline; refuse it
    // rather than allocate gigabytes.
    if (!(half >= 0 && half <= 2048))
        return nullptr;
    const int side = 2 * int(half) + 1;
    _sampleCount = side * side;
    samples.reset(new qint16[_sampleCount]());
    return samples.get();
}

bool BitProfile::dumpData(const QString& path)
{
    if (!samples)
        getData(16, 1.0); // 33 x 33 zero samples
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const int side = int(std::lround(std::sqrt(double(_sampleCount))));
    QByteArray text;
    text.reserve(_sampleCount + side);
    for (int i = 0; i < _sampleCount; ++i) {
        text.append(samples[i] != 0 ? 'X' : 'O');
        if (side > 0 && (i + 1) % side == 0)
            text.append('\n');
    }
    return file.write(text) == text.size();
}

QDataStream& operator<<(QDataStream& s, const BitProfile::ShapeType& shape)
{
    return s << qint32(shape.type) << shape.points;
}

namespace {

// The item count in front of a list, checked against what the rest of the
// stream can hold at minBytes an item: a damaged count must not reserve
// gigabytes before the read runs dry. False (stream marked corrupt) otherwise.
bool readCount(QDataStream& s, qint64 minBytes, quint32* n)
{
    s >> *n;
    if (s.status() != QDataStream::Ok)
        return false;
    const QIODevice* device = s.device();
    const qint64 room = device && !device->isSequential() ? device->bytesAvailable() : qint64(1) << 20;
    if (*n > room / minBytes) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace

QDataStream& operator>>(QDataStream& s, BitProfile::ShapeType& shape)
{
    qint32 type = 0;
    quint32 n = 0;
    s >> type;
    shape.points.clear();
    // A point is two reals of at least four bytes each.
    if (!readCount(s, 8, &n))
        return s;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QVector2D p;
        s >> p;
        shape.points.append(p);
    }
    shape.type = type;
    return s;
}

QDataStream& operator<<(QDataStream& s, const BitProfile& p)
{
    return s << p.shapes;
}

QDataStream& operator>>(QDataStream& s, BitProfile& p)
{
    p.clear();
    quint32 n = 0;
    // A shape is at least its type and its point count.
    if (!readCount(s, 8, &n))
        return s;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        BitProfile::ShapeType shape;
        s >> shape;
        if (s.status() == QDataStream::Ok)
            p.shapes.append(shape);
    }
    return s;
}

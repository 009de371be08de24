// The outline of a bit's cutter as a list of line and arc shapes: carried by
// the bit library file and the project record, drawn as a small picture in the
// bit dialogs. The footprint table does not use it.
#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector2D>

#include <memory>

class QDataStream;

class BitProfile {
public:
    enum ShapeKind { Line = 0, Arc = 1 };

    // Points are profile coordinates: x from 0 on the axis to 1 at the rim,
    // y from 0 at the top of the picture to 1 at its bottom.
    struct ShapeType {
        int type = Line;
        QList<QVector2D> points;
        bool operator==(const ShapeType& o) const { return type == o.type && points == o.points; }
    };

    BitProfile() = default;
    explicit BitProfile(const QList<ShapeType>& shapes);
    BitProfile(const BitProfile& other);
    BitProfile& operator=(const BitProfile& other);
    ~BitProfile() = default;

    void clear();
    bool isEmpty() const { return shapes.isEmpty(); }
    void addLine(QVector2D p1, QVector2D p2);
    void addArc(QVector2D p1, QVector2D p2, QVector2D p3);
    QList<ShapeType> shapeList() const { return shapes; }

    // The picture of the outline mirrored about the axis; made once and kept.
    QPixmap getPixmap(QSize size, QSizeF outline);

    // A zero-filled grid of (2*ceil(extent*resolution)+1)^2 samples, owned by
    // the profile, for the caller to fill; replaces the earlier grid. Null for
    // a grid that cannot be made (negative or absurd size).
    qint16* getData(int resolution, double extent);
    int sampleCount() const { return _sampleCount; }
    // Debugging aid: the samples as rows of X (nonzero) and O (zero).
    bool dumpData(const QString& path);

    friend QDataStream& operator<<(QDataStream& s, const BitProfile& p);
    friend QDataStream& operator>>(QDataStream& s, BitProfile& p);

private:
    QList<ShapeType> shapes;
    // Made on the first getPixmap only: a bit without a picture needs no GUI
    // application and can be copied on any thread.
    std::shared_ptr<const QPixmap> pixmap;
    std::unique_ptr<qint16[]> samples;
    int _sampleCount = 0;
};

QDataStream& operator<<(QDataStream& s, const BitProfile::ShapeType& shape);
QDataStream& operator>>(QDataStream& s, BitProfile::ShapeType& shape);

// A line drawing as the AI line-art service returns it (an SVG of stroked
// polylines), held as its opening text and its strokes, so that strokes lying
// closer together than the bit can carve can be thinned out before the
// drawing is placed: long strokes are kept first, and a stroke goes when most
// of the grid cells it passes through are already taken.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

class LineArtDrawing {
public:
    struct Stroke {
        // The whole self-closing path element, as in the file.
        QString element;
        // The numbers of its "d" taken in pairs; the commands are not read.
        QList<QPointF> points;
        double length = 0;
    };

    // Samples along one segment when its cells are gathered; a bound no
    // drawing of sane spacing reaches.
    static constexpr int MaxSamplesPerSegment = 65536;

    bool load(const QString& path);
    // True when the drawing then holds a stroke. A stroke with a number that
    // is not finite, or a point farther outside the view box than four times
    // its size, is skipped.
    bool loadFromText(const QString& text);
    // Appends every stroke of a drawing of the same size (within 0.5); the
    // index of the first one goes to `firstNew`.
    bool appendFrom(const LineArtDrawing& other, int* firstNew = nullptr);
    // Removes the last n strokes.
    void truncate(int n);
    // More than half of the stroke's points lie in the rectangle or on its edge.
    bool strokeMostlyIn(int index, const QRectF& rect) const;
    // The strokes that stay at spacing `sep` (drawing units), ascending. With
    // a region, only strokes mostly inside it can go; the others stay but
    // count as neighbours. Strokes in `removed` take no part.
    QList<int> keep(double sep) const;
    QList<int> keep(double sep, const QRectF& region) const;
    QList<int> keep(double sep, const QRectF& region, const QSet<int>& removed) const;
    // An SVG text of the given strokes, in the given order.
    QString build(const QList<int>& indices) const;
    // The drawing units that `inches` stand for when the drawing's height
    // stands for the board's.
    double pixelsForInches(double inches, double boardInches) const;

    QString head;
    QString tail = QStringLiteral("\n</svg>\n");
    QList<Stroke> strokes;
    double width = 0;
    double height = 0;

private:
    // The distinct grid cells of a stroke, sorted.
    void _cells(const Stroke& stroke, double sep, std::vector<quint64>* out) const;
};

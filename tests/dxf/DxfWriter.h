// Writes DXF texts for the tests, group pair by group pair: a header with $INSUNITS, an
// ENTITIES section and the entity kinds the reader meets.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <utility>

// Builds a DXF text in memory, with each pair as one line for the code and one for the value. The
// calls append to the public text and return the writer, so they can be chained in the order the
// file needs: header, entities, the entity kinds, endSection and eof. Neither that order nor the
// values are checked, so a test can also write a malformed file. The save method writes the text
// as it stands.
class DxfWriter {
public:
    struct Vertex {
        double x, y, bulge = 0;
    };

    DxfWriter& pair(int code, const QString& value)
    {
        text += QByteArray::number(code) + '\n' + value.toUtf8() + '\n';
        return *this;
    }
    // Seventeen significant digits bring a double back exactly when it is read again.
    DxfWriter& pair(int code, double value) { return pair(code, QString::number(value, 'g', 17)); }
    DxfWriter& pair(int code, int value) { return pair(code, QString::number(value)); }

    DxfWriter& header(int insunits)
    {
        pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("HEADER"));
        pair(9, QStringLiteral("$INSUNITS")).pair(70, insunits);
        return pair(0, QStringLiteral("ENDSEC"));
    }
    DxfWriter& entities() { return pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("ENTITIES")); }
    DxfWriter& endSection() { return pair(0, QStringLiteral("ENDSEC")); }
    DxfWriter& eof() { return pair(0, QStringLiteral("EOF")); }

    DxfWriter& line(double x1, double y1, double x2, double y2)
    {
        pair(0, QStringLiteral("LINE")).pair(8, QStringLiteral("0"));
        return pair(10, x1).pair(20, y1).pair(30, 0.0).pair(11, x2).pair(21, y2).pair(31, 0.0);
    }
    // The angles are in degrees. A mirrored arc gets the extrusion direction (0, 0, -1), under
    // which DXF counts x the other way: a centre written at x = 5 lies at -5 in the drawing. The
    // coordinates themselves are written as given.
    DxfWriter& arc(double cx, double cy, double r, double a1, double a2, bool mirrored = false)
    {
        pair(0, QStringLiteral("ARC")).pair(10, cx).pair(20, cy).pair(30, 0.0).pair(40, r).pair(50, a1).pair(51, a2);
        if (mirrored)
            pair(210, 0.0).pair(220, 0.0).pair(230, -1.0);
        return *this;
    }
    DxfWriter& circle(double cx, double cy, double r)
    {
        return pair(0, QStringLiteral("CIRCLE")).pair(10, cx).pair(20, cy).pair(30, 0.0).pair(40, r);
    }
    // The axis end mx, my is an offset from the centre, and t1 and t2 are parameters in radians,
    // unlike the degrees of an arc. A whole ellipse runs from 0 to 2 pi.
    DxfWriter& ellipse(double cx, double cy, double mx, double my, double ratio, double t1, double t2)
    {
        pair(0, QStringLiteral("ELLIPSE")).pair(10, cx).pair(20, cy).pair(30, 0.0);
        return pair(11, mx).pair(21, my).pair(31, 0.0).pair(40, ratio).pair(41, t1).pair(42, t2);
    }
    // count < 0: the vertex count itself.
    DxfWriter& lwpolyline(const QList<Vertex>& vertices, bool closed, int count = -1, bool mirrored = false)
    {
        // A count of its own lets a test announce more or fewer vertices than follow.
        pair(0, QStringLiteral("LWPOLYLINE")).pair(90, count < 0 ? int(vertices.size()) : count);
        pair(70, closed ? 1 : 0);
        for (const Vertex& v : vertices) {
            pair(10, v.x).pair(20, v.y);
            // A bulge of 0 means a straight segment, which is also what a missing pair means.
            if (v.bulge != 0)
                pair(42, v.bulge);
        }
        if (mirrored)
            pair(210, 0.0).pair(220, 0.0).pair(230, -1.0);
        return *this;
    }
    // Here each vertex is an entity of its own and SEQEND closes the run, so no count is
    // announced.
    DxfWriter& polyline(const QList<Vertex>& vertices, bool closed)
    {
        pair(0, QStringLiteral("POLYLINE")).pair(66, 1).pair(70, closed ? 1 : 0);
        for (const Vertex& v : vertices) {
            pair(0, QStringLiteral("VERTEX")).pair(10, v.x).pair(20, v.y).pair(30, 0.0);
            if (v.bulge != 0)
                pair(42, v.bulge);
        }
        return pair(0, QStringLiteral("SEQEND"));
    }
    // weights empty: none written.
    DxfWriter& spline(int degree, const QList<double>& knots, const QList<std::pair<double, double>>& points,
                      const QList<double>& weights = {})
    {
        // The flag 8 marks a planar spline, and 8 + 4 = 12 a rational one. The weights have no
        // count of their own, so a caller should pass one for each point.
        pair(0, QStringLiteral("SPLINE")).pair(70, weights.isEmpty() ? 8 : 12).pair(71, degree);
        pair(72, int(knots.size())).pair(73, int(points.size())).pair(74, 0);
        for (double k : knots)
            pair(40, k);
        for (double w : weights)
            pair(41, w);
        for (const auto& [x, y] : points)
            pair(10, x).pair(20, y).pair(30, 0.0);
        return *this;
    }
    DxfWriter& textItem(const QString& s)
    {
        return pair(0, QStringLiteral("TEXT")).pair(10, 0.0).pair(20, 0.0).pair(40, 1.0).pair(1, s);
    }

    bool save(const QString& path) const
    {
        QFile f(path);
        // A partial write also counts as a failure, so a test does not go on with a cut-off file.
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    QByteArray text;
};

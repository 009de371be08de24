// The SVG fixtures of tests/importers/data/svg with the facts librsvg and
// rsvg-convert measured about them (FACTS.txt beside them, written by
// measure.py), and the box of what an import drew, in the drawing's units.
#pragma once

#include "SvgTestSupport.h"

#include "geometry/Path.h"

#include <QFile>
#include <QHash>
#include <QRectF>
#include <QTextStream>

#include <algorithm>
#include <cfloat>

namespace svgtest {

inline QString fixture(const char* name)
{
    return QStringLiteral(HB_SVG_FIXTURES "/") + QString::fromLatin1(name);
}

// "file id" to the box measured for it ("*" the whole drawing by librsvg,
// "ink" the painted box by rsvg-convert, else the element's own box).
inline const QHash<QString, QRectF>& facts()
{
    static const QHash<QString, QRectF> table = [] {
        QHash<QString, QRectF> t;
        QFile f(fixture("FACTS.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QStringList w = in.readLine().split(u' ', Qt::SkipEmptyParts);
            if (w.size() == 6)
                t.insert(w[0] + u' ' + w[1], QRectF(w[2].toDouble(), w[3].toDouble(), w[4].toDouble(), w[5].toDouble()));
        }
        return t;
    }();
    return table;
}

inline QRectF fact(const char* file, const char* id)
{
    const QString key = QString::fromLatin1(file) + u' ' + QString::fromLatin1(id);
    EXPECT_TRUE(facts().contains(key)) << qPrintable(key);
    return facts().value(key);
}

// The box of a carving's drawn outline (curves and arcs followed, not their
// control points), in board units.
inline QRectF drawnBox(Carving* c)
{
    constexpr int Scale = 16;
    Path p(Scale);
    c->genPath(&p, Scale, 0, nullptr);
    double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (const Path::GridPoint& g : p.gridPoints()) {
        x1 = std::min(x1, double(g.x) / Scale);
        y1 = std::min(y1, double(g.y) / Scale);
        x2 = std::max(x2, double(g.x) / Scale);
        y2 = std::max(y2, double(g.y) / Scale);
    }
    return x1 > x2 ? QRectF() : QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// A board box in the drawing's units, through the importer's fit.
inline QRectF toDrawing(const SvgImporter& importer, const QRectF& b)
{
    auto back = [&](const QPointF& p) {
        return QPointF((p.x() - importer.offset.x) / importer.scale + importer.origin.x,
                       (p.y() - importer.offset.y) / importer.scale + importer.origin.y);
    };
    return QRectF(back(b.topLeft()), back(b.bottomRight()));
}

inline ::testing::AssertionResult sameBox(const QRectF& got, const QRectF& want, double tolerance)
{
    const double d = std::max({std::abs(got.left() - want.left()), std::abs(got.top() - want.top()),
                               std::abs(got.right() - want.right()), std::abs(got.bottom() - want.bottom())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box (" << got.left() << ", " << got.top() << ", " << got.width() << " x "
                                         << got.height() << ") is not (" << want.left() << ", " << want.top() << ", "
                                         << want.width() << " x " << want.height() << "), off by " << d;
}

} // namespace svgtest

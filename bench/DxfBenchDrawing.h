// The drawing the DXF benchmarks share: eight kinds of entity in turn, each on its own cell of a
// grid, written as DXF text by the tests' group-pair writer.
#pragma once

#include "DxfWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>

// Eight kinds in turn, each placed on its own cell of a grid so that nothing overlaps.
inline QByteArray benchDrawing(int entities)
{
    DxfWriter w;
    w.header(4).entities();
    for (int i = 0; i < entities; ++i) {
        const double x = (i % 300) * 20.0, y = (i / 300) * 20.0;
        switch (i % 8) {
        case 0:
            w.line(x, y, x + 10, y + 5);
            break;
        case 1:
            w.arc(x, y, 5, 10, 200);
            break;
        case 2:
            w.circle(x, y, 4);
            break;
        case 3:
            w.ellipse(x, y, 6, 2, 0.5, 0, 2 * M_PI);
            break;
        case 4:
            w.ellipse(x, y, 6, 2, 0.5, 0.5, 3.5);
            break;
        case 5:
            w.lwpolyline({{x, y}, {x + 8, y, 0.4}, {x + 8, y + 8}, {x, y + 8}}, true);
            break;
        case 6:
            w.polyline({{x, y}, {x + 4, y + 2, -0.3}, {x + 8, y}, {x + 8, y + 6}}, false);
            break;
        default:
            w.spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{x, y}, {x + 2, y + 6}, {x + 5, y - 3}, {x + 7, y + 5}, {x + 9, y}});
            break;
        }
    }
    return w.endSection().eof().text;
}

// The drawing of that many entities written to the path; false when it could not be.
inline bool writeBenchDrawing(const QString& path, int entities)
{
    const QByteArray text = benchDrawing(entities);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The tool outline pictures.
#include "widgets/CarveToolIF.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

QPixmap* CarveToolIF::buildPixmap(const QPolygon& points, int size, bool grey, bool highlight)
{
    auto* pixmap = new QPixmap(size, size);
    pixmap->fill(Qt::white);
    {
        QPainter p(pixmap);
        p.setWindow(-20, -20, 140, 140);
        p.setPen(QPen(grey ? Qt::gray : Qt::blue, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (points.size() >= 4) {
            QPainterPath path(points[0]);
            for (int i = 1; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
            // The vertical axis points up; the halves meet on the centre line.
            for (const double mirror : {1.0, -1.0}) {
                QTransform t;
                t.translate(50, 100);
                t.scale(0.5 * mirror, -1);
                p.setTransform(t, true);
                p.drawPath(path);
                p.setTransform(t.inverted(), true);
            }
        }
    }
    pixmap->setMask(pixmap->createHeuristicMask());
    if (highlight)
        highlightPixmap(pixmap);
    return pixmap;
}

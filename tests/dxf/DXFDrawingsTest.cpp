// The DXF reader on drawings another program wrote (ezdxf; data/make-drawings.py): blocks
// inserted plainly, scaled, turned, mirrored, as an array and nested, in R12 and 2010 form;
// circles, arcs, polylines and ellipses seen from below and in tilted planes;
// a spline placed by its curve; content the reader leaves out; a file cut short. Each is
// checked against the facts ezdxf measured (data/drawings-facts.txt).
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFParser.h"

#include <QFile>
#include <QMap>
#include <QPointF>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(HB_DXF_DATA);

struct Facts {
    int entities = -1;
    double width = 0, height = 0;
    QList<QPointF> centres;
};

// One line per file: "NAME entities N size W H centres X,Y ..." (or "NAME whole-lines-before-cut N").
QMap<QString, Facts> readFacts()
{
    QMap<QString, Facts> all;
    QFile file(kData + QStringLiteral("/drawings-facts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList w = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 3)
            continue;
        Facts f;
        if (w.at(1) == QLatin1String("whole-lines-before-cut")) {
            f.entities = w.at(2).toInt();
        } else {
            f.entities = w.at(2).toInt();
            f.width = w.at(4).toDouble();
            f.height = w.at(5).toDouble();
            for (int i = 7; i < w.size(); ++i) {
                const QStringList xy = w.at(i).split(QLatin1Char(','));
                if (xy.size() == 2)
                    f.centres.append(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
            }
        }
        all.insert(w.at(0), f);
    }
    return all;
}

struct Case {
    const char* file;
    E_DXF_IMPORT_ERROR result;
    // Entities the facts count that the reader leaves out (and says so).
    int leftOut;
    // A text the import's message holds, or null for an import with no message at all.
    const char* message;
};

TEST(DXFDrawings, ReadAsTheirWriterMeasuredThem)
{
    const QMap<QString, Facts> facts = readFacts();
    ASSERT_FALSE(facts.isEmpty()) << "no facts in " << qPrintable(kData);
    const Case cases[] = {
        {"block-plain.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-scaled.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-rotated.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-mirrored.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-array.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-nested.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"block-nested-r12.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"plain-r12.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"plain-2010.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"spline.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"pegs.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"hatch.dxf", E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID, 1, "Hatching (HATCH) is not supported."},
        {"fit-spline.dxf", E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID, 1,
         "1 spline(s) given by fit points only (no control points) are not supported"},
        {"ocs-flipped.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
        {"ocs-tilted.dxf", E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID, 0,
         "Entities drawn in planes tilted against the drawing's XY plane were imported flattened, as seen from "
         "above: CIRCLE (2 times), ARC, POLYLINE, ELLIPSE (2 times)."},
        {"truncated-r12.dxf", E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID, 0,
         "The file ends before its end marker: it is incomplete"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(facts.contains(name));
        const Facts& f = facts[name];
        DXFParser parser;
        DXFEntityList list;
        QString text;
        EXPECT_EQ(parser.import(kData + QLatin1Char('/') + name, &list, &text), c.result) << qPrintable(text);
        if (c.message)
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.message))) << qPrintable(text);
        else
            EXPECT_EQ(text, QString());
        // Where nothing was left out, the message says nothing was.
        if (c.leftOut == 0) {
            EXPECT_FALSE(text.contains(QStringLiteral("were not imported"))) << qPrintable(text);
        }
        EXPECT_EQ(list.count(), f.entities - c.leftOut);
        if (f.width > 0 && c.leftOut == 0) {
            // ezdxf measures curves on points 0.01 apart or closer, and the centres from its box.
            const DoubleRect box = list.getBoundingBox();
            EXPECT_NEAR(box.minX, 0.0, 1e-9);
            EXPECT_NEAR(box.minY, 0.0, 1e-9);
            EXPECT_NEAR(box.maxX - box.minX, f.width, 0.01);
            EXPECT_NEAR(box.maxY - box.minY, f.height, 0.01);
        }
        QList<QPointF> centres;
        for (DXFEntity* e : list)
            if (e->entityType() == E_DXF_ENTITY_TYPE_ELLIPSE) {
                const DoublePoint p = static_cast<DXFEllipse*>(e)->_centerPoint;
                centres.append(QPointF(p.x, p.y));
            }
        std::sort(centres.begin(), centres.end(),
                  [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
        ASSERT_EQ(centres.size(), f.centres.size());
        for (qsizetype i = 0; i < centres.size(); ++i) {
            EXPECT_NEAR(centres[i].x(), f.centres[i].x(), 0.01) << i;
            EXPECT_NEAR(centres[i].y(), f.centres[i].y(), 0.01) << i;
        }
        list.deleteEntities();
    }
}

} // namespace

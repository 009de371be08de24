// The DXF reader on drawings another program wrote (ezdxf; data/make-drawings.py): blocks
// inserted plainly, scaled, turned, mirrored, as an array and nested, in R12 and 2010 form;
// circles, arcs, polylines and ellipses seen from below and in tilted planes;
// a spline placed by its curve; content the reader leaves out; a file cut short; and signs that
// pstoedit and Inkscape converted to R12 and R14 DXF, with their lines of no length
// (data/make-outside.sh). Each is checked against the facts ezdxf measured
// (data/drawings-facts.txt, data/outside-facts.txt).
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
    // Of the entities, those without extent (outside-facts.txt only).
    int withoutExtent = 0;
    // The DXF kinds the drawing places that the reader does not read, where the facts say.
    bool unreadKnown = false;
    QStringList unread;
};

// One line per file: "NAME entities N size W H centres X,Y ..." (or "NAME whole-lines-before-cut
// N"), and in outside-facts.txt also "without-extent N unread KIND,KIND" ("-" for none).
void readFacts(const QString& fileName, QMap<QString, Facts>* all)
{
    QFile file(kData + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList w = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 3)
            continue;
        Facts f;
        f.entities = w.at(2).toInt();
        QString key;
        for (int i = 3; i < w.size(); ++i) {
            const QString& t = w.at(i);
            if (t == QLatin1String("size") && i + 2 < w.size()) {
                f.width = w.at(i + 1).toDouble();
                f.height = w.at(i + 2).toDouble();
                i += 2;
            } else if (t == QLatin1String("without-extent") && i + 1 < w.size()) {
                f.withoutExtent = w.at(++i).toInt();
            } else if (t == QLatin1String("unread") && i + 1 < w.size()) {
                const QString kinds = w.at(++i);
                f.unreadKnown = true;
                if (kinds != QLatin1String("-"))
                    f.unread = kinds.split(QLatin1Char(','));
            } else if (t == QLatin1String("centres")) {
                key = t;
            } else if (key == QLatin1String("centres")) {
                const QStringList xy = t.split(QLatin1Char(','));
                if (xy.size() == 2)
                    f.centres.append(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
            }
        }
        all->insert(w.at(0), f);
    }
}

QMap<QString, Facts> readFacts()
{
    QMap<QString, Facts> all;
    readFacts(QStringLiteral("drawings-facts.txt"), &all);
    readFacts(QStringLiteral("outside-facts.txt"), &all);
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
        // Writers that close a path by a line from its last point back to the same point, and
        // draw a dot as a line of no length: passed over with one note, never called invalid;
        // their R14 forms define arrow-head blocks of solids that nothing inserts.
        {"pstoedit-r12.dxf", E_DXF_IMPORT_ERROR_NONE, 0, "3 one-point polylines were left out.\n"},
        {"pstoedit-r14.dxf", E_DXF_IMPORT_ERROR_NONE, 0, "4 zero-length lines were left out.\n"},
        {"inkscape-r12.dxf", E_DXF_IMPORT_ERROR_NONE, 0, "4 zero-length lines were left out.\n"},
        {"inkscape-r14.dxf", E_DXF_IMPORT_ERROR_NONE, 0, "2 one-point polylines were left out.\n"},
        // Each kind without extent, and a block inserted twice counts its zero-length line twice.
        {"no-extent.dxf", E_DXF_IMPORT_ERROR_NONE, 0,
         "3 zero-length lines, 1 one-point polyline, 1 zero-radius arc and 1 zero-radius circle were left "
         "out.\n"},
        // A kind the reader does not read is reported where it is drawn, not where a block that
        // nothing inserts defines it.
        {"inserted-solid.dxf", E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID, 1, "Solid is not supported."},
        {"unused-solid.dxf", E_DXF_IMPORT_ERROR_NONE, 0, nullptr},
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
        // Entities without extent are never errors, and only kinds the drawing places are
        // reported as not read.
        EXPECT_FALSE(text.contains(QStringLiteral("must not be equal"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("Invalid entities"))) << qPrintable(text);
        if (f.unreadKnown) {
            EXPECT_EQ(text.count(QStringLiteral(" is not supported.")), f.unread.size()) << qPrintable(text);
        }
        for (const QString& kind : f.unread) {
            const QString name = kind.left(1) + kind.mid(1).toLower();
            EXPECT_TRUE(text.contains(name + QStringLiteral(" is not supported."))) << qPrintable(text);
        }
        EXPECT_EQ(list.count(), f.entities - f.withoutExtent - c.leftOut);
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

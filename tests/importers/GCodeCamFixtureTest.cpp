// The G-code reader on a program a CAM program wrote (dxf2gcode; data/gcode/make-cam.py):
// each tool gets the comment of its own layer, and the summary's extent is that of the feed
// moves with the arcs' extremes, as rs274 and ezdxf measured them (data/gcode/cam-facts.txt).
#include "GCodeTestSupport.h"

#include <QMap>
#include <QStringList>

namespace {

const QString kCamData = QStringLiteral(HB_GCODE_FIXTURES);

// One line per fact: its name, then its values.
QMap<QString, QString> readCamFacts()
{
    QMap<QString, QString> facts;
    QFile f(kCamData + QStringLiteral("/cam-facts.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype space = text.indexOf(u' ');
        if (space > 0)
            facts.insert(text.left(space), text.mid(space + 1));
    }
    return facts;
}

QList<double> camNumbers(const QString& text)
{
    QList<double> out;
    for (const QString& w : text.split(u' ', Qt::SkipEmptyParts))
        out.append(w.toDouble());
    return out;
}

struct CamTool {
    int layer; // which of the facts' layers names the tool
    double diameter; // inches; 0 where the layer names none
    const char* kind;
    int angle;
};

TEST(GCodeCamFixture, ToolsAndExtentAsMeasured)
{
    const QMap<QString, QString> facts = readCamFacts();
    ASSERT_FALSE(facts.isEmpty()) << "no facts in " << qPrintable(kCamData);
    GCodeParser parser;
    QString error;
    ASSERT_TRUE(parser.scan(kCamData + QStringLiteral("/cam-tools.ngc"), &error, nullptr)) << qPrintable(error);
    const GCodeStats& stats = parser.stats();

    const QList<double> numbersOfTools = camNumbers(facts.value(QStringLiteral("tools")));
    const QStringList layers = facts.value(QStringLiteral("layers")).split(QStringLiteral(" | "));
    // Each layer's own words, never another's; the last names no bit, and gets no made-up size.
    const CamTool cases[] = {
        {0, 6 / 25.4, "vbit", 60},
        {1, 3.175 / 25.4, "ball", 0},
        {2, 0, "flat", 0},
    };
    ASSERT_EQ(stats.tools.size(), numbersOfTools.size());
    ASSERT_EQ(layers.size(), std::size(cases));
    for (qsizetype i = 0; i < stats.tools.size(); ++i) {
        SCOPED_TRACE(i);
        const GCodeTool& tool = stats.tools[i];
        const CamTool& c = cases[i];
        EXPECT_EQ(tool.number, int(numbersOfTools[i]));
        EXPECT_TRUE(tool.description.contains(layers[c.layer])) << qPrintable(tool.description);
        for (qsizetype other = 0; other < layers.size(); ++other) {
            if (other != c.layer) {
                EXPECT_FALSE(tool.description.contains(layers[other])) << qPrintable(tool.description);
            }
        }
        EXPECT_NEAR(tool.diameter, c.diameter, 1e-9);
        EXPECT_EQ(tool.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(tool.angle, c.angle);
    }

    ASSERT_EQ(facts.value(QStringLiteral("units")), QStringLiteral("mm"));
    EXPECT_TRUE(stats.sawMillimeters);
    const QList<double> extent = camNumbers(facts.value(QStringLiteral("feed-extent")));
    const QList<double> depth = camNumbers(facts.value(QStringLiteral("feed-depth")));
    ASSERT_EQ(extent.size(), 4);
    ASSERT_EQ(depth.size(), 2);
    // The facts are to the thousandth of a millimetre.
    constexpr double tolerance = 0.001 / 25.4;
    EXPECT_NEAR(stats.minX, extent[0] / 25.4, tolerance);
    EXPECT_NEAR(stats.minY, extent[1] / 25.4, tolerance);
    EXPECT_NEAR(stats.maxX, extent[2] / 25.4, tolerance);
    EXPECT_NEAR(stats.maxY, extent[3] / 25.4, tolerance);
    EXPECT_NEAR(stats.minCutZ, depth[0] / 25.4, tolerance);
    EXPECT_NEAR(stats.maxCutZ, depth[1] / 25.4, tolerance);
}

} // namespace

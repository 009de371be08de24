// The importer: analysis, builds in both modes, the proposed board size and
// the summary text line by line.
#include "GCodeImportTestSupport.h"

#include "importers/GCodeParser.h"

using gcodetest::Imported;
using gcodetest::rectangle;
using gcodetest::reliefProgram;

namespace {

// Two outlines, 2 x 1 in at depth 0.1 and 1 x 1 in at depth 0.2, with an inch between them (x 2 to
// 3). They cannot merge as passes of one shape, so two paths come out, and the deepest cut is the
// second one's 0.2.
QByteArray pathsProgram()
{
    return "G20 G90\n" + rectangle(0, 0, 2, 1, 0.1) + rectangle(3, 0, 1, 1, 0.2);
}

} // namespace

// Decide leaves the choice of mode to the analysis, and the summary then carries a "-> read as"
// line; ChosenModesLeaveOutTheDecision holds the other half of that rule.
TEST(GCodeImporter, PathsImportListsPathsAndNoRaster)
{
    Imported f(pathsProgram(), QStringLiteral("two.nc"));
    ASSERT_TRUE(f.build(GCodeImportOpts::Decide)) << f.error.toStdString();
    EXPECT_FALSE(f.importer.raster());
    const QString s = f.importer.summary();
    EXPECT_TRUE(s.startsWith(QStringLiteral("two.nc\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Units in file: inches\n")));
    EXPECT_TRUE(s.contains(QStringLiteral("Imported as 2 paths\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("  -> read as cutting paths\n")));
    EXPECT_TRUE(s.contains(QStringLiteral("Deepest cut: 0.2000 in\n")));
    EXPECT_FALSE(s.contains(QStringLiteral("Imported as a raster carving")));
}

TEST(GCodeImporter, ReliefImportListsCellsAndNoPathCounts)
{
    Imported f(reliefProgram());
    ASSERT_TRUE(f.importer.isRaster());
    ASSERT_TRUE(f.build(GCodeImportOpts::Decide)) << f.error.toStdString();
    EXPECT_TRUE(f.importer.raster());
    const QString s = f.importer.summary();
    EXPECT_TRUE(s.contains(QStringLiteral("Imported as a raster carving: "))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("  -> read as a carved relief\n")));
    EXPECT_TRUE(s.contains(QStringLiteral(", many depths\n")));
    EXPECT_FALSE(s.contains(QStringLiteral("Imported as 1 path")));
    // The leading space makes this catch a plural count of any size, and "read as cutting paths"
    // too.
    EXPECT_FALSE(s.contains(QStringLiteral(" paths")));
}

TEST(GCodeImporter, ChosenModesLeaveOutTheDecision)
{
    Imported f(pathsProgram());
    // Both builds run on one importer, so the second must replace the first's result: raster() has
    // to turn from false to true without a new analysis. The path program must also build as a
    // relief when told to.
    for (int mode : {int(GCodeImportOpts::Paths), int(GCodeImportOpts::Relief)}) {
        ASSERT_TRUE(f.build(mode)) << mode << f.error.toStdString();
        const QString s = f.importer.summary();
        EXPECT_FALSE(s.contains(QStringLiteral("Toolpath: "))) << mode;
        EXPECT_FALSE(s.contains(QStringLiteral("  -> read as"))) << mode;
        EXPECT_EQ(f.importer.raster(), mode == GCodeImportOpts::Relief);
    }
}

TEST(GCodeImporter, OneDrilledHole)
{
    // The plunge at (1, 1) has no sideways cut, yet it must count as a path and not be dropped for
    // having no length.
    Imported f("G20\nG0 X1 Y1 Z0.1\nG1 Z-0.25 F10\nG0 Z0.1\n");
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths)) << f.error.toStdString();
    EXPECT_TRUE(f.importer.summary().contains(QStringLiteral("Imported as 1 path (1 drilled hole)\n")))
        << f.importer.summary().toStdString();
}

TEST(GCodeImporter, MergedPassesAreCounted)
{
    // The same outline at depths 0.1, 0.2 and 0.3 leaves one path; the other two passes are the
    // merged ones.
    Imported f("G20 G90\n" + rectangle(0, 0, 2, 1, 0.1) + rectangle(0, 0, 2, 1, 0.2) + rectangle(0, 0, 2, 1, 0.3));
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths)) << f.error.toStdString();
    EXPECT_EQ(f.importer.mergedPasses(), 2);
    EXPECT_TRUE(f.importer.summary().contains(QStringLiteral("Imported as 1 path\n2 repeated depth passes merged\n")))
        << f.importer.summary().toStdString();
}

TEST(GCodeImporter, DepthLevelsWording)
{
    // 31 levels are still spelled out and 32 become "many", though stats().depthLevels stays
    // exact; the row with 1 checks the singular.
    struct Row {
        int levels;
        const char* text;
    } rows[] = {{31, ", 31 depths\n"}, {32, ", many depths\n"}, {1, ", 1 depth\n"}};
    for (const Row& r : rows) {
        QByteArray p = "G20 G90\n";
        // Each outline is 1 in wide and starts 2 in after the last, so none overlap or merge. Each
        // is also 0.01 in deeper: i = 30 cuts at 0.31 and adds the 31st level.
        for (int i = 0; i < r.levels; ++i)
            p += rectangle(2 * i, 0, 1, 1, 0.01 * (i + 1));
        Imported f(p);
        EXPECT_EQ(f.importer.stats().depthLevels, r.levels);
        ASSERT_TRUE(f.build(GCodeImportOpts::Decide));
        EXPECT_TRUE(f.importer.summary().contains(QString::fromLatin1(r.text)))
            << r.levels << f.importer.summary().toStdString();
    }
}

TEST(GCodeImporter, ToolLines)
{
    // Three kinds of tool comment: one with a size and shape, which adds the bracketed part; none
    // at all; and one without a size, where the line must end right after the text.
    Imported f("G20\nT1 M6 (1/4 ballnose)\n" + rectangle(0, 0, 1, 1, 0.1) + "T2 M6\n" + rectangle(2, 0, 1, 1, 0.1) +
               "T3 M6 (roughing)\n" + rectangle(4, 0, 1, 1, 0.1));
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths));
    const QString s = f.importer.summary();
    EXPECT_TRUE(s.contains(QStringLiteral("Tool 1: 1/4 ballnose  [0.2500 in ball]\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Tool 2: (no description)\n")));
    EXPECT_TRUE(s.contains(QStringLiteral("Tool 3: roughing\n")));
}

TEST(GCodeImporter, AllPathsDroppedFailsAndTheSizeFallsBackToTheScan)
{
    Imported f("G20\nG0 X1 Y1\nG1 Z-0.1 F10\nG1 X1.001\nG0 Z1\n");
    ASSERT_FALSE(f.build(GCodeImportOpts::Paths));
    EXPECT_EQ(f.error, QStringLiteral("No cutting paths were recovered from this file."));
    double w = 0, h = 0;
    // With no paths to measure, the scan's extent is used: x runs from 1 to 1.001 and y stays at
    // 1, so the 0.5 in margin on both sides gives 0.001 + 1 by 0 + 1.
    f.importer.boardSize(f.importer.opts, w, h);
    EXPECT_NEAR(w, 1.001, 1e-9);
    EXPECT_NEAR(h, 1.0, 1e-9);
}

TEST(GCodeImporter, ThreeByTwoProposesFourByThree)
{
    Imported f("G20\n" + rectangle(1, 1, 3, 2, 0.1));
    double w = 0, h = 0;
    // Before a build the size comes from the scan, after it from the paths, and both must agree: 3
    // + 2 * 0.5 by 2 + 2 * 0.5. The outline's offset of (1, 1) adds nothing.
    f.importer.boardSize(f.importer.opts, w, h);
    EXPECT_NEAR(w, 4, 1e-9);
    EXPECT_NEAR(h, 3, 1e-9);
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths));
    f.importer.boardSize(f.importer.opts, w, h);
    EXPECT_NEAR(w, 4, 1e-6);
    EXPECT_NEAR(h, 3, 1e-6);
}

TEST(GCodeImporter, AnalysisFailures)
{
    GCodeImporter importer;
    QString error;
    EXPECT_FALSE(importer.analyze(QStringLiteral("/nonexistent/x.nc"), error, nullptr));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open"))) << error.toStdString();
    gcodetest::Programs programs;
    error.clear();
    // Rapids alone are not cuts, so a file that opens and parses still fails the analysis.
    EXPECT_FALSE(importer.analyze(programs.write("G20\nG0 X1 Y1\n"), error, nullptr));
    EXPECT_EQ(error, QStringLiteral("No cutting moves were found in this file."));
}

TEST(GCodeImporter, AnalysisTakesTheScansZeroAtBed)
{
    // Every cut above Z 0 with the top at 0.75: the scan reads Z zero at the bed.
    Imported f("G20 G90\nG0 Z1\nG0 X0 Y0\nG1 Z0.75 F20\nG1 Z0.65\nG1 X2\nG1 Y1\nG1 X0\nG1 Y0\nG0 Z1\n");
    EXPECT_EQ(f.importer.parser().zeroAtBed(), 1);
    // The scan's reading is copied into the options, so the build below uses it without being
    // told. Depth is then measured down from the highest cut: 0.75 - 0.65 = 0.1.
    EXPECT_EQ(f.importer.opts.zeroAtBed, 1);
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths)) << f.error.toStdString();
    EXPECT_NEAR(f.importer.paths().at(0).maxDepth, 0.1, 1e-9);
}
